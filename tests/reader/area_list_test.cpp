// The reading area list: rows and counts, dim areas, the empty-list box,
// Tab and Shift-Tab, opening areas (the reader, or the offer to write into
// an empty one), the automatic area advance, "E", and the automatic
// personal-mail scan.

#include "reader/area_list.h"

#include <gtest/gtest.h>

#include "area_list_fixture.h"
#include "ui/screen.h"

namespace quillon::reader {
namespace {

using testing::screenAttributes;
using testing::screenRows;
using testing::screenText;
using testing_support::AreaListFixture;
using testing_support::shotRows;

// Runs readingAreaList() against small packets and judges it by its traces: the screen shots taken
// along the way, the reader calls in calls, the areas in new_messages and the status words of the
// packet. Areas go into the builder b first, then open() writes and opens the packet, and only
// after that can readAll() or changeStatus() touch a message. Keys are queued before the list is
// called, and nearly every sequence ends in Esc, which lets the call return. A recorded call's
// kind is the area's number in the packet for an ordinary area, or a LIST_ value for gathered
// mail.
class ReadingListTest : public AreaListFixture {
protected:
    // Four areas: one with unread mail (one message personal), one empty,
    // one whose message is read, one more with unread mail.
    void fourAreas() {
        // Of these two messages the one to John Doe is the personal one, so the row of this area
        // must read 2 messages, 1 personal, 2 unread.
        b.area("1", "LOCAL", "Local chat")
            .message("Ann", "All", "Hello", "Hi")
            .message("Bob", "John Doe", "For you", "Hi John");
        b.area("2", "EMPTY", "Nothing here");
        b.area("3", "READ", "Everything read").message("Cy", "All", "Old", "Old news");
        // This is the fourth area of the packet although its shown number is 10: entries and
        // reader calls name it 4, the drawn row says 10. Its one message, to Johnny, counts as
        // personal as well.
        b.area("10", "NETMAIL", "Netmail").message("Dee", "Johnny", "Net", "Hi");
    }
};

TEST_F(ReadingListTest, ShowsEveryAreaWithItsCountsAndDimsAreasWithoutUnreadMail) {
    fourAreas();
    open();
    readAll(3, 1);
    auto& rec = testing::resetRecordingScreen();
    // Esc has to be in the queue before the call, because readingAreaList() does not return until
    // a key makes it leave.
    rec.type("\x1b");
    const std::string before = screenRows(2, 25);
    readingAreaList();
    EXPECT_EQ(screenRows(2, 25), before) << "the list restores the screen";
    ASSERT_FALSE(rec.shots.empty());
    // The screen is already restored here, so the rows come from the last shot. A count of zero is
    // drawn as a dot: area 3 has 1 message, none personal and none unread after readAll(3, 1).
    EXPECT_EQ(shotRows(rec.shots.back(), 3, 10), R"(▒▒┌────────────────────────────── Message areas ─────────────────────────────┐▒▒
▒▒│  Area Description                                     Msgs  Pers  Unread │▒▒
▒▒├──────────────────────────────────────────────────────────────────────────┤▒▒
▒▒│     1 Local chat                                         2     1       2 │▒▒
▒▒│     2 Nothing here                                       ·     ·       · │▒▒
▒▒│     3 Everything read                                    1     ·       · │▒▒
▒▒│    10 Netmail                                            1     1       1 │▒▒
▒▒│                                                                          │▒▒
)");
}

// Over the packet menu: its board lines on the two bottom rows do not stay
// beside or under the list window.
TEST_F(ReadingListTest, NothingOfTheScreenBelowStaysBesideTheWindow) {
    b.area("1", "LOCAL", "Local chat").message("Ann", "All", "Hi", "a");
    open();
    setPersonalScanDone(true);
    auto& rec = testing::resetRecordingScreen();
    ui::setLanguageStrings(testing_support::areaListStrings());
    // Both texts start in column 2, which lies outside the window frame that begins in column 3.
    // If the list did not repaint the margin, the first letter would stay visible on row 24 and
    // the whole text on row 25.
    ui::putString(2, 24, "BBS   : The Demo Board", 0x1E);
    ui::putString(2, 25, "Sysop : Sam Sysop", 0x1E);
    rec.type("\x1b");
    readingAreaList();
    ASSERT_FALSE(rec.shots.empty());
    std::string rule, pattern;
    // The frame's bottom rule is 74 wide: 80 columns less two pattern columns and one corner on
    // either side. Row 25 is below the window and must be pattern over its full width.
    for (int i = 0; i < 74; ++i) rule += "─";
    for (int i = 0; i < 80; ++i) pattern += "▒";
    EXPECT_EQ(shotRows(rec.shots.back(), 24, 25), "▒▒└" + rule + "┘▒▒\n" + pattern + "\n");
}

TEST_F(ReadingListTest, RowColoursBarAndDimAreas) {
    fourAreas();
    open();
    readAll(3, 1);
    const std::vector<ReadingEntry> list = buildReadingList();
    ASSERT_EQ(list.size(), 4u);
    // The rows are drawn directly, with no list running and no bar, so the plain colours can be
    // read. Rows 6 and 8 are where the first and third entries would stand; list[2] is area 3, the
    // one just marked read.
    drawReadingRow(6, list[0]);
    drawReadingRow(8, list[2]);
    // Area 1: number slot 81, title 82, the counts 83, 84 and 85.
    const std::string live = screenAttributes(6, 4, 77);
    // Each screen column gives two hex digits and the string begins at column 4, so column 9 is at
    // offset 10. As slot n holds attribute n, the digits are the slot number in hex: 51 is slot
    // 81.
    auto at = [&](int col) { return live.substr(size_t(2 * (col - 4)), 2); };
    EXPECT_EQ(at(4), "52");
    EXPECT_EQ(at(9), "51");
    EXPECT_EQ(at(11), "52");
    EXPECT_EQ(at(62), "53");
    EXPECT_EQ(at(68), "54");
    EXPECT_EQ(at(76), "55");
    // Area 3 has nothing unread: the whole row in slot 80.
    std::string dim;
    for (int c = 4; c <= 77; ++c) dim += "50";
    EXPECT_EQ(screenAttributes(8, 4, 77), dim);
}

TEST_F(ReadingListTest, TheBarStandsOnTheFirstAreaInItsSlot) {
    fourAreas();
    open();
    // Look at the screen while the list waits, from inside the command
    // interpreter's handler (Alt-J).
    std::string bar_row;
    std::string next_row;
    // The attributes must be read inside the handler: once readingAreaList() has returned, the old
    // screen is back and neither the bar nor the dim row can be seen.
    ui::setShellHandler([&] {
        bar_row = screenAttributes(6, 4, 77);
        next_row = screenAttributes(7, 4, 4);
    });
    con().extended(ui::scan::kAltJ).type("\x1b");
    readingAreaList();
    // The handler holds references to this test's local strings, so it is taken out before they go
    // out of scope.
    ui::setShellHandler(nullptr);
    // The bar replaces the separate colours of number, title and counts: all 74 cells from column
    // 4 to 77 are in slot 86, hex 56.
    std::string bar;
    for (int c = 4; c <= 77; ++c) bar += "56";
    EXPECT_EQ(bar_row, bar);
    EXPECT_EQ(next_row, "50") << "area 2 is empty, so dim";
}

TEST_F(ReadingListTest, OnlyAreasWithMessagesAndNoneHasAnyShowsTheBoxAlone) {
    b.area("1", "ONE", "One");
    b.area("2", "TWO", "Two");
    open();
    setReadFlags(frame::RF_ONLY_AREAS_WITH_MSGS);
    auto& rec = testing::resetRecordingScreen();
    ui::setLanguageStrings(testing_support::areaListStrings());
    // No key is queued, only 5000 ms of waiting. The box has to close by itself after about two
    // seconds, which the bounds of 2000 and 2100 ms below check on the recorder's own clock, so
    // the test does not really wait.
    rec.pause(5000);
    const std::string before = screenRows(2, 25);
    readingAreaList();
    EXPECT_EQ(screenRows(2, 25), before);
    EXPECT_GE(rec.monotonicMs(), 2000);
    EXPECT_LT(rec.monotonicMs(), 2100);
    // The box has gone from the screen by now, so its text is looked for in an earlier shot.
    const std::string shown = rec.lastShotBefore(screenText());
    EXPECT_NE(shown.find("No areas to show"), std::string::npos);
    EXPECT_EQ(shown.find("Message areas"), std::string::npos) << "no list window";
    EXPECT_TRUE(calls.empty());
}

TEST_F(ReadingListTest, OnlyAreasWithMessagesLeavesEmptyAreasOut) {
    fourAreas();
    open();
    setReadFlags(frame::RF_ONLY_AREAS_WITH_MSGS);
    const std::vector<ReadingEntry> list = buildReadingList();
    // Area 2 is left out, so from here on the index in the list and the area number differ:
    // list[1] is area 3 and list[2] is area 4.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].area, 1);
    EXPECT_EQ(list[1].area, 3);
    EXPECT_EQ(list[2].area, 4);
    EXPECT_EQ(list[2].messages, 1);
    EXPECT_EQ(list[2].personal, 1);
    EXPECT_EQ(list[2].unread, 1);
}

// Enter opens the area under the bar; which areas were read tells where
// the bar went.
TEST_F(ReadingListTest, TabAndShiftTabJumpBetweenAreasWithUnreadMail) {
    for (int a = 1; a <= 6; ++a)
        b.area(std::to_string(a), "A" + std::to_string(a), "Area " + std::to_string(a))
            .message("X", "All", "S", "T");
    open();
    // With 2, 3 and 6 read, the areas with unread mail are 1, 4 and 5. From area 1 the first Tab
    // goes to 4, the second to 5, and a third finds nothing after 5, so the bar stays there.
    readAll(2, 1);
    readAll(3, 1);
    readAll(6, 1);
    on_read = [](int) {};
    struct Case {
        const char* name;
        // One list holds both sorts of key: 9 is Tab and 13 is Enter, while -0x0F is sent as the
        // extended scan code 0x0F, Shift-Tab.
        std::vector<int> keys;  // > 0 a character, < 0 an extended scan
        std::vector<int> read;
    };
    const Case cases[] = {
        {"tab skips read areas", {9, 13}, {4}},
        {"tab twice", {9, 9, 13}, {5}},
        {"tab on the last area with unread mail stays", {9, 9, 9, 13}, {5}},
        {"shift-tab back", {9, 9, -0x0F, 13}, {4}},
        {"shift-tab from the first unread stays", {-0x0F, 13}, {1}},
        {"shift-tab back to area 1", {9, -0x0F, 13}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        for (int k : c.keys) {
            if (k > 0)
                con().key(static_cast<uint8_t>(k));
            else
                con().extended(static_cast<uint8_t>(-k));
        }
        // Enter only opens an area and the list goes on afterwards, so an Esc is added to every
        // case to end the call.
        con().type("\x1b");
        readingAreaList();
        std::vector<int> read;
        for (const auto& call : calls) read.push_back(call.kind);
        EXPECT_EQ(read, c.read);
    }
}

TEST_F(ReadingListTest, TabScrollsTheAreaToTheFirstRow) {
    // 30 areas on 18 rows; only area 25 has unread mail.
    for (int a = 1; a <= 30; ++a)
        b.area(std::to_string(a), "A" + std::to_string(a), "Area " + std::to_string(a))
            .message("X", "All", "S", "T");
    open();
    // One unread area far below the first 18 rows forces Tab to scroll and not just to move the
    // bar.
    for (int a = 1; a <= 30; ++a)
        if (a != 25) readAll(a, 1);
    auto& rec = testing::resetRecordingScreen();
    ui::setLanguageStrings(testing_support::areaListStrings());
    std::string bar;
    // The first cell of a row is enough to tell its colour: 56 for the bar and 50 for a dim row.
    // Rows 6 and 7 are joined, so "5650" means the bar is on row 6 and not on row 7.
    ui::setShellHandler([&] { bar = screenAttributes(6, 4, 4) + screenAttributes(7, 4, 4); });
    rec.key(9).extended(ui::scan::kAltJ).type("\x1b");
    readingAreaList();
    ui::setShellHandler(nullptr);
    const std::string shot = rec.shots.back();
    const size_t first = shot.find("Area 25");
    ASSERT_NE(first, std::string::npos);
    // Area 25 on row 6, the areas after it below, nothing after area 30.
    size_t pos = 0;
    // Skips five line ends to reach row 6. On that row the title begins at byte 16: two pattern
    // glyphs and the frame take 9 bytes, and columns 4 to 10 take 7 more.
    for (int r = 1; r < 6; ++r) pos = shot.find('\n', pos) + 1;
    // (Column 11: after two pattern glyphs of three bytes and the frame.)
    EXPECT_EQ(shot.substr(pos, shot.find('\n', pos) - pos).find("Area 25"), 16u);
    // Areas 25 to 30 fill six of the 18 rows and the rest stay empty. Tab puts its target on the
    // first row even when that leaves blank rows at the end of the list.
    EXPECT_NE(shot.find("Area 30"), std::string::npos);
    EXPECT_EQ(shot.find("Area 24"), std::string::npos);
    EXPECT_EQ(bar, "5650") << "the bar on row 6 only; area 26 below it is dim";
}

TEST_F(ReadingListTest, AfterReadingTheBarMovesOnByTheAdvancePreference) {
    for (int a = 1; a <= 5; ++a)
        b.area(std::to_string(a), "A" + std::to_string(a), "Area " + std::to_string(a))
            .message("X", "All", "S", "T");
    struct Case {
        const char* name;
        bool advance;
        std::vector<int> read;
    };
    const Case cases[] = {
        // Areas 2 and 3 are fully read: the advance skips them.
        {"advance on", true, {1, 4, 5, 5}},
        {"advance off", false, {1, 2, 3, 4}},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases use the same open packet, and the first one leaves its areas read. The
        // statuses are therefore set afresh each time: 2 and 3 read, 1, 4 and 5 unread.
        readAll(2, 1);
        readAll(3, 1);
        for (int a : {1, 4, 5}) changeStatus(a, 1, 0, msgbase::ST_READ);
        setReadFlags(c.advance ? frame::RF_AREA_ADVANCE : 0);
        calls.clear();
        // The reader marks the area's message read, as reading it would.
        on_read = [this](int area) { changeStatus(area, 1, msgbase::ST_READ); };
        // Four Enters give four reader calls, each made where the previous one left the bar. With
        // the advance on, 1 leads to 4 and 4 to 5; after 5 there is nowhere to go, so 5 is opened
        // again.
        con().type("\r\r\r\r\x1b");
        readingAreaList();
        std::vector<int> read;
        for (const auto& call : calls) read.push_back(call.kind);
        EXPECT_EQ(read, c.read);
    }
}

TEST_F(ReadingListTest, AdvanceWithNoUnreadAreaLeftMovesOneRowDown) {
    for (int a = 1; a <= 3; ++a)
        b.area(std::to_string(a), "A" + std::to_string(a), "Area " + std::to_string(a))
            .message("X", "All", "S", "T");
    open();
    // With 2 and 3 read beforehand, area 1 is the only one the advance could find, and the reader
    // marks it read during the first call. From then on the search for unread mail comes back
    // empty.
    readAll(2, 1);
    readAll(3, 1);
    setReadFlags(frame::RF_AREA_ADVANCE);
    on_read = [this](int area) { changeStatus(area, 1, msgbase::ST_READ); };
    con().type("\r\r\r\r\x1b");
    readingAreaList();
    std::vector<int> read;
    for (const auto& call : calls) read.push_back(call.kind);
    // 1, then one row down to 2, then 3, then the bar stays on the last area.
    EXPECT_EQ(read, (std::vector<int>{1, 2, 3, 3}));
}

TEST_F(ReadingListTest, ReadingAnAreaFlushesItsStatusAndRefreshesItsCounts) {
    b.area("1", "ONE", "One").message("X", "All", "S", "T");
    b.area("2", "TWO", "Two").message("X", "All", "S", "T");
    open();
    on_read = [this](int area) { changeStatus(area, 1, msgbase::ST_READ); };
    auto& rec = testing::resetRecordingScreen();
    ui::setLanguageStrings(testing_support::areaListStrings());
    rec.type("\r\x1b");
    readingAreaList();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, 1);
    // The recorder copies entries from a gathered list alone; opening an ordinary area passes on
    // the area number and brings no entries.
    EXPECT_EQ(calls[0].entries.size(), 0u);
    // Area 1 is now read: its unread count is a dot and its row dim.
    const std::string shot = rec.shots.back();
    EXPECT_NE(shot.find("│     1 One                                                1     ·       · │"),
              std::string::npos)
        << shot;
    // Flushed: the status file on disk has the read bit.
    const std::string xti = testing::readFile(dir.path() / "packet" / "TESTBBS.XTI");
    // The packet is still open at this point, since it is closed in TearDown. The read bit found
    // in the file must therefore have been written when the reader returned and not by closing the
    // packet.
    ASSERT_GE(xti.size(), 2u);
    EXPECT_EQ(static_cast<uint8_t>(xti[0]) & msgbase::ST_READ, msgbase::ST_READ);
}

TEST_F(ReadingListTest, OpeningAnEmptyAreaOffersANewMessageInstead) {
    b.area("1", "ONE", "One").message("X", "All", "S", "T");
    b.area("2", "EMPTY", "Empty");
    open();
    struct Case {
        const char* name;
        std::string answer;
        std::vector<int> new_messages;
    };
    const Case cases[] = {
        {"yes", "y", {2}},
        {"yes in upper case", "Y", {2}},
        {"no", "n", {}},
        {"enter means no", "\r", {}},
        {"escape means no", "\x1b", {}},
        {"other keys are ignored", "xq\x1b", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        new_messages.clear();
        calls.clear();
        auto& rec = testing::resetRecordingScreen();
        ui::setLanguageStrings(testing_support::areaListStrings());
        // Down moves to the empty area 2 and Enter brings up the question. The answer goes to the
        // box and the last Esc to the list, so in the case where Esc is the answer two of them are
        // needed.
        rec.extended(ui::scan::kDown).type("\r").type(c.answer).type("\x1b");
        readingAreaList();
        EXPECT_TRUE(calls.empty()) << "no reader for an empty area";
        EXPECT_EQ(new_messages, c.new_messages);
        // The question is gone when the list returns, so every shot is searched. Text and title
        // must be found in the same shot, which shows that they belong to one box.
        bool asked = false;
        for (const std::string& s : rec.shots)
            if (s.find("No messages here. Write one? (Y/N)") != std::string::npos &&
                s.find("Empty area") != std::string::npos)
                asked = true;
        EXPECT_TRUE(asked);
    }
}

TEST_F(ReadingListTest, LetterEStartsANewMessageAfterTheReplyPacketCheck) {
    b.area("1", "ONE", "One").message("X", "All", "S", "T");
    b.area("2", "TWO", "Two").message("X", "All", "S", "T");
    open();
    bool settled = false;
    int checks = 0;
    // The check refers to the local settled, so the same function refuses in the first run and
    // agrees in the second. The counter shows that "e" asks once, and that Down and Esc do not
    // ask.
    setReplyPacketSettledCheck([&] {
        ++checks;
        return settled;
    });
    con().extended(ui::scan::kDown).type("e\x1b");
    readingAreaList();
    EXPECT_EQ(checks, 1);
    EXPECT_TRUE(new_messages.empty()) << "the check refused";
    settled = true;
    // Each call of readingAreaList() starts with the bar on the first area again, so Down is
    // needed a second time to reach area 2. The capital letter shows that both cases of the key
    // work.
    con().extended(ui::scan::kDown).type("E\x1b");
    readingAreaList();
    EXPECT_EQ(new_messages, (std::vector<int>{2}));
    EXPECT_TRUE(calls.empty());
}

TEST_F(ReadingListTest, PersonalScanRunsByItselfOncePerPacket) {
    b.area("1", "ONE", "One").message("X", "John Doe", "S", "T");
    open();
    setReadFlags(frame::RF_PERSONAL_SCAN);
    // The scan's result box: Enter reads all.
    con().type("\r\x1b");
    readingAreaList();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, LIST_PERSONAL);
    EXPECT_TRUE(personalScanDone());
    // Second time: no scan.
    calls.clear();
    // Esc is the only key this time. With personalScanDone() already true the list opens without a
    // scan, so there is no result box to answer and no reader call.
    con().type("\x1b");
    readingAreaList();
    EXPECT_TRUE(calls.empty());
    // Another packet is opened: the flag is cleared by the opening.
    setPersonalScanDone(false);
    // The same packet is in fact still open; clearing the flag is enough to make the scan run
    // again. Enter is queued once more for the result box, and calls was emptied above, so one
    // call is expected.
    con().type("\r\x1b");
    readingAreaList();
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(ReadingListTest, PersonalScanPreferenceOffRunsNoScan) {
    b.area("1", "ONE", "One").message("X", "John Doe", "S", "T");
    open();
    setReadFlags(0);
    con().type("\x1b");
    readingAreaList();
    EXPECT_TRUE(calls.empty());
    // The flag tells that a scan has run, not that the list was opened, so a visit with the
    // preference off leaves it false.
    EXPECT_FALSE(personalScanDone());
}

TEST_F(ReadingListTest, AltPAndAltRGatherFromTheList) {
    b.area("1", "ONE", "One")
        .message("X", "John Doe", "S", "T")
        .message("Y", "All", "S2", "T2");
    open();
    // Message 1 is personal and message 2 carries the reply mark, so each gathering must find
    // exactly one message, and not the same one. An entry's message field is the number within its
    // area.
    changeStatus(1, 2, msgbase::ST_MARK_REPLY);
    con().extended(0x19).type("\r");  // Alt-P, read all
    con().extended(0x13);             // Alt-R opens the reader at once
    con().type("\x1b");
    readingAreaList();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, LIST_PERSONAL);
    ASSERT_EQ(calls[0].entries.size(), 1u);
    EXPECT_EQ(calls[0].entries[0].message, 1);
    EXPECT_EQ(calls[1].kind, LIST_REPLY_MARKS);
    ASSERT_EQ(calls[1].entries.size(), 1u);
    EXPECT_EQ(calls[1].entries[0].message, 2);
}

TEST_F(ReadingListTest, MovementKeysAndPaging) {
    for (int a = 1; a <= 40; ++a)
        b.area(std::to_string(a), "A" + std::to_string(a), "Area " + std::to_string(a))
            .message("X", "All", "S", "T");
    open();
    struct Case {
        const char* name;
        std::vector<uint8_t> scans;
        int read;
    };
    // 18 rows; PgUp and PgDn move by 17.
    const Case cases[] = {
        {"down", {ui::scan::kDown}, 2},
        {"up at the top stays", {ui::scan::kUp}, 1},
        {"end", {ui::scan::kEnd}, 40},
        {"end then home", {ui::scan::kEnd, ui::scan::kHome}, 1},
        {"page down", {ui::scan::kPgDn}, 18},
        {"page down twice", {ui::scan::kPgDn, ui::scan::kPgDn}, 35},
        {"page down to the end", {ui::scan::kPgDn, ui::scan::kPgDn, ui::scan::kPgDn}, 40},
        {"end then page up", {ui::scan::kEnd, ui::scan::kPgUp}, 23},
        {"down past the end stays", {ui::scan::kEnd, ui::scan::kDown}, 40},
    };
    // Traced with 40 areas: PgDn goes from 1 to 18 and then to 35, and a third one would reach 52
    // but stops at 40. End followed by PgUp gives 40 - 17 = 23.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        for (uint8_t s : c.scans) con().extended(s);
        // Enter makes the position of the bar visible as the kind of the recorded call. The bar's
        // move after reading does not matter, because Esc follows at once.
        con().type("\r\x1b");
        readingAreaList();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].kind, c.read);
    }
}

// A larger terminal gives a longer and wider list: the list follows a
// resize while it waits, drawn again with the bar on its area.
TEST_F(ReadingListTest, ALargerScreenGivesALongerAndWiderList) {
    for (int a = 1; a <= 40; ++a) {
        const std::string n = std::to_string(a);
        b.area(n, "AREA" + n, "Area " + n).message("Ann", "All", "Hello", "Hi");
    }
    open();
    setPersonalScanDone(true);
    auto& rec = testing::resetRecordingScreen();
    ui::setLanguageStrings(testing_support::areaListStrings());
    ui::setFollowTerminal(true);
    // The order of the queue matters: the bar is moved to area 2 first, then the screen grows
    // while the list waits, and Enter afterwards shows whether the bar kept its area through the
    // redraw.
    rec.extended(ui::scan::kDown).resizeTo(100, 40).key('\r').type("\x1b");
    readingAreaList();
    ASSERT_GE(rec.shots.size(), 2u);
    // At 80 x 25: rows 6 to 23, areas 1 to 18.
    const std::string& small = rec.shots.front();
    EXPECT_NE(small.find("Area 18 "), std::string::npos) << small;
    EXPECT_EQ(small.find("Area 19 "), std::string::npos) << small;
    // At 100 x 40: rows 6 to 38, areas 1 to 33, the window to column 98.
    std::string large;
    // The list is drawn at both sizes, so the large drawing is picked out by area 33, which does
    // not fit on the small screen. The last such shot is kept.
    for (const std::string& shot : rec.shots)
        if (shot.find("Area 33 ") != std::string::npos) large = shot;
    ASSERT_FALSE(large.empty());
    EXPECT_EQ(large.find("Area 34 "), std::string::npos) << large;
    // Row 3: the frame from column 3 to column 98.
    const std::string top = shotRows(large, 3, 3);
    auto column_of = [&top](const std::string& glyph) {
        const size_t at = top.find(glyph);
        int col = 1;
        // Counts columns and not bytes: in UTF-8 a byte of the form 10xxxxxx continues a glyph and
        // adds nothing. The corner after two pattern glyphs is at byte 6, but only two glyphs
        // precede it, so the result is column 3.
        for (size_t i = 0; i < at && i < top.size(); ++i) col += (static_cast<unsigned char>(top[i]) & 0xC0) != 0x80;
        return at == std::string::npos ? 0 : col;
    };
    EXPECT_EQ(column_of("┌"), 3) << top;
    EXPECT_EQ(column_of("┐"), 98) << top;
    // Enter after the resize opened the area the bar stood on: area 2.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, 2);
}

TEST_F(ReadingListTest, NoPacketShowsNothing) {
    const std::string before = screenRows(2, 25);
    // No packet is open and no key is queued: the list has to return at once without waiting for
    // input.
    readingAreaList();
    EXPECT_EQ(screenRows(2, 25), before);
}

TEST(FillNumber, OnlyNumericConversionsTakeTheNumber) {
    struct Case {
        const char* format;
        long long value;
        const char* expected;
    };
    // The first numeric conversion takes the number and later ones stay as text, as "%li and %i"
    // shows. Conversions such as %s or %n are copied unchanged, because a language string must not
    // make the formatter read an argument that was not passed. A doubled percent sign becomes a
    // single one.
    const Case cases[] = {
        {"Found: %i", 12, "Found: 12"},
        {"%d%% done", 50, "50% done"},
        {"[%4i]", 7, "[   7]"},
        {"%-3i|", 7, "7  |"},
        {"%li and %i", 3, "3 and %i"},
        {"%s is not a number", 1, "%s is not a number"},
        {"%n%p%x", 1, "%n%p%x"},
        {"ends in %", 1, "ends in %"},
        {"%999999i", 1, nullptr},
        {"no conversion", 5, "no conversion"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const std::string out = fillNumber(c.format, c.value);
        // A null expected text stands for the oversized width, where only the length of the result
        // is checked: asking for 999999 columns may give at most 81 characters.
        if (c.expected)
            EXPECT_EQ(out, c.expected);
        else
            EXPECT_LE(out.size(), 81u) << "width is capped";
    }
}

}  // namespace
}  // namespace quillon::reader
