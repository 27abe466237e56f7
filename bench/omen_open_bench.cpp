// Opening a generated OMEN packet: the reader's own work from the unpacked
// packet to the open packet (the message file split into MSGS.IDX, MSGS.DAT
// and MSGS.MIX, the board list into the host information file, then the
// status file made afresh), and the peak memory of doing it, for packets of
// 5,000, 10,000 and 20,000 messages, on the shared driver
// (support/opening_bench.h).
//
//   omen_open_bench [--messages N,N,...] [--runs R] [--dir DIR]
//
// The packets are generated under DIR (default: omen-bench-packets beside
// the program) with the OMEN fixture builder: 40 boards with long board
// names, the messages board by board as a door writes them (every 20th to
// the user, every 7th private), texts of 12 lines, a bulletin.

#include <filesystem>
#include <string>

#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "packets/omen/omen_packet.h"
#include "support/omen_builder.h"
#include "support/opening_bench.h"

using namespace quillon;
namespace fs = std::filesystem;

namespace {

constexpr int kAreas = 40;

packets::OmenSettings g_settings;
std::unique_ptr<msgbase::MailPacket> makePacket() { return std::make_unique<packets::OmenPacket>(g_settings); }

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

}  // namespace

int main(int argc, char** argv) {
    bench::OpeningBench b;
    b.program = "omen_open_bench";
    b.packets_dir = "omen-bench-packets";
    b.packet_file = "NEWMSGBN.TXT";
    b.file_label = "message file";
    b.family = msgbase::FAMILY_OMEN;
    b.factory = makePacket;
    b.make = ensurePacket;
    b.prepare = [](const fs::path& dir, const fs::path& work, const fs::path& data) {
        for (const auto& e : fs::directory_iterator(dir))
            if (e.is_regular_file()) fs::copy_file(e.path(), work / e.path().filename());
        g_settings.data_dir = data.string() + "/";
        g_settings.board_id = "BN";
        g_settings.user_name = "John Doe";
        msgbase::OpenRequest request;
        request.base_path = work.string() + "/OMENBN.";
        request.family = msgbase::FAMILY_OMEN;
        request.identifier = "OMENBN";
        return request;
    };
    return bench::runOpeningBench(argc, argv, b);
}
