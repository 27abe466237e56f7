/*
 * Draws menus whose labels mark a hot key with a tilde, and lets the user pick an entry by arrow,
 * letter or Enter. drawMenu paints the labels, records each entry's hot key and column in the
 * Menu, and publishes the letters in a shared MenuState, which the line editor consults for
 * Alt-letter exits. highlightEntry and runMenu rely on those records, so drawing comes first;
 * runMenu sees to that itself when the counts differ. Entry numbers are 1-based throughout, and 0
 * stands for no choice.
 */
#include "ui/menu.h"

#include <algorithm>

#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::ui {

namespace {

MenuState g_menu;

int upper(int ch) { return (ch >= 'a' && ch <= 'z') ? ch - 'a' + 'A' : ch; }

}  // namespace

MenuState& menuState() { return g_menu; }

// drawLabel takes its colours from these two fields, so labels drawn outside a menu get the main
// colours after this call.
void resetMenuState() {
    g_menu = MenuState{};
    g_menu.menu_hotkey_colour = colour(kSlotMainHotKey);
    g_menu.menu_text_colour = colour(kSlotMainText);
}

// "E~xit" draws Exit, sets hotkey_column to 2 and returns 'x' with its case unchanged. A doubled
// tilde draws one tilde as the hot key, and a trailing one draws nothing. With several marks each
// letter is coloured, but the last one is returned.
char drawLabel(int col, int row, const std::string& label, int& hotkey_column) {
    char hotkey = 0;
    hotkey_column = 0;
    bool mark = false;
    int offset = 0;
    for (char ch : label) {
        if (ch == '~' && !mark) {
            mark = true;
            continue;
        }
        ++offset;
        const uint8_t c = static_cast<uint8_t>(ch);
        if (mark) {
            mark = false;
            hotkey = ch;
            hotkey_column = offset;
            putChar(col + offset - 1, row, c, g_menu.menu_hotkey_colour);
        } else {
            putChar(col + offset - 1, row, c, g_menu.menu_text_colour);
        }
    }
    return hotkey;
}

// Follows the same tilde rules as drawLabel, so the result is the number of cells it fills:
// "~File" gives 4.
int labelWidth(const std::string& label) {
    int n = 0;
    bool mark = false;
    for (char ch : label) {
        if (ch == '~' && !mark) {
            mark = true;
            continue;
        }
        mark = false;
        ++n;
    }
    return n;
}

// Counts the bytes of each text, tildes included; an empty range gives 0.
int longestString(int first, int last) {
    size_t n = 0;
    for (int i = first; i <= last; ++i) n = std::max(n, lang(i).size());
    return static_cast<int>(n);
}

// --- menus ------------------------------------------------------------------

void useMainColours(Menu& menu) {
    menu.text_attr = colour(kSlotMainText);
    menu.hotkey_attr = colour(kSlotMainHotKey);
    menu.bar_attr = colour(kSlotMainBar);
}

void useDialogColours(Menu& menu) {
    menu.text_attr = colour(kSlotDialogText);
    menu.hotkey_attr = colour(kSlotDialogStress);
    menu.bar_attr = colour(kSlotDialogBar);
}

namespace {

void setBar(const Menu& menu, int n, bool on) {
    if (n < 1 || n > static_cast<int>(menu.entries.size())) return;
    const MenuEntry& e = menu.entries[n - 1];
    setAttrRect(e.bar_x1, e.row, e.bar_x2, e.row, on ? menu.bar_attr : menu.text_attr);
    // Clearing the bar paints the hot letter in the text colour too, so its own colour is put
    // back. With col 10 and hot-key column 2 that is screen column 11.
    if (!on && n <= static_cast<int>(menu.hotkey_columns.size()) && menu.hotkey_columns[n - 1] > 0)
        setAttr(e.col + menu.hotkey_columns[n - 1] - 1, e.row, menu.hotkey_attr);
}

}  // namespace

void drawMenu(Menu& menu) {
    // drawLabel knows only the shared colours, so the menu's own are lent to it and the old ones
    // restored after the loop.
    const uint8_t old_hot = g_menu.menu_hotkey_colour;
    const uint8_t old_text = g_menu.menu_text_colour;
    g_menu.menu_hotkey_colour = menu.hotkey_attr;
    g_menu.menu_text_colour = menu.text_attr;
    menu.hotkeys.clear();
    menu.hotkey_columns.clear();
    g_menu.menu_hotkeys.clear();
    for (const MenuEntry& e : menu.entries) {
        int column = 0;
        const char key = drawLabel(e.col, e.row, e.label, column);
        // An entry without a hot key stores 0 to keep this list in step with the entries; the
        // shared list skips it. Each drawMenu call replaces the shared letters, so the menu drawn
        // last decides them.
        menu.hotkeys.push_back(static_cast<char>(upper(static_cast<unsigned char>(key))));
        menu.hotkey_columns.push_back(column);
        if (key != 0) g_menu.menu_hotkeys.push_back(static_cast<char>(upper(static_cast<unsigned char>(key))));
    }
    g_menu.menu_hotkey_count = static_cast<int>(g_menu.menu_hotkeys.size());
    g_menu.menu_hotkey_colour = old_hot;
    g_menu.menu_text_colour = old_text;
    const int n = static_cast<int>(menu.entries.size());
    if (menu.selected < 1 || menu.selected > n) menu.selected = 1;
    setBar(menu, menu.selected, true);
}

void highlightEntry(Menu& menu, int n) {
    if (n < 1 || n > static_cast<int>(menu.entries.size())) return;
    // The old bar must go before selected is overwritten, as that field is the only record of
    // where it is.
    if (n != menu.selected) setBar(menu, menu.selected, false);
    menu.selected = n;
    setBar(menu, n, true);
}

int runMenu(Menu& menu) {
    const int n = static_cast<int>(menu.entries.size());
    if (n == 0) return 0;
    // Equal counts are taken as already drawn, so a caller that changes labels without changing
    // their number must call drawMenu itself.
    if (menu.hotkeys.size() != menu.entries.size()) drawMenu(menu);
    const uint8_t back = menu.horizontal ? scan::kLeft : scan::kUp;
    const uint8_t forward = menu.horizontal ? scan::kRight : scan::kDown;
    for (;;) {
        const KeyPress k = readKeyPress();
        if (!k.extended()) {
            const int ch = upper(k.ch);
            if (ch == 13) return menu.selected;
            if (ch == 27) {
                // With a valid escape_entry, Escape acts as choosing that entry; otherwise it
                // returns 0.
                if (menu.escape_entry < 1 || menu.escape_entry > n) return 0;
                highlightEntry(menu, menu.escape_entry);
                return menu.selected;
            }
            for (int i = 0; i < n; ++i) {
                // A letter chooses at once, without Enter, and the first entry wins when two share
                // it.
                if (menu.hotkeys[i] != 0 && menu.hotkeys[i] == ch) {
                    highlightEntry(menu, i + 1);
                    return menu.selected;
                }
            }
            continue;
        }
        if (k.scan == scan::kAltJ) {
            runShell();
        } else if (k.scan == back) {
            // Both directions wrap: back from entry 1 goes to n, forward from n to 1.
            highlightEntry(menu, menu.selected == 1 ? n : menu.selected - 1);
        } else if (k.scan == forward) {
            highlightEntry(menu, menu.selected == n ? 1 : menu.selected + 1);
        } else if (menu.down_chooses && k.scan == scan::kDown) {
            return menu.selected;
        }
    }
}

}  // namespace quillon::ui
