// Message base benchmark: opening a large Blue Wave packet (creating the
// status file, then with it present, then with the counts of every area
// as the reader's opening takes them), and formatting every message, each
// phase in a process of its own so that its peak memory is its own.
//
//   msgbase_bench [--sizes small,large] [--dir DIR] [--mode 0|1|2]
//
// The packets are generated under DIR (default: bench-packets beside the
// program, i.e. inside the build tree) and reused while their shape holds.
// Each phase runs in a fresh exec of this program (--phase ...); the parent
// reads the child's peak resident size from wait4 and the time it reports
// (the time of one pass; short phases are repeated for a quarter second).

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/config_record.h"
#include "frame/preferences.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "platform/console.h"
#include "reader/text_renderer.h"
#include "support/bench_packet_generator.h"

using namespace quillon;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void prepareReader(int mode) {
    platform::video().resize(80, 25);
    frame::config().left_margin = 1;
    frame::config().right_margin = 0;
    frame::setBuiltinPreferences(frame::effectivePreferences());
    reader::setReformatMode(static_cast<uint8_t>(mode));
    reader::installTextRenderer();
}

// One phase, in the child. Prints "elapsed S bytes B messages M lines L".
int runPhase(const std::string& phase, const std::string& base, int mode) {
    prepareReader(mode);
    double elapsed = 0;
    uint64_t bytes = 0;
    long messages = 0, lines = 0;
    // Short phases are repeated until they have run for a quarter second;
    // the figures are those of one pass.
    const double min_total = 0.25;
    int passes = 0;
    if (phase == "idle") {
        // Nothing: the start-up size of the program.
    } else if (phase == "open-create" || phase == "open") {
        do {
            if (phase == "open-create") fs::remove(base + "XTI");
            auto t0 = Clock::now();
            int r = msgbase::openPacket(base, msgbase::FAMILY_BLUEWAVE);
            if (r != 0) {
                std::fprintf(stderr, "open failed: %d\n", r);
                return 1;
            }
            elapsed += secondsSince(t0);
            msgbase::closePacket();
            ++passes;
        } while (elapsed < min_total);
    } else if (phase == "open-totals") {
        // The opening as the reader does it: the status file made afresh,
        // then the counts of every area (the packet statistics; closing adds
        // the unread counts, included here).
        do {
            fs::remove(base + "XTI");
            auto t0 = Clock::now();
            if (msgbase::openPacket(base, msgbase::FAMILY_BLUEWAVE) != 0) return 1;
            msgbase::MailPacket& p = *msgbase::openedPacket();
            messages = 0;
            for (int a = 1; a <= p.info.area_count; ++a) {
                const msgbase::AreaRef area = p.areaRecord(a);
                if (!p.selectArea(area)) continue;
                messages += p.messageCount(area);
                lines += p.personalCount(area) + p.unreadCount(area);
            }
            elapsed += secondsSince(t0);
            msgbase::closePacket();
            ++passes;
        } while (elapsed < min_total);
        lines /= passes;
    } else if (phase == "format" || phase == "format-lines") {
        if (msgbase::openPacket(base, msgbase::FAMILY_BLUEWAVE) != 0) return 1;
        msgbase::MailPacket& p = *msgbase::openedPacket();
        bool read_lines = phase == "format-lines";
        do {
            bytes = 0;
            messages = lines = 0;
            auto t0 = Clock::now();
            for (int a = 1; a <= p.info.area_count; ++a) {
                msgbase::AreaRef area = p.areaRecord(a);
                int count = p.messageCount(area);
                if (!p.selectArea(area)) continue;
                for (int n = 1; n <= count; ++n) {
                    if (!p.loadMessage(n)) continue;
                    if (!p.formatText()) continue;
                    bytes += p.textLength();
                    ++messages;
                    lines += p.lines.count;
                    if (read_lines)
                        for (int i = 1; i <= p.lines.count; ++i) (void)p.textLine(i);
                }
            }
            elapsed += secondsSince(t0);
            ++passes;
        } while (elapsed < min_total);
        msgbase::closePacket();
    } else {
        std::fprintf(stderr, "unknown phase %s\n", phase.c_str());
        return 2;
    }
    if (passes > 0) elapsed /= passes;
    std::printf("elapsed %.6f bytes %llu messages %ld lines %ld\n", elapsed,
                static_cast<unsigned long long>(bytes), messages, lines);
    return 0;
}

struct PhaseResult {
    bool ok = false;
    double elapsed = 0;
    uint64_t bytes = 0;
    long messages = 0, lines = 0;
    long peak_kb = 0;
};

PhaseResult runChild(const std::string& self, const std::string& phase, const std::string& base, int mode) {
    PhaseResult r;
    int fds[2];
    if (pipe(fds) != 0) return r;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        std::string m = std::to_string(mode);
        execl(self.c_str(), self.c_str(), "--phase", phase.c_str(), "--base", base.c_str(), "--mode", m.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buf[512];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    unsigned long long bytes = 0;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
        std::sscanf(out.c_str(), "elapsed %lf bytes %llu messages %ld lines %ld", &r.elapsed, &bytes, &r.messages,
                    &r.lines) == 4) {
        r.ok = true;
        r.bytes = bytes;
    }
    r.peak_kb = usage.ru_maxrss;
    return r;
}

std::string selfPath() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

}  // namespace

int main(int argc, char** argv) {
    std::string phase, base, sizes = "small,large", dir;
    int mode = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--phase") phase = argv[i + 1];
        else if (a == "--base") base = argv[i + 1];
        else if (a == "--sizes") sizes = argv[i + 1];
        else if (a == "--dir") dir = argv[i + 1];
        else if (a == "--mode") mode = std::atoi(argv[i + 1]);
        else {
            std::fprintf(stderr, "usage: msgbase_bench [--sizes small,large] [--dir DIR] [--mode 0|1|2]\n");
            return 2;
        }
    }
    if (!phase.empty()) return runPhase(phase, base, mode);

    std::string self = selfPath();
    if (dir.empty()) dir = (fs::path(self).parent_path() / "bench-packets").string();
    std::printf("reformat mode %d; packets under %s\n\n", mode, dir.c_str());
    std::printf("| packet | messages | text MB | phase | ms | MB/s | peak RSS MB |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    size_t start = 0;
    while (start <= sizes.size()) {
        size_t comma = sizes.find(',', start);
        std::string size = sizes.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        start = comma == std::string::npos ? sizes.size() + 1 : comma + 1;
        if (size.empty()) continue;
        bench::BenchPacketShape shape = bench::benchPacketShape(size);
        auto t0 = Clock::now();
        bench::BenchPacket packet = bench::ensureBenchPacket(fs::path(dir) / size, shape);
        std::fprintf(stderr, "%s packet ready in %.1f s\n", size.c_str(), secondsSince(t0));
        double mb = static_cast<double>(packet.text_bytes) / (1 << 20);
        for (const char* ph : {"idle", "open-create", "open", "open-totals", "format", "format-lines"}) {
            PhaseResult r = runChild(self, ph, packet.base, mode);
            if (!r.ok) {
                std::printf("| %s | %ld | %.1f | %s | failed | | |\n", size.c_str(), packet.messages, mb, ph);
                continue;
            }
            std::string rate = "";
            if (r.bytes > 0 && r.elapsed > 0) {
                char b[32];
                std::snprintf(b, sizeof b, "%.0f", static_cast<double>(r.bytes) / (1 << 20) / r.elapsed);
                rate = b;
            }
            std::printf("| %s | %ld | %.1f | %s | %.3f | %s | %.1f |\n", size.c_str(), packet.messages, mb, ph,
                        r.elapsed * 1000, rate.c_str(), static_cast<double>(r.peak_kb) / 1024);
            std::fflush(stdout);
        }
    }
    return 0;
}
