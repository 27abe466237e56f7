#pragma once
// The seam between the program and the terminal it runs on.
//
// Everything above src/platform draws into one VideoMemory (the text screen
// model: 16-bit cells, low byte a code page 437 character, high byte a PC
// attribute) and reads keys as the keyboard BIOS gave them. A Console copies
// the model out (present) and supplies keys and the local time. Two
// consoles exist: the ncurses terminal and the headless one used by tests.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quillon::platform {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "record files are read as little-endian byte layouts");

// Invariant: cells.size() == width * height.
struct VideoMemory {
    int width = 80;
    int height = 25;
    std::vector<uint16_t> cells = std::vector<uint16_t>(80 * 25, 0x0720);
    int cursor_col = 1;  // 1-based
    int cursor_row = 1;
    uint8_t cursor_start = 14;  // scan lines; start 0x20 hides the cursor
    uint8_t cursor_end = 15;

    void resize(int columns, int rows);
    bool contains(int col, int row) const {
        return col >= 1 && col <= width && row >= 1 && row <= height;
    }
    // Cell at 1-based (col, row); the caller keeps it inside the model.
    uint16_t& at(int col, int row) { return cells[(row - 1) * width + (col - 1)]; }
    uint16_t at(int col, int row) const { return cells[(row - 1) * width + (col - 1)]; }
};

// A key as the keyboard BIOS reports it: an ordinary key has its character
// (scan code may be anything); an extended key has character 0 and its
// PC scan code.
struct RawKey {
    uint8_t ch = 0;
    uint8_t scan = 0;
};

struct TerminalSize {
    int columns = 80;
    int rows = 25;
};

struct LocalTime {
    int year = 2000, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
};

class Console {
public:
    virtual ~Console() = default;

    // Copies the model to the output. Called whenever the program is about
    // to wait for a key; sends only what changed since the last call.
    virtual void present(const VideoMemory& video) = 0;
    virtual bool keyWaiting() = 0;
    // The next key; only called after keyWaiting() said yes.
    virtual RawKey readKey() = 0;
    virtual bool ctrlHeld() = 0;
    // Gives the time slice away: returns when input arrives or after at
    // most max_ms milliseconds.
    virtual void waitForInput(int max_ms) = 0;
    virtual LocalTime now() = 0;
    // Milliseconds from an arbitrary start; never goes back.
    virtual int64_t monotonicMs() = 0;

    // The terminal returns to its normal state while a child program runs;
    // resume() makes the next present() repaint everything.
    virtual void suspend() = 0;
    virtual void resume() = 0;
    // While suspended: clears the terminal's normal screen, so that what
    // runs next (the command interpreter) starts on an empty one instead of
    // below what earlier programs left there.
    virtual void clearSuspendedScreen() {}
    // Puts the terminal back for good (normal exit, fatal exit, signals).
    virtual void shutdown() = 0;

    // The size of the terminal the model is shown on, in cells.
    virtual TerminalSize terminalSize() { return TerminalSize{}; }

    virtual void setWindowTitle(const std::string& title) = 0;
    // Text for the standard output (farewell line, fatal messages).
    virtual void writeStdout(const std::string& text) = 0;
    // True when exitProgram() should throw ProgramExit instead of ending
    // the process (tests).
    virtual bool throwsOnExit() const { return false; }
};

// The program-wide console and screen model.
Console& console();
// True once a console has been installed.
bool hasConsole();
void setConsole(std::unique_ptr<Console> c);
VideoMemory& video();

// Thrown by exitProgram() under a console that asks for it.
struct ProgramExit {
    int status;
};

// Ends the program: restores the terminal, then exits with status.
[[noreturn]] void exitProgram(int status);

}  // namespace quillon::platform
