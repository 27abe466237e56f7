/*
 * Runs a test body in a forked child and brings back what it reported, so that a real exit or a
 * crash does not end the test process. The child's console and the body write records into a pipe
 * through ChildReport. The parent reads to the end, collects the child's status and then replays
 * the records in order into the facts of a ChildOutcome. Records are written at once without a
 * buffer, so those sent before a crash still arrive.
 */
#include "support/fault_child.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>

#include "platform/console.h"
#include "support/screen_fixture.h"

namespace quillon::testing {

namespace {

// A write may take only part of the data or be interrupted by a signal, so it goes on until all is
// written or a real error comes.
bool writeAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The headless console of the child: exitProgram() ends the process for
// real, after shutdown() has put the terminal back.
class ExitingConsole : public platform::HeadlessConsole {
public:
    explicit ExitingConsole(ChildReport& report) : report_(report) {}
    void present(const platform::VideoMemory& v) override {
        HeadlessConsole::present(v);
        // Every screen is added to the same fact, with a form feed after each, so
        // ChildOutcome::shown() searches all of them.
        report_.append("shown", dumpText(v) + "\f");
    }
    void shutdown() override { report_.set("restored_screen", dumpText(platform::video())); }
    void writeStdout(const std::string& text) override {
        HeadlessConsole::writeStdout(text);
        report_.append("stdout", text);
    }
    bool throwsOnExit() const override { return false; }

private:
    ChildReport& report_;
};

}  // namespace

void ChildReport::send(char op, const std::string& key, const std::string& value) {
    // A record is one op byte, two 32-bit sizes, the key and the value. Key "a" with value "xy"
    // takes 1 + 8 + 1 + 2 = 12 bytes. The parser in runInChild() relies on the same 9 bytes in
    // front.
    const uint32_t sizes[2] = {static_cast<uint32_t>(key.size()), static_cast<uint32_t>(value.size())};
    writeAll(fd_, &op, 1);
    writeAll(fd_, sizes, sizeof sizes);
    writeAll(fd_, key.data(), key.size());
    writeAll(fd_, value.data(), value.size());
}

void ChildReport::set(const std::string& key, const std::string& value) { send('s', key, value); }
void ChildReport::append(const std::string& key, const std::string& value) { send('a', key, value); }

std::string ChildOutcome::fact(const std::string& key) const {
    auto it = facts.find(key);
    return it == facts.end() ? std::string() : it->second;
}

bool ChildOutcome::shown(const std::string& text) const {
    return fact("shown").find(text) != std::string::npos;
}

ChildOutcome runInChild(const std::function<int(platform::HeadlessConsole&, ChildReport&)>& body) {
    ChildOutcome out;
    int fds[2];
    if (::pipe(fds) != 0) {
        out.facts["exception"] = "pipe failed";
        return out;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        out.facts["exception"] = "fork failed";
        return out;
    }
    if (pid == 0) {
        ::close(fds[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        ChildReport report(fds[1]);
        // Remains the exit status when the body throws and so returns none.
        int status = 99;
        try {
            resetRecordingScreen();  // toolkit state and an 80 x 25 screen model
            auto owned = std::make_unique<ExitingConsole>(report);
            // Taken before the move; the object stays where it is when its ownership passes on.
            ExitingConsole& console = *owned;
            platform::setConsole(std::move(owned));
            status = body(console, report);
        } catch (const std::exception& e) {
            report.set("exception", e.what());
        } catch (const platform::ProgramExit& e) {
            report.set("exception", "ProgramExit " + std::to_string(e.status));
        } catch (...) {
            report.set("exception", "unknown");
        }
        // The child leaves without the test process's exit handlers.
        ::_exit(status);
    }
    ::close(fds[1]);
    // The pipe is emptied before waitpid(), since a child blocked on a full pipe would never exit.
    // The read ends only when no write end is open, which is why the parent has closed its own.
    std::string bytes;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buf, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    int wstatus = 0;
    while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(wstatus)) {
        out.exited = true;
        out.exit_status = WEXITSTATUS(wstatus);
    } else if (WIFSIGNALED(wstatus)) {
        out.signal = WTERMSIG(wstatus);
    }
    size_t pos = 0;
    while (pos + 9 <= bytes.size()) {
        const char op = bytes[pos];
        uint32_t sizes[2];
        std::memcpy(sizes, bytes.data() + pos + 1, sizeof sizes);
        pos += 9;
        // A child killed in the middle of a record leaves an incomplete one, which is dropped; the
        // complete ones before it are kept.
        if (pos + sizes[0] + sizes[1] > bytes.size()) break;
        std::string key = bytes.substr(pos, sizes[0]);
        std::string value = bytes.substr(pos + sizes[0], sizes[1]);
        pos += sizes[0] + sizes[1];
        if (op == 'a')
            out.facts[key] += value;
        else
            out.facts[key] = value;
    }
    return out;
}

// Lowers only the soft limit, so that unlimitFileSize() can raise it again. It holds for the whole
// process, so it belongs inside a runInChild() body. There SIGXFSZ is ignored, and a write past
// the limit fails with an error where the signal would otherwise kill the child. The report pipe
// is not a regular file and is not limited.
bool limitFileSize(uint64_t bytes) {
    rlimit lim{};
    if (::getrlimit(RLIMIT_FSIZE, &lim) != 0) return false;
    if (lim.rlim_max != RLIM_INFINITY && bytes > lim.rlim_max) return false;
    lim.rlim_cur = static_cast<rlim_t>(bytes);
    return ::setrlimit(RLIMIT_FSIZE, &lim) == 0;
}

bool unlimitFileSize() {
    rlimit lim{};
    if (::getrlimit(RLIMIT_FSIZE, &lim) != 0) return false;
    // Goes back up to the hard limit, which may itself be finite.
    lim.rlim_cur = lim.rlim_max;
    return ::setrlimit(RLIMIT_FSIZE, &lim) == 0;
}

}  // namespace quillon::testing
