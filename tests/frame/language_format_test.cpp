/*
 * Checks the formatter that fills printf-style marks from a list of numbers, characters and texts,
 * first with patterns given directly and then with a pattern taken from the language strings.
 */
#include "frame/language_format.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/texts.h"

namespace quillon::frame {
namespace {

TEST(FormatText, MarksAsPrintfWritesThem) {
    // Each pattern gets the same two values, 42 and 7; values without a mark are ignored, so
    // "Messages: %i" uses only the 42.
    struct Case {
        const char* pattern;
        std::string expected;
    };
    const Case cases[] = {
        {"Messages: %i", "Messages: 42"},
        {"Areas scanned: %i%%", "Areas scanned: 42%"},
        {"[%4i]", "[  42]"},
        {"%-4i|", "42  |"},
        {"%02i:%02i", "42:07"},
        {"%u and %lu", "42 and 7"},
        {"%x %X", "2a 7"},
        {"plain text", "plain text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(formatText(c.pattern, {42, 7}), c.expected);
    }
    EXPECT_EQ(formatText("%s of %02i %s %02i", {"A.REP", 3, "Mar", 24}), "A.REP of 03 Mar 24");
    EXPECT_EQ(formatText("[%5s|%-5s|%.2s]", {"ab", "cd", "efgh"}), "[   ab|cd   |ef]");
    EXPECT_EQ(formatText("%c%c", {'O', 'K'}), "OK");
    // The sign counts towards the width: -42 in five columns is -0042.
    EXPECT_EQ(formatText("%05i %+i", {-42, 5}), "-0042 +5");
}

TEST(FormatText, MismatchedMarksAreHarmless) {
    // The width in the fifth pattern is cut to 132, so 42 comes after 130 spaces; the missing
    // third value of "%i%s%i" is written as nothing.
    struct Case {
        const char* pattern;
        std::string expected;
    };
    const Case cases[] = {
        {"%s items", "42 items"},           // a number for %s
        {"%i%s%i", "42abc"},                // text for %i, and a missing value
        {"%n %p %q", "%n %p %q"},           // not marks: copied
        {"trailing %", "trailing %"},
        {"%99999999999i.", std::string(132 - 2, ' ') + "42."},  // width cut to a screen
        {"%.99999s", "42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(formatText(c.pattern, {42, "abc"}), c.expected);
    }
}

TEST(FormatText, LanguageStringByNumber) {
    std::vector<std::string> strings(275, "x");
    strings[kLangConversionProgress] = "Messages: %i";
    ui::setLanguageStrings(strings);
    EXPECT_EQ(formatLanguageString(kLangConversionProgress, {12}), "Messages: 12");
    // 999 is past the 275 strings and gives an empty text.
    EXPECT_EQ(formatLanguageString(999, {12}), "");
}

}  // namespace
}  // namespace quillon::frame
