// The screen model following the terminal's size: screens registered as
// redraw layers are drawn again, bottom first, while the top one waits for
// its own key; a box or a screen that cannot draw itself again holds the
// new size back until it has gone.

#include <gtest/gtest.h>

#include <string>

#include "support/screen_fixture.h"
#include "ui/screen.h"

namespace quillon::ui {
namespace {

using platform::video;
using quillon::testing::headlessConsole;
using quillon::testing::screenRows;
using quillon::testing::screenText;

class ScreenResize : public quillon::testing::ScreenTest {
protected:
    void SetUp() override {
        quillon::testing::ScreenTest::SetUp();
        screen().idle_enabled = false;
    }
    // The bottom screen: dots everywhere, its size in the top left.
    static void drawDesk() {
        fillRectWith(1, 1, screen().screen_width(), screen().screen_height(), '.', 0x07);
        putString(1, 1, std::to_string(screen().screen_width()) + "x" + std::to_string(screen().screen_height()),
                  0x07);
    }
    // A window centred on the width, ending on the last row.
    static void drawList() {
        const int w = screen().screen_width();
        drawWindow(w / 2 - 5, 3, w / 2 + 5, screen().screen_height() - 1, 0x1F, 0x1E);
    }
    // The screen that drawDesk() then drawList() give at this size.
    static std::string expectedAt(int columns, int rows) {
        setScreenSize(columns, rows);
        drawDesk();
        drawList();
        std::string text = screenText();
        return text;
    }
};

TEST_F(ScreenResize, FollowingTakesTheTerminalsSizeWithinTheBounds) {
    struct Case {
        int columns, rows;
        int model_columns, model_rows;
    };
    const Case cases[] = {
        {80, 25, 80, 25}, {120, 40, 120, 40}, {60, 20, 80, 25}, {79, 60, 80, 60}, {300, 300, 255, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
        setFollowTerminal(false);
        setScreenSize(80, 25);
        headlessConsole().setTerminalSize(c.columns, c.rows);
        setFollowTerminal(true);
        EXPECT_EQ(screen().screen_width(), c.model_columns);
        EXPECT_EQ(screen().screen_height(), c.model_rows);
    }
    // Not following: the model keeps its size.
    setFollowTerminal(false);
    setScreenSize(80, 50);
    headlessConsole().setTerminalSize(100, 30);
    EXPECT_FALSE(followTerminalSize());
    EXPECT_EQ(screen().screen_height(), 50);
}

TEST_F(ScreenResize, EveryLayerIsDrawnAgainWhileTheTopOneWaits) {
    const std::string at_120 = expectedAt(120, 40);
    setScreenSize(80, 25);
    setFollowTerminal(true);
    RedrawLayer desk(drawDesk, false);
    drawDesk();
    ScreenGuard guard;
    RedrawLayer list(drawList);
    drawList();
    headlessConsole().resizeTo(120, 40).type("a");
    EXPECT_EQ(list.wait(getKey), 'a');
    EXPECT_EQ(screen().screen_width(), 120);
    EXPECT_EQ(screen().screen_height(), 40);
    EXPECT_EQ(screenText(), at_120);
}

TEST_F(ScreenResize, ABoxOrAScreenWithoutRedrawHoldsTheNewSizeBack) {
    setFollowTerminal(true);
    RedrawLayer desk(drawDesk, false);
    drawDesk();
    ScreenGuard guard;
    RedrawLayer list(drawList);
    drawList();
    const std::string at_80 = screenText();
    {
        // A box over the list (its own saved copy) waits for a key.
        ScreenGuard box;
        drawWindow(30, 10, 50, 12, 0x4F, 0x4E);
        const std::string with_box = screenText();
        headlessConsole().resizeTo(100, 30).type("x");
        EXPECT_EQ(list.wait(getKey), 'x');
        EXPECT_EQ(screen().screen_width(), 80);
        EXPECT_EQ(screenText(), with_box);
    }
    EXPECT_EQ(screenText(), at_80);
    // A key read by somebody else than the top layer: nothing changes.
    headlessConsole().type("y");
    EXPECT_EQ(getKey(), 'y');
    EXPECT_EQ(screen().screen_width(), 80);
    // The list's own wait takes the size.
    headlessConsole().type("z");
    EXPECT_EQ(list.wait(getKey), 'z');
    EXPECT_EQ(screen().screen_width(), 100);
    EXPECT_EQ(screenRows(1, 1), "100x30" + std::string(94, '.') + "\n");
}

TEST_F(ScreenResize, AnUnregisteredSavedScreenBelowTheTopHoldsItBackToo) {
    setFollowTerminal(true);
    RedrawLayer desk(drawDesk, false);
    drawDesk();
    ScreenGuard setup;  // a screen that cannot draw itself again
    fillRect(5, 5, 60, 20, 0x30);
    ScreenGuard guard;
    RedrawLayer list(drawList);
    drawList();
    headlessConsole().resizeTo(100, 30).type("a");
    EXPECT_EQ(list.wait(getKey), 'a');
    EXPECT_EQ(screen().screen_width(), 80);
}

TEST_F(ScreenResize, ACopyOfTheOldSizeDrawsTheScreensBelowItAgain) {
    setFollowTerminal(true);
    RedrawLayer desk(drawDesk, false);
    drawDesk();
    {
        ScreenGuard guard;
        RedrawLayer list(drawList);
        drawList();
        headlessConsole().resizeTo(120, 40).type("a");
        list.wait(getKey);
        ASSERT_EQ(screen().screen_width(), 120);
    }
    // The list's copy was 80 x 25: the desk is drawn at 120 x 40 instead.
    setFollowTerminal(false);
    const std::string desk_text = screenText();
    setScreenSize(120, 40);
    drawDesk();
    EXPECT_EQ(desk_text, screenText());
}

TEST_F(ScreenResize, ACopyOverAScreenWithoutRedrawPutsBackWhatBothSizesShare) {
    RedrawLayer desk(drawDesk, false);
    drawDesk();
    ScreenGuard setup;  // a screen that cannot draw itself again
    putString(5, 5, "setup", 0x30);
    SavedScreen shell = saveScreen();
    setScreenSize(100, 30);  // a child left another size
    restoreScreen(shell);
    EXPECT_EQ(screenRows(5, 5).substr(4, 5), "setup");
}

TEST_F(ScreenResize, SavedCopiesDroppedUnrestoredStopCounting) {
    setFollowTerminal(true);
    RedrawLayer desk(drawDesk, false);
    drawDesk();
    {
        SavedScreen dropped = saveScreen();
        SavedScreen moved = std::move(dropped);
        SavedScreen copied = moved;
        restoreScreen(copied);
        // Still held: the moved copy.
        headlessConsole().resizeTo(100, 30).type("b");
        desk.wait(getKey);
        EXPECT_EQ(screen().screen_width(), 80);
        copied = moved;
    }
    headlessConsole().resizeTo(90, 30).type("a");
    desk.wait(getKey);
    EXPECT_EQ(screen().screen_width(), 90);
}

}  // namespace
}  // namespace quillon::ui
