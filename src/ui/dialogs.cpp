/*
 * Draws framed boxes over the current screen and waits for the user's reaction. Each box function
 * takes a ScreenGuard before it draws anything and holds it until the wait returns, so what lay
 * underneath comes back only after the key or timeout. Message boxes share one drawing routine and
 * differ in the wait that follows, while the two questions turn keys into an answer in loops of
 * their own. Text is placed by screen columns and rows counted from 1.
 */
#include "ui/dialogs.h"

#include <algorithm>

#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::ui {

namespace {

const char* const kPressAnyKey = "Press any key to continue";

// Folds only ASCII a to z; control keys and codes above 127 pass unchanged, so 13 and 27 can still
// be compared afterwards.
int upper(int ch) { return (ch >= 'a' && ch <= 'z') ? ch - 'a' + 'A' : ch; }

}  // namespace

// Counts in hundredths of a second on the monotonic clock, so setting the system time cannot
// stretch or cut the pause. With n of 0 or less it returns at once and leaves a waiting key
// unread.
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
            // The next second starts from now, so a long idle() call counts as one second at most.
            mark = now;
        }
    }
}

void waitAnyKey() { readKeyPress(); }

void drawMessageBox(const MessageBox& box, bool with_press_line) {
    const int sw = screen().screen_width();
    const int sh = screen().screen_height();
    const int n = static_cast<int>(box.lines.size());
    int x1 = box.x1, y1 = box.y1, x2 = box.x2, y2 = box.y2;
    // Only four zeros ask for automatic placement; one nonzero value makes all four count as
    // given.
    if (x1 == 0 && y1 == 0 && x2 == 0 && y2 == 0) {
        int widest = box.title.empty() ? 0 : static_cast<int>(box.title.size()) + 2;
        for (const std::string& l : box.lines) widest = std::max(widest, static_cast<int>(l.size()));
        if (with_press_line) widest = std::max(widest, static_cast<int>(std::string(kPressAnyKey).size()));
        const int w = std::min(sw - 2, widest + 6);
        // Two frame rows and two blank rows, plus a blank and the prompt. One short line with the
        // prompt on 80 by 25 gives w = 25 + 6 = 31 and h = 7: columns 25 to 55, rows 10 to 16,
        // text on 12, prompt on 14.
        const int h = std::min(sh - 1, n + 4 + (with_press_line ? 2 : 0));
        x1 = (sw - w) / 2 + 1;
        x2 = x1 + w - 1;
        y1 = (sh - h) / 2 + 1;
        y2 = y1 + h - 1;
    }
    if (box.title.empty())
        drawWindow(x1, y1, x2, y2, colour(kSlotDialogBody), colour(kSlotDialogTitle));
    else
        drawWindow(x1, y1, x2, y2, colour(kSlotDialogBody), colour(kSlotDialogTitle), box.title);
    const int first = box.first_row != 0 ? box.first_row : y1 + 2;
    for (int i = 0; i < n; ++i) {
        const std::string& l = box.lines[i];
        putString(centredColumn(static_cast<int>(l.size())), first + i, l,
                  i == box.stress_line ? colour(kSlotDialogStress) : colour(kSlotDialogText));
    }
    if (with_press_line) {
        const std::string press = kPressAnyKey;
        // max(n, 1) keeps the prompt on the same row for an empty message as for a single line.
        putString(centredColumn(static_cast<int>(press.size())), first + std::max(n, 1) - 1 + 2,
                  press, colour(kSlotDialogStress));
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
        // Extended keys must leave here, before their character value could be taken for an
        // answer.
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
        drawWindow(x1, y1, x1 + w - 1, y1 + 4, colour(kSlotQuestionBody), colour(kSlotQuestionTitle));
    else
        drawWindow(x1, y1, x1 + w - 1, y1 + 4, colour(kSlotQuestionBody), colour(kSlotQuestionTitle), title);
    putString(centredColumn(static_cast<int>(question.size())), y1 + 2, question, colour(kSlotQuestionStress));
    return waitYesNo(escape_answers);
}

bool yesNoMenu(const std::string& title, const std::string& yes, const std::string& no,
               int top_row) {
    ScreenGuard guard;
    const int sw = screen().screen_width();
    const int w = static_cast<int>(std::max({title.size(), yes.size(), no.size()}));
    // The odd column goes to the left, so the inside is always w + 4 wide: w = 9 on 80 columns
    // gives 33 to 47, w = 10 gives 33 to 48.
    const int x1 = sw / 2 - w / 2 - 2 - (w % 2);
    const int x2 = sw / 2 + w / 2 + 3;
    drawWindow(x1, top_row, x2, top_row + 3, colour(kSlotDialogBody), colour(kSlotDialogTitle), title);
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
        // A hot key of 0 means none, and must not match a key whose character is 0.
        if (menu.hotkeys[0] != 0 && ch == menu.hotkeys[0]) return true;
        if (menu.hotkeys[1] != 0 && ch == menu.hotkeys[1]) return false;
    }
}

}  // namespace quillon::ui
