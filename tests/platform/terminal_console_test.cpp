#include "platform/terminal_console.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "platform/pty_pair.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace quillon::platform {
namespace {

// A console on a fresh pseudo-terminal, with a model full of text.
class TerminalConsoleTest : public ::testing::Test {
protected:
    void open(int cols = 80, int rows = 25, const char* term = "xterm-256color") {
        pty_ = std::make_unique<PtyPair>(cols, rows);
        ASSERT_TRUE(pty_->ok());
        TerminalConsole::Options o;
        o.in_fd = o.out_fd = pty_->slave();
        o.term = term;
        o.install_handlers = false;
        std::string error;
        console_ = TerminalConsole::open(o, &error);
        ASSERT_NE(console_, nullptr) << error;
        opening_ = pty_->take();
    }
    void TearDown() override {
        console_.reset();
        pty_.reset();
    }
    // A menu-like screen: every row text in its own colours.
    static void fillScreen(VideoMemory& v) {
        v.resize(80, 25);
        for (int row = 1; row <= 25; ++row)
            for (int col = 1; col <= 80; ++col) {
                uint8_t ch = static_cast<uint8_t>('A' + (row + col) % 26);
                uint8_t attr = static_cast<uint8_t>(row % 2 ? 0x1F : 0x70);
                v.at(col, row) = static_cast<uint16_t>(attr << 8 | ch);
            }
        v.cursor_start = 0x20;
    }
    // Waits for a key the way the idle loop does. The deadline only stops a
    // hang: a loaded machine may take long to deliver what was sent.
    bool waitKey(int max_ms = 10000) {
        int64_t start = console_->monotonicMs();
        while (!console_->keyWaiting()) {
            if (console_->monotonicMs() - start > max_ms) return false;
            console_->waitForInput(10);
        }
        return true;
    }

    std::unique_ptr<PtyPair> pty_;
    std::unique_ptr<TerminalConsole> console_;
    std::string opening_;
};

TEST(TerminalConsoleOpen, RefusesWhatIsNotATerminal) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    TerminalConsole::Options o;
    o.in_fd = fds[0];
    o.out_fd = fds[1];
    o.term = "xterm";
    o.install_handlers = false;
    std::string error;
    EXPECT_EQ(TerminalConsole::open(o, &error), nullptr);
    EXPECT_EQ(error, "not a terminal");
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST(TerminalConsoleOpen, RefusesAnUnknownTerminalType) {
    PtyPair pty;
    TerminalConsole::Options o;
    o.in_fd = o.out_fd = pty.slave();
    o.term = "no-such-terminal-type";
    o.install_handlers = false;
    std::string error;
    {
#if defined(__SANITIZE_ADDRESS__)
        // ncurses keeps a block from a failed newterm() for good.
        __lsan::ScopedDisabler keep_curses_block;
#endif
        EXPECT_EQ(TerminalConsole::open(o, &error), nullptr);
    }
    EXPECT_NE(error.find("no-such-terminal-type"), std::string::npos);
}

TEST_F(TerminalConsoleTest, OneChangedCellSendsFarLessThanAFullRepaint) {
    open();
    VideoMemory v;
    fillScreen(v);
    console_->present(v);
    std::string full = pty_->take();
    v.at(40, 12) = 0x4E2A;  // '*' yellow on red
    console_->present(v);
    std::string one = pty_->take();
    console_->present(v);
    std::string none = pty_->take();

    EXPECT_GT(full.size(), 2000u);
    EXPECT_NE(one.find('*'), std::string::npos);
    // Position, colours, the character, and curses' colour reset after it.
    EXPECT_LT(one.size(), 64u) << ::testing::PrintToString(one);
    EXPECT_LT(one.size() * 50, full.size());
    EXPECT_EQ(none, "");
}

TEST_F(TerminalConsoleTest, ResumeRepaintsEverything) {
    open();
    VideoMemory v;
    fillScreen(v);
    console_->present(v);
    std::string full = pty_->take();
    console_->suspend();
    std::string leaving = pty_->take();
    EXPECT_NE(leaving.find("\033[?1049l"), std::string::npos);  // the child gets the normal screen
    console_->present(v);  // nothing is drawn while a child runs
    EXPECT_EQ(pty_->take(), "");
    console_->resume();
    console_->present(v);
    std::string again = pty_->take();
    EXPECT_GT(again.size(), full.size() * 9 / 10);
    EXPECT_NE(again.find("\033[?1049h"), std::string::npos);
    // The last row is there again.
    std::string last_row;
    for (int col = 1; col <= 80; ++col) last_row += static_cast<char>(v.at(col, 25) & 0xFF);
    EXPECT_NE(again.find(last_row.substr(0, 20)), std::string::npos);
}

TEST_F(TerminalConsoleTest, GlyphsArriveAsUtf8) {
    open();
    VideoMemory v;
    v.resize(80, 25);
    v.at(1, 1) = 0x07DA;
    v.at(2, 1) = 0x07C4;
    v.at(3, 1) = 0x0701;
    v.at(4, 1) = 0x077F;
    v.at(5, 1) = 0x0784;
    console_->present(v);
    std::string out = pty_->take();
    EXPECT_NE(out.find("\u250C\u2500\u263A\u2302\u00E4"), std::string::npos);
}

TEST_F(TerminalConsoleTest, ColoursAndBrightBackground) {
    open();
    EXPECT_EQ(console_->colourDepth(), 16);
    VideoMemory v;
    v.resize(80, 25);
    v.at(1, 1) = 0x1F41;  // bright white on blue
    console_->present(v);
    std::string out = pty_->take();
    EXPECT_NE(out.find("97"), std::string::npos) << out;  // bright white foreground
    EXPECT_NE(out.find("44"), std::string::npos) << out;  // blue background
    v.at(2, 1) = 0xC042;  // black on bright red: no blinking
    console_->present(v);
    out = pty_->take();
    EXPECT_NE(out.find("101"), std::string::npos) << out;
    EXPECT_EQ(out.find("\033[5m"), std::string::npos);
}

// Attribute 7 is light grey on black, not whatever the terminal's own
// default colours are.
TEST_F(TerminalConsoleTest, LightGreyOnBlackIsSentAsColours) {
    open();
    VideoMemory v;
    v.resize(80, 25);
    v.at(1, 1) = 0x1F41;
    v.at(2, 1) = 0x0742;
    console_->present(v);
    std::string out = pty_->take();
    // The colours set between the first cell and the second.
    size_t a = out.find("mA");
    ASSERT_NE(a, std::string::npos) << ::testing::PrintToString(out);
    size_t b = out.find("mB", a);
    ASSERT_NE(b, std::string::npos) << ::testing::PrintToString(out);
    std::string between = out.substr(a, b - a + 1);
    EXPECT_NE(between.find("\033[37m"), std::string::npos) << ::testing::PrintToString(out);
    EXPECT_NE(between.find("\033[40m"), std::string::npos) << ::testing::PrintToString(out);
}

TEST_F(TerminalConsoleTest, EightColourTerminalShowsBrightForegroundAsBold) {
    open(80, 25, "xterm");
    EXPECT_EQ(console_->colourDepth(), 8);
    VideoMemory v;
    v.resize(80, 25);
    v.at(1, 1) = 0x1F41;
    console_->present(v);
    std::string out = pty_->take();
    EXPECT_NE(out.find("44"), std::string::npos) << ::testing::PrintToString(out);
    EXPECT_TRUE(out.find("\033[1m") != std::string::npos || out.find(";1m") != std::string::npos ||
                out.find("[1;") != std::string::npos)
        << ::testing::PrintToString(out);
}

TEST_F(TerminalConsoleTest, ATooSmallTerminalShowsANoticeUntilItIsLargeEnough) {
    open(40, 10);
    EXPECT_EQ(console_->terminalColumns(), 40);
    EXPECT_EQ(console_->terminalRows(), 10);
    EXPECT_EQ(console_->terminalSize().columns, 40);
    EXPECT_EQ(console_->terminalSize().rows, 10);
    VideoMemory v;
    v.resize(80, 25);
    v.at(30, 5) = 0x075A;  // Z: inside the terminal, but the model does not fit
    console_->present(v);
    std::string out = pty_->take();
    EXPECT_NE(out.find("The window is too small."), std::string::npos) << ::testing::PrintToString(out);
    EXPECT_NE(out.find("Please make it at least 80 x 25."), std::string::npos);
    EXPECT_EQ(out.find('Z'), std::string::npos);
    EXPECT_FALSE(v.contains(81, 1));
    // While the notice stands, changes to the model send nothing.
    v.at(31, 5) = 0x0751;
    console_->present(v);
    EXPECT_EQ(pty_->take(), "");
    // One row short is still too small.
    pty_->setSize(80, 24);
    console_->noteResize();
    EXPECT_FALSE(console_->keyWaiting());
    out = pty_->take();
    EXPECT_NE(out.find("(It is 80 x 24.)"), std::string::npos) << ::testing::PrintToString(out);
    EXPECT_TRUE(console_->sizeNoticeShown());
    // Large enough: the screen comes back.
    pty_->setSize(80, 25);
    console_->noteResize();
    EXPECT_FALSE(console_->keyWaiting());
    out = pty_->take();
    EXPECT_FALSE(console_->sizeNoticeShown());
    EXPECT_NE(out.find('Z'), std::string::npos) << ::testing::PrintToString(out);
    EXPECT_NE(out.find('Q'), std::string::npos);
    EXPECT_EQ(out.find("too small"), std::string::npos);
    // A model smaller than the terminal goes to its top left.
    v.resize(20, 5);
    v.at(1, 1) = 0x0757;
    console_->present(v);
    out = pty_->take();
    EXPECT_NE(out.find('W'), std::string::npos);
}

TEST(TerminalConsoleSize, TheStartSizeAndASigwinchAfterTheWindowChanged) {
    PtyPair pty(132, 43);
    ASSERT_TRUE(pty.ok());
    TerminalConsole::Options o;
    o.in_fd = o.out_fd = pty.slave();
    o.term = "xterm-256color";
    o.install_handlers = true;  // the SIGWINCH handler
    std::string error;
    auto console = TerminalConsole::open(o, &error);
    ASSERT_NE(console, nullptr) << error;
    EXPECT_EQ(console->terminalSize().columns, 132);
    EXPECT_EQ(console->terminalSize().rows, 43);
    VideoMemory v;
    v.resize(132, 43);
    console->present(v);
    pty.take();

    pty.setSize(100, 30);  // TIOCSWINSZ
    ::raise(SIGWINCH);     // what the kernel sends the terminal's foreground
    const int64_t start = console->monotonicMs();
    while (console->terminalSize().columns != 100 && console->monotonicMs() - start < 10000)
        console->waitForInput(10);
    EXPECT_EQ(console->terminalSize().columns, 100);
    EXPECT_EQ(console->terminalSize().rows, 30);
    // The 132 x 43 model no longer fits: the notice asks for it.
    const std::string out = pty.take();
    EXPECT_NE(out.find("Please make it at least 132 x 43."), std::string::npos) << ::testing::PrintToString(out);
    console.reset();
}

TEST_F(TerminalConsoleTest, ResizeRepaintsWithTheNewSize) {
    open(80, 25);
    VideoMemory v;
    fillScreen(v);
    console_->present(v);
    std::string full = pty_->take();
    pty_->setSize(100, 30);
    console_->noteResize();
    EXPECT_FALSE(console_->keyWaiting());
    std::string again = pty_->take();
    EXPECT_EQ(console_->terminalColumns(), 100);
    EXPECT_EQ(console_->terminalRows(), 30);
    EXPECT_GT(again.size(), full.size() * 9 / 10);
}

TEST_F(TerminalConsoleTest, CursorShapes) {
    open();
    VideoMemory v;
    v.resize(80, 25);
    v.cursor_col = 10;
    v.cursor_row = 5;
    v.cursor_start = 0x20;
    console_->present(v);
    EXPECT_NE(pty_->take().find("\033[?25l"), std::string::npos);  // hidden
    v.cursor_start = 14;
    v.cursor_end = 14;
    console_->present(v);
    std::string normal = pty_->take();
    EXPECT_NE(normal.find("\033[?25h"), std::string::npos) << normal;
    EXPECT_NE(normal.find("\033[5;10H"), std::string::npos) << normal;
    EXPECT_EQ(normal.find("\033[?12;25h"), std::string::npos) << normal;
    v.cursor_start = 0;
    v.cursor_end = 15;
    console_->present(v);
    std::string tall = pty_->take();
    EXPECT_NE(tall.find("\033[?12;25h"), std::string::npos) << tall;  // very visible
}

// The line editor's two shapes: insert mode two scan lines, overwrite mode
// one. They must not look the same on the terminal.
TEST_F(TerminalConsoleTest, InsertAndOverwriteCursorsDiffer) {
    open();
    VideoMemory v;
    v.resize(80, 25);
    v.cursor_col = 3;
    v.cursor_row = 2;
    v.cursor_start = 13;  // insert: char_height - 3 .. char_height - 2
    v.cursor_end = 14;
    console_->present(v);
    const std::string insert = pty_->take();
    EXPECT_NE(insert.find("\033[?12;25h"), std::string::npos) << insert;  // very visible
    v.cursor_start = 14;  // overwrite: char_height - 2 alone
    console_->present(v);
    const std::string overwrite = pty_->take();
    EXPECT_NE(overwrite.find("\033[?12l"), std::string::npos) << overwrite;  // back to normal
    EXPECT_EQ(overwrite.find("\033[?12;25h"), std::string::npos) << overwrite;
    v.cursor_start = 13;
    console_->present(v);
    EXPECT_NE(pty_->take().find("\033[?12;25h"), std::string::npos);
}

TEST_F(TerminalConsoleTest, WindowTitleWithTheTitleStack) {
    open();
    EXPECT_TRUE(console_->titleSupported());
    EXPECT_NE(opening_.find("\033[22;0t"), std::string::npos);
    console_->setWindowTitle("Quillon/DOS \x84");
    EXPECT_EQ(pty_->take(), "\033]2;Quillon/DOS \u00E4\007");
    console_->shutdown();
    std::string closing = pty_->take();
    EXPECT_NE(closing.find("\033[23;0t"), std::string::npos);
    EXPECT_NE(closing.find("\033[?1049l"), std::string::npos);  // alternate screen left
    EXPECT_FALSE(console_->active());
}

TEST_F(TerminalConsoleTest, KeysFromTheTerminal) {
    open();
    pty_->send("\x1b[A");
    ASSERT_TRUE(waitKey());
    RawKey k = console_->readKey();
    EXPECT_EQ(k.ch, 0);
    EXPECT_EQ(k.scan, 0x48);
    EXPECT_FALSE(console_->keyWaiting());

    pty_->send("\x01");
    ASSERT_TRUE(waitKey());
    EXPECT_EQ(console_->readKey().ch, 1);
    EXPECT_TRUE(console_->ctrlHeld());

    // Flow control and signal keys are plain keys too.
    pty_->send("\x13\x11\x03\x1a");
    for (uint8_t expected : {0x13, 0x11, 0x03, 0x1a}) {
        ASSERT_TRUE(waitKey());
        EXPECT_EQ(console_->readKey().ch, expected);
    }

    pty_->send("a\r");
    ASSERT_TRUE(waitKey());
    EXPECT_EQ(console_->readKey().ch, 'a');
    EXPECT_FALSE(console_->ctrlHeld());
    ASSERT_TRUE(waitKey());
    EXPECT_EQ(console_->readKey().ch, 13);
}

TEST_F(TerminalConsoleTest, LoneEscapeArrivesAfterTheDelay) {
    open();
    pty_->send("\x1b");
    int64_t sent = console_->monotonicMs();
    ASSERT_TRUE(waitKey());
    int64_t waited = console_->monotonicMs() - sent;
    RawKey k = console_->readKey();
    EXPECT_EQ(k.ch, 27);
    // Not before the delay; how much later depends on the machine's load.
    EXPECT_GE(waited, KeyDecoder::kEscapeDelayMs - 5);
}

TEST_F(TerminalConsoleTest, WaitForInputBlocksUntilInputOrTimeout) {
    open();
    int64_t start = console_->monotonicMs();
    console_->waitForInput(60);
    int64_t waited = console_->monotonicMs() - start;
    EXPECT_GE(waited, 55);
    EXPECT_FALSE(console_->keyWaiting());
    pty_->send("z");
    // Input ends the wait long before its timeout; only a wait that ignored
    // the input (or a hang) comes near it.
    start = console_->monotonicMs();
    console_->waitForInput(60000);
    EXPECT_LT(console_->monotonicMs() - start, 30000);
    EXPECT_TRUE(console_->keyWaiting());
    EXPECT_EQ(console_->readKey().ch, 'z');
}

// SIGTERM puts the terminal back and ends the process by that signal;
// SIGINT is ignored.
// Waits up to 20 s for the child; one that hangs is killed and fails the
// test instead of stopping the run.
::testing::AssertionResult waitForChild(pid_t pid, int& status) {
    for (int waited_ms = 0; waited_ms < 20000; waited_ms += 10) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) return ::testing::AssertionSuccess();
        if (done < 0) return ::testing::AssertionFailure() << "waitpid failed";
        ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return ::testing::AssertionFailure() << "the child did not end";
}

// The terminal is in its normal modes again, the program's screen was left
// after it was entered, and the saved window title was popped back.
void expectTerminalRestored(PtyPair& pty) {
    termios after{};
    ASSERT_EQ(::tcgetattr(pty.slave(), &after), 0);
    EXPECT_TRUE(after.c_lflag & ICANON);
    EXPECT_TRUE(after.c_lflag & ECHO);
    std::string out = pty.take();
    size_t enter = out.find("\033[?1049h");
    size_t leave = out.rfind("\033[?1049l");
    ASSERT_NE(enter, std::string::npos);
    ASSERT_NE(leave, std::string::npos);
    EXPECT_GT(leave, enter);
    EXPECT_NE(out.find("\033[23;0t", leave > 20 ? leave - 20 : 0), std::string::npos);
}

TEST(TerminalConsoleSignals, TerminateRestoresTheTerminal) {
    PtyPair pty(80, 25, /*start_reader=*/false);
    ASSERT_TRUE(pty.ok());
    termios before{};
    ASSERT_EQ(::tcgetattr(pty.slave(), &before), 0);
    ASSERT_TRUE(before.c_lflag & ICANON);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        TerminalConsole::Options o;
        o.in_fd = o.out_fd = pty.slave();
        o.term = "xterm-256color";
        auto c = TerminalConsole::open(o);
        if (!c) ::_exit(10);
        VideoMemory v;
        v.resize(80, 25);
        v.at(1, 1) = 0x0741;
        c->present(v);
        termios raw_mode{};
        ::tcgetattr(pty.slave(), &raw_mode);
        if (raw_mode.c_lflag & ICANON) ::_exit(11);
        ::raise(SIGINT);
        ::raise(SIGQUIT);
        ::raise(SIGTERM);
        ::_exit(12);
    }
    pty.startReader();
    int status = 0;
    ASSERT_TRUE(waitForChild(pid, status));
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    expectTerminalRestored(pty);
}

// Every other way out puts the terminal back too: SIGHUP (the process
// then ends by it), exitProgram(), and a plain exit() through the atexit
// hook.
TEST(TerminalConsoleSignals, EveryWayOutRestoresTheTerminal) {
    enum class Way { Hangup, ExitProgram, PlainExit };
    struct Case {
        const char* name;
        Way way;
        bool signalled;
        int code;  // signal number or exit status
    };
    const Case cases[] = {
        {"SIGHUP", Way::Hangup, true, SIGHUP},
        {"exitProgram", Way::ExitProgram, false, 3},
        {"exit", Way::PlainExit, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyPair pty(80, 25, /*start_reader=*/false);
        ASSERT_TRUE(pty.ok());
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            TerminalConsole::Options o;
            o.in_fd = o.out_fd = pty.slave();
            o.term = "xterm-256color";
            auto opened = TerminalConsole::open(o);
            if (!opened) ::_exit(10);
            TerminalConsole* term = opened.get();
            VideoMemory v;
            v.resize(80, 25);
            v.at(1, 1) = 0x0741;
            term->present(v);
            termios raw_mode{};
            ::tcgetattr(pty.slave(), &raw_mode);
            if (raw_mode.c_lflag & ICANON) ::_exit(11);
            switch (c.way) {
            case Way::Hangup: ::raise(SIGHUP); break;
            case Way::ExitProgram:
                setConsole(std::move(opened));
                exitProgram(c.code);
            case Way::PlainExit:
                opened.release();  // left for the atexit hook
                std::exit(c.code);
            }
            ::_exit(12);
        }
        pty.startReader();
        int status = 0;
        ASSERT_TRUE(waitForChild(pid, status));
        if (c.signalled) {
            ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
            EXPECT_EQ(WTERMSIG(status), c.code);
        } else {
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), c.code);
        }
        expectTerminalRestored(pty);
    }
}

}  // namespace
}  // namespace quillon::platform
