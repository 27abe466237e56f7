/*
 * Times the opening of packets of several sizes and prints a table row for each. The program
 * starts itself again with --phase: runOpeningBench is the parent's side, and runPhase in the
 * child makes a packet, opens one or does nothing. A child answers with one line on its standard
 * output, which runChild parses, so the format there and the one printed in runPhase must stay
 * alike.
 */
#include "support/opening_bench.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "msgbase/packet.h"

namespace quillon::bench {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// One phase, in the child: prints "elapsed S messages M".
int runPhase(const OpeningBench& bench, const std::string& phase, const std::string& dir) {
    // Searching backwards from position 0 can match just at the start, so this tests for a prefix;
    // the count begins after its 5 characters. The line of zeros is still needed, as runChild
    // treats a child without a readable line as failed.
    if (phase.rfind("make=", 0) == 0) {
        bench.make(dir, std::atol(phase.c_str() + 5));
        std::printf("elapsed 0 messages 0\n");
        return 0;
    }
    if (phase == "idle") {
        std::printf("elapsed 0 messages 0\n");
        return 0;
    }
    const fs::path work = fs::path(dir) / "work";
    const fs::path data = fs::path(dir) / "data";
    // Both directories are emptied before each opening, so that no run profits from files a
    // previous one left.
    fs::remove_all(work);
    fs::remove_all(data);
    fs::create_directories(work);
    fs::create_directories(data);
    const msgbase::OpenRequest request = bench.prepare(dir, work, data);
    msgbase::OpenPacket& owner = msgbase::theOpenPacket();
    owner.setFactory(bench.family, bench.factory);
    // The clock covers the open call alone; copying the packet before it and counting the messages
    // after it stay outside.
    const auto t0 = Clock::now();
    const int result = owner.open(request);
    const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
    if (result != msgbase::OPEN_OK) return 1;
    long messages = 0;
    msgbase::MailPacket& p = *owner.packet();
    for (int a = 1; a <= p.info.area_count; ++a) messages += p.messageCount(p.areaRecord(a));
    owner.end();
    // This must be the first thing on standard output, because the parent matches the text from
    // its beginning.
    std::printf("elapsed %.6f messages %ld\n", elapsed, messages);
    return 0;
}

struct PhaseResult {
    bool ok = false;
    double elapsed = 0;
    long messages = 0;
    long peak_kb = 0;
};

PhaseResult runChild(const std::string& self, const std::string& phase, const std::string& dir) {
    PhaseResult r;
    int fds[2];
    if (pipe(fds) != 0) return r;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        execl(self.c_str(), self.c_str(), "--phase", phase.c_str(), "--dir", dir.c_str(), static_cast<char*>(nullptr));
        // Reached when execl fails. Unlike exit, _exit does not flush the stdio buffers copied
        // from the parent, which would otherwise go into the pipe.
        _exit(127);
    }
    // The parent has to give up its own write end, or read would never report the end of the data
    // and the loop below would hang.
    close(fds[1]);
    std::string out;
    char buf[512];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    struct rusage usage {};
    // Waiting comes after the pipe is drained, since a child blocked on a full pipe could not end.
    // The usage is that of this one child; getrusage for children would give the largest of all
    // those waited for.
    wait4(pid, &status, 0, &usage);
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
           std::sscanf(out.c_str(), "elapsed %lf messages %ld", &r.elapsed, &r.messages) == 2;
    // Linux gives this in kilobytes.
    r.peak_kb = usage.ru_maxrss;
    return r;
}

std::string selfPath() {
    std::error_code ec;
    const fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

}  // namespace

int runOpeningBench(int argc, char** argv, const OpeningBench& bench) {
    std::string phase, dir, sizes = "5000,10000,20000";
    int runs = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--phase") phase = argv[i + 1];
        else if (a == "--dir") dir = argv[i + 1];
        else if (a == "--messages") sizes = argv[i + 1];
        else if (a == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
        else {
            std::fprintf(stderr, "usage: %s [--messages N,N,...] [--runs R] [--dir DIR]\n", bench.program.c_str());
            return 2;
        }
    }
    // A child leaves here, so it does not start children of its own.
    if (!phase.empty()) return runPhase(bench, phase, dir);

    const std::string self = selfPath();
    const fs::path root = dir.empty() ? fs::path(self).parent_path() / bench.packets_dir : fs::path(dir);
    const PhaseResult idle = runChild(self, "idle", root.string());
    std::printf("idle process: peak RSS %.1f MB\n\n", double(idle.peak_kb) / 1024);
    std::printf("| messages | %s MB | opening (best of %d) | per message | peak RSS MB | above idle MB |\n",
                bench.file_label.c_str(), runs);
    std::printf("|---|---|---|---|---|---|\n");
    for (size_t start = 0; start <= sizes.size();) {
        const size_t comma = sizes.find(',', start);
        const std::string item = sizes.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // After the last item start is set past the end, which stops the loop. For "5000,10000" it
        // goes from 0 to 5 and then to 11, the length being 10.
        start = comma == std::string::npos ? sizes.size() + 1 : comma + 1;
        const long messages = std::atol(item.c_str());
        // Empty items and items that are not numbers come out of atol as 0 and are passed over.
        if (messages <= 0) continue;
        const fs::path packet = root / std::to_string(messages);
        // Made in a process of its own: the builder's memory would
        // otherwise be counted in every child forked from this one.
        if (!runChild(self, "make=" + std::to_string(messages), packet.string()).ok) {
            std::printf("| %ld | | cannot be made | | | |\n", messages);
            continue;
        }
        PhaseResult best;
        for (int r = 0; r < runs; ++r) {
            const PhaseResult got = runChild(self, "open", packet.string());
            if (!got.ok) continue;
            // The whole result of the quickest run is kept, so the memory shown belongs to that
            // run and is not the highest of them all.
            if (!best.ok || got.elapsed < best.elapsed) best = got;
        }
        // A packet that opens with a different number of messages than was asked for counts as
        // failed, as its time would not be comparable.
        if (!best.ok || best.messages != messages) {
            std::printf("| %ld | | failed | | | |\n", messages);
            continue;
        }
        // Elapsed time is in seconds: 0.05 for 5,000 messages shows as 50.0 ms and 10.00 µs a
        // message.
        std::printf("| %ld | %.1f | %.1f ms | %.2f µs | %.1f | %.1f |\n", messages,
                    double(fs::file_size(packet / bench.packet_file)) / (1 << 20), best.elapsed * 1000,
                    best.elapsed * 1e6 / double(messages), double(best.peak_kb) / 1024,
                    double(best.peak_kb - idle.peak_kb) / 1024);
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace quillon::bench
