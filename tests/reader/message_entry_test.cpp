// The reader's composing commands with a real editor: the stand-ins are
// shell scripts run as the configured editor on "MSGTEMP.TXT".

#include "reader/message_entry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "compose/composer.h"
#include "msgbase/open_packet.h"
#include "msgbase/reply_records.h"
#include "msgbase/status_file.h"
#include "platform/fixed_text.h"
#include "reader/area_pick_list.h"
#include "reader/reader_hooks.h"
#include "reader/reader_screen.h"
#include "frame/config_record.h"
#include "frame/reader_commands.h"
#include "msgbase/bluewave_records.h"
#include "support/compose_bench.h"
#include "support/reader_fixture.h"
#include "support/screen_fixture.h"

namespace quillon::reader {
namespace {

namespace fs = std::filesystem;
using testing::ComposeBench;
using testing::kScanF10;

constexpr const char* kAppendAnswer = "printf 'My answer\\n' >> \"$1\"";

class MessageEntry : public ::testing::Test {
protected:
    ComposeBench bench;

    MessageEntry() {
        bench.builder.area("1", "LOCAL", "Local chat")
            .message("Ann Smith", "John Doe", "Hello", "First line\rSecond line\r")
            .message("Bob", "All", "News", "Nothing new\r");
        bench.prefs.entry_flags = frame::EN_QUOTE_HEADER;
        setFieldText(bench.prefs.quote_header, " * Original to @TO@@CR@@CR@");
    }

    // The reader stands on message n of area 1.
    void onMessage(int n) {
        bench.show(1, n);
        readerPlace() = {1, n};
    }
    uint16_t status(int n) { return bench.status(1, n); }
};

TEST_F(MessageEntry, ReplyQuotesTheMessageUnderTheQuoteHeaderAndMarksItReplied) {
    bench.open();
    bench.useEditor(kAppendAnswer);
    onMessage(1);
    bench.con().extended(kScanF10).type("s");
    replyToSender();

    ASSERT_EQ(bench.replyCount(), 1);
    const msgbase::ReplyRecord r = bench.record(1);
    EXPECT_EQ(fieldText(r.from), "John Doe");
    EXPECT_EQ(fieldText(r.to), "Ann Smith");
    EXPECT_EQ(fieldText(r.subject), "Hello");
    EXPECT_EQ(fieldText(r.area_tag), "LOCAL");
    EXPECT_EQ(fieldText(r.text_file), "00001.MSG");
    EXPECT_EQ(r.reply_to, bench.packet().messageNumber(1));
    EXPECT_EQ(r.date, 1700000000u);
    const std::string text = bench.text(1);
    EXPECT_EQ(text.rfind(" * Original to John Doe\r\n\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("AS> First line\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("AS> Second line\r\n\r\nMy answer\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find('\n', text.size() - 1), text.size() - 1);
    EXPECT_TRUE(status(1) & msgbase::ST_REPLIED);
    EXPECT_FALSE(status(2) & msgbase::ST_REPLIED);
    EXPECT_FALSE(fs::exists(bench.dir / "MSGTEMP.TXT"));
    EXPECT_EQ(bench.con().keysLeft(), 0u);
}

TEST_F(MessageEntry, ReplyToTheAddresseeGoesToTheMessagesTo) {
    bench.open();
    bench.useEditor(kAppendAnswer);
    onMessage(1);
    bench.con().extended(kScanF10).type("s");
    replyToAddressee();
    ASSERT_EQ(bench.replyCount(), 1);
    EXPECT_EQ(fieldText(bench.record(1).to), "John Doe");
}

TEST_F(MessageEntry, AnUntouchedQuoteStoresNothingAndLeavesNoMark) {
    bench.open();
    bench.useEditor("exit 0");
    onMessage(1);
    bench.con().extended(kScanF10).type(" ");
    replyToSender();
    EXPECT_EQ(bench.replyCount(), 0);
    EXPECT_FALSE(bench.textExists(1));
    EXPECT_FALSE(status(1) & msgbase::ST_REPLIED);
    EXPECT_TRUE(bench.shown("Message not saved."));
    EXPECT_FALSE(fs::exists(bench.dir / "MSGTEMP.TXT"));
}

TEST_F(MessageEntry, EscapeOnTheFormStoresNothing) {
    bench.open();
    bench.useEditor(kAppendAnswer);
    onMessage(1);
    bench.con().type("\x1b");
    replyToSender();
    EXPECT_EQ(bench.replyCount(), 0);
    EXPECT_FALSE(status(1) & msgbase::ST_REPLIED);
}

TEST_F(MessageEntry, NewMessageGoesToAllWithTheTypedSubject) {
    bench.open();
    bench.useEditor(kAppendAnswer);
    readerPlace() = {1, 2};
    // To keeps "All"; Tab to the subject, type it, Enter on the last field.
    bench.con().type("\tPlans for Friday\r").type("s");
    newMessageInArea(1);
    ASSERT_EQ(bench.replyCount(), 1);
    const msgbase::ReplyRecord r = bench.record(1);
    EXPECT_EQ(fieldText(r.to), "All");
    EXPECT_EQ(fieldText(r.subject), "Plans for Friday");
    EXPECT_EQ(r.reply_to, 0u);
    EXPECT_EQ(r.message_flags & msgbase::UF_PRIVATE, 0);
    EXPECT_EQ(bench.text(1), "My answer\r\n");
}

TEST_F(MessageEntry, TheNextReplyTakesTheNextFreeTextNumber) {
    bench.open();
    bench.useEditor(kAppendAnswer);
    testing::writeFile(bench.replies / "00002.MSG", "someone else's");
    for (int i = 0; i < 2; ++i) {
        bench.con().extended(kScanF10).type("s");
        newMessageInArea(1);
    }
    ASSERT_EQ(bench.replyCount(), 2);
    EXPECT_EQ(fieldText(bench.record(1).text_file), "00001.MSG");
    EXPECT_EQ(fieldText(bench.record(2).text_file), "00003.MSG");
    EXPECT_EQ(testing::readFile(bench.replies / "00002.MSG"), "someone else's");
}

// What the editor does, and what the user is told when nothing is stored.
TEST_F(MessageEntry, AFailingMissingOrEmptyEditorStoresNothingAndSaysWhy) {
    struct Case {
        const char* name;
        const char* script;  // nullptr: an editor that does not exist
        const char* told;
    };
    const Case cases[] = {
        {"exits non-zero", "printf 'half\\n' >> \"$1\"; exit 3", "The editor ended with status 3."},
        {"missing", nullptr, "could not be started"},
        {"empties the file", ": > \"$1\"", "The message is empty."},
        {"removes the file", "rm -f \"$1\"", "Message not saved."},
    };
    bench.open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bench.rec->shots.clear();
        if (c.script)
            bench.useEditor(c.script);
        else
            setFieldText(frame::config().editor_cmd, (bench.dir / "no-such-editor").string());
        onMessage(1);
        // Every box goes on a key.
        bench.con().extended(kScanF10).type(" ");
        replyToSender();
        EXPECT_EQ(bench.replyCount(), 0);
        EXPECT_FALSE(bench.textExists(1));
        EXPECT_FALSE(status(1) & msgbase::ST_REPLIED);
        EXPECT_TRUE(bench.shown(c.told));
        EXPECT_EQ(bench.con().keysLeft(), 0u);
    }
}

TEST_F(MessageEntry, TextWithoutACodePage437FormComesBackAsQuestionMarks) {
    bench.open();
    bench.useEditor("printf 'Gr\\303\\274\\303\\237e \\342\\230\\203 done\\n' >> \"$1\"");
    bench.con().extended(kScanF10).type("s");
    newMessageInArea(1);
    ASSERT_EQ(bench.replyCount(), 1);
    // u-umlaut and sharp s have code page 437 forms, the snowman has none.
    EXPECT_EQ(bench.text(1), "Gr\x81\xE1" "e ? done\r\n");
}

TEST_F(MessageEntry, TheEditorSeesTheQuoteInUtf8WithHostLineEnds) {
    bench.builder.areas.front().messages.front().text = "Caf\x82 cr\x8Ame\r";
    bench.open();
    bench.useEditor("cp \"$1\" seen.txt; printf 'ok\\n' >> \"$1\"");
    onMessage(1);
    bench.con().extended(kScanF10).type("s");
    replyToSender();
    const std::string seen = testing::readFile(bench.dir / "seen.txt");
    EXPECT_NE(seen.find("Caf\xC3\xA9 cr\xC3\xA8me\n"), std::string::npos) << seen;
    EXPECT_EQ(seen.find('\r'), std::string::npos);
    EXPECT_NE(bench.text(1).find("Caf\x82 cr\x8Ame\r\n"), std::string::npos);
}

TEST_F(MessageEntry, AWorkFileThatCannotBeMadeEndsTheProgram) {
    bench.open();
    bench.useEditor(kAppendAnswer);
    fs::create_directory(bench.dir / "MSGTEMP.TXT");
    onMessage(1);
    bench.con().extended(kScanF10);
    EXPECT_EQ(testing::exitStatusOf([] { replyToSender(); }), 1);
    EXPECT_EQ(bench.replyCount(), 0);
    EXPECT_FALSE(status(1) & msgbase::ST_REPLIED);
}

TEST_F(MessageEntry, DiscardingAfterTheEditorStoresNothingButCountsAsDone) {
    bench.open();
    bench.useEditor(kAppendAnswer);
    onMessage(1);
    bench.con().extended(kScanF10).type("d");
    replyToSender();
    EXPECT_EQ(bench.replyCount(), 0);
    EXPECT_FALSE(bench.textExists(1));
    EXPECT_FALSE(fs::exists(bench.dir / "MSGTEMP.TXT"));
}

TEST_F(MessageEntry, EditAgainRunsTheEditorOnTheEditedText) {
    bench.open();
    bench.useEditor(kAppendAnswer);
    onMessage(1);
    // Edit again, accept the form unchanged, yes to the edit question, save.
    bench.con().extended(kScanF10).type("e").extended(kScanF10).type("y").type("s");
    replyToSender();
    ASSERT_EQ(bench.replyCount(), 1);
    const std::string text = bench.text(1);
    EXPECT_NE(text.find("My answer\r\nMy answer\r\n"), std::string::npos) << text;
    EXPECT_EQ(bench.con().keysLeft(), 0u);
}

TEST_F(MessageEntry, PostingNotAllowedEndsAtOnce) {
    bench.builder.area("2", "READONLY", "Announcements", 0x0001 | 0x0008);
    bench.open();
    bench.useEditor(kAppendAnswer);
    bench.con().type(" ");
    newMessageInArea(2);
    EXPECT_EQ(bench.replyCount(), 0);
    EXPECT_TRUE(bench.shown("Posting is not allowed in this area!"));
}

TEST_F(MessageEntry, ARefusedReplyPacketCheckComposesNothing) {
    bench.open();
    bench.useEditor(kAppendAnswer);
    readerHooks().reply_packet_settled = [] { return false; };
    onMessage(1);
    replyToSender();
    newMessageInArea(1);
    EXPECT_EQ(bench.replyCount(), 0);
    EXPECT_EQ(bench.rec->shots.size(), 0u);
}

// --- commands that pick another area -------------------------------------------

class OtherAreas : public MessageEntry {
protected:
    OtherAreas() {
        bench.builder.area("2", "OTHER", "Other chat", 0x0001 | 0x0020);
        bench.builder.area("3", "NETMAIL", "Netmail", 0x0001 | 0x0008 | 0x0010 | 0x0020);
        setFieldText(frame::config().reply_other_area_text, " * In @AREA@ first@CR@@CR@");
        bench.prefs.entry_flags = 0;
    }
};

TEST_F(OtherAreas, AReplyInAnotherAreaSaysWhereTheMessageWas) {
    bench.open();
    bench.useEditor(kAppendAnswer);
    onMessage(1);
    // The pick list starts on the area being read: Down to area 2, Enter.
    bench.con().extended(testing::kScanDown).type("\r").extended(kScanF10).type("s");
    replyInOtherArea(false);
    ASSERT_EQ(bench.replyCount(), 1);
    const msgbase::ReplyRecord r = bench.record(1);
    EXPECT_EQ(fieldText(r.area_tag), "OTHER");
    EXPECT_EQ(fieldText(r.to), "Ann Smith");
    EXPECT_EQ(bench.text(1).rfind(" * In Local chat first\r\n\r\n", 0), 0u) << bench.text(1);
    EXPECT_TRUE(status(1) & msgbase::ST_REPLIED);
    EXPECT_FALSE(compose::otherAreaMark());
}

TEST_F(OtherAreas, PickingTheAreaBeingReadWritesNoOtherAreaLine) {
    bench.open();
    bench.useEditor(kAppendAnswer);
    onMessage(1);
    bench.con().type("\r").extended(kScanF10).type("s");
    replyInOtherArea(true);
    ASSERT_EQ(bench.replyCount(), 1);
    EXPECT_EQ(fieldText(bench.record(1).to), "John Doe");
    EXPECT_EQ(bench.text(1).find(" * In "), std::string::npos) << bench.text(1);
}

TEST_F(OtherAreas, EscapeOnThePickListComposesNothing) {
    bench.open();
    bench.useEditor(kAppendAnswer);
    onMessage(1);
    bench.con().type("\x1b");
    replyInOtherArea(false);
    EXPECT_EQ(bench.replyCount(), 0);
    EXPECT_FALSE(status(1) & msgbase::ST_REPLIED);
}

TEST_F(OtherAreas, ANetmailReplyGoesStraightToTheOnlyNetmailArea) {
    bench.open();
    bench.useEditor(kAppendAnswer);
    onMessage(1);
    bench.con().extended(kScanF10).type("s");
    netmailReply();
    ASSERT_EQ(bench.replyCount(), 1);
    const msgbase::ReplyRecord r = bench.record(1);
    EXPECT_EQ(fieldText(r.area_tag), "NETMAIL");
    EXPECT_EQ(fieldText(r.to), "Ann Smith");
    EXPECT_TRUE(r.message_flags & msgbase::UF_NETMAIL);
    EXPECT_TRUE(status(1) & msgbase::ST_REPLIED);
}

TEST_F(OtherAreas, ANetmailReplyChoosesAmongSeveralNetmailAreas) {
    bench.builder.area("4", "INET", "Internet mail", 0x0001 | 0x0008 | 0x0010 | 0x0020).network_type =
        msgbase::NET_INTERNET;
    bench.open();
    bench.useEditor(kAppendAnswer);
    onMessage(1);
    bench.con().extended(testing::kScanDown).type("\r").extended(kScanF10).type("s");
    bench.rec->shots.clear();
    netmailReply();
    ASSERT_EQ(bench.replyCount(), 1);
    EXPECT_EQ(fieldText(bench.record(1).area_tag), "INET");
    EXPECT_TRUE(bench.shown("Select Netmail/E-Mail area"));
    EXPECT_TRUE(bench.shown("E-Mail"));
}

TEST(NetmailReply, APacketWithoutNetmailAreaSaysSo) {
    ComposeBench bench;
    bench.builder.area("1", "LOCAL", "Local chat").message("Ann", "All", "Hi", "Text\r");
    bench.open();
    bench.show(1, 1);
    readerPlace() = {1, 1};
    bench.con().type(" ");
    netmailReply();
    EXPECT_EQ(bench.replyCount(), 0);
    EXPECT_TRUE(bench.shown("This packet has no netmail or e-mail area!"));
}

TEST_F(OtherAreas, ForwardingWhereThePacketDoesNotAllowItSaysSo) {
    bench.open();
    onMessage(1);
    bench.con().type(" ");
    forwardMessage();
    EXPECT_EQ(bench.replyCount(), 0);
    EXPECT_TRUE(bench.shown("Forwarding is not allowed in this packet!"));
}

TEST_F(OtherAreas, AForwardGoesToAllInThePickedArea) {
    bench.builder.header.can_forward = 1;
    bench.open();
    bench.useEditor(kAppendAnswer);
    onMessage(1);
    bench.con().extended(testing::kScanDown).type("\r").extended(kScanF10).type("y").type("s");
    forwardMessage();
    ASSERT_EQ(bench.replyCount(), 1);
    const msgbase::ReplyRecord r = bench.record(1);
    EXPECT_EQ(fieldText(r.to), "All");
    EXPECT_EQ(fieldText(r.area_tag), "OTHER");
    EXPECT_NE(bench.text(1).find("First line\r\nSecond line\r\n"), std::string::npos);
    EXPECT_TRUE(status(1) & msgbase::ST_REPLIED);
}

// The reader's key reaches the composer with the message it shows.
TEST_F(MessageEntry, TheReadersReplyKeyAnswersTheMessageShown) {
    bench.setTitleScan(false);
    bench.open();
    bench.useEditor(kAppendAnswer);
    std::string kbd = testing::readFile(bench.dir / "READMSG.KBD");
    kbd += std::string{'u', '\0', static_cast<char>(frame::ReaderCommand::ReplyToSender)};
    testing::writeFile(bench.dir / "READMSG.KBD", kbd);
    // The second message, reply, save, leave.
    bench.con().type(std::string(1, testing::rk::kNext)).type("u").extended(kScanF10).type("s");
    bench.con().type(std::string(1, testing::rk::kQuit));
    readArea(1);
    ASSERT_EQ(bench.replyCount(), 1);
    EXPECT_EQ(fieldText(bench.record(1).to), "Bob");
    EXPECT_EQ(bench.record(1).reply_to, bench.packet().messageNumber(2));
    EXPECT_TRUE(status(2) & msgbase::ST_REPLIED);
    EXPECT_FALSE(status(1) & msgbase::ST_REPLIED);
}

}  // namespace
}  // namespace quillon::reader
