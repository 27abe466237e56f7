/*
 * Checks the console that stands in for a real terminal in tests: keys come from a script, time
 * moves only on request, and the screen is a block of cells that can be dumped as text. Each test
 * installs a console first, and the clock, video memory and exit behavior it then uses are those
 * of that console.
 */
#include "platform/headless_console.h"

#include <gtest/gtest.h>

namespace quillon::platform {
namespace {

TEST(HeadlessConsole, ScriptedKeysAndPausesMoveTheClock) {
    HeadlessConsole& c = installHeadless();
    c.type("a").pause(1500).extended(0x3B);
    EXPECT_TRUE(c.keyWaiting());
    EXPECT_EQ(c.readKey().ch, 'a');
    EXPECT_FALSE(c.keyWaiting());
    int waits = 0;
    while (!c.keyWaiting()) {
        c.waitForInput(50);
        ++waits;
    }
    // The pause of 1500 ms is used up in steps of 50 ms, hence 30 waits.
    EXPECT_EQ(waits, 30);
    EXPECT_EQ(c.monotonicMs(), 1500);
    RawKey k = c.readKey();
    EXPECT_EQ(k.ch, 0);
    EXPECT_EQ(k.scan, 0x3B);
    // With the script used up, waiting throws, so a test cannot hang on a key that will not come.
    EXPECT_THROW(c.waitForInput(50), KeyScriptExhausted);
    EXPECT_THROW(c.readKey(), KeyScriptExhausted);
}

TEST(HeadlessConsole, ClockFollowsSetTime) {
    HeadlessConsole& c = installHeadless();
    c.setTime(LocalTime{1999, 12, 31, 23, 59, 59});
    c.advance(1000);
    LocalTime t = c.now();
    EXPECT_EQ(t.year, 2000);
    EXPECT_EQ(t.month, 1);
    EXPECT_EQ(t.day, 1);
    EXPECT_EQ(t.hour, 0);
    EXPECT_EQ(t.second, 0);
}

TEST(HeadlessConsole, DumpShowsGlyphsAndTrimsRows) {
    installHeadless();
    VideoMemory& v = video();
    v.at(1, 1) = 0x1FDA;
    v.at(2, 1) = 0x1F41;
    v.at(3, 2) = 0x0701;
    std::string text = HeadlessConsole::dumpRows(v, 1, 3);
    // A cell holds its attribute in the high byte and its character in the low one: 0x1FDA is byte
    // 0xDA, the corner, in 0x1F. Row 2 keeps the blanks before column 3; the empty row 3 leaves
    // only its line end.
    EXPECT_EQ(text, "\u250CA\n  \u263A\n\n");
    EXPECT_EQ(HeadlessConsole::dumpAttributes(v).substr(0, 6), "1F1F07");
}

TEST(HeadlessConsole, DumpRowsLeavesOutRowsOutsideTheModel) {
    installHeadless();
    VideoMemory& v = video();
    v.resize(80, 3);
    v.at(1, 1) = 0x0731;
    v.at(1, 3) = 0x0733;
    struct Case {
        int first, last;
        const char* expected;
    };
    // The range is cut to rows 1 to 3, so -5 to 2 gives two rows.
    const Case cases[] = {
        {0, 1, "1\n"}, {-5, 2, "1\n\n"}, {3, 9, "3\n"}, {4, 9, ""}, {2, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.first << ".." << c.last);
        EXPECT_EQ(HeadlessConsole::dumpRows(v, c.first, c.last), c.expected);
    }
}

TEST(HeadlessConsole, ExitThrowsInsteadOfEnding) {
    installHeadless();
    try {
        exitProgram(3);
        FAIL() << "exitProgram returned";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.status, 3);
    }
}

}  // namespace
}  // namespace quillon::platform
