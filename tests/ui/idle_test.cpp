#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/screen_fixture.h"
#include "ui/screen.h"

namespace quillon::ui {
namespace {

using quillon::testing::screenRows;

class Idle : public quillon::testing::ScreenTest {};

TEST_F(Idle, ClockOncePerSecondAndDateWhenTheDayChanged) {
    con().setTime({2026, 12, 22, 10, 0, 0});
    con().type("k");  // keeps the time slice from waiting
    idle();           // second 0 is what the clock last drew: nothing yet
    EXPECT_EQ(screenRows(1, 1), "\n");
    con().advance(1000);
    idle();
    EXPECT_EQ(screenRows(1, 1), "  12-22-26                                                            10:00:01\n");
    EXPECT_EQ(quillon::testing::screenAttributes(1, 2, 11), "01010101010101010101");
    EXPECT_EQ(quillon::testing::screenAttributes(1, 70, 79), "01010101010101010101");

    putString(1, 1, "wiped wiped", 7);
    idle();  // same second
    EXPECT_EQ(screenRows(1, 1), "wiped wiped                                                           10:00:01\n");
    con().advance(1000);
    idle();  // same hour: the date is not drawn again
    EXPECT_EQ(screenRows(1, 1), "wiped wiped                                                           10:00:02\n");
    con().advance(3601 * 1000);
    idle();  // a new hour of the same day: still not
    EXPECT_EQ(screenRows(1, 1), "wiped wiped                                                           11:00:03\n");
    con().setTime({2027, 1, 3, 0, 0, 7});
    idle();  // new hour and new day; column 1 is not the date's
    EXPECT_EQ(screenRows(1, 1), "w 01-03-27                                                            00:00:07\n");
}

TEST_F(Idle, ClockFollowsTheScreenWidth) {
    setScreenSize(132, 43);
    con().setTime({2026, 5, 9, 8, 7, 6});
    redrawClock();
    EXPECT_EQ(screenRows(1, 1), "  05-09-26" + std::string(112, ' ') + "08:07:06\n");
}

TEST_F(Idle, NothingIsDrawnWhileIdleWorkIsOff) {
    screen().idle_enabled = false;
    con().type("k");
    con().advance(1000);
    idle();
    EXPECT_EQ(screenRows(1, 1), "\n");
}

TEST_F(Idle, TimeSliceWaitsOnInputInsteadOfSpinning) {
    con().pause(95).type("k");
    int calls = 0;
    while (!keyWaiting()) {
        idle();
        ++calls;
    }
    // 30 ms per slice: 30 + 30 + 30 + 5.
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(con().monotonicMs(), 95);
}

// Remembers the screen at every presentation.
class RecordingConsole : public platform::HeadlessConsole {
public:
    void present(const platform::VideoMemory& v) override {
        HeadlessConsole::present(v);
        shots.push_back(dumpText(v));
    }
    std::vector<std::string> shots;
};

TEST_F(Idle, SaverBlanksTheScreenAndSwallowsTheWakingKey) {
    struct Case {
        const char* name;
        bool extended_wake;
    };
    for (const Case c : {Case{"ordinary key", false}, Case{"extended key", true}}) {
        SCOPED_TRACE(c.name);
        auto owned = std::make_unique<RecordingConsole>();
        RecordingConsole& rec = *owned;
        platform::setConsole(std::move(owned));
        resetScreenState();
        clearScreen();
        putString(10, 10, "the waiting screen", 0x1F);
        screen().saver_seconds = 3;
        rec.pause(5000);
        if (c.extended_wake)
            rec.extended(0x3B);
        else
            rec.type("w");
        rec.type("z");
        EXPECT_EQ(getKey(), 'z');  // the waking key never arrives here
        EXPECT_EQ(screen().pending_scan, 0);
        EXPECT_TRUE(screen().idle_enabled);
        EXPECT_EQ(screenRows(10, 10), "         the waiting screen\n");

        const std::string blank(25, '\n');
        bool saw_blank = false;
        for (const auto& s : rec.shots) saw_blank = saw_blank || s == blank;
        EXPECT_TRUE(saw_blank);
        // Three seconds of waiting, then the saver until the pause ran out.
        EXPECT_EQ(rec.monotonicMs(), 5000);
        EXPECT_EQ(screen().saver_countdown, 3);
    }
}

TEST_F(Idle, SaverSecondsZeroWrapsToTheLongestDelay) {
    screen().saver_seconds = 0;
    screen().saver_countdown = 0;
    con().type("k");  // a key waiting: each time slice returns at once
    con().setTime({2026, 1, 1, 0, 0, 0});
    for (int s = 1; s <= 65535; ++s) {
        con().advance(1000);
        idle();
    }
    EXPECT_EQ(con().keysLeft(), 1u);  // the saver has not started
    EXPECT_EQ(screen().saver_countdown, 1);
    putString(5, 5, "kept", 7);
    con().advance(1000);
    // The 65536th second: the saver runs and takes the key; the time slice
    // after it finds the script empty.
    EXPECT_THROW(idle(), platform::KeyScriptExhausted);
    EXPECT_EQ(con().keysLeft(), 0u);
    EXPECT_TRUE(screen().idle_enabled);
    EXPECT_EQ(screenRows(5, 5), "    kept\n");
}

}  // namespace
}  // namespace quillon::ui
