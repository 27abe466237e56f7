/*
 * Checks the colour configuration in two stages: parsing a line or a whole text into attribute
 * bytes, then loading a file into the slots that colourSlot and ui::colour read. colourText writes
 * the input and expectedSlot computes the bytes it must give, so the two formulas have to change
 * together. loadColours reports a missing or short file in a box and ends with status 1, while
 * loadColourFile only returns a ColourLoad value. The loading tests change slots shared with the
 * ui, so each one sets up the state it compares against.
 */
#include "frame/colour_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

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

// count colour lines, slot k getting foreground k % 16 and background
// (k / 16) % 8, with comments and empty lines between them.
std::string colourText(int count) {
    std::string text = "; colours\n\n";
    for (int k = 0; k < count; ++k) {
        // An indented comment and a line holding just a tab come before every tenth colour line.
        // Neither may use up a slot, or all later slots would shift.
        if (k % 10 == 0) text += "  ; group\n\t\n";
        text += std::to_string(k % 16) + " " + std::to_string((k / 16) % 8) + "\n";
    }
    return text;
}

// The background goes in the high four bits and the foreground in the low four. Slot 35 has
// foreground 3 and background 2, which gives 0x23; slot 119 gives 0x77.
uint8_t expectedSlot(int k) { return static_cast<uint8_t>(((k / 16) % 8) * 16 + k % 16); }

TEST(ColourLine, NumberNotations) {
    struct Case {
        const char* line;
        int attr;  // -1: the line fills no slot
    };
    // Numbers follow C notation: 0xF is hexadecimal and 017 is octal, both 15. The result is
    // background * 16 + foreground cut to a byte, so a foreground above 15 spills into the
    // background: 300 leaves 44, or 0x2C.
    const Case cases[] = {
        {"15 1", 0x1F},
        {"0xF 0x1", 0x1F},
        {"017 01", 0x1F},
        {"0XF 1", 0x1F},
        {"  \t15   1", 0x1F},
        {"15 \t 1", 0x1F},
        {"15\t1", 0x1F},
        {"7 0 ; grey on black", 0x07},
        {"0 0", 0x00},
        {"15 15", 0xFF},
        {"1 16", 0x01},      // 257 modulo 256
        {"-1 0", 0xFF},      // as a byte
        {"300 0", 300 % 256},
        {"99999999999999999999 1", -2},  // clamps; any byte, no crash
        {"", -1},
        {"   ", -1},
        {"\t\t", -1},
        {"  ; comment", -1},
        {";15 1", -1},
        {"15", -1},  // a single number is not a colour line
        {"15 ", -1},
        {"red blue", -1},
        {"15 x", -1},
        {"15,1", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::optional<uint8_t> got = parseColourLine(c.line);
        // An attr of -2 enters neither branch, so that row only requires the call to return.
        if (c.attr == -1) {
            EXPECT_FALSE(got.has_value());
        } else if (c.attr >= 0) {
            ASSERT_TRUE(got.has_value());
            EXPECT_EQ(*got, c.attr);
        }
    }
}

TEST(ColourText, FillsSlotsInOrderAndStopsAt120) {
    ColourTable slots{};
    // One line more than there are slots to fill: the 121st must be neither stored nor counted.
    EXPECT_EQ(parseColourText(colourText(121), slots), 120u);
    for (int k = 0; k < 120; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(slots[k], expectedSlot(k));
    }
}

TEST(ColourText, LastLineWithoutNewlineLosesItsLastCharacter) {
    ColourTable slots{};
    // "7 12" loses its "2": background 1.
    EXPECT_EQ(parseColourText("15 1\n7 12", slots), 2u);
    // After the cut the line reads "7 1", so the byte is 1 * 16 + 7.
    EXPECT_EQ(slots[1], 0x17);
    // "7 1" loses its "1" and is no colour line any more.
    EXPECT_EQ(parseColourText("15 1\n7 1", slots), 1u);
    // CR LF lines as in text mode.
    EXPECT_EQ(parseColourText("15 1\r\n14 4\r\n", slots), 2u);
    // The same table is reused, so slot 1 still held 0x17 before this call; 4 * 16 + 14 replaces
    // it.
    EXPECT_EQ(slots[1], 0x4E);
}

class ColourLoading : public testing::ScreenTest {};

TEST_F(ColourLoading, LoadsTheSlots) {
    DataDirectories dirs;
    // The lower-case name here and the upper-case one in the short-file test must both be found.
    writeFile(dirs.start / "colors.cfg", colourText(120));
    loadColours();
    for (int k : {0, 1, 35, 119}) {
        SCOPED_TRACE(k);
        EXPECT_EQ(colourSlot(k), expectedSlot(k));
        EXPECT_EQ(ui::colour(k), expectedSlot(k));
    }
    // An index just outside 0 to 119, on either side, gives 7 instead of reading beyond the table.
    EXPECT_EQ(colourSlot(120), 7);
    EXPECT_EQ(colourSlot(-1), 7);
}

TEST_F(ColourLoading, MissingFileShowsItsBoxInFixedColoursAndEndsWithStatus1) {
    DataDirectories dirs;
    testing::ShotConsole& c = testing::resetShotScreen();
    // The key has to be queued before the load, because the box waits for one; keysLeft then shows
    // that it was taken.
    c.extended(0x44);
    const std::string before = testing::screenText();
    EXPECT_EQ(exitStatusOf(loadColours), 1);
    EXPECT_EQ(c.keysLeft(), 0u);
    // The box is gone again by now, so its look is checked in first_text and first_attributes, not
    // on the current screen.
    EXPECT_EQ(testing::screenText(), before);
    EXPECT_EQ(testing::dumpLines(c.first_text, 9, 15), R"(
              ┌──────────────────────────────────────────────────┐
              │                                                  │
              │ Color configuration file "COLORS.CFG" not found! │
              │                                                  │
              └──────────────────────────────────────────────────┘

)");
    // A row is 80 cells of two hex digits plus one separator, 161 characters, so row 12 starts at
    // 11 * 161. Within it, the cell at zero-based column n starts at 2 * n.
    const std::string row12 = c.first_attributes.substr(11 * 161, 160);
    EXPECT_EQ(row12.substr(2 * 14, 2), "4C");  // frame
    EXPECT_EQ(row12.substr(2 * 15, 2), "4C");  // body
    EXPECT_EQ(row12.substr(2 * 16, 2 * 48), [] {
        std::string s;
        for (int i = 0; i < 48; ++i) s += "4F";
        return s;
    }());
    const std::string row13 = c.first_attributes.substr(12 * 161, 160);
    // The box covers columns 14 to 65, so the two shadow cells are 66 and 67.
    EXPECT_EQ(row13.substr(2 * 66, 4), "0808");  // the shadow
}

TEST_F(ColourLoading, ShortFileShowsItsBoxAndEndsWithStatus1) {
    DataDirectories dirs;
    // One line under 120 is already too few.
    writeFile(dirs.start / "COLORS.CFG", colourText(119));
    testing::ShotConsole& c = testing::resetShotScreen();
    c.type("\r");
    EXPECT_EQ(exitStatusOf(loadColours), 1);
    EXPECT_EQ(testing::dumpLines(c.first_text, 10, 14), R"(            ┌─────────────────────────────────────────────────────┐
            │                                                     │
            │ Corrupted color configuration file (lines missing)! │
            │                                                     │
            └─────────────────────────────────────────────────────┘
)");
}

TEST_F(ColourLoading, FailedLoadsLeaveTheSlotsAlone) {
    TempDir dir;
    ColourTable mine{};
    // The fill value differs from what colourText gives slot 0, which is 0x00, so a short file
    // copied in part would show up there.
    mine.fill(0x1E);
    ui::setColourSlots(mine);
    EXPECT_EQ(loadColourFile((dir / "none").string()), ColourLoad::Missing);
    writeFile(dir / "short", colourText(50));
    EXPECT_EQ(loadColourFile((dir / "short").string()), ColourLoad::Short);
    EXPECT_EQ(ui::colour(0), 0x1E);
    // Surplus lines are no error: 125 lines still count as a whole file.
    writeFile(dir / "whole", colourText(125));
    EXPECT_EQ(loadColourFile((dir / "whole").string()), ColourLoad::Loaded);
    EXPECT_EQ(ui::colour(119), expectedSlot(119));
}

}  // namespace
}  // namespace quillon::frame
