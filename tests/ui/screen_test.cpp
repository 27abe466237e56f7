/*
 * Checks the drawing primitives on the headless screen: windows with shadows, clipping, scrolling,
 * centred text, the cursor, and saving and restoring. Each test draws with calls that take columns
 * and rows from 1 and then reads the cells back as text or as attributes. Text comes back with the
 * trailing blanks of each row cut off. A cell holds its attribute in the high byte and its
 * character in the low byte, so 0x0720 is a blank in attribute 07. Tests that restore a screen and
 * need row 1 unchanged switch idle work off first, because a restore otherwise draws the clock
 * there.
 */
#include "ui/screen.h"

#include <gtest/gtest.h>

#include "support/screen_fixture.h"

namespace quillon::ui {
namespace {

using platform::video;
using quillon::testing::screenAttributes;
using quillon::testing::screenRows;
using quillon::testing::screenText;

class Screen : public quillon::testing::ScreenTest {};

TEST_F(Screen, WindowHasFrameBodyShadowAndCentredTitle) {
    // The x pattern shows that the shadow changes attributes only, and that the window body is
    // blanked.
    fillRectWith(1, 1, 80, 25, 'x', 0x07);
    drawWindow(5, 3, 15, 6, 0x1F, 0x1E, "Hi");
    EXPECT_EQ(screenRows(2, 8), R"(xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
xxxx┌─── Hi ──┐xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
xxxx│         │xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
xxxx│         │xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
xxxx└─────────┘xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
)");
    // Columns 4..18: frame/body 1F, title 1E on row 3, shadow 08 keeping the
    // characters underneath.
    EXPECT_EQ(screenAttributes(3, 4, 18), "071F1F1F1F1E1E1E1E1F1F1F070707");
    // The right shadow is two columns wide, 16 and 17, and starts one row below the top edge. The
    // bottom shadow on row 7 starts two columns in from the left edge, at column 7, and runs to
    // column 17.
    EXPECT_EQ(screenAttributes(4, 4, 18), "071F1F1F1F1F1F1F1F1F1F1F080807");
    EXPECT_EQ(screenAttributes(6, 4, 18), "071F1F1F1F1F1F1F1F1F1F1F080807");
    EXPECT_EQ(screenAttributes(7, 4, 18), "070707080808080808080808080807");
    EXPECT_EQ(screenAttributes(8, 4, 18), "070707070707070707070707070707");
}

// The right shadow would fall on columns 81 and 82. In cells stored row after row those are
// columns 1 and 2 of the next row, so the left edge of the rows below is checked as well.
TEST_F(Screen, WindowAtLastColumnHasBottomShadowOnly) {
    drawWindow(70, 3, 80, 5, 0x1F, 0x1E);
    EXPECT_EQ(screenRows(3, 6), R"(                                                                     ┌─────────┐
                                                                     │         │
                                                                     └─────────┘

)");
    EXPECT_EQ(screenAttributes(4, 69, 80), "071F1F1F1F1F1F1F1F1F1F1F");
    EXPECT_EQ(screenAttributes(6, 69, 80), "070707080808080808080808");
    EXPECT_EQ(screenAttributes(1, 1, 2), "0707");
    EXPECT_EQ(screenAttributes(5, 1, 2), "0707");  // nothing wrapped to the next row
    EXPECT_EQ(screenAttributes(6, 1, 2), "0707");
}

// Of the two shadow columns only 80 is on the screen. Column 81 has to be dropped by itself,
// without losing the other one.
TEST_F(Screen, WindowOneColumnBeforeTheEdgeCutsItsRightShadow) {
    drawWindow(70, 3, 79, 5, 0x1F, 0x1E);
    EXPECT_EQ(screenAttributes(4, 78, 80), "1F1F08");
    EXPECT_EQ(screenAttributes(6, 71, 80), "07080808080808080808");
    EXPECT_EQ(screenAttributes(5, 1, 1), "07");
}

// n is the title's length plus a blank on each side, and the text starts at x1 + 1 + (x2 - x1 - n)
// / 2. The division must round towards zero: -9 / 2 gives -4 and column 7, while rounding down
// would give column 6. A title wider than the window is not cut, so it covers the corners and runs
// out on both sides.
TEST_F(Screen, LongTitleIsCentredBySignedHalvingAndOverwritesTheFrame) {
    struct Case {
        int x1, x2;
        std::string title;
        std::string row;
    };
    const Case cases[] = {
        // n = 19, (10 - 19) / 2 = -4: starts at column 7.
        {10, 20, "A long title here", "       A long title here"},
        // n = 6 in a window 11 wide: (10 - 6) / 2 = 2, column 13.
        {10, 20, "abcd", "         ┌── abcd ─┐"},
        // n = 7, (10 - 7) / 2 = 1: column 12.
        {10, 20, "abcde", "         ┌─ abcde ─┐"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        quillon::testing::resetHeadlessScreen();
        drawWindow(c.x1, 2, c.x2, 4, 0x1F, 0x1E, c.title);
        EXPECT_EQ(screenRows(2, 2), c.row + "\n");
    }
}

// The primitives treat the edges differently. Text running past column 80 goes on in the next row
// and is dropped only after the last cell, while text starting left of column 1 loses those
// characters: from -2, "uvw" is lost and "xyz" lands in columns 1 to 3. Rectangles are cut at each
// edge.
TEST_F(Screen, DrawingIsClippedToTheScreen) {
    scrollRectUp(70, 20, 120, 40);
    scrollRectDown(-3, -3, 5, 2);
    putString(75, 25, "0123456789", 0x1E);  // runs past the last cell
    putString(79, 1, "abc", 0x1E);          // runs on into row 2
    putString(-2, 3, "uvwxyz", 0x1E);       // cells left of column 1 dropped
    putChar(81, 5, 'Q', 0x1E);
    putChar(0, 5, 'Q', 0x1E);
    fillRect(78, 24, 90, 30, 0x4F);
    setAttrRect(-5, 7, 200, 7, 0x30);
    drawWindow(75, 22, 85, 28, 0x1F, 0x1E, "Clipped");
    EXPECT_EQ(video().cells.size(), 80u * 25u);
    EXPECT_EQ(screenRows(1, 3), "                                                                              ab\n"
                                "c\n"
                                "xyz\n");
    EXPECT_EQ(screenAttributes(7, 1, 3), "303030");
    EXPECT_EQ(screenAttributes(7, 78, 80), "303030");
    // Reading off the screen gives defaults and does not wrap: a blank cell here, and attribute 7
    // for columns 81 and 82 below.
    EXPECT_EQ(cellAt(0, 1), 0x0720);
    EXPECT_EQ(readAttributes(79, 82, 7), (std::vector<uint8_t>{0x30, 0x30, 7, 7}));
}

// Scrolling moves rows within the rectangle and does not blank the one it uncovers: after
// scrolling down, "row1" is there twice, and after scrolling up, "row2" is.
TEST_F(Screen, ClearScreenScrollAndAttributes) {
    putString(1, 1, "row1", 0x1F);
    putString(1, 2, "row2", 0x1F);
    putString(1, 3, "row3", 0x1F);
    // Puts the cursor away from the corner, so that the checks at the end show clearScreen
    // bringing it to 1, 1.
    gotoXY(10, 10);
    scrollRectDown(1, 1, 4, 3);
    EXPECT_EQ(screenRows(1, 3), "row1\nrow1\nrow2\n");
    scrollRectUp(1, 1, 4, 3);
    EXPECT_EQ(screenRows(1, 3), "row1\nrow2\nrow2\n");
    setAttr(2, 1, 0x4E);
    EXPECT_EQ(readAttributes(1, 3, 1), (std::vector<uint8_t>{0x1F, 0x4E, 0x1F}));
    EXPECT_EQ(cellAt(2, 1), 0x4E00 | 'o');
    clearScreen();
    EXPECT_EQ(screenText(), std::string(25, '\n'));
    EXPECT_EQ(cellAt(1, 1), 0x0720);
    EXPECT_EQ(video().cursor_col, 1);
    EXPECT_EQ(video().cursor_row, 1);
}

// The cursor is tried in both corners and in the middle. Restoring uses the copy up, which is why
// valid is false afterwards.
TEST_F(Screen, SaveAndRestoreBringBackCellsAndCursor) {
    struct Case {
        int col, row;
    };
    for (const Case c : {Case{1, 1}, Case{40, 12}, Case{80, 25}}) {
        SCOPED_TRACE(c.col * 100 + c.row);
        quillon::testing::resetHeadlessScreen();
        screen().idle_enabled = false;
        putString(3, 4, "before", 0x1F);
        gotoXY(c.col, c.row);
        SavedScreen saved = saveScreen();
        clearScreen();
        drawWindow(1, 1, 20, 10, 0x30, 0x31, "Over");
        gotoXY(5, 5);
        restoreScreen(saved);
        EXPECT_FALSE(saved.valid);
        EXPECT_EQ(screenRows(4, 4), "  before\n");
        EXPECT_EQ(screenRows(1, 1), "\n");
        EXPECT_EQ(video().cursor_col, c.col);
        EXPECT_EQ(video().cursor_row, c.row);
    }
}

// Leaving the inner block brings back "box1", the state when that guard was made. An explicit
// restore() disarms the guard, so its destructor does not wipe out the later text.
TEST_F(Screen, SavesNestAndGuardRestoresOnLeaving) {
    screen().idle_enabled = false;
    putString(1, 1, "desk", 0x07);
    {
        ScreenGuard outer;
        putString(1, 1, "box1", 0x07);
        {
            ScreenGuard inner;
            putString(1, 1, "box2", 0x07);
        }
        EXPECT_EQ(screenRows(1, 1), "box1\n");
        outer.restore();
        EXPECT_EQ(screenRows(1, 1), "desk\n");
        putString(1, 1, "late", 0x07);
    }
    EXPECT_EQ(screenRows(1, 1), "late\n");  // restored once only
}

// The screen is blank when it is saved, so the text in row 1 comes from the clock. It shows month,
// day and two-digit year, then the time, each padded to two digits.
TEST_F(Screen, RestoreRedrawsTheClockWhenIdleWorkIsOn) {
    con().setTime({2026, 3, 7, 9, 8, 5});
    SavedScreen saved = saveScreen();
    restoreScreen(saved);
    EXPECT_EQ(screenRows(1, 1), "  03-07-26                                                            09:08:05\n");
    EXPECT_EQ(screenAttributes(1, 2, 2), "01");  // clock colour: slot 1
}

// exitStatusOf hands back the status and lets the test go on, so the message can be compared too.
// The match is exact, including the line breaks at both ends.
TEST_F(Screen, RestoringAnEmptyCopyEndsTheProgram) {
    SavedScreen none;
    EXPECT_EQ(quillon::testing::exitStatusOf([&] { restoreScreen(none); }), 1);
    EXPECT_EQ(con().stdoutText(), "\nWhy did I got NULL!?!?!\n");
}

// The copy has to go by row and column, not cell by cell in sequence: row 25 starts at offset 24 *
// 80 = 1920 in the copy but at 24 * 132 = 3168 on the larger screen. The second half goes the
// other way, from 100 x 30 down to 80 x 25.
TEST_F(Screen, RestoreAfterASizeChangeCopiesTheSharedPart) {
    screen().idle_enabled = false;
    putString(1, 1, "top", 0x07);
    putString(1, 25, "bottom", 0x07);
    SavedScreen saved = saveScreen();
    setScreenSize(132, 50);
    restoreScreen(saved);
    EXPECT_EQ(screenRows(1, 1), "top\n");
    EXPECT_EQ(screenRows(25, 26), "bottom\n\n");
    setScreenSize(80, 25);
    putString(1, 1, "x", 0x07);
    SavedScreen big = [] {
        setScreenSize(100, 30);
        putString(1, 1, "wide", 0x07);
        return saveScreen();
    }();
    setScreenSize(80, 25);
    restoreScreen(big);
    EXPECT_EQ(screenRows(1, 1), "wide\n");
}

// An odd space goes to the right: five characters leave 75 columns, 37 before the text and 38
// after it. Text as wide as the screen starts at column 1.
TEST_F(Screen, CentredText) {
    putCentred(3, "abcd", 0x1F);      // (80 - 4) / 2 + 1 = 39
    putCentred(4, "abcde", 0x1F);     // (80 - 5) / 2 + 1 = 38
    EXPECT_EQ(centredColumn(80), 1);
    EXPECT_EQ(screenRows(3, 4), std::string(38, ' ') + "abcd\n" + std::string(37, ' ') + "abcde\n");
}

TEST_F(Screen, CursorShapeAndPosition) {
    setCursorShape(6, 7);
    uint8_t s = 0, e = 0;
    getCursorShape(s, e);
    EXPECT_EQ(s, 6);
    EXPECT_EQ(e, 7);
    // A hidden cursor is reported through the start line, as 0x20, so code that saves and restores
    // the shape also keeps the cursor hidden.
    hideCursor();
    getCursorShape(s, e);
    EXPECT_EQ(s, 0x20);
    gotoXY(12, 7);
    int c = 0, r = 0;
    getCursorPosition(c, r);
    EXPECT_EQ(c, 12);
    EXPECT_EQ(r, 7);
}

}  // namespace
}  // namespace quillon::ui
