// The reader screen on the benchmark packet: entering the largest area
// (sorted by subject) until its title scan is drawn, and one next-message
// move in the message view, on the small and the large packet.
//
//   reader_bench [small|large ...]   (default: small large)
//
// Packets are generated under build/bench_packets/<size> once and reused.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "compose/translation_tables.h"
#include "frame/config_record.h"
#include "frame/preferences.h"
#include "frame/reader_commands.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "platform/data_files.h"
#include "platform/dos_files.h"
#include "platform/headless_console.h"
#include "reader/reader_hooks.h"
#include "reader/reader_screen.h"
#include "reader/reader_sort.h"
#include "reader/text_renderer.h"
#include "support/bench_packet_generator.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace quillon;

struct Figures {
    long area_messages = 0;
    double enter_ms = 0;
    double next_ms = 0;
};

Figures measure(const std::string& size, const std::filesystem::path& root) {
    bench::BenchPacketShape shape = bench::benchPacketShape(size);
    std::filesystem::path dir = root / size;
    bench::BenchPacket pkt = bench::ensureBenchPacket(dir, shape);

    // Key bindings and settings of an ordinary installation; "x" marks the
    // time through the address book hook.
    std::filesystem::path home = root / (size + "-home");
    std::filesystem::create_directories(home);
    auto binding = [](char key, frame::ReaderCommand command) {
        return std::string{key, '\0', static_cast<char>(command)};
    };
    std::string kbd = binding('n', frame::ReaderCommand::NextMessage) + binding('q', frame::ReaderCommand::Quit) +
                      binding('x', frame::ReaderCommand::AdoptToAddressBook);
    platform::writeWholeFile((home / "READMSG.KBD").string(), kbd);
    std::filesystem::remove(home / "DEFAULT.INI");
    platform::setStartDirectory(home.string());
    frame::setConfigDefaults(frame::config());
    frame::resetPreferenceState();
    frame::setPreferenceDataDirectory(home.string());
    reader::installTextRenderer();
    // A fresh status file each run: every message unread.
    std::filesystem::remove(pkt.base + "XTI");
    if (msgbase::openPacket(pkt.base, msgbase::FAMILY_BLUEWAVE) != 0) {
        std::fprintf(stderr, "cannot open %s\n", pkt.base.c_str());
        std::exit(1);
    }
    msgbase::MailPacket& p = *msgbase::openedPacket();
    Figures f;
    msgbase::AreaRef ref = p.areaRecord(1);
    f.area_messages = p.messageCount(ref);

    // Entering: title scan on (the built-in preference), sorted by subject.
    auto& con = platform::installHeadless();
    Clock::time_point drawn{};
    reader::readerHooks().new_message_in_area = [&drawn](int) { drawn = Clock::now(); };
    con.type("E\x1b");
    Clock::time_point start = Clock::now();
    reader::readArea(1);
    f.enter_ms = std::chrono::duration<double, std::milli>(drawn - start).count();

    // Next-message moves in the message view: Enter, then many "n".
    const int moves = static_cast<int>(std::min<long>(1000, f.area_messages - 2));
    Clock::time_point first{}, last{};
    int marks = 0;
    reader::readerHooks().address_book = [&] {
        (marks++ == 0 ? first : last) = Clock::now();
    };
    con.type("\rx");
    con.type(std::string(static_cast<size_t>(moves), 'n'));
    con.type("xq\x1b");
    reader::readArea(1);
    f.next_ms = std::chrono::duration<double, std::milli>(last - first).count() / moves;
    msgbase::closePacket();
    reader::resetReaderHooks();
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> sizes;
    for (int i = 1; i < argc; ++i) sizes.emplace_back(argv[i]);
    if (sizes.empty()) sizes = {"small", "large"};
    std::filesystem::path root = std::filesystem::path(QUILLON_SOURCE_DIR) / "build" / "bench_packets";
    std::printf("%-6s %10s %14s %16s %14s\n", "size", "messages", "enter (ms)", "per message (us)",
                "next (ms)");
    for (const std::string& size : sizes) {
        Figures f = measure(size, root);
        std::printf("%-6s %10ld %14.1f %16.2f %14.3f\n", size.c_str(), f.area_messages, f.enter_ms,
                    1000.0 * f.enter_ms / std::max<long>(1, f.area_messages), f.next_ms);
    }
    return 0;
}
