// The renderer behind the packet operations formatText, textLine,
// formatReplyText and replyTextLine, on Blue Wave packets the builder writes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/config_record.h"
#include "frame/preferences.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "msgbase/reply_store.h"
#include "platform/console.h"
#include "platform/fixed_text.h"
#include "reader/text_renderer.h"
#include "support/bluewave_builder.h"
#include "support/test_paths.h"

namespace quillon::reader {
namespace {

using testing::BlueWaveBuilder;
using testing::TempDir;

// The tests run the whole path from a packet on disk to display lines: the builder writes it,
// open() opens it and selects its area, loadMessage picks a message, and formatText fills the line
// table that textLine then reads. Configuration, preferences and render options are process-wide,
// so SetUp saves or resets them and TearDown puts them back; otherwise one test's margins or
// toggles would change the lines another test expects.
class RendererPacketTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The copies are taken before the first change. setReformatMode also writes to the
        // configuration, as justify_mode, so it has to run after this line for TearDown to undo
        // it.
        saved_config_ = frame::config();
        saved_prefs_ = frame::effectivePreferences();
        frame::config().left_margin = 1;
        frame::config().right_margin = 0;
        setReformatMode(0);
        renderOptions() = RenderOptions{};
        // With the margins above, 80 columns give a text width of 79, which ReplyText relies on
        // when 85 letters wrap into 79 and 6.
        platform::video().resize(80, 25);
        installTextRenderer();
    }
    void TearDown() override {
        // The packet is closed while its directory still exists: dir_ is a member, and members are
        // destroyed after TearDown has run.
        msgbase::closePacket();
        frame::config() = saved_config_;
        frame::effectivePreferences() = saved_prefs_;
        renderOptions() = RenderOptions{};
        msgbase::theOpenPacket().end();
        msgbase::theOpenPacket().settings().reply_work_dir.clear();
    }
    // The checks are EXPECT because the function returns a reference; the ASSERT macros return
    // without a value and compile only in functions that return void.
    msgbase::MailPacket& open(const BlueWaveBuilder& b) {
        std::string base = b.write(dir_.path());
        EXPECT_EQ(msgbase::openPacket(base, msgbase::FAMILY_BLUEWAVE), 0);
        msgbase::MailPacket* p = msgbase::openedPacket();
        EXPECT_NE(p, nullptr);
        msgbase::AreaRef area = p->areaRecord(1);
        EXPECT_TRUE(p->selectArea(area));
        return *p;
    }
    static std::vector<std::string> lines(msgbase::MailPacket& p) {
        std::vector<std::string> out;
        // Lines are numbered from 1, and the count is that of the last format call, so formatText
        // has to come before this helper.
        for (int i = 1; i <= p.lines.count; ++i) out.push_back(p.textLine(i));
        return out;
    }
    testing::MessageBaseState state_;
    TempDir dir_;
    frame::ConfigRecord saved_config_{};
    frame::PreferenceRecord saved_prefs_{};
};

TEST_F(RendererPacketTest, FormatsTheLoadedMessage) {
    BlueWaveBuilder b;
    b.area("1", "LOCAL", "Local")
        .message("Ann", "All", "One", "First\r\nmessage\r\n")
        .message("Bob", "All", "Old subject", "\xFF@SUBJECT: New one\r\x01MSGID: 1:2/3 ab\rBody\r")
        .message("Cy", "All", "Three", "This is a\rtest.\r");
    msgbase::MailPacket& p = open(b);

    ASSERT_TRUE(p.loadMessage(1));
    ASSERT_TRUE(p.formatText());
    EXPECT_EQ(lines(p), (std::vector<std::string>{"First", "message"}));

    // Message 2 starts with a subject line and a kludge. Formatting hides both, puts the new
    // subject into the current header and keeps the id in the packet's facts.
    ASSERT_TRUE(p.loadMessage(2));
    ASSERT_TRUE(p.formatText());
    EXPECT_EQ(lines(p), (std::vector<std::string>{"Body"}));
    EXPECT_EQ(fieldText(msgbase::currentHeader().subject), "New one");
    EXPECT_EQ(p.facts.msgid, "1:2/3 ab");

    // The reformat mode is the configuration's text justifying setting.
    ASSERT_TRUE(p.loadMessage(3));
    ASSERT_TRUE(p.formatText());
    EXPECT_EQ(lines(p), (std::vector<std::string>{"This is a", "test."}));
    // The message is not loaded again: a second formatText on the loaded text applies the new mode
    // and rebuilds the table, from two lines to one.
    setReformatMode(1);
    ASSERT_TRUE(p.formatText());
    EXPECT_EQ(lines(p), (std::vector<std::string>{"This is a test."}));
    EXPECT_EQ(frame::config().justify_mode, 1);
    // The facts of message 2 are gone.
    EXPECT_EQ(p.facts.msgid, "");
}

TEST_F(RendererPacketTest, TogglesTakeEffect) {
    BlueWaveBuilder b;
    b.area("1", "LOCAL", "Local").message("Ann", "All", "One", "\x01PID: x\rHel\x8Dlo\r");
    msgbase::MailPacket& p = open(b);
    ASSERT_TRUE(p.loadMessage(1));
    ASSERT_TRUE(p.formatText());
    EXPECT_EQ(lines(p), (std::vector<std::string>{"Hello"}));
    // The options change after the first format, and the second one picks them up without a
    // reload. ROT13 turns Hello into Uryyb, leaves the kludge line as it is and passes over byte
    // 0x8D, which now stays between the letters.
    renderOptions().show_kludges = true;
    renderOptions().rot13 = true;
    frame::effectivePreferences().read_flags |= frame::RF_SOFT_CR_NORMAL;
    ASSERT_TRUE(p.formatText());
    EXPECT_EQ(lines(p), (std::vector<std::string>{"\x01PID: x", "Ury\x8Dyb"}));
}

TEST_F(RendererPacketTest, TextWithoutLeadingSpaceGivesNoLines) {
    BlueWaveBuilder b;
    testing::BwMessage m;
    m.from = "Ann";
    m.to = "All";
    m.subject = "Raw";
    m.text = "No space\r";
    // Keeps the builder from adding the space that starts a Blue Wave message text. formatText
    // treats the missing space as a failure and leaves an empty table.
    m.raw_text = true;
    b.area("1", "LOCAL", "Local").add(m);
    msgbase::MailPacket& p = open(b);
    ASSERT_TRUE(p.loadMessage(1));
    EXPECT_FALSE(p.formatText());
    EXPECT_EQ(p.lines.count, 0);
}

TEST_F(RendererPacketTest, LongMessageBetweenOthersCrossesTheBuffer) {
    std::string big;
    std::vector<std::string> expected;
    // The text reaches at least 3 * 4096 + 123 = 12411 bytes, more than three buffers. Runs of 1
    // to 40 dots vary the line lengths, so the buffer edges fall at different places in a line,
    // and the longest line still fits the width without a wrap.
    for (int i = 0; big.size() < 3 * 4096 + 123; ++i) {
        std::string line = "Line " + std::to_string(i) + " of the long message " + std::string(i % 40 + 1, '.');
        big += line + "\r\n";
        expected.push_back(line);
    }
    BlueWaveBuilder b;
    b.area("1", "LOCAL", "Local")
        .message("Ann", "All", "Small", std::string(1000, 's') + "\r")
        .message("Bob", "All", "Big", big)
        .message("Cy", "All", "After", "after\r");
    msgbase::MailPacket& p = open(b);
    ASSERT_TRUE(p.loadMessage(2));
    ASSERT_TRUE(p.formatText());
    EXPECT_EQ(lines(p), expected);
    // Lines read back in any order come out the same.
    EXPECT_EQ(p.textLine(1), expected[0]);
    EXPECT_EQ(p.textLine(p.lines.count), expected.back());
    EXPECT_EQ(p.textLine(2), expected[1]);
    // A short text after the long one must not bring up lines left over in the buffer or the
    // table.
    ASSERT_TRUE(p.loadMessage(3));
    ASSERT_TRUE(p.formatText());
    EXPECT_EQ(lines(p), (std::vector<std::string>{"after"}));
}

TEST_F(RendererPacketTest, ReplyText) {
    BlueWaveBuilder b;
    b.area("1", "LOCAL", "Local").message("Ann", "All", "One", "x\r");
    msgbase::MailPacket& p = open(b);
    TempDir replies;
    // Mode 1 would join the first two lines in a message, but a reply keeps its own line ends. The
    // 85 letters hold no space to break at, so they are cut hard at 79.
    testing::writeFile(replies / "REPLY1.TXT", "Reply line one\r\njoined?\r\n" + std::string(85, 'r') + "\r\n");
    // The reply's text file as loadReply leaves it: a name in the Reply
    // work path.
    msgbase::theOpenPacket().settings().reply_work_dir = replies.path().string() + "/";
    setFieldText(msgbase::replyView().text_file, "REPLY1.TXT");
    setReformatMode(1);
    ASSERT_TRUE(p.formatReplyText());
    EXPECT_TRUE(p.reply_text_open);
    std::vector<std::string> got;
    for (int i = 1; i <= p.lines.count; ++i) got.push_back(p.replyTextLine(i));
    EXPECT_EQ(got, (std::vector<std::string>{"Reply line one", "joined?", std::string(79, 'r'), "rrrrrr"}));
    p.closeReplyText();
    EXPECT_EQ(p.replyTextLine(1), "");

    setFieldText(msgbase::replyView().text_file, "MISSING.TXT");
    EXPECT_FALSE(p.formatReplyText());
    // A name that leaves the Reply work path is not opened.
    setFieldText(msgbase::replyView().text_file, "../" + replies.path().filename().string() + "/REPLY1.TXT");
    // The path does lead to the file that opened above, so it is the form of the name that makes
    // this fail, not a missing file.
    EXPECT_FALSE(p.formatReplyText());
    EXPECT_FALSE(p.reply_text_open);
    EXPECT_EQ(p.lines.count, 0);
}

// The reply loadReply brings from the store is the one formatReplyText
// shows.
TEST_F(RendererPacketTest, ReplyTextOfTheLoadedReply) {
    BlueWaveBuilder b;
    b.area("1", "LOCAL", "Local").message("Ann", "All", "One", "x\r");
    TempDir replies;
    msgbase::theOpenPacket().settings().reply_work_dir = replies.path().string() + "/";
    msgbase::MailPacket& p = open(b);
    p.openReplies();
    ASSERT_TRUE(p.reply_store_open);
    for (const char* name : {"00001.MSG", "00002.MSG"}) {
        setFieldText(msgbase::replyView().text_file, name);
        setFieldText(msgbase::replyView().area_tag, "LOCAL");
        ASSERT_TRUE(p.appendReply());
        // appendReply stores the fields of the reply view; the text lives in a separate file, tied
        // to the stored reply by the name in text_file.
        testing::writeFile(replies / name, std::string("Text of ") + name + "\r\n");
    }
    ASSERT_TRUE(p.loadReply(2));
    ASSERT_TRUE(p.formatReplyText());
    ASSERT_EQ(p.lines.count, 1);
    EXPECT_EQ(p.replyTextLine(1), "Text of 00002.MSG");
    // After the loop the view still held the name of reply 2, so loading reply 1 is what proves
    // that loadReply replaces it.
    ASSERT_TRUE(p.loadReply(1));
    ASSERT_TRUE(p.formatReplyText());
    EXPECT_EQ(p.replyTextLine(1), "Text of 00001.MSG");
    p.closeReplyText();
    p.closeReplies();
}

}  // namespace
}  // namespace quillon::reader
