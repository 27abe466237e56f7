/*
 * Shows the key bindings as a two-column list, changes them in memory and writes them back when
 * the user presses Escape. editKeyboard() makes sure there is a file to start from, and
 * editKeyboardFile() opens it, parses it into a vector and keeps it open until the save.
 * BindingList edits that vector in place through a reference, so the save sees its changes without
 * a copy back. Both lists on this screen draw a row in its plain colours first and lay the
 * selection bar over it, so the old row has to be redrawn before the selection moves on.
 */
#include "frame/keyboard_editor.h"

#include <algorithm>
#include <vector>

#include "frame/keyboard_config.h"
#include "platform/console.h"
#include "platform/data_files.h"
#include "platform/dos_files.h"
#include "ui/dialogs.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::frame {

namespace {

// Fixed colours of this screen.
constexpr uint8_t kBodyAttr = 0x19;
constexpr uint8_t kTitleAttr = 0x1F;
constexpr uint8_t kRowAttr = 0x1B;
constexpr uint8_t kKeyAttr = 0x1F;
constexpr uint8_t kBarAttr = 0x70;
constexpr uint8_t kListBodyAttr = 0x3B;
constexpr uint8_t kListTextAttr = 0x30;

// Key names take columns 2..19 and command names 20..79, both ends included; columns 1 and 80 are
// the edges of the window.
constexpr int kKeyCol = 2;
constexpr int kKeyColEnd = 19;
constexpr int kCommandCol = 20;
constexpr int kRowEnd = 79;
constexpr int kFirstRow = 2;

constexpr int kEnter = 13;
constexpr int kEscape = 27;

int screenWidth() { return platform::video().width; }
int screenHeight() { return platform::video().height; }

// Serves both failures of editKeyboardFile(): a file that cannot be opened and a save that does
// not succeed. It closes after a pause instead of asking for a key.
void cannotCreateBox() {
    ui::SavedScreen saved = ui::saveScreen();
    const int mid = screenWidth() / 2;
    ui::drawWindow(mid - 18, 10, mid + 18, 14, ui::colour(kSlotDialogBody), ui::colour(kSlotDialogBody));
    ui::putCentred(12, "Can't create readmsg.kbd file!", ui::colour(kSlotDialogStress));
    ui::pauseSeconds(5);
    ui::restoreScreen(saved);
}

// The list of reader commands over the editor; returns the chosen
// command, or current when the user leaves with Escape.
int pickCommand(int current) {
    ui::SavedScreen saved = ui::saveScreen();
    const int w = screenWidth();
    const int h = screenHeight();
    const int mid = w / 2;
    const int left = mid - 29;
    const int right = mid + 29;
    const int top_row = 6;
    // On a 25-line screen this gives rows 6..19, 14 commands at a time. The lower limit of 1 keeps
    // the scroll arithmetic valid on a very low screen.
    const int rows = std::max(1, (h - 6) - top_row + 1);
    const int bottom_row = top_row + rows - 1;
    ui::drawWindow(mid - 30, 5, mid + 30, h - 5, kListBodyAttr, kListBodyAttr);

    // An unknown command number starts the list at the first command.
    int sel = isReaderCommand(current) ? current : commandNumber(kFirstReaderCommand);
    // The list opens with the current command at the top, not at command 1; lower numbers come
    // into view by scrolling down. Near the end of the range the rows below the last command stay
    // blank.
    int first = sel;  // the command on the top row
    auto drawRow = [&](int command) {
        const int r = top_row + command - first;
        ui::fillRect(left, r, right, r, kListBodyAttr);
        ui::putCentred(r, commandName(command), kListTextAttr);
    };
    auto bar = [&] {
        const int r = top_row + sel - first;
        ui::setAttrRect(left, r, right, r, kBarAttr);
    };
    for (int c = first; c <= KEY_COMMAND_COUNT && c < first + rows; ++c) drawRow(c);
    bar();

    // Starts from current and not from sel, so that Escape hands back even an unknown command
    // number unchanged.
    int chosen = current;
    for (;;) {
        const ui::KeyPress k = ui::readKeyPress();
        if (!k.extended()) {
            if (k.ch == kEnter) {
                chosen = sel;
                break;
            }
            if (k.ch == kEscape) break;
            continue;
        }
        if (k.scan == ui::scan::kAltJ) {
            ui::runShell();
        } else if (k.scan == ui::scan::kUp && sel > 1) {
            // Redrawing the row in its plain colours wipes the bar before sel changes.
            drawRow(sel);
            --sel;
            if (sel < first) {
                ui::scrollRectDown(left, top_row, right, bottom_row);
                // first must change before drawRow(), which works out the screen row from it; with
                // the old value the new command would land one row above the list.
                first = sel;
                drawRow(sel);
            }
            bar();
        } else if (k.scan == ui::scan::kDown && sel < KEY_COMMAND_COUNT) {
            drawRow(sel);
            ++sel;
            // With 14 rows and first at 1, moving to command 15 scrolls: first becomes 2 and
            // command 15 is drawn on row 6 + 15 - 2 = 19, the bottom one.
            if (sel > first + rows - 1) {
                ui::scrollRectUp(left, top_row, right, bottom_row);
                ++first;
                drawRow(sel);
            }
            bar();
        }
    }
    ui::restoreScreen(saved);
    return chosen;
}

// The editor's list. Invariant: rows first_row..last_row show records
// first .. first + rows - 1 (as far as there are records), and sel is one
// of them.
class BindingList {
public:
    // Keeps a reference, so the vector must outlive the list.
    explicit BindingList(std::vector<KeyBinding>& bindings) : b_(bindings) {
        // The list stays inside the 80 x 25 window on taller screens.
        last_row_ = std::min(screenHeight(), 25) - 1;
        // With 25 or more screen lines last_row_ is 24 and 23 records fit on rows 2..24, leaving
        // row 25 to the window's edge.
        rows_ = std::max(1, last_row_ - kFirstRow + 1);
    }

    void drawAll() {
        for (int i = first_; i < static_cast<int>(b_.size()) && i < first_ + rows_; ++i) drawRecord(i);
        bar();
    }

    void up() {
        if (b_.empty() || sel_ == 0) return;
        drawRecord(sel_);
        --sel_;
        // The selection moves one record at a time, so a scroll by a single row is enough to bring
        // it back into view, and just the uncovered row needs drawing.
        if (sel_ < first_) {
            ui::scrollRectDown(kKeyCol, kFirstRow, kRowEnd, last_row_);
            first_ = sel_;
            drawRecord(sel_);
        }
        bar();
    }

    void down() {
        if (b_.empty() || sel_ + 1 >= static_cast<int>(b_.size())) return;
        drawRecord(sel_);
        ++sel_;
        if (sel_ > first_ + rows_ - 1) {
            ui::scrollRectUp(kKeyCol, kFirstRow, kRowEnd, last_row_);
            ++first_;
            drawRecord(sel_);
        }
        bar();
    }

    // Left and Right both end up here: with two columns either key means the other one. The record
    // is redrawn to take the bar off the column being left.
    void switchColumn() {
        if (b_.empty()) return;
        key_column_ = !key_column_;
        drawRecord(sel_);
        bar();
    }

    void enter() {
        if (b_.empty()) return;
        if (key_column_) {
            newKey();
        } else {
            KeyBinding& r = b_[sel_];
            // The result is either a listed command or the byte passed in, so the cast loses
            // nothing. The row is redrawn afterwards because pickCommand() puts back the screen
            // with the old name on it.
            r.command = static_cast<uint8_t>(pickCommand(r.command));
            drawRecord(sel_);
            bar();
        }
    }

private:
    // Gives a row inside the list only for records now in view; callers adjust first_ before
    // drawing a record that scrolls in.
    int rowOf(int index) const { return kFirstRow + index - first_; }

    void drawRecord(int index) {
        const int r = rowOf(index);
        const KeyBinding& k = b_[index];
        ui::fillRect(kKeyCol, r, kRowEnd, r, kRowAttr);
        ui::putString(kKeyCol, r, keyName(k.key_char, k.key_scan), kKeyAttr);
        ui::putString(kCommandCol, r, commandName(k.command), kRowAttr);
    }

    // Changes colours only and leaves the text, which is why it comes after drawRecord(): that
    // call would paint over the bar.
    void bar() {
        if (b_.empty()) return;
        const int r = rowOf(sel_);
        if (key_column_) {
            ui::setAttrRect(kKeyCol, r, kKeyColEnd, r, kBarAttr);
        } else {
            ui::setAttrRect(kCommandCol, r, kRowEnd, r, kBarAttr);
        }
    }

    // Reads the key for the selected record. Every key is taken as it
    // comes, Alt-J too: it is a key to bind, not the shell.
    void newKey() {
        const int r = rowOf(sel_);
        // The emptied key cell shows that the program is waiting for the new key.
        ui::fillRect(kKeyCol, r, kKeyColEnd, r, kRowAttr);
        KeyBinding& k = b_[sel_];
        const int ch = ui::getKey();
        // Either value announces an extended key, whose scan code is the next value read. Both are
        // stored as character 0, the mark of an extended key in a record.
        if (ch == 0 || ch == 0xE0) {
            k.key_char = 0;
            k.key_scan = static_cast<uint8_t>(ui::getKey());
        } else {
            k.key_char = static_cast<uint8_t>(ch);  // the old scan code stays
        }
        drawRecord(sel_);
        bar();
    }

    std::vector<KeyBinding>& b_;
    int first_ = 0;
    int sel_ = 0;
    int rows_ = 1;
    int last_row_ = kFirstRow;
    // True while the bar is on the key names, false on the commands; it decides what Enter
    // changes.
    bool key_column_ = true;
};

}  // namespace

void editKeyboardFile(const std::string& path) {
    ui::SavedScreen saved = ui::saveScreen();
    platform::DosFile file;
    // A missing file is created here, which gives an empty list. An empty path is treated like a
    // failed open.
    if (path.empty() || !file.open(path, platform::OpenMode::ReadWriteCreate, platform::Links::Follow)) {
        cannotCreateBox();
        ui::restoreScreen(saved);
        return;
    }
    std::string bytes(KEY_BINDING_LIMIT * sizeof(KeyBinding), '\0');
    size_t got = 0;
    // One read may return less than was asked for, so reading goes on until the buffer of 512 * 3
    // = 1536 bytes is full or nothing more comes.
    while (got < bytes.size()) {
        const size_t n = file.read(bytes.data() + got, bytes.size() - got);
        if (n == 0) break;
        got += n;
    }
    // Without this cut the unused zero bytes of the buffer would be parsed as records.
    bytes.resize(got);
    std::vector<KeyBinding> bindings = parseKeyBindings(bytes);

    ui::drawWindow(1, 1, 80, 25, kBodyAttr, kTitleAttr, "Keyboard configuration");
    ui::redrawClock();
    BindingList list(bindings);
    list.drawAll();

    for (;;) {
        const ui::KeyPress k = ui::readKeyPress();
        if (!k.extended()) {
            if (k.ch == kEscape) break;
            if (k.ch == kEnter) list.enter();
            continue;
        }
        switch (k.scan) {
            case ui::scan::kUp: list.up(); break;
            case ui::scan::kDown: list.down(); break;
            case ui::scan::kLeft:
            case ui::scan::kRight: list.switchColumn(); break;
            case ui::scan::kAltJ: ui::runShell(); break;
            default: break;
        }
    }

    // The records go back over the start of the file; what lies beyond
    // them (records past the limit, a partial last record) stays.
    const std::string out = serializeKeyBindings(bindings);
    // Reading has moved the file position, hence the seek. A 10-byte file, for example, holds
    // three whole records: bytes 0..8 are rewritten and the tenth is left alone.
    bool written = file.seek(0) && file.write(out);
    file.close();
    ui::restoreScreen(saved);
    // The editor's screen is taken down first, so the box appears over the caller's screen.
    if (!written) cannotCreateBox();
}

void editKeyboard() {
    const std::string dir = platform::startDirectory();
    const std::string path = platform::caselessPath(dir, KEYBOARD_FILE_NAME);
    // The shipped bindings are copied only when no file exists at the path, so a user's own
    // bindings are not overwritten.
    if (!path.empty() && !platform::fileExists(path)) {
        const std::string shipped = platform::findDataFile(KEYBOARD_FILE_NAME);
        if (!shipped.empty()) platform::copyFile(shipped, path);
    }
    editKeyboardFile(path);
}

}  // namespace quillon::frame
