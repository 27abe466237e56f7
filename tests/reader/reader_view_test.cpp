// The message view: header block, text window and scroll bar, and the
// display toggles (kludges, ROT13, reformatting).

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "frame/config_record.h"
#include "msgbase/status_file.h"
#include "reader/message_view.h"
#include "reader/reader_screen.h"
#include "reader/reader_hooks.h"
#include "reader/reader_search.h"
#include "reader/reader_sort.h"
#include "reader/text_painter.h"
#include "reader/text_renderer.h"
#include "support/reader_fixture.h"
#include "support/screen_fixture.h"

namespace quillon::reader {
namespace {

using testing::dumpLines;
using testing::ReaderBench;
namespace rk = testing::rk;

// Attributes of columns first..last of a row of an attribute dump.
std::string attrsOf(const std::string& dump, int row, int first, int last) {
    std::istringstream in(dump);
    std::string line;
    for (int r = 1; r <= row; ++r) std::getline(in, line);
    return line.substr((first - 1) * 2, (last - first + 1) * 2);
}

// The script is added behind the keys already queued, so a test can first queue extended keys or
// pauses and pass just the rest here. Area 1 is opened each time.
void run(ReaderBench& bench, const std::string& script) {
    bench.con().type(script);
    try {
        readArea(1);
    } catch (const platform::KeyScriptExhausted&) {
        ADD_FAILURE() << "the reader was still waiting for a key";
    }
}

// Message 2 is the one examined. It differs from message 1 in its private flag and its link back
// to message 1, so both show in the header next to the status words.
TEST(ReaderView, HeaderBlockAndText) {
    ReaderBench bench;
    bench.setTitleScan(false);
    bench.setSort(SORT_NONE);
    auto& a = bench.builder.area("1", "LOCAL", "Local chat");
    a.message("Ann", "All", "Hello", "First line\r> quoted\r--- tear\r");
    testing::BwMessage m;
    m.from = "Bob";
    m.to = "John Doe";
    m.subject = "Private word";
    m.text = "Hi\r";
    m.flags = 0x0001;
    m.reply_to = 1;
    a.add(m);
    bench.open();
    // Message 2: shown (Read set), Replied flag and Reply mark set.
    run(bench, std::string("n~r") + rk::kSnapshot + rk::kQuit);
    ASSERT_EQ(bench.shots.size(), 1u);
    EXPECT_EQ(dumpLines(bench.shots[0], 1, 8), R"(──────────────────────────┤ Area LOCAL - Local chat ├───────────────────────────
Msg  : 2/2  #2  Pvt                                   Read Replied Saved Printed
From : Bob                                                      01 Jan 24  12:00
To   : John Doe                                             Reply Save Print Del
Subj : Private word
── Reply to 1 ───────────────────────────────────────────────────[Lines:    1]──
Hi

)");
    const std::string& at = bench.shot_attributes[0];
    // Status words: Read and Replied set (97), Saved and Printed clear (98).
    EXPECT_EQ(attrsOf(at, 2, 55, 58), "61616161");
    EXPECT_EQ(attrsOf(at, 2, 60, 66), "61616161616161");
    EXPECT_EQ(attrsOf(at, 2, 68, 72), "6262626262");
    EXPECT_EQ(attrsOf(at, 2, 74, 80), "62626262626262");
    // Marks: Reply set (99), Save clear (100).
    EXPECT_EQ(attrsOf(at, 4, 61, 65), "6363636363");
    EXPECT_EQ(attrsOf(at, 4, 67, 70), "64646464");
    // Counter (91), Pvt (96), sender (92), addressee (93), subject (94),
    // date (95), captions (90), rules (88), the thread link (89).
    EXPECT_EQ(attrsOf(at, 2, 8, 8), "5B");
    EXPECT_EQ(attrsOf(at, 2, 17, 19), "606060");
    EXPECT_EQ(attrsOf(at, 3, 8, 8), "5C");
    EXPECT_EQ(attrsOf(at, 4, 8, 8), "5D");
    EXPECT_EQ(attrsOf(at, 5, 8, 8), "5E");
    EXPECT_EQ(attrsOf(at, 3, 65, 65), "5F");
    EXPECT_EQ(attrsOf(at, 3, 1, 1), "5A");
    EXPECT_EQ(attrsOf(at, 6, 1, 1), "58");
    // Column 4 is where the link text begins, after two rule characters and a blank, so the colour
    // changes within the row.
    EXPECT_EQ(attrsOf(at, 6, 4, 4), "59");
    // Text in the text colour (102).
    EXPECT_EQ(attrsOf(at, 7, 1, 1), "66");
}

// The header shows the status the message had when it was reached: an
// unread message shows "Read" clear although it is marked read at once.
TEST(ReaderView, ReadWordClearOnArrivingAtAnUnreadMessage) {
    ReaderBench bench;
    bench.setTitleScan(false);
    bench.setSort(SORT_NONE);
    auto& a = bench.builder.area("1", "LOCAL", "Local chat");
    a.message("Ann", "All", "One", "1\r");
    a.message("Bob", "All", "Two", "2\r");
    bench.open();
    // Message 1 on arrival, message 2 on arrival, message 1 again.
    run(bench, std::string(1, rk::kSnapshot) + rk::kNext + rk::kSnapshot + rk::kPrev + rk::kSnapshot +
                   rk::kQuit);
    ASSERT_EQ(bench.shots.size(), 3u);
    // "Read" is columns 55..58 of row 2: clear (98), clear, then set (97).
    EXPECT_EQ(attrsOf(bench.shot_attributes[0], 2, 55, 58), "62626262");
    EXPECT_EQ(attrsOf(bench.shot_attributes[1], 2, 55, 58), "62626262");
    EXPECT_EQ(attrsOf(bench.shot_attributes[2], 2, 55, 58), "61616161");
    // Both were marked read in the status file all the same.
    EXPECT_EQ(bench.status(1, 1) & msgbase::ST_READ, msgbase::ST_READ);
    EXPECT_EQ(bench.status(1, 2) & msgbase::ST_READ, msgbase::ST_READ);
}

// The subject line inside the text wins over the one in the message header. It is also taken out
// of the text, so "Body" moves up to the first text row, and the blank after the colon is not
// carried into the subject.
TEST(ReaderView, SubjectLineOfTheTextReplacesTheSubjectWithoutItsBlank) {
    ReaderBench bench;
    bench.setTitleScan(false);
    bench.builder.area("1", "LOCAL", "Local chat")
        .message("Ann", "All", "Old subject", "\xFF@SUBJECT: New subject\rBody\r");
    bench.open();
    run(bench, std::string(1, rk::kSnapshot) + rk::kQuit);
    ASSERT_EQ(bench.shots.size(), 1u);
    EXPECT_EQ(dumpLines(bench.shots[0], 5, 5), "Subj : New subject\n");
    EXPECT_EQ(dumpLines(bench.shots[0], 7, 8), "Body\n\n");
}

// The start of a line decides its colour. The five sample lines each belong to a different class
// and land on rows 7 to 11 in order, so the row number alone selects the expected slot, 102 to
// 106.
TEST(ReaderView, TextLineColours) {
    ReaderBench bench;
    bench.setTitleScan(false);
    bench.builder.area("1", "LOCAL", "Local chat")
        .message("Ann", "All", "Lines",
                 "Plain\r> quoted\r... tagline\r--- tear\r * Origin: somewhere (1:2/3)\r");
    bench.open();
    run(bench, std::string(1, rk::kSnapshot) + rk::kQuit);
    ASSERT_EQ(bench.shots.size(), 1u);
    EXPECT_EQ(dumpLines(bench.shots[0], 7, 11), R"(Plain
> quoted
... tagline
--- tear
 * Origin: somewhere (1:2/3)
)");
    const std::string& at = bench.shot_attributes[0];
    EXPECT_EQ(attrsOf(at, 7, 1, 1), "66");   // text 102
    EXPECT_EQ(attrsOf(at, 8, 1, 1), "67");   // quote 103
    EXPECT_EQ(attrsOf(at, 9, 1, 1), "68");   // tagline 104
    EXPECT_EQ(attrsOf(at, 10, 1, 1), "69");  // tear line 105
    EXPECT_EQ(attrsOf(at, 11, 1, 1), "6A");  // origin line 106
}

// Both links are set, but message 77 does not exist in the area. The header must then offer the
// answer alone, as a link to 77 could not be followed.
TEST(ReaderView, ThreadLinkToAnAnswerAndNoLinkOutsideTheList) {
    ReaderBench bench;
    bench.setTitleScan(false);
    bench.setSort(SORT_NONE);
    auto& a = bench.builder.area("1", "LOCAL", "Local chat");
    testing::BwMessage m;
    m.from = "Ann";
    m.to = "All";
    m.subject = "Start";
    m.text = "x\r";
    m.reply_at = 2;
    m.reply_to = 77;  // not in the area
    a.add(m);
    a.message("Bob", "Ann", "Answer", "y\r");
    bench.open();
    run(bench, std::string(1, rk::kSnapshot) + rk::kQuit);
    ASSERT_EQ(bench.shots.size(), 1u);
    EXPECT_EQ(dumpLines(bench.shots[0], 6, 6),
              "── Replies: 2 ───────────────────────────────────────────────────[Lines:    1]──\n");
}

// The text window is rows 7 to 25, 19 rows, so 40 lines leave a last possible first line of 40 -
// 19 = 21, counted from 0. Row 7 stays free of the bar, which leaves 18 rows for it.
TEST(ReaderView, ScrollBarFollowsTheFirstLine) {
    ReaderBench bench;
    bench.setTitleScan(false);
    std::string text;
    for (int i = 1; i <= 40; ++i) text += "Line " + std::to_string(i) + "\r";
    bench.builder.area("1", "LOCAL", "Local chat").message("Ann", "All", "Long", text);
    bench.open();
    frame::config().display_flags = frame::DF_SCROLL_BAR;
    // Top, one page down (18 lines), end, and a short text without a bar.
    bench.con().type(std::string(1, rk::kSnapshot));
    // Page down and End are extended keys and cannot be part of a script string, so the keys are
    // queued piece by piece. The Quit goes in last, through run.
    bench.con().extended(0x51).type(std::string(1, rk::kSnapshot));
    bench.con().extended(0x4F).type(std::string(1, rk::kSnapshot));
    run(bench, std::string(1, rk::kQuit));
    ASSERT_EQ(bench.shots.size(), 3u);
    // The glyph in column 80 of rows 7..25 ("█", "░" or blank).
    auto column = [](const std::string& shot) {
        std::istringstream in(shot);
        std::string line, out;
        for (int r = 1; std::getline(in, line); ++r) {
            if (r < 7) continue;
            bool bar = line.size() >= 3 && (line.compare(line.size() - 3, 3, "█") == 0 ||
                                            line.compare(line.size() - 3, 3, "░") == 0);
            out += bar ? line.substr(line.size() - 3) : " ";
            out += "|";
        }
        return out;
    };
    // Thumb length (25 - 8) * 19 / 40 = 8 rows.
    EXPECT_EQ(column(bench.shots[0]),
              " |█|█|█|█|█|█|█|█|░|░|░|░|░|░|░|░|░|░|");
    // First line 18 of at most 21: offset 18 * (18 - 8) / 21 = 8.
    EXPECT_EQ(column(bench.shots[1]),
              " |░|░|░|░|░|░|░|░|█|█|█|█|█|█|█|█|░|░|");
    // At the end the first line is 21, so the offset is 21 * (18 - 8) / 21 = 10: ten track cells,
    // then the eight of the thumb, which reaches the bottom exactly.
    EXPECT_EQ(column(bench.shots[2]),
              " |░|░|░|░|░|░|░|░|░|░|█|█|█|█|█|█|█|█|");
    EXPECT_EQ(dumpLines(bench.shots[1], 7, 7), "Line 19\n");
}

TEST(ReaderView, NoScrollBarWhenSwitchedOffOrTheTextFits) {
    struct Case {
        bool on;
        int lines;
    };
    // The first case has enough text for a bar but the switch off. The second has the switch on
    // and 19 lines, which fill the 19 rows exactly and mark the limit at which no bar is needed
    // yet.
    for (Case c : {Case{false, 40}, Case{true, 19}}) {
        SCOPED_TRACE(c.lines);
        ReaderBench bench;
        bench.setTitleScan(false);
        std::string text;
        for (int i = 1; i <= c.lines; ++i) text += "Line " + std::to_string(i) + "\r";
        bench.builder.area("1", "LOCAL", "Local chat").message("Ann", "All", "Long", text);
        bench.open();
        frame::config().display_flags = c.on ? frame::DF_SCROLL_BAR : 0;
        run(bench, std::string(1, rk::kSnapshot) + rk::kQuit);
        ASSERT_EQ(bench.shots.size(), 1u);
        std::istringstream in(bench.shots[0]);
        std::string line;
        for (int r = 1; std::getline(in, line); ++r)
            if (r >= 7) {
                // The size is in bytes. The text lines are a few characters long, so a row reaches
                // 80 bytes just when something is drawn at the right edge; a bar character there
                // would give at least 82.
                EXPECT_LT(line.size(), 80u) << "row " << r;
            }
    }
}

// The hidden line takes no row and is not counted, so showing it moves "Body" down by one and
// raises the line count to 2. Its leading control character 1 appears as a smiling face.
TEST(ReaderView, KludgeLinesShownOnRequest) {
    ReaderBench bench;
    bench.setTitleScan(false);
    bench.builder.area("1", "LOCAL", "Local chat")
        .message("Ann", "All", "Kludges", "\x01MSGID: 1:2/3 abcd\rBody\r");
    bench.open();
    run(bench, std::string(1, rk::kSnapshot) + rk::kKludges + rk::kSnapshot + rk::kKludges +
                   rk::kSnapshot + rk::kQuit);
    ASSERT_EQ(bench.shots.size(), 3u);
    EXPECT_EQ(dumpLines(bench.shots[0], 7, 8), "Body\n\n");
    EXPECT_EQ(dumpLines(bench.shots[1], 7, 8), "☺MSGID: 1:2/3 abcd\nBody\n");
    EXPECT_EQ(attrsOf(bench.shot_attributes[1], 7, 1, 1), "6B");  // kludge 107
    EXPECT_NE(dumpLines(bench.shots[1], 6, 6).find("[Lines:    2]"), std::string::npos);
    EXPECT_EQ(dumpLines(bench.shots[2], 7, 8), "Body\n\n");
}

// The capital U is letter 20 counted from 0, and 20 + 13 - 26 = 7 gives H. The tear line is left
// as it is, although its letters could be turned as well.
TEST(ReaderView, Rot13TogglesAndIsOffOnEnteringTheView) {
    ReaderBench bench;
    bench.setTitleScan(false);
    bench.builder.area("1", "LOCAL", "Local chat")
        .message("Ann", "All", "Secret", "Uryyb Jbeyq\r--- tear\r");
    bench.open();
    run(bench, std::string(1, rk::kSnapshot) + rk::kRot13 + rk::kSnapshot + rk::kQuit);
    ASSERT_EQ(bench.shots.size(), 2u);
    EXPECT_EQ(dumpLines(bench.shots[0], 7, 8), "Uryyb Jbeyq\n--- tear\n");
    EXPECT_EQ(dumpLines(bench.shots[1], 7, 8), "Hello World\n--- tear\n");
    // A new entry starts with ROT13 off again.
    bench.shots.clear();
    run(bench, std::string(1, rk::kSnapshot) + rk::kQuit);
    ASSERT_EQ(bench.shots.size(), 1u);
    EXPECT_EQ(dumpLines(bench.shots[0], 7, 7), "Uryyb Jbeyq\n");
}

// The reader is entered with reformatting on, and the three toggles turn it off, on and off again.
// While it is on, the line break inside the paragraph becomes a single blank; while it is off, the
// two lines stay apart.
TEST(ReaderView, ReformatToggleAndItsRestoreOnLeaving) {
    ReaderBench bench;
    bench.setTitleScan(false);
    bench.builder.area("1", "LOCAL", "Local chat")
        .message("Ann", "All", "Flow", "This is a\r\ntest.\r");
    bench.open();
    frame::config().justify_mode = 1;
    run(bench, std::string(1, rk::kSnapshot) + rk::kReformat + rk::kSnapshot + rk::kReformat +
                   rk::kSnapshot + rk::kReformat + rk::kQuit);
    ASSERT_EQ(bench.shots.size(), 3u);
    EXPECT_EQ(dumpLines(bench.shots[0], 7, 8), "This is a test.\n\n");
    EXPECT_EQ(dumpLines(bench.shots[1], 7, 8), "This is a\ntest.\n");
    EXPECT_EQ(dumpLines(bench.shots[2], 7, 8), "This is a test.\n\n");
    // Left with reformatting off: the mode of entry comes back.
    EXPECT_EQ(reformatMode(), 1);
}

// Zone, net and node are set in the message fields, but the point 7 stands in the MSGID line of
// the text alone. The full address in the header therefore needs both sources.
TEST(ReaderView, NetmailSenderCarriesTheOriginAddressWithThePoint) {
    ReaderBench bench;
    bench.setTitleScan(false);
    auto& a = bench.builder.area("1", "NETMAIL", "Netmail", 0x0001 | 0x0008 | 0x0010 | 0x0020);
    testing::BwMessage m;
    m.from = "Ann";
    m.to = "John Doe";
    m.subject = "Direct";
    m.text = "\x01INTL 1:1/1 2:123/456\r\x01MSGID: 2:123/456.7 1a2b3c4d\rHello\r";
    m.orig_zone = 2;
    m.orig_net = 123;
    m.orig_node = 456;
    a.add(m);
    bench.open();
    run(bench, std::string(1, rk::kSnapshot) + rk::kQuit);
    ASSERT_EQ(bench.shots.size(), 1u);
    EXPECT_EQ(dumpLines(bench.shots[0], 3, 3),
              "From : Ann, 2:123/456.7                                         01 Jan 24  12:00\n");
    EXPECT_EQ(currentOriginPoint(), 7);
}

// The text carries the same MSGID line as the netmail test, yet the sender stands alone. The kind
// of area decides whether an address is shown, not the presence of one.
TEST(ReaderView, EchoSenderHasNoAddress) {
    ReaderBench bench;
    bench.setTitleScan(false);
    testing::BwMessage m;
    m.from = "Ann";
    m.to = "All";
    m.subject = "Echo";
    m.text = "\x01MSGID: 2:123/456.7 1a2b3c4d\rHello\r";
    m.orig_zone = 2;
    bench.builder.area("1", "ECHO", "Echo").add(m);
    bench.open();
    run(bench, std::string(1, rk::kSnapshot) + rk::kQuit);
    ASSERT_EQ(bench.shots.size(), 1u);
    EXPECT_EQ(dumpLines(bench.shots[0], 3, 3),
              "From : Ann                                                      01 Jan 24  12:00\n");
}

// The name is given in capitals, so a personal message has to be recognised whatever the letter
// case. Without the preference the same message must stay silent.
TEST(ReaderView, PersonalMessageBeepsWhenAsked) {
    for (bool beep : {false, true}) {
        SCOPED_TRACE(beep);
        ReaderBench bench;
        bench.setTitleScan(false);
        if (beep) bench.prefs.read_flags |= frame::RF_BEEP_PERSONAL;
        bench.builder.area("1", "LOCAL", "Local chat").message("Ann", "JOHN DOE", "For you", "x\r");
        bench.open();
        run(bench, std::string(1, rk::kQuit));
        EXPECT_EQ(bench.con().stdoutText(), beep ? "\a" : "");
    }
}

// The filter excludes nothing and returns true, so the message counts as a hit. The highlighting
// itself follows the active search words, here "cat" without regard to case.
TEST(ReaderView, SearchHitsHighlightedInTheHeaderFields) {
    ReaderBench bench;
    bench.setTitleScan(false);
    bench.builder.area("1", "LOCAL", "Local chat")
        .message("Cat Owner", "Cat Lover", "About cats", "A cat text\r");
    bench.open();
    activeSearchWords() = {{"cat", "T"}};  // not in the To field
    readerHooks().search_filter = [](int, bool) { return true; };
    // Quit ends the search first (a notice), then leaves.
    bench.con().type(std::string(1, rk::kSearch) + rk::kSnapshot + rk::kQuit).pause(4000);
    run(bench, std::string(1, rk::kQuit));
    // The word list is global, so it is emptied before the first fatal check could end the test
    // and leave the words to later ones.
    activeSearchWords().clear();
    ASSERT_EQ(bench.shots.size(), 1u);
    const std::string& at = bench.shot_attributes[0];
    // Just the matched letters change colour: columns 8 to 10 have the hit colour and the blank in
    // column 11 is back to the sender's. In the subject, "cats" keeps its last letter in the
    // normal colour for the same reason.
    EXPECT_EQ(attrsOf(at, 3, 8, 11), "6565655C");  // "Cat " in the sender: hit 101
    EXPECT_EQ(attrsOf(at, 4, 8, 8), "5D");         // the To field is left out
    EXPECT_EQ(attrsOf(at, 5, 14, 17), "6565655E"); // "cats" in the subject
    EXPECT_EQ(attrsOf(at, 7, 3, 5), "656565");     // and in the text
    EXPECT_FALSE(readerSearch().active);
}

}  // namespace
}  // namespace quillon::reader
