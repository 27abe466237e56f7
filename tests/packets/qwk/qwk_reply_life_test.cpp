// The replies of a zipped QWK packet through the packet's life as the
// program is wired: the old ".REP" of another system loaded into the
// outbound list, a damaged one refused and kept, and closing packing the
// reply file alone into the ".REP".

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/wiring.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "msgbase/reply_store.h"
#include "packets/packet_open.h"
#include "platform/fixed_text.h"
#include "support/packet_life.h"
#include "support/screen_fixture.h"

namespace quillon::packets {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::runCommand;
using testing::shellQuoted;
using testing::writeFile;

// Each test starts with the sample packet VISION3.QWK in its own set of directories and drives the
// opening and closing through process-wide state.
class QwkReplyLifeTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::resetRecordingScreen();
        app::wireProgram();
        fs::copy_file(testing::samplesDir() / "qwk" / "VISION3.QWK", home.packets() / "VISION3.QWK");
    }
    void TearDown() override {
        // A failed ASSERT leaves a test with its packet still open; closing it here keeps that
        // shared state from reaching the next test.
        if (openPacketState().is_open) closeOpenedPacket();
        msgbase::theOpenPacket().end();
    }
    // The cast to a reference throws std::bad_cast if some other console is installed.
    testing::RecordingConsole& con() { return dynamic_cast<testing::RecordingConsole&>(testing::headlessConsole()); }
    // Looks through all recorded screens, so a notice that was already dismissed is still found.
    bool shown(const std::string& text) {
        for (const auto& s : con().shots)
            if (s.find(text) != std::string::npos) return true;
        return false;
    }
    bool open() {
        PacketSelection sel;
        sel.browse_dir = home.packets().string() + "/";
        sel.file_name = "VISION3.QWK";
        return beginPacket(sel);
    }
    void storeReply(const std::string& to, const std::string& subject, const std::string& text_file) {
        ASSERT_TRUE(testing::storeTestReply(home.replyWork(), {"Test User", to, subject, "1", text_file}));
    }
    fs::path sent() const { return home.replies() / "VISION3.REP"; }
    // Unpacks the reply packet into a new directory that out_ keeps alive, so a test can read the
    // members' contents after this returns. Call it before using out_, which is null until then.
    std::vector<std::string> members() {
        out_ = std::make_unique<testing::TempDir>();
        return testing::zipMembers(sent(), out_->path());
    }

    testing::PacketHome home;
    std::unique_ptr<testing::TempDir> out_;
};

TEST_F(QwkReplyLifeTest, TheOldReplyPacketOfAnotherSystemLoadsAndGoesOutWithTheNewReply) {
    fs::copy_file(testing::samplesDir() / "qwk" / "VISION3.REP", sent());
    // Typed before the opening because beginPacket reads the key while it runs.
    con().type("l");  // load the old reply packet
    ASSERT_TRUE(open());
    msgbase::MailPacket* p = msgbase::openedPacket();
    ASSERT_TRUE(p->reply_store_open);
    ASSERT_EQ(p->info.reply_count, 1);
    ASSERT_TRUE(p->loadReply(1));
    EXPECT_EQ(fieldText(msgbase::replyView().addressee), "SysOp");
    EXPECT_EQ(fieldText(msgbase::replyView().subject), "Re: Welcome");
    EXPECT_EQ(fieldText(msgbase::replyView().area_tag), "1");
    EXPECT_EQ(readFile(msgbase::replyTextPath()), "Thanks for the welcome!\r\nGlad to be here.");
    storeReply("Sysop", "Another", "00002.MSG");
    closeOpenedPacket();

    ASSERT_EQ(members(), std::vector<std::string>{"VISION3.MSG"});
    const std::string msg = readFile(out_->path() / "VISION3.MSG");
    // One leading block, then a header block and one text block for each of the two replies: 1 + 2
    // * 2 = 5 blocks of 128 bytes. The message headers thus start at 128 and 384.
    ASSERT_EQ(msg.size(), 5u * 128);
    EXPECT_EQ(msg.substr(0, 8), "VISION3 ");
    // The packet's DOOR.ID does not allow mixed case in names.
    EXPECT_EQ(msg.substr(128 + 21, 25), "SYSOP                    ");
    EXPECT_EQ(msg.substr(128 + 71, 25), "Re: Welcome              ");
    // The CR LF pair is packed as the single byte E3 and the block is filled with spaces: 23 + 1 +
    // 16 characters of text leave 88 of 128.
    EXPECT_EQ(msg.substr(256, 128), "Thanks for the welcome!\xE3Glad to be here." + std::string(88, ' '));
    EXPECT_EQ(msg.substr(384 + 71, 25), "Another                  ");
    EXPECT_EQ(msg.substr(512, 16), "Text to Sysop\xE3  ");
    EXPECT_TRUE(fs::is_empty(home.replyWork()));
}

TEST_F(QwkReplyLifeTest, ATruncatedReplyPacketIsRefusedTheUserToldAndTheReplyPacketKept) {
    fs::copy_file(testing::samplesDir() / "qwk" / "TRUNCATED.REP", sent());
    const std::string before = readFile(sent());
    con().type("l");  // load it
    con().type("x");  // the notice
    ASSERT_TRUE(open());
    EXPECT_TRUE(shown("shorter than one block"));
    msgbase::MailPacket* p = msgbase::openedPacket();
    ASSERT_TRUE(p->reply_store_open);
    EXPECT_EQ(p->info.reply_count, 0);
    closeOpenedPacket();
    // A close with no replies can remove an earlier reply packet, so the bytes are compared after
    // the close, not just after the refusal.
    EXPECT_EQ(readFile(sent()), before);
}

TEST_F(QwkReplyLifeTest, ClosingWithEveryReplyDeletedLeavesNoReplyPacket) {
    ASSERT_TRUE(open());
    storeReply("Sysop", "Gone", "00001.MSG");
    // Replies are numbered from 1, so this empties the store again before the close.
    ASSERT_TRUE(msgbase::openedPacket()->deleteReply(1));
    closeOpenedPacket();
    EXPECT_FALSE(fs::exists(sent()));
    EXPECT_TRUE(fs::is_empty(home.replyWork()));
}

}  // namespace
}  // namespace quillon::packets
