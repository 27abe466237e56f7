// The reply store in the life of a zipped Blue Wave packet: opened with the
// packet, packed with its text files (and the old reply index for old
// doors) into the ".NEW" reply packet when the packet closes, and brought
// back when that reply packet is loaded at the next opening.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "msgbase/reply_store.h"
#include "packets/packet_open.h"
#include "packets/packets_inf.h"
#include "platform/fixed_text.h"
#include "support/packet_life.h"
#include "support/screen_fixture.h"

namespace quillon::packets {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::runCommand;
using testing::samplePacket;
using testing::shellWord;
using testing::writeFile;

// Tests run the whole opening and closing on a packet zipped into temporary directories. There is
// no TearDown, so each test has to close every packet it opens.
class ReplyStoreLifeTest : public ::testing::Test {
protected:
    void SetUp() override { testing::resetRecordingScreen(); }
    testing::RecordingConsole& con() { return dynamic_cast<testing::RecordingConsole&>(testing::headlessConsole()); }
    bool shown(const std::string& text) {
        for (const auto& s : con().shots)
            if (s.find(text) != std::string::npos) return true;
        return false;
    }

    PacketSelection select() {
        PacketSelection sel;
        sel.browse_dir = home.packets().string() + "/";
        sel.file_name = "MYBBS.SU1";
        PacketsInf inf;
        // The packet's record goes along when the index in the data directory already has one;
        // otherwise sel.record keeps its defaults. find gives 0 for no record, so k is tested
        // before the read.
        if (inf.openExisting(home.data().string() + "/"))
            if (int k = inf.find(sel.file_name)) sel.record = *inf.read(k);
        return sel;
    }

    // Stores a reply as the composer does: its text file in the Reply work
    // path, then the record.
    void storeReply(const std::string& to, const std::string& subject, const std::string& text_file) {
        // A failed ASSERT here leaves only this helper; the test itself goes on.
        ASSERT_TRUE(testing::storeTestReply(home.replyWork(), {"John Doe", to, subject, "LOCAL", text_file}));
    }

    // The names an archive holds, sorted.
    static std::vector<std::string> members(const fs::path& archive) {
        testing::TempDir out;
        return testing::zipMembers(archive, out.path());
    }
    // Gives the contents of one member, or an empty string if the archive lacks it, so the
    // caller's comparison fails instead of the reading. The name enters the shell line unquoted
    // and must be a plain one.
    static std::string member(const fs::path& archive, const std::string& name) {
        testing::TempDir out;
        runCommand("cd " + shellWord(out.path().string()) + " && unzip -q -o " + shellWord(archive.string()) +
                   " " + name);
        return fs::exists(out / name) ? readFile(out / name) : std::string();
    }

    testing::PacketHome home;
};

TEST_F(ReplyStoreLifeTest, ClosingPacksTheStoreItsTextsAndTheOldDoorsIndex) {
    struct Case {
        uint8_t version;
        std::vector<std::string> packed;
    } cases[] = {
        {2, {"00001.MSG", "00002.MSG", "MYBBS.UPI", "MYBBS.UPL"}},
        {3, {"00001.MSG", "00002.MSG", "MYBBS.UPL"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.version));
        // The reply packet of the case before would make the opening ask whether to load it, and
        // no key is queued for that; it would also satisfy the exists check below.
        fs::remove(home.replies() / "MYBBS.NEW");
        testing::BlueWaveBuilder b = samplePacket();
        b.header.version = c.version;
        home.zipPacket(b, "MYBBS.SU1");
        ASSERT_TRUE(beginPacket(select()));
        ASSERT_TRUE(openPacketState().replies_open);
        ASSERT_TRUE(msgbase::openedPacket()->reply_store_open);
        storeReply("Ann", "Hello", "00001.MSG");
        storeReply("Bob", "Again", "00002.MSG");
        closeOpenedPacket();

        const fs::path sent = home.replies() / "MYBBS.NEW";
        ASSERT_TRUE(fs::exists(sent));
        EXPECT_EQ(members(sent), c.packed);
        const std::string upl = member(sent, "MYBBS.UPL");
        // A 256-byte header and one 320-byte record per reply: 256 + 2 * 320 = 896. Within a
        // record the addressee is at 36 and the text file name at 164, so Bob's file name is at
        // 256 + 320 + 164 = 740.
        ASSERT_EQ(upl.size(), 256u + 2 * 320);
        EXPECT_EQ(fieldText(upl.data() + 256 + 36, 36), "Ann");
        EXPECT_EQ(fieldText(upl.data() + 256 + 320 + 164, 13), "00002.MSG");
        EXPECT_EQ(member(sent, "00002.MSG"), "Text to Bob\r\n");
        if (c.version < 3) {
            // The old index has sizes of its own, 55 + 2 * 184 = 423 bytes, and goes along for
            // version 2 but not for version 3.
            EXPECT_EQ(member(sent, "MYBBS.UPI").size(), 55u + 2 * 184);
        }
        // The work directories are emptied once the reply packet is built.
        EXPECT_TRUE(fs::is_empty(home.replyWork()));
    }
}

TEST_F(ReplyStoreLifeTest, LoadingTheReplyPacketBringsTheRepliesBack) {
    home.zipPacket(samplePacket(), "MYBBS.SU1");
    ASSERT_TRUE(beginPacket(select()));
    storeReply("Ann", "Hello", "00001.MSG");
    storeReply("Bob", "Again", "00002.MSG");
    closeOpenedPacket();
    ASSERT_TRUE(fs::exists(home.replies() / "MYBBS.NEW"));

    con().type("l");  // load the old reply packet
    ASSERT_TRUE(beginPacket(select()));
    msgbase::MailPacket* p = msgbase::openedPacket();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->reply_store_open);
    ASSERT_EQ(p->info.reply_count, 2);
    // loadReply must come before replyView() and replyTextPath(), which speak of the loaded reply.
    ASSERT_TRUE(p->loadReply(2));
    EXPECT_EQ(fieldText(msgbase::replyView().addressee), "Bob");
    EXPECT_EQ(msgbase::replyTextPath(), (home.replyWork() / "00002.MSG").string());
    // Deleting reply 1 takes its text 00001.MSG along, while Bob's reply keeps the file name
    // 00002.MSG instead of being renumbered.
    ASSERT_TRUE(p->deleteReply(1));
    storeReply("Cid", "Third", "00003.MSG");
    closeOpenedPacket();
    EXPECT_EQ(members(home.replies() / "MYBBS.NEW"),
              (std::vector<std::string>{"00002.MSG", "00003.MSG", "MYBBS.UPL"}));
}

TEST_F(ReplyStoreLifeTest, ADamagedStoreInTheReplyPacketIsMendedAndTheUserTold) {
    home.zipPacket(samplePacket(), "MYBBS.SU1");
    {
        testing::TempDir staging;
        // 100 bytes cannot hold even the 256-byte header.
        writeFile(staging / "MYBBS.UPL", std::string(100, 'x'));
        ASSERT_EQ(runCommand("cd " + shellWord(staging.path().string()) + " && zip -q -j " +
                             shellWord((home.replies() / "MYBBS.NEW").string()) + " MYBBS.UPL"),
                  0);
    }
    con().type("l");  // load it
    con().type("x");  // the notice
    ASSERT_TRUE(beginPacket(select()));
    EXPECT_TRUE(shown("damaged header"));
    msgbase::MailPacket* p = msgbase::openedPacket();
    ASSERT_TRUE(p->reply_store_open);
    // Mending means starting again with no replies; the store is open and takes new ones.
    EXPECT_EQ(p->info.reply_count, 0);
    storeReply("Ann", "Hello", "00001.MSG");
    closeOpenedPacket();
    // One header and one record, 576 bytes: the damaged bytes add nothing to the size.
    EXPECT_EQ(member(home.replies() / "MYBBS.NEW", "MYBBS.UPL").size(), 256u + 320);
}

}  // namespace
}  // namespace quillon::packets
