#pragma once
// The console of the tests: keys come from a script, the clock moves only
// when the program waits (or when the test moves it), and the screen model
// can be dumped as text. A program that waits for a key after the script
// has run out gets a KeyScriptExhausted exception instead of hanging.

#include <deque>
#include <stdexcept>
#include <string>

#include "platform/console.h"

namespace quillon::platform {

struct KeyScriptExhausted : std::runtime_error {
    KeyScriptExhausted()
        : std::runtime_error("key script ran out while the program waits for a key") {}
};

class HeadlessConsole : public Console {
public:
    HeadlessConsole();

    // --- the script -------------------------------------------------------
    // Ordinary characters, one key each (Enter "\r", Escape "\x1b").
    HeadlessConsole& type(const std::string& text);
    HeadlessConsole& key(uint8_t ch, uint8_t scan = 0);
    // An extended key: character 0 with this scan code.
    HeadlessConsole& extended(uint8_t scan);
    // No key becomes available until the program has waited this long.
    HeadlessConsole& pause(int64_t ms);
    // Ctrl is reported as held for the keys scripted from now on.
    HeadlessConsole& holdCtrl(bool held);
    size_t keysLeft() const;

    // --- the terminal's size (80 x 25 unless set) ---------------------------
    void setTerminalSize(int columns, int rows) { size_ = TerminalSize{columns, rows}; }
    // The terminal takes this size when the script reaches it: the next
    // keyWaiting() says no key, as a resize arriving before the next key.
    HeadlessConsole& resizeTo(int columns, int rows);

    // --- the clock --------------------------------------------------------
    void setTime(const LocalTime& t);
    void advance(int64_t ms);

    // --- what came out ----------------------------------------------------
    // The screen model as lines of UTF-8 glyphs, trailing blanks removed,
    // one '\n' after each row.
    static std::string dumpText(const VideoMemory& v);
    // The screen model's attributes as two hex digits per cell, a row a line.
    static std::string dumpAttributes(const VideoMemory& v);
    // Rows first..last (1-based) of dumpText; rows outside the model are left out.
    static std::string dumpRows(const VideoMemory& v, int first, int last);
    const std::string& stdoutText() const { return stdout_; }
    const std::string& windowTitle() const { return title_; }
    int presentCount() const { return presents_; }
    int suspendCount() const { return suspends_; }
    // How often the normal screen was cleared, and how much standard output
    // had been written at the last clear.
    int clearCount() const { return clears_; }
    size_t stdoutAtLastClear() const { return stdout_at_clear_; }

    // --- Console ----------------------------------------------------------
    void present(const VideoMemory& video) override;
    bool keyWaiting() override;
    RawKey readKey() override;
    bool ctrlHeld() override;
    void waitForInput(int max_ms) override;
    LocalTime now() override;
    int64_t monotonicMs() override { return clock_ms_; }
    void suspend() override { ++suspends_; }
    void clearSuspendedScreen() override {
        ++clears_;
        stdout_at_clear_ = stdout_.size();
    }
    void resume() override {}
    void shutdown() override {}
    TerminalSize terminalSize() override { return size_; }
    void setWindowTitle(const std::string& title) override { title_ = title; }
    void writeStdout(const std::string& text) override { stdout_ += text; }
    bool throwsOnExit() const override { return true; }

private:
    struct Entry {
        bool is_pause = false;
        bool is_resize = false;
        TerminalSize size;
        int64_t pause_ms = 0;
        RawKey key;
        bool ctrl = false;
    };
    std::deque<Entry> script_;
    bool ctrl_for_new_keys_ = false;
    bool ctrl_held_ = false;
    int64_t base_epoch_ = 0;  // seconds since 1970 of setTime()
    int64_t clock_ms_ = 0;    // milliseconds since setTime()
    std::string stdout_;
    std::string title_;
    int presents_ = 0;
    int suspends_ = 0;
    int clears_ = 0;
    size_t stdout_at_clear_ = 0;
    TerminalSize size_;
};

// Installs a fresh HeadlessConsole as the program console, resets the
// screen model to 80 x 25 blanks, and returns the console.
HeadlessConsole& installHeadless();

}  // namespace quillon::platform
