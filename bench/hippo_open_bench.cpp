// Opening a generated Hippo packet: the reader's own work from the command
// file to the open packet (the import into headers, texts, the index file
// and the area file, then the status file made afresh), and the peak
// memory of doing it, for packets of 5,000, 10,000 and 20,000 messages, on
// the shared driver (support/opening_bench.h).
//
//   hippo_open_bench [--messages N,N,...] [--runs R] [--dir DIR]
//
// The command files are generated under DIR (default: hippo-bench-packets
// beside the program) with the Hippo fixture builder: an "Info" block of
// 40 areas, the messages area by area as a door writes them (every 20th to
// the user), texts of 12 lines, a bulletin and a new-files list.

#include <filesystem>
#include <string>

#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "packets/hippo/hippo_packet.h"
#include "support/hippo_builder.h"
#include "support/opening_bench.h"

using namespace quillon;
namespace fs = std::filesystem;

namespace {

constexpr int kAreas = 40;

packets::HippoSettings g_settings;
std::unique_ptr<msgbase::MailPacket> makePacket() { return std::make_unique<packets::HippoPacket>(g_settings); }

// The command file of `messages` messages, made once.
void ensurePacket(const fs::path& dir, long messages) {
    if (fs::exists(dir / "BENCH.HD")) return;
    testing::HippoBuilder b("BENCH");
    testing::HippoInfo info;
    for (int a = 1; a <= kAreas; ++a) info.areas.push_back({"Area number " + std::to_string(a), "", "MEMBER, WRITE"});
    b.info(info);
    b.bulletin({"Welcome to the benchmark board.", "Enjoy."});
    b.newFiles({"BIG.ZIP  123456  A big file", "SMALL.ZIP  12  A small one"});
    for (long i = 0; i < messages; ++i) {
        testing::HippoMessage m;
        m.area = "Area number " + std::to_string(i * kAreas / messages + 1);
        m.number = uint32_t(i + 1);
        m.from = "Writer " + std::to_string(i % 97);
        m.to = i % 20 == 0 ? "John Doe" : "All";
        m.subject = "Subject of message " + std::to_string(i + 1);
        m.reply = i > 0 ? uint32_t(i) : 0;
        m.lines.clear();
        for (int l = 0; l < 12; ++l)
            m.lines.push_back("Line " + std::to_string(l + 1) +
                              " of a benchmark message, long enough to look like real text in an echo.");
        b.message(m);
    }
    fs::create_directories(dir);
    b.write(dir);
}

}  // namespace

int main(int argc, char** argv) {
    bench::OpeningBench b;
    b.program = "hippo_open_bench";
    b.packets_dir = "hippo-bench-packets";
    b.packet_file = "BENCH.HD";
    b.file_label = "command file";
    b.family = msgbase::FAMILY_HIPPO;
    b.factory = makePacket;
    b.make = ensurePacket;
    b.prepare = [](const fs::path& dir, const fs::path& work, const fs::path& data) {
        fs::copy_file(dir / "BENCH.HD", work / "BENCH.HD");
        g_settings.data_dir = data.string() + "/";
        g_settings.unpacked_dir = (dir / "unpacked").string() + "/";
        g_settings.your_name = "John Doe";
        msgbase::OpenRequest request;
        request.base_path = work.string() + "/BENCH.";
        request.family = msgbase::FAMILY_HIPPO;
        request.identifier = "BENCH";
        return request;
    };
    return bench::runOpeningBench(argc, argv, b);
}
