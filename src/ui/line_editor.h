#pragma once
// The one-line text editor of both programs: a field of `width` visible
// columns at (col, row) holding up to `max_length` characters that scroll
// sideways inside it. Column col-1 shows "«" while characters are hidden on
// the left, column col+width shows "»" while characters are hidden on the
// right (unless EF_NO_MARKS); empty positions show "░".
//
// Hot-key mode (EF_HOTKEYS) lets a form leave a field on an Alt-letter of
// the surrounding menu (menuState().menu_hotkeys) or a Ctrl-letter of
// editState().ctrl_hotkeys, act on it and come back with the cursor where
// it was; a fresh entry (edit_resume_column 0) arms type-over: the first
// typed character replaces the whole text.
//
// Alt-J calls runShell() (ui/screen.h).

#include <cstddef>
#include <cstdint>
#include <string>

namespace quillon::ui {

constexpr unsigned EF_UPPER = 0x001;       // upper-case the text and every key
constexpr unsigned EF_DIGITS = 0x002;      // only 0-9 (and "-" with EF_MINUS)
constexpr unsigned EF_NO_MARKS = 0x004;    // no scroll marks
constexpr unsigned EF_NAV_EXIT = 0x008;    // Tab, Up, Down, F5, F10 end the edit
constexpr unsigned EF_HEX = 0x010;         // only 0-9 and A-F
constexpr unsigned EF_PASSWORD = 0x020;    // characters shown as "*"
constexpr unsigned EF_MINUS = 0x040;       // with EF_DIGITS, "-" too
constexpr unsigned EF_HOTKEYS = 0x080;     // hot-key mode
constexpr unsigned EF_KEEP_SHOWN = 0x100;  // leave the visible part as it is at the end

constexpr int EDIT_DONE = 0;    // Enter, and every hot-key exit
constexpr int EDIT_NEXT = 1;    // Tab or Down (EF_NAV_EXIT)
constexpr int EDIT_PREV = 2;    // Up (EF_NAV_EXIT)
constexpr int EDIT_F10 = 3;     // F10 (EF_NAV_EXIT)
constexpr int EDIT_F5 = 4;      // F5 (EF_NAV_EXIT)
constexpr int EDIT_ESCAPE = 5;  // Escape

constexpr int kMaxEditLength = 255;

// The letter of an Alt-letter scan code (by its key position), 0 for
// other codes.
char altLetter(int scan);

// The program-wide state of hot-key mode. The Alt-letter hot keys are the
// menu's (menuState().menu_hotkeys, ui/menu.h).
struct EditState {
    std::string ctrl_hotkeys;    // upper-case letters
    int ctrl_hotkey_count = 0;   // the first ctrl_hotkey_count letters count
    char alt_hotkey_hit = 0;     // the letter that ended the edit, else 0
    char ctrl_hotkey_hit = 0;
    int edit_resume_column = 0;  // 0: fresh entry; else the cursor column
    int edit_resume_offset = 0;  // characters hidden on the left at entry
};

EditState& editState();
void resetEditState();

// Edits text in place and returns the exit code. text holds the edited
// text whatever the exit code (Escape does not undo). max_length is cut to
// 255; a longer initial text is cut to max_length.
int editField(int col, int row, int max_length, int width, std::string& text, unsigned flags,
              uint8_t text_attr, uint8_t fill_attr, uint8_t mark_attr);

// The same on a fixed, NUL-terminated buffer (record fields); max_length is
// cut to what the buffer holds.
int editField(int col, int row, int max_length, int width, char* buffer, size_t buffer_size,
              unsigned flags, uint8_t text_attr, uint8_t fill_attr, uint8_t mark_attr);

template <size_t N>
int editField(int col, int row, int max_length, int width, char (&buffer)[N], unsigned flags,
              uint8_t text_attr, uint8_t fill_attr, uint8_t mark_attr) {
    return editField(col, row, max_length, width, buffer, N, flags, text_attr, fill_attr,
                     mark_attr);
}

}  // namespace quillon::ui
