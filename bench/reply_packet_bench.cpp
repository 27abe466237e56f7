// Building the Blue Wave reply packet (".NEW") of a large reply store, split
// into the reader's own work and the archiver's: closing the store
// (closeReplies; for a door below area-file version 3 it also writes the
// ".UPI" from every record), buildReplyPacket's own steps (the checks of
// the Reply work path, the old reply packet moved aside and removed, the
// new one looked for) and emptying the Reply work path once the packet is
// built, against the zip run that packs the Reply work path.
//
//   reply_packet_bench [--replies N] [--runs N] [--old-door]
//                      (default 5,000 replies, 5 runs, area-file version 3)
//
// Every reply has a text file of its own of about 1 KB. Each run writes
// the store and its texts afresh (not timed), opens the store, builds the
// packet over the one the previous run left and empties the Reply work
// path; the run with the median own time is shown.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "msgbase/reply_store.h"
#include "packets/archiver_host.h"
#include "packets/reply_packet.h"
#include "packets/work_dirs.h"
#include "platform/fixed_text.h"
#include "support/bluewave_builder.h"

using namespace quillon;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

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

// No screen: a failure is counted and ends the run.
class QuietUi : public packets::ArchiverUi {
public:
    void archiverStarting(int, bool) override {}
    void archiverFinished() override {}
    void packetNotFound() override { ++failures; }
    void notice(const std::string&, const std::vector<std::string>&) override { ++failures; }
    bool confirmEraseUnsentReplies(const std::vector<std::string>&) override { return true; }
    void fatalMessage(const std::string&) override { ++failures; }
    int failures = 0;
};

// About 1 KB of ordinary text lines, different per reply.
std::string replyText(int n) {
    std::string text;
    for (int line = 0; line < 16; ++line)
        text += "Line " + std::to_string(line + 1) + " of reply " + std::to_string(n) +
                ", written for the reply packet benchmark.\r\n";
    return text;
}

// The store of `count` records, each with its text file, in dir.
void writeStore(const fs::path& dir, const msgbase::AreaFileHeader& area_header, int count) {
    std::ofstream out(dir / "BENCH.UPL", std::ios::binary | std::ios::trunc);
    const msgbase::UplHeader h = msgbase::newReplyStoreHeader(area_header);
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    for (int i = 1; i <= count; ++i) {
        msgbase::ReplyRecord r{};
        setFieldText(r.from, "John Doe");
        setFieldText(r.to, "Ann Other");
        setFieldText(r.subject, "Stored reply " + std::to_string(i));
        std::snprintf(r.text_file, sizeof r.text_file, "%05d.MSG", i % 100000);
        setFieldText(r.area_tag, "AREA" + std::to_string(1 + i % 100));
        r.reply_to = static_cast<uint32_t>(i);
        out.write(reinterpret_cast<const char*>(&r), sizeof r);
        std::ofstream text(dir / r.text_file, std::ios::binary | std::ios::trunc);
        text << replyText(i);
    }
}

struct Run {
    double close_store_ms = 0;
    double build_ms = 0;     // buildReplyPacket in all
    double archiver_ms = 0;  // of which the zip run
    double empty_ms = 0;
    // The reader's own share of building the packet; emptying comes after.
    double own() const { return close_store_ms + build_ms - archiver_ms; }
};

}  // namespace

int main(int argc, char** argv) {
    int replies = 5000;
    int runs = 5;
    bool old_door = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--replies" && i + 1 < argc) {
            replies = std::clamp(std::atoi(argv[++i]), 1, 99999);
        } else if (a == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--old-door") {
            old_door = true;
        } else {
            std::fprintf(stderr, "usage: reply_packet_bench [--replies N] [--runs N] [--old-door]\n");
            return 2;
        }
    }

    const fs::path top = fs::temp_directory_path() / ("quillon-reply-packet-bench-" + std::to_string(::getpid()));
    const fs::path work = top / "REPLYWORK";
    const fs::path packets_dir = top / "REPLY";
    fs::create_directories(work);
    fs::create_directories(packets_dir);
    testing::BlueWaveBuilder b("BENCH");
    for (int a = 1; a <= 100; ++a) b.area(std::to_string(a), "AREA" + std::to_string(a), "Area " + std::to_string(a));
    const std::string base = b.write(top / "WORK");

    msgbase::OpenPacket& owner = msgbase::theOpenPacket();
    msgbase::PacketSettings settings;
    settings.reply_work_dir = work.string() + "/";
    owner.setSettings(settings);
    if (owner.open(msgbase::OpenRequest{base, msgbase::FAMILY_BLUEWAVE, "BENCH", 0, false}) != 0) {
        std::fprintf(stderr, "reply_packet_bench: the packet does not open\n");
        return 1;
    }
    msgbase::MailPacket& p = *owner.packet();
    if (old_door) p.areaFileHeader().version = 2;

    packets::ArchiverSettings archivers;
    archivers.pack_cmd[static_cast<size_t>(packets::ArchiverType::Zip)] = "zip -9 -j";
    archivers.reply_work_dir = work.string() + "/";
    archivers.reply_packet_dir = packets_dir.string() + "/";
    packets::ReplyPacketJob job;
    job.family = packets::kFamilyBlueWave;
    job.identifier = "BENCH";
    job.archiver = packets::ArchiverType::Zip;
    job.reply_extension = ".NEW";

    TimingRunner runner;
    QuietUi ui;
    std::vector<Run> results;
    for (int i = 0; i < runs; ++i) {
        writeStore(work, b.finalHeader(), replies);
        p.openReplies();
        if (!p.reply_store_open || p.info.reply_count != replies) {
            std::fprintf(stderr, "reply_packet_bench: the store of %d does not open\n", replies);
            return 1;
        }
        Run r;
        auto t = Clock::now();
        p.closeReplies();
        r.close_store_ms = msSince(t);
        job.reply_count = static_cast<unsigned>(replies);
        runner.ms = 0;
        t = Clock::now();
        const bool built = packets::buildReplyPacket(job, archivers, runner, ui);
        r.build_ms = msSince(t);
        r.archiver_ms = runner.ms;
        if (!built || ui.failures != 0 || !fs::exists(packets_dir / "BENCH.NEW")) {
            std::fprintf(stderr, "reply_packet_bench: no reply packet was built\n");
            return 1;
        }
        t = Clock::now();
        packets::eraseWorkDirectory(archivers.reply_work_dir, ui);
        r.empty_ms = msSince(t);
        if (ui.failures != 0 || !fs::is_empty(work)) {
            std::fprintf(stderr, "reply_packet_bench: the Reply work path was not emptied\n");
            return 1;
        }
        results.push_back(r);
    }
    const uintmax_t packet_bytes = fs::file_size(packets_dir / "BENCH.NEW");
    owner.end();

    std::sort(results.begin(), results.end(), [](const Run& x, const Run& y) { return x.own() < y.own(); });
    const Run& m = results[results.size() / 2];
    std::printf("%d replies%s, reply packet %.1f MB, median of %d runs (by the reader's own time)\n", replies,
                old_door ? " (door below version 3)" : "", packet_bytes / 1048576.0, runs);
    std::printf("%-34s %10.3f ms\n", "close the store (closeReplies)", m.close_store_ms);
    std::printf("%-34s %10.3f ms\n", "buildReplyPacket without zip", m.build_ms - m.archiver_ms);
    std::printf("%-34s %10.3f ms\n", "the reader's own work", m.own());
    std::printf("%-34s %10.3f ms\n", "the archiver (zip -9 -j)", m.archiver_ms);
    std::printf("%-34s %10.1f %%\n", "own share of building", 100.0 * m.own() / (m.own() + m.archiver_ms));
    std::printf("%-34s %10.3f ms\n", "then: empty the Reply work path", m.empty_ms);
    std::error_code ec;
    fs::remove_all(top, ec);
    return 0;
}
