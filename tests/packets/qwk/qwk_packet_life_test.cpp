// A zipped QWK packet through the packet's life as the program is wired:
// unpacked with the real unzip, recognised, imported, read and closed.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/wiring.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "packets/packet_open.h"
#include "packets/qwk/qwk_packet.h"
#include "platform/fixed_text.h"
#include "support/packet_life.h"
#include "support/qwk_builder.h"
#include "support/screen_fixture.h"

namespace quillon::packets {
namespace {

namespace fs = std::filesystem;
using testing::readFile;

// Opens packets by way of beginPacket, as a choice in the packet list does, in a home with its own
// packet, work, reply and data directories. The state of the open packet is shared by the program,
// so each test has to leave it closed.
class QwkPacketLifeTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::resetRecordingScreen();
        app::wireProgram();
    }
    void TearDown() override {
        // A failed ASSERT leaves a test early with its packet still open; it is closed here before
        // the shared object is ended, so the next test starts clean.
        if (openPacketState().is_open) closeOpenedPacket();
        msgbase::theOpenPacket().end();
    }
    PacketSelection select(const std::string& file_name) {
        PacketSelection sel;
        // The directory ends in a slash, so that the file name can follow it directly.
        sel.browse_dir = home.packets().string() + "/";
        sel.file_name = file_name;
        return sel;
    }
    testing::PacketHome home;
};

TEST_F(QwkPacketLifeTest, ARealZippedSampleOpensFromThePacketList) {
    // Works on a copy, so the sample itself stays out of reach of the test.
    fs::copy_file(testing::samplesDir() / "qwk" / "MULTICNF.QWK", home.packets() / "MULTICNF.QWK");
    ASSERT_TRUE(beginPacket(select("MULTICNF.QWK")));
    const OpenPacketState& st = openPacketState();
    EXPECT_EQ(msgbase::theOpenPacket().family(), msgbase::FAMILY_QWK);
    EXPECT_EQ(formatName(), "QWK");
    EXPECT_EQ(openArchiver(), ArchiverType::Zip);
    EXPECT_EQ(msgbase::theOpenPacket().identifier(), "MULTICNF");
    EXPECT_EQ(st.reply_extension, ".REP");
    EXPECT_EQ(st.reply_packet_path, (home.replies() / "MULTICNF.REP").string());
    EXPECT_EQ(st.messages, 3u);
    EXPECT_EQ(st.personal, 1u);
    // The host information file for reply-only mode: a QWK one.
    const std::string inf = readFile(home.data() / "MULTICNF.INF");
    // ASSERT and not EXPECT: the bytes read next exist only if the file is long enough.
    ASSERT_GE(inf.size(), 1230u);
    EXPECT_EQ(inf[0], 0);
    EXPECT_EQ(inf[75], 1);

    msgbase::MailPacket& p = *msgbase::openedPacket();
    // The order matters: the area is selected before a message number means anything, and the text
    // lines exist only once the loaded message has been formatted.
    ASSERT_TRUE(p.selectArea(p.areaRecord(2)));
    ASSERT_TRUE(p.loadMessage(2));
    EXPECT_EQ(fieldText(msgbase::currentHeader().subject), "Re: Hello");
    ASSERT_TRUE(p.formatText());
    EXPECT_EQ(p.textLine(2), "Replying in the same conference.");

    closeOpenedPacket();
    EXPECT_FALSE(openPacketState().is_open);
    EXPECT_EQ(msgbase::openedPacket(), nullptr);
    // Closing must leave the packet file itself in place.
    EXPECT_TRUE(fs::exists(home.packets() / "MULTICNF.QWK"));
}

TEST_F(QwkPacketLifeTest, ABuiltPacketZippedWithoutIndexFilesGetsThemBuilt) {
    testing::QwkBuilder b;
    b.bbsId("MYBBS").conference("1", "Chat");
    testing::QwkMessage m;
    m.conference = 1;
    m.to = "JOHN DOE";
    // The same message goes in twice, and the index files are left out so that opening the packet
    // has to build them.
    b.message(m).message(m).withIndexes(false);
    testing::TempDir staging;
    b.write(staging.path());
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& e : fs::directory_iterator(staging.path()))
        files.push_back({e.path().filename().string(), readFile(e.path())});
    home.zipFiles(files, "BOARD.QWK");
    ASSERT_TRUE(beginPacket(select("BOARD.QWK")));
    // The identifier comes from inside the packet, not from the file name BOARD.QWK.
    EXPECT_EQ(msgbase::theOpenPacket().identifier(), "MYBBS");
    EXPECT_EQ(openPacketState().messages, 2u);
    // Both messages are addressed to JOHN DOE, the user of the built packet, so both count as
    // personal.
    EXPECT_EQ(openPacketState().personal, 2u);
    // The index is named after the conference number in three digits: conference 1 gives 001.NDX.
    // It was not in the zip, so it must have been made on opening.
    EXPECT_TRUE(fs::exists(home.work() / "001.NDX"));
    // Named after the packet file.
    EXPECT_TRUE(fs::exists(home.data() / "BOARD.INF"));
}

}  // namespace
}  // namespace quillon::packets
