// Reader behaviour driven by key scripts: sort orders, the start position,
// moves at both ends, group and thread moves, jumping, status toggles
// written to the status file, searching, and the key file.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "compose/translation_tables.h"
#include "frame/preferences.h"
#include "frame/reader_commands.h"
#include "msgbase/open_packet.h"
#include "msgbase/status_file.h"
#include "platform/data_files.h"
#include "platform/fixed_text.h"
#include "platform/headless_console.h"
#include "reader/packet_settings.h"
#include "reader/reader_hooks.h"
#include "reader/reader_screen.h"
#include "reader/reader_search.h"
#include "reader/reader_sort.h"
#include "support/reader_fixture.h"
#include "support/screen_fixture.h"
#include "ui/screen.h"

namespace quillon::reader {
namespace {

using testing::ReaderBench;
namespace rk = testing::rk;

// "position/count #number" of a message-view snapshot (row 2).
struct Counter {
    // The zeros stay where the scan finds no match, so a snapshot of some other screen gives
    // number 0 and fails the comparison with a real message number.
    int position = 0;
    int count = 0;
    int number = 0;
};

// The position counts along the display order, while the number after # is the message's own
// number in the area. With a sorted list the two differ, and the tests use whichever one they are
// about.
Counter counterOf(const std::string& shot) {
    std::istringstream in(shot);
    std::string row;
    std::getline(in, row);
    // The second read overwrites the first, so row ends up holding screen row 2, where the counter
    // stands.
    std::getline(in, row);
    Counter c;
    std::sscanf(row.c_str(), "Msg  : %d/%d  #%d", &c.position, &c.count, &c.number);
    return c;
}

// Keeps the order in which the snapshots were taken, so a walk through the list with Next yields
// the display order.
std::vector<int> numbersOf(const std::vector<std::string>& shots) {
    std::vector<int> out;
    for (const std::string& s : shots) out.push_back(counterOf(s).number);
    return out;
}

std::vector<int> positionsOf(const std::vector<std::string>& shots) {
    std::vector<int> out;
    for (const std::string& s : shots) out.push_back(counterOf(s).position);
    return out;
}

// Joins single key codes into one script. Adding two char constants with + would give an integer
// sum instead of two keys.
std::string keys(std::initializer_list<char> list) { return std::string(list); }

// Runs the reader on area 1 and fails the test when it still waits for a
// key after the script.
void runReader(int kind = 1) {
    // The exception becomes a non-fatal failure, so the checks after the call still run and show
    // how far the reader got. Each script must therefore end with a key that leaves the reader.
    try {
        readArea(kind);
    } catch (const platform::KeyScriptExhausted&) {
        ADD_FAILURE() << "the reader was still waiting for a key";
    }
}

// Five messages whose sender, addressee and subject give three different
// orders, with equal keys in each.
void addSortArea(ReaderBench& bench) {
    // Equal keys differ in letter case, as in "Carl" and "carl" or "Amy" and "amy". A comparison
    // by character code would separate them, so the area tests both case folding and the order
    // among equals.
    auto& a = bench.builder.area("1", "LOCAL", "Local chat");
    a.message("Carl", "zed", "beta", "1\r");
    a.message("alice", "Amy", "Alpha", "2\r");
    a.message("Bob", "amy", "BETA", "3\r");
    a.message("carl", "Bea", "alpha", "4\r");
    a.message("Alice", "bea", "Gamma", "5\r");
}

TEST(ReaderSort, OrdersWithEqualKeysByMessageNumber) {
    struct Case {
        uint8_t sort;
        std::vector<int> expected;
    };
    // SORT_FROM shows both rules: "alice" (2) and "Alice" (5) count as equal and keep number
    // order, where a comparison by character code would put 5 before 2. SORT_TO by character code
    // would give 2, 4, 3, 5, 1 instead of 2, 3, 4, 5, 1.
    const Case cases[] = {
        {SORT_NONE, {1, 2, 3, 4, 5}},
        {SORT_SUBJECT, {2, 4, 1, 3, 5}},  // alpha alpha beta beta gamma
        {SORT_FROM, {2, 5, 3, 1, 4}},     // alice alice bob carl carl
        {SORT_TO, {2, 3, 4, 5, 1}},       // amy amy bea bea zed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.sort));
        ReaderBench bench;
        // Without the title scan the reader opens straight in the message view, so the first key
        // of the script already acts on a message.
        bench.setTitleScan(false);
        bench.setSort(c.sort);
        addSortArea(bench);
        bench.open();
        std::string script;
        // Five rounds of snapshot and Next cover the five messages. The fifth Next is pressed at
        // the last message and leaves the reader, so the script needs no Quit key.
        for (int i = 0; i < 5; ++i) script += keys({rk::kSnapshot, rk::kNext});
        bench.con().type(script);
        runReader();
        EXPECT_EQ(numbersOf(bench.shots), c.expected);
    }
}

// The subject order is 2, 4, 1, 3, 5, so position and number disagree and a start chosen by
// message number would be noticed. With 1, 2, 4 and 5 read, the remaining message 3 stands at
// position 4. With everything read there is no unread message to find, and the start is position
// 1, which is message 2.
TEST(ReaderStart, FirstUnreadInDisplayOrderOrTheFirstMessage) {
    struct Case {
        const char* name;
        std::vector<int> read;  // messages marked read before entering
        int expected_position;
        int expected_number;
    };
    const Case cases[] = {
        {"nothing read", {}, 1, 2},
        {"all read", {1, 2, 3, 4, 5}, 1, 2},
        {"one unread in the middle", {1, 2, 4, 5}, 4, 3},
        {"only the last unread", {1, 2, 3, 4}, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReaderBench bench;
        bench.setTitleScan(false);
        bench.setSort(SORT_SUBJECT);
        addSortArea(bench);
        bench.open();
        for (int n : c.read) {
            // writeStatus is given a message number but no area. The status call before it names
            // area 1, and its result is dropped.
            bench.status(1, 1);
            bench.packet().writeStatus(n, msgbase::ST_READ);
        }
        bench.con().type(keys({rk::kSnapshot, rk::kQuit}));
        runReader();
        // A fatal check, because the next line indexes the first snapshot.
        ASSERT_EQ(bench.shots.size(), 1u);
        Counter got = counterOf(bench.shots[0]);
        EXPECT_EQ(got.position, c.expected_position);
        EXPECT_EQ(got.number, c.expected_number);
    }
}

TEST(ReaderStart, StartRowScrollsTheTitleScanWhenTheMessageIsBelowTheWindow) {
    ReaderBench bench;
    // In packet order the position equals the message number, so the one unread message, 30, is
    // also the last row of the list.
    bench.setSort(SORT_NONE);
    auto& a = bench.builder.area("1", "LOCAL", "Local chat");
    for (int i = 1; i <= 30; ++i) a.message("Ann", "All", "Subject " + std::to_string(i), "x\r");
    bench.open();
    for (int n = 1; n <= 29; ++n) {
        bench.status(1, 1);
        bench.packet().writeStatus(n, msgbase::ST_READ);
    }
    std::vector<std::string> scans;
    std::string bar_attr;
    // The hook runs when E is pressed in the title scan, which makes it a probe: it copies the
    // screen while the list is still up. Row 24 is the last list row, where the bar is expected.
    readerHooks().new_message_in_area = [&](int) {
        scans.push_back(testing::screenText());
        bar_attr = testing::screenAttributes(24, 1, 1);
    };
    // E fires the hook and Esc leaves the title scan. No message is opened.
    bench.con().type("E\x1b");
    runReader();
    ASSERT_EQ(scans.size(), 1u);
    // 21 rows (4..24): messages 10..30 with the bar on the last row.
    EXPECT_EQ(bar_attr, "41");  // colour slot 65
    std::istringstream in(scans[0]);
    std::string row;
    // After four reads the variable holds screen row 4, the first list row. With 21 rows and
    // message 30 at the bottom, the top one is 30 - 21 + 1 = 10.
    for (int r = 1; r <= 4; ++r) std::getline(in, row);
    EXPECT_EQ(row.substr(0, 7), "     10");
}

// The scripts are exact in length, which is how the exit is tested. If the reader leaves too
// early, keys remain and the keysLeft check fails; if it stays too long, the script runs out and
// runReader reports it.
TEST(ReaderMoves, EndsOfTheListAndTheTitleScanPreference) {
    struct Case {
        const char* name;
        bool auto_title;
        std::string script;
        int title_scan_shots;  // 'E' in the title scan takes a shot
    };
    // With the preference on, the reader starts in the title scan and the leading Enter opens the
    // message. Next at the last message must then leave altogether: had it gone back to the title
    // scan, an Esc would still be needed. Quit does go back there, so its script carries on with E
    // and Esc.
    const Case cases[] = {
        // Next at the last message leaves, with or without the preference.
        {"next at last, view only", false, keys({rk::kLast, rk::kNext}), 0},
        {"next at last, title scan", true, "\r" + keys({rk::kLast, rk::kNext}), 0},
        // Previous at the first message leaves.
        {"previous at first, view only", false, keys({rk::kPrev}), 0},
        {"previous at first, title scan", true, "\r" + keys({rk::kPrev}), 0},
        // Quit goes back to the title scan when the preference is on.
        {"quit, view only", false, keys({rk::kQuit}), 0},
        {"quit, title scan", true, "\r" + keys({rk::kQuit}) + "E\x1b", 1},
        // Jump to title scan always goes there.
        {"title scan command", false, keys({rk::kTitleScan}) + "E\x1b", 1},
        // Del mark at the last message leaves.
        {"del mark at last", false, keys({rk::kLast, rk::kDelMark}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReaderBench bench;
        bench.setTitleScan(c.auto_title);
        bench.setSort(SORT_NONE);
        auto& a = bench.builder.area("1", "LOCAL", "Local chat");
        a.message("Ann", "All", "One", "1\r");
        a.message("Bob", "All", "Two", "2\r");
        a.message("Cid", "All", "Three", "3\r");
        bench.open();
        // The count tells whether the title scan was reached, since the hook fires on E there and
        // a script that stays in the view leaves it at 0.
        int scan_shots = 0;
        readerHooks().new_message_in_area = [&](int area) {
            EXPECT_EQ(area, 1);
            ++scan_shots;
        };
        bench.con().type(c.script);
        runReader();
        EXPECT_EQ(scan_shots, c.title_scan_shots);
        EXPECT_EQ(bench.con().keysLeft(), 0u);
    }
}

// Subjects that differ in letter case form one group, so the list holds the groups 1-2, 3-4 and 5.
TEST(ReaderMoves, GroupThreadFirstLastAndJump) {
    struct Case {
        const char* name;
        uint8_t sort;
        std::string script;  // every snapshot key records the position
        std::vector<int> positions;
    };
    // Next group lands on the first message of the following group: 1, 3, 5, and then stays at 5.
    // Previous group lands on the last message of the group before: from 5 to 4, then 2, and from
    // 2, with no group before it, to 1. Unsorted lists have no groups, so both keys leave the
    // position alone. For jumps, 9 and 0 lie outside 1 to 5.
    const Case cases[] = {
        {"next group", SORT_SUBJECT, "xgxgxgx", {1, 3, 5, 5}},
        {"previous group", SORT_SUBJECT, ">xhxhxhx", {5, 4, 2, 1}},
        {"groups in packet order do nothing", SORT_NONE, "xgxhx", {1, 1, 1}},
        {"first and last", SORT_NONE, "x>x<x", {1, 5, 1}},
        {"jump to a position", SORT_NONE, "j3\rx", {3}},
        {"jump out of range is ignored", SORT_NONE, "j9\rxj0\rx", {1, 1}},
        {"jump cancelled", SORT_NONE, "j2\x1bx", {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReaderBench bench;
        bench.setTitleScan(false);
        bench.setSort(c.sort);
        auto& a = bench.builder.area("1", "LOCAL", "Local chat");
        a.message("Ann", "All", "Apple", "1\r");
        a.message("Ann", "All", "apple", "2\r");
        a.message("Ann", "All", "Berry", "3\r");
        a.message("Ann", "All", "BERRY", "4\r");
        a.message("Ann", "All", "Cherry", "5\r");
        bench.open();
        // The cases end in the message view, so one Quit is added for all of them here.
        bench.con().type(c.script + rk::kQuit);
        runReader();
        EXPECT_EQ(positionsOf(bench.shots), c.positions);
    }
}

// The links are set by hand in both directions: message 1 names 3 as its answer, and message 3
// names 1 as its original. The keys ] and [ follow them forwards and back. The last [ is pressed
// at message 1, which replies to nothing, so the position stays 1.
TEST(ReaderMoves, ThreadLinksFollowReplyNumbers) {
    ReaderBench bench;
    bench.setTitleScan(false);
    bench.setSort(SORT_NONE);
    auto& a = bench.builder.area("1", "LOCAL", "Local chat");
    testing::BwMessage m1;
    m1.from = "Ann";
    m1.to = "All";
    m1.subject = "Question";
    m1.text = "Why?\r";
    m1.reply_at = 3;
    a.add(m1);
    // This unrelated message stands between the two linked ones. Without it a plain step to the
    // next message would look the same as following the link.
    a.message("Bob", "All", "Other", "x\r");
    testing::BwMessage m3;
    m3.from = "Cid";
    m3.to = "Ann";
    m3.subject = "Re: Question";
    m3.text = "Because.\r";
    m3.reply_to = 1;
    a.add(m3);
    bench.open();
    bench.con().type("x]x[x[x");
    bench.con().type(std::string(1, rk::kQuit));
    runReader();
    EXPECT_EQ(positionsOf(bench.shots), (std::vector<int>{1, 3, 1, 1}));
    ASSERT_EQ(bench.shots.size(), 4u);
    // Row 6 of message 1 names the answer; of message 3 the original.
    EXPECT_NE(bench.shots[0].find(" Replies: 3 "), std::string::npos);
    // Message 1 has an answer but no original, so just one of the two link captions may appear in
    // its header.
    EXPECT_EQ(bench.shots[0].find(" Reply to "), std::string::npos);
    EXPECT_NE(bench.shots[1].find(" Reply to 1 "), std::string::npos);
}

// Arriving at message 1 sets its Read bit, so most expected values are ST_READ joined with the bit
// under test. The status is read back after the reader has returned, which shows that the change
// reached the file and not just the screen.
TEST(ReaderStatus, EveryToggleIsWrittenToTheStatusFile) {
    struct Case {
        const char* name;
        std::string script;  // starts on message 1 (shown: read bit set)
        uint16_t expected;   // status of message 1 afterwards
    };
    using namespace msgbase;
    // The star key starts from a message that is already marked read, so one press clears the bit
    // and leaves 0. Pressing s twice sets and clears the Save mark. With "dp", d marks message 1
    // and moves to message 2, and p steps back to message 1 before the Quit.
    const Case cases[] = {
        {"shown", "", ST_READ},
        {"read toggled off", "*", 0},
        {"replied", "~", ST_READ | ST_REPLIED},
        {"saved", "v", ST_READ | ST_SAVED},
        {"printed", "w", ST_READ | ST_PRINTED},
        {"reply mark", "r", ST_READ | ST_MARK_REPLY},
        {"reply mark by upper-case key", "R", ST_READ | ST_MARK_REPLY},
        {"save mark", "s", ST_READ | ST_MARK_SAVE},
        {"print mark", "i", ST_READ | ST_MARK_PRINT},
        {"twice is off again", "ss", ST_READ},
        {"del mark moves on", "dp", ST_READ | ST_MARK_DELETE},
        {"no action", "z", ST_READ},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReaderBench bench;
        bench.setTitleScan(false);
        bench.setSort(SORT_NONE);
        auto& a = bench.builder.area("1", "LOCAL", "Local chat");
        a.message("Ann", "Bob", "One", "1\r");
        // The second message gives the Del mark somewhere to move to; at the last message it would
        // leave the reader, and the following keys would be left over.
        a.message("Bob", "Ann", "Two", "2\r");
        bench.open();
        bench.con().type(c.script + rk::kQuit);
        runReader();
        EXPECT_EQ(bench.status(1, 1), c.expected);
    }
}

// No message is opened here, so the Read bit is not set along the way and each expected value is
// the toggled bit alone. That is also why the star key gives ST_READ here but 0 in the message
// view.
TEST(ReaderStatus, TitleScanKeysToggleTheMessageUnderTheBar) {
    struct Case {
        const char* name;
        std::string script;  // the bar starts on message 1
        bool extended_delete;
        uint16_t expected;
    };
    using namespace msgbase;
    // The marks sit on control codes in the title scan: Ctrl-R, Ctrl-S and Ctrl-P. The Del key has
    // no character code, so its script is empty and the flag sends it as an extended key.
    const Case cases[] = {
        {"read", "*", false, ST_READ},
        {"replied", "~", false, ST_REPLIED},
        {"reply mark", "\x12", false, ST_MARK_REPLY},
        {"save mark", "\x13", false, ST_MARK_SAVE},
        {"print mark", "\x10", false, ST_MARK_PRINT},
        {"del mark", "", true, ST_MARK_DELETE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReaderBench bench;
        bench.setTitleScan(true);
        bench.setSort(SORT_NONE);
        auto& a = bench.builder.area("1", "LOCAL", "Local chat");
        a.message("Ann", "Bob", "One", "1\r");
        a.message("Bob", "Ann", "Two", "2\r");
        bench.open();
        bench.con().type(c.script);
        // Queued between the script and Esc, so the Del key arrives while the title scan is still
        // open.
        if (c.extended_delete) bench.con().extended(0x53);
        bench.con().type("\x1b");
        runReader();
        EXPECT_EQ(bench.status(1, 1), c.expected);
        // The neighbour must keep status 0, which shows that the toggle hit just the message under
        // the bar.
        EXPECT_EQ(bench.status(1, 2), 0);
    }
}

// The title scan is switched off on purpose: reaching it can then be due to the missing key file
// alone and not to the preference.
TEST(ReaderKeys, MissingKeyFileShowsTheBoxAndFallsBackToTheTitleScan) {
    ReaderBench bench;
    bench.setTitleScan(false);
    bench.builder.area("1", "LOCAL", "Local chat").message("Ann", "All", "One", "1\r");
    bench.open();
    bench.removeKeyFile();
    // This screen keeps a series of shots, so the box can still be found after it has been
    // replaced by the title scan.
    auto& rec = testing::resetRecordingScreen();
    testing::setReaderLanguage();
    int scan_shots = 0;
    readerHooks().new_message_in_area = [&](int) {
        ++scan_shots;
        // The column heading in row 2 identifies the title scan as the screen on which E was
        // pressed.
        EXPECT_NE(testing::screenRows(2, 2).find("Subject"), std::string::npos);
    };
    // The box is given no key of its own. The pause comes first, then E and Esc are both meant for
    // the title scan; had the box swallowed E, scan_shots would stay 0.
    rec.pause(12000).type("E\x1b");
    runReader();
    EXPECT_EQ(scan_shots, 1);
    // All three texts must stand on the same shot, so pieces from different screens cannot add up
    // to a box.
    bool box_seen = false;
    for (const std::string& shot : rec.shots) {
        if (shot.find("Keyboard configuration file \"READMSG.KBD\" not found!") != std::string::npos &&
            shot.find("Create it from Quillon's setup!") != std::string::npos &&
            shot.find("Error!") != std::string::npos)
            box_seen = true;
    }
    EXPECT_TRUE(box_seen);
}

// A key file that gives no way out of the message view counts as missing:
// the box tells the user, and the shipped bindings (here: "s" toggles the
// Save mark, "q" quits) are used instead.
TEST(ReaderKeys, KeyFileWithoutAWayOutGivesTheBoxAndTheShippedBindings) {
    struct Case {
        const char* name;
        std::string own_file;
    };
    // A record is three bytes: the key, a zero and the command. The explicit lengths are needed
    // because a plain literal would end at its first zero byte. The second case is one byte short
    // of a record; the third has two whole records, but neither command leaves the view.
    const Case cases[] = {
        {"empty", ""},
        {"a partial record only", std::string("q\0", 2)},
        {"no binding leaves the view", std::string("s\0\x02", 3) + std::string("q\0\x01", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReaderBench bench;
        bench.setTitleScan(false);
        bench.builder.area("1", "LOCAL", "Local chat").message("Ann", "All", "One", "1\r");
        bench.open();
        testing::writeFile(bench.dir / "READMSG.KBD", c.own_file);
        // The shipped file goes into a directory of its own, so it cannot be mistaken for the
        // user's file. The directory must be filled and announced before the reader starts looking
        // for bindings.
        std::filesystem::create_directories(bench.dir / "shipped");
        testing::writeFile(bench.dir / "shipped" / "readmsg.kbd",
                           std::string("s\0\x26", 3) + std::string("q\0\x10", 3));
        platform::setInstalledDataDirectory((bench.dir / "shipped").string());
        auto& rec = testing::resetRecordingScreen();
        testing::setReaderLanguage();
        // These two keys work as intended just with the shipped bindings. In the third case the
        // user's own file binds q as well, but to a command that does not leave, so using that
        // file would exhaust the script.
        rec.pause(12000).type("sq");
        runReader();
        bool box_seen = false;
        for (const std::string& shot : rec.shots)
            if (shot.find("Keyboard configuration file \"READMSG.KBD\" not found!") != std::string::npos &&
                shot.find("Error!") != std::string::npos)
                box_seen = true;
        EXPECT_TRUE(box_seen);
        // The Read bit shows that the message view was opened, and the Save mark that s carried
        // its shipped meaning. A fallback to the title scan would not set the Read bit.
        EXPECT_EQ(bench.status(1, 1), msgbase::ST_READ | msgbase::ST_MARK_SAVE);
    }
}

// Without a usable shipped file either, the box is shown and the reader
// stays in the title scan, as for a missing file.
TEST(ReaderKeys, UnusableKeyFileAndNoShippedOneFallBackToTheTitleScan) {
    ReaderBench bench;
    bench.setTitleScan(false);
    bench.builder.area("1", "LOCAL", "Local chat").message("Ann", "All", "One", "1\r");
    bench.open();
    testing::writeFile(bench.dir / "READMSG.KBD", "");
    auto& rec = testing::resetRecordingScreen();
    testing::setReaderLanguage();
    int scan_shots = 0;
    // E reaches this hook from the title scan, so a count of 1 proves where the reader ended up.
    readerHooks().new_message_in_area = [&](int) { ++scan_shots; };
    rec.pause(12000).type("E\x1b");
    runReader();
    EXPECT_EQ(scan_shots, 1);
    // Status 0 means that message 1 was not shown, since showing it would have set the Read bit.
    EXPECT_EQ(bench.status(1, 1), 0);
}

// The search filter reports through the status words: it sets ST_SEARCH_EXCLUDED on the messages
// that do not match and returns whether there was a match. The reader then moves among the
// messages without that bit.
TEST(ReaderSearch, ExcludedMessagesAreSkippedAndLeavingEndsTheSearch) {
    ReaderBench bench;
    bench.setTitleScan(false);
    bench.setSort(SORT_NONE);
    auto& a = bench.builder.area("1", "LOCAL", "Local chat");
    for (int i = 1; i <= 4; ++i) a.message("Ann", "All", "S" + std::to_string(i), "t\r");
    bench.open();
    int calls = 0;
    readerHooks().search_filter = [&](int first, bool personal) {
        ++calls;
        // Two Next keys came before the search, so the filter is told message 3.
        EXPECT_EQ(first, 3);
        EXPECT_FALSE(personal);
        msgbase::MailPacket& p = bench.packet();
        // The bit is added to the current word, so the Read bits set while walking to message 3
        // survive the search.
        p.writeStatus(1, p.readStatus(1) | msgbase::ST_SEARCH_EXCLUDED);
        p.writeStatus(3, p.readStatus(3) | msgbase::ST_SEARCH_EXCLUDED);
        return true;
    };
    // To message 3, search: the first hit is 2; next skips 3 to 4; next at
    // the end ends the search (box), back at 3; quit then leaves.
    bench.con().type("nn/xnxn").pause(4000).type("xq");
    runReader();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(positionsOf(bench.shots), (std::vector<int>{2, 4, 3}));
    EXPECT_FALSE(readerSearch().active);
    // Ending the search must also take the marks away again. Messages left excluded would affect
    // later moves through the area.
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(bench.status(1, n) & msgbase::ST_SEARCH_EXCLUDED, 0);
}

// The second search starts from message 4, a hit of the first one, and must still go to its own
// first hit, 3. Quit then returns to message 1, where the first search was started, and not to 4.
TEST(ReaderSearch, ASecondSearchGoesToItsFirstHit) {
    ReaderBench bench;
    bench.setTitleScan(false);
    bench.setSort(SORT_NONE);
    auto& a = bench.builder.area("1", "LOCAL", "Local chat");
    for (int i = 1; i <= 4; ++i) a.message("Ann", "All", "S" + std::to_string(i), "t\r");
    bench.open();
    int calls = 0;
    readerHooks().search_filter = [&](int, bool) {
        ++calls;
        // First search: hits 2 and 4; second: hits 3 and 4.
        msgbase::MailPacket& p = bench.packet();
        for (int n = 1; n <= 4; ++n) {
            // The call count selects the set of hits. Message 3 is excluded by the first search
            // and a hit in the second.
            bool hit = calls == 1 ? (n == 2 || n == 4) : (n >= 3);
            uint16_t word = p.readStatus(n);
            // The bit is cleared for hits as well as set for the others, so the result does not
            // depend on what the first search left behind. The casts bring the int results of the
            // bit operations back to 16 bits.
            word = hit ? static_cast<uint16_t>(word & ~msgbase::ST_SEARCH_EXCLUDED)
                       : static_cast<uint16_t>(word | msgbase::ST_SEARCH_EXCLUDED);
            p.writeStatus(n, word);
        }
        return true;
    };
    // At message 1, search: to 2; next: 4; search again: to 3; quit ends
    // the search (box), back at 1.
    bench.con().type("/xnx/xq").pause(4000).type("xq");
    runReader();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(positionsOf(bench.shots), (std::vector<int>{2, 4, 3, 1}));
    EXPECT_FALSE(readerSearch().active);
}

TEST(ReaderSearch, NoMatchLeavesTheReaderUnchanged) {
    ReaderBench bench;
    bench.setTitleScan(false);
    bench.setSort(SORT_NONE);
    auto& a = bench.builder.area("1", "LOCAL", "Local chat");
    a.message("Ann", "All", "S1", "t\r");
    a.message("Ann", "All", "S2", "t\r");
    bench.open();
    // A false result means no match. The reader stays at message 2 and no search becomes active,
    // so a single q is enough to leave.
    readerHooks().search_filter = [](int, bool) { return false; };
    bench.con().type("n/xq");
    runReader();
    EXPECT_EQ(positionsOf(bench.shots), (std::vector<int>{2}));
    EXPECT_FALSE(readerSearch().active);
}

TEST(ReaderHooksTest, AnsiCommandExtractsShowsAndDeletesTheText) {
    ReaderBench bench;
    bench.setTitleScan(false);
    bench.builder.area("1", "LOCAL", "Local chat").message("Ann", "All", "Art", "\x1b[1mBold\r");
    bench.open();
    std::string seen_path, seen_text;
    // The file must be read inside the hook, because it is gone by the time the reader returns.
    // The path is kept to check exactly that afterwards.
    readerHooks().view_ansi_file = [&](const std::string& path) {
        seen_path = path;
        seen_text = testing::readFile(path);
    };
    bench.con().type(std::string(1, rk::kAnsi) + rk::kQuit);
    runReader();
    ASSERT_FALSE(seen_path.empty());
    // Looks for the text anywhere in the file, since other characters may stand before it. The
    // escape sequence has to arrive unchanged for a viewer to act on it.
    EXPECT_NE(seen_text.find("\x1b[1mBold"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(seen_path));
}

// No viewer hook is set, so the built-in one runs. The message ends its lines with a bare carriage
// return; without a line feed for each, the lines would overwrite one another on a single row.
TEST(ReaderHooksTest, AnsiCommandShowsEachLineOfAMessageOnItsOwnRow) {
    ReaderBench bench;
    bench.setTitleScan(false);
    bench.builder.area("1", "LOCAL", "Local chat")
        .message("Ann", "All", "Plan", "Hello all,\rthe meeting is at 8.\r\x1b[1mAnn\r");
    bench.open();
    auto owned = std::make_unique<testing::RecordingConsole>();
    // The reference is taken before ownership moves to the platform. Moving the pointer does not
    // move the console, so the reference holds while that console stays installed.
    testing::RecordingConsole& rec = *owned;
    platform::setConsole(std::move(owned));
    // The reader's own viewer; a space at its end prompt.
    rec.type(std::string(1, rk::kAnsi) + " " + rk::kQuit);
    runReader();
    EXPECT_EQ(rec.keysLeft(), 0u);
    // The text is copied whole, with the space a Blue Wave text begins with.
    bool seen = false;
    for (const std::string& shot : rec.shots) {
        // A search anchored at position 0 tests how the shot begins. It picks the viewer's screen,
        // where the text starts in the top row, and passes over the message view, whose top row is
        // the area title.
        if (shot.rfind(" Hello all,", 0) != 0) continue;
        seen = true;
        EXPECT_EQ(testing::dumpLines(shot, 1, 4), " Hello all,\nthe meeting is at 8.\nAnn\n\n");
    }
    EXPECT_TRUE(seen);
}

// A gathered list of fixed entries.
struct EntryList : GatheredList {
    std::vector<GatheredMessage> entries;
    int count() override { return static_cast<int>(entries.size()); }
    // Entries are numbered from 1, so entry k sits at index k - 1. A number outside 1 to count()
    // returns false and leaves the output as it was.
    bool entry(int k, GatheredMessage& out) override {
        if (k < 1 || k > count()) return false;
        out = entries[size_t(k - 1)];
        return true;
    }
};

// Both ways into the reader are tried, by area number and through a gathered list, because the
// chosen tables must take effect in either.
TEST(ReaderHooksTest, TableCommandsOpenTheTableListOnTheActiveTables) {
    struct Case {
        const char* name;
        bool gathered;
    };
    for (const Case& c : {Case{"area", false}, Case{"personal-mail list", true}}) {
        SCOPED_TRACE(c.name);
        ReaderBench bench;
        bench.setTitleScan(false);
        bench.builder.area("1", "LOCAL", "Local chat").message("Ann", "John Doe", "hello", "quiet words\r");
        bench.open();
        // The table choices on keys 1 and 2.
        std::string kbd = testing::readFile(bench.dir / "READMSG.KBD");
        // The new records are appended to the existing key file, so Snapshot and Quit keep their
        // bindings. The braces build a string of exactly three characters, including the zero.
        kbd += std::string{'1', '\0', static_cast<char>(frame::ReaderCommand::SelectInboundTable)} +
               std::string{'2', '\0', static_cast<char>(frame::ReaderCommand::SelectOutboundTable)};
        testing::writeFile(bench.dir / "READMSG.KBD", kbd);
        // One table in the start directory: lower-case letters to capitals.
        compose::TranslationTableRecord upper{};
        setFieldText(upper.name, "UPPER");
        upper.type = compose::TABLE_INBOUND;
        // The identity comes first, so characters outside a to z map to themselves. The loop then
        // replaces the lower-case letters: 'a' is 97 and becomes 97 - 97 + 65 = 65, 'A'.
        compose::setIdentity(upper.table);
        for (int ch = 'a'; ch <= 'z'; ++ch) upper.table[ch] = static_cast<uint8_t>(ch - 'a' + 'A');
        // The file is the memory image of one record.
        testing::writeFile(bench.dir / "TABLES.DAT",
                           std::string(reinterpret_cast<const char*>(&upper), sizeof upper));
        EntryList list;
        if (c.gathered) {
            msgbase::MailPacket& p = bench.packet();
            // The order matters: the area is selected, then the message loaded, and only then does
            // currentHeader() describe the message that goes into the entry.
            msgbase::AreaRef ref = p.areaRecord(1);
            ASSERT_TRUE(p.selectArea(ref));
            ASSERT_TRUE(p.loadMessage(1));
            GatheredMessage e;
            e.area = 1;
            e.message = 1;
            e.header = msgbase::currentHeader();
            list.entries.push_back(e);
            // The preferences in force where the list is started from.
            selectAreaPreferences(p.areaTag(1));
        }

        // 1, Enter on the table: the message is shown through it.
        // 2, Enter: the same table becomes the outbound one.
        bench.con().type(std::string("1\r") + rk::kSnapshot + "2\r" + rk::kQuit);
        try {
            if (c.gathered)
                readArea(LIST_PERSONAL, &list);
            else
                readArea(1);
        } catch (const platform::KeyScriptExhausted&) {
            ADD_FAILURE() << "the reader was still waiting for a key";
        }
        ASSERT_EQ(bench.shots.size(), 1u);
        std::istringstream in(bench.shots[0]);
        std::vector<std::string> rows;
        // Rows are stored from index 0, so rows[4] is screen row 5, the subject, and rows[6] is
        // row 7, the first text row. The caption "Subj" keeps its small letters: the table changes
        // the message, not the screen's own words.
        for (std::string line; std::getline(in, line);) rows.push_back(line);
        ASSERT_GE(rows.size(), 7u);
        EXPECT_EQ(rows[4].substr(0, 12), "Subj : HELLO");
        EXPECT_EQ(rows[6].substr(0, 11), "QUIET WORDS");
        EXPECT_EQ(compose::outboundTable()['q'], 'Q');
        EXPECT_EQ(compose::outboundTable()['Q'], 'Q');
    }
}

// Area 2 exists but has neither messages nor an index, 7 is past the last area and 0 is before the
// first. No keys are queued, so a reader that opened anything and waited would fail in runReader.
TEST(ReaderEntry, NothingHappensForAnAreaWithoutMessagesOrIndex) {
    ReaderBench bench;
    bench.builder.area("1", "LOCAL", "Local chat").message("Ann", "All", "One", "1\r");
    auto& empty = bench.builder.area("2", "EMPTY", "Nothing here");
    empty.indexed = false;
    bench.open();
    std::string before = testing::screenRows(2, 25);
    runReader(2);
    runReader(7);
    runReader(0);
    EXPECT_EQ(testing::screenRows(2, 25), before);
}

// A wider screen gives the text of the message shown longer lines: the
// view formats it again at the new width when the terminal grows.
TEST(ReaderScreen, AWiderScreenWrapsTheTextAgain) {
    // A word with its blank takes 7 columns. On 80 columns 11 words fit, ending at column 76, and
    // a twelfth would end at 83. On 120 columns 17 words end at 118, and an eighteenth would end
    // at 125.
    ReaderBench bench;
    bench.setTitleScan(false);
    std::string text;
    for (int w = 1; w <= 30; ++w) {
        // Six characters, a blank and the closing zero fill the 8 bytes exactly, which holds as
        // long as the number has two digits.
        char word[8];
        std::snprintf(word, sizeof word, "word%02d ", w);
        text += word;
    }
    bench.builder.area("1", "LOCAL", "Local chat").message("Ann", "All", "One", text + "\r");
    bench.open();
    auto& rec = testing::resetRecordingScreen();
    testing::setReaderLanguage();
    ui::setFollowTerminal(true);
    // The size changes while the message is on screen, with no key pressed in between, so the new
    // layout comes from the resize alone. Esc then leaves the view.
    rec.pause(12000).resizeTo(120, 30).type("\x1b");
    runReader();
    // The setting is global, so it is switched off again before the checks, where a fatal failure
    // would end the test early.
    ui::setFollowTerminal(false);
    // The row that starts the text, and whether a word stands on it.
    auto firstTextRow = [](const std::string& shot) {
        std::istringstream rows(shot);
        for (std::string row; std::getline(rows, row);)
            if (row.find("word01") != std::string::npos) return row;
        return std::string();
    };
    // The first shot must come from before the resize and the last from after it, so at least two
    // are needed.
    ASSERT_GE(rec.shots.size(), 2u);
    const std::string narrow = firstTextRow(rec.shots.front());
    ASSERT_FALSE(narrow.empty());
    EXPECT_NE(narrow.find("word11"), std::string::npos) << narrow;
    EXPECT_EQ(narrow.find("word12"), std::string::npos) << narrow;
    const std::string wide = firstTextRow(rec.shots.back());
    ASSERT_FALSE(wide.empty());
    EXPECT_NE(wide.find("word17"), std::string::npos) << wide;
    EXPECT_EQ(wide.find("word18"), std::string::npos) << wide;
}

}  // namespace
}  // namespace quillon::reader
