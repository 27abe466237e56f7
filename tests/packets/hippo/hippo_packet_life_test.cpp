// A zipped Hippo packet through the packet's life as the program is wired:
// unpacked with the real unzip, recognised, imported, answered and closed
// into a reply packet; and a packet kept unpacked, closed and opened again
// from its stored files.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/wiring.h"
#include "frame/config_record.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "msgbase/status_file.h"
#include "packets/hippo/hippo_packet.h"
#include "packets/packet_open.h"
#include "packets/packets_inf.h"
#include "packets/unpacked_index.h"
#include "platform/fixed_text.h"
#include "support/hippo_builder.h"
#include "support/packet_life.h"
#include "support/screen_fixture.h"

namespace quillon::packets {
namespace {

namespace fs = std::filesystem;
using testing::readFile;

// Builds the packet that the tests below count on: two areas, two messages in General and one
// bulletin. The first message goes to John Doe and the second to All, which is why the test below
// expects 2 messages, 1 personal one and 1 bulletin.
testing::HippoBuilder board() {
    testing::HippoBuilder b("MYHIPPO");
    testing::HippoInfo info;
    info.areas = {{"General", "", "MEMBER, WRITE"}, {"Netmail", "MAIL, NET", "MEMBER, WRITE"}};
    b.info(info);
    testing::HippoMessage m;
    m.area = "General";
    m.number = 10;
    m.to = "John Doe";
    m.subject = "Welcome";
    m.lines = {"Hello John."};
    b.message(m);
    // m is used again, so the second message keeps the area General and the text line of the
    // first; just its number, addressee and subject differ.
    m.number = 11;
    m.to = "All";
    m.subject = "News";
    b.message(m);
    b.bulletin({"Bulletin one"});
    return b;
}

class HippoPacketLifeTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::resetRecordingScreen();
        // The same name as the addressee of message 10 in board(); the personal count of 1 rests
        // on the two being equal.
        setFieldText(frame::config().user_name, "John Doe");
        app::wireProgram();
    }
    void TearDown() override {
        // A test that stops at a failed ASSERT, or ends on a reopened packet, leaves the packet
        // open. It is closed here before the message base is ended, so that the next test starts
        // without it.
        if (openPacketState().is_open) closeOpenedPacket();
        msgbase::theOpenPacket().end();
    }
    // The record is left at its default, so beginPacket gets just a directory and a file name. A
    // test that wants to open from a stored record sets sel.record itself.
    PacketSelection select(const std::string& file_name) {
        PacketSelection sel;
        sel.browse_dir = home.packets().string() + "/";
        sel.file_name = file_name;
        return sel;
    }
    std::vector<PacketRecord> records() {
        PacketsInf inf;
        // A record file that cannot be opened gives an empty list, so the caller's check on the
        // size fails instead of the read.
        if (!inf.openExisting(home.data().string() + "/")) return {};
        return inf.readAll();
    }
    testing::PacketHome home;
};

TEST_F(HippoPacketLifeTest, AZippedPacketIsReadAnsweredAndClosedIntoItsReplyPacket) {
    board().zip(home.packets(), "HP1");
    ASSERT_TRUE(beginPacket(select("MYHIPPO.HP1")));
    EXPECT_EQ(msgbase::theOpenPacket().family(), msgbase::FAMILY_HIPPO);
    EXPECT_EQ(formatName(), "Hippo");
    EXPECT_EQ(openPacketState().reply_extension, ".HRA");
    EXPECT_EQ(openPacketState().messages, 2u);
    EXPECT_EQ(openPacketState().personal, 1u);
    msgbase::MailPacket& p = *msgbase::openedPacket();
    EXPECT_EQ(p.bulletins().size(), 1u);
    EXPECT_EQ(p.info.area_count, 2);
    ASSERT_TRUE(p.selectArea(p.areaRecord(1)));
    // Messages are loaded by their place in the area, counted from 1, not by their number in the
    // packet: place 1 is message number 10.
    ASSERT_TRUE(p.loadMessage(1));
    EXPECT_EQ(fieldText(msgbase::currentHeader().subject), "Welcome");
    ASSERT_TRUE(p.formatText());
    EXPECT_EQ(p.textLine(1), "Hello John.");

    // The reply names its area by the number 1. The reply packet's command file must carry the
    // title instead, so closing has to look up area 1 and write "Area: General".
    ASSERT_TRUE(testing::storeTestReply(home.replyWork(), {"John Doe", "Sam Sysop", "Thanks", "1", "MYHIPPO1.MSG"}));
    closeOpenedPacket();
    const fs::path hra = home.replies() / "MYHIPPO.HRA";
    ASSERT_TRUE(fs::exists(hra));
    const fs::path out = home.root() / "out";
    fs::create_directories(out);
    EXPECT_EQ(testing::zipMembers(hra, out), (std::vector<std::string>{"MYHIPPO.HR"}));
    EXPECT_EQ(readFile(out / "MYHIPPO.HR"),
              "Command: Post\nArea: General\nSubject: Thanks\nTo: Sam Sysop\nLines: 1\nText to Sam Sysop\n");

    // Opened again: the old reply packet loads back into the store.
    testing::headlessConsole().type("l");
    ASSERT_TRUE(beginPacket(select("MYHIPPO.HP1")));
    msgbase::MailPacket& again = *msgbase::openedPacket();
    ASSERT_EQ(again.info.reply_count, 1);
    ASSERT_TRUE(again.loadReply(1));
    EXPECT_EQ(fieldText(msgbase::replyView().addressee), "Sam Sysop");
    EXPECT_EQ(fieldText(msgbase::replyView().area_tag), "1");
    // The reloaded text gets a name of its own, 00001.MSG instead of MYHIPPO1.MSG, and its line
    // ends in CR LF although the command file in the reply packet has a bare LF.
    EXPECT_EQ(readFile(home.replyWork() / "00001.MSG"), "Text to Sam Sysop\r\n");
}

TEST_F(HippoPacketLifeTest, AKeptUnpackedPacketClosedWithMoveKeepsItsRecordAndReopensWithItsMarks) {
    frame::config().packet_flags |= frame::PF_KEEP_UNPACKED | frame::PF_KEEP_PACKED;
    // The record file starts out empty, so the one record found after the close is the one made
    // for this packet.
    testing::writeFile(home.data() / "PACKETS.INF", "");
    board().zip(home.packets(), "HP1");
    ASSERT_TRUE(beginPacket(select("MYHIPPO.HP1")));
    // The pointer form of the cast gives null for a packet of another family, so the test can
    // report it instead of ending on an exception.
    auto* hippo = dynamic_cast<HippoPacket*>(msgbase::openedPacket());
    ASSERT_NE(hippo, nullptr);
    EXPECT_TRUE(hippo->keptUnpacked());
    ASSERT_TRUE(hippo->selectArea(hippo->areaRecord(1)));
    // Just the second message is marked. After reopening, message 2 must have the mark and message
    // 1 must not, which shows that marks come back to the right place.
    ASSERT_TRUE(hippo->writeStatus(2, msgbase::ST_READ));
    // The choice has to be set while the packet is still open, since closeOpenedPacket acts on it.
    openPacketState().choices.move = true;
    closeOpenedPacket();

    // The archive went to the old packets; the record stays, kept unpacked.
    EXPECT_FALSE(fs::exists(home.packets() / "MYHIPPO.HP1"));
    EXPECT_TRUE(fs::exists(home.oldPackets() / "MYHIPPO.HP1"));
    const std::vector<PacketRecord> kept = records();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(recordFileName(kept[0]), "MYHIPPO.HP1");
    EXPECT_EQ(kept[0].kept_unpacked, 1);
    // 0 is the number that the first kept packet of an identifier gets; the index read below must
    // list files under the same number.
    EXPECT_EQ(uint16_t(kept[0].stored_number), 0);
    EXPECT_EQ(kept[0].family, msgbase::FAMILY_HIPPO);
    auto index = readUnpackedIndex(home.unpacked().string() + "/", "MYHIPPO");
    ASSERT_TRUE(index);
    EXPECT_TRUE(indexHasStoredNumber(*index, 0));

    // Reopened from its record, without the archive: the mark is there.
    PacketSelection sel = select("MYHIPPO.HP1");
    // The archive is no longer in the browse directory, so the record is what leads beginPacket to
    // the stored files.
    sel.record = kept[0];
    ASSERT_TRUE(beginPacket(sel));
    msgbase::MailPacket& p = *msgbase::openedPacket();
    ASSERT_TRUE(p.selectArea(p.areaRecord(1)));
    EXPECT_NE(p.readStatus(2) & msgbase::ST_READ, 0);
    EXPECT_EQ(p.readStatus(1) & msgbase::ST_READ, 0);
    ASSERT_TRUE(p.loadMessage(2));
    EXPECT_EQ(fieldText(msgbase::currentHeader().subject), "News");
}

TEST_F(HippoPacketLifeTest, DeletingAKeptUnpackedPacketRemovesItsStoredFiles) {
    frame::config().packet_flags |= frame::PF_KEEP_UNPACKED;
    // The complement clears this one flag and leaves the others as they are. With the packed copy
    // not kept and delete chosen, neither the archive nor the stored files may remain.
    frame::config().packet_flags &= uint16_t(~frame::PF_KEEP_PACKED);
    board().zip(home.packets(), "HP1");
    ASSERT_TRUE(beginPacket(select("MYHIPPO.HP1")));
    openPacketState().choices.delete_packet = true;
    closeOpenedPacket();
    EXPECT_FALSE(fs::exists(home.packets() / "MYHIPPO.HP1"));
    auto index = readUnpackedIndex(home.unpacked().string() + "/", "MYHIPPO");
    EXPECT_TRUE(!index || index->empty());
    // The index file itself may stay behind, but nothing else. An empty directory passes as well,
    // since the loop then has nothing to check.
    for (const auto& e : fs::directory_iterator(home.unpacked()))
        EXPECT_EQ(e.path().filename().string(), "MYHIPPO.___");
}

}  // namespace
}  // namespace quillon::packets
