// Message texts turned into display lines: reflow, joins, wraps, hidden
// lines, the kludge facts, the line limit and the 4096-byte window.

#include "reader/text_renderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "reader/text_painter.h"

namespace quillon::reader {
namespace {

// A text held in memory, read through a window of the given size the way
// the packet's text buffer works.
class MemorySource : public TextSource {
public:
    // The window defaults to the renderer's own block size; tests pass a smaller one to put window
    // edges inside a short text.
    explicit MemorySource(std::string bytes, size_t window = kTextBlockSize)
        : bytes_(std::move(bytes)), window_(window) {}
    // Returns the bytes from offset to the end of the current window, so a caller gets a shorter
    // view the nearer it is to the edge. A miss loads a new window that starts at offset itself,
    // not at a multiple of the window size. With 8 bytes loaded from offset 4, at(6) gives 6 bytes
    // and at(12) refills.
    std::string_view at(uint32_t offset) override {
        // The first comparison has to come first: both sides are unsigned, and an offset before
        // the window would wrap to a huge difference. With count_ at 0 the very first call fails
        // this test and fills the window.
        if (offset >= first_ && offset - first_ < count_)
            return std::string_view(bytes_).substr(offset, count_ - (offset - first_));
        ++refills;
        first_ = offset;
        count_ = offset >= bytes_.size() ? 0 : std::min(window_, bytes_.size() - offset);
        // The start is held at the size of the text because substr throws when it lies beyond the
        // end. An offset past the end thus gives an empty view.
        return std::string_view(bytes_).substr(std::min<size_t>(offset, bytes_.size()), count_);
    }
    // Copies bytes without touching first_ and count_, so a look ahead does not throw away the
    // window being scanned and is not counted as a refill. It returns fewer bytes than asked for
    // near the end, and 0 past it.
    size_t readDirect(uint32_t offset, void* out, size_t count) override {
        ++direct_reads;
        if (offset >= bytes_.size()) return 0;
        count = std::min(count, bytes_.size() - offset);
        std::memcpy(out, bytes_.data() + offset, count);
        return count;
    }
    // Counts window loads, which lets a test prove that a scan goes forward through the text
    // without loading parts of it twice.
    int refills = 0;
    int direct_reads = 0;

private:
    std::string bytes_;
    size_t window_;
    // The window covers the offsets from first_ up to, but not including, first_ + count_.
    size_t first_ = 0;
    size_t count_ = 0;
};

// Holds copies of all results, so that a test can look at them after the source and the line table
// are gone.
struct Rendered {
    FormatResult result;
    TextFacts facts;
    std::vector<std::string> lines;
};

// The text width and the screen width are separate limits. Joined and wrapped paragraphs use the
// text width, while mode 0 and quote lines run on to the last column but one, 79 on this 80-column
// screen.
FormatSettings settingsFor(int mode, int width = 79, uint8_t family = msgbase::FAMILY_BLUEWAVE) {
    FormatSettings s;
    s.family = family;
    s.reformat_mode = static_cast<uint8_t>(mode);
    s.text_width = width;
    s.screen_columns = 80;
    return s;
}

// Formats a message text; for Blue Wave the leading space is added here.
Rendered render(const std::string& text, const FormatSettings& s, size_t window = kTextBlockSize) {
    // The size passed on below includes this space, since it belongs to the stored text.
    std::string stored = s.family == msgbase::FAMILY_BLUEWAVE ? " " + text : text;
    // Some bytes before the text, so that offsets are not all from 0.
    std::string file = "XXXX" + stored + "YYYY";
    // The filler on both sides is a check in itself: an X or Y in a display line would mean that
    // the renderer read outside the text's range.
    MemorySource source(file, window);
    // The table has room for 8191 lines, so it is kept on the heap rather than on the stack.
    auto table = std::make_unique<LineTable>();
    Rendered r;
    r.result = formatMessageText(source, 4, static_cast<uint32_t>(stored.size()), s, *table, r.facts);
    // Lines are read back from the source through the table, with the settings they were formatted
    // with. Soft breaks and ROT13 are handled again at this point, so other settings here could
    // give other text.
    for (int i = 1; i <= table->count; ++i) r.lines.push_back(messageTextLine(source, *table, i, s));
    return r;
}

using Lines = std::vector<std::string>;

// The expected list is compared as a whole, so a line too many fails a case just as a wrong one
// does.
struct Case {
    const char* name;
    std::string text;
    int mode;
    int width;
    Lines expected;
};

// A wrap looks for the last space that fits. At width 10, "aaaa bbbbbb" has 11 characters, so the
// second word moves down whole; in "aaaaa bbbb cccc" the first ten characters fit exactly and the
// space after them is dropped. A word with no space to break at is cut at the width.
TEST(TextRenderer, DisplayLinesForTheReformatModes) {
    // At 37 characters this line fits the screen, so in the cases below it stays in one piece.
    const std::string origin = " * Origin: Quillon test board (1:2/3)";
    // A line joins the one before it unless something marks it as separate: a quote mark, a
    // leading space, quote or apostrophe, an empty line, or a tear, tagline or origin line. Hiding
    // works on source lines, not display lines. The 110 characters of the long SEEN-BY wrap at
    // their space, and the second piece has to vanish too although it does not begin with the
    // keyword.
    const Case cases[] = {
        {"two source lines joined", "This is a\r\ntest.\r\n", 1, 79, {"This is a test."}},
        {"mode 2 joins as mode 1", "This is a\r\ntest.\r\n", 2, 79, {"This is a test."}},
        {"mode 0 never joins", "This is a\r\ntest.\r\n", 0, 79, {"This is a", "test."}},
        {"join over bare CR", "one\rtwo\rthree", 1, 79, {"one two three"}},
        {"quote not joined", "Hello\r\n> quoted\r\n", 1, 79, {"Hello", "> quoted"}},
        {"initials quote not joined", "Hello\r\nMB> quoted\r\n", 1, 79, {"Hello", "MB> quoted"}},
        {"double quote before > joins", "Hello\r\nab\"c>d\r\n", 1, 79, {"Hello ab\"c>d"}},
        {"double quote first blocks", "Hello\r\n\"Quoted\"\r\n", 1, 79, {"Hello", "\"Quoted\""}},
        {"apostrophe first blocks", "Hello\r\n'tis\r\n", 1, 79, {"Hello", "'tis"}},
        {"quote mark in the line after the next", "Hello\r\nok\r\n> q\r\n", 1, 79,
         {"Hello ok", "> q"}},
        {"line starting with a space not joined", "This is\r\n it\r\n", 1, 79, {"This is", " it"}},
        {"a quote line itself does not join", "> one\r\ntwo\r\n", 1, 79, {"> one", "two"}},
        {"empty line ends a paragraph", "one\r\ntwo\r\n\r\nthree\r\n", 1, 79, {"one two", "", "three"}},
        {"tear, tagline, origin", "Text line\r\n... tagline here\r\n--- Editor 1.0\r\n" + origin + "\r\n", 1, 79,
         {"Text line", "... tagline here", "--- Editor 1.0", origin}},
        {"text not joined with tear", "Text\r\n--- \r\n", 1, 79, {"Text", "---"}},
        {"SEEN-BY after the origin hidden", "Text\r\n" + origin + "\r\nSEEN-BY: 1/2 3/4\r\n\x01PATH: 1/2\r\n", 0, 79,
         {"Text", origin}},
        {"SEEN-BY before the origin shown", "SEEN-BY: 1/2\r\nText\r\n", 0, 79, {"SEEN-BY: 1/2", "Text"}},
        {"SEEN-BY not joined after origin", "Text\r\n" + origin + "\r\nab\r\nSEEN-BY: 1/2\r\n", 1, 79,
         {"Text", origin, "ab"}},
        {"kludge hidden", "\x01MSGID: 1:2/3 abcd\r\nHello\r\n", 1, 79, {"Hello"}},
        {"subject line replaced and hidden", "\xFF@SUBJECT: New subject\r\nBody\r\n", 1, 79, {"Body"}},
        {"subject line further down shown", "Body\r\n\xFF@SUBJECT: x\r\n", 0, 79, {"Body", "\xFF@SUBJECT: x"}},
        {"word longer than the width cut hard", "abcdefghijklmnop\r\n", 1, 10, {"abcdefghij", "klmnop"}},
        {"wrap on a space drops it", "aaaaa bbbb cccc\r\n", 1, 10, {"aaaaa bbbb", "cccc"}},
        {"wrap moves the last word", "aaaa bbbbbb\r\n", 1, 10, {"aaaa", "bbbbbb"}},
        {"wrap moves the words after the last space", "aa bb cc ddd\r\n", 1, 10, {"aa bb cc", "ddd"}},
        {"joined text wraps again", "aaaa bbbb\r\ncccc dddd\r\n", 1, 10, {"aaaa bbbb", "cccc dddd"}},
        {"soft break inside the moved word", "aaaa bbb\x8D" "bbb\r\n", 1, 10, {"aaaa", "bbbbbb"}},
        {"mode 0 wraps only at the screen edge",
         std::string(50, 'a') + " " + std::string(40, 'b') + "\r\n", 0, 10,
         {std::string(50, 'a'), std::string(40, 'b')}},
        {"quote lines do not reflow", "> " + std::string(20, 'q') + "\r\n", 1, 10, {"> " + std::string(20, 'q')}},
        {"leading blank lines stay, trailing go", "\r\n\r\nHello\r\n\r\n\r\n", 1, 79, {"", "", "Hello"}},
        {"trailing spaces removed", "Hello   \r\nWorld \r\n", 0, 79, {"Hello", "World"}},
        {"empty text has one line", "", 0, 79, {""}},
        {"only blank lines give one line", "\r\n\r\n\r\n", 0, 79, {""}},
        {"only kludges give one empty line", "\x01PID: x\r\n\x01TID: y\r\n", 0, 79, {""}},
        {"soft break dropped", "Hel\x8Dlo\r\n", 0, 79, {"Hello"}},
        {"long kludge hidden in all its pieces", "\x01" + std::string(100, 'k') + "\r\nText\r\n", 0, 79, {"Text"}},
        {"long SEEN-BY hidden in all its pieces",
         origin + "\r\nSEEN-BY: " + std::string(60, '1') + " " + std::string(40, '2') + "\r\n", 0, 79, {origin}},
    };
    for (const Case& c : cases) {
        // Adds the case's name to each failure message in this scope, as the loop gives the same
        // line number for all cases.
        SCOPED_TRACE(c.name);
        Rendered r = render(c.text, settingsFor(c.mode, c.width));
        EXPECT_TRUE(r.result.ok);
        EXPECT_EQ(r.lines, c.expected);
    }
}

// The option changes what is shown, not what is read: facts and subject come out as they do when
// these lines are hidden. Mode 1 is set to show that the revealed lines are not joined with the
// text around them.
TEST(TextRenderer, ShowKludgesRecordsHiddenLines) {
    const std::string origin = " * Origin: Board (1:2/3)";
    std::string text = "\xFF@SUBJECT: Other\r\n\x01MSGID: 1:2/3 abcd\r\nHello\r\n" + origin +
                       "\r\nSEEN-BY: 1/2\r\n";
    FormatSettings s = settingsFor(1);
    s.show_kludges = true;
    Rendered r = render(text, s);
    EXPECT_EQ(r.lines, (Lines{"\xFF@SUBJECT: Other", "\x01MSGID: 1:2/3 abcd", "Hello", origin, "SEEN-BY: 1/2"}));
    // The subject is still taken and the kludge still read.
    EXPECT_TRUE(r.result.subject_found);
    // The subject is the rest of the line after the prefix and its blank.
    EXPECT_EQ(r.result.subject, "Other");
    EXPECT_EQ(r.facts.msgid, "1:2/3 abcd");
}

TEST(TextRenderer, SubjectLine) {
    struct SubjectCase {
        const char* name;
        std::string text;
        // Kept apart from the subject because a line with nothing but blanks after the keyword
        // counts as found and gives an empty subject.
        bool found;
        std::string subject;
    };
    // The cut to 60 comes before the trim: 55 letters and 5 spaces fill the 60, "tail" is lost,
    // and trimming leaves 55. In the case past the screen edge, prefix and blank take 11 of 86
    // characters; a normal wrap would break at that blank and leave no subject, while a cut at 79
    // keeps 68 letters, enough for the 60.
    const SubjectCase cases[] = {
        {"replaces the subject", "\xFF@SUBJECT: New subject\r\nBody", true, "New subject"},
        {"every blank after the keyword dropped", "\xFF@SUBJECT:   New\r\nBody", true, "New"},
        {"nothing but blanks", "\xFF@SUBJECT:   \r\nBody", true, ""},
        {"no space after the prefix", "\xFF@SUBJECT:New\r\nBody", true, "New"},
        {"cut to 60", "\xFF@SUBJECT:" + std::string(65, 's') + "\r\nBody", true, std::string(60, 's')},
        {"a line past the screen edge is cut, not broken at its space",
         "\xFF@SUBJECT: " + std::string(75, 's') + "\r\nBody", true, std::string(60, 's')},
        {"spaces at the cut removed", "\xFF@SUBJECT:" + std::string(55, 's') + "     tail\r\nBody", true,
         std::string(55, 's')},
        {"trailing spaces of a shorter subject", "\xFF@SUBJECT: Hi   \r\nBody", true, "Hi"},
        {"only on the first line", "Body\r\n\xFF@SUBJECT: New\r\n", false, ""},
        {"not in a text of one unended line", "\xFF@SUBJECT: New", false, ""},
        {"without the 0xFF it is text", "@SUBJECT: New\r\n", false, ""},
    };
    for (const SubjectCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rendered r = render(c.text, settingsFor(0));
        EXPECT_EQ(r.result.subject_found, c.found);
        EXPECT_EQ(r.result.subject, c.subject);
        // The subject line is never shown, also not its wrapped rest.
        if (c.found) {
            EXPECT_EQ(r.lines, (Lines{"Body"}));
        }
    }
}

// The facts are gathered while the kludge lines themselves stay hidden, and a fact whose kludge is
// absent stays empty or 0.
TEST(TextRenderer, KludgeFacts) {
    struct FactCase {
        const char* name;
        std::string text;
        std::string charset, msgid, intl;
        int point;
    };
    // The literals are split after \x01 where the keyword starts with C or F, because a hex escape
    // takes in every hex digit that follows it. FMPT 300 gives 0 and not 44, its low byte. In the
    // wrapped MSGID the line has 100 characters and breaks at the space after the m's, so the fact
    // holds that first piece.
    const FactCase cases[] = {
        {"CHRS cut at its first space", "\x01" "CHRS: IBMPC 2\r\n", "IBMPC", "", "", 0},
        {"CHARSET", "\x01" "CHARSET: LATIN-1\r\n", "LATIN-1", "", "", 0},
        {"charset cut to 20", "\x01" "CHRS: ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n", "ABCDEFGHIJKLMNOPQRST", "", "", 0},
        {"MSGID", "\x01MSGID: 2:123/456.7 1a2b3c4d\r\n", "", "2:123/456.7 1a2b3c4d", "", 0},
        {"MSGID of a wrapped line keeps the words before the wrap",
         "\x01MSGID: " + std::string(50, 'm') + " " + std::string(40, 'n') + "\r\n", "", std::string(50, 'm'), "", 0},
        {"INTL", "\x01INTL 2:123/456 1:2/3\r\n", "", "", "2:123/456 1:2/3", 0},
        {"FMPT", "\x01" "FMPT 7\r\n", "", "", "", 7},
        {"FMPT too large for the fact", "\x01" "FMPT 300\r\n", "", "", "", 0},
        {"several kludges", "\x01MSGID: 1:2/3 x\r\n\x01INTL 1:2/3 1:2/4\r\n\x01" "FMPT 12\r\nHi\r\n", "",
         "1:2/3 x", "1:2/3 1:2/4", 12},
        {"kludge further down still read", "Hi\r\nthere\r\n\x01" "CHRS: CP437 2\r\n", "CP437", "", "", 0},
        {"keywords are case-sensitive", "\x01msgid: 1:2/3 x\r\n", "", "", "", 0},
        {"not a kludge without byte 1", "MSGID: 1:2/3 x\r\n", "", "", "", 0},
        {"keyword without value", "\x01MSGID:\r\n", "", "", "", 0},
    };
    for (const FactCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rendered r = render(c.text, settingsFor(1));
        EXPECT_EQ(r.facts.charset, c.charset);
        EXPECT_EQ(r.facts.msgid, c.msgid);
        EXPECT_EQ(r.facts.intl, c.intl);
        EXPECT_EQ(r.facts.origin_point, c.point);
    }
}

TEST(TextRenderer, LongFactsAreCutOnAWideScreen) {
    FormatSettings s = settingsFor(0);
    // At 132 columns a line may hold 131 characters, so both kludges stay unwrapped and the cut to
    // 79 comes from the facts' own limit. The origin line is exactly 11 + 120 = 131 characters
    // long and is kept whole.
    s.screen_columns = 132;
    Rendered r = render("\x01MSGID: " + std::string(90, 'm') + "\r\n\x01INTL " + std::string(100, 'i') +
                            "\r\n * Origin: " + std::string(120, 'o') + "\r\n",
                        s);
    EXPECT_EQ(r.facts.msgid, std::string(79, 'm'));
    EXPECT_EQ(r.facts.intl, std::string(79, 'i'));
    EXPECT_EQ(r.facts.origin_line, " * Origin: " + std::string(120, 'o'));
}

// The first origin line wins; a later one does not overwrite the fact.
TEST(TextRenderer, OriginLineKeptOnce) {
    std::string text = "Hi\r\n * Origin: First (1:2/3)\r\n * Origin: Second (1:2/4)\r\n";
    Rendered r = render(text, settingsFor(0));
    EXPECT_EQ(r.facts.origin_line, " * Origin: First (1:2/3)");
    Rendered none = render("Hi\r\n", settingsFor(0));
    EXPECT_EQ(none.facts.origin_line, "");
}

TEST(TextRenderer, FactsClearedBetweenMessages) {
    const std::string one = " \x01MSGID: 1:2/3 x\r\n * Origin: o\r\n";
    const std::string two = " plain\r\n";
    MemorySource first(one);
    MemorySource second(two);
    auto table = std::make_unique<LineTable>();
    // The same facts and table go into both calls, so whatever the first message left behind would
    // show after the second.
    TextFacts facts;
    FormatSettings s = settingsFor(0);
    formatMessageText(first, 0, static_cast<uint32_t>(one.size()), s, *table, facts);
    EXPECT_EQ(facts.msgid, "1:2/3 x");
    EXPECT_EQ(facts.origin_line, " * Origin: o");
    formatMessageText(second, 0, static_cast<uint32_t>(two.size()), s, *table, facts);
    EXPECT_EQ(facts.msgid, "");
    EXPECT_EQ(facts.origin_line, "");
}

TEST(TextRenderer, BlueWaveTextWithoutLeadingSpaceFails) {
    MemorySource source("Hello\r\n");
    auto table = std::make_unique<LineTable>();
    // The old count and the old id are there to be cleared: a failed format must not leave the
    // previous message's lines or facts in place.
    table->count = 5;
    TextFacts facts;
    facts.msgid = "old";
    FormatResult r = formatMessageText(source, 0, 7, settingsFor(0), *table, facts);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(table->count, 0);
    EXPECT_EQ(facts.msgid, "");
    // Other families have no leading space.
    FormatResult other = formatMessageText(source, 0, 7, settingsFor(0, 79, msgbase::FAMILY_OMEN), *table, facts);
    EXPECT_TRUE(other.ok);
    EXPECT_EQ(table->count, 1);
    EXPECT_EQ(messageTextLine(source, *table, 1, settingsFor(0, 79, msgbase::FAMILY_OMEN)), "Hello");
}

TEST(TextRenderer, TextBeyondTheFileEndsWhereTheFileEnds) {
    MemorySource source(" Hello\r\nWor");
    auto table = std::make_unique<LineTable>();
    TextFacts facts;
    FormatSettings s = settingsFor(0);
    // The stated length of 5000 goes far beyond the 11 bytes there are. The scan stops at the end
    // of the data, and the last line counts although no carriage return ends it.
    FormatResult r = formatMessageText(source, 0, 5000, s, *table, facts);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(table->count, 2);
    EXPECT_EQ(messageTextLine(source, *table, 2, s), "Wor");
    // A text that starts past the end of the file cannot be read.
    FormatResult past = formatMessageText(source, 100, 10, s, *table, facts);
    EXPECT_FALSE(past.ok);
}

// Start offsets and byte counts are what later reads of a line depend on, so this test checks them
// directly and not through the shown text.
TEST(TextRenderer, LineStartsAndByteCounts) {
    // A line covers its visible characters plus the line feeds and dropped
    // soft breaks inside its span; trailing spaces are not counted.
    const std::string text = " ab\r\ncd \x8D\r\nef\r\ngh";
    MemorySource source(text);
    auto table = std::make_unique<LineTable>();
    TextFacts facts;
    FormatSettings s = settingsFor(0);
    formatMessageText(source, 0, static_cast<uint32_t>(text.size()), s, *table, facts);
    ASSERT_EQ(table->count, 4);
    EXPECT_EQ((std::vector<uint32_t>(table->start.begin(), table->start.begin() + 4)),
              (std::vector<uint32_t>{1, 4, 10, 14}));
    EXPECT_EQ((std::vector<int>(table->length.begin(), table->length.begin() + 4)), (std::vector<int>{2, 4, 3, 3}));

    // A join: the carriage return counts as the space it shows as.
    const std::string joined = " ab\r\ncd";
    MemorySource join_source(joined);
    formatMessageText(join_source, 0, static_cast<uint32_t>(joined.size()), settingsFor(1), *table, facts);
    ASSERT_EQ(table->count, 1);
    EXPECT_EQ(table->start[0], 1u);
    // The six bytes are a, b, carriage return, line feed, c and d. They show as five characters
    // because the line feed is skipped.
    EXPECT_EQ(table->length[0], 6);
    EXPECT_EQ(messageTextLine(join_source, *table, 1, settingsFor(1)), "ab cd");
}

TEST(TextRenderer, LinesOutsideTheTableAreEmpty) {
    MemorySource source(" one\r\ntwo\r\n");
    auto table = std::make_unique<LineTable>();
    TextFacts facts;
    FormatSettings s = settingsFor(0);
    // The 11 bytes are the whole text: the leading space and two lines of five bytes, line ends
    // included.
    formatMessageText(source, 0, 11, s, *table, facts);
    ASSERT_EQ(table->count, 2);
    EXPECT_EQ(messageTextLine(source, *table, 0, s), "");
    EXPECT_EQ(messageTextLine(source, *table, 3, s), "");
    // A negative number is refused like one past the end, before it could be used as an index.
    EXPECT_EQ(messageTextLine(source, *table, -1, s), "");
}

// Byte 0xE3 ends a line here as a carriage return does elsewhere: two in a row make an empty line,
// which closes a paragraph in mode 1, and an empty line at the end is dropped.
TEST(TextRenderer, QwkLineEnds) {
    FormatSettings s = settingsFor(0, 79, msgbase::FAMILY_QWK);
    Rendered r = render("Line one\xE3Line two\xE3\xE3", s);
    EXPECT_EQ(r.lines, (Lines{"Line one", "Line two"}));
    s.reformat_mode = 1;
    Rendered joined = render("Line one\xE3joined\xE3\xE3Next", s);
    EXPECT_EQ(joined.lines, (Lines{"Line one joined", "", "Next"}));
    // For the other families 0xE3 is an ordinary character.
    Rendered bw = render("a\xE3" "b\r\n", settingsFor(0));
    EXPECT_EQ(bw.lines, (Lines{"a\xE3" "b"}));
}

TEST(TextRenderer, SoftBreakAsNormalCharacter) {
    FormatSettings s = settingsFor(0);
    // The flag counts twice: formatting gives the byte a column of its own, and reading the line
    // back keeps it.
    s.soft_cr_normal = true;
    Rendered r = render("Hel\x8Dlo\r\n", s);
    EXPECT_EQ(r.lines, (Lines{"Hel\x8Dlo"}));
}

// ROT13 is applied when a line is read back. The last line, a bare "---", holds no letters, so it
// looks the same whether it is rotated or not.
TEST(TextRenderer, Rot13LeavesTearAndOriginAlone) {
    FormatSettings s = settingsFor(0);
    s.rot13 = true;
    Rendered r = render("Hello, World!\r\n--- Tear 1.0\r\n * Origin: Board\r\n---\r\n", s);
    EXPECT_EQ(r.lines, (Lines{"Uryyb, Jbeyq!", "--- Tear 1.0", " * Origin: Board", "---"}));

    struct RotCase {
        std::string in, out;
    };
    // The tests for an exempt line are narrow: "--- x" is left alone while "---x" is rotated, and
    // " * Origin" needs its colon. Line by line, bytes outside A to Z and a to z stay as they are.
    const RotCase rot[] = {
        {"abcxyzABCXYZ", "nopklmNOPKLM"},
        {"--- x", "--- x"},
        {"--- ", "--- "},          // only 4 characters: rotated, but nothing to rotate
        {"---x", "---k"},
        {" * Origin:", " * Origin:"},
        {" * Origin", " * Bevtva"},
        {"\x01MSGID: abc", "\x01MSGID: abc"},
        {"123 \x84", "123 \x84"},
    };
    for (const RotCase& c : rot) {
        SCOPED_TRACE(c.in);
        std::string line = c.in;
        // The line is changed in place, hence the copy of the input for the failure message.
        applyRot13(line);
        EXPECT_EQ(line, c.out);
    }
}

TEST(TextRenderer, MessageCrossingTheWindowShowsEveryCharacterOnce) {
    // Lines of varied lengths, so that line ends, line feeds and a join
    // fall on both sides of the 4096-byte boundaries.
    std::string text;
    Lines expected;
    for (int i = 0; text.size() < 3 * kTextBlockSize + 500; ++i) {
        std::string line = "Line " + std::to_string(i) + " " + std::string(static_cast<size_t>(i % 37 + 1), 'x');
        // Every third line ends in a return and line feed, the others in a bare return, so both
        // kinds of line end meet the window edges.
        text += line + (i % 3 == 0 ? "\r\n" : "\r");
        expected.push_back(line);
    }
    // Each round moves the whole text by one byte against the window edges, so an edge that falls
    // inside a word in one round falls on a line end or line feed in another. The added first line
    // ends in its own return and leaves the others unchanged; with shift 0 it is an empty line,
    // which stays because it leads the text.
    for (size_t shift = 0; shift < 12; ++shift) {
        SCOPED_TRACE(shift);
        std::string shifted = std::string(shift, 'p') + "\r" + text;
        Lines want = expected;
        want.insert(want.begin(), std::string(shift, 'p'));
        Rendered r = render(shifted, settingsFor(0));
        EXPECT_EQ(r.lines, want);
    }
}

TEST(TextRenderer, ScansTheTextOnceThroughTheWindow) {
    std::string text;
    while (text.size() < 40000) text += "Some words of text\r\nand more words here\r\n";
    std::string stored = " " + text;
    MemorySource source(stored);
    auto table = std::make_unique<LineTable>();
    TextFacts facts;
    // Mode 1 makes the renderer look ahead at every line end. Those looks must not move the
    // window, or the number of refills would climb with the number of lines.
    FormatSettings s = settingsFor(1);
    formatMessageText(source, 0, static_cast<uint32_t>(stored.size()), s, *table, facts);
    // One refill per 4096 bytes (plus the first-byte look), no re-reading.
    EXPECT_LE(source.refills, static_cast<int>(stored.size() / kTextBlockSize) + 2);
    EXPECT_GT(table->count, 1);
}

TEST(TextRenderer, JoinLookAheadAcrossTheWindowEdge) {
    // The carriage return is the last byte of a window: the next line's
    // first bytes are read directly, and the join is still decided.
    for (size_t window : {size_t{8}, size_t{9}, size_t{10}, size_t{16}}) {
        SCOPED_TRACE(window);
        // Counted from file offset 4, a window of 8 holds the space, abcdef and the carriage
        // return. One of 9 ends on the line feed, one of 10 on the first byte of the next line,
        // and one of 16 takes in the whole text, so all four must give the same answer.
        Rendered joined = render("abcdef\r\ngh\r\n", settingsFor(1), window);
        EXPECT_EQ(joined.lines, (Lines{"abcdef gh"}));
        Rendered quote = render("abcdef\r\n> gh\r\n", settingsFor(1), window);
        EXPECT_EQ(quote.lines, (Lines{"abcdef", "> gh"}));
    }
}

// Lines past the limit are dropped and those before it are kept whole: with numbering from 0 the
// last one is L8190.
TEST(TextRenderer, CutAt8191Lines) {
    std::string text;
    for (int i = 0; i < 9000; ++i) text += "L" + std::to_string(i) + "\r\n";
    Rendered r = render(text, settingsFor(0));
    ASSERT_EQ(r.lines.size(), 8191u);
    EXPECT_EQ(r.lines.front(), "L0");
    EXPECT_EQ(r.lines.back(), "L8190");
}

TEST(TextRenderer, LongRunsOfSkippedBytesStayCounted) {
    // More line feeds and soft breaks inside one line than a line's byte
    // count can hold: the line is split rather than miscounted.
    std::string text = "ab" + std::string(70000, '\n') + "cd\r\nef\r\n";
    Rendered r = render(text, settingsFor(0));
    std::string all;
    for (const std::string& l : r.lines) all += l;
    // The lines are strung together because the test leaves open where the split falls and how
    // many empty pieces come of it. What counts is that no letter is lost, doubled or moved.
    EXPECT_EQ(all, "abcdef");
    EXPECT_EQ(r.lines.back(), "ef");
}

// With no usable width each line still takes one character. Without that minimum the scan would
// stand still on the same byte.
TEST(TextRenderer, TinyWidthsStillProgress) {
    FormatSettings s = settingsFor(1, 0);
    s.screen_columns = 1;
    Rendered r = render("abc de\r\n", s);
    EXPECT_EQ(r.lines, (Lines{"a", "b", "c", "d", "e"}));
}

// Random texts: every character that is not a space or a line-end byte
// appears exactly once, in order, and no line passes the screen's edge.
TEST(TextRenderer, RandomTextsKeepEveryCharacter) {
    // A fixed seed gives the same texts on every run, so a failing round can be repeated. The
    // values are taken with % because the standard distributions may give different numbers from
    // one library to another.
    std::mt19937 rng(12345);
    // Spaces appear three times to make wraps frequent. There is no byte 1, no 0xFF and no capital
    // letter, so kludge, subject and SEEN-BY lines cannot arise and every visible character has to
    // turn up in the output.
    const std::string alphabet = "abcde   \r\n\x8D>\"'<-.~";
    for (int round = 0; round < 300; ++round) {
        std::string text;
        size_t len = rng() % 2000;
        for (size_t i = 0; i < len; ++i) text += alphabet[rng() % alphabet.size()];
        int mode = static_cast<int>(rng() % 3);
        // Widths run from 5 to 79, and the windows below from 64 to 263 bytes, far smaller than
        // most of the texts.
        int width = 5 + static_cast<int>(rng() % 75);
        FormatSettings s = settingsFor(mode, width);
        Rendered r = render(text, s, 64 + rng() % 200);
        SCOPED_TRACE(round);
        std::string want, got;
        for (char c : text)
            if (c != ' ' && c != '\r' && c != '\n' && c != '\x8D') want += c;
        for (const std::string& l : r.lines) {
            // The limit is the screen's 79 and not the chosen width, because mode 0 and quote
            // lines do not keep to the width.
            EXPECT_LE(l.size(), 79u);
            for (char c : l)
                if (c != ' ') got += c;
        }
        // Spaces are left out on both sides, as joins add them and wraps and trims remove them.
        EXPECT_EQ(got, want);
    }
}

// A reply is shown as it was written: no line is hidden, joined or taken as a subject, and there
// is no leading space to skip. At width 10 a quote of 14 characters breaks at its space into ">",
// ten letters and the last two, where a message would leave it whole.
TEST(ReplyText, EveryLineWrapsAtTheWidthAndNothingJoins) {
    struct ReplyCase {
        const char* name;
        std::string text;
        int width;
        Lines expected;
    };
    const ReplyCase cases[] = {
        {"no joining", "This is a\r\ntest.\r\n", 79, {"This is a", "test."}},
        {"wraps at the width", "aaaa bbbbbb cc\r\n", 10, {"aaaa", "bbbbbb cc"}},
        {"quotes wrap too", "> " + std::string(12, 'q') + "\r\n", 10, {">", std::string(10, 'q'), "qq"}},
        {"kludges and origin shown", "\x01MSGID: x\r\n * Origin: o\r\nSEEN-BY: 1/2\r\n", 79,
         {"\x01MSGID: x", " * Origin: o", "SEEN-BY: 1/2"}},
        {"subject line is text", "\xFF@SUBJECT: s\r\nx\r\n", 79, {"\xFF@SUBJECT: s", "x"}},
        {"soft breaks dropped", "a\x8D" "b\r\n", 79, {"ab"}},
        {"trailing blank lines dropped", "a\r\n\r\n\r\n", 79, {"a"}},
        {"leading space kept", " a\r\n", 79, {" a"}},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySource source(c.text);
        auto table = std::make_unique<LineTable>();
        // Mode 2 joins lines in a message, so the case without joining shows that the reply path
        // takes no notice of the mode.
        FormatSettings s = settingsFor(2, c.width);
        formatReplyLines(source, static_cast<uint32_t>(c.text.size()), s, *table);
        Lines got;
        for (int i = 1; i <= table->count; ++i) got.push_back(replyLine(source, *table, i, s));
        EXPECT_EQ(got, c.expected);
    }
}

// The text has 9002 lines, so the reply path must stop at the same limit as a message. The tear
// line is exempt from ROT13 here too.
TEST(ReplyText, Rot13AndLineLimit) {
    std::string text = "Hello\r\n--- Tear\r\n";
    for (int i = 0; i < 9000; ++i) text += "x\r\n";
    MemorySource source(text);
    auto table = std::make_unique<LineTable>();
    FormatSettings s = settingsFor(0);
    s.rot13 = true;
    formatReplyLines(source, static_cast<uint32_t>(text.size()), s, *table);
    EXPECT_EQ(table->count, 8191);
    EXPECT_EQ(replyLine(source, *table, 1, s), "Uryyb");
    EXPECT_EQ(replyLine(source, *table, 2, s), "--- Tear");
    EXPECT_EQ(replyLine(source, *table, 3, s), "k");
}


// --- UTF-8 texts ---------------------------------------------------------------

const std::string kChrsUtf8 = "\x01" "CHRS: UTF-8 4\r";

// Keeps both forms of each line side by side: the glyphs for the screen and the bytes of the text.
// They differ once the text has been decoded.
struct Utf8Rendered {
    bool utf8 = false;
    Lines shown;                 // code page 437
    Lines written;               // as the text holds them
    std::vector<size_t> widths;  // characters on screen
    std::vector<int> bytes;      // the table's byte counts
};

Utf8Rendered renderUtf8(const std::string& text, const FormatSettings& s, size_t window = kTextBlockSize) {
    std::string stored = s.family == msgbase::FAMILY_BLUEWAVE ? " " + text : text;
    MemorySource source("XXXX" + stored + "YYYY", window);
    auto table = std::make_unique<LineTable>();
    TextFacts facts;
    formatMessageText(source, 4, static_cast<uint32_t>(stored.size()), s, *table, facts);
    Utf8Rendered r;
    // The table carries the outcome of the decision, which lets later reads know whether the byte
    // ranges hold UTF-8. It is set when the text is declared UTF-8 and turns out to be valid
    // throughout.
    r.utf8 = table->utf8;
    for (int i = 1; i <= table->count; ++i) {
        r.shown.push_back(messageTextLine(source, *table, i, s));
        r.written.push_back(writtenMessageLine(source, *table, i, s));
        // One glyph is one byte in code page 437, so the size of the shown line is its width in
        // columns.
        r.widths.push_back(r.shown.back().size());
        // Line numbers start at 1 and the table's arrays at 0.
        r.bytes.push_back(table->length[static_cast<size_t>(i - 1)]);
    }
    return r;
}

TEST(Utf8Text, CharactersBecomeOneGlyphEach) {
    struct Utf8Case {
        const char* name;
        std::string text;  // after the kludge line
        Lines shown;
        std::vector<size_t> widths;
    };
    // A character with no glyph in code page 437 becomes one question mark, however many bytes it
    // takes, so columns stay aligned. The accents case is 19 wide although each accented letter
    // takes two bytes. In the last case byte 0x8D is the second half of a letter and must not be
    // dropped as a soft break.
    const Utf8Case cases[] = {
        {"accents", "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln, \xC3\xA9t\xC3\xA9\r", {"Gr\x81\xE1" "e aus K\x94ln, \x82t\x82"}, {19}},
        {"box drawing",
         "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x80\xE2\x94\x90\r\xE2\x94\x82" "ab\xE2\x94\x82\r"
         "\xE2\x94\x94\xE2\x94\x80\xE2\x94\x80\xE2\x94\x98\r",
         {"\xDA\xC4\xC4\xBF", "\xB3" "ab\xB3", "\xC0\xC4\xC4\xD9"},
         {4, 4, 4}},
        {"greek: the letters code page 437 has, ? for the rest",
         "\xCE\xB1\xCE\xB2\xCE\xB3 \xCE\xA9 \xCF\x80\r", {"\xE0?? \xEA \xE3"}, {7}},
        {"CJK", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.\r", {"???."}, {4}},
        {"emoji of four bytes", "I \xE2\x9D\xA4 \xF0\x9F\x98\x80 ok\r", {"I ? ? ok"}, {8}},
        {"highest code point", "\xF4\x8F\xBF\xBF" "a\r", {"?a"}, {2}},
        {"U+0080 and U+07FF, U+0800 and U+FFFF", "\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\r", {"????"}, {4}},
        {"byte 141 inside a character is no soft break", "\xC4\x8D" "a\r", {"?a"}, {2}},
    };
    for (const Utf8Case& c : cases) {
        SCOPED_TRACE(c.name);
        Utf8Rendered r = renderUtf8(kChrsUtf8 + c.text, settingsFor(0));
        EXPECT_TRUE(r.utf8);
        EXPECT_EQ(r.shown, c.shown);
        EXPECT_EQ(r.widths, c.widths);
        // The written form is the text's own bytes.
        std::string joined;
        // The kludge line is hidden and so does not appear here. The cases use bare returns and no
        // trailing spaces, which is why adding one return per line gives back the exact text.
        for (const std::string& line : r.written) joined += line + "\r";
        EXPECT_EQ(joined, c.text);
    }
}

// The decision is made for the text as a whole: one bad sequence anywhere means that no character
// is decoded, also not the valid ones.
TEST(Utf8Text, WhatIsNotUtf8FallsBackToTheBytes) {
    struct Bad {
        const char* name;
        std::string text;
    };
    const Bad cases[] = {
        {"Latin-1 under a UTF-8 kludge", "K\xF6ln caf\xE9\r"},
        {"stray continuation byte", "a\x80" "b\r"},
        {"overlong slash", "a\xC0\xAF" "b\r"},
        {"overlong of three bytes", "\xE0\x80\xAF\r"},
        {"overlong of four bytes", "\xF0\x80\x80\xAF\r"},
        {"surrogate", "\xED\xA0\x80\r"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80\r"},
        {"five-byte form", "\xF8\x88\x80\x80\x80\r"},
        {"a sequence cut by a line end", "ab\xC3\rc\r"},
        {"a sequence cut by the next character", "ab\xE2\x82" "c\r"},
        {"truncated at the end of the text", "ab\xE2\x82"},
        {"0xFE", "\xFE\r"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        // The first line is valid UTF-8 in each case, so that the fault comes after something that
        // could already have been decoded.
        const std::string text = "Line \xC3\xA9\r" + c.text;
        Utf8Rendered r = renderUtf8(kChrsUtf8 + text, settingsFor(0));
        Rendered plain = render(kChrsUtf8 + text, settingsFor(0));
        EXPECT_FALSE(r.utf8);
        // The very lines of a text without the kludge: byte by byte, every
        // byte in its place, nothing lost or shifted.
        EXPECT_EQ(r.shown, plain.lines);
        EXPECT_EQ(r.written, plain.lines);
        ASSERT_FALSE(r.shown.empty());
        // The two bytes of the accented letter are still there as two characters, so the fallback
        // reaches back to lines ahead of the bad sequence.
        EXPECT_EQ(r.shown[0], "Line \xC3\xA9");
    }
}

TEST(Utf8Text, KludgeSpellingsAndTheFamilysWord) {
    const std::string body = "K\xC3\xB6ln\r";
    EXPECT_EQ(renderUtf8("\x01" "CHARSET: UTF-8\r" + body, settingsFor(0)).shown, Lines{"K\x94ln"});
    // The name is matched without regard to case or hyphen, and the number after it plays no part.
    EXPECT_EQ(renderUtf8("\x01" "CHRS: utf8 2\r" + body, settingsFor(0)).shown, Lines{"K\x94ln"});
    // Another character set, or none: byte by byte.
    EXPECT_FALSE(renderUtf8("\x01" "CHRS: LATIN-1 2\r" + body, settingsFor(0)).utf8);
    EXPECT_FALSE(renderUtf8(body, settingsFor(0)).utf8);
    // The family says UTF-8 (QWK HEADERS.DAT): no kludge needed.
    FormatSettings s = settingsFor(0);
    // This setting stands in for the kludge but does not overrule the check of the bytes, as the
    // last two lines of the test show.
    s.utf8 = true;
    Utf8Rendered r = renderUtf8(body, s);
    EXPECT_TRUE(r.utf8);
    EXPECT_EQ(r.shown, Lines{"K\x94ln"});
    // ... and what is not UTF-8 still falls back.
    EXPECT_FALSE(renderUtf8("K\xF6ln\r", s).utf8);
    EXPECT_EQ(renderUtf8("K\xF6ln\r", s).shown, Lines{"K\xF6ln"});
}

TEST(Utf8Text, WrapsAndReflowsCountCharacters) {
    // 100 two-byte letters in one word: cut hard at the screen's last
    // column but one (79 characters, 158 bytes).
    std::string word;
    for (int i = 0; i < 100; ++i) word += "\xC3\xA9";
    Utf8Rendered hard = renderUtf8(kChrsUtf8 + word + "\r", settingsFor(0));
    EXPECT_EQ(hard.widths, (std::vector<size_t>{79, 21}));
    // The table counts bytes while the wrap counts characters: 79 letters of two bytes make 158,
    // and the other 21 make 42.
    EXPECT_EQ(hard.bytes, (std::vector<int>{158, 42}));
    EXPECT_EQ(hard.shown[0], std::string(79, '\x82'));

    // Reflow at 20 columns: words of five characters (ten bytes) wrap as
    // words of five ASCII letters would.
    const std::string e5 = "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";
    // Three words and two spaces are 17 characters but 32 bytes. Counting bytes, the second word
    // would already end at 21 and wrap; counting characters, three words fit and the fourth,
    // ending at 23, moves down.
    Utf8Rendered flowed = renderUtf8(kChrsUtf8 + e5 + " " + e5 + " " + e5 + "\r" + e5 + " " + e5 + "\r",
                                     settingsFor(1, 20));
    Rendered ascii = render("\x01" "CHRS: UTF-8 4\raaaaa aaaaa aaaaa\raaaaa aaaaa\r", settingsFor(1, 20));
    // The loop below indexes both lists by the same number, so unequal sizes have to stop the test
    // here.
    ASSERT_EQ(flowed.shown.size(), ascii.lines.size());
    for (size_t i = 0; i < ascii.lines.size(); ++i) EXPECT_EQ(flowed.widths[i], ascii.lines[i].size()) << i;
    EXPECT_EQ(flowed.shown[0], std::string(5, '\x82') + " " + std::string(5, '\x82') + " " + std::string(5, '\x82'));

    // Justify mode widens a decoded line to the text width in characters.
    EXPECT_EQ(justifyLine(flowed.shown[0], 20).size(), 20u);
}

TEST(Utf8Text, ASequenceSplitAcrossTheWindowIsOneCharacter) {
    // The window is filled from the text's first byte, file offset 4 (the
    // filler before it), so it ends at offset 4100: the text's byte 4095,
    // counted after the leading space. Lines of 70 bytes lead up to an "é"
    // whose first byte is the window's last.
    std::string text = kChrsUtf8;
    while (text.size() + 70 < kTextBlockSize - 1) text += std::string(69, 'a') + "\r";
    // Fills up to 4094 bytes with 19 letters. The leading space makes it 4095, so the next byte,
    // the first half of the accented letter, is the last one of a 4096-byte window.
    text += std::string(kTextBlockSize - 2 - text.size(), 'b');
    ASSERT_EQ(text.size(), kTextBlockSize - 2);
    text += "\xC3\xA9 \xE2\x94\x80\xF0\x9F\x98\x80 end\r";
    const FormatSettings s = settingsFor(0);
    Utf8Rendered whole = renderUtf8(text, s);
    ASSERT_TRUE(whole.utf8);
    ASSERT_FALSE(whole.shown.empty());
    const std::string& last = whole.shown.back();
    // The nine characters are one b of the filler, the accented letter, a space, the box line, a
    // question mark for the emoji and " end". A split sequence would show as two or more
    // characters and shift them.
    EXPECT_EQ(last.substr(last.size() - 9), "b\x82 \xC4? end");
    EXPECT_EQ(whole.widths.back(), last.size());
    // Windows of every small size split every sequence somewhere.
    for (size_t window : {1u, 2u, 3u, 5u, 7u}) {
        Utf8Rendered r = renderUtf8(text, s, window);
        EXPECT_TRUE(r.utf8) << window;
        EXPECT_EQ(r.shown, whole.shown) << window;
        // Byte counts are compared as well, since the table must not depend on how the text was
        // cut into windows.
        EXPECT_EQ(r.bytes, whole.bytes) << window;
    }
}

TEST(Utf8Text, QwkLineEndsAndCharactersThatStartWithTheSameByte) {
    // 0xE3 ends a QWK line unless two continuation bytes follow it.
    FormatSettings s = settingsFor(0, 79, msgbase::FAMILY_QWK);
    s.utf8 = true;
    // Read from the left, the first 0xE3 is followed by another one and ends the line; the next
    // has 0x81 0x98 after it and is a character. After the a, two more end lines and so leave an
    // empty one between them, and the last group is again a character followed by a line end.
    Utf8Rendered r = renderUtf8("Gr\xC3\xBC\xC3\x9F\xE3\xE3\x81\x98" "a\xE3\xE3\xE3\x81\x82\xE3", s);
    EXPECT_TRUE(r.utf8);
    EXPECT_EQ(r.shown, (Lines{"Gr\x81\xE1", "?a", "", "?"}));
    EXPECT_EQ(r.written[1], "\xE3\x81\x98" "a");
}

TEST(Utf8Text, SubjectLineAndKludgesStayRecognised) {
    // The subject line stands before the kludge that names the character set, and both the subject
    // and the lines after it still come out right.
    Utf8Rendered r = renderUtf8("\xFF@SUBJECT: \xC3\x9C" "ber\r" + kChrsUtf8 + "\x01MSGID: 1:2/3 abc\rText\r--- T\r * Origin: \xC3\xA9 (1:2/3)\r",
                                settingsFor(1));
    EXPECT_TRUE(r.utf8);
    EXPECT_EQ(r.shown, (Lines{"Text", "--- T", " * Origin: \x82 (1:2/3)"}));
    MemorySource source(" \xFF@SUBJECT: \xC3\x9C" "ber\r" + kChrsUtf8 + "x\r");
    auto table = std::make_unique<LineTable>();
    TextFacts facts;
    // The source holds 35 bytes, so a length of 40 simply runs to its end.
    FormatResult f = formatMessageText(source, 0, 40, settingsFor(0), *table, facts);
    EXPECT_TRUE(f.subject_found);
    // The subject is handed over in the text's own bytes, not as code page 437 glyphs; turning it
    // into glyphs is left to the caller.
    EXPECT_EQ(f.subject, "\xC3\x9C" "ber");
    EXPECT_EQ(facts.charset, "UTF-8");
}

// In a reply the kludge line is shown like any other line and still decides how the text is read.
// At width 10 its 14 characters wrap at the space after the colon, which gives the first two
// expected lines.
TEST(Utf8Text, ARepliesKludgeLineMakesItsTextUtf8) {
    const std::string kludge = "\x01" "CHRS: UTF-8 4\r\n";
    FormatSettings s = settingsFor(0, 10);
    for (const std::string& body : {std::string("Gr\xC3\xBC\xC3\x9F" "e an K\xC3\xB6ln\r\n")}) {
        const std::string text = kludge + body;
        MemorySource source(text);
        auto table = std::make_unique<LineTable>();
        formatReplyLines(source, static_cast<uint32_t>(text.size()), s, *table);
        EXPECT_TRUE(table->utf8);
        Lines got;
        for (int i = 1; i <= table->count; ++i) got.push_back(replyLine(source, *table, i, s));
        EXPECT_EQ(got, (Lines{"\x01" "CHRS:", "UTF-8 4", "Gr\x81\xE1" "e an", "K\x94ln"}));
    }
    // Without the kludge, or not UTF-8 after it: byte by byte.
    const std::pair<std::string, std::string> plain[] = {{"Gr\xC3\xBC\r\n", "Gr\xC3\xBC"},
                                                        {kludge + "K\xF6ln\r\n", "K\xF6ln"}};
    for (const auto& [text, last] : plain) {
        MemorySource source(text);
        auto table = std::make_unique<LineTable>();
        formatReplyLines(source, static_cast<uint32_t>(text.size()), s, *table);
        EXPECT_FALSE(table->utf8);
        // Looks at the last line because the kludge, where there is one, takes up the lines before
        // it.
        EXPECT_EQ(replyLine(source, *table, table->count, s), last);
    }
}

}  // namespace
}  // namespace quillon::reader
