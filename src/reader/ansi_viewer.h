#pragma once
// The ANSI viewer: a small terminal emulator that shows a bulletin or a
// message text full-screen, with the common cursor and colour sequences,
// and stops at every screenful with a page prompt.
//
// ansiPutByte() interprets one byte against the program-wide viewer state;
// viewAnsiFile() resets that state, feeds a whole file through it and puts
// the screen back afterwards. A bulletin is shown as an ANSI terminal
// would show it (a carriage return only goes back to column 1); a message
// text ends its lines with a carriage return alone, so there a carriage
// return ends the line (a line feed right after it adds nothing).
//
// Invariant: the cursor stays inside columns 1..limit and rows 1..screen
// height, and limit never exceeds the screen width, so nothing is ever
// drawn outside the screen model whatever the bytes say.

#include <array>
#include <cstdint>
#include <string>

namespace quillon::reader {

// Longest escape sequence kept (the bytes after the Escape).
constexpr int ANSI_SEQUENCE_LIMIT = 255;
// Parameters taken from one sequence; further ones are dropped.
constexpr int ANSI_PARAMETER_LIMIT = 50;
// The viewer draws in columns 1..80 whatever the screen width.
constexpr int ANSI_COLUMN_LIMIT = 80;

struct AnsiState {
    uint16_t col = 1;  // cursor, from 1
    uint16_t row = 1;
    uint16_t saved_col = 1;  // for the save and restore sequences
    uint16_t saved_row = 1;
    uint16_t limit = ANSI_COLUMN_LIMIT;  // right column limit
    uint8_t attr = 7;                    // current PC text attribute
    bool wrap = true;                    // line wrap switch
    bool line_pending = false;  // a line feed or cursor down waits for the next character
    bool message_text = false;  // a carriage return ends the line
    bool after_cr = false;      // the last byte was a carriage return that ended the line
    uint16_t page_lines = 24;   // lines drawn on the last row since the last prompt
    // Escape sequence being collected: the bytes after the Escape.
    bool in_sequence = false;
    std::array<uint8_t, ANSI_SEQUENCE_LIMIT> seq{};
    int seq_len = 0;
    bool seq_overflow = false;  // more bytes came than seq holds
};

// The program-wide viewer state.
AnsiState& ansiState();
// Start values for the current screen size: cursor and saved position
// (1, 1), limit 80 (the screen width when narrower), attribute 7, wrap on,
// page line counter screen rows - 1, no sequence; message_text as given.
void resetAnsiState(bool message_text = false);

// Interprets one byte. Returns false when the user pressed Escape at a page
// prompt (the caller stops feeding bytes), true otherwise.
bool ansiPutByte(uint8_t byte);

// Shows the file full-screen: clears the screen, passes every byte through
// ansiPutByte, and at the end shows the end prompt and waits for a key.
// Returns at once when the file cannot be opened; restores the screen in
// every other case. The clock is not drawn while the viewer covers the
// screen.
void viewAnsiFile(const std::string& path);
// The same for a message text written out by extractText.
void viewAnsiMessage(const std::string& path);

// ANSI colour number (0..7) to the PC colour number.
uint8_t ansiToPcColour(int ansi);

}  // namespace quillon::reader
