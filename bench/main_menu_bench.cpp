// The real reader waiting at its main menu on a pseudo-terminal: CPU time
// used over ten idle seconds, bytes sent for one highlight move, and bytes
// of a full repaint (after a terminal resize). Run by hand:
//
//   main_menu_bench [PROGRAM [HOME [SECONDS]]]
//
// PROGRAM defaults to the quillon beside this benchmark's build folder,
// HOME to a fresh demo home made with scripts/make-demo-home.

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/pty_pair.h"

namespace fs = std::filesystem;
using quillon::platform::PtyPair;

namespace {

// utime + stime of a process, in seconds.
double processCpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string f;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) utime = std::stol(f);
        if (i == 15) stime = std::stol(f);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Collects output until the terminal has been quiet for quiet_ms.
std::string settle(PtyPair& pty, int quiet_ms = 300) { return pty.take(quiet_ms); }

}  // namespace

int main(int argc, char** argv) {
    const fs::path self = fs::canonical("/proc/self/exe");
    const fs::path build = self.parent_path().parent_path();
    const fs::path program = argc > 1 ? fs::path(argv[1]) : build / "quillon";
    const int seconds = argc > 3 ? std::atoi(argv[3]) : 10;
    fs::path home = argc > 2 ? fs::path(argv[2]) : build / "bench-home";
    if (argc <= 2) {
        const fs::path maker = fs::path(QUILLON_SOURCE_DIR) / "scripts" / "make-demo-home";
        const std::string cmd = maker.string() + " '" + build.string() + "' '" + home.string() + "'";
        if (std::system(cmd.c_str()) != 0) {
            std::fprintf(stderr, "cannot make the demo home\n");
            return 1;
        }
    }

    PtyPair pty(80, 25);
    if (!pty.ok()) {
        std::fprintf(stderr, "openpty failed\n");
        return 1;
    }
    pid_t pid = fork();
    if (pid == 0) {
        setsid();
        ioctl(pty.slave(), TIOCSCTTY, 0);
        dup2(pty.slave(), 0);
        dup2(pty.slave(), 1);
        dup2(pty.slave(), 2);
        if (chdir(home.c_str()) != 0) _exit(127);
        setenv("TERM", "xterm-256color", 1);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }

    std::this_thread::sleep_for(std::chrono::seconds(1));
    settle(pty);
    pty.send("x");  // ends the start-up notice
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    settle(pty);

    const double before = processCpuSeconds(pid);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double idle = processCpuSeconds(pid) - before;
    settle(pty);

    pty.send("\x1b[B");  // Down: the highlight moves one entry
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::string move = settle(pty, 200);

    pty.setSize(100, 30);
    kill(pid, SIGWINCH);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string repaint = settle(pty, 300);

    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);

    std::printf("idle CPU over %d s at the main menu: %.3f s (%.2f%% of one core; target < 1%%)\n",
                seconds, idle, 100.0 * idle / seconds);
    std::printf("bytes for one highlight move: %zu (target < 1024)\n", move.size());
    std::printf("bytes for a full repaint: %zu\n", repaint.size());
    return 0;
}
