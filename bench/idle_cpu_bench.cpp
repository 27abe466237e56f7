// CPU time of an idle reader: ten seconds in a getKey-like loop (present,
// keyWaiting, waitForInput of 30 ms, a clock redrawn once a second) on a
// pseudo-terminal with nobody typing. Run by hand.

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/pty_pair.h"
#include "platform/terminal_console.h"

using namespace quillon::platform;

namespace {

// User and system time are added, whole seconds apart from microseconds: 12000 us user plus 3000
// us system gives 0.015. `who` selects the calling thread or the whole process.
double cpuSeconds(int who) {
    rusage u{};
    getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    // atoi gives 0 for text that is not a number, so such an argument also falls back to ten
    // seconds, and the divisions by wall time below keep a positive divisor.
    if (seconds <= 0) seconds = 10;
    PtyPair pty(80, 25);
    if (!pty.ok()) {
        std::fprintf(stderr, "openpty failed\n");
        return 1;
    }
    TerminalConsole::Options o;
    o.in_fd = o.out_fd = pty.slave();
    o.term = "xterm-256color";
    o.install_handlers = false;
    std::string error;
    auto console = TerminalConsole::open(o, &error);
    if (!console) {
        std::fprintf(stderr, "cannot open the console: %s\n", error.c_str());
        return 1;
    }
    VideoMemory v;
    v.resize(80, 25);
    v.cursor_start = 0x20;
    // The first full picture is presented and its output taken before the counters are read, which
    // keeps start-up cost out of the figures.
    console->present(v);
    pty.take();

    const double thread_before = cpuSeconds(RUSAGE_THREAD);
    const double process_before = cpuSeconds(RUSAGE_SELF);
    const int64_t start = console->monotonicMs();
    int loops = 0, last_second = -1;
    while (console->monotonicMs() - start < seconds * 1000LL) {
        LocalTime t = console->now();
        // Starting from -1, the first pass always draws the clock; later passes leave the picture
        // unchanged until the second changes.
        if (t.second != last_second) {  // the clock on the top line
            last_second = t.second;
            char clock[16];
            std::snprintf(clock, sizeof clock, " %02d:%02d:%02d ", t.hour, t.minute, t.second);
            // The text is ten characters, filling columns 70 to 79; the high byte holds the
            // colour, the low byte the character.
            for (int i = 0; clock[i]; ++i) v.at(70 + i, 1) = static_cast<uint16_t>(0x3000 | clock[i]);
        }
        console->present(v);
        if (console->keyWaiting()) console->readKey();
        // With full 30 ms waits, ten seconds allow at most about 333 loops.
        console->waitForInput(30);
        ++loops;
    }
    // CPU time is read before the console is closed, so its teardown is not counted.
    const double thread_cpu = cpuSeconds(RUSAGE_THREAD) - thread_before;
    const double process_cpu = cpuSeconds(RUSAGE_SELF) - process_before;
    const double wall = static_cast<double>(console->monotonicMs() - start) / 1000.0;
    console.reset();

    std::printf("idle CPU over %.1f s (%d idle loops)\n", wall, loops);
    std::printf("  reader thread        %.4f s  = %.3f%% of a core\n", thread_cpu, 100.0 * thread_cpu / wall);
    std::printf("  whole process        %.4f s  (includes the pty reading thread of this benchmark)\n",
                process_cpu);
    // For example, 0.05 s over 10 s is 0.5%, so met; a miss still exits with 0.
    std::printf("  target: under 1%% of a core: %s\n", thread_cpu / wall < 0.01 ? "met" : "NOT met");
    return 0;
}
