// The outbound-mail list on the headless screen: rows and viewer compared
// with what must be on screen, and every action checked in the reply store
// afterwards (the records on disk, their text files).

#include "reader/outbound_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "compose/composer.h"
#include "frame/reader_commands.h"
#include "frame/config_record.h"
#include "msgbase/bluewave_records.h"
#include "msgbase/open_packet.h"
#include "msgbase/reply_records.h"
#include "msgbase/reply_store.h"
#include "platform/fixed_text.h"
#include "reader/area_pick_list.h"
#include "reader/reader_hooks.h"
#include "reader/reader_screen.h"
#include "reader/text_renderer.h"
#include "support/compose_bench.h"
#include "support/reader_fixture.h"
#include "support/screen_fixture.h"

namespace quillon::reader {
namespace {

namespace fs = std::filesystem;
using testing::ComposeBench;
using testing::kScanDown;
using testing::kScanUp;

constexpr uint8_t kScanDelete = 0x53;
constexpr uint8_t kScanRight = 0x4D;
constexpr uint8_t kScanLeft = 0x4B;
constexpr uint8_t kScanPgDn = 0x51;
constexpr uint8_t kScanPgUp = 0x49;
constexpr uint8_t kScanEnd = 0x4F;
constexpr uint8_t kScanHome = 0x47;

struct Address {
    uint16_t zone = 0, net = 0, node = 0, point = 0;
};

class OutboundList : public ::testing::Test {
protected:
    ComposeBench bench;

    OutboundList() {
        bench.builder.area("1", "LOCAL", "Local chat").message("Ann Smith", "John Doe", "Hello", "First\r");
        bench.builder.area("2", "BETA", "Beta tests").message("Bob", "All", "News", "Nothing\r");
        bench.builder.area("3", "alpha", "Alpha group");
        bench.builder.area("4", "NOPRIV", "Public only", testing::kEchoAreaFlags | msgbase::AF_NO_PRIVATE);
        bench.builder.area("5", "PRIVONLY", "Private only", testing::kEchoAreaFlags | msgbase::AF_NO_PUBLIC);
        bench.prefs.reply_sort = 0;
    }

    // Stores a reply as the composer does: its text file, then the record.
    void store(const std::string& to, const std::string& subject, const std::string& tag, uint8_t flags = 0,
               const std::string& text = "", uint32_t reply_to = 0, Address address = {}) {
        const int n = bench.replyCount() + 1;
        const std::string name = compose::textFileName(n);
        testing::writeFile(bench.replies / name, text.empty() ? "Text to " + to + "\r\n" : text);
        msgbase::ReplyView& v = msgbase::replyView();
        v = msgbase::ReplyView{};
        setFieldText(v.from, "John Doe");
        setFieldText(v.addressee, to);
        setFieldText(v.subject, subject);
        setFieldText(v.text_file, name);
        setFieldText(v.area_tag, tag);
        v.replyFlags = flags;
        v.reply_to = reply_to;
        v.dest_zone = address.zone;
        v.dest_net = address.net;
        v.dest_node = address.node;
        v.dest_point = address.point;
        ASSERT_TRUE(bench.packet().appendReply());
    }

    std::string lastShotWith(const std::string& text) {
        for (auto shot = bench.rec->shots.rbegin(); shot != bench.rec->shots.rend(); ++shot)
            if (shot->find(text) != std::string::npos) return *shot;
        return "";
    }

    bool inactive(int n) { return bench.record(n).message_flags & msgbase::UF_INACTIVE; }
    bool isPrivate(int n) { return bench.record(n).message_flags & msgbase::UF_PRIVATE; }

    // The first recorded screen that holds the text, or "".
    std::string shotWith(const std::string& text) {
        for (const std::string& shot : bench.rec->shots)
            if (shot.find(text) != std::string::npos) return shot;
        return "";
    }
};

TEST_F(OutboundList, ColumnsFollowTheScreenWidth) {
    struct Case {
        int width;
        int h, a, b;
    };
    const Case cases[] = {{80, 33, 9, 12}, {79, 33, 9, 12}, {132, 59, 17, 21}, {100, 43, 13, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const OutboundColumns got = outboundColumns(c.width);
        EXPECT_EQ(got.h, c.h);
        EXPECT_EQ(got.a, c.a);
        EXPECT_EQ(got.b, c.b);
    }
}

TEST_F(OutboundList, TheListShowsEveryReplyWithItsStatus) {
    bench.open();
    store("Ann Smith", "Re: Hello", "LOCAL");
    store("Bob the Builder of Things", "A private word", "BETA", msgbase::RV_PRIVATE);
    store("All", "Gone soon", "alpha");
    ASSERT_TRUE(bench.packet().setReplyInactive(3, true));
    // Leave; keep the inactive reply (the second item of the question).
    bench.con().type("\x1b").extended(kScanDown).type("\r");
    outboundMailList(0);
    const std::string list = shotWith("Outbound mail");
    ASSERT_FALSE(list.empty());
    // Area tag from column 3, From 13, To 26 (cut to 12), Subject 39, the
    // status at 73: six dots, the private mark, or "Delete".
    EXPECT_EQ(testing::dumpLines(list, 1, 7),
              "┌──────────────────────────────── Outbound mail ───────────────────────────────┐\n"
              "│ Area      From         To           Subject                                  │\n"
              "├──────────────────────────────────────────────────────────────────────────────┤\n"
              "│ LOCAL     John Doe     Ann Smith    Re: Hello                         ······ │\n"
              "│ BETA      John Doe     Bob the Buil A private word                    ₧····· │\n"
              "│ alpha     John Doe     All          Gone soon                         Delete │\n"
              "│                                                                              │\n");
    EXPECT_EQ(testing::dumpLines(list, 25, 25),
              "└──────────────────────────────────────────────────────────────────────────────┘\n");
    // The purge question was asked and answered "keep".
    EXPECT_FALSE(shotWith("Delete the inactive replies").empty());
    EXPECT_EQ(bench.replyCount(), 3);
    EXPECT_TRUE(inactive(3));
    EXPECT_EQ(bench.con().keysLeft(), 0u);
}

TEST_F(OutboundList, WithoutRepliesTheListSaysSoAndShowsNothing) {
    bench.open();
    bench.con().pause(2500);
    outboundMailList(0);
    EXPECT_FALSE(shotWith("There are no replies.").empty());
    EXPECT_TRUE(shotWith("Outbound mail").empty());
}

TEST_F(OutboundList, AnUnsettledOldReplyPacketShowsNothing) {
    bench.open();
    store("Ann", "One", "LOCAL");
    readerHooks().reply_packet_settled = [] { return false; };
    outboundMailList(0);
    EXPECT_TRUE(shotWith("Outbound mail").empty());
    readerHooks().reply_packet_settled = nullptr;
}

TEST_F(OutboundList, SortedByAreaTagTheKeysAreComparedUpperCased) {
    bench.open();
    store("Cy", "One", "BETA");
    store("ann", "Two", "alpha");
    store("Ben", "Three", "LOCAL");
    EXPECT_EQ(replyOrder(bench.packet(), 0), (std::vector<uint16_t>{1, 2, 3}));
    EXPECT_EQ(replyOrder(bench.packet(), 1), (std::vector<uint16_t>{2, 3, 1}));
    EXPECT_EQ(replyOrder(bench.packet(), 2), (std::vector<uint16_t>{2, 1, 3}));
    EXPECT_EQ(replyOrder(bench.packet(), 3), (std::vector<uint16_t>{1, 3, 2}));
}

TEST_F(OutboundList, TheListFollowsTheSortPreference) {
    bench.prefs.reply_sort = 2;
    bench.open();
    store("Cy", "One", "BETA");
    store("Ann", "Two", "alpha");
    // Enter views the first row: the alpha reply.
    bench.con().type("\r\x1b\x1b");
    outboundMailList(0);
    const std::string list = shotWith("Outbound mail");
    EXPECT_NE(testing::lineWith(list, "One").find("│ BETA "), std::string::npos);
    EXPECT_NE(testing::dumpLines(list, 4, 4).find("alpha"), std::string::npos);
    EXPECT_FALSE(shotWith("┤ alpha ├").empty());
}

TEST_F(OutboundList, DeleteMarksInactiveAndPurgeRemovesOnlyTheMarkedReplies) {
    bench.open();
    store("Ann", "One", "LOCAL");
    store("Ben", "Two", "LOCAL");
    store("Cy", "Three", "LOCAL");
    store("Di", "Four", "LOCAL");
    // Delete on the first and the third, Escape, the first item of the
    // question.
    bench.con().extended(kScanDelete).extended(kScanDown).extended(kScanDown).extended(kScanDelete);
    bench.con().type("\x1b").type("\r");
    outboundMailList(0);
    ASSERT_EQ(bench.replyCount(), 2);
    EXPECT_EQ(fieldText(bench.record(1).to), "Ben");
    EXPECT_EQ(fieldText(bench.record(2).to), "Di");
    EXPECT_FALSE(inactive(1));
    EXPECT_FALSE(inactive(2));
    EXPECT_FALSE(bench.textExists(1));
    EXPECT_TRUE(bench.textExists(2));
    EXPECT_FALSE(bench.textExists(3));
    EXPECT_TRUE(bench.textExists(4));
    EXPECT_EQ(bench.con().keysLeft(), 0u);
}

TEST_F(OutboundList, DeleteTwiceUndeletesAndNoQuestionIsAsked) {
    bench.open();
    store("Ann", "One", "LOCAL");
    store("Ben", "Two", "LOCAL");
    bench.con().extended(kScanDown).extended(kScanDelete).extended(kScanDelete).type("\x1b");
    outboundMailList(0);
    EXPECT_EQ(bench.replyCount(), 2);
    EXPECT_FALSE(inactive(1));
    EXPECT_FALSE(inactive(2));
    EXPECT_TRUE(shotWith("Delete the inactive replies").empty());
    EXPECT_EQ(bench.con().keysLeft(), 0u);
}

TEST_F(OutboundList, ThePurgeQuestionKeepsTheMarkedRepliesOnItsSecondItem) {
    bench.open();
    store("Ann", "One", "LOCAL");
    store("Ben", "Two", "LOCAL");
    // Escape is no answer; Up moves the bar to the second item, Enter
    // answers.
    bench.con().extended(kScanDelete).type("\x1b").type("\x1b").extended(kScanUp).type("\r");
    outboundMailList(0);
    EXPECT_EQ(bench.replyCount(), 2);
    EXPECT_TRUE(inactive(1));
    EXPECT_FALSE(inactive(2));
    EXPECT_TRUE(bench.textExists(1));
    EXPECT_EQ(bench.con().keysLeft(), 0u);
}

TEST_F(OutboundList, TheViewerShowsTheReplyHeaderAndText) {
    bench.open();
    store("Ann Smith", "Re: Hello", "LOCAL", msgbase::RV_PRIVATE, "Dear Ann,\r\nthanks.\r\n");
    store("Ben", "Two", "LOCAL");
    bench.con().type("\r").type("\x1b").type("\x1b");
    outboundMailList(0);
    const std::string viewer = shotWith("Dear Ann,");
    ASSERT_FALSE(viewer.empty());
    // The tag centred in the rule; position at 9, attributes at 25, the
    // date at 60.
    EXPECT_EQ(testing::dumpLines(viewer, 1, 9),
              "────────────────────────────────────┤ LOCAL ├───────────────────────────────────\n"
              "Reply : 1/2             Pvt\n"
              "From  : John Doe\n"
              "To    : Ann Smith                                Date :    14 Nov 23 22:13:20\n"
              "Subj  : Re: Hello\n"
              "────────────────────────────────────────────────────────────────────────────────\n"
              "Dear Ann,\n"
              "thanks.\n"
              "\n");
    EXPECT_EQ(bench.con().keysLeft(), 0u);
}

// The viewer's text window (rows 7 to 25: 19 lines) over a text of 40
// lines: which lines the first and the last row show after the keys.
TEST_F(OutboundList, TheViewerScrollsItsTextWithinTheLines) {
    std::string text;
    for (int i = 1; i <= 40; ++i) text += "Line " + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\r\n";
    bench.open();
    store("Ann", "Long", "LOCAL", 0, text);
    struct Case {
        const char* name;
        std::vector<uint8_t> scans;
        const char* first_row;
        const char* last_row;  // "" for an empty row
    };
    const Case cases[] = {
        {"nothing", {}, "Line 01", "Line 19"},
        {"Down", {kScanDown}, "Line 02", "Line 20"},
        {"Down, Up", {kScanDown, kScanUp}, "Line 01", "Line 19"},
        {"Up at the top", {kScanUp}, "Line 01", "Line 19"},
        {"End", {kScanEnd}, "Line 22", "Line 40"},
        {"End, Down", {kScanEnd, kScanDown}, "Line 22", "Line 40"},
        {"End, Up", {kScanEnd, kScanUp}, "Line 21", "Line 39"},
        {"End, Home", {kScanEnd, kScanHome}, "Line 01", "Line 19"},
        {"PgDn", {kScanPgDn}, "Line 19", "Line 37"},
        {"PgDn twice", {kScanPgDn, kScanPgDn}, "Line 37", ""},
        {"End, PgUp", {kScanEnd, kScanPgUp}, "Line 04", "Line 22"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bench.rec->shots.clear();
        bench.con().type("\r");
        for (uint8_t scan : c.scans) bench.con().extended(scan);
        // The screen is recorded while the viewer waits for the Escape.
        bench.con().type("\x1b\x1b");
        outboundMailList(0);
        const std::string viewer = lastShotWith("Reply : 1/1");
        ASSERT_FALSE(viewer.empty());
        EXPECT_EQ(testing::dumpLines(viewer, 7, 7).substr(0, 7), c.first_row);
        const std::string last = testing::dumpLines(viewer, 25, 25);
        EXPECT_EQ(last.substr(0, std::min<size_t>(7, last.size() - 1)), c.last_row);
        EXPECT_EQ(bench.con().keysLeft(), 0u);
    }
}

TEST_F(OutboundList, CtrlF3ShowsTheTextInRot13AndTheViewerStartsWithItOff) {
    bench.open();
    store("Ann", "One", "LOCAL", 0, "Hello there\r\n");
    bench.con().type("\r").extended(0x60).type("\x1b\r\x1b\x1b");
    outboundMailList(0);
    EXPECT_FALSE(shotWith("Uryyb gurer").empty());
    // Viewed again: plain.
    EXPECT_NE(lastShotWith("Reply : 1/1").find("Hello there"), std::string::npos);
    EXPECT_FALSE(renderOptions().rot13);
}

TEST_F(OutboundList, ANetmailReplyShowsItsAddressAfterTheAddressee) {
    bench.builder.area("6", "NETMAIL", "Netmail", msgbase::AF_SCANNED | msgbase::AF_NETWORKED | msgbase::AF_NETMAIL |
                                                      msgbase::AF_POST);
    bench.open();
    store("Sysop", "Link", "NETMAIL", msgbase::RV_NETMAIL | msgbase::RV_PRIVATE, "", 0, {2, 280, 1, 0});
    bench.packet().loadReply(1);
    msgbase::replyView().netmailAttributes = msgbase::NA_CRASH | msgbase::NA_FILE_ATTACH;
    ASSERT_TRUE(bench.packet().rewriteReply(1));
    bench.con().type("\r\x1b\x1b");
    outboundMailList(0);
    const std::string viewer = shotWith("Reply : ");
    EXPECT_EQ(testing::lineWith(viewer, "To    :").substr(0, 30), "To    : Sysop, 2:280/1.0      ");
    EXPECT_EQ(testing::lineWith(viewer, "Reply :").substr(0, 40), "Reply : 1/1             Pvt Crash w/File");
    // With a file attached the subject row is labelled "Files".
    EXPECT_EQ(testing::lineWith(viewer, "Link").substr(0, 12), "Files : Link");
}

TEST_F(OutboundList, PgUpOnTheFirstRowShowsTheRowsFromTheNewTopAndEnterOpensTheBarsReply) {
    bench.open();
    for (int i = 1; i <= 50; ++i) store("To " + std::to_string(i), "Subject " + std::to_string(i), "LOCAL");
    // End: the last reply on the last row (21), top 29. PgUp: the bar to
    // row 1 (reply 30). PgUp again: top back by 20, reply 10 on row 1.
    bench.con().extended(kScanEnd).extended(kScanPgUp).extended(kScanPgUp).type("\r\x1b\x1b");
    outboundMailList(0);
    EXPECT_FALSE(shotWith("Reply : 10/50").empty());
    // Back in the list: reply 10 on the first row, 30 on the last.
    const std::string list = lastShotWith("Outbound mail");
    EXPECT_NE(testing::dumpLines(list, 4, 4).find("To 10 "), std::string::npos);
    EXPECT_NE(testing::dumpLines(list, 24, 24).find("To 30 "), std::string::npos);
    EXPECT_EQ(bench.con().keysLeft(), 0u);
}

TEST_F(OutboundList, DownOnTheLastRowScrollsAndPgDnStopsAtTheEnd) {
    bench.open();
    for (int i = 1; i <= 30; ++i) store("To " + std::to_string(i), "Subject " + std::to_string(i), "LOCAL");
    struct Case {
        const char* name;
        std::vector<uint8_t> scans;
        const char* viewed;
    };
    const Case cases[] = {
        {"down 21 times", std::vector<uint8_t>(21, kScanDown), "Reply : 22/30"},
        {"PgDn twice", {kScanPgDn, kScanPgDn}, "Reply : 30/30"},
        {"PgDn once", {kScanPgDn}, "Reply : 21/30"},
        {"End, Home", {kScanEnd, kScanHome}, "Reply : 1/30"},
        {"End, Up", {kScanEnd, kScanUp}, "Reply : 29/30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bench.rec->shots.clear();
        for (uint8_t scan : c.scans) bench.con().extended(scan);
        bench.con().type("\r\x1b\x1b");
        outboundMailList(0);
        EXPECT_FALSE(shotWith(c.viewed).empty());
        EXPECT_EQ(bench.con().keysLeft(), 0u);
    }
}

TEST_F(OutboundList, RightOnTheLastReplyClosesViewerAndListAndThePurgeQuestionFollows) {
    bench.open();
    store("Ann", "One", "LOCAL");
    store("Ben", "Two", "LOCAL");
    // View the first, Delete it there, Right to the second, Right past the
    // end; purge with the first item.
    bench.con().type("\r").extended(kScanDelete).extended(kScanRight).extended(kScanRight).type("\r");
    outboundMailList(0);
    EXPECT_FALSE(shotWith("Reply : 2/2").empty());
    EXPECT_NE(testing::lineWith(shotWith("Deleted"), "From  :").find("Deleted"), std::string::npos);
    ASSERT_EQ(bench.replyCount(), 1);
    EXPECT_EQ(fieldText(bench.record(1).to), "Ben");
    EXPECT_EQ(bench.con().keysLeft(), 0u);
}

TEST_F(OutboundList, LeftGoesBackAndDeleteInTheViewerSwitchesTheMark) {
    bench.open();
    store("Ann", "One", "LOCAL");
    store("Ben", "Two", "LOCAL");
    bench.con().extended(kScanDown).type("\r").extended(kScanLeft).extended(kScanDelete).extended(kScanDelete);
    bench.con().extended(kScanDelete).type("\x1b\x1b").extended(kScanDown).type("\r");
    outboundMailList(0);
    EXPECT_FALSE(shotWith("Reply : 2/2").empty());
    EXPECT_FALSE(shotWith("Reply : 1/2").empty());
    EXPECT_TRUE(inactive(1));
    EXPECT_FALSE(inactive(2));
    EXPECT_EQ(bench.con().keysLeft(), 0u);
}

TEST_F(OutboundList, OpeningOnAReplyShowsItAtOnceAndThenTheListWithItOnTheFirstRow) {
    bench.open();
    store("Ann", "One", "LOCAL");
    store("Ben", "Two", "LOCAL");
    store("Cy", "Three", "LOCAL");
    bench.con().type("\x1b\x1b");
    outboundMailList(2);
    EXPECT_FALSE(shotWith("Reply : 2/3").empty());
    const std::string list = shotWith("Outbound mail");
    ASSERT_FALSE(list.empty());
    EXPECT_NE(testing::dumpLines(list, 4, 4).find("Ben"), std::string::npos);
    EXPECT_NE(testing::dumpLines(list, 5, 5).find("Cy"), std::string::npos);
    EXPECT_EQ(bench.con().keysLeft(), 0u);
}

TEST_F(OutboundList, AMissingTextSaysSoAndStaysInTheList) {
    bench.open();
    store("Ann", "One", "LOCAL");
    fs::remove(bench.replies / compose::textFileName(1));
    bench.con().type("\r").pause(2500).type("\x1b");
    outboundMailList(0);
    EXPECT_FALSE(shotWith("The text of the reply cannot be opened!").empty());
    EXPECT_EQ(bench.con().keysLeft(), 0u);
}

// Moving: the pick list starts on the reply's area; the record keeps its
// names and takes the new tag and the area's private rule.
TEST_F(OutboundList, MovingAReplyChangesItsAreaTagAndFollowsTheAreasPrivateRule) {
    struct Case {
        const char* name;
        uint8_t flags;
        bool inactive;
        int downs;  // from area 1
        const char* tag;
        bool is_private;
    };
    const Case cases[] = {
        {"to an area without private messages", msgbase::RV_PRIVATE, false, 3, "NOPRIV", false},
        {"to an area without public messages", 0, false, 4, "PRIVONLY", true},
        {"to an ordinary area", msgbase::RV_PRIVATE, false, 1, "BETA", true},
        {"a deleted reply", 0, true, 2, "alpha", false},
    };
    bench.open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        while (bench.replyCount() > 0) bench.packet().deleteReply(1);
        store("Ann Smith", "Re: Hello", "LOCAL", c.flags);
        if (c.inactive) bench.packet().setReplyInactive(1, true);
        bench.con().type("\rm");
        for (int i = 0; i < c.downs; ++i) bench.con().extended(kScanDown);
        bench.con().type("\r\x1b\x1b");
        outboundMailList(0);
        const msgbase::ReplyRecord r = bench.record(1);
        EXPECT_EQ(fieldText(r.area_tag), c.tag);
        EXPECT_EQ(fieldText(r.to), "Ann Smith");
        EXPECT_EQ(fieldText(r.subject), "Re: Hello");
        EXPECT_EQ(isPrivate(1), c.is_private);
        EXPECT_FALSE(inactive(1));
        EXPECT_EQ(bench.text(1), "Text to Ann Smith\r\n");
        EXPECT_EQ(bench.con().keysLeft(), 0u);
    }
}

TEST_F(OutboundList, EscapeInTheMoveListChangesNothing) {
    bench.open();
    store("Ann", "One", "BETA", msgbase::RV_PRIVATE);
    const std::string before = testing::readFile(bench.replies / "TESTBBS.UPL");
    bench.con().type("\rM").extended(kScanDown).type("\x1b\x1b\x1b");
    outboundMailList(0);
    // The move list started on the reply's own area.
    const std::string pick = shotWith("Beta tests");
    EXPECT_NE(testing::dumpLines(pick, 6, 6).find("BETA"), std::string::npos);
    EXPECT_EQ(testing::readFile(bench.replies / "TESTBBS.UPL"), before);
}

TEST_F(OutboundList, ReEditRunsTheEditorOnTheStoredTextAndRewritesTheReply) {
    bench.open();
    bench.useEditor("printf 'Added line\\n' >> \"$1\"");
    store("Ann", "One", "LOCAL", 0, "Old text\r\n");
    store("Ben", "Two", "LOCAL");
    // E; on the form Tab to the subject, type it, Enter; yes to editing.
    bench.con().type("\re").type("\tChanged\r").type("y").type("\x1b\x1b");
    outboundMailList(0);
    ASSERT_EQ(bench.replyCount(), 2);
    const msgbase::ReplyRecord r = bench.record(1);
    EXPECT_EQ(fieldText(r.subject), "Changed");
    EXPECT_EQ(fieldText(r.to), "Ann");
    EXPECT_EQ(fieldText(r.text_file), "00001.MSG");
    EXPECT_EQ(bench.text(1), "Old text\r\nAdded line\r\n");
    EXPECT_EQ(fieldText(bench.record(2).subject), "Two");
    // Back in the viewer on the same reply, with the new text.
    EXPECT_FALSE(shotWith("Added line").empty());
    EXPECT_EQ(bench.con().keysLeft(), 0u);
}

TEST_F(OutboundList, AReEditThatAddsCarbonCopiesShowsTheSameReplyOnTheFirstRow) {
    // Carbon copies go only into areas that are not echomail.
    bench.builder.area("6", "HOME", "Home board", msgbase::AF_SCANNED | msgbase::AF_POST);
    bench.open();
    bench.useEditor("exit 0");
    store("Ann", "One", "HOME");
    store("Ben", "Two", "HOME", 0, "Text two\r\n");
    store("Cy", "Three", "HOME");
    // The second reply: E, carbon copies on (Alt-C), F10, no editing; one
    // copy to Di, then Escape ends the copies. Back in the viewer, then
    // the list.
    bench.con().extended(kScanDown).type("\re").extended(0x2E).extended(testing::kScanF10).type("n");
    bench.con().type("Di").extended(testing::kScanF10).type("\x1b");
    bench.con().type("\x1b\x1b");
    outboundMailList(0);
    ASSERT_EQ(bench.replyCount(), 4);
    EXPECT_EQ(fieldText(bench.record(4).to), "Di");
    EXPECT_EQ(bench.text(4), "Text two\r\n");
    EXPECT_FALSE(shotWith("Reply : 2/4").empty());
    const std::string list = lastShotWith("Outbound mail");
    EXPECT_NE(testing::dumpLines(list, 4, 4).find("Ben"), std::string::npos) << list;
    EXPECT_NE(testing::dumpLines(list, 6, 6).find("Di"), std::string::npos) << list;
    EXPECT_EQ(bench.con().keysLeft(), 0u);
}

TEST_F(OutboundList, ShowOwnReplyOpensTheFirstReplyToTheMessageShown) {
    bench.builder.areas.front().message("Cy", "All", "Unanswered", "Quiet\r");
    bench.open();
    bench.show(1, 1);
    readerPlace() = {1, 1};
    const uint32_t number = msgbase::currentHeader().number;
    // The same number in another area is another message.
    store("Bob", "Elsewhere", "BETA", 0, "", number);
    store("Ann Smith", "Re: Hello", "LOCAL", 0, "", number);
    store("Ann Smith", "Again", "LOCAL", 0, "", number);
    bench.con().type("\x1b\x1b");
    EXPECT_TRUE(showOwnReply());
    EXPECT_FALSE(shotWith("Reply : 2/3").empty());
    EXPECT_EQ(bench.con().keysLeft(), 0u);
    // A message with no reply of one's own: nothing is shown.
    bench.rec->shots.clear();
    bench.show(1, 2);
    readerPlace() = {1, 2};
    EXPECT_FALSE(showOwnReply());
    EXPECT_TRUE(shotWith("Outbound mail").empty());
}

}  // namespace
}  // namespace quillon::reader

namespace quillon::reader {
namespace {

// From the reader screen: the show-own-reply key opens the viewer on the
// reply to the message shown, and the reader comes back to the message;
// on a message without one nothing is shown. The outbound key opens the
// list.
TEST_F(OutboundList, TheReadersKeysOpenTheListAndTheOwnReply) {
    bench.setTitleScan(false);
    bench.builder.areas.front().message("Cy", "All", "Unanswered", "Quiet\r");
    bench.open();
    std::string kbd = testing::readFile(bench.dir / "READMSG.KBD");
    kbd += std::string{'y', '\0', static_cast<char>(frame::ReaderCommand::ZipToReply)};
    kbd += std::string{'b', '\0', static_cast<char>(frame::ReaderCommand::OutboundMail)};
    testing::writeFile(bench.dir / "READMSG.KBD", kbd);
    bench.show(1, 1);
    store("Bob", "Other", "LOCAL", 0, "", 99);
    store("Ann Smith", "Re: Hello", "LOCAL", 0, "Thanks, Ann.\r\n", msgbase::currentHeader().number);
    // Own reply: the viewer at once; Escape, Escape: back at the message.
    // Next message (none of one's own): nothing. The list; Escape. Quit.
    bench.con().type("y").type("\x1b\x1b").type("n").type("y").type("b").type("\x1b").type("q");
    readArea(1);
    EXPECT_EQ(bench.con().keysLeft(), 0u);
    // The shots in order: the viewer on reply 2 of 2, the reader on
    // message 1 again, message 2 with no list over it, then the list.
    const std::vector<std::string>& shots = bench.rec->shots;
    auto next = [&](size_t from, auto&& is) {
        for (size_t i = from; i < shots.size(); ++i)
            if (is(shots[i])) return i;
        return shots.size();
    };
    auto has = [](const std::string& shot, const char* text) { return shot.find(text) != std::string::npos; };
    const size_t viewer = next(0, [&](const std::string& s) { return has(s, "Thanks, Ann."); });
    ASSERT_LT(viewer, shots.size());
    EXPECT_TRUE(has(shots[viewer], "Reply : 2/2"));
    const size_t back = next(viewer, [&](const std::string& s) { return has(s, "Subj :  Hello"); });
    ASSERT_LT(back, shots.size());
    EXPECT_FALSE(has(shots[back], "Outbound mail"));
    const size_t second = next(back, [&](const std::string& s) { return has(s, "Unanswered"); });
    ASSERT_LT(second, shots.size());
    const size_t list = next(second, [&](const std::string& s) { return has(s, "Outbound mail"); });
    ASSERT_LT(list, shots.size());
    EXPECT_FALSE(has(shots[list - 1], "Reply :"));
    EXPECT_TRUE(has(shots.back(), "Unanswered"));
}

}  // namespace
}  // namespace quillon::reader
