// Opening a generated OMEN packet: the reader's own work from the unpacked
// packet to the open packet (the message file split into MSGS.IDX, MSGS.DAT
// and MSGS.MIX, the board list into the host information file, then the
// status file made afresh), and the peak
// memory of doing it, for packets of 5,000, 10,000 and 20,000 messages so
// that the growth shows. Each opening runs in a fresh process of its own
// (the parent reads its peak resident size from wait4), and so does the
// making of each packet; an "idle" child that only starts gives the size
// the program has before it opens anything.
//
//   omen_open_bench [--messages N,N,...] [--runs R] [--dir DIR]
//
// The packets are generated under DIR (default: omen-bench-packets beside
// the program) with the OMEN fixture builder: 40 boards with long board
// names, the messages board by board as a door writes them (every 20th to
// the user, every 7th private), texts of 12 lines, a bulletin.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "packets/omen/omen_packet.h"
#include "support/omen_builder.h"

using namespace quillon;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kAreas = 40;

packets::OmenSettings g_settings;
std::unique_ptr<msgbase::MailPacket> makePacket() { return std::make_unique<packets::OmenPacket>(g_settings); }

fs::path packetDir(const fs::path& root, long messages) { return root / std::to_string(messages); }

// The packet of `messages` messages, made once.
void ensurePacket(const fs::path& dir, long messages) {
    if (fs::exists(dir / "NEWMSGBN.TXT")) return;
    testing::OmenBuilder b("BN");
    b.bbs("Benchmark BBS").sysop("Sam Sysop").bulletin("Welcome to the benchmark board.\r\n");
    for (int a = 1; a <= kAreas; ++a) b.board(unsigned(a), "Board " + std::to_string(a));
    b.longNames();
    for (long i = 0; i < messages; ++i) {
        testing::OmenMessage m;
        const int board = int(i * kAreas / messages + 1);
        m.board = std::to_string(board);
        m.board_name = "Board " + m.board;
        m.number = uint32_t(i + 1);
        m.links = i > 0 ? std::to_string(i) + "/-" : "-/-";
        m.attributes = i % 7 == 0 ? "(P)" : "()";
        m.from = "Writer " + std::to_string(i % 97);
        m.to = i % 20 == 0 ? "John Doe" : "All";
        m.subject = "Subject of message " + std::to_string(i + 1);
        m.lines.clear();
        for (int l = 0; l < 12; ++l)
            m.lines.push_back("Line " + std::to_string(l + 1) +
                              " of a benchmark message, long enough to look like real text in an echo.");
        b.message(m);
    }
    fs::create_directories(dir);
    b.write(dir);
}

// One opening, in the child: prints "elapsed S messages M".
int runPhase(const std::string& phase, const std::string& dir) {
    if (phase.rfind("make=", 0) == 0) {
        ensurePacket(dir, std::atol(phase.c_str() + 5));
        std::printf("elapsed 0 messages 0\n");
        return 0;
    }
    if (phase == "idle") {
        std::printf("elapsed 0 messages 0\n");
        return 0;
    }
    const fs::path work = fs::path(dir) / "work";
    const fs::path data = fs::path(dir) / "data";
    fs::remove_all(work);
    fs::remove_all(data);
    fs::create_directories(work);
    fs::create_directories(data);
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) fs::copy_file(e.path(), work / e.path().filename());
    g_settings.data_dir = data.string() + "/";
    g_settings.board_id = "BN";
    g_settings.user_name = "John Doe";
    msgbase::OpenPacket& owner = msgbase::theOpenPacket();
    owner.setFactory(msgbase::FAMILY_OMEN, makePacket);
    msgbase::OpenRequest request;
    request.base_path = work.string() + "/OMENBN.";
    request.family = msgbase::FAMILY_OMEN;
    request.identifier = "OMENBN";
    const auto t0 = Clock::now();
    const int result = owner.open(request);
    const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
    if (result != msgbase::OPEN_OK) return 1;
    long messages = 0;
    msgbase::MailPacket& p = *owner.packet();
    for (int a = 1; a <= p.info.area_count; ++a) messages += p.messageCount(p.areaRecord(a));
    owner.end();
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
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buf[512];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
           std::sscanf(out.c_str(), "elapsed %lf messages %ld", &r.elapsed, &r.messages) == 2;
    r.peak_kb = usage.ru_maxrss;
    return r;
}

std::string selfPath() {
    std::error_code ec;
    const fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

}  // namespace

int main(int argc, char** argv) {
    std::string phase, dir, sizes = "5000,10000,20000";
    int runs = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--phase") phase = argv[i + 1];
        else if (a == "--dir") dir = argv[i + 1];
        else if (a == "--messages") sizes = argv[i + 1];
        else if (a == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
        else {
            std::fprintf(stderr, "usage: omen_open_bench [--messages N,N,...] [--runs R] [--dir DIR]\n");
            return 2;
        }
    }
    if (!phase.empty()) return runPhase(phase, dir);

    const std::string self = selfPath();
    const fs::path root = dir.empty() ? fs::path(self).parent_path() / "omen-bench-packets" : fs::path(dir);
    const PhaseResult idle = runChild(self, "idle", root.string());
    std::printf("idle process: peak RSS %.1f MB\n\n", double(idle.peak_kb) / 1024);
    std::printf("| messages | message file MB | opening (best of %d) | per message | peak RSS MB | above idle MB |\n",
                runs);
    std::printf("|---|---|---|---|---|---|\n");
    for (size_t start = 0; start <= sizes.size();) {
        const size_t comma = sizes.find(',', start);
        const std::string item = sizes.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        start = comma == std::string::npos ? sizes.size() + 1 : comma + 1;
        const long messages = std::atol(item.c_str());
        if (messages <= 0) continue;
        const fs::path packet = packetDir(root, messages);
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
            if (!best.ok || got.elapsed < best.elapsed) best = got;
        }
        if (!best.ok || best.messages != messages) {
            std::printf("| %ld | | failed | | | |\n", messages);
            continue;
        }
        std::printf("| %ld | %.1f | %.1f ms | %.2f µs | %.1f | %.1f |\n", messages,
                    double(fs::file_size(packet / "NEWMSGBN.TXT")) / (1 << 20), best.elapsed * 1000,
                    best.elapsed * 1e6 / double(messages), double(best.peak_kb) / 1024,
                    double(best.peak_kb - idle.peak_kb) / 1024);
        std::fflush(stdout);
    }
    return 0;
}
