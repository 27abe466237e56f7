/*
 * Drives tmux through shell commands: each method builds a command line with the session's own
 * socket name and runs it through commandOutput, which hands back only text. The constructor
 * starts the server and asks for its socket path; the destructor ends the server and removes that
 * file. Waiting captures the pane again and again and keeps the newest capture in last_. The
 * static row and cells then cut rows and columns out of a capture, decoding UTF-8 so that
 * positions count code points instead of bytes.
 */
#include "support/tmux_session.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace quillon::testing {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(50);

// Decodes UTF-8; a byte that does not start a valid sequence stands for
// itself, so a column count is never lost.
std::u32string decodeUtf8(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // Number of continuation bytes the lead byte asks for. Bytes from 0xF8 up would land in
        // the second case, so the next line sets them back to 0.
        int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (c >= 0xF8) extra = 0;
        // Masks off the length bits of the lead byte. E2 94 80 starts with 2, becomes 0x94 after
        // the second byte and 0x2500 after the third.
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        // The last continuation byte, at i + extra, must still lie inside the string before the
        // loop reads it.
        bool ok = i + extra < s.size() || extra == 0;
        for (int k = 1; ok && k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Only the lead byte is consumed, so the bytes after it are decoded afresh.
        if (!ok) {
            out.push_back(c);
            ++i;
        } else {
            out.push_back(cp);
            i += static_cast<size_t>(extra) + 1;
        }
    }
    return out;
}

// The reverse of decodeUtf8 for valid text: 0xE9 becomes C3 A9. A stray byte that stood for itself
// comes back as two bytes.
std::string encodeUtf8(const std::u32string& s) {
    std::string out;
    for (char32_t cp : s) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

}  // namespace

std::string commandOutput(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    // A failed start looks the same as a command without output; the exit status is not passed on
    // either.
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

bool tmuxAvailable() { return !commandOutput("command -v tmux 2>/dev/null").empty(); }

TmuxSession::TmuxSession(const std::string& command, int columns, int rows) {
    static std::atomic<int> counter{0};
    // The process id keeps parallel test programs apart, the counter the sessions within one
    // program.
    socket_ = "quillon-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    commandOutput(tmux() + " -f /dev/null new-session -d -s main -x " + std::to_string(columns) + " -y " +
               std::to_string(rows) + " " + shellWord(command) + " 2>&1");
    // Asked now because the destructor needs the path after the server has gone. It stays empty
    // when the session did not start.
    socket_path_ = commandOutput(tmux() + " display-message -p -t main '#{socket_path}' 2>/dev/null");
    while (!socket_path_.empty() && (socket_path_.back() == '\n' || socket_path_.back() == '\r'))
        socket_path_.pop_back();
}

TmuxSession::~TmuxSession() {
    commandOutput(tmux() + " kill-server 2>/dev/null");
    // The server leaves its socket file behind.
    if (!socket_path_.empty()) {
        std::error_code ec;
        std::filesystem::remove(socket_path_, ec);
    }
}

std::string TmuxSession::tmux() const { return "LC_ALL=C.UTF-8 tmux -u -L " + shellWord(socket_); }

bool TmuxSession::running() const {
    // commandOutput drops the exit status, so the shell turns success into a word to compare.
    return commandOutput(tmux() + " has-session -t main 2>/dev/null && echo yes") == "yes\n";
}

std::string TmuxSession::capture() const { return commandOutput(tmux() + " capture-pane -p -t main 2>/dev/null"); }
std::string TmuxSession::captureStyled() const {
    return commandOutput(tmux() + " capture-pane -e -p -t main 2>/dev/null");
}

std::u32string TmuxSession::row(const std::string& captured, int r) {
    size_t start = 0;
    // Skips r - 1 line ends; a row past the end of the capture is empty.
    for (int k = 1; k < r; ++k) {
        start = captured.find('\n', start);
        if (start == std::string::npos) return {};
        ++start;
    }
    size_t end = captured.find('\n', start);
    if (end == std::string::npos) end = captured.size();
    return decodeUtf8(captured.substr(start, end - start));
}

std::string TmuxSession::cells(const std::string& captured, int r, int first, int last) {
    std::u32string line = row(captured, r);
    // A capture drops trailing blanks; the screen still has them.
    if (static_cast<int>(line.size()) < last) line.resize(static_cast<size_t>(last), U' ');
    // Must come before substr, where first - 1 would wrap to a huge offset. Columns 3 to 5 are
    // offset 2, length 3.
    if (first < 1 || last < first) return "";
    return encodeUtf8(line.substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1)));
}

void TmuxSession::keys(const std::string& key_names) const {
    // Left unquoted so that the shell splits the names into separate arguments; type quotes its
    // text to keep it whole.
    commandOutput(tmux() + " send-keys -t main " + key_names);
}

void TmuxSession::type(const std::string& text) const {
    commandOutput(tmux() + " send-keys -t main -l " + shellWord(text));
}

bool TmuxSession::waitUntil(const std::function<bool(const std::string&)>& pred,
                            std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        last_ = capture();
        if (pred(last_)) return true;
        // Checked after the capture, so even a zero timeout looks at the pane once.
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(kPollInterval);
    }
}

bool TmuxSession::waitFor(const std::string& text, std::chrono::milliseconds timeout) {
    return waitUntil([&text](const std::string& pane) { return pane.find(text) != std::string::npos; }, timeout);
}

bool TmuxSession::waitGone(const std::string& text, std::chrono::milliseconds timeout) {
    return waitUntil([&text](const std::string& pane) { return pane.find(text) == std::string::npos; }, timeout);
}

bool TmuxSession::waitForFile(const std::string& path, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        std::error_code ec;
        // file_size gives a huge value on failure, for example when the file vanishes after the
        // exists call, so ec is tested last.
        if (std::filesystem::exists(path, ec) && std::filesystem::file_size(path, ec) > 0 && !ec) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(kPollInterval);
    }
}

}  // namespace quillon::testing
