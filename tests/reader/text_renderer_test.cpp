// Message texts turned into display lines: reflow, joins, wraps, hidden
// lines, the kludge facts, the line limit and the 4096-byte window.

#include "reader/text_renderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace quillon::reader {
namespace {

// A text held in memory, read through a window of the given size the way
// the packet's text buffer works.
class MemorySource : public TextSource {
public:
    explicit MemorySource(std::string bytes, size_t window = kTextBlockSize)
        : bytes_(std::move(bytes)), window_(window) {}
    std::string_view at(uint32_t offset) override {
        if (offset >= first_ && offset - first_ < count_)
            return std::string_view(bytes_).substr(offset, count_ - (offset - first_));
        ++refills;
        first_ = offset;
        count_ = offset >= bytes_.size() ? 0 : std::min(window_, bytes_.size() - offset);
        return std::string_view(bytes_).substr(std::min<size_t>(offset, bytes_.size()), count_);
    }
    size_t readDirect(uint32_t offset, void* out, size_t count) override {
        ++direct_reads;
        if (offset >= bytes_.size()) return 0;
        count = std::min(count, bytes_.size() - offset);
        std::memcpy(out, bytes_.data() + offset, count);
        return count;
    }
    int refills = 0;
    int direct_reads = 0;

private:
    std::string bytes_;
    size_t window_;
    size_t first_ = 0;
    size_t count_ = 0;
};

struct Rendered {
    FormatResult result;
    TextFacts facts;
    std::vector<std::string> lines;
};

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
    std::string stored = s.family == msgbase::FAMILY_BLUEWAVE ? " " + text : text;
    // Some bytes before the text, so that offsets are not all from 0.
    std::string file = "XXXX" + stored + "YYYY";
    MemorySource source(file, window);
    auto table = std::make_unique<LineTable>();
    Rendered r;
    r.result = formatMessageText(source, 4, static_cast<uint32_t>(stored.size()), s, *table, r.facts);
    for (int i = 1; i <= table->count; ++i) r.lines.push_back(messageTextLine(source, *table, i, s));
    return r;
}

using Lines = std::vector<std::string>;

struct Case {
    const char* name;
    std::string text;
    int mode;
    int width;
    Lines expected;
};

TEST(TextRenderer, DisplayLinesForTheReformatModes) {
    const std::string origin = " * Origin: Quillon test board (1:2/3)";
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
        SCOPED_TRACE(c.name);
        Rendered r = render(c.text, settingsFor(c.mode, c.width));
        EXPECT_TRUE(r.result.ok);
        EXPECT_EQ(r.lines, c.expected);
    }
}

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
        bool found;
        std::string subject;
    };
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

TEST(TextRenderer, KludgeFacts) {
    struct FactCase {
        const char* name;
        std::string text;
        std::string charset, msgid, intl;
        int point;
    };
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
    s.screen_columns = 132;
    Rendered r = render("\x01MSGID: " + std::string(90, 'm') + "\r\n\x01INTL " + std::string(100, 'i') +
                            "\r\n * Origin: " + std::string(120, 'o') + "\r\n",
                        s);
    EXPECT_EQ(r.facts.msgid, std::string(79, 'm'));
    EXPECT_EQ(r.facts.intl, std::string(79, 'i'));
    EXPECT_EQ(r.facts.origin_line, " * Origin: " + std::string(120, 'o'));
}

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
    FormatResult r = formatMessageText(source, 0, 5000, s, *table, facts);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(table->count, 2);
    EXPECT_EQ(messageTextLine(source, *table, 2, s), "Wor");
    // A text that starts past the end of the file cannot be read.
    FormatResult past = formatMessageText(source, 100, 10, s, *table, facts);
    EXPECT_FALSE(past.ok);
}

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
    EXPECT_EQ(table->length[0], 6);
    EXPECT_EQ(messageTextLine(join_source, *table, 1, settingsFor(1)), "ab cd");
}

TEST(TextRenderer, LinesOutsideTheTableAreEmpty) {
    MemorySource source(" one\r\ntwo\r\n");
    auto table = std::make_unique<LineTable>();
    TextFacts facts;
    FormatSettings s = settingsFor(0);
    formatMessageText(source, 0, 11, s, *table, facts);
    ASSERT_EQ(table->count, 2);
    EXPECT_EQ(messageTextLine(source, *table, 0, s), "");
    EXPECT_EQ(messageTextLine(source, *table, 3, s), "");
    EXPECT_EQ(messageTextLine(source, *table, -1, s), "");
}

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
    s.soft_cr_normal = true;
    Rendered r = render("Hel\x8Dlo\r\n", s);
    EXPECT_EQ(r.lines, (Lines{"Hel\x8Dlo"}));
}

TEST(TextRenderer, Rot13LeavesTearAndOriginAlone) {
    FormatSettings s = settingsFor(0);
    s.rot13 = true;
    Rendered r = render("Hello, World!\r\n--- Tear 1.0\r\n * Origin: Board\r\n---\r\n", s);
    EXPECT_EQ(r.lines, (Lines{"Uryyb, Jbeyq!", "--- Tear 1.0", " * Origin: Board", "---"}));

    struct RotCase {
        std::string in, out;
    };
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
        text += line + (i % 3 == 0 ? "\r\n" : "\r");
        expected.push_back(line);
    }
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
        Rendered joined = render("abcdef\r\ngh\r\n", settingsFor(1), window);
        EXPECT_EQ(joined.lines, (Lines{"abcdef gh"}));
        Rendered quote = render("abcdef\r\n> gh\r\n", settingsFor(1), window);
        EXPECT_EQ(quote.lines, (Lines{"abcdef", "> gh"}));
    }
}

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
    EXPECT_EQ(all, "abcdef");
    EXPECT_EQ(r.lines.back(), "ef");
}

TEST(TextRenderer, TinyWidthsStillProgress) {
    FormatSettings s = settingsFor(1, 0);
    s.screen_columns = 1;
    Rendered r = render("abc de\r\n", s);
    EXPECT_EQ(r.lines, (Lines{"a", "b", "c", "d", "e"}));
}

// Random texts: every character that is not a space or a line-end byte
// appears exactly once, in order, and no line passes the screen's edge.
TEST(TextRenderer, RandomTextsKeepEveryCharacter) {
    std::mt19937 rng(12345);
    const std::string alphabet = "abcde   \r\n\x8D>\"'<-.~";
    for (int round = 0; round < 300; ++round) {
        std::string text;
        size_t len = rng() % 2000;
        for (size_t i = 0; i < len; ++i) text += alphabet[rng() % alphabet.size()];
        int mode = static_cast<int>(rng() % 3);
        int width = 5 + static_cast<int>(rng() % 75);
        FormatSettings s = settingsFor(mode, width);
        Rendered r = render(text, s, 64 + rng() % 200);
        SCOPED_TRACE(round);
        std::string want, got;
        for (char c : text)
            if (c != ' ' && c != '\r' && c != '\n' && c != '\x8D') want += c;
        for (const std::string& l : r.lines) {
            EXPECT_LE(l.size(), 79u);
            for (char c : l)
                if (c != ' ') got += c;
        }
        EXPECT_EQ(got, want);
    }
}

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
        FormatSettings s = settingsFor(2, c.width);
        formatReplyLines(source, static_cast<uint32_t>(c.text.size()), s, *table);
        Lines got;
        for (int i = 1; i <= table->count; ++i) got.push_back(replyLine(source, *table, i, s));
        EXPECT_EQ(got, c.expected);
    }
}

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

}  // namespace
}  // namespace quillon::reader
