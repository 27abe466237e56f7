/*
 * Drives the ANSI viewer on a headless console and compares the characters, attributes, cursor and
 * page prompts it leaves. The state tests pass bytes through feed to ansiPutByte and read the
 * result from ansiState and the video memory. The file tests write a file to a temporary directory
 * and let viewAnsiFile or viewAnsiMessage run it from start to end. Viewer state, screen, console
 * and prompt texts are shared by all of them, so the fixture and the table cases reset them first.
 * Keys must be queued before the bytes go in, because a prompt reads its key in the middle of the
 * feeding.
 */
#include "reader/ansi_viewer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "support/screen_fixture.h"
#include "support/test_paths.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::reader {
namespace {

using quillon::testing::resetHeadlessScreen;
using quillon::testing::screenAttributes;
using quillon::testing::screenRows;
using quillon::testing::screenText;

const char* const kMore = "-- More --";
const char* const kEnd = "-- End of file --";

// The table gets its full size and stays empty except for the two prompts. Their lengths matter to
// the tests below: 10 characters centre at (80 - 10) / 2 = 35 blanks, 17 characters at (80 - 17) /
// 2 = 31.
void setPromptTexts() {
    std::vector<std::string> strings(ui::kLanguageStringCount);
    strings[kLangAnsiPagePrompt] = kMore;
    strings[kLangAnsiEnd] = kEnd;
    ui::setLanguageStrings(strings);
}

// Feeds bytes to the viewer; the count of bytes taken before it said stop.
size_t feed(const std::string& bytes) {
    size_t n = 0;
    for (char c : bytes) {
        // Counted before the call, so the byte that made the viewer stop is in the result. A stop
        // on the very last byte therefore gives the same count as a text taken whole.
        ++n;
        if (!ansiPutByte(static_cast<uint8_t>(c))) break;
    }
    return n;
}

// The escape is a literal of its own because a hex escape in C++ takes in all the hex digits that
// follow it: "\x1bab" would be read as one oversized character.
std::string esc(const std::string& rest) { return "\x1b" + rest; }

// The numbers 1..n, one a line, each ended by CR LF.
std::string numberedLines(int first, int last) {
    std::string s;
    for (int i = first; i <= last; ++i) s += std::to_string(i) + "\r\n";
    return s;
}

// The numbers as a screen dump shows them: one row a line, with no trailing blanks and no carriage
// return.
std::string numbersText(int first, int last) {
    std::string s;
    for (int i = first; i <= last; ++i) s += std::to_string(i) + "\n";
    return s;
}

// Starts each test from a fresh screen with known prompts and a fresh viewer state. A test that
// swaps the console afterwards has to repeat the later steps of SetUp itself.
class AnsiViewerTest : public quillon::testing::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ui::screen().idle_enabled = false;  // no clock in the dumps
        setPromptTexts();
        resetAnsiState();
    }
    void useScreen(int columns, int rows) {
        // The size is set before the reset because the starting state follows the screen: 43 rows
        // give page_lines 42, where the default 25 rows give 24.
        ui::setScreenSize(columns, rows);
        resetAnsiState();
    }
    // A cell holds its attribute in the high byte and its character in the low byte, so 0x0720 is
    // a blank in attribute 7. Columns and rows count from 1.
    uint8_t attrAt(int col, int row) { return platform::video().at(col, row) >> 8; }
    uint8_t charAt(int col, int row) { return platform::video().at(col, row) & 0xFF; }
};

TEST_F(AnsiViewerTest, StartState) {
    // An uncommon size tells the two kinds of start value apart: page_lines follows the screen (43
    // - 1 = 42), while the column limit stays 80 on 132 columns.
    useScreen(132, 43);
    const AnsiState& s = ansiState();
    EXPECT_EQ(s.col, 1);
    EXPECT_EQ(s.row, 1);
    EXPECT_EQ(s.saved_col, 1);
    EXPECT_EQ(s.saved_row, 1);
    EXPECT_EQ(s.limit, 80);
    EXPECT_EQ(s.attr, 7);
    EXPECT_TRUE(s.wrap);
    EXPECT_FALSE(s.line_pending);
    EXPECT_EQ(s.page_lines, 42);
    EXPECT_FALSE(s.in_sequence);
}

TEST_F(AnsiViewerTest, ColourNumbersMapToPcColours) {
    // ANSI has red in bit 0 and blue in bit 2, the PC attribute the other way round, so those two
    // bits change places: 3 (011) becomes 6 (110), while 5 (101) stays 5.
    const uint8_t expected[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(ansiToPcColour(i), expected[i]) << i;
}

// Byte strings and the top rows and cursor they leave on an empty screen.
TEST_F(AnsiViewerTest, TextAndCursorSequences) {
    // The rows are compared without trailing blanks, so an empty row is a bare line feed. The
    // cursor is checked as well because a wrong position need not show in the text.
    struct Case {
        const char* name;
        std::string bytes;
        std::string rows;  // rows 1..4
        int col, row;      // the cursor afterwards
    };
    // The cursor given is the one after the last character drawn. In "left", six letters leave it
    // in column 7, three to the left is 4, X replaces the d and the cursor ends in 5. In the minus
    // sign case the '-' itself counts as the final byte, so "5A" is drawn as text. In the erase
    // case at the limit, wrapping is off, so the cursor stays in column 80 on the z, and the z
    // survives the erase.
    const std::vector<Case> cases = {
        {"plain text", "Hello", "Hello\n\n\n\n", 6, 1},
        {"carriage return and line feed", "ab\r\ncd", "ab\ncd\n\n\n", 3, 2},
        {"line feed keeps the column", "ab\ncd", "ab\n  cd\n\n\n", 5, 2},
        {"carriage return overwrites", "abcd\rXY", "XYcd\n\n\n\n", 3, 1},
        {"backspace", "ab\bX", "aX\n\n\n\n", 3, 1},
        {"backspace stops at column 1", "\b\bX", "X\n\n\n\n", 2, 1},
        {"position row and column", esc("[3;5H") + "X", "\n\n    X\n\n", 6, 3},
        {"position with f", esc("[2;3f") + "X", "\n  X\n\n\n", 4, 2},
        {"position without parameters", "abc" + esc("[H") + "X", "Xbc\n\n\n\n", 2, 1},
        {"position with the row only", "abc" + esc("[3H") + "X", "abc\n\nX\n\n", 2, 3},
        {"position 0;0 is the corner", esc("[0;0H") + "X", "X\n\n\n\n", 2, 1},
        {"up", esc("[4;3H") + esc("[2A") + "X", "\n  X\n\n\n", 4, 2},
        {"up stops at row 1", esc("[3;3H") + esc("[9A") + "X", "  X\n\n\n\n", 4, 1},
        {"up without a parameter", esc("[3;3H") + esc("[A") + "X", "\n  X\n\n\n", 4, 2},
        {"down", esc("[1;3H") + esc("[2B") + "X", "\n\n  X\n\n", 4, 3},
        {"right", esc("[4C") + "X", "    X\n\n\n\n", 6, 1},
        {"left", "abcdef" + esc("[3D") + "X", "abcXef\n\n\n\n", 5, 1},
        {"left stops at column 1", "ab" + esc("[30D") + "X", "Xb\n\n\n\n", 2, 1},
        {"save and restore", "ab" + esc("[s") + esc("[4;9H") + "zz" + esc("[u") + "C",
         "abC\n\n\n        zz\n", 4, 1},
        {"restore without a save goes home", esc("[3;3H") + esc("[u") + "X", "X\n\n\n\n", 2, 1},
        {"erase to the end of the line", "abcdef\r" + esc("[2C") + esc("[K"), "ab\n\n\n\n", 3, 1},
        {"erase with the cursor at the limit does nothing",
         esc("[7l") + esc("[1;79H") + "yz" + esc("[K"), std::string(78, ' ') + "yz\n\n\n\n", 80, 1},
        {"clear the screen", "abc\r\ndef" + esc("[2J") + "X", "X\n\n\n\n", 2, 1},
        {"clear without a parameter does nothing", "abc" + esc("[J") + "X", "abcX\n\n\n\n", 5, 1},
        {"clear with another parameter does nothing", "abc" + esc("[1J"), "abc\n\n\n\n", 4, 1},
        {"escape without a bracket swallows one byte", esc("Xab"), "ab\n\n\n\n", 3, 1},
        {"escape escape swallows the second", esc("\x1b") + "ab", "ab\n\n\n\n", 3, 1},
        {"unknown final byte is ignored", esc("[5z") + "ab", "ab\n\n\n\n", 3, 1},
        {"a minus sign ends the sequence", esc("[-5A") + "X", "5AX\n\n\n\n", 4, 1},
        {"empty pieces are left out", esc("[3;;5H") + "X", "\n\n    X\n\n", 6, 3},
        {"leading = and ? are dropped", esc("[=3;?5H") + "X", "\n\n    X\n\n", 6, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The screen is emptied as well as the state, since resetAnsiState alone would leave the
        // characters of the previous case in the compared rows.
        resetHeadlessScreen();
        ui::screen().idle_enabled = false;
        resetAnsiState();
        // The viewer never asks to stop here: the texts are too short to reach a page prompt, and
        // no key is queued for one.
        EXPECT_EQ(feed(c.bytes), c.bytes.size());
        EXPECT_EQ(screenRows(1, 4), c.rows);
        EXPECT_EQ(ansiState().col, c.col);
        EXPECT_EQ(ansiState().row, c.row);
        EXPECT_FALSE(ansiState().in_sequence);
    }
}

// A message text ends its lines with a carriage return alone: there a
// carriage return ends the line, and a line feed right after it adds
// nothing. A bulletin keeps the terminal's meaning (see above).
TEST_F(AnsiViewerTest, MessageTextLinesEndAtACarriageReturn) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string rows;  // rows 1..4
        int col, row;      // the cursor afterwards
    };
    // In "a second line feed" the carriage return moves to row 2, the first line feed is absorbed
    // and the second moves on to row 3, still in column 1. A colour sequence between the carriage
    // return and the next text does not bring the lines back together.
    const std::vector<Case> cases = {
        {"carriage return alone", "one\rtwo\rthree", "one\ntwo\nthree\n\n", 6, 3},
        {"carriage return and line feed once", "one\r\ntwo", "one\ntwo\n\n\n", 4, 2},
        {"an empty line", "one\r\rtwo", "one\n\ntwo\n\n", 4, 3},
        {"an empty line between CR LF pairs", "one\r\n\r\ntwo", "one\n\ntwo\n\n", 4, 3},
        {"a line feed alone still moves down", "ab\ncd", "ab\n  cd\n\n\n", 5, 2},
        {"a second line feed is a line of its own", "ab\r\n\ncd", "ab\n\ncd\n\n", 3, 3},
        {"a sequence after the carriage return", "one\r" + esc("[31m") + "two", "one\ntwo\n\n\n", 4, 2},
        {"the last carriage return", "one\rtwo\r", "one\ntwo\n\n\n", 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetHeadlessScreen();
        ui::screen().idle_enabled = false;
        // The argument true selects the message rule for carriage returns; the plain reset of the
        // other tests keeps the terminal's rule.
        resetAnsiState(true);
        EXPECT_EQ(feed(c.bytes), c.bytes.size());
        EXPECT_EQ(screenRows(1, 4), c.rows);
        EXPECT_EQ(ansiState().col, c.col);
        EXPECT_EQ(ansiState().row, c.row);
    }
}

TEST_F(AnsiViewerTest, MessageTextPagesByItsLines) {
    // 30 lines ended by CR alone: the first page holds lines 1..25, the
    // 26th waits for the page prompt like any other line.
    resetAnsiState(true);
    std::string text;
    for (int i = 1; i <= 30; ++i) text += std::to_string(i) + "\r";
    // Escape makes the viewer refuse the rest, so feed returns early and the prompt is still on
    // row 25 to be compared.
    con().type("\x1b");
    EXPECT_LT(feed(text), text.size());
    EXPECT_EQ(screenRows(1, 24), numbersText(1, 24));
    EXPECT_EQ(screenRows(25, 25), std::string((80 - 10) / 2, ' ') + kMore + "\n");
}

TEST_F(AnsiViewerTest, CursorDownOnlyAboveTheLastRowAndSetsLinePending) {
    // From row 1 two down is row 3. The move marks a line as pending, and the next character drawn
    // takes the mark away.
    feed(esc("[2B"));
    EXPECT_EQ(ansiState().row, 3);
    EXPECT_TRUE(ansiState().line_pending);
    feed("x");
    EXPECT_FALSE(ansiState().line_pending);

    feed(esc("[25;1H"));
    // On the last row the sequence neither moves nor scrolls, and it must not leave a pending line
    // behind either.
    feed(esc("[B"));
    EXPECT_EQ(ansiState().row, 25);
    EXPECT_FALSE(ansiState().line_pending);

    // 10 + 99 is far below the screen, so the move is cut at row 25.
    feed(esc("[10;1H") + esc("[99B"));
    EXPECT_EQ(ansiState().row, 25);
}

TEST_F(AnsiViewerTest, ControlBytesBetweenNineAndTwentySixAreDrawn) {
    // A tab is not expanded and a form feed does not clear: four bytes fill four cells and take
    // the cursor from column 1 to 5.
    feed(std::string("\t\x0c\x1a\x7f", 4));
    EXPECT_EQ(charAt(1, 1), 0x09);
    EXPECT_EQ(charAt(2, 1), 0x0C);
    EXPECT_EQ(charAt(3, 1), 0x1A);
    EXPECT_EQ(charAt(4, 1), 0x7F);
    EXPECT_EQ(ansiState().col, 5);
}

// Colour sequences and the attribute of the character drawn after them.
TEST_F(AnsiViewerTest, ColourSequences) {
    struct Case {
        const char* name;
        std::string bytes;
        uint8_t attr;
    };
    // The low three bits are the foreground, 0x08 is bold, the next three the background and 0x80
    // blink, with the colours in PC order. So "5;41" on the start attribute is 0x80 + 0x40 + 7 =
    // 0xC7, and "33;45" is 6 on 5, 0x56. Parameters act from left to right: in "1;31;0;32" the 0
    // wipes bold and red before green gives 0x02.
    const std::vector<Case> cases = {
        {"start attribute", "", 0x07},
        {"bold red on the current background", esc("[1;31m"), 0x0C},
        {"bold kept across sequences", esc("[1m") + esc("[32m"), 0x0A},
        {"blue background", esc("[44m"), 0x17},
        {"yellow on magenta", esc("[33;45m"), 0x56},
        {"cyan and white", esc("[36;47m"), 0x73},
        {"blink", esc("[5m"), 0x87},
        {"blink and bright background colour", esc("[5;41m"), 0xC7},
        {"reverse", esc("[1;31m") + esc("[7m"), 0x70},
        {"hidden", esc("[8m"), 0x00},
        {"reset", esc("[1;5;31;44m") + esc("[0m"), 0x07},
        {"reset inside one sequence", esc("[1;31;0;32m"), 0x02},
        {"no parameter resets", esc("[1;31;44m") + esc("[m"), 0x07},
        {"only empty pieces reset", esc("[1;31m") + esc("[;m"), 0x07},
        {"unknown values are ignored", esc("[2;4;38;48;99m"), 0x07},
        {"leading = and ?", esc("[=1;?34m"), 0x09},
        {"foreground keeps the background", esc("[42m") + esc("[31m"), 0x24},
        {"background keeps blink", esc("[5m") + esc("[46m"), 0xB7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the state is reset, so the X of each case lands on the one before it in the top
        // left corner.
        resetAnsiState();
        feed(c.bytes + "X");
        EXPECT_EQ(ansiState().attr, c.attr);
        // Drawing moved the cursor on, so the X stands one column to its left.
        EXPECT_EQ(attrAt(ansiState().col - 1, ansiState().row), c.attr);
        feed("\r");
    }
}

TEST_F(AnsiViewerTest, EraseLineUsesTheCurrentAttribute) {
    // The carriage return and two to the right put the cursor in column 3. Columns 3 to 80 are
    // blanked in 0x17, while "ab" keeps the 0x07 it was drawn in.
    feed("abcdef\r" + esc("[44m") + esc("[2C") + esc("[K"));
    EXPECT_EQ(screenAttributes(1, 1, 4), "07071717");
    EXPECT_EQ(screenAttributes(1, 79, 80), "1717");
    EXPECT_EQ(screenRows(1, 1), "ab\n");
}

TEST_F(AnsiViewerTest, ClearTakesAttributeSevenWhateverTheColour) {
    // Unlike the line erase, the clear ignores the blue background; text drawn afterwards would
    // still use it.
    feed(esc("[44m") + "abc" + esc("[2J"));
    EXPECT_EQ(screenAttributes(1, 1, 4), "07070707");
    EXPECT_EQ(attrAt(80, 25), 0x07);
    EXPECT_EQ(ansiState().attr, 0x17);  // the colour itself stays
}

TEST_F(AnsiViewerTest, WrapsAtColumnEightyOnAWideScreen) {
    useScreen(132, 25);
    // 85 characters are one row of 80 and five more, which leaves the cursor in column 6 of row 2.
    // Column 81 exists on this screen but must stay blank.
    feed(std::string(85, 'a'));
    EXPECT_EQ(screenRows(1, 2), std::string(80, 'a') + "\n" + std::string(5, 'a') + "\n");
    EXPECT_EQ(ansiState().col, 6);
    EXPECT_EQ(ansiState().row, 2);
    EXPECT_EQ(charAt(81, 1), ' ');
}

TEST_F(AnsiViewerTest, WrapOffKeepsOverwritingColumnEighty) {
    useScreen(132, 25);
    // The 79 letters leave the cursor in column 80, where b, c, d, e and f replace each other, so
    // the f remains.
    feed(esc("[?7l") + std::string(79, 'a') + "bcdef");
    EXPECT_FALSE(ansiState().wrap);
    EXPECT_EQ(screenRows(1, 2), std::string(79, 'a') + "f\n\n");
    EXPECT_EQ(ansiState().col, 80);
    EXPECT_EQ(ansiState().row, 1);

    // The cursor is still in column 80: g replaces the f there, and with wrapping back on the h
    // goes to the start of row 2.
    feed(esc("[?7h") + "gh");
    EXPECT_TRUE(ansiState().wrap);
    EXPECT_EQ(screenRows(1, 2), std::string(79, 'a') + "g\nh\n");
}

TEST_F(AnsiViewerTest, WrapSwitchNeedsExactlyTheOneParameterSeven) {
    // No parameter, a different one, or a 7 beside another must leave wrapping on, even when both
    // are 7.
    const std::vector<std::string> ignored = {esc("[l"), esc("[7;7l"), esc("[6l"), esc("[1;7l")};
    for (const std::string& seq : ignored) {
        // The escape byte is cut off so that the trace stays readable.
        SCOPED_TRACE(seq.substr(1));
        resetAnsiState();
        feed(seq);
        EXPECT_TRUE(ansiState().wrap);
    }
    feed(esc("[7l"));
    EXPECT_FALSE(ansiState().wrap);
}

TEST_F(AnsiViewerTest, CursorMovesStopAtTheColumnLimitOnAWideScreen) {
    useScreen(132, 30);
    // Columns stop at the limit of 80 though the screen has 132, whereas rows go down to the real
    // last row, here 30.
    feed(esc("[200C"));
    EXPECT_EQ(ansiState().col, 80);
    feed(esc("[5;120H"));
    EXPECT_EQ(ansiState().col, 80);
    EXPECT_EQ(ansiState().row, 5);
    feed(esc("[99;1H"));
    EXPECT_EQ(ansiState().row, 30);
}

TEST_F(AnsiViewerTest, FirstPageStopsAtThePromptOnTheLastRow) {
    auto& rec = quillon::testing::resetRecordingScreen();
    // A new recording screen comes with the idle work switched on, and its clock would show up in
    // the first row of the shots. What SetUp arranged is therefore arranged again.
    ui::screen().idle_enabled = false;
    setPromptTexts();
    resetAnsiState();
    // One key for the single prompt that 30 lines bring on; keysLeft proves below that it was
    // read.
    rec.type(" ");
    const std::string text = numberedLines(1, 30);
    EXPECT_EQ(feed(text), text.size());
    EXPECT_EQ(rec.keysLeft(), 0u);

    // What the screen showed while the prompt waited.
    ASSERT_FALSE(rec.shots.empty());
    const std::string prompt_row = std::string(35, ' ') + kMore + "\n";
    EXPECT_EQ(rec.shots.back(), numbersText(1, 24) + prompt_row);

    // After the key: the prompt row went, the text went on and scrolled.
    EXPECT_EQ(screenText(), numbersText(7, 30) + "\n");
    EXPECT_EQ(ansiState().page_lines, 6);
}

TEST_F(AnsiViewerTest, PromptColoursAndTheRowBlankedAfterTheKey) {
    useScreen(132, 25);
    auto& c = con();
    c.type(" ");
    // The 24th line feed brings the cursor to row 25 without a prompt, so a text of exactly one
    // page does not ask for a key in vain.
    feed(esc("[44m") + numberedLines(1, 24));
    // Nothing waited yet: the prompt comes with the next character.
    EXPECT_EQ(c.keysLeft(), 1u);
    // The Z first raises the prompt, which takes the key. Then the row is blanked and the Z is
    // drawn in its first column.
    feed("Z");
    EXPECT_EQ(c.keysLeft(), 0u);
    EXPECT_EQ(screenRows(25, 25), "Z\n");
    EXPECT_EQ(attrAt(1, 25), 0x17);
    // Blanking uses the current colour but ends at column 80; from 81 on the row has attribute 7.
    EXPECT_EQ(attrAt(80, 25), 0x17);
    EXPECT_EQ(attrAt(81, 25), 0x07);
    EXPECT_EQ(attrAt(132, 25), 0x07);
    EXPECT_EQ(ansiState().page_lines, 1);
}

TEST_F(AnsiViewerTest, PromptAttributesWhileWaiting) {
    // Escape leaves the prompt on the screen as it was drawn.
    con().type("\x1b");
    feed(numberedLines(1, 25));
    // 35 blanks come before the text, so column 36 is its first character. The text is 1F, the
    // rest of the row up to column 80 is 10.
    EXPECT_EQ(screenAttributes(25, 1, 1), "10");
    EXPECT_EQ(screenAttributes(25, 36, 36), "1F");
    EXPECT_EQ(screenAttributes(25, 80, 80), "10");
    EXPECT_EQ(screenRows(25, 25), std::string(35, ' ') + kMore + "\n");
}

TEST_F(AnsiViewerTest, EscapeAtThePromptStops) {
    con().type("\x1b");
    const std::string text = numberedLines(1, 40);
    const size_t taken = feed(text);
    EXPECT_LT(taken, text.size());
    // feed counts the refused byte too, so the last byte taken is the one that raised the prompt.
    EXPECT_EQ(text[taken - 1], '2');  // the first character of "25"
    EXPECT_EQ(con().keysLeft(), 0u);
}

TEST_F(AnsiViewerTest, ExtendedKeyAtThePromptIsReadWhole) {
    // An extended key has a scan code behind it. If the prompt took just the first half, the rest
    // would stay in pending_scan and act as a key somewhere else.
    con().extended(ui::scan::kDown);
    feed(numberedLines(1, 26));
    EXPECT_EQ(con().keysLeft(), 0u);
    EXPECT_EQ(ui::screen().pending_scan, 0);
}

TEST_F(AnsiViewerTest, LaterPagesTakeTwentyFourLinesEach) {
    auto& rec = quillon::testing::resetRecordingScreen();
    ui::screen().idle_enabled = false;
    setPromptTexts();
    resetAnsiState();
    rec.type("   ");
    feed(numberedLines(1, 24 + 24 + 24));
    // Prompts before lines 25 and 49 only; line 73 is not drawn yet.
    EXPECT_EQ(rec.keysLeft(), 1u);
    const std::string prompt_row = std::string(35, ' ') + kMore + "\n";
    ASSERT_EQ(rec.shots.size(), 2u);
    EXPECT_EQ(rec.shots[0], numbersText(1, 24) + prompt_row);
    EXPECT_EQ(rec.shots[1], numbersText(25, 48) + prompt_row);
    // After a page has scrolled through, row 25 is empty and waits for the next character.
    EXPECT_EQ(screenText(), numbersText(49, 72) + "\n");

    feed("x");
    EXPECT_EQ(rec.keysLeft(), 0u);
    ASSERT_EQ(rec.shots.size(), 3u);
    EXPECT_EQ(rec.shots[2], numbersText(49, 72) + prompt_row);
    EXPECT_EQ(screenText(), numbersText(49, 72) + "x\n");
}

TEST_F(AnsiViewerTest, ScrollAtTheLastRowStaysInsideTheLimit) {
    useScreen(132, 25);
    // The letters A to Y run down column 100, beyond the limit, as markers that a scroll of the
    // whole width would move.
    for (int r = 1; r <= 25; ++r) {
        ui::putChar(100, r, static_cast<uint8_t>('A' + r - 1), 7);
    }
    // The line feed on row 25 scrolls columns 1 to 80, taking "bottom" to row 24. The markers
    // stay: row 24 still ends in X, its letter from before, and row 25 in Y.
    feed(esc("[25;1H") + esc("[41m") + "bottom\n");
    EXPECT_EQ(screenRows(24, 25), "bottom" + std::string(93, ' ') + "X\n" + std::string(99, ' ') + "Y\n");
    // The row that comes in has the current colour, 0x47, within the limit only.
    EXPECT_EQ(attrAt(1, 25), 0x47);
    EXPECT_EQ(attrAt(81, 25), 0x07);
}

TEST_F(AnsiViewerTest, HugeParametersKeepTheCursorOnTheScreen) {
    // The values lie at or beyond the edges of 16 and 32 bits. 65536 cut to 16 bits would be 0,
    // and 4294967297 cut to 32 bits would be 1; whatever the number becomes, the cursor must stay
    // in range.
    const std::vector<std::string> seqs = {
        esc("[99999;99999H"), esc("[99999A"), esc("[99999B"), esc("[99999C"),
        esc("[99999D"),       esc("[32767;1f"), esc("[65536;65536H"),
        esc("[4294967297C"),  esc("[99999;99999;99999m"),
    };
    // Moves to the last row can bring on page prompts, so there are more than enough keys. How
    // many are used is not checked.
    con().type(std::string(20, ' '));
    for (const std::string& s : seqs) {
        SCOPED_TRACE(s.substr(1));
        feed(s + "X");
        EXPECT_GE(ansiState().col, 1);
        EXPECT_LE(ansiState().col, 80);
        EXPECT_GE(ansiState().row, 1);
        EXPECT_LE(ansiState().row, 25);
    }
    resetAnsiState();
    // With wrapping off the X stays in the corner; with it on, the text would go on to a new line
    // and scroll.
    feed(esc("[7l") + esc("[99999;99999HX"));
    EXPECT_EQ(charAt(80, 25), 'X');
}

TEST_F(AnsiViewerTest, EndlessSequenceIsDroppedAndTextCarriesOn) {
    feed(esc("[") + std::string(10000, '5') + ";" + std::string(5000, '?'));
    // 15001 bytes without a final byte draw nothing and leave the sequence open.
    EXPECT_TRUE(ansiState().in_sequence);
    EXPECT_EQ(screenText(), std::string(25, '\n'));
    // The final byte ends it; an overlong sequence does not act.
    feed("Hab");
    // The H closed the sequence without moving or being drawn, so "ab" begins in column 1.
    EXPECT_FALSE(ansiState().in_sequence);
    EXPECT_EQ(screenRows(1, 1), "ab\n");

    // One just at the limit still acts.
    resetHeadlessScreen();
    ui::screen().idle_enabled = false;
    resetAnsiState();
    // The 250 zeros lengthen the sequence but not its value: it is still row 3, column 4, hence
    // three blanks before the X.
    feed(esc("[") + std::string(250, '0') + "3;4H" + "X");
    EXPECT_EQ(screenRows(3, 3), "   X\n");
}

TEST_F(AnsiViewerTest, ManyParametersAreCut) {
    // The 31 is the 61st parameter. The ones make the start attribute bold, 0x0F; had the 31
    // counted, the result would be 0x0C.
    std::string seq = "[";
    for (int i = 0; i < 60; ++i) seq += "1;";
    seq += "31m";
    feed(esc(seq) + "X");
    // Only the first fifty parameters count: the 31 is dropped.
    EXPECT_EQ(ansiState().attr, 0x0F);
}

TEST_F(AnsiViewerTest, BinaryNoiseStaysInsideTheModel) {
    useScreen(132, 25);
    // The noise scrolls through many pages, and a key must be there for each prompt.
    for (int i = 0; i < 4000; ++i) con().type(" ");
    const size_t cells = platform::video().cells.size();
    // A fixed start value gives the same noise in every run, so a failure can be repeated. The
    // multiplication relies on unsigned 32-bit wraparound.
    uint32_t x = 12345;
    std::string noise;
    for (int i = 0; i < 200000; ++i) {
        x = x * 1103515245u + 12345u;
        uint8_t b = static_cast<uint8_t>(x >> 16);
        // Many escapes and sequence bytes so the sequences get exercised.
        if ((x & 0x700) == 0) b = 27;
        // Comes after the escape test and wins when both match. Each pattern fits one value in
        // eight of its three bits.
        if ((x & 0x7000) == 0x1000) b = '[';
        noise += static_cast<char>(b);
    }
    EXPECT_EQ(feed(noise), noise.size());
    EXPECT_EQ(platform::video().cells.size(), cells);
    EXPECT_EQ(platform::video().width, 132);
    const AnsiState& s = ansiState();
    EXPECT_GE(s.col, 1);
    EXPECT_LE(s.col, 80);
    EXPECT_GE(s.row, 1);
    EXPECT_LE(s.row, 25);
    // However long a sequence runs, the stored part must stay within its buffer limit.
    EXPECT_LE(s.seq_len, ANSI_SEQUENCE_LIMIT);
    // Right of the limit only the clearing and the prompt row ever write:
    // every such cell is a blank in attribute 7 (rows above the last).
    for (int r = 1; r < 25; ++r)
        for (int c = 81; c <= 132; ++c) ASSERT_EQ(platform::video().at(c, r), 0x0720) << c << "," << r;
}

// Adds real files to the fixture. The viewing functions return after the last prompt, so what the
// screen showed meanwhile is known only from the shots the console kept.
class AnsiFileTest : public AnsiViewerTest {
protected:
    quillon::testing::TempDir dir;
    // Returns the full path in the form the viewing functions take.
    std::string write(const std::string& name, const std::string& bytes) {
        quillon::testing::writeFile(dir / name, bytes);
        return (dir / name).string();
    }
};

TEST_F(AnsiFileTest, ShowsTheFileThenTheEndPromptAndRestoresTheScreen) {
    auto& rec = quillon::testing::resetRecordingScreen();
    ui::screen().idle_enabled = false;
    setPromptTexts();
    // Text in a colour of its own, so that the end of the test can tell a restored screen from a
    // cleared one, attributes included.
    ui::putString(1, 1, "underneath", 0x1E);
    const std::string before = screenText();
    const std::string path = write("BULL.TXT", esc("[2J") + esc("[1;33m") + "Welcome\r\n" + esc("[0m") + "to the board");
    // Queued before the call, which does not return until the end prompt has its key.
    rec.type(" ");
    viewAnsiFile(path);
    EXPECT_EQ(rec.keysLeft(), 0u);
    ASSERT_FALSE(rec.shots.empty());
    const std::string end_row = std::string((80 - 17) / 2, ' ') + kEnd + "\n";
    // Two rows of text, 22 empty ones and the prompt make the 25 rows.
    EXPECT_EQ(rec.shots.back(), "Welcome\nto the board\n" + std::string(22, '\n') + end_row);
    EXPECT_EQ(screenText(), before);
    EXPECT_EQ(screenAttributes(1, 1, 1), "1E");
}

TEST_F(AnsiFileTest, MessageTextShowsEachLineOnItsOwnRow) {
    auto& rec = quillon::testing::resetRecordingScreen();
    ui::screen().idle_enabled = false;
    setPromptTexts();
    // The doubled carriage return is an empty line, and the last line has a colour and a reset to
    // show that sequences do not disturb the line ends.
    const std::string path = write("MSG.TXT", "Hello Ann,\r\rthe meeting is at 8.\r" + esc("[1;33m") +
                                                  "Bob" + esc("[m") + "\r");
    rec.type(" ");
    viewAnsiMessage(path);
    EXPECT_EQ(rec.keysLeft(), 0u);
    ASSERT_FALSE(rec.shots.empty());
    EXPECT_EQ(quillon::testing::dumpLines(rec.shots.back(), 1, 5),
              "Hello Ann,\n\nthe meeting is at 8.\nBob\n\n");
    // The same file as a bulletin: every line over row 1.
    rec.shots.clear();
    rec.type(" ");
    viewAnsiFile(path);
    // Without the message rule each line starts again on row 1: "Bob" covers just the "the" of the
    // longer line before it.
    EXPECT_EQ(quillon::testing::dumpLines(rec.shots.back(), 1, 2), "Bob meeting is at 8.\n\n");
}

TEST_F(AnsiFileTest, NoClockOverTheViewer) {
    auto& rec = quillon::testing::resetRecordingScreen();
    setPromptTexts();
    // The idle work must be on at the start, or the absence of a clock would prove nothing.
    ASSERT_TRUE(ui::screen().idle_enabled);
    const std::string path = write("BULL.TXT", numberedLines(1, 30));
    // Three seconds at the page prompt and three at the end prompt.
    rec.pause(3000).type(" ").pause(3000).type(" ");
    viewAnsiFile(path);
    EXPECT_EQ(rec.keysLeft(), 0u);
    ASSERT_GE(rec.shots.size(), 2u);
    // Row 1 of every shot taken while the viewer was up is the file's own.
    for (size_t i = 0; i < rec.shots.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string row1 = quillon::testing::dumpLines(rec.shots[i], 1, 1);
        // The file consists of numbers, so a colon in row 1 can only come from the time.
        EXPECT_EQ(row1.find(':'), std::string::npos) << row1;
    }
    // The idle work is on again, and the clock is back with the screen.
    EXPECT_TRUE(ui::screen().idle_enabled);
    EXPECT_NE(screenRows(1, 1).find(':'), std::string::npos);
}

// Keeps the attributes of the bottom row at every presentation.
class BottomRowRecorder : public platform::HeadlessConsole {
public:
    // Runs at each presentation, after the base class has done its part, and adds one string with
    // two hex digits for each column. The row is v.height because rows count from 1.
    void present(const platform::VideoMemory& v) override {
        HeadlessConsole::present(v);
        std::string row;
        static const char* hex = "0123456789ABCDEF";
        for (int c = 1; c <= v.width; ++c) {
            const uint8_t a = v.at(c, v.height) >> 8;
            row += hex[a >> 4];
            row += hex[a & 15];
        }
        rows.push_back(row);
    }
    std::vector<std::string> rows;
};

TEST_F(AnsiFileTest, EndPromptColoursAndAnExtendedKey) {
    const std::string path = write("A.ANS", "x");
    auto owned = std::make_unique<BottomRowRecorder>();
    // The reference is taken before the move, which empties owned. It stays good for as long as
    // this console is the installed one.
    BottomRowRecorder& rec = *owned;
    platform::setConsole(std::move(owned));
    rec.extended(ui::scan::kPgDn);
    viewAnsiFile(path);
    EXPECT_EQ(rec.keysLeft(), 0u);
    EXPECT_EQ(ui::screen().pending_scan, 0);
    ASSERT_FALSE(rec.rows.empty());
    // Columns 1..31 blank in 10, the 17 characters of the text in 1F, the
    // rest in 10.
    std::string expected;
    // 31 blanks put the 17 characters in columns 32 to 48.
    for (int c = 1; c <= 80; ++c) expected += (c >= 32 && c <= 48) ? "1F" : "10";
    EXPECT_EQ(rec.rows.back(), expected);
}

TEST_F(AnsiFileTest, ResetsTheStateForEveryFile) {
    // Leaves everything a second file could inherit: blink and a red background, wrapping off and
    // a cursor in the middle of the screen.
    const std::string first = write("ONE", esc("[5;41m") + esc("[?7l") + esc("[10;10H") + "x");
    const std::string second = write("TWO", "y");
    con().type("  ");
    viewAnsiFile(first);
    // The state outlives the viewing, so the values checked below come from the reset for the
    // second file.
    EXPECT_FALSE(ansiState().wrap);
    viewAnsiFile(second);
    EXPECT_TRUE(ansiState().wrap);
    EXPECT_EQ(ansiState().attr, 7);
    // One character drawn from the corner, not from where the first file stopped.
    EXPECT_EQ(ansiState().col, 2);
    EXPECT_EQ(ansiState().row, 1);
}

TEST_F(AnsiFileTest, EscapeAtAPagePromptEndsTheViewingAtOnce) {
    ui::putString(1, 1, "menu", 0x1E);
    const std::string before = screenText();
    const std::string path = write("LONG.TXT", numberedLines(1, 2000));
    // A single key for 2000 lines: Escape skips the later pages and also the end prompt, which
    // would have needed a key of its own.
    con().type("\x1b");
    viewAnsiFile(path);
    EXPECT_EQ(con().keysLeft(), 0u);
    EXPECT_EQ(screenText(), before);
}

TEST_F(AnsiFileTest, LongFileCrossesReadBlocks) {
    // 700 bytes: the text passes the 512-byte block boundary unbroken.
    std::string text;
    while (text.size() < 700) text += "0123456789";
    const std::string path = write("BLOCKS", text.substr(0, 700));
    auto& rec = quillon::testing::resetRecordingScreen();
    ui::screen().idle_enabled = false;
    setPromptTexts();
    rec.type(" ");
    viewAnsiFile(path);
    ASSERT_FALSE(rec.shots.empty());
    const std::string& shot = rec.shots.back();
    // 700 characters: eight full rows of 80 and 60 more.
    std::string expected;
    for (int r = 0; r < 8; ++r) expected += text.substr(r * 80, 80) + "\n";
    expected += text.substr(640, 60) + "\n";
    // The prompt row is left out of the comparison. As the digits repeat in tens, a byte lost or
    // doubled at the block boundary would shift all that follows.
    EXPECT_EQ(shot.substr(0, expected.size()), expected);
}

TEST_F(AnsiFileTest, MissingFileOrDirectoryShowsNothing) {
    ui::putString(1, 1, "menu", 0x1E);
    const std::string before = screenText();
    // No key is queued in this test: neither call may come to a prompt, and the menu must stay
    // untouched.
    viewAnsiFile((dir / "NOPE.TXT").string());
    viewAnsiFile(dir.path().string());
    EXPECT_EQ(screenText(), before);
    EXPECT_EQ(con().keysLeft(), 0u);
}

TEST_F(AnsiFileTest, FileNameFoundWhateverItsCase) {
    // Written in lower case and asked for in upper case, so a file system that tells the two apart
    // needs a search by name.
    write("bulletin.txt", "hi");
    auto& rec = quillon::testing::resetRecordingScreen();
    ui::screen().idle_enabled = false;
    setPromptTexts();
    rec.type(" ");
    viewAnsiFile((dir / "BULLETIN.TXT").string());
    EXPECT_EQ(rec.keysLeft(), 0u);
    ASSERT_EQ(rec.shots.size(), 1u);
    const std::string end_row = std::string((80 - 17) / 2, ' ') + kEnd + "\n";
    EXPECT_EQ(rec.shots[0], "hi\n" + std::string(23, '\n') + end_row);
}

TEST_F(AnsiFileTest, EmptyFileShowsTheEndPrompt) {
    const std::string path = write("EMPTY", "");
    auto& rec = quillon::testing::resetRecordingScreen();
    ui::screen().idle_enabled = false;
    setPromptTexts();
    // Must not show through in the shot below, yet has to be back afterwards.
    ui::putString(1, 1, "underneath", 0x1E);
    const std::string before = screenText();
    rec.type(" ");
    viewAnsiFile(path);
    EXPECT_EQ(rec.keysLeft(), 0u);
    // A cleared screen with only the prompt, then the screen as it was.
    ASSERT_EQ(rec.shots.size(), 1u);
    const std::string end_row = std::string((80 - 17) / 2, ' ') + kEnd + "\n";
    EXPECT_EQ(rec.shots[0], std::string(24, '\n') + end_row);
    EXPECT_EQ(screenText(), before);
}

}  // namespace
}  // namespace quillon::reader
