#pragma once
// Menus, pick lists and the pieces every box of the program is made of:
// labelled entries with a "~" hot-key mark, the width of a group of
// language strings, a timed pause, a scrolling pick list, a menu loop that
// follows the common conventions (arrows wrap, Enter chooses, a hot key
// chooses at once, Escape leaves, Alt-J opens the command interpreter), and
// message and question boxes.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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

// Draws label from (col, row): "~" is not drawn and makes the next
// character the hot key, drawn in menu_hotkey_colour; the rest is drawn in
// menu_text_colour. Returns the hot key (0 when there is no "~") and sets
// hotkey_column to its 1-based column inside the label (0 when none).
char drawLabel(int col, int row, const std::string& label, int& hotkey_column);
// Columns a label takes on screen (its "~" takes none).
int labelWidth(const std::string& label);

// Greatest length of language strings first..last; a "~" counts.
int longestString(int first, int last);

// Waits n seconds or until a key, which is consumed (both bytes of an
// extended key). Idle work runs meanwhile.
void pauseSeconds(int n);

// Reads one key, both bytes of an extended one, and drops it.
void waitAnyKey();

// A scrolling list of count items inside left..right x top..bottom. The
// caller draws items (unhighlighted) through draw_item(row, item 1..count).
struct PickList {
    int left = 1;
    int right = 1;
    int top = 1;
    int bottom = 1;
    int count = 0;
    uint8_t bar_attr = 7;
    uint8_t blank_attr = 7;
    std::function<void(int row, int item)> draw_item;
};

// The chosen item (1..count), or 0 for Escape (and for Enter on an empty
// list).
int pickList(const PickList& list);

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

// A message box. Lines are centred on the screen; the stressed line is
// drawn in the emphasised colour. Geometry 0 means centred and just large
// enough for the text.
struct MessageBox {
    std::string title;  // no title when empty
    std::vector<std::string> lines;
    int stress_line = -1;  // index into lines
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int first_row = 0;  // row of the first line; 0: two rows under the top
};

// Dialog colours (slots 35 body, 36 title, 37 text, 38 stressed text).
void drawMessageBox(const MessageBox& box, bool with_press_line);
// Informs: the box with "Press any key to continue" two rows under the
// message; waits for a key; restores the screen.
void informBox(const MessageBox& box);
// A short notice: the box for seconds or until a key; restores the screen.
void noticeBox(const MessageBox& box, int seconds);

enum class Answer { Yes, No, Escape };

// Reads keys until an answer: Enter or Y yes, N no; Escape answers only
// when escape_answers is set; other keys are ignored (Alt-J opens the
// command interpreter).
Answer waitYesNo(bool escape_answers);
// A question box in question colours (slots 40 body, 41 title, 43
// question) with a one-line question such as "Save settings? (Y/n)";
// restores the screen.
Answer questionBox(const std::string& title, const std::string& question, bool escape_answers);
// A question as a two-entry menu in dialog colours: yes first and
// highlighted, Up and Down toggle, hot keys choose, Escape means no. The
// box is sized by the longest of the three texts and starts at top_row.
bool yesNoMenu(const std::string& title, const std::string& yes, const std::string& no,
               int top_row);

}  // namespace quillon::ui
