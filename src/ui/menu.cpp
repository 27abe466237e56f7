#include "ui/menu.h"

#include <algorithm>

#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::ui {

namespace {

MenuState g_menu;

const char* const kPressAnyKey = "Press any key to continue";

int upper(int ch) { return (ch >= 'a' && ch <= 'z') ? ch - 'a' + 'A' : ch; }

int centredColumn(int length) { return (screen().screen_width() - length) / 2 + 1; }

}  // namespace

MenuState& menuState() { return g_menu; }

void resetMenuState() {
    g_menu = MenuState{};
    g_menu.menu_hotkey_colour = colour(7);
    g_menu.menu_text_colour = colour(5);
}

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

int longestString(int first, int last) {
    size_t n = 0;
    for (int i = first; i <= last; ++i) n = std::max(n, lang(i).size());
    return static_cast<int>(n);
}

void pauseSeconds(int n) {
    platform::Console& con = platform::console();
    int64_t mark = con.monotonicMs() / 10;
    int counted = 0;
    while (counted < n) {
        if (keyWaiting()) {
            readKeyPress();
            return;
        }
        idle();
        const int64_t now = con.monotonicMs() / 10;
        if (now - mark >= 100) {
            ++counted;
            mark = now;
        }
    }
}

void waitAnyKey() { readKeyPress(); }

// --- pick list --------------------------------------------------------------

int pickList(const PickList& list) {
    const int rows = std::max(1, list.bottom - list.top + 1);
    const int count = std::max(0, list.count);
    int bar = 1;
    int first = 0;

    auto drawItem = [&](int row, int item) {
        if (list.draw_item && item >= 1 && item <= count) list.draw_item(row, item);
    };
    auto redrawArea = [&] {
        fillRect(list.left, list.top, list.right, list.bottom, list.blank_attr);
        for (int i = 1; i <= rows && first + i <= count; ++i) drawItem(list.top + i - 1, first + i);
    };
    auto plainCurrent = [&] { drawItem(list.top + bar - 1, bar + first); };
    auto drawBar = [&] {
        const int r = list.top + bar - 1;
        setAttrRect(list.left, r, list.right, r, list.bar_attr);
    };

    for (int i = 1; i <= std::min(rows, count); ++i) drawItem(list.top + i - 1, i);
    drawBar();

    for (;;) {
        const KeyPress k = readKeyPress();
        const int item = bar + first;
        if (!k.extended()) {
            if (k.ch == 13) return count > 0 ? item : 0;
            if (k.ch == 27) return 0;
            continue;
        }
        switch (k.scan) {
        case scan::kAltJ:
            runShell();
            continue;
        case scan::kUp:
            if (item <= 1) continue;
            plainCurrent();
            if (bar == 1) {
                scrollRectDown(list.left, list.top, list.right, list.bottom);
                --first;
                drawItem(list.top, first + 1);
            } else {
                --bar;
            }
            break;
        case scan::kDown:
            if (item >= count) continue;
            plainCurrent();
            if (bar == rows) {
                scrollRectUp(list.left, list.top, list.right, list.bottom);
                ++first;
                drawItem(list.bottom, first + rows);
            } else {
                ++bar;
            }
            break;
        case scan::kPgUp:
            if (item <= 1) continue;
            plainCurrent();
            if (bar == 1) {
                first = std::max(0, first - (rows - 1));
                redrawArea();
            } else {
                bar = 1;
            }
            break;
        case scan::kPgDn:
            if (item >= count) continue;
            plainCurrent();
            if (bar == rows) {
                first = std::min(first + rows - 1, count - rows);
                redrawArea();
            } else {
                bar = std::min(rows, count - first);
            }
            break;
        case scan::kHome:
            if (item <= 1) continue;
            if (first == 0) {
                plainCurrent();
            } else {
                first = 0;
                redrawArea();
            }
            bar = 1;
            break;
        case scan::kEnd:
            if (item >= count) continue;
            plainCurrent();
            if (count - first > rows) {
                bar = rows;
                first = count - rows;
                redrawArea();
            } else {
                bar = count - first;
            }
            break;
        default:
            continue;
        }
        drawBar();
    }
}

// --- menus ------------------------------------------------------------------

void useMainColours(Menu& menu) {
    menu.text_attr = colour(5);
    menu.hotkey_attr = colour(7);
    menu.bar_attr = colour(8);
}

void useDialogColours(Menu& menu) {
    menu.text_attr = colour(37);
    menu.hotkey_attr = colour(38);
    menu.bar_attr = colour(39);
}

namespace {

void setBar(const Menu& menu, int n, bool on) {
    if (n < 1 || n > static_cast<int>(menu.entries.size())) return;
    const MenuEntry& e = menu.entries[n - 1];
    setAttrRect(e.bar_x1, e.row, e.bar_x2, e.row, on ? menu.bar_attr : menu.text_attr);
    if (!on && n <= static_cast<int>(menu.hotkey_columns.size()) && menu.hotkey_columns[n - 1] > 0)
        setAttr(e.col + menu.hotkey_columns[n - 1] - 1, e.row, menu.hotkey_attr);
}

}  // namespace

void drawMenu(Menu& menu) {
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
    if (n != menu.selected) setBar(menu, menu.selected, false);
    menu.selected = n;
    setBar(menu, n, true);
}

int runMenu(Menu& menu) {
    const int n = static_cast<int>(menu.entries.size());
    if (n == 0) return 0;
    if (menu.hotkeys.size() != menu.entries.size()) drawMenu(menu);
    const uint8_t back = menu.horizontal ? scan::kLeft : scan::kUp;
    const uint8_t forward = menu.horizontal ? scan::kRight : scan::kDown;
    for (;;) {
        const KeyPress k = readKeyPress();
        if (!k.extended()) {
            const int ch = upper(k.ch);
            if (ch == 13) return menu.selected;
            if (ch == 27) {
                if (menu.escape_entry < 1 || menu.escape_entry > n) return 0;
                highlightEntry(menu, menu.escape_entry);
                return menu.selected;
            }
            for (int i = 0; i < n; ++i) {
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
            highlightEntry(menu, menu.selected == 1 ? n : menu.selected - 1);
        } else if (k.scan == forward) {
            highlightEntry(menu, menu.selected == n ? 1 : menu.selected + 1);
        } else if (menu.down_chooses && k.scan == scan::kDown) {
            return menu.selected;
        }
    }
}

// --- message and question boxes --------------------------------------------

void drawMessageBox(const MessageBox& box, bool with_press_line) {
    const int sw = screen().screen_width();
    const int sh = screen().screen_height();
    const int n = static_cast<int>(box.lines.size());
    int x1 = box.x1, y1 = box.y1, x2 = box.x2, y2 = box.y2;
    if (x1 == 0 && y1 == 0 && x2 == 0 && y2 == 0) {
        int widest = box.title.empty() ? 0 : static_cast<int>(box.title.size()) + 2;
        for (const std::string& l : box.lines) widest = std::max(widest, static_cast<int>(l.size()));
        if (with_press_line) widest = std::max(widest, static_cast<int>(std::string(kPressAnyKey).size()));
        const int w = std::min(sw - 2, widest + 6);
        const int h = std::min(sh - 1, n + 4 + (with_press_line ? 2 : 0));
        x1 = (sw - w) / 2 + 1;
        x2 = x1 + w - 1;
        y1 = (sh - h) / 2 + 1;
        y2 = y1 + h - 1;
    }
    if (box.title.empty())
        drawWindow(x1, y1, x2, y2, colour(35), colour(36));
    else
        drawWindow(x1, y1, x2, y2, colour(35), colour(36), box.title);
    const int first = box.first_row != 0 ? box.first_row : y1 + 2;
    for (int i = 0; i < n; ++i) {
        const std::string& l = box.lines[i];
        putString(centredColumn(static_cast<int>(l.size())), first + i, l,
                  i == box.stress_line ? colour(38) : colour(37));
    }
    if (with_press_line) {
        const std::string press = kPressAnyKey;
        putString(centredColumn(static_cast<int>(press.size())), first + std::max(n, 1) - 1 + 2,
                  press, colour(38));
    }
}

void informBox(const MessageBox& box) {
    ScreenGuard guard;
    drawMessageBox(box, true);
    waitAnyKey();
}

void noticeBox(const MessageBox& box, int seconds) {
    ScreenGuard guard;
    drawMessageBox(box, false);
    pauseSeconds(seconds);
}

Answer waitYesNo(bool escape_answers) {
    for (;;) {
        const KeyPress k = readKeyPress();
        if (k.extended()) {
            if (k.scan == scan::kAltJ) runShell();
            continue;
        }
        const int ch = upper(k.ch);
        if (ch == 13 || ch == 'Y') return Answer::Yes;
        if (ch == 'N') return Answer::No;
        if (ch == 27 && escape_answers) return Answer::Escape;
    }
}

Answer questionBox(const std::string& title, const std::string& question, bool escape_answers) {
    ScreenGuard guard;
    const int sw = screen().screen_width();
    const int sh = screen().screen_height();
    const int widest = std::max(static_cast<int>(question.size()),
                                title.empty() ? 0 : static_cast<int>(title.size()) + 2);
    const int w = std::min(sw - 2, widest + 6);
    const int x1 = (sw - w) / 2 + 1;
    const int y1 = (sh - 5) / 2 + 1;
    if (title.empty())
        drawWindow(x1, y1, x1 + w - 1, y1 + 4, colour(40), colour(41));
    else
        drawWindow(x1, y1, x1 + w - 1, y1 + 4, colour(40), colour(41), title);
    putString(centredColumn(static_cast<int>(question.size())), y1 + 2, question, colour(43));
    return waitYesNo(escape_answers);
}

bool yesNoMenu(const std::string& title, const std::string& yes, const std::string& no,
               int top_row) {
    ScreenGuard guard;
    const int sw = screen().screen_width();
    const int w = static_cast<int>(std::max({title.size(), yes.size(), no.size()}));
    const int x1 = sw / 2 - w / 2 - 2 - (w % 2);
    const int x2 = sw / 2 + w / 2 + 3;
    drawWindow(x1, top_row, x2, top_row + 3, colour(35), colour(36), title);
    Menu menu;
    useDialogColours(menu);
    menu.escape_entry = 2;
    const std::string labels[2] = {yes, no};
    for (int i = 0; i < 2; ++i) {
        MenuEntry e;
        e.label = labels[i];
        e.col = x1 + (x2 - x1 + 1 - labelWidth(labels[i])) / 2;
        e.row = top_row + 1 + i;
        e.bar_x1 = x1 + 1;
        e.bar_x2 = x2 - 1;
        menu.entries.push_back(e);
    }
    drawMenu(menu);
    // Both entries toggle with either arrow.
    for (;;) {
        const KeyPress k = readKeyPress();
        if (k.extended()) {
            if (k.scan == scan::kAltJ) runShell();
            else if (k.scan == scan::kUp || k.scan == scan::kDown)
                highlightEntry(menu, 3 - menu.selected);
            continue;
        }
        const int ch = upper(k.ch);
        if (ch == 13) return menu.selected == 1;
        if (ch == 27) return false;
        if (menu.hotkeys[0] != 0 && ch == menu.hotkeys[0]) return true;
        if (menu.hotkeys[1] != 0 && ch == menu.hotkeys[1]) return false;
    }
}

}  // namespace quillon::ui
