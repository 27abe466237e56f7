// Opening and closing the zipped benchmark packet: the time from choosing
// it in the packet list until the packet menu would be drawn, split into
// the archiver's unpacking and the reader's own work (preparing the work
// directories, the restart file, recognising the family, opening the
// packet, creating its status file, the host information file and the
// statistics), and the reader's own share of closing with save bookmarks
// (the archiver adding the status file to the packet is timed apart).
//
//   packet_open_bench [small|large ...] [--runs N]   (default: large, 3 runs)
//
// Packets are generated under build/bench_packets/<size> once and reused;
// the zipped packet is made once beside them ("zip -1 -j"), and every run
// starts from a fresh copy of it.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/config_record.h"
#include "frame/preferences.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "packets/archiver_host.h"
#include "packets/packet_open.h"
#include "platform/fixed_text.h"
#include "platform/headless_console.h"
#include "platform/program_runner.h"
#include "support/bench_packet_generator.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace quillon;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// The platform's runner, with the time its programs take.
class TimingRunner : public packets::ProgramRunner {
public:
    int run(const std::string& program, const std::string& argument, bool quiet) override {
        const auto t = Clock::now();
        const int status = inner_.run(program, argument, quiet);
        ms += msSince(t);
        return status;
    }
    double ms = 0;

private:
    packets::PlatformProgramRunner inner_;
};

struct Run {
    double open_ms = 0, unpack_ms = 0;
    double close_ms = 0, close_archiver_ms = 0;
};

// The zipped packet for shape, made once.
fs::path zippedPacket(const fs::path& root, const std::string& size, const bench::BenchPacket& pkt) {
    const fs::path dir = root / (size + "-zipped");
    const fs::path zip = dir / "BENCH.SU1";
    const fs::path src = fs::path(pkt.base).parent_path();
    if (fs::exists(zip) && fs::last_write_time(zip) >= fs::last_write_time(src / "BENCH.DAT")) return zip;
    fs::create_directories(dir);
    fs::remove(zip);
    platform::RunOptions options;
    options.directory = src.string();
    options.quiet = true;
    options.suspend_console = false;
    const int status = platform::runProgramArgs(
        "zip", {"-q", "-1", "-j", zip.string(), "BENCH.INF", "BENCH.MIX", "BENCH.FTI", "BENCH.DAT"}, options);
    if (status != 0 || !fs::exists(zip)) {
        std::fprintf(stderr, "packet_open_bench: zip failed (%d)\n", status);
        std::exit(1);
    }
    return zip;
}

void setDir(char (&field)[256], const fs::path& p) {
    fs::create_directories(p);
    setFieldText(field, p.string() + "/");
}

Run measureOnce(const fs::path& home, const fs::path& zip, TimingRunner& runner) {
    const fs::path packet = home / "DOWNLOAD" / "BENCH.SU1";
    fs::copy_file(zip, packet, fs::copy_options::overwrite_existing);
    packets::PacketSelection sel;
    sel.browse_dir = (home / "DOWNLOAD").string() + "/";
    sel.file_name = "BENCH.SU1";

    Run r;
    runner.ms = 0;
    auto t = Clock::now();
    if (!packets::beginPacket(sel)) {
        std::fprintf(stderr, "packet_open_bench: the packet did not open\n");
        std::exit(1);
    }
    r.open_ms = msSince(t);
    r.unpack_ms = runner.ms;

    // A visit that read the first area.
    msgbase::MailPacket* p = msgbase::openedPacket();
    const msgbase::AreaRef area = p->areaRecord(1);
    p->selectArea(area);
    for (int n = 1, count = p->messageCount(area); n <= count; ++n) p->writeStatus(n, p->readStatus(n) | 1);
    p->flushStatus();

    packets::OpenPacketState& st = packets::openPacketState();
    st.choices = packets::CloseChoices{};
    st.choices.initialised = true;
    st.choices.save_bookmarks = true;
    runner.ms = 0;
    t = Clock::now();
    packets::closeOpenedPacket();
    r.close_ms = msSince(t);
    r.close_archiver_ms = runner.ms;
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> sizes;
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else
            sizes.push_back(a);
    }
    if (sizes.empty()) sizes = {"large"};
    const fs::path root = fs::path(QUILLON_SOURCE_DIR) / "build" / "bench_packets";

    platform::installHeadless();
    TimingRunner runner;
    packets::setOpeningSeams(&runner, nullptr);

    std::printf("%-6s %9s %9s | %9s %9s %9s %6s | %9s %9s %9s\n", "size", "messages", "zip MB", "open ms",
                "unzip ms", "own ms", "own %", "close ms", "zip ms", "own ms");
    for (const std::string& size : sizes) {
        const bench::BenchPacket pkt = bench::ensureBenchPacket(root / size, bench::benchPacketShape(size));
        const fs::path zip = zippedPacket(root, size, pkt);
        const fs::path home = root / (size + "-openhome");
        fs::remove_all(home);

        frame::setConfigDefaults(frame::config());
        frame::ConfigRecord& cfg = frame::config();
        setDir(cfg.data_dir, home / "DATA");
        setDir(cfg.packet_dir, home / "DOWNLOAD");
        setDir(cfg.reply_packet_dir, home / "UPLOAD");
        setDir(cfg.work_dir, home / "WORK");
        setDir(cfg.reply_work_dir, home / "REPLY");
        setDir(cfg.unpacked_dir, home / "PACKETS");
        setDir(cfg.old_packet_dir, home / "OLDPKTS");
        cfg.packet_flags = frame::PF_AUTO_BOOKMARKS;
        frame::resetPreferenceState();
        frame::setPreferenceDataDirectory((home / "DATA").string() + "/");
        frame::selectPreferences();

        std::vector<Run> all;
        for (int i = 0; i < runs; ++i) all.push_back(measureOnce(home, zip, runner));
        // The middle run by opening time.
        std::sort(all.begin(), all.end(), [](const Run& a, const Run& b) { return a.open_ms < b.open_ms; });
        const Run& m = all[all.size() / 2];
        const double own = m.open_ms - m.unpack_ms;
        std::printf("%-6s %9ld %9.1f | %9.0f %9.0f %9.0f %5.1f%% | %9.0f %9.0f %9.0f\n", size.c_str(), pkt.messages,
                    static_cast<double>(fs::file_size(zip)) / (1 << 20), m.open_ms, m.unpack_ms, own,
                    100.0 * own / m.open_ms, m.close_ms, m.close_archiver_ms, m.close_ms - m.close_archiver_ms);
        fs::remove_all(home);
    }
    packets::setOpeningSeams(nullptr, nullptr);
    return 0;
}
