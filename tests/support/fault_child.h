#pragma once
// Runs a piece of the program in a forked child process, for faults the
// test process must not suffer itself: a file-size limit that makes writes
// fail as on a full disk (SIGXFSZ is ignored in the child, so a write past
// the limit fails with EFBIG instead of killing it), or the program ending
// through platform::exitProgram().
//
// The child runs on a fresh headless console (screen and toolkit reset as
// resetRecordingScreen does) that really ends the process on
// exitProgram(): it does not throw, it puts the "terminal" back and exits.
// The child reports facts through a pipe; the console itself reports
//   "stdout"          everything written to the standard output,
//   "shown"           the screen text of every presentation, each followed
//                     by a form feed (the screen is presented whenever the
//                     program waits for a key),
//   "restored_screen" the screen at the moment the terminal was put back
//                     (present only when shutdown ran).
// Facts survive the child's end however it ends.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/headless_console.h"

namespace quillon::testing {

class ChildReport {
public:
    explicit ChildReport(int fd) : fd_(fd) {}
    // Replaces the fact key.
    void set(const std::string& key, const std::string& value);
    // Adds to the fact key.
    void append(const std::string& key, const std::string& value);
    void flag(const std::string& key, bool value) { set(key, value ? "yes" : "no"); }

private:
    void send(char op, const std::string& key, const std::string& value);
    int fd_;
};

struct ChildOutcome {
    bool exited = false;  // ended through exit (not by a signal)
    int exit_status = -1;
    int signal = 0;
    std::map<std::string, std::string> facts;

    bool has(const std::string& key) const { return facts.count(key) != 0; }
    std::string fact(const std::string& key) const;
    // Some screen the child showed while waiting held text.
    bool shown(const std::string& text) const;
    bool terminalRestored() const { return has("restored_screen"); }
};

// Forks; the child installs its console, ignores SIGXFSZ and runs body;
// body's result becomes the child's exit status. An exception leaving body
// ends the child with status 99 and the fact "exception".
ChildOutcome runInChild(const std::function<int(platform::HeadlessConsole&, ChildReport&)>& body);

// Sets the soft file-size limit of the calling process (programs it starts
// inherit it). False when the limit cannot be set.
bool limitFileSize(uint64_t bytes);
// The soft limit back to the hard one.
bool unlimitFileSize();

}  // namespace quillon::testing
