// Opening a zipped QWK packet: the time from choosing it in the packet
// list until the area list would be drawn (the packet opened, then every
// conference's counts), split into the archiver's unpacking and the
// reader's own work (the work directories, the family, the host
// information file, the index files when the packet has none, the index
// file, the status file, the counts); the peak memory of the reader's own
// work (the growth of the process's resident set over what it held
// before); and the next-message move in the largest conference (load,
// format, the first screen of lines), one move at a time.
//
//   qwk_open_bench [MESSAGES ...] [--runs N]   (default: 20000 200000, 3 runs)
//
// Each packet is generated under build/bench_packets/qwk-MESSAGES once and
// reused, and zipped once with its index files and once without
// ("zip -1 -j"); every run starts from a fresh copy of the zipped packet.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <time.h>
#include <unistd.h>

#include "frame/config_record.h"
#include "frame/preferences.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "packets/archiver_host.h"
#include "packets/packet_open.h"
#include "packets/qwk/qwk_packet.h"
#include "platform/fixed_text.h"
#include "platform/headless_console.h"
#include "platform/program_runner.h"
#include "reader/text_renderer.h"
#include "support/qwk_bench_packet.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace quillon;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// The CPU time of this thread: a move's own cost, without the time the
// machine gave to others meanwhile.
double cpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}
double cpuMsSince(double start) { return cpuMs() - start; }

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

// A figure of /proc/self/status in kB ("VmRSS", "VmHWM").
long statusKb(const std::string& key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + ":", 0) == 0) return std::atol(line.c_str() + key.size() + 1);
    return -1;
}

// Starts the peak resident set afresh from the present one.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

fs::path zipped(const fs::path& root, const bench::QwkBenchPacket& pkt, bool with_ndx) {
    const fs::path dir = root / (pkt.dir.filename().string() + (with_ndx ? "-zipped-ndx" : "-zipped-nondx"));
    const fs::path zip = dir / "BENCHQ.QWK";
    if (fs::exists(zip) && fs::last_write_time(zip) >= fs::last_write_time(pkt.dir / "MESSAGES.DAT")) return zip;
    fs::create_directories(dir);
    fs::remove(zip);
    std::vector<std::string> words = {"-q", "-1", "-j", zip.string()};
    for (const auto& e : fs::directory_iterator(pkt.dir)) {
        const std::string name = e.path().filename().string();
        if (name == "shape.txt" || (!with_ndx && name.size() > 4 && name.substr(name.size() - 4) == ".NDX")) continue;
        words.push_back(name);
    }
    platform::RunOptions options;
    options.directory = pkt.dir.string();
    options.quiet = true;
    options.suspend_console = false;
    if (platform::runProgramArgs("zip", words, options) != 0 || !fs::exists(zip)) {
        std::fprintf(stderr, "qwk_open_bench: zip failed\n");
        std::exit(1);
    }
    return zip;
}

void setDir(char (&field)[256], const fs::path& p) {
    fs::create_directories(p);
    setFieldText(field, p.string() + "/");
}

struct Run {
    double open_ms = 0, unpack_ms = 0, areas_ms = 0;
    long peak_kb = 0;
    int built = 0;
    // The first message of the largest conference (its index is read
    // then), and the moves to each next one.
    double first_ms = 0, move_mean_ms = 0, move_p99_ms = 0, move_max_ms = 0, move_max_cpu_ms = 0;
    long moves = 0;
};

Run measureOnce(const fs::path& home, const fs::path& zip, TimingRunner& runner, bool moves) {
    const fs::path packet = home / "DOWNLOAD" / "BENCHQ.QWK";
    fs::copy_file(zip, packet, fs::copy_options::overwrite_existing);
    packets::PacketSelection sel;
    sel.browse_dir = (home / "DOWNLOAD").string() + "/";
    sel.file_name = "BENCHQ.QWK";

    Run r;
    resetPeak();
    const long before_kb = statusKb("VmRSS");
    runner.ms = 0;
    auto t = Clock::now();
    if (!packets::beginPacket(sel)) {
        std::fprintf(stderr, "qwk_open_bench: the packet did not open\n");
        std::exit(1);
    }
    r.open_ms = msSince(t);
    r.unpack_ms = runner.ms;
    // What the area list shows of every conference.
    msgbase::MailPacket* p = msgbase::openedPacket();
    t = Clock::now();
    long total = 0;
    int largest = 1, largest_count = -1;
    for (int a = 1; a <= p->info.area_count; ++a) {
        const msgbase::AreaRef area = p->areaRecord(a);
        const int count = p->messageCount(area);
        total += count + p->personalCount(area) + p->unreadCount(area);
        if (count > largest_count) largest_count = count, largest = a;
    }
    r.areas_ms = msSince(t);
    r.peak_kb = statusKb("VmHWM") - before_kb;
    r.built = dynamic_cast<packets::QwkPacket&>(*p).indexesBuilt() ? 1 : 0;
    if (total <= 0) std::fprintf(stderr, "qwk_open_bench: no messages counted\n");

    if (moves) {
        const msgbase::AreaRef area = p->areaRecord(largest);
        p->selectArea(area);
        std::vector<double> times;
        for (int n = 1; n <= largest_count; ++n) {
            const auto m = Clock::now();
            const double c = cpuMs();
            p->loadMessage(n);
            p->formatText();
            for (int i = 1; i <= std::min<int>(p->lines.count, 20); ++i) p->textLine(i);
            times.push_back(msSince(m));
            r.move_max_cpu_ms = std::max(r.move_max_cpu_ms, n > 1 ? cpuMsSince(c) : 0.0);
        }
        if (!times.empty()) {
            r.first_ms = times.front();
            times.erase(times.begin());
        }
        r.moves = long(times.size());
        if (!times.empty()) {
            double sum = 0;
            for (double ms : times) sum += ms;
            r.move_mean_ms = sum / double(times.size());
            std::sort(times.begin(), times.end());
            r.move_p99_ms = times[times.size() * 99 / 100];
            r.move_max_ms = times.back();
        }
    }

    packets::OpenPacketState& st = packets::openPacketState();
    st.choices = packets::CloseChoices{};
    st.choices.initialised = true;
    st.choices.save_bookmarks = false;
    packets::closeOpenedPacket();
    return r;
}

void configureHome(const fs::path& home) {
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
}

// One run in this process, started afresh for it, so that its memory
// figure is the reader's alone: --child ZIP HOME MOVES prints the run.
int child(const fs::path& zip, const fs::path& home, bool moves) {
    platform::installHeadless();
    reader::installTextRenderer();
    msgbase::theOpenPacket().setFactory(msgbase::FAMILY_QWK, packets::makeQwkPacket);
    TimingRunner runner;
    packets::setOpeningSeams(&runner, nullptr);
    configureHome(home);
    const Run r = measureOnce(home, zip, runner, moves);
    packets::setOpeningSeams(nullptr, nullptr);
    std::printf("%f %f %f %ld %d %f %f %f %f %f %ld\n", r.open_ms, r.unpack_ms, r.areas_ms, r.peak_kb, r.built,
                r.first_ms, r.move_mean_ms, r.move_p99_ms, r.move_max_ms, r.move_max_cpu_ms, r.moves);
    return 0;
}

Run runChild(const fs::path& zip, const fs::path& home, bool moves) {
    const std::string command = "'/proc/" + std::to_string(getpid()) + "/exe' --child '" + zip.string() + "' '" +
                                home.string() + "' " + (moves ? "1" : "0");
    Run r;
    FILE* out = popen(command.c_str(), "r");
    if (!out || std::fscanf(out, "%lf %lf %lf %ld %d %lf %lf %lf %lf %lf %ld", &r.open_ms, &r.unpack_ms,
                            &r.areas_ms, &r.peak_kb, &r.built, &r.first_ms, &r.move_mean_ms, &r.move_p99_ms,
                            &r.move_max_ms, &r.move_max_cpu_ms, &r.moves) != 11) {
        std::fprintf(stderr, "qwk_open_bench: a run failed\n");
        std::exit(1);
    }
    pclose(out);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--child") return child(argv[2], argv[3], std::string(argv[4]) == "1");
    std::vector<long> sizes;
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else
            sizes.push_back(std::atol(a.c_str()));
    }
    if (sizes.empty()) sizes = {20000, 200000};
    const fs::path root = fs::path(QUILLON_SOURCE_DIR) / "build" / "bench_packets";

    std::printf("%-8s %-4s %7s %6s | %8s %8s %7s %7s | %7s | moves: %8s %8s %8s %8s %8s\n", "messages", "ndx",
                "dat MB", "zip MB", "total ms", "unzip ms", "own ms", "area ms", "peak MB", "first", "mean", "p99",
                "max", "max cpu");
    for (const long messages : sizes) {
        const bench::QwkBenchPacket pkt =
            bench::ensureQwkBenchPacket(root / ("qwk-" + std::to_string(messages)), bench::qwkBenchShape(messages));
        for (const bool with_ndx : {true, false}) {
            const fs::path zip = zipped(root, pkt, with_ndx);
            const fs::path home = root / ("qwk-" + std::to_string(messages) + "-openhome");
            fs::remove_all(home);
            std::vector<Run> all;
            for (int i = 0; i < runs; ++i) all.push_back(runChild(zip, home, i == 0));
            const Run moves = all.front();
            long peak = 0;
            for (const Run& r : all) peak = std::max(peak, r.peak_kb);
            // The middle run by the reader's own time.
            auto own = [](const Run& r) { return r.open_ms - r.unpack_ms + r.areas_ms; };
            std::sort(all.begin(), all.end(), [&](const Run& a, const Run& b) { return own(a) < own(b); });
            const Run& m = all[all.size() / 2];
            if ((m.built != 0) == with_ndx) std::fprintf(stderr, "qwk_open_bench: index files not as expected\n");
            std::printf("%-8ld %-4s %7.1f %6.1f | %8.0f %8.0f %7.1f %7.2f | %7.2f | moves: %5.2f ms %5.3f ms "
                        "%5.3f ms %5.2f ms %5.2f ms (%ld)\n",
                        messages, with_ndx ? "yes" : "no", double(pkt.messages_dat_bytes) / (1 << 20),
                        double(fs::file_size(zip)) / (1 << 20), m.open_ms + m.areas_ms, m.unpack_ms, own(m),
                        m.areas_ms, double(peak) / 1024, moves.first_ms, moves.move_mean_ms, moves.move_p99_ms,
                        moves.move_max_ms, moves.move_max_cpu_ms, moves.moves);
            std::fflush(stdout);
            fs::remove_all(home);
        }
    }
    return 0;
}
