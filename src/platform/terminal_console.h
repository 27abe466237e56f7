#pragma once
// The console on a real terminal, through ncursesw (the only code that
// includes curses).
//
// present() copies the screen model out, sending only the cells that
// differ from what the terminal already shows (a shadow copy of the last
// presented model); after resume() or a resize everything is sent again.
// Each cell shows the Unicode glyph of its code page 437 byte in the PC
// attribute's colours (16 colours, bit 7 a bright background, no blink).
// A model smaller than the terminal is drawn at its top left; a terminal
// smaller than the model shows a short notice asking for a window of the
// model's size instead (the model is never shown cut), and the screen comes
// back once the terminal is large enough. terminalSize() follows SIGWINCH.
//
// Keys are read raw from the input descriptor and decoded by KeyDecoder
// (no curses key translation). waitForInput() blocks in poll().
//
// The terminal is put back on every way out: shutdown(), destruction,
// exit() (atexit), SIGTERM and SIGHUP (the process then ends by that
// signal) and the fatal signals. SIGINT and SIGQUIT are ignored.
//
// Invariant: while active and not suspended, shadow_ holds what the
// terminal shows for every visible cell (unless full_repaint_ is set).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/key_decoder.h"

namespace quillon::platform {

class TerminalConsole : public Console {
public:
    struct Options {
        int in_fd = 0;
        int out_fd = 1;
        std::string term;  // terminal type; empty: $TERM
        // Signal handlers and the atexit hook; tests that run several
        // consoles in one process may leave them out.
        bool install_handlers = true;
    };

    // Starts curses on the descriptors. Null (and a reason in error) when
    // they are not a terminal or the terminal type is unknown.
    static std::unique_ptr<TerminalConsole> open(const Options& options, std::string* error = nullptr);
    ~TerminalConsole() override;

    void present(const VideoMemory& video) override;
    bool keyWaiting() override;
    RawKey readKey() override;
    bool ctrlHeld() override { return ctrl_held_; }
    void waitForInput(int max_ms) override;
    LocalTime now() override;
    int64_t monotonicMs() override;
    void suspend() override;
    void resume() override;
    void clearSuspendedScreen() override;
    void shutdown() override;
    TerminalSize terminalSize() override { return TerminalSize{term_cols_, term_rows_}; }
    void setWindowTitle(const std::string& title) override;
    void writeStdout(const std::string& text) override;

    int terminalColumns() const { return term_cols_; }
    int terminalRows() const { return term_rows_; }
    // 16, 8, or 0 (no colour).
    int colourDepth() const { return colour_depth_; }
    bool titleSupported() const { return title_supported_; }
    bool active() const { return active_; }
    // True while the notice of a too small terminal is shown.
    bool sizeNoticeShown() const { return notice_shown_; }
    // What a SIGWINCH does: the size is read again and everything repainted
    // at the next present (or now, when a model has been presented).
    void noteResize();

private:
    TerminalConsole() = default;
    bool start(const Options& options, std::string* error);
    void drawCell(int col, int row, uint16_t cell);
    void placeCursor(const VideoMemory& v);
    void handleResize();
    void showSizeNotice(const VideoMemory& v);
    void readInput();
    void writeRaw(const std::string& bytes);
    unsigned colourPairFor(uint8_t attr, unsigned& attrs);

    struct Curses;  // the curses handles, kept out of this header
    std::unique_ptr<Curses> curses_;
    int in_fd_ = -1;
    int out_fd_ = -1;
    bool active_ = false;
    bool suspended_ = false;
    bool handlers_ = false;
    bool full_repaint_ = true;
    bool notice_shown_ = false;
    bool title_supported_ = false;
    int colour_depth_ = 0;
    int term_cols_ = 80;
    int term_rows_ = 25;
    std::vector<uint16_t> shadow_;
    int shadow_width_ = 0;
    int shadow_height_ = 0;
    const VideoMemory* last_video_ = nullptr;
    std::vector<bool> pair_ready_;
    KeyDecoder decoder_;
    bool ctrl_held_ = false;
    std::string pending_stdout_;
};

// Opens the terminal on standard input and output and makes it the
// program console. False (with the reason) when there is no terminal.
bool installTerminalConsole(std::string* error = nullptr);

}  // namespace quillon::platform
