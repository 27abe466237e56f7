/*
 * Checks how a reply quotes the message it answers: the prefix from the author's initials, the
 * clean-up of source lines, the search for old quote marks, the re-flow to 79 columns and the
 * header above the quote. quoteMessage takes a whole text at once; where a test drives a Quoter
 * itself, buildQuotePrefix comes first, then quoteLine per line, then flushQuote to write what is
 * still carried. Expected lines are exact and follow from prefix length plus word length. The
 * closing tests feed pseudo-random words and check properties of the result instead of fixed
 * lines.
 */
#include "compose/quoting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "frame/preferences.h"
#include "platform/fixed_text.h"

namespace quillon::compose {
namespace {

using Lines = std::vector<std::string>;

// n distinct four-character words "w000 w001 ..." from the first-th on.
std::string words(int first, int n) {
    // n words take 5n - 1 characters, so words(0, 14) is 69 long and words(0, 15) is 74. The
    // re-flow cases below are built on these lengths. For n = 0 the result is empty.
    std::string s;
    for (int i = first; i < first + n; ++i) {
        char w[8];
        std::snprintf(w, sizeof w, "w%03d", i % 1000);
        if (!s.empty()) s += ' ';
        s += w;
    }
    return s;
}

// Style 0 gives the initials without blanks around them, style 2 puts a blank on each side, and
// style 1 ignores the author and gives a bare mark. With no initials to show, styles 0 and 2 come
// down to the mark alone, each with its own blanks.
TEST(QuotingTest, PrefixFromInitials) {
    struct Case {
        int style;
        std::string author;
        std::string prefix;
    };
    const Case cases[] = {
        {2, "John Smith", " JS> "},
        {0, "John Smith", "JS>"},
        {1, "John Smith", " > "},
        {2, "Cher", " C> "},
        {2, "Anna Maria Berg", " AMB> "},
        // The first four words give initials; later ones add nothing.
        {2, "john ronald reuel tolkien smith", " JRRT> "},
        {0, "john ronald reuel tolkien smith", "JRRT>"},
        {2, "", " > "},
        {0, "", ">"},
        {1, "", " > "},
        {2, "   ", " > "},
        // Runs of blanks separate words like one blank.
        {2, "  John   Smith ", " JS> "},
        // Punctuation counts where it starts a word, not inside one.
        {0, "J. R. R. Tolkien", "JRRT>"},
        {2, "o'Neil-Smith (Jo)", " O(> "},
        // Only a-z are upper-cased; digits and code page 437 letters stay.
        {2, "3com sysop", " 3S> "},
        {2, "\x82mile zola", " \x82Z> "},
        // A style the preferences cannot hold is the default style.
        {7, "John Smith", " JS> "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.style) + " [" + c.author + "]");
        Quoter q(c.style);
        q.buildQuotePrefix(c.author);
        EXPECT_EQ(q.quotePrefix(), c.prefix);
    }
}

// A tear line is three dashes followed by a blank or by the end of the line, so "----" and
// "---Editor" pass unchanged. An origin line needs both its leading blank and its colon. A 0x01
// with text behind it becomes @, while one that is the whole line stays.
TEST(QuotingTest, PreparingSourceLines) {
    struct Case {
        std::string line;
        bool remove_blanks;
        std::string prepared;
    };
    const Case cases[] = {
        {"hello  \t ", false, "hello"},
        {" \t ", false, ""},
        {"---", false, "-!-"},
        {"--- ", false, "-!-"},
        {"--- Editor 1.0", false, "-!- Editor 1.0"},
        {"----", false, "----"},
        {"---Editor", false, "---Editor"},
        {"--", false, "--"},
        {" * Origin: Somewhere (1:2/3)", false, " ! Origin: Somewhere (1:2/3)"},
        {" * Origin:", false, " ! Origin:"},
        {" * Origin", false, " * Origin"},
        {"* Origin: x", false, "* Origin: x"},
        {"\x01MSGID: 1:2/3 abcd", false, "@MSGID: 1:2/3 abcd"},
        {"\x01", false, "\x01"},
        {"  indented", false, "  indented"},
        {"  indented", true, "indented"},
        {"\t x", true, "x"},
        {"   ", true, ""},
        // Blanks go last: an indented tear line is not a tear line.
        {"  --- Ed", true, "--- Ed"},
        {" * Origin: o", true, "! Origin: o"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("[" + c.line + "]");
        std::string line = c.line;
        prepareSourceLine(line, c.remove_blanks);
        EXPECT_EQ(line, c.prepared);
    }
}

// stop is the index where the scan ended. The scan starts with indexes 0 to 6, and a mark at p
// extends it to p + 7. In "> 12345> x" the mark at 0 allows 1 to 7, which finds the one at 7 and
// then runs to the end, 10. In "> 123456> x" the next mark sits at 8, one too far, so last stays 0
// and stop is 8.
TEST(QuotingTest, FindingQuoteMarks) {
    struct Case {
        std::string line;
        bool quoted;
        size_t last;
        size_t stop;
    };
    const Case cases[] = {
        {"> text", true, 0, 6},
        {">", true, 0, 1},
        {"", false, 0, 0},
        {"plain text here", false, 0, 7},
        {"a > b", true, 2, 5},
        {" AB>> text", true, 4, 10},
        {"AB> CD> deep", true, 6, 12},
        // The first mark must lie among the first seven characters.
        {"abcdef> x", true, 6, 9},
        {"abcdefg> x", false, 0, 7},
        // Each further mark within seven characters of the one before.
        {"> 12345> x", true, 7, 10},
        {"> 123456> x", true, 0, 8},
        // Double quotes, apostrophes and "<" stop the scan.
        {"Mr. <Smith> said", false, 0, 4},
        {"\"> x", false, 0, 0},
        {"it's> x", false, 0, 2},
        {"AB> said 'x' > y", true, 2, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("[" + c.line + "]");
        const QuoteMarks m = findQuoteMarks(c.line);
        EXPECT_EQ(m.quoted, c.quoted);
        // last has a meaning only once a mark was found, so unquoted cases leave it unchecked.
        if (c.quoted) {
            EXPECT_EQ(m.last, c.last);
        }
        EXPECT_EQ(m.stop, c.stop);
    }
}

struct QuoteCase {
    const char* what;
    int style;
    Lines source;
    Lines quoted;
};

void checkQuotes(const std::vector<QuoteCase>& cases, bool remove_blanks = false) {
    for (const QuoteCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(quoteMessage(c.source, "John Smith", c.style, remove_blanks), c.quoted);
    }
}

// Styles 1 and 2 treat an already quoted line alike: one more > goes behind the last old mark, one
// blank stands in front and one after, and the new initials are not used. Thus "AB> CD> deep"
// becomes " AB> CD>> deep". Style 0 leaves the old prefix whole and puts its own in front. An
// unquoted line gets the new prefix, but an empty one stays empty without it.
TEST(QuotingTest, QuotingLinesInEachStyle) {
    checkQuotes({
        {"style 1 prefixes text, keeps empty lines empty", 1, {"hello", "", "world"}, {" > hello", "", " > world"}},
        {"style 2", 2, {"hello", "", "world"}, {" JS> hello", "", " JS> world"}},
        {"style 0", 0, {"hello"}, {"JS>hello"}},
        {"style 0 keeps an old prefix whole", 0, {" AB> hello"}, {"JS> AB> hello"}},
        {"style 1 deepens it", 1, {" AB> hello"}, {" AB>> hello"}},
        {"style 2 deepens it", 2, {" AB> hello"}, {" AB>> hello"}},
        {"a blank goes in front", 2, {"AB> hello"}, {" AB>> hello"}},
        {"blanks after the mark are skipped", 2, {"AB>    hello"}, {" AB>> hello"}},
        {"a mark after text", 2, {"a > b"}, {" a >> b"}},
        {"nested prefixes, style 2", 2, {"AB> CD> deep"}, {" AB> CD>> deep"}},
        {"nested prefixes, style 0", 0, {"AB> CD> deep"}, {"JS>AB> CD> deep"}},
        {"deep marks", 2, {">>> x"}, {" >>>> x"}},
        {"a prefix-only line", 2, {"AB>"}, {" AB>> "}},
        {"not quoted: < before any mark", 2, {"Mr. <Smith> said"}, {" JS> Mr. <Smith> said"}},
        {"not quoted: first mark too far", 2, {"abcdefg> x"}, {" JS> abcdefg> x"}},
        {"quoted: first mark at the last place", 2, {"abcdef> x"}, {" abcdef>> x"}},
        {"tear, origin and kludge lines",
         2,
         {"--- Editor 1.0", " * Origin: Somewhere (1:2/3)", "\x01MSGID: 1:2/3 abcd"},
         {" JS> -!- Editor 1.0", " JS>  ! Origin: Somewhere (1:2/3)", " JS> @MSGID: 1:2/3 abcd"}},
    });
}

// Leading blanks go before the search for marks, so "   AB> x" is quoted just as "AB> x" would be.
TEST(QuotingTest, RemovingLeadingBlanks) {
    checkQuotes({{"indented lines", 2, {"   indented", "\tx", "   "}, {" JS> indented", " JS> x", ""}},
                 {"an indented quote", 2, {"   AB> x"}, {" AB>> x"}}},
                true);
}

// " JS> " is 5 characters, so 5 + 69 + 1 + 4 = 79 still fits, and a fifth b makes 80 and carries
// that word on. Carried text goes in front of the next line of the same paragraph; an empty line,
// a quoted line or the end of the text makes it a line of its own.
TEST(QuotingTest, ReflowOfPlainText) {
    const std::string a69(69, 'a');
    // Behind the prefix, 15 short words would reach 79, but a line broken at a blank keeps at most
    // 78, so 14 stay and 50 words split as 14, 14, 14 and 8. The 200-character word has no blank
    // to break at: 74 characters fill the first line to 79 and the other 126 follow as one line.
    checkQuotes({
        {"the last word exactly at the margin", 2, {a69 + " bbbb"}, {" JS> " + a69 + " bbbb"}},
        {"one past the margin: the word is carried to the next line",
         2,
         {a69 + " bbbbb", "next"},
         {" JS> " + a69, " JS> bbbbb next"}},
        {"a paragraph ending in a short line",
         2,
         {a69 + " bbbbb", "short", "", "Next para"},
         {" JS> " + a69, " JS> bbbbb short", "", " JS> Next para"}},
        {"carried text ends its paragraph before an empty line",
         2,
         {a69 + " bbbbb", "", "next"},
         {" JS> " + a69, " JS> bbbbb", "", " JS> next"}},
        {"carried text at the end of the text", 2, {a69 + " bbbbb"}, {" JS> " + a69, " JS> bbbbb"}},
        {"carried text before a quoted line",
         2,
         {a69 + " bbbbb", "AB> q"},
         {" JS> " + a69, " JS> bbbbb", " AB>> q"}},
        {"120 characters of short words",
         2,
         {words(0, 24), "next"},
         {" JS> " + words(0, 14), " JS> " + words(14, 10) + " next"}},
        {"a line broken three times",
         2,
         {words(0, 50)},
         {" JS> " + words(0, 14), " JS> " + words(14, 14), " JS> " + words(28, 14), " JS> " + words(42, 8)}},
        {"a single 200-character word",
         2,
         {std::string(200, 'x'), "next"},
         {" JS> " + std::string(74, 'x'), " JS> " + std::string(126, 'x'), " JS> next"}},
        {"style 0 wraps behind its shorter prefix",
         0,
         {std::string(71, 'a') + " bbbbbbb"},
         {"JS>" + std::string(71, 'a'), "JS>bbbbbbb"}},
    });
}

// An old prefix grows from "AB> " to " AB>> ", two characters more, so src goes from 78 to 80 and
// its last word, w014, is carried. That text belongs to its prefix: it may join a line with the
// same one, and is otherwise written behind its own prefix first.
TEST(QuotingTest, ReflowOfQuotedText) {
    const std::string src = "AB> " + words(0, 15);  // 78 characters
    checkQuotes({
        {"fits at 79", 2, {"AB> " + words(0, 14) + " w01"}, {" AB>> " + words(0, 14) + " w01"}},
        {"carried text joins the next line of the same prefix",
         2,
         {src, "AB> " + words(15, 3)},
         {" AB>> " + words(0, 14), " AB>> " + words(14, 4)}},
        {"a new prefix writes the carried text first",
         2,
         {src, "CD> other"},
         {" AB>> " + words(0, 14), " AB>> w014", " CD>> other"}},
        {"a prefix-only line is a paragraph break, not a place to fill",
         2,
         {src, "AB>", "AB> more"},
         {" AB>> " + words(0, 14), " AB>> w014", " AB>> ", " AB>> more"}},
        {"an unquoted line writes the carried text first",
         2,
         {src, "plain"},
         {" AB>> " + words(0, 14), " AB>> w014", " JS> plain"}},
        {"carried text at the end", 2, {src}, {" AB>> " + words(0, 14), " AB>> w014"}},
        {"carried text is kept short enough for a line of its own",
         2,
         {src, "AB> " + std::string(70, 'z') + " zzzz", "CD> x"},
         {" AB>> " + words(0, 14), " AB>> w014", " AB>> " + std::string(70, 'z'), " AB>> zzzz", " CD>> x"}},
        {"carried plain text before a quoted line", 2, {"plain", src}, {" JS> plain", " AB>> " + words(0, 14), " AB>> w014"}},
        // Style 0 puts carried text straight behind the old prefix and
        // keeps the blank the next line has after its mark.
        {"style 0",
         0,
         {src, "AB> w015 w016"},
         {"JS>AB> " + words(0, 14), "JS>AB>w014  w015 w016"}},
    });
}

// A word too long for any line behind a deep prefix: the line is cut
// hard at 79 and the rest carried on.
TEST(QuotingTest, HardCutOfQuotedText) {
    const std::string line = "AB> " + std::string(90, 'x');
    // 6 characters of prefix and 73 x's make 79; the other 17 of the 90 follow behind the same
    // prefix.
    const Lines expected = {" AB>> " + std::string(73, 'x'), " AB>> " + std::string(17, 'x')};
    EXPECT_EQ(quoteMessage({line}, "John Smith", 2, false), expected);
}

// Behind a prefix that leaves no room to break, every line would carry a
// little more to the next. The carried text stays within its limit and
// no character is lost.
TEST(QuotingTest, CarriedTextStaysBounded) {
    // The 74 marks become a blank, 75 marks and a blank. That is 77 characters, which leaves two
    // columns for the four letters of each line.
    const std::string line = std::string(74, '>') + " abcd";
    Quoter q(2);
    q.buildQuotePrefix("John Smith");
    for (int i = 0; i < 300; ++i) {
        q.quoteLine(line);
        ASSERT_LE(q.pendingQuoted().size(), QUOTE_CARRY_MAX) << "after line " << i;
    }
    q.flushQuote();
    // Only letters are counted, since the number of marks and blanks depends on where lines are
    // broken. The flush above is needed for the sum, or the last carried letters would be missing.
    size_t letters = 0;
    for (const std::string& out : q.lines()) {
        EXPECT_LE(out.size(), 2 * 79 + QUOTE_CARRY_MAX);
        for (char c : out) letters += c >= 'a' && c <= 'd';
    }
    EXPECT_EQ(letters, 300u * 4);
}

TEST(QuotingTest, CarriedStateAndANewRun) {
    Quoter q(2);
    q.buildQuotePrefix("John Smith");
    q.quoteLine(std::string(69, 'a') + " bbbbb");
    EXPECT_EQ(q.pendingPlain(), "bbbbb");
    EXPECT_EQ(q.oldPrefix(), "");
    q.quoteLine("AB> " + words(0, 15));
    EXPECT_EQ(q.pendingPlain(), "");
    EXPECT_EQ(q.oldPrefix(), "AB>");
    EXPECT_EQ(q.pendingQuoted(), "w014");
    // A new run starts clean: nothing carried into the next reply.
    q.buildQuotePrefix("Ann Other");
    EXPECT_EQ(q.pendingQuoted(), "");
    EXPECT_EQ(q.oldPrefix(), "");
    // Nothing is pending after the new prefix, so this adds no line: w014 was dropped, not
    // written. The three lines already finished stay, because buildQuotePrefix does not clear
    // lines().
    q.flushQuote();
    EXPECT_EQ(q.lines(), (Lines{" JS> " + std::string(69, 'a'), " JS> bbbbb", " AB>> " + words(0, 14)}));
}

TEST(QuotingTest, QuoteHeader) {
    MacroSources src;
    src.message = {"John Smith", "Ann Other", "Hi", "01 Jan 24  12:00"};
    frame::PreferenceRecord prefs;
    frame::setBuiltinPreferences(prefs);
    struct Case {
        uint8_t entry_flags;
        bool personal;
        std::string header;
    };
    const std::string standard = " * Original msg was to Ann Other\r\n\r\n";
    // The first two cases copy the built-in flags here, before the loop overwrites
    // prefs.entry_flags.
    const Case cases[] = {
        // Built in: a header, but not above a message to the user.
        {prefs.entry_flags, false, standard},
        {prefs.entry_flags, true, ""},
        {frame::EN_QUOTE_HEADER, true, standard},
        {frame::EN_QUOTE_HEADER, false, standard},
        {frame::EN_HEADER_ONLY_NOT_TO_YOU, false, ""},
        {0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.entry_flags) + (c.personal ? " personal" : ""));
        prefs.entry_flags = c.entry_flags;
        EXPECT_EQ(quoteHeaderText(prefs, c.personal, src), c.header);
    }
    // The header is a template: @FFROM@ gives John from the full name, @LTO@ gives Other, and @CR@
    // gives one CR LF.
    prefs.entry_flags = frame::EN_QUOTE_HEADER;
    setFieldText(prefs.quote_header, "@FFROM@ wrote to @LTO@:@CR@");
    EXPECT_EQ(quoteHeaderText(prefs, false, src), "John wrote to Other:\r\n");
}

// Text laid out as the renderer does at 79 columns comes out as a greedy
// re-flow: every line behind its prefix, nothing lost, and no stub line:
// a line ends early only where the next word would not have fitted (a
// line broken at a blank keeps at most 78 characters).
class Reflow : public ::testing::TestWithParam<uint32_t> {};

std::vector<std::string> randomWords(uint32_t seed, int n) {
    std::vector<std::string> out;
    uint32_t x = seed * 2654435761u + 1;
    for (int i = 0; i < n; ++i) {
        x = x * 1664525u + 1013904223u;
        const int len = 1 + static_cast<int>((x >> 16) % 12);
        out.push_back(std::string(len, static_cast<char>('a' + i % 26)));
    }
    return out;
}

Lines layOut(const std::vector<std::string>& ws, const std::string& prefix, size_t width) {
    Lines lines;
    std::string line = prefix;
    for (const std::string& w : ws) {
        // The first test is false while the line holds only the prefix, so a first word is
        // accepted whatever its length. At width 79 a line of 70 takes a word of 8, as 70 + 1 + 8
        // = 79, and passes on one of 9.
        if (line.size() > prefix.size() && line.size() + 1 + w.size() > width) {
            lines.push_back(line);
            line = prefix;
        }
        if (line.size() > prefix.size()) line += ' ';
        line += w;
    }
    lines.push_back(line);
    return lines;
}

// Splits the output back into words and compares them with ws, so a lost, doubled or moved word
// fails; then it looks at where each line ended. The ASSERT checks leave this helper only, not the
// calling test.
void checkGreedy(const Lines& out, const std::string& prefix, const std::vector<std::string>& ws) {
    std::vector<std::string> seen;
    std::vector<size_t> first_word_at;  // index into seen of each line's first word
    for (const std::string& line : out) {
        ASSERT_EQ(line.compare(0, prefix.size(), prefix), 0) << line;
        EXPECT_LE(line.size(), 79u) << line;
        first_word_at.push_back(seen.size());
        std::istringstream in(line.substr(prefix.size()));
        for (std::string w; in >> w;) seen.push_back(w);
    }
    ASSERT_EQ(seen, ws);
    for (size_t i = 0; i + 1 < out.size(); ++i) {
        const std::string& next_word = seen[first_word_at[i + 1]];
        // The limit is 79 and not 80 because of the 78 for broken lines: a line of 74 followed by
        // a word of 4 is rightly broken, though 74 + 1 + 4 is just 79.
        EXPECT_GE(out[i].size() + 1 + next_word.size(), 79u) << "stub line: " << out[i];
    }
}

TEST_P(Reflow, PlainParagraph) {
    const std::vector<std::string> ws = randomWords(GetParam(), 300);
    checkGreedy(quoteMessage(layOut(ws, "", 79), "John Smith", 2, false), " JS> ", ws);
}

TEST_P(Reflow, QuotedParagraph) {
    const std::vector<std::string> ws = randomWords(GetParam(), 300);
    checkGreedy(quoteMessage(layOut(ws, "AB> ", 79), "John Smith", 2, false), " AB>> ", ws);
}

INSTANTIATE_TEST_SUITE_P(Seeds, Reflow, ::testing::Values(1u, 2u, 3u, 17u, 99u));

}  // namespace
}  // namespace quillon::compose
