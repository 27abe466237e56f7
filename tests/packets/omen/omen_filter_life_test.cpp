// The OMEN filter lists in a packet's life as the program is wired: edited
// from the offline configuration of a zipped OMEN packet, they travel in
// the return packet and stay in the board data file for the next visit.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/wiring.h"
#include "frame/config_record.h"
#include "msgbase/open_packet.h"
#include "packets/packet_menu.h"
#include "packets/packet_open.h"
#include "platform/fixed_text.h"
#include "reader/omen_filter_lists.h"
#include "support/omen_builder.h"
#include "support/packet_life.h"
#include "support/screen_fixture.h"

namespace quillon::packets {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::runCommand;
using testing::shellWord;

constexpr uint8_t kDown = 0x50;

class OmenFilterLifeTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::resetRecordingScreen();
        app::wireProgram();
        setFieldText(frame::config().user_name, "John Doe");
        testing::OmenBuilder b("AB");
        b.bbs("Omen BBS").sysop("Sam Sysop").board(1, "General");
        b.message({.number = 5, .board = "1", .to = "ALL", .subject = "Hello", .lines = {"Hello all."}});
        std::vector<std::pair<std::string, std::string>> files;
        for (const auto& [name, bytes] : b.files()) files.push_back({name, bytes});
        home.zipFiles(files, "OMENAB.MO1");
    }
    void TearDown() override {
        if (openPacketState().is_open) closeOpenedPacket();
        msgbase::theOpenPacket().end();
    }
    bool open() {
        PacketSelection sel;
        sel.browse_dir = home.packets().string() + "/";
        sel.file_name = "OMENAB.MO1";
        return beginPacket(sel);
    }
    static std::string member(const fs::path& archive, const std::string& name) {
        testing::TempDir out;
        runCommand("cd " + shellWord(out.path().string()) + " && unzip -q -o " + shellWord(archive.string()) +
                   " " + name);
        return fs::exists(out / name) ? readFile(out / name) : std::string();
    }
    testing::PacketHome home;
};

TEST_F(OmenFilterLifeTest, AnEditedTrashListTravelsInTheReturnPacketAndComesBackNextTime) {
    ASSERT_TRUE(open());
    EXPECT_EQ(reader::omenBoardId(), "AB");
    // The third item of the filter menu, one entry, Escape twice.
    testing::headlessConsole().extended(kDown).extended(kDown).type("\r").type("JUNK MAIL\x1b").type("\x1b");
    packetMenuHooks().offline_configuration();
    EXPECT_TRUE(msgbase::openedPacket()->offline_config_changed);
    closeOpenedPacket();

    // No reply was written: the list alone makes the return packet.
    const fs::path sent = home.replies() / "RETURNAB.zip";
    ASSERT_TRUE(fs::exists(sent));
    EXPECT_EQ(member(sent, "TRASHAB.PST"), "JUNK MAIL\r\n");
    const std::string data = readFile(home.data() / "AB.DAT");
    ASSERT_EQ(data.size(), 18250u);
    EXPECT_EQ(data.substr(14600, 10), std::string("JUNK MAIL\0", 10));

    // Next time (the return packet left waiting) the list comes from the
    // board data file.
    testing::headlessConsole().type("n");
    ASSERT_TRUE(open());
    EXPECT_FALSE(fs::exists(home.replyWork() / "TRASHAB.PST"));
    const std::vector<reader::FilterEntry> trash =
        reader::loadFilterList(reader::FilterList::Trash, "AB", reader::filterListPlaces());
    EXPECT_EQ(std::string(trash[0].text.data()), "JUNK MAIL");
}

}  // namespace
}  // namespace quillon::packets
