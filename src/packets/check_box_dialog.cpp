/*
 * Runs a modal dialog of check boxes. The window is sized from the title and the widest item, each
 * row is drawn once, and a key loop then flips the boxes whose hot letter was pressed, redrawing
 * just their marks. The flags change directly in the caller's dialog, so Escape does not undo
 * them: after a false result the caller has to disregard the checked states.
 */
#include "packets/check_box_dialog.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::packets {

namespace {

constexpr uint8_t kCheckMark = 251;  // "√"

// std::toupper is undefined for negative values, hence the cast through unsigned char.
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

char hotkeyOf(const std::string& label) {
    const size_t mark = label.find('~');
    // 0 means no hot key: the label has no "~", or nothing follows it. Callers test for 0 before
    // comparing.
    if (mark == std::string::npos || mark + 1 >= label.size()) return 0;
    return upper(label[mark + 1]);
}

// The sum follows the columns of drawItem: four for "[ ] ", the label, one blank, the file name.
// Change both together, or the window no longer fits its rows.
int itemWidth(const CheckBoxItem& item) {
    return 4 + ui::labelWidth(item.label) + 1 + static_cast<int>(item.file.size());
}

void drawMark(int col, int row, const CheckBoxItem& item) {
    const uint8_t attr = item.available ? ui::colour(kSlotDialogText) : ui::colour(kSlotDeleteUnavailable);
    ui::putChar(col + 1, row, item.checked ? kCheckMark : ' ', attr);
}

void drawItem(int col, int row, const CheckBoxItem& item) {
    if (!item.available) {
        // The "~" is dropped by hand because this row goes through putString as plain text, with
        // no hot letter picked out.
        std::string plain;
        for (char c : item.label)
            if (c != '~') plain += c;
        ui::putString(col, row, "[ ] " + plain + " " + item.file, ui::colour(kSlotDeleteUnavailable));
        return;
    }
    ui::putString(col, row, "[ ] ", ui::colour(kSlotDialogText));
    drawMark(col, row, item);
    ui::MenuState& m = ui::menuState();
    // The label colours are set through the shared menu state, so the old ones are put back
    // afterwards; otherwise later menus would take on the dialog's colours.
    const uint8_t old_hot = m.menu_hotkey_colour, old_text = m.menu_text_colour;
    m.menu_hotkey_colour = ui::colour(kSlotDialogStress);
    m.menu_text_colour = ui::colour(kSlotDialogText);
    int column = 0;
    ui::drawLabel(col + 4, row, item.label, column);
    m.menu_hotkey_colour = old_hot;
    m.menu_text_colour = old_text;
    ui::putString(col + 4 + ui::labelWidth(item.label) + 1, row, item.file, ui::colour(kSlotDialogText));
}

}  // namespace

int altScanOfLetter(char letter) {
    static const char* const rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static const int starts[] = {0x10, 0x1E, 0x2C};
    const char c = upper(letter);
    for (int r = 0; r < 3; ++r) {
        const char* p = std::strchr(rows[r], c);
        // Codes run upwards from the leftmost key of each row: "D" is at index 2 of the second
        // row, so 0x1E + 2 = 0x20. The test for 0 is needed because strchr also finds the
        // terminating zero.
        if (c != 0 && p != nullptr) return starts[r] + static_cast<int>(p - rows[r]);
    }
    return 0;
}

bool runCheckBoxDialog(CheckBoxDialog& dialog) {
    int inner = static_cast<int>(dialog.title.size()) + 2;
    for (const auto& item : dialog.items) inner = std::max(inner, itemWidth(item));
    const int width = ui::screen().screen_width();
    const int height = ui::screen().screen_height();
    const int w = inner + 4;  // a blank column and the frame on each side
    const int h = static_cast<int>(dialog.items.size()) + 4;
    // With inner 30 on 80 columns, w is 34 and the window runs from column 24 to 57. A window
    // larger than the screen starts at 1.
    const int x1 = std::max(1, (width - w) / 2 + 1);
    const int y1 = std::max(1, (height - h) / 2 + 1);
    const int col = x1 + 2;
    const int row0 = y1 + 2;

    ui::ScreenGuard guard;
    ui::drawWindow(x1, y1, x1 + w - 1, y1 + h - 1, ui::colour(kSlotDialogBody), ui::colour(kSlotDialogTitle),
                   dialog.title);
    for (size_t i = 0; i < dialog.items.size(); ++i)
        drawItem(col, row0 + static_cast<int>(i), dialog.items[i]);
    ui::gotoXY(col + 1, row0);
    ui::hideCursor();

    auto toggle = [&](size_t i) {
        CheckBoxItem& item = dialog.items[i];
        if (!item.available) return;
        item.checked = !item.checked;
        drawMark(col, row0 + static_cast<int>(i), item);
    };
    for (;;) {
        const ui::KeyPress k = ui::readKeyPress();
        if (k.extended()) {
            if (k.scan == ui::scan::kAltJ) {
                ui::runShell();
                continue;
            }
            if (!dialog.alt_letters) continue;
            // The loop does not stop at the first match: items sharing a hot letter are toggled
            // together.
            for (size_t i = 0; i < dialog.items.size(); ++i) {
                const char hot = hotkeyOf(dialog.items[i].label);
                if (hot != 0 && altScanOfLetter(hot) == k.scan) toggle(i);
            }
            continue;
        }
        if (k.ch == '\r') return true;
        if (k.ch == 27) return false;
        const char c = upper(static_cast<char>(k.ch));
        for (size_t i = 0; i < dialog.items.size(); ++i)
            if (c != 0 && hotkeyOf(dialog.items[i].label) == c) toggle(i);
    }
}

}  // namespace quillon::packets
