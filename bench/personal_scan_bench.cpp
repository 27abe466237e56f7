// The personal-mail scan over a whole benchmark packet: every status word
// of every area is read, every personal message is loaded and its record
// appended to the personal index, then the result box is shown.
//
//   personal_scan_bench [small|large ...] [--runs N] [--all-personal]
//   (default: large, 5 runs)
//
// --all-personal gives every message the personal bit for the runs (and
// puts the status words back afterwards): the worst case, one record per
// message.
// Packets are generated under build/bench_packets/<size> once and reused.
// The reader screen is replaced by a stand-in that counts the gathered
// records, so the figure is the gathering alone.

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
#include "platform/dos_files.h"
#include "platform/fixed_text.h"
#include "platform/headless_console.h"
#include "reader/area_list.h"
#include "reader/personal_index.h"
#include "support/bench_packet_generator.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace quillon;

// Sets (or takes back) the personal bit of every message of the packet;
// the words as they were are kept in `saved`.
void markEveryMessagePersonal(msgbase::MailPacket& p, std::vector<uint16_t>& saved, bool restore) {
    size_t k = 0;
    for (int a = 1; a <= p.info.area_count; ++a) {
        const msgbase::AreaRecord rec = p.areaRecord(a);
        if (!p.selectArea(rec)) continue;
        const int n = p.messageCount(rec);
        for (int m = 1; m <= n; ++m, ++k) {
            if (restore) {
                p.writeStatus(m, saved[k]);
            } else {
                const uint16_t w = p.readStatus(m);
                saved.push_back(w);
                p.writeStatus(m, uint16_t(w | msgbase::ST_PERSONAL));
            }
        }
    }
    p.flushStatus();
}

struct Run {
    double ms = 0;
    int gathered = 0;
    int64_t index_bytes = 0;
};

void measure(const std::string& size, const std::filesystem::path& root, int runs, bool all_personal) {
    bench::BenchPacketShape shape = bench::benchPacketShape(size);
    bench::BenchPacket pkt = bench::ensureBenchPacket(root / size, shape);

    const std::filesystem::path work = root / (size + "-scan-work");
    std::filesystem::create_directories(work);
    frame::setConfigDefaults(frame::config());
    setFieldText(frame::config().work_dir, work.string());
    frame::resetPreferenceState();
    frame::setPreferenceDataDirectory(work.string());

    // The status file is made once (first opening) and kept, as a reader
    // keeps it between runs.
    if (msgbase::openPacket(pkt.base, msgbase::FAMILY_BLUEWAVE) != 0) {
        std::fprintf(stderr, "cannot open %s\n", pkt.base.c_str());
        std::exit(1);
    }

    std::vector<uint16_t> saved;
    if (all_personal) markEveryMessagePersonal(*msgbase::openedPacket(), saved, false);
    std::vector<Run> results;
    for (int i = 0; i < runs; ++i) {
        auto& con = platform::installHeadless();
        Run run;
        reader::setAreaReader([&run](int, reader::GatheredList* list) {
            run.gathered = list ? list->count() : 0;
            run.index_bytes = platform::fileSize(reader::personalIndexPath());
        });
        con.type("\r");  // the result box: read all
        const Clock::time_point start = Clock::now();
        reader::personalMailScan();
        run.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        results.push_back(run);
    }
    reader::setAreaReader(nullptr);
    if (all_personal) markEveryMessagePersonal(*msgbase::openedPacket(), saved, true);
    msgbase::closePacket();

    std::vector<double> ms;
    for (const Run& r : results) ms.push_back(r.ms);
    std::sort(ms.begin(), ms.end());
    std::printf("%-6s%s %8ld messages, %6d personal, index %8lld bytes: best %.1f ms, median %.1f ms (%d runs)\n",
                size.c_str(), all_personal ? " (every message personal)" : "", pkt.messages, results.back().gathered,
                static_cast<long long>(results.back().index_bytes), ms.front(), ms[ms.size() / 2], runs);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> sizes;
    int runs = 5;
    bool all_personal = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--all-personal")
            all_personal = true;
        else if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else
            sizes.push_back(a);
    }
    if (sizes.empty()) sizes = {"large"};
    const std::filesystem::path root = std::filesystem::path(QUILLON_SOURCE_DIR) / "build" / "bench_packets";
    for (const std::string& s : sizes) measure(s, root, runs, all_personal);
    return 0;
}
