#pragma once
// Menus: labelled entries with a "~" hot-key mark, the width of a group of
// language strings, and a menu loop that follows the common conventions
// (arrows wrap, Enter chooses, a hot key chooses at once, Escape leaves,
// Alt-J opens the command interpreter). Pick lists and message and
// question boxes come with this header (ui/pick_list.h, ui/dialogs.h).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/dialogs.h"
#include "ui/pick_list.h"

namespace quillon::ui {

// The program-wide menu state: the colours drawLabel uses, and the hot-key
// letters of the entries on screen (also the Alt-letter exits of the line
// editor in hot-key mode).
struct MenuState {
    uint8_t menu_hotkey_colour = 7;
    uint8_t menu_text_colour = 7;
    std::string menu_hotkeys;  // upper case
    int menu_hotkey_count = 0;
};

MenuState& menuState();
// Colours back to slots 7 (hot keys) and 5 (text); no hot keys.
void resetMenuState();

// Keeps the menu state while it lives and puts it back when it goes: for
// a dialog that sets hot keys of its own over a menu or list.
class MenuStateGuard {
public:
    MenuStateGuard() : kept_(menuState()) {}
    ~MenuStateGuard() { menuState() = kept_; }
    MenuStateGuard(const MenuStateGuard&) = delete;
    MenuStateGuard& operator=(const MenuStateGuard&) = delete;

private:
    MenuState kept_;
};

// Draws label from (col, row): "~" is not drawn and makes the next
// character the hot key, drawn in menu_hotkey_colour; the rest is drawn in
// menu_text_colour. Returns the hot key (0 when there is no "~") and sets
// hotkey_column to its 1-based column inside the label (0 when none).
char drawLabel(int col, int row, const std::string& label, int& hotkey_column);
// Columns a label takes on screen (its "~" takes none).
int labelWidth(const std::string& label);

// Greatest length of language strings first..last; a "~" counts.
int longestString(int first, int last);

// One entry of a menu: its label (with "~"), where it is drawn and the
// column span of its highlight bar.
struct MenuEntry {
    std::string label;
    int col = 1;
    int row = 1;
    int bar_x1 = 1;
    int bar_x2 = 1;
};

// A menu's entries and behaviour; the window around it is the caller's.
struct Menu {
    std::vector<MenuEntry> entries;
    bool horizontal = false;    // Left/Right move instead of Up/Down
    bool down_chooses = false;  // a menu bar: Down also chooses
    int escape_entry = 0;       // 0: Escape returns 0; else Escape chooses this entry
    uint8_t text_attr = 7;      // entry text, and the bar's row when it moves away
    uint8_t hotkey_attr = 7;
    uint8_t bar_attr = 7;
    int selected = 1;  // highlighted entry, kept between calls
    // Filled by drawMenu: each entry's hot key and its column in the label.
    std::vector<char> hotkeys;
    std::vector<int> hotkey_columns;
};

// Menu colours of main windows (slots 5, 7, 8) and of dialogs (37, 38, 39).
void useMainColours(Menu& menu);
void useDialogColours(Menu& menu);

// Draws every entry, sets menuState()'s hot keys to the menu's and
// highlights the selected entry.
void drawMenu(Menu& menu);
// Moves the highlight to entry n (1-based), putting the old entry's colours
// back.
void highlightEntry(Menu& menu, int n);
// Runs the menu on screen (drawn by drawMenu) until an entry is chosen;
// returns it (1-based), or 0 when Escape leaves a menu without
// escape_entry. menu.selected follows the highlight.
int runMenu(Menu& menu);

}  // namespace quillon::ui
