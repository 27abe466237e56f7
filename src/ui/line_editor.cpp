/*
 * Runs one edit of a one-line text field and hands back an exit code. Both forms of editField end
 * in a FieldEditor, which works on its own copy of the text and reads keys until a handler calls
 * finish. Printable, extended and control keys take separate paths that change the copy, the
 * cursor and the scroll offset, then redraw. What must outlive a call sits in one shared
 * EditState: the caller sets the Ctrl hot keys there before the edit and reads the hits before the
 * next one clears them, and a hot-key exit parks the cursor there.
 */
#include "ui/line_editor.h"

#include <algorithm>
#include <cstring>

#include "ui/menu.h"
#include "ui/screen.h"

namespace quillon::ui {

namespace {

EditState g_edit;

constexpr uint8_t kLeftMark = 0xAE;   // «
constexpr uint8_t kRightMark = 0xAF;  // »
constexpr uint8_t kFill = 0xB0;       // ░

int upper(int ch) { return (ch >= 'a' && ch <= 'z') ? ch - 'a' + 'A' : ch; }

}  // namespace

// Each range is one keyboard row of consecutive codes, as long as its string, so the distance from
// the row's first code is the index: 0x20 - 0x1E = 2 gives 'D'.
char altLetter(int sc) {
    static const char* row1 = "QWERTYUIOP";
    static const char* row2 = "ASDFGHJKL";
    static const char* row3 = "ZXCVBNM";
    if (sc >= 0x10 && sc <= 0x19) return row1[sc - 0x10];
    if (sc >= 0x1E && sc <= 0x26) return row2[sc - 0x1E];
    if (sc >= 0x2C && sc <= 0x32) return row3[sc - 0x2C];
    return 0;
}

namespace {

// The letter must already be upper-case, since only the list side is folded. A count beyond the
// list's size is cut to it, and a zero or negative count matches nothing.
bool inList(char letter, const std::string& list, int count) {
    const int n = std::min<int>(count, static_cast<int>(list.size()));
    for (int i = 0; i < n; ++i)
        if (upper(static_cast<unsigned char>(list[i])) == letter) return true;
    return false;
}

// One call of editField.
// Invariant: 1 <= cursor <= width, 0 <= offset, and the character position
// cursor + offset is at most length + 1 and at most max(1, max_length).
class FieldEditor {
public:
    // x0_ lies one column left of the field so that the 1-based cursor adds straight onto it: with
    // col 10, cursor 1 is column 10 and the left mark is column 9. The width is at least 1 because
    // the cursor needs a cell, while max_ may be 0, a field that takes no characters.
    FieldEditor(int col, int row, int max_length, int width, unsigned flags, uint8_t text_attr,
                uint8_t fill_attr, uint8_t mark_attr)
        : x0_(col - 1), row_(row), max_(std::clamp(max_length, 0, kMaxEditLength)),
          width_(std::max(width, 1)), flags_(flags), text_attr_(text_attr),
          fill_attr_(fill_attr), mark_attr_(mark_attr) {}

    int run(std::string& text);

private:
    bool has(unsigned f) const { return (flags_ & f) != 0; }
    int len() const { return static_cast<int>(work_.size()); }
    // 1-based position in the text, so the character under the cursor is work_[pos() - 1]; len() +
    // 1 is the place to append.
    int pos() const { return cursor_ + offset_; }
    // With 12 characters and width 10 this holds at offset 0 (12 > 10) and no longer at offset 2
    // (10 > 10 fails).
    bool hiddenRight() const { return len() - offset_ > width_; }

    void drawVisible();
    void drawMarks();
    void placeCursor() { gotoXY(x0_ + cursor_, row_); }
    void setInsertShape();
    void finish(int code) {
        done_ = true;
        code_ = code;
    }
    bool accepted(int key) const;
    void handleExtended(int sc);
    void handleControl(int key);
    void insertChar(int ch);
    void clampPosition();

    const int x0_, row_, max_, width_;
    const unsigned flags_;
    const uint8_t text_attr_, fill_attr_, mark_attr_;

    std::string work_;
    int offset_ = 0;
    int cursor_ = 1;
    bool insert_mode_ = true;
    // Makes the next accepted key go in as text, even a control code such as Enter.
    bool literal_next_ = false;
    // While set, the next insertion clears the text first; handling an extended key drops it.
    bool type_over_ = false;
    bool done_ = false;
    bool hotkey_exit_ = false;
    int code_ = EDIT_DONE;
};

void FieldEditor::drawVisible() {
    for (int i = 1; i <= width_; ++i) {
        const int index = offset_ + i - 1;
        if (index < len()) {
            uint8_t ch = has(EF_PASSWORD) ? '*' : static_cast<uint8_t>(work_[index]);
            putChar(x0_ + i, row_, ch, text_attr_);
        } else {
            putChar(x0_ + i, row_, kFill, fill_attr_);
        }
    }
}

void FieldEditor::drawMarks() {
    if (has(EF_NO_MARKS)) return;
    // A blank goes where no mark applies, which wipes a mark left from before the last scroll or
    // deletion.
    putChar(x0_, row_, offset_ > 0 ? kLeftMark : ' ', mark_attr_);
    putChar(x0_ + width_ + 1, row_, hiddenRight() ? kRightMark : ' ', mark_attr_);
}

// With a char_height of 16, insert mode passes 13 and 14, overwrite mode 14 and 14, so the shape
// tells the two modes apart.
void FieldEditor::setInsertShape() {
    const uint8_t h = screen().char_height;
    if (insert_mode_)
        setCursorShape(static_cast<uint8_t>(h - 3), static_cast<uint8_t>(h - 2));
    else
        setCursorShape(static_cast<uint8_t>(h - 2), static_cast<uint8_t>(h - 2));
}

// A resume position from an earlier call may not fit this text.
void FieldEditor::clampPosition() {
    offset_ = std::clamp(offset_, 0, len());
    cursor_ = std::clamp(cursor_, 1, width_);
    // The last legal position is one past the text, or the last character when the field is full.
    // Example: 3 characters, max 10, width 5, resumed at offset 8, cursor 4. The offset drops to
    // 3, last is 4, position 7 is too far, so the cursor becomes 4 - 3 = 1.
    const int last = std::min(len() + 1, std::max(1, max_));
    if (pos() > last) {
        if (last - offset_ >= 1) {
            cursor_ = last - offset_;
        } else {
            // Reached when the whole text is scrolled out in a full field: 10 of 10 characters at
            // offset 10 give offset 9, cursor 1.
            offset_ = std::max(0, last - 1);
            cursor_ = last - offset_;
        }
    }
}

// Expects the key after case folding, so a typed 'a' arrives as 'A' under EF_HEX. Zero must pass
// because it announces an extended key, and 8, 13 and 27 so that a filtered field can still be
// corrected and left.
bool FieldEditor::accepted(int key) const {
    if (!has(EF_DIGITS) && !has(EF_HEX)) return true;
    if (key == 0 || key == 8 || key == 13 || key == 27) return true;
    if (key >= '0' && key <= '9') return true;
    if (has(EF_DIGITS) && has(EF_MINUS) && key == '-') return true;
    if (has(EF_HEX) && key >= 'A' && key <= 'F') return true;
    return false;
}

void FieldEditor::handleExtended(int sc) {
    const bool nav = has(EF_NAV_EXIT);
    switch (sc) {
    case scan::kAltJ:
        runShell();
        break;
    case scan::kF5:
        if (nav) finish(EDIT_F5);
        break;
    case scan::kF10:
        if (nav) finish(EDIT_F10);
        break;
    case scan::kUp:
        if (nav) finish(EDIT_PREV);
        break;
    case scan::kDown:
        if (nav) finish(EDIT_NEXT);
        break;
    case scan::kHome:
        if (pos() > 1) {
            offset_ = 0;
            cursor_ = 1;
            drawVisible();
        }
        break;
    case scan::kLeft:
        if (pos() > 1) {
            // At the left edge the text scrolls under a cursor that stays put; pos() > 1
            // guarantees an offset of at least 1 here.
            if (cursor_ == 1) {
                --offset_;
                drawVisible();
            } else {
                --cursor_;
            }
        }
        break;
    case scan::kRight:
        // Moving right may reach the append position, but not beyond max_, where no character
        // could be stored.
        if (pos() <= len() && pos() < max_) {
            if (cursor_ == width_) {
                ++offset_;
                drawVisible();
            } else {
                ++cursor_;
            }
        }
        break;
    case scan::kEnd:
        if (pos() <= len() && pos() < max_) {
            // A full field has no append position, so End stops on its last character. With 12
            // characters, max 20, width 5 and offset 0 the target is 13, outside the window,
            // giving offset 8 and cursor 5.
            const int target = len() < max_ ? len() + 1 : len();
            if (target - offset_ >= 1 && target - offset_ <= width_) {
                cursor_ = target - offset_;
            } else {
                offset_ = target - width_;
                cursor_ = width_;
                drawVisible();
            }
        }
        break;
    case scan::kInsert:
        insert_mode_ = !insert_mode_;
        setInsertShape();
        break;
    case scan::kDelete:
        if (pos() <= len()) {
            work_.erase(static_cast<size_t>(pos() - 1), 1);
            drawVisible();
        }
        break;
    default:
        if (has(EF_HOTKEYS)) {
            const char letter = altLetter(sc);
            const MenuState& m = menuState();
            if (letter != 0 && inList(letter, m.menu_hotkeys, m.menu_hotkey_count)) {
                g_edit.alt_hotkey_hit = letter;
                hotkey_exit_ = true;
                finish(EDIT_DONE);
            }
        }
        break;
    }
    drawMarks();
    // Once the user has moved or edited with one of these keys, typing must add to the text
    // instead of replacing it.
    type_over_ = false;
}

void FieldEditor::handleControl(int key) {
    // Ctrl-H, Ctrl-I and Ctrl-M share codes 8, 9 and 13 with Backspace, Tab and Enter; the held
    // Ctrl key tells them apart and lets them serve as hot keys.
    const bool ctrl = screen().ctrl_held;
    if (key == 8 && !ctrl) {
        if (pos() > 1) {
            work_.erase(static_cast<size_t>(pos() - 2), 1);
            // Scrolling back comes before moving the cursor, so hidden text on the left returns.
            // Either step lowers pos() by one, matching the erased character.
            if (offset_ > 0)
                --offset_;
            else
                --cursor_;
            drawVisible();
            drawMarks();
        }
        return;
    }
    if (key == 9 && !ctrl) {
        if (has(EF_NAV_EXIT)) finish(EDIT_NEXT);
        return;
    }
    if (key == 13 && !ctrl) {
        finish(EDIT_DONE);
        return;
    }
    if (key == 16) {
        literal_next_ = true;
        return;
    }
    if (key == 27) {
        finish(EDIT_ESCAPE);
        return;
    }
    if (has(EF_HOTKEYS) && ctrl) {
        // Control codes count from Ctrl-A = 1, so adding 64 gives the letter: 8 becomes 'H'. A
        // code that matches no hot key is inserted as a character.
        const char letter = static_cast<char>(key + 64);
        if (inList(letter, g_edit.ctrl_hotkeys, g_edit.ctrl_hotkey_count)) {
            g_edit.ctrl_hotkey_hit = letter;
            hotkey_exit_ = true;
            finish(EDIT_DONE);
            return;
        }
    }
    insertChar(key);
}

void FieldEditor::insertChar(int ch) {
    if (max_ < 1) return;
    if (type_over_) {
        work_.clear();
        offset_ = 0;
        cursor_ = 1;
        g_edit.edit_resume_offset = 0;
        g_edit.edit_resume_column = 1;
        type_over_ = false;
        drawVisible();
    }
    const size_t at = static_cast<size_t>(pos() - 1);
    if (insert_mode_) {
        // A full field loses its last character to make room: with max 5, inserting X at position
        // 2 of ABCDE gives AXBCD. As pos() is at most max_, the index stays valid after the
        // removal.
        if (len() >= max_) work_.pop_back();
        work_.insert(at, 1, static_cast<char>(ch));
    } else if (at < work_.size()) {
        work_[at] = static_cast<char>(ch);
    } else {
        work_.push_back(static_cast<char>(ch));
    }
    // At the last position the cursor stays, so further typing replaces the final character.
    if (pos() < max_) {
        if (cursor_ == width_)
            ++offset_;
        else
            ++cursor_;
    }
    drawVisible();
    drawMarks();
}

int FieldEditor::run(std::string& text) {
    const bool hot = has(EF_HOTKEYS);
    // Column 0 means a fresh entry. It must become 1 before the cursor is taken from it below.
    if (hot && g_edit.edit_resume_column == 0) {
        g_edit.edit_resume_column = 1;
        type_over_ = true;
    }
    insert_mode_ = true;
    setInsertShape();

    work_ = text.substr(0, static_cast<size_t>(max_));
    if (has(EF_UPPER))
        for (char& c : work_) c = static_cast<char>(upper(static_cast<unsigned char>(c)));
    offset_ = hot ? g_edit.edit_resume_offset : 0;
    cursor_ = hot ? g_edit.edit_resume_column : 1;
    clampPosition();

    // Just the marks that apply are drawn here; a cell without one keeps its screen content until
    // drawMarks runs.
    if (!has(EF_NO_MARKS)) {
        if (hiddenRight()) putChar(x0_ + width_ + 1, row_, kRightMark, mark_attr_);
        if (offset_ > 0) putChar(x0_, row_, kLeftMark, mark_attr_);
    }
    drawVisible();
    placeCursor();
    g_edit.alt_hotkey_hit = 0;
    g_edit.ctrl_hotkey_hit = 0;

    // EF_HEX folds typed keys only; the initial text is folded under EF_UPPER alone.
    const bool upcase = has(EF_UPPER) || has(EF_HEX);
    while (!done_) {
        while (!keyWaiting()) idle();
        int key = getKey();
        if (upcase) key = upper(key);
        int sc = 0;
        // The scan code must be taken at once, or the next round would read it as a key of its
        // own.
        if (key == 0) sc = getKey();
        if (!accepted(key)) continue;

        if (literal_next_) {
            literal_next_ = false;
            // An extended key has no character to insert; a NUL in the text
            // would cut it short in every record it is stored in.
            if (key != 0) insertChar(key);
        } else if (key > 27) {
            insertChar(key);
        } else if (key == 0) {
            handleExtended(sc);
        } else {
            handleControl(key);
        }
        placeCursor();
    }

    // After a hot-key exit the stored column is at least 1, so the next call resumes there without
    // type-over; other exits store 0 for a fresh entry.
    if (hot) {
        g_edit.edit_resume_column = hotkey_exit_ ? cursor_ : 0;
        g_edit.edit_resume_offset = hotkey_exit_ ? offset_ : 0;
    }
    // The closing picture starts at the first character whatever the scroll offset was, and blanks
    // replace the fill pattern behind the text.
    const int v = std::min(len(), width_);
    if (has(EF_PASSWORD)) {
        for (int i = 1; i <= v; ++i) putChar(x0_ + i, row_, '*', fill_attr_);
    } else if (!has(EF_KEEP_SHOWN)) {
        for (int i = 1; i <= v; ++i)
            putChar(x0_ + i, row_, static_cast<uint8_t>(work_[i - 1]), fill_attr_);
    }
    for (int i = v + 1; i <= width_; ++i) putChar(x0_ + i, row_, ' ', fill_attr_);
    hideCursor();
    text = work_;
    return code_;
}

}  // namespace

EditState& editState() { return g_edit; }

// Also drops the Ctrl hot-key list and its count, so a form must set them again afterwards.
void resetEditState() { g_edit = EditState{}; }

int editField(int col, int row, int max_length, int width, std::string& text, unsigned flags,
              uint8_t text_attr, uint8_t fill_attr, uint8_t mark_attr) {
    FieldEditor editor(col, row, max_length, width, flags, text_attr, fill_attr, mark_attr);
    return editor.run(text);
}

int editField(int col, int row, int max_length, int width, char* buffer, size_t buffer_size,
              unsigned flags, uint8_t text_attr, uint8_t fill_attr, uint8_t mark_attr) {
    if (buffer == nullptr || buffer_size == 0) return EDIT_ESCAPE;
    // One byte is kept for the NUL: a 16-byte buffer gives room 15, and a max_length of 40 is cut
    // to that.
    const int room = static_cast<int>(std::min<size_t>(buffer_size - 1, kMaxEditLength));
    const int limit = std::min(max_length, room);
    std::string text(buffer, strnlen(buffer, buffer_size - 1));
    const int code = editField(col, row, limit, width, text, flags, text_attr, fill_attr, mark_attr);
    const size_t n = std::min(text.size(), static_cast<size_t>(room));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return code;
}

}  // namespace quillon::ui
