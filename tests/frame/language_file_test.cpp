/*
 * Checks how the text of a language file becomes at most 275 strings, first on the parser alone
 * and then through the loader with its error boxes. languageText builds the input for both, so
 * that string k can be recognised by its own number. The parser and month tests work on plain
 * values; the loading tests write files, load them and read the result back through the shared
 * string table, so they run on a screen fixture.
 */
#include "frame/language_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/headless_console.h"
#include "support/data_directories.h"
#include "support/screen_fixture.h"
#include "support/test_paths.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::frame {
namespace {

using testing::DataDirectories;
using testing::exitStatusOf;
using testing::TempDir;
using testing::writeFile;

const char* kMonths = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec";

// A language file of count strings: string k is "String k", string 8 the
// months; comments and empty lines between them.
std::string languageText(int count) {
    std::string text = "; a language file\n\n";
    // The two kinds of filler fall out of step, so a string may follow a comment, an empty line,
    // both or neither: k = 7 gets a comment, k = 5 an empty line, k = 35 both.
    for (int k = 0; k < count; ++k) {
        if (k % 7 == 0) text += ";; role of the next strings\n";
        if (k % 5 == 0) text += "\n";
        text += (k == 8 ? std::string(kMonths) : "String " + std::to_string(k)) + "\n";
    }
    return text;
}

TEST(LanguageText, CommentsAndEmptyLinesAreSkipped) {
    std::vector<std::string> s = parseLanguageText(languageText(275));
    ASSERT_EQ(s.size(), 275u);
    EXPECT_EQ(s[0], "String 0");
    EXPECT_EQ(s[8], kMonths);
    EXPECT_EQ(s[274], "String 274");
}

// 300 strings are 25 too many; the surplus is dropped, and string 274 is still the last.
TEST(LanguageText, OnlyTheFirst275StringsAreRead) {
    std::vector<std::string> s = parseLanguageText(languageText(300));
    ASSERT_EQ(s.size(), 275u);
    EXPECT_EQ(s[274], "String 274");
}

TEST(LanguageText, LineRules) {
    // An empty line gives no string while one of three spaces does, and what lies beyond column 80
    // is thrown away up to the newline: 300 letters give one string of 80, not four pieces.
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"cut at 80", std::string(100, 'a') + "\n", {std::string(80, 'a')}},
        {"exactly 80", std::string(80, 'b') + "\n", {std::string(80, 'b')}},
        {"last line without newline loses a character", "one\ntwo", {"one", "tw"}},
        {"a one-character last line without newline is empty, so skipped", "one\nx", {"one"}},
        {"CR LF as in text mode", "one\r\ntwo\r\n", {"one", "two"}},
        {"comment only at the start", "a ; b\n;c\n ;d\n", {"a ; b", " ;d"}},
        {"blank line is a string", "   \n", {"   "}},
        {"Ctrl-Z ends the text", "one\n\x1atwo\n", {"one"}},
        {"long line taken whole", std::string(300, 'c') + "\nnext\n", {std::string(80, 'c'), "next"}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseLanguageText(c.text), c.expected);
    }
}

TEST(LanguageText, Utf8FileIsTakenIntoTheScreenCharacterSet) {
    // The second line is 81 bytes long, as ä takes two in UTF-8, but 80 characters; cutting the
    // bytes at 80 would split the ä.
    std::vector<std::string> s = parseLanguageText("Hyväksy ÄÖ\n" + std::string(79, 'x') + "ä\n");
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0], "Hyv\x84ksy \x8E\x99");
    // The 80 characters are counted after the conversion.
    EXPECT_EQ(s[1], std::string(79, 'x') + "\x84");
}

// Glyphs of the control bytes ("→" is 0x1A, "◙" 0x0A, "♪" 0x0D) are
// text in a UTF-8 file: they neither end the file nor break a line.
TEST(LanguageText, Utf8GlyphsOfControlBytesStayInsideTheirString) {
    // Line ends and the end byte have to be looked for before the conversion, since afterwards an
    // arrow is the same 0x1A that ends a text. In the last case the arrow's three bytes go as one
    // character, which leaves B and 0x84.
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> strings;
    };
    const Case cases[] = {
        {"arrow, the end-of-file byte", "Next → page\nLast\n", {"Next \x1A page", "Last"}},
        {"inverse circle, the newline byte", "One◙two\nThree\n", {"One\x0Atwo", "Three"}},
        {"note before the newline, the CR byte", "Tune ♪\r\nEnd\n", {"Tune \x0D", "End"}},
        {"last line without a newline loses its whole last character", "A\nBä→",
         {"A", "B\x84"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseLanguageText(c.file), c.strings);
    }
}

TEST(LanguageText, Cp437FileIsKeptAsItIs) {
    // 0x84 followed by k is not valid UTF-8, so the text cannot be taken for it and its bytes pass
    // through unconverted.
    std::vector<std::string> s = parseLanguageText("Hyv\x84ksy \xCD\xCD\n");
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0], "Hyv\x84ksy \xCD\xCD");
}

// The split takes the names out of its argument, so a caller has to hand over a string it can
// lose.
TEST(MonthNames, SplitUsesUpString8) {
    std::string s8 = kMonths;
    std::array<std::string, 12> m = splitMonthNames(s8);
    EXPECT_EQ(m[0], "Jan");
    EXPECT_EQ(m[5], "Jun");
    EXPECT_EQ(m[11], "Dec");
    EXPECT_EQ(s8, "");
}

TEST(MonthNames, LongWordsAreCutAndMissingOnesEmpty) {
    std::string s8 = "Tammi Helmi Maalis";
    std::array<std::string, 12> m = splitMonthNames(s8);
    EXPECT_EQ(m[0], "Tam");
    EXPECT_EQ(m[1], "Hel");
    EXPECT_EQ(m[2], "Maa");
    EXPECT_EQ(m[3], "");
    EXPECT_EQ(m[11], "");
    EXPECT_EQ(s8, "");
    // The twelfth takes the rest, cut to three.
    std::string more = std::string(kMonths) + " extra words";
    // Eleven words are split off first, which leaves "Dec extra words" for the twelfth.
    m = splitMonthNames(more);
    EXPECT_EQ(m[11], "Dec");
}

class LanguageLoading : public testing::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ui::screen().idle_enabled = false;
    }
};

TEST_F(LanguageLoading, LoadsTheStringsAndTheMonthTable) {
    DataDirectories dirs;
    writeFile(dirs.start / "language.dat", languageText(275));  // any case
    loadLanguage();
    EXPECT_EQ(languageString(0), "String 0");
    EXPECT_EQ(ui::lang(7), "String 7");
    // Loading splits string 8 into the month table and so empties it; the names are then reached
    // by month number, 1 to 12. Numbers outside either table give an empty text.
    EXPECT_EQ(languageString(8), "");
    EXPECT_EQ(languageString(274), "String 274");
    EXPECT_EQ(languageString(275), "");
    EXPECT_EQ(languageString(-1), "");
    EXPECT_EQ(monthAbbreviation(1), "Jan");
    EXPECT_EQ(monthAbbreviation(12), "Dec");
    EXPECT_EQ(monthAbbreviation(0), "");
    EXPECT_EQ(monthAbbreviation(13), "");
}

TEST_F(LanguageLoading, TheInstalledFileServesWhenTheStartDirectoryHasNone) {
    DataDirectories dirs;
    writeFile(dirs.installed / "LANGUAGE.DAT", languageText(275));
    loadLanguage();
    EXPECT_EQ(languageString(100), "String 100");
}

TEST_F(LanguageLoading, MissingFileShowsItsBoxAndEndsWithStatus1) {
    DataDirectories dirs;
    testing::ShotConsole& c = testing::resetShotScreen();
    // The table holds just this string, so the wording of the box cannot come from it; the same
    // string later shows that a failed load leaves the table alone.
    ui::setLanguageStrings({"kept"});
    c.extended(0x3B);  // both halves of an extended key are read
    ui::putString(1, 1, "desktop", 7);
    const std::string before = testing::screenText();
    EXPECT_EQ(exitStatusOf(loadLanguage), 1);
    EXPECT_EQ(c.keysLeft(), 0u);
    EXPECT_EQ(testing::screenText(), before);  // restored before the end
    EXPECT_EQ(ui::lang(0), "kept");
    EXPECT_EQ(testing::dumpLines(c.first_text, 1, 1), "desktop\n");
    EXPECT_EQ(testing::dumpLines(c.first_text, 9, 15), R"(
                  ┌─────────────────────────────────────────┐
                  │                                         │
                  │ Language file "LANGUAGE.DAT" not found! │
                  │                                         │
                  └─────────────────────────────────────────┘

)");
    // Body 35, text 38 (the fixture gives slot n attribute n).
    const std::string row12 = c.first_attributes.substr(11 * 161, 160);
    // A cell is two hex digits and a row 160 of them plus a separator, so row 12 starts at 11 *
    // 161. Offset 2 * 18 is column 19, the left frame, with 0x23 = 35; 2 * 20 is the first letter
    // of the text, with 0x26 = 38.
    EXPECT_EQ(row12.substr(2 * 18, 2), "23");
    EXPECT_EQ(row12.substr(2 * 20, 2), "26");
}

TEST_F(LanguageLoading, ShortFileShowsItsBoxAndEndsWithStatus1) {
    DataDirectories dirs;
    writeFile(dirs.start / "LANGUAGE.DAT", languageText(274));
    testing::ShotConsole& c = testing::resetShotScreen();
    c.type("x");
    EXPECT_EQ(exitStatusOf(loadLanguage), 1);
    EXPECT_EQ(c.keysLeft(), 0u);
    EXPECT_EQ(testing::screenText(), std::string(25, '\n'));  // restored
    const std::string rows = testing::dumpLines(c.first_text, 10, 14);
    EXPECT_EQ(rows, R"(                  ┌──────────────────────────────────────────┐
                  │                                          │
                  │ Corrupted language file (lines missing)! │
                  │                                          │
                  └──────────────────────────────────────────┘
)");
}

// Unlike loadLanguage, this call returns its result instead of showing a box and ending the
// program. The strings are replaced only on Loaded: 10 strings give Short and leave "kept" in
// place.
TEST_F(LanguageLoading, LoadFileReportsWithoutTouchingTheStrings) {
    TempDir dir;
    ui::setLanguageStrings({"kept"});
    EXPECT_EQ(loadLanguageFile((dir / "none").string()), LanguageLoad::Missing);
    EXPECT_EQ(loadLanguageFile(""), LanguageLoad::Missing);
    writeFile(dir / "short", languageText(10));
    EXPECT_EQ(loadLanguageFile((dir / "short").string()), LanguageLoad::Short);
    EXPECT_EQ(ui::lang(0), "kept");
    writeFile(dir / "whole", languageText(275));
    EXPECT_EQ(loadLanguageFile((dir / "whole").string()), LanguageLoad::Loaded);
    EXPECT_EQ(ui::lang(0), "String 0");
}

// The shortened last line still counts as the 275th string, so the load succeeds.
TEST_F(LanguageLoading, TheLastStringWithoutNewlineLosesItsLastCharacter) {
    TempDir dir;
    std::string text = languageText(275);
    text.pop_back();  // no newline after "String 274"
    writeFile(dir / "L", text);
    ASSERT_EQ(loadLanguageFile((dir / "L").string()), LanguageLoad::Loaded);
    EXPECT_EQ(ui::lang(274), "String 27");
}

}  // namespace
}  // namespace quillon::frame
