// The message window's line painter: colours by line kind, the column,
// justification, search highlighting, translation and the row's edge.

#include "reader/text_painter.h"

#include <gtest/gtest.h>

#include <string>

#include "compose/translation_tables.h"
#include "frame/config_record.h"
#include "reader/text_renderer.h"
#include "support/screen_fixture.h"
#include "ui/screen.h"

namespace quillon::reader {
namespace {

// The lines below as the renderer gives them after wrapping them at the
// text width; kept lines have their own test.
constexpr bool kReflowed = true;

TEST(LinePainter, ClassifiesLines) {
    struct Case {
        std::string line;
        LineKind kind;
    };
    // The quote test looks for ">" before the other kinds are tried. An apostrophe, double quote
    // or less-than sign ahead of it cancels the match: "it's > that" has its ">" at the sixth
    // character, yet stays plain text. A tear line is three marks alone or followed by a space, so
    // "----" is text too.
    const Case cases[] = {
        {"> quoted", LineKind::Quote},
        {"MB> quoted", LineKind::Quote},
        {"abcdef>", LineKind::Quote},
        {"abcdefg>", LineKind::Text},          // ">" only among the first 7
        {"He said \"a>b\"", LineKind::Text},   // a double quote first
        {"it's > that", LineKind::Text},
        {"<x> y", LineKind::Text},
        {"---", LineKind::Tear},
        {"~~~", LineKind::Tear},
        {"--- Editor 1.0", LineKind::Tear},
        {"~~~ x", LineKind::Tear},
        {"----", LineKind::Text},
        {"... tagline", LineKind::Tagline},
        {"...tagline", LineKind::Text},
        {" * Origin: Board (1:2/3)", LineKind::Origin},
        {" # Origin: Board", LineKind::Origin},
        {"\x01MSGID: 1:2/3 x", LineKind::Kludge},
        {"Plain text", LineKind::Text},
        {"--> arrow", LineKind::Quote},          // the quote test comes first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(classifyLine(c.line), c.kind);
    }
    // These slots return as hex attributes in the painter tests below: 102 is 0x66, 103 is 0x67,
    // up to 107, which is 0x6B.
    EXPECT_EQ(lineColourSlot(LineKind::Text), 102);
    EXPECT_EQ(lineColourSlot(LineKind::Quote), 103);
    EXPECT_EQ(lineColourSlot(LineKind::Tagline), 104);
    EXPECT_EQ(lineColourSlot(LineKind::Tear), 105);
    EXPECT_EQ(lineColourSlot(LineKind::Origin), 106);
    EXPECT_EQ(lineColourSlot(LineKind::Kludge), 107);
}

TEST(LinePainter, Justifies) {
    struct Case {
        std::string line;
        int width;
        std::string expected;
    };
    // The columns to fill are the width less the line's length, dealt out evenly over the spaces,
    // with the remainder going to the leftmost ones. A line already at or over the width comes
    // back unchanged, as "a b c" does at width 4.
    const Case cases[] = {
        // 3 spaces, 5 columns to fill: 2, 2 and 1 extra.
        {"aa bb cc dd", 16, "aa   bb   cc  dd"},
        // 1 space, 10 columns to fill: more than 4 per space, unchanged.
        {"aaaa bbbb", 19, "aaaa bbbb"},
        // 1 space, 4 columns: just allowed.
        {"aaaa bbbb", 13, "aaaa     bbbb"},
        {"nospaces", 20, "nospaces"},
        {"a b", 3, "a b"},
        {"a b c", 4, "a b c"},
        {"a b c", 7, "a  b  c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string got = justifyLine(c.line, c.width);
        EXPECT_EQ(got, c.expected);
        // The width holds only for a line that was widened; one returned as it came may be shorter
        // or longer than the width.
        if (got != c.line) {
            EXPECT_EQ(got.size(), static_cast<size_t>(c.width));
        }
    }
}

TEST(LinePainter, FindText) {
    struct Case {
        std::string pattern, text;
        bool ignore_case, whole_word;
        int expected;
    };
    // The expected value is the 0-based index of the match, or -1. The literal "\x84" "cat" is
    // split because "c" and "a" are hex digits and would otherwise be read as part of the escape.
    const Case cases[] = {
        {"cat", "concatenate", true, true, -1},
        {"cat", "cat.", true, true, 0},
        {"cat", "the cat", true, true, 4},
        {"cat", "concatenate", true, false, 3},
        {"CAT", "cat", true, false, 0},
        {"CAT", "cat", false, false, -1},
        {"aab", "aaab", false, false, 1},     // resumes after a partial match
        {"cat", "\x84" "cat", true, true, -1},  // bytes from 127 on are letters
        {"cat", "_cat_", true, true, 1},
        {"", "text", true, false, -1},
        {"longer", "long", true, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern + " in " + c.text);
        EXPECT_EQ(findText(c.pattern, c.text, c.ignore_case, c.whole_word), c.expected);
    }
    // The last argument is where the search starts. The result still counts from the beginning of
    // the text, so the second "ab" is reported at 3, not 2.
    EXPECT_EQ(findText("ab", "ab ab", true, false, 1), 3);
}

TEST(LinePainter, SearchHitsHonourTheOptions) {
    // One word for each rule: "cat" ignores case and marks "Cat", "@" makes "Dog" pass over "dog",
    // "X" keeps "bird" out of the message text, and "!" stops "ant" from matching inside "pants".
    std::vector<SearchWord> words = {{"cat", ""}, {"Dog", "@"}, {"bird", "X"}, {"ant", "!"}};
    std::string line = "Cat dog Dog bird pants ant";
    std::vector<bool> hits = searchHits(line, words);
    std::string marks;
    for (bool h : hits) marks += h ? '^' : '.';
    EXPECT_EQ(marks, "^^^.....^^^............^^^");
    // The From field leaves out words with "F" only.
    std::vector<bool> from = searchHits("bird", words, 'F');
    EXPECT_EQ(from, (std::vector<bool>{true, true, true, true}));
}

// The configuration, translation tables and search words are shared by the whole program, so they
// are set before each test and put back or cleared after it. Tests start in reformat mode 0 and
// must choose mode 1 or 2 before the left margin of 3 has an effect.
class PainterTest : public testing::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        saved_ = frame::config();
        frame::config().left_margin = 3;
        frame::config().right_margin = 0;
        setReformatMode(0);
        compose::resetActiveTables();
        activeSearchWords().clear();
    }
    void TearDown() override {
        frame::config() = saved_;
        compose::resetActiveTables();
        activeSearchWords().clear();
    }
    frame::ConfigRecord saved_{};
};

TEST_F(PainterTest, EmptyLineFillsTheRowInTheTextColour) {
    // The row is first filled with other text and another colour, so the test shows that an empty
    // line overwrites both across all 80 columns.
    ui::fillRect(1, 7, 80, 7, 0x1F);
    ui::putString(1, 7, "old text", 0x1F);
    drawTextLine("", 7, false, kReflowed);
    EXPECT_EQ(testing::screenRows(7, 7), "\n");
    std::string expected;
    // Each column yields two hex digits, here 66 for the text slot 102.
    for (int i = 0; i < 80; ++i) expected += "66";
    EXPECT_EQ(testing::screenAttributes(7, 1, 80), expected);
}

// All the lines are passed as reflowed, yet only the plain one moves to the margin at column 3. A
// leading space or a special kind keeps a line at column 1. The colour runs on past the text to
// column 80.
TEST_F(PainterTest, ColumnAndColourByKind) {
    setReformatMode(1);
    drawTextLine("Plain text", 7, false, kReflowed);
    drawTextLine(" Indented", 8, false, kReflowed);
    drawTextLine("> quoted", 9, false, kReflowed);
    drawTextLine("... tagline", 10, false, kReflowed);
    drawTextLine("--- tear", 11, false, kReflowed);
    drawTextLine(" * Origin: Board", 12, false, kReflowed);
    drawTextLine("\x01MSGID: x", 13, false, kReflowed);
    EXPECT_EQ(testing::screenRows(7, 13), R"(  Plain text
 Indented
> quoted
... tagline
--- tear
 * Origin: Board
☺MSGID: x
)");
    EXPECT_EQ(testing::screenAttributes(7, 1, 4), "66666666");
    EXPECT_EQ(testing::screenAttributes(8, 79, 80), "6666");
    EXPECT_EQ(testing::screenAttributes(9, 1, 2), "6767");
    EXPECT_EQ(testing::screenAttributes(10, 80, 80), "68");
    EXPECT_EQ(testing::screenAttributes(11, 1, 1), "69");
    EXPECT_EQ(testing::screenAttributes(12, 40, 40), "6A");
    EXPECT_EQ(testing::screenAttributes(13, 1, 1), "6B");
}

TEST_F(PainterTest, KeptLinesStartAtColumnOneAndAreNotWidened) {
    setReformatMode(2);
    frame::config().left_margin = 10;
    drawTextLine("Plain text kept as written", 7, false, false);
    drawTextLine("Plain text reflowed", 8, false, true);
    EXPECT_EQ(testing::screenRows(7, 7), "Plain text kept as written\n");
    EXPECT_EQ(testing::screenRows(8, 8).substr(0, 10), std::string(9, ' ') + "P");
    // A kept line as long as the renderer makes one is drawn whole.
    const std::string longest = std::string(40, 'a') + " " + std::string(38, 'b');
    // This line has 40 + 1 + 38 = 79 characters. Starting at the margin of 10 it would run to
    // column 88 and lose its end.
    drawTextLine(longest, 9, false, false);
    EXPECT_EQ(testing::screenRows(9, 9), longest + "\n");
}

TEST_F(PainterTest, ReformatOffPrintsAtColumnOne) {
    // The line is passed as reflowed, but mode 0 overrides that and the margin of 3 is ignored.
    drawTextLine("Plain text", 7, false, kReflowed);
    EXPECT_EQ(testing::screenRows(7, 7), "Plain text\n");
}

TEST_F(PainterTest, JustifyModeWidensToTheTextWidth) {
    setReformatMode(2);
    frame::config().right_margin = 22;  // text width 20, columns 3..22
    // 20 - 17 leaves 3 columns, so the first three of the five spaces get one extra each.
    drawTextLine("aa bb cc dd ee ff", 7, false, kReflowed);   // 17 characters, 5 spaces
    drawTextLine("> aa bb", 8, false, kReflowed);              // quotes are not widened
    drawTextLine("one two", 9, false, kReflowed);              // 13 to fill over 1 space
    EXPECT_EQ(testing::screenRows(7, 9), "  aa  bb  cc  dd ee ff\n> aa bb\n  one two\n");
}

TEST_F(PainterTest, SearchHitsHighlightedInsteadOfJustified) {
    setReformatMode(2);
    frame::config().right_margin = 22;
    activeSearchWords() = {{"cat", ""}};
    // The third argument turns on highlighting. The search word stays active for the second call,
    // where passing false is enough to leave it unmarked.
    drawTextLine("a cat b c d", 7, true, kReflowed);
    EXPECT_EQ(testing::screenRows(7, 7), "  a cat b c d\n");
    // Columns 3 to 9 hold "a cat b"; the hit at columns 5 to 7 has attribute 0x65 and the rest
    // keep the text colour.
    EXPECT_EQ(testing::screenAttributes(7, 3, 9), "66666565656666");
    // Without a hit the same line is justified.
    drawTextLine("a cat b c d", 8, false, kReflowed);
    // 9 columns over 4 spaces give 2 extra each and 1 more for the first.
    EXPECT_EQ(testing::screenRows(8, 8), "  a    cat   b   c   d\n");
}

TEST_F(PainterTest, TranslatesThroughTheInboundTable) {
    compose::inboundTable()['a'] = 'o';
    compose::inboundTable()['>'] = 'x';
    drawTextLine("a > b", 7, false, kReflowed);
    // Translated first, then classified: no quote any more.
    EXPECT_EQ(testing::screenRows(7, 7), "o x b\n");
    EXPECT_EQ(testing::screenAttributes(7, 1, 1), "66");
}

TEST_F(PainterTest, LongLineCutAtTheRightEdge) {
    setReformatMode(1);
    frame::config().left_margin = 10;
    // Text on the next row shows whether the long line spills over. From column 10 there is room
    // for 71 of the 79 characters, and the last 8 are dropped rather than wrapped.
    ui::putString(1, 8, "next row", 0x1F);
    drawTextLine(std::string(79, 'w'), 7, false, kReflowed);
    EXPECT_EQ(testing::screenRows(7, 8), std::string(9, ' ') + std::string(71, 'w') + "\nnext row\n");
}

}  // namespace
}  // namespace quillon::reader
