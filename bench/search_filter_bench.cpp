// The search filter on the benchmark packet: every message of every area
// searched for a word that no message holds (so every message is loaded,
// formatted and scanned to its end, and every one is hidden and shown
// again), on the small and the large packet.
//
//   search_filter_bench [small|large ...]   (default: small large)
//
// Packets are generated under build/bench_packets/<size> once and reused.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/config_record.h"
#include "frame/preferences.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "platform/data_files.h"
#include "reader/reader_hooks.h"
#include "reader/search_filter.h"
#include "reader/text_renderer.h"
#include "support/bench_packet_generator.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace quillon;

struct Figures {
    long messages = 0;
    double search_ms = 0;
};

Figures measure(const std::string& size, const std::filesystem::path& root) {
    bench::BenchPacketShape shape = bench::benchPacketShape(size);
    bench::BenchPacket pkt = bench::ensureBenchPacket(root / size, shape);
    std::filesystem::path home = root / (size + "-home");
    std::filesystem::create_directories(home);
    std::filesystem::remove(home / "DEFAULT.INI");
    platform::setStartDirectory(home.string());
    frame::setConfigDefaults(frame::config());
    frame::resetPreferenceState();
    frame::setPreferenceDataDirectory(home.string());
    reader::installTextRenderer();
    if (msgbase::openPacket(pkt.base, msgbase::FAMILY_BLUEWAVE) != 0) {
        std::fprintf(stderr, "cannot open %s\n", pkt.base.c_str());
        std::exit(1);
    }
    msgbase::MailPacket& p = *msgbase::openedPacket();
    const std::vector<reader::SearchWord> words = {{"Xylophonist", ""}};
    Figures f;
    Clock::time_point start = Clock::now();
    for (int area = 1; area <= p.info.area_count; ++area) {
        if (!p.selectArea(p.areaRecord(area))) continue;
        reader::readerPlace() = reader::ReaderPlace{area, 1};
        f.messages += p.messageCount(p.areaRecord(area));
        if (reader::applySearchFilter(p, words, 1, false) != 0) {
            std::fprintf(stderr, "the word was found in area %d\n", area);
            std::exit(1);
        }
    }
    f.search_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    msgbase::closePacket();
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> sizes;
    for (int i = 1; i < argc; ++i) sizes.emplace_back(argv[i]);
    if (sizes.empty()) sizes = {"small", "large"};
    std::filesystem::path root = std::filesystem::path(QUILLON_SOURCE_DIR) / "build" / "bench_packets";
    std::printf("%-6s %10s %12s %18s\n", "size", "messages", "search (ms)", "per message (us)");
    for (const std::string& size : sizes) {
        Figures f = measure(size, root);
        std::printf("%-6s %10ld %12.1f %18.2f\n", size.c_str(), f.messages, f.search_ms,
                    1000.0 * f.search_ms / static_cast<double>(std::max<long>(1, f.messages)));
    }
    return 0;
}
