#pragma once
// A program in a real terminal for end-to-end tests: tmux runs a command
// in a detached pane of a fixed size, keys are sent as a user types them,
// and the pane is read back as text.
//
// Every session has its own tmux server (its own socket, no user
// configuration), so tests never meet another tmux and the destructor ends
// exactly the server it started. Waiting is polling with a deadline, never
// a fixed sleep.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/test_paths.h"

namespace quillon::testing {

// Runs a shell command line and gives back its standard output.
std::string commandOutput(const std::string& command);
// True when a tmux program is on the PATH.
bool tmuxAvailable();

class TmuxSession {
public:
    // Starts `command` (a shell command line) in a columns x rows pane. The
    // pane runs under a UTF-8 locale with the environment of the test.
    TmuxSession(const std::string& command, int columns = 80, int rows = 25);
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // True while the session (its pane) exists.
    bool running() const;
    // The visible pane, one line per row, without trailing blanks.
    std::string capture() const;
    // The same with the colours and attributes of the cells, as the escape
    // sequences tmux writes for them before each change.
    std::string captureStyled() const;
    // Row r (from 1) of a capture, as code points (one per screen column).
    static std::u32string row(const std::string& captured, int r);
    // Columns first..last (from 1) of row r of a capture, as UTF-8.
    static std::string cells(const std::string& captured, int r, int first, int last);

    // Sends tmux key names ("Enter", "Escape", "Right", "M-j", "C-r"),
    // separated by blanks.
    void keys(const std::string& key_names) const;
    // Sends the text as it stands (no key-name lookup).
    void type(const std::string& text) const;

    // Polls the pane until pred(capture) holds; false at the deadline.
    // last() then holds the capture the decision was made on.
    bool waitUntil(const std::function<bool(const std::string&)>& pred,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10));
    bool waitFor(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    bool waitGone(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Polls for a file to exist with content; false at the deadline.
    static bool waitForFile(const std::string& path,
                            std::chrono::milliseconds timeout = std::chrono::seconds(10));

    const std::string& last() const { return last_; }

private:
    std::string tmux() const;
    std::string socket_;
    std::string socket_path_;
    std::string last_;
};

}  // namespace quillon::testing
