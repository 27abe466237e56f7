/*
 * Checks how the bytes of a tagline file become a list of taglines and section lines, how one is
 * picked and cut to width, and how files are found, searched and extended. Text in the list is
 * code page 437 whatever encoding the file has, so many expected values differ in bytes from the
 * input. The parsing and picking tests work on strings and scripted number sources, which makes
 * their results repeatable. The file tests use two directories: a name is looked up in the current
 * start directory first and then among the installed files, while appending writes to the start
 * directory only.
 */
#include "compose/tagline_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/data_files.h"
#include "support/data_directories.h"
#include "support/scoped_state.h"
#include "support/test_paths.h"

namespace quillon::compose {
namespace {

using quillon::testing::readFile;
using quillon::testing::writeFile;

// "T:text", "C:text", "A:name", "E:text" for each listed line.
std::vector<std::string> describe(const TaglineList& list) {
    std::vector<std::string> out;
    for (const TaglineLine& l : list.lines) {
        // The last branch takes whatever is not one of the three named kinds, so a kind added
        // later would show up as "E:".
        const char* kind = l.kind == TaglineKind::Tagline   ? "T:"
                           : l.kind == TaglineKind::Comment ? "C:"
                           : l.kind == TaglineKind::AltList ? "A:"
                                                            : "E:";
        out.push_back(kind + l.text);
    }
    return out;
}

TEST(TaglineFileTest, LineRules) {
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::string> expected;
    };
    // Only a semicolon in the first column hides a line; with a blank before it the line is a
    // tagline. A section word is recognised at the start of a line only and is removed from the
    // text, so "[altlist] other.tag " leaves "other.tag". A character that code page 437 lacks,
    // such as the euro sign, becomes a question mark.
    const Case cases[] = {
        {"empty file", "", {}},
        {"CR LF, LF and CR line ends", "one\r\ntwo\nthree\rfour", {"T:one", "T:two", "T:three", "T:four"}},
        {"empty lines and comments are not listed", "a\r\n\r\n;hidden\r\n ;shown\r\n",
         {"T:a", "T: ;shown"}},
        {"section words in any case", "[COMMENT]Mine\r\n[altlist] other.tag \r\n[External]Ask it\r\n",
         {"C:Mine", "A:other.tag", "E:Ask it"}},
        {"a section word not at the start is text", "x [COMMENT]\r\n", {"T:x [COMMENT]"}},
        {"code page 437 bytes stay", "K\x94ln \xcd\r\n", {"T:K\x94ln \xcd"}},
        {"UTF-8 becomes code page 437", "K\xc3\xb6ln \xe2\x82\xac\r\n", {"T:K\x94ln ?"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(describe(parseTaglineFile(c.file)), c.expected);
    }
}

TEST(TaglineFileTest, ALongLineIsReadUpTo255Characters) {
    const std::string longer(300, 'x');
    TaglineList list = parseTaglineFile("short\r\n" + longer + "\r\nafter\r\n");
    // Three lines and not four: what goes beyond 255 characters is dropped and does not start a
    // line of its own.
    ASSERT_EQ(list.lines.size(), 3u);
    EXPECT_EQ(list.lines[1].text, std::string(255, 'x'));
    EXPECT_EQ(list.lines[2].text, "after");
    // 255 characters, not bytes: a UTF-8 line keeps 255 of its letters.
    std::string accents;
    // Each letter takes two bytes in UTF-8, 600 in all. A cut at 255 bytes would leave 127 letters
    // and half of another, so the limit has to count characters.
    for (int i = 0; i < 300; ++i) accents += "\xc3\xa9";
    list = parseTaglineFile(accents);
    ASSERT_EQ(list.lines.size(), 1u);
    EXPECT_EQ(list.lines[0].text, std::string(255, '\x82'));
}

TEST(TaglineFileTest, AtMost8192LinesAreListed) {
    std::string file;
    // Odd numbers get a hidden comment before them. The last listed line is still 8191, so lines
    // that are not listed take no room under the limit.
    for (int i = 0; i < 9000; ++i) file += (i % 2 ? ";c\r\n" : "") + std::to_string(i) + "\r\n";
    TaglineList list = parseTaglineFile(file);
    ASSERT_EQ(list.lines.size(), TAGLINE_INDEX_MAX);
    EXPECT_EQ(list.lines.back().text, "8191");
}

TEST(TaglineFileTest, RandomChoiceReachesEveryTaglineAndNothingElse) {
    TaglineList list = parseTaglineFile("[COMMENT]c\r\none\r\n[ALTLIST]x\r\ntwo\r\nthree\r\n[EXTERNAL]e\r\n");
    uint32_t next = 0;
    // The source returns 0 to 29 in turn, enough to reach each of the three taglines several
    // times.
    RandomSource counting = [&] { return next++; };
    std::set<std::string> seen;
    for (int i = 0; i < 30; ++i) {
        std::optional<size_t> pick = randomTaglineIndex(list, counting);
        ASSERT_TRUE(pick.has_value());
        ASSERT_LT(*pick, list.lines.size());
        // The pick is an index into all listed lines, here 1, 3 or 4, and not a count among the
        // taglines. That is why it can be used on list.lines directly.
        EXPECT_EQ(list.lines[*pick].kind, TaglineKind::Tagline);
        seen.insert(list.lines[*pick].text);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"one", "two", "three"}));
    // The largest numbers a source gives stay inside the list.
    for (uint32_t r : {0xFFFFFFFFu, 0xFFFFFFFEu, 0x80000000u}) {
        std::optional<size_t> pick = randomTaglineIndex(list, [r] { return r; });
        ASSERT_TRUE(pick.has_value());
        EXPECT_EQ(list.lines[*pick].kind, TaglineKind::Tagline);
    }
    // The clock-seeded source picks taglines too.
    std::optional<size_t> pick = randomTaglineIndex(list, clockSeededRandom());
    ASSERT_TRUE(pick.has_value());
    EXPECT_EQ(list.lines[*pick].kind, TaglineKind::Tagline);
}

TEST(TaglineFileTest, RandomChoiceOfEmptyOneLineAndSectionOnlyFiles) {
    RandomSource any = [] { return 12345u; };
    EXPECT_FALSE(randomTaglineIndex(parseTaglineFile(""), any).has_value());
    // A file can have lines and still offer nothing to pick, so callers must test the result
    // before using it. A section word without text is no tagline either.
    EXPECT_FALSE(randomTaglineIndex(parseTaglineFile("[COMMENT]a\r\n;b\r\n[EXTERNAL]\r\n[ALTLIST]x\r\n"), any)
                     .has_value());
    TaglineList one = parseTaglineFile(";only one\r\nThe one\r\n");
    // With one candidate, each number has to lead to it.
    for (uint32_t r : {0u, 1u, 7u, 0xFFFFFFFFu}) {
        std::optional<size_t> pick = randomTaglineIndex(one, [r] { return r; });
        ASSERT_TRUE(pick.has_value());
        EXPECT_EQ(one.lines[*pick].text, "The one");
    }
}

TEST(TaglineFileTest, FitCutsToTheScreenAndTo75) {
    const std::string hundred(100, 'a');
    // The limit is the width less 8, and at most 75: 80 gives 72, 83 gives exactly 75, and 132
    // would give 124 but stops at 75. A width of 4 would go below zero and gives an empty text.
    EXPECT_EQ(fitTagline(hundred, 80), std::string(72, 'a'));
    EXPECT_EQ(fitTagline(hundred, 132), std::string(75, 'a'));
    EXPECT_EQ(fitTagline(hundred, 83), std::string(75, 'a'));
    EXPECT_EQ(fitTagline("short", 80), "short");
    EXPECT_EQ(fitTagline(hundred, 4), "");
}

class TaglineFiles : public ::testing::Test, protected quillon::testing::DataDirectories {
protected:
    // Makes the start directory current, so plain file names in these tests refer to it.
    quillon::testing::InDirectory here{start.path()};
};

TEST_F(TaglineFiles, FoundHereInAnyCaseElseShipped) {
    EXPECT_EQ(findTaglineFile("DEFAULT.TAG"), "");
    EXPECT_FALSE(readTaglineFile("DEFAULT.TAG").has_value());
    writeFile(installed / "DEFAULT.TAG", "shipped\r\n");
    ASSERT_TRUE(readTaglineFile("default.tag").has_value());
    // The installed file answers only because the start directory has none yet; the file written
    // next takes its place.
    EXPECT_EQ(readTaglineFile("default.tag")->lines[0].text, "shipped");
    writeFile(start / "default.tag", "mine\r\n");
    EXPECT_EQ(readTaglineFile("DEFAULT.TAG")->lines[0].text, "mine");
    // A name with a directory is that file only.
    writeFile(start / "sub" / "Other.Tag", "other\r\n");
    // A backslash works as a directory separator, and the file name is matched without regard to
    // case here too.
    EXPECT_EQ(readTaglineFile("sub\\OTHER.TAG")->lines[0].text, "other");
    // A DEFAULT.TAG exists in both directories at this point, yet a name with a directory does not
    // fall back to either.
    EXPECT_FALSE(readTaglineFile("sub/DEFAULT.TAG").has_value());
    EXPECT_FALSE(readTaglineFile("").has_value());
}

TEST_F(TaglineFiles, AppendKeepsTheFilesEncodingAndLineEnds) {
    struct Case {
        const char* what;
        std::string before;
        std::string after;
    };
    const std::string text = "K\x94ln";  // "Köln" in code page 437
    // An empty "before" means that no file exists. Plain ASCII counts as UTF-8, which is why the
    // LF case gets the two-byte letter. The byte 0x82 after "caf" is not valid UTF-8, so that file
    // is taken as code page 437.
    const Case cases[] = {
        {"a new file is UTF-8 with CR LF", "", "K\xc3\xb6ln\r\n"},
        {"a UTF-8 file stays UTF-8", "caf\xc3\xa9\r\n", "caf\xc3\xa9\r\nK\xc3\xb6ln\r\n"},
        {"a code page 437 file keeps its bytes", "caf\x82\r\n", "caf\x82\r\nK\x94ln\r\n"},
        {"LF lines get LF", "a\nb\n", "a\nb\nK\xc3\xb6ln\n"},
        {"a last line without its end gets one first", "a\r\nb", "a\r\nb\r\nK\xc3\xb6ln\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a fresh start, or the line appended by the case before would still be
        // there.
        std::filesystem::remove(start / "MINE.TAG");
        if (!c.before.empty()) writeFile(start / "MINE.TAG", c.before);
        ASSERT_TRUE(appendTaglineLine("MINE.TAG", text));
        EXPECT_EQ(readFile(start / "MINE.TAG"), c.after);
        // What was appended reads back as it was given.
        EXPECT_EQ(readTaglineFile("MINE.TAG")->lines.back().text, text);
    }
}

TEST_F(TaglineFiles, AppendingToAShippedFileStartsFromItsCopy) {
    writeFile(installed / "DEFAULT.TAG", "shipped one\r\nshipped two\r\n");
    ASSERT_TRUE(appendTaglineLine("DEFAULT.TAG", "mine"));
    // The copy is made before the new line is added. Without it the new file would hide the
    // shipped taglines, since the start directory is searched first.
    EXPECT_EQ(readFile(start / "DEFAULT.TAG"), "shipped one\r\nshipped two\r\nmine\r\n");
    EXPECT_EQ(readFile(installed / "DEFAULT.TAG"), "shipped one\r\nshipped two\r\n");
    // A directory that does not exist cannot take it.
    EXPECT_FALSE(appendTaglineLine("nowhere/X.TAG", "mine"));
    // An empty name is refused, just as it is when reading.
    EXPECT_FALSE(appendTaglineLine("", "mine"));
}

TEST_F(TaglineFiles, TheFileHasALineWithoutRegardToCase) {
    writeFile(start / "MINE.TAG", "; a comment\r\nHello World\r\n[COMMENT]x\r\ncaf\xc3\xa9\r\n");
    EXPECT_TRUE(taglineFileHas("MINE.TAG", "HELLO world"));
    // The file holds this letter as two UTF-8 bytes and the question has it as one, so the
    // comparison works on the converted text.
    EXPECT_TRUE(taglineFileHas("MINE.TAG", "caf\x82"));
    // The whole line must match; neither the beginning of a line nor a longer text that contains
    // it counts.
    EXPECT_FALSE(taglineFileHas("MINE.TAG", "Hello"));
    EXPECT_FALSE(taglineFileHas("MINE.TAG", "Hello World and more"));
    EXPECT_FALSE(taglineFileHas("MISSING.TAG", "Hello World"));
}

// The shipped file is found by the data file look-up and holds a few
// hundred taglines that fit an 80-column message.
TEST(ShippedTaglines, DefaultTagIsInstalledAndFits) {
    quillon::testing::DataDirectories dirs;
    // Points the installed directory at the build output, so the look-up finds the real shipped
    // file by its plain name.
    platform::setInstalledDataDirectory(quillon::testing::dataBuildDir().string());
    std::optional<TaglineList> list = readTaglineFile(DEFAULT_TAGLINE_FILE);
    ASSERT_TRUE(list.has_value());
    EXPECT_GE(list->taglineCount(), 200u);
    std::set<std::string> distinct;
    for (const TaglineLine& l : list->lines) {
        if (l.kind != TaglineKind::Tagline) continue;
        // 72 is what an 80-column screen leaves, so the next check expects the text to come back
        // uncut.
        EXPECT_LE(l.text.size(), 72u) << l.text;
        EXPECT_EQ(fitTagline(l.text, 80), l.text);
        // insert() reports false for a text already in the set. The comparison is exact, so lines
        // that differ only in case count as different.
        EXPECT_TRUE(distinct.insert(l.text).second) << "twice: " << l.text;
        // Bytes from 0x80 up fail this whether char is signed or not: as negative numbers they are
        // below the blank, otherwise they are above 0x7f.
        for (char ch : l.text) EXPECT_TRUE(ch >= ' ' && ch < 0x7f) << l.text;
    }
    const std::string bytes = readFile(quillon::testing::dataBuildDir() / DEFAULT_TAGLINE_FILE);
    // Every line ends with CR LF.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), std::count(bytes.begin(), bytes.end(), '\r'));
    // Equal counts alone would allow an unfinished last line, so the final two bytes are checked
    // as well.
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
}

}  // namespace
}  // namespace quillon::compose
