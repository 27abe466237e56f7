// A zipped OMEN packet through the packet's life as the program is wired:
// unpacked with the real unzip, recognised by its message file, imported,
// answered and closed into the return packet, whose replies come back when
// it is loaded again.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/wiring.h"
#include "frame/config_record.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "packets/omen/omen_packet.h"
#include "packets/packet_open.h"
#include "platform/fixed_text.h"
#include "support/omen_builder.h"
#include "support/packet_life.h"
#include "support/screen_fixture.h"

namespace quillon::packets {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::runCommand;
using testing::shellWord;

// Drives whole visits to an OMEN packet through the wired program: a built packet is zipped into
// the packet folder, opened with beginPacket, answered in the reply folder and closed with
// closeOpenedPacket, which writes the return packet. The temporary folders belong to the fixture,
// but the open packet, its state and the configuration are global, so SetUp wires them anew and
// TearDown closes what a test left open. Replies can be stored only between opening and closing,
// and a later opening finds the return packet that an earlier closing left behind.
class OmenPacketLifeTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::resetRecordingScreen();
        app::wireProgram();
        setFieldText(frame::config().user_name, "John Doe");
    }
    void TearDown() override {
        // A test that failed half way still has its packet open, while one that closed it itself
        // must not close it twice; the check serves both.
        if (openPacketState().is_open) closeOpenedPacket();
        msgbase::theOpenPacket().end();
    }
    PacketSelection select(const std::string& file_name) {
        PacketSelection sel;
        sel.browse_dir = home.packets().string() + "/";
        sel.file_name = file_name;
        return sel;
    }
    void zip(const testing::OmenBuilder& b, const std::string& file_name) {
        std::vector<std::pair<std::string, std::string>> files;
        for (const auto& [name, bytes] : b.files()) files.push_back({name, bytes});
        home.zipFiles(files, file_name);
    }
    // A member that is not in the archive gives an empty string, the same as an empty member, so
    // callers compare against text that is not empty.
    static std::string member(const fs::path& archive, const std::string& name) {
        testing::TempDir out;
        runCommand("cd " + shellWord(out.path().string()) + " && unzip -q -o " + shellWord(archive.string()) +
                   " " + name);
        return fs::exists(out / name) ? readFile(out / name) : std::string();
    }
    testing::PacketHome home;
};

// Message 5 is for everyone and message 6 for the configured user, which is where the later counts
// of two messages and one personal message come from.
testing::OmenBuilder samplePacket() {
    testing::OmenBuilder b("AB");
    b.bbs("Omen BBS").sysop("Sam Sysop").board(1, "General").board(2, "Chat").bulletin("News\r\n");
    b.message({.number = 5, .board = "1", .to = "ALL", .subject = "Hello", .lines = {"Hello all."}});
    b.message({.number = 6, .board = "2", .to = "JOHN DOE", .subject = "For you", .lines = {"Just you."}});
    return b;
}

TEST_F(OmenPacketLifeTest, AZippedPacketOpensFromThePacketList) {
    zip(samplePacket(), "OMENAB.MO1");
    ASSERT_TRUE(beginPacket(select("OMENAB.MO1")));
    const OpenPacketState& st = openPacketState();
    EXPECT_EQ(msgbase::theOpenPacket().family(), msgbase::FAMILY_OMEN);
    EXPECT_EQ(formatName(), "OMEN");
    EXPECT_EQ(st.omen_board, "AB");
    EXPECT_EQ(msgbase::theOpenPacket().identifier(), "RETURNAB");
    EXPECT_EQ(st.reply_extension, ".ZIP");
    EXPECT_EQ(st.reply_packet_path, (home.replies() / "RETURNAB.ZIP").string());
    EXPECT_EQ(st.messages, 2u);
    // "JOHN DOE" in the packet counts as the configured "John Doe", because names are compared
    // without regard to case.
    EXPECT_EQ(st.personal, 1u);
    const std::string inf = readFile(home.data() / "AB.INF");
    // A header of 1230 bytes and one record of 80 bytes for each of the two boards, 1390 bytes
    // together.
    ASSERT_EQ(inf.size(), 1230u + 2 * 80);
    // Without the cast a signed char would hold -3 here and never equal 0xFD.
    EXPECT_EQ(uint8_t(inf[0]), 0xFD);
    EXPECT_EQ(inf[75], 1);
    EXPECT_EQ(fieldText(inf.data() + 76, 43), "John Doe");
    // The status file is named after the packet.
    EXPECT_TRUE(fs::exists(home.work() / "OMENAB.XTI"));
    // No host information file under the identifier.
    EXPECT_FALSE(fs::exists(home.data() / "RETURNAB.INF"));

    msgbase::MailPacket& p = *msgbase::openedPacket();
    ASSERT_EQ(p.bulletins().size(), 1u);
    // Areas and messages count from 1 within their own list: message 1 of area 2 is packet message
    // 6. Selecting, loading and formatting must come in this order before textLine has anything to
    // give.
    ASSERT_TRUE(p.selectArea(p.areaRecord(2)));
    ASSERT_TRUE(p.loadMessage(1));
    EXPECT_EQ(fieldText(msgbase::currentHeader().subject), "For you");
    ASSERT_TRUE(p.formatText());
    EXPECT_EQ(p.textLine(1), "Just you.");
}

TEST_F(OmenPacketLifeTest, ClosingPacksTheReplyHeaderFileAndOneTextPerReply) {
    zip(samplePacket(), "OMENAB.MO1");
    ASSERT_TRUE(beginPacket(select("OMENAB.MO1")));
    // The replies below are added to the store that the opening created, so the test stops here if
    // it is not open.
    ASSERT_TRUE(msgbase::openedPacket()->reply_store_open);
    EXPECT_TRUE(fs::exists(home.replyWork() / "OMENAB.UPL"));
    ASSERT_TRUE(testing::storeTestReply(home.replyWork(), {"John Doe", "Sam Sysop", "Re: Hello", "1", "00001.MSG"}));
    ASSERT_TRUE(testing::storeTestReply(home.replyWork(), {"John Doe", "Ann", "Chat", "2", "00002.MSG"}));
    closeOpenedPacket();

    const fs::path sent = home.replies() / "RETURNAB.zip";
    ASSERT_TRUE(fs::exists(sent));
    testing::TempDir out;
    EXPECT_EQ(testing::zipMembers(sent, out.path()),
              (std::vector<std::string>{"HEADERAB.BBS", "MSGAB00.TXT", "MSGAB01.TXT"}));
    const std::string header = member(sent, "HEADERAB.BBS");
    // One header record of 150 bytes per reply, in the order the replies were stored; the second
    // begins at byte 150.
    ASSERT_EQ(header.size(), 2u * 150);
    EXPECT_EQ(header[0], 0x01);
    EXPECT_EQ(header[1], 1);
    // Byte 5 holds the length of the name that starts at byte 6, here 9 for "Sam Sysop".
    EXPECT_EQ(std::string(header.data() + 6, size_t(header[5])), "Sam Sysop");
    EXPECT_EQ(header[150 + 1], 2);
    EXPECT_EQ(member(sent, "MSGAB00.TXT"), "Text to Sam Sysop\r\n");
    EXPECT_EQ(member(sent, "MSGAB01.TXT"), "Text to Ann\r\n");
    // Closing clears the reply work folder, so the archive is the one place the replies remain
    // until the next visit.
    EXPECT_TRUE(fs::is_empty(home.replyWork()));
}

TEST_F(OmenPacketLifeTest, LoadingTheReturnPacketBringsTheRepliesBack) {
    zip(samplePacket(), "OMENAB.MO1");
    ASSERT_TRUE(beginPacket(select("OMENAB.MO1")));
    ASSERT_TRUE(testing::storeTestReply(home.replyWork(), {"John Doe", "Sam Sysop", "Re: Hello", "1", "00001.MSG"}));
    ASSERT_TRUE(testing::storeTestReply(home.replyWork(), {"John Doe", "Ann", "Chat", "2", "00002.MSG"}));
    closeOpenedPacket();
    ASSERT_TRUE(fs::exists(home.replies() / "RETURNAB.zip"));

    // The answer is queued before the opening, because the question about the waiting return
    // packet is asked inside beginPacket.
    testing::headlessConsole().type("l");  // load the old reply packet
    ASSERT_TRUE(beginPacket(select("OMENAB.MO1")));
    msgbase::MailPacket* p = msgbase::openedPacket();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->info.reply_count, 2);
    ASSERT_TRUE(p->loadReply(2));
    EXPECT_EQ(fieldText(msgbase::replyView().addressee), "Ann");
    EXPECT_EQ(fieldText(msgbase::replyView().area_tag), "2");
    EXPECT_EQ(fieldText(msgbase::replyView().from), "John Doe");
    // The reply comes back under a newly given name with six digits; it was stored as 00002.MSG.
    EXPECT_EQ(fieldText(msgbase::replyView().text_file), "000002.MSG");
    EXPECT_EQ(readFile(home.replyWork() / "000002.MSG"), "Text to Ann\r\n");
    // The header file is needed only to rebuild the replies and does not stay among the work
    // files.
    EXPECT_FALSE(fs::exists(home.replyWork() / "HEADERAB.BBS"));
}

}  // namespace
}  // namespace quillon::packets
