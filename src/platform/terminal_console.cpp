/*
 * Shows a VideoMemory text screen on a real terminal through curses and turns terminal input into
 * keys. start() prepares the locale, signal handlers, curses and the data for an emergency
 * restore; present() then draws the cells that differ from a shadow copy. Input goes round curses:
 * readInput() feeds the raw bytes to decoder_, from which readKey() takes keys. A resize signal
 * sets a flag and writes to a pipe, and the work is done later in normal code. suspend() and
 * resume() bracket child programs, and shutdown() undoes the setup. The handlers share globals, so
 * one console can be active at a time.
 */
#include "platform/terminal_console.h"

#ifndef _XOPEN_SOURCE_EXTENDED
// Has to be defined before curses.h is read, or cchar_t and the wide-character calls used in
// drawCell may not be declared.
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <curses.h>

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string>

#include "platform/cp437.h"

namespace quillon::platform {

// out and in are streams on duplicated descriptors, so closing them leaves the caller's own open.
// saved holds the terminal modes from before curses changed them and is valid only if have_saved
// is true.
struct TerminalConsole::Curses {
    SCREEN* screen = nullptr;
    FILE* out = nullptr;
    FILE* in = nullptr;
    termios saved{};
    bool have_saved = false;
    int cursor_mode = -1;  // last curs_set() value
};

namespace {

// --- state the signal handlers use (async-signal-safe access only) -------

volatile sig_atomic_t g_resize_flag = 0;
// onWinch writes to the second end and waitForInput polls the first. start() creates the pipe once
// and later consoles use it again.
int g_wake_pipe[2] = {-1, -1};
TerminalConsole* g_active = nullptr;
// -1 means there is nothing to restore. start() sets it after the sequence and modes below are
// filled in, so a handler that runs earlier does not use half-prepared data.
volatile sig_atomic_t g_restore_fd = -1;
char g_restore_seq[512];
size_t g_restore_len = 0;
termios g_restore_tio;
bool g_restore_have_tio = false;
bool g_atexit_done = false;

const int kTerminateSignals[] = {SIGTERM, SIGHUP};
const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_old_actions[65];

// Writes the reset sequence and the saved terminal modes; once.
void emergencyRestore() {
    int fd = g_restore_fd;
    if (fd < 0) return;
    // Cleared before the work starts, so a second signal during the restore does not repeat it.
    // The handler only sends bytes prepared by start(), because terminfo lookups are not allowed
    // in a signal handler.
    g_restore_fd = -1;
    size_t done = 0;
    while (done < g_restore_len) {
        ssize_t n = ::write(fd, g_restore_seq + done, g_restore_len - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    if (g_restore_have_tio) ::tcsetattr(fd, TCSANOW, &g_restore_tio);
}

// The signal is blocked while its handler runs, so the raised one is delivered on return, now with
// the default action. The parent process then sees a death by signal, not a normal exit.
void onTerminate(int sig) {
    emergencyRestore();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void onFatal(int sig, siginfo_t* info, void*) {
    emergencyRestore();
    // Hand the signal to whoever had it before (a sanitizer, the default).
    ::sigaction(sig, &g_old_actions[sig], nullptr);
    // A positive si_code marks a signal from the kernel, such as a bad memory access, which recurs
    // when the instruction runs again. One sent by kill() would not come back and must be raised
    // here.
    bool synchronous = info && info->si_code > 0 && sig != SIGABRT;
    if (!synchronous) ::raise(sig);
    // A fault raised by an instruction happens again on return.
}

void onWinch(int) {
    // The handler can interrupt code that is about to look at errno, so the value is put back. The
    // pipe does not block: when it is full the write fails, but the bytes already in it still wake
    // the poll.
    int saved = errno;
    g_resize_flag = 1;
    if (g_wake_pipe[1] >= 0) {
        ssize_t ignored = ::write(g_wake_pipe[1], "w", 1);
        (void)ignored;
    }
    errno = saved;
}

void atExitRestore() {
    if (g_active) g_active->shutdown();
}

void installHandlers() {
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = onTerminate;
    for (int s : kTerminateSignals) ::sigaction(s, &sa, &g_old_actions[s]);
    struct sigaction fatal {};
    sigemptyset(&fatal.sa_mask);
    fatal.sa_sigaction = onFatal;
    fatal.sa_flags = SA_SIGINFO | SA_RESETHAND;
    for (int s : kFatalSignals) ::sigaction(s, &fatal, &g_old_actions[s]);
    struct sigaction ign {};
    sigemptyset(&ign.sa_mask);
    ign.sa_handler = SIG_IGN;
    ::sigaction(SIGINT, &ign, &g_old_actions[SIGINT]);
    ::sigaction(SIGQUIT, &ign, &g_old_actions[SIGQUIT]);
    struct sigaction winch {};
    sigemptyset(&winch.sa_mask);
    winch.sa_handler = onWinch;
    winch.sa_flags = SA_RESTART;
    ::sigaction(SIGWINCH, &winch, &g_old_actions[SIGWINCH]);
    // Exit handlers cannot be taken back, so this one is registered once even if consoles are
    // opened and closed repeatedly.
    if (!g_atexit_done) {
        std::atexit(atExitRestore);
        g_atexit_done = true;
    }
}

void removeHandlers() {
    for (int s : kTerminateSignals) ::sigaction(s, &g_old_actions[s], nullptr);
    for (int s : kFatalSignals) ::sigaction(s, &g_old_actions[s], nullptr);
    ::sigaction(SIGINT, &g_old_actions[SIGINT], nullptr);
    ::sigaction(SIGQUIT, &g_old_actions[SIGQUIT], nullptr);
    ::sigaction(SIGWINCH, &g_old_actions[SIGWINCH], nullptr);
}

void appendCap(std::string& out, const char* name) {
    char* s = tigetstr(const_cast<char*>(name));
    // tigetstr returns null for a capability the terminal lacks and -1 for a name that is not a
    // string capability.
    if (s && s != reinterpret_cast<char*>(-1)) out += s;
}

// Terminals that take the xterm title sequence and its title stack.
bool termHasTitle(const std::string& term) {
    static const char* prefixes[] = {"xterm", "rxvt", "screen", "tmux", "alacritty", "foot",
                                     "kitty", "st-", "gnome", "konsole", "putty", "vte", "wezterm",
                                     "iterm", "contour", "mlterm", "terminator"};
    for (const char* p : prefixes)
        if (term.compare(0, std::strlen(p), p) == 0) return true;
    return tigetflag(const_cast<char*>("XT")) > 0;
}

// Wide characters need a character set that has the glyphs; the plain C
// locale has not, so it gives way to C.UTF-8.
void chooseLocale() {
    std::setlocale(LC_CTYPE, "");
    const char* cs = nl_langinfo(CODESET);
    if (cs && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0)) return;
    // ANSI_X3.4-1968 is what glibc calls the character set of the C locale. Other sets, such as
    // ISO-8859-1, are the user's choice and stay.
    if (!cs || std::strcmp(cs, "ANSI_X3.4-1968") == 0 || std::strcmp(cs, "ASCII") == 0) {
        if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "en_US.UTF-8");
    }
}

// PC colour order (blue first) to ANSI order (red first).
short ansiColour(int pc) {
    static const short map[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                 COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
    // PC 1 (blue) becomes 4 and PC 9 (light blue) becomes 12; bit 8 selects the bright half in
    // both orders.
    return static_cast<short>(map[pc & 7] + ((pc & 8) ? 8 : 0));
}

int64_t monotonicNow() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

std::unique_ptr<TerminalConsole> TerminalConsole::open(const Options& options, std::string* error) {
    std::unique_ptr<TerminalConsole> c(new TerminalConsole());
    if (!c->start(options, error)) return nullptr;
    return c;
}

bool TerminalConsole::start(const Options& options, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (g_active) return fail("another terminal console is active");
    if (!::isatty(options.in_fd) || !::isatty(options.out_fd)) return fail("not a terminal");
    std::string term = options.term;
    if (term.empty()) {
        const char* env = std::getenv("TERM");
        term = env ? env : "";
    }
    if (term.empty() || term == "dumb") return fail("terminal type unknown (TERM)");
    in_fd_ = options.in_fd;
    out_fd_ = options.out_fd;
    curses_ = std::make_unique<Curses>();
    chooseLocale();
    // Must be read before newterm and raw() change the modes, since shutdown() and the signal
    // handlers put these back.
    curses_->have_saved = ::tcgetattr(out_fd_, &curses_->saved) == 0;

    if (g_wake_pipe[0] < 0) {
        if (::pipe2(g_wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_wake_pipe[0] = g_wake_pipe[1] = -1;
    }
    // Our handlers go in before curses starts, so that it keeps its own out.
    if (options.install_handlers) {
        installHandlers();
        handlers_ = true;
    }

    // Asking for 3 or above keeps the copies off the standard descriptors, and close-on-exec keeps
    // them out of child programs.
    int out_copy = ::fcntl(out_fd_, F_DUPFD_CLOEXEC, 3);
    int in_copy = ::fcntl(in_fd_, F_DUPFD_CLOEXEC, 3);
    curses_->out = out_copy >= 0 ? ::fdopen(out_copy, "w") : nullptr;
    curses_->in = in_copy >= 0 ? ::fdopen(in_copy, "r") : nullptr;
    if (!curses_->out || !curses_->in) {
        // active_ is set only at the end of start(), and shutdown() does nothing without it, so
        // each failure here must clean up for itself. A stream owns its descriptor; close is for a
        // copy that never got a stream.
        if (curses_->out) std::fclose(curses_->out); else if (out_copy >= 0) ::close(out_copy);
        if (curses_->in) std::fclose(curses_->in); else if (in_copy >= 0) ::close(in_copy);
        if (handlers_) removeHandlers();
        handlers_ = false;
        return fail("cannot open the terminal streams");
    }
    curses_->screen = newterm(term.c_str(), curses_->out, curses_->in);
    if (!curses_->screen) {
        std::fclose(curses_->out);
        std::fclose(curses_->in);
        if (handlers_) removeHandlers();
        handlers_ = false;
        return fail("terminal type \"" + term + "\" is not known");
    }
    set_term(curses_->screen);
    // Raw mode delivers Ctrl-C and Ctrl-Z as bytes to be decoded as keys, not as signals.
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    // Escape sequences are left to decoder_, since the input is read without curses.
    keypad(stdscr, FALSE);
    meta(stdscr, TRUE);
    // Stops curses from breaking off a screen update when input is waiting.
    typeahead(-1);
    leaveok(stdscr, FALSE);
    scrollok(stdscr, FALSE);

    colour_depth_ = 0;
    if (has_colors() && start_color() == OK) {
        // colourPairFor numbers pairs as background times 16 plus foreground, which needs 256
        // pairs; with 8 colours it needs 64. Terminals below both limits use bold and reverse
        // only.
        if (COLORS >= 16 && COLOR_PAIRS >= 256)
            colour_depth_ = 16;
        else if (COLORS >= 8 && COLOR_PAIRS >= 64)
            colour_depth_ = 8;
    }
    pair_ready_.assign(256, false);
    getmaxyx(stdscr, term_rows_, term_cols_);

    char* kbs = tigetstr(const_cast<char*>("kbs"));
    bool bs_sends_ctrl_h = kbs && kbs != reinterpret_cast<char*>(-1) && std::strcmp(kbs, "\b") == 0;
    decoder_ = KeyDecoder(bs_sends_ctrl_h);

    title_supported_ = termHasTitle(term);

    // The sequence that puts the terminal back from a signal handler.
    std::string restore;
    appendCap(restore, "sgr0");
    appendCap(restore, "cnorm");
    appendCap(restore, "rmcup");
    if (title_supported_) restore += "\033[23;0t";
    g_restore_len = restore.size() < sizeof g_restore_seq ? restore.size() : sizeof g_restore_seq;
    std::memcpy(g_restore_seq, restore.data(), g_restore_len);
    g_restore_have_tio = curses_->have_saved;
    if (curses_->have_saved) g_restore_tio = curses_->saved;
    g_restore_fd = out_fd_;

    active_ = true;
    suspended_ = false;
    full_repaint_ = true;
    g_active = this;
    g_resize_flag = 0;
    if (title_supported_) writeRaw("\033[22;0t");  // keep the title in use now
    return true;
}

TerminalConsole::~TerminalConsole() { shutdown(); }

void TerminalConsole::shutdown() {
    if (!active_) return;
    // Cleared first, so that a further call from the destructor or the exit handler returns at
    // once, and so that writeStdout below writes the held text and does not queue it again.
    active_ = false;
    if (g_active == this) {
        g_restore_fd = -1;
        g_active = nullptr;
    }
    set_term(curses_->screen);
    // After suspend() curses has already left the screen.
    if (!suspended_) endwin();
    suspended_ = false;
    if (title_supported_) writeRaw("\033[23;0t");
    delscreen(curses_->screen);
    curses_->screen = nullptr;
    std::fclose(curses_->out);
    std::fclose(curses_->in);
    curses_->out = curses_->in = nullptr;
    if (curses_->have_saved) ::tcsetattr(out_fd_, TCSANOW, &curses_->saved);
    if (handlers_) removeHandlers();
    handlers_ = false;
    if (!pending_stdout_.empty()) {
        std::string text;
        text.swap(pending_stdout_);
        writeStdout(text);
    }
}

unsigned TerminalConsole::colourPairFor(uint8_t attr, unsigned& attrs) {
    int fg = attr & 15, bg = (attr >> 4) & 15;
    attrs = A_NORMAL;
    int pair = 0;
    if (colour_depth_ == 16) {
        // Curses fixes pair 0 as white on black, so the XOR moves attribute 0x07 there: 0 * 16 +
        // (7 ^ 7) = 0. White on blue, 0x1F, gives 1 * 16 + (15 ^ 7) = 24. Other pairs are defined
        // when first used.
        pair = bg * 16 + (fg ^ 7);  // light grey on black is pair 0
        if (pair != 0 && !pair_ready_[pair]) {
            init_pair(static_cast<short>(pair), ansiColour(fg), ansiColour(bg));
            pair_ready_[pair] = true;
        }
    } else if (colour_depth_ == 8) {
        pair = (bg & 7) * 8 + ((fg & 7) ^ 7);
        if (pair != 0 && !pair_ready_[pair]) {
            init_pair(static_cast<short>(pair), ansiColour(fg & 7), ansiColour(bg & 7));
            pair_ready_[pair] = true;
        }
        if (fg & 8) attrs |= A_BOLD;
    } else {
        // Without colour, a background number above the foreground's is shown reversed: 0x70 (7
        // over 0) is, 0x07 is not.
        if ((bg & 7) > (fg & 7)) attrs |= A_REVERSE;
        if (fg & 8) attrs |= A_BOLD;
    }
    return static_cast<unsigned>(pair);
}

// The low byte of a cell is the CP437 character and the high byte its attribute: 0x1F41 is an A in
// 0x1F. Model positions start at 1, curses positions at 0 with the row first.
void TerminalConsole::drawCell(int col, int row, uint16_t cell) {
    wchar_t wc[2] = {static_cast<wchar_t>(cp437ToUnicode(static_cast<uint8_t>(cell & 0xFF))), 0};
    unsigned attrs = 0;
    unsigned pair = colourPairFor(static_cast<uint8_t>(cell >> 8), attrs);
    cchar_t cc;
    setcchar(&cc, wc, static_cast<attr_t>(attrs), static_cast<short>(pair), nullptr);
    mvwadd_wch(stdscr, row - 1, col - 1, &cc);
}

void TerminalConsole::placeCursor(const VideoMemory& v) {
    // Bit 0x20 of cursor_start hides the cursor, as does a position outside the model or the
    // window.
    bool visible = (v.cursor_start & 0x20) == 0 && v.contains(v.cursor_col, v.cursor_row) &&
                   v.cursor_col <= term_cols_ && v.cursor_row <= term_rows_;
    int mode = 0;
    if (visible) {
        // A one-line shape is the normal cursor, a taller one (the line
        // editor's insert mode, a block) the very visible one.
        mode = v.cursor_start == v.cursor_end ? 1 : 2;
        wmove(stdscr, v.cursor_row - 1, v.cursor_col - 1);
    }
    if (mode != curses_->cursor_mode) {
        curs_set(mode);
        curses_->cursor_mode = mode;
    }
}

void TerminalConsole::present(const VideoMemory& v) {
    // Only the address is kept, and handleResize() draws from it later, so the VideoMemory must
    // stay alive as long as this console can handle a resize.
    last_video_ = &v;
    if (!active_ || suspended_) return;
    set_term(curses_->screen);
    if (g_resize_flag) {
        // handleResize() clears the flag before it calls present() again, so the nested call goes
        // on to draw.
        handleResize();
        return;  // handleResize presented the model again
    }
    if (term_cols_ < v.width || term_rows_ < v.height) {
        if (!notice_shown_ || full_repaint_) showSizeNotice(v);
        return;
    }
    if (notice_shown_) {
        notice_shown_ = false;
        full_repaint_ = true;
    }
    const int vis_cols = v.width;
    const int vis_rows = v.height;
    const bool full = full_repaint_ || v.width != shadow_width_ || v.height != shadow_height_ ||
                      shadow_.size() != v.cells.size();
    if (full) {
        werase(stdscr);
        for (int row = 1; row <= vis_rows; ++row)
            for (int col = 1; col <= vis_cols; ++col) drawCell(col, row, v.at(col, row));
        // Makes the next update clear the real terminal and send everything. Without it curses
        // would trust its own record of a screen that another program may have overwritten.
        clearok(curscr, TRUE);
        full_repaint_ = false;
        curses_->cursor_mode = -1;
    } else {
        for (int row = 1; row <= vis_rows; ++row) {
            const size_t base = static_cast<size_t>(row - 1) * v.width;
            for (int col = 1; col <= vis_cols; ++col) {
                uint16_t cell = v.cells[base + col - 1];
                if (cell != shadow_[base + col - 1]) drawCell(col, row, cell);
            }
        }
    }
    shadow_ = v.cells;
    shadow_width_ = v.width;
    shadow_height_ = v.height;
    // Drawing cells moves the curses cursor, so it is placed last.
    placeCursor(v);
    wnoutrefresh(stdscr);
    doupdate();
}

void TerminalConsole::showSizeNotice(const VideoMemory& v) {
    const std::string lines[] = {
        "The window is too small.",
        "Please make it at least " + std::to_string(v.width) + " x " + std::to_string(v.height) + ".",
        "(It is " + std::to_string(term_cols_) + " x " + std::to_string(term_rows_) + ".)",
    };
    werase(stdscr);
    const int count = static_cast<int>(std::size(lines));
    const int top = term_rows_ > count ? (term_rows_ - count) / 2 : 0;
    for (int i = 0; i < count && top + i < term_rows_; ++i) {
        // Cutting the text to the window width keeps the starting column from going negative.
        const std::string text = lines[i].substr(0, static_cast<size_t>(term_cols_));
        const int col = (term_cols_ - static_cast<int>(text.size())) / 2;
        mvwaddstr(stdscr, top + i, col, text.c_str());
    }
    clearok(curscr, TRUE);
    curs_set(0);
    curses_->cursor_mode = 0;
    wnoutrefresh(stdscr);
    doupdate();
    full_repaint_ = false;
    notice_shown_ = true;
    // What the terminal shows is no longer the model.
    shadow_.clear();
    shadow_width_ = shadow_height_ = 0;
}

void TerminalConsole::noteResize() { g_resize_flag = 1; }

void TerminalConsole::handleResize() {
    // Cleared before the size is read: a resize that arrives during this work sets it again and is
    // not lost.
    g_resize_flag = 0;
    if (g_wake_pipe[0] >= 0) {
        char buf[64];
        while (::read(g_wake_pipe[0], buf, sizeof buf) > 0) {
        }
    }
    if (!active_ || suspended_) {
        full_repaint_ = true;
        return;
    }
    winsize ws{};
    if (::ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        resizeterm(ws.ws_row, ws.ws_col);
        getmaxyx(stdscr, term_rows_, term_cols_);
    }
    full_repaint_ = true;
    if (last_video_) present(*last_video_);
}

void TerminalConsole::readInput() {
    char buf[256];
    for (;;) {
        pollfd p{in_fd_, POLLIN, 0};
        int r = ::poll(&p, 1, 0);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return;
        if (p.revents & POLLIN) {
            ssize_t n = ::read(in_fd_, buf, sizeof buf);
            if (n > 0) {
                decoder_.feed(std::string_view(buf, static_cast<size_t>(n)), monotonicNow());
                continue;
            }
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        }
        // The terminal went away: nothing more can be read or shown.
        shutdown();
        std::exit(1);
    }
}

bool TerminalConsole::keyWaiting() {
    if (!active_ || suspended_) return decoder_.hasKey();
    if (g_resize_flag) handleResize();
    if (!decoder_.hasKey()) readInput();
    if (!decoder_.hasKey()) decoder_.tick(monotonicNow());
    return decoder_.hasKey();
}

RawKey TerminalConsole::readKey() {
    // Does not wait: with no key ready the caller gets an empty RawKey.
    if (!decoder_.hasKey() && !keyWaiting()) return RawKey{};
    DecodedKey k = decoder_.pop();
    ctrl_held_ = k.ctrl;
    return k.key;
}

void TerminalConsole::waitForInput(int max_ms) {
    if (max_ms < 0) max_ms = 0;
    // While suspended the terminal belongs to the child, so this only sleeps and leaves typed
    // bytes alone.
    if (!active_ || suspended_) {
        ::poll(nullptr, 0, max_ms);
        return;
    }
    if (decoder_.hasKey()) return;
    int timeout = max_ms;
    int escape_left = decoder_.msUntilTimeout(monotonicNow());
    // Wakes in time for the decoder's own timeout: with max_ms 500 and 40 ms left, the wait is 40
    // ms and tick() below can then act. A negative value sets no limit.
    if (escape_left >= 0 && escape_left < timeout) timeout = escape_left;
    // A resize signal just before poll would not interrupt it, but its byte in the pipe makes poll
    // return at once.
    pollfd p[2] = {{in_fd_, POLLIN, 0}, {g_wake_pipe[0], POLLIN, 0}};
    int count = g_wake_pipe[0] >= 0 ? 2 : 1;
    int r = ::poll(p, static_cast<nfds_t>(count), timeout);
    if (r > 0 && count == 2 && (p[1].revents & POLLIN)) g_resize_flag = 1;
    if (g_resize_flag) handleResize();
    if (r > 0 && p[0].revents) readInput();
    decoder_.tick(monotonicNow());
}

LocalTime TerminalConsole::now() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

int64_t TerminalConsole::monotonicMs() { return monotonicNow(); }

void TerminalConsole::suspend() {
    if (!active_ || suspended_) return;
    set_term(curses_->screen);
    endwin();
    // Set before the held text is written, since writeStdout would queue it again otherwise.
    suspended_ = true;
    if (!pending_stdout_.empty()) {
        std::string text;
        text.swap(pending_stdout_);
        writeStdout(text);
    }
}

void TerminalConsole::clearSuspendedScreen() {
    if (!active_ || !suspended_) return;
    std::string clear;
    appendCap(clear, "clear");
    writeRaw(clear.empty() ? std::string("\033[H\033[2J") : clear);
}

// Brings back the curses terminal modes but draws nothing; the next present() repaints it all. A
// resize during the suspension is still noted in g_resize_flag and handled then.
void TerminalConsole::resume() {
    if (!active_ || !suspended_) return;
    set_term(curses_->screen);
    suspended_ = false;
    reset_prog_mode();
    full_repaint_ = true;
    curses_->cursor_mode = -1;
}

void TerminalConsole::setWindowTitle(const std::string& title) {
    if (!active_ || !title_supported_) return;
    std::string text;
    // Control bytes are dropped because an ESC or BEL in the title would end the sequence early
    // and leave the rest to be taken as output. UTF-8 bytes from 0x80 up pass.
    for (char c : cp437ToUtf8(title))
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) text += c;
    writeRaw("\033]2;" + text + "\007");
}

void TerminalConsole::writeStdout(const std::string& text) {
    // Written now, the text would land in the middle of the curses screen, and the shadow copy
    // would not know about it.
    if (active_ && !suspended_) {
        pending_stdout_ += text;  // shown once the terminal is back
        return;
    }
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

void TerminalConsole::writeRaw(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(out_fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

// The current console is replaced only after a successful open; on failure it stays and error
// holds the reason.
bool installTerminalConsole(std::string* error) {
    std::unique_ptr<TerminalConsole> c = TerminalConsole::open(TerminalConsole::Options{}, error);
    if (!c) return false;
    setConsole(std::move(c));
    return true;
}

}  // namespace quillon::platform
