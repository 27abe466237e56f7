// An empty hook slot answers with a short "Not available yet" notice; a
// filled one runs and shows nothing.

#include "ui/hooks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/screen_fixture.h"
#include "ui/screen.h"

namespace quillon::ui {
namespace {

using quillon::testing::RecordingConsole;
using quillon::testing::screenText;

class HookNotice : public quillon::testing::ScreenTest {};

TEST_F(HookNotice, AnEmptySlotShowsTheNoticeUntilAKey) {
    RecordingConsole& rec = quillon::testing::resetRecordingScreen();
    screen().idle_enabled = false;
    putString(1, 20, "underneath", 7);
    const std::string before = screenText();
    // One key closes the notice; the x behind it has to stay in the queue.
    rec.type("kx");
    const std::function<void()> empty;
    callHook(empty);
    // Gone again, and only the one key was taken.
    EXPECT_EQ(screenText(), before);
    EXPECT_EQ(rec.keysLeft(), 1u);
    const std::string shown = rec.lastShotBefore(before);
    // The notice has neither title nor press line: 17 characters with two blanks and a border on
    // each side make 23 columns, centred on rows 11 to 15.
    EXPECT_EQ(quillon::testing::dumpLines(shown, 11, 15), R"(                            ┌─────────────────────┐
                            │                     │
                            │  Not available yet  │
                            │                     │
                            └─────────────────────┘
)");
}

TEST_F(HookNotice, TheNoticeGoesAfterAMomentWithoutAKey) {
    screen().idle_enabled = false;
    const std::string before = screenText();
    // The key comes at 10 s, long after the notice has closed by itself, so it is still unread at
    // the end.
    con().pause(10000).type("k");
    const std::function<void(int)> empty;
    callHook(empty, 5);
    EXPECT_EQ(screenText(), before);
    EXPECT_GE(con().monotonicMs(), 1000);
    EXPECT_LE(con().monotonicMs(), 3000);
    EXPECT_EQ(con().keysLeft(), 1u);
}

TEST_F(HookNotice, AFilledSlotRunsWithItsArgumentsAndShowsNothing) {
    int got = 0;
    const std::function<void(int)> slot = [&](int n) { got = n; };
    callHook(slot, 7);
    EXPECT_EQ(got, 7);
    const std::function<bool(int, bool)> ask = [](int n, bool b) { return n == 3 && b; };
    // The second argument is the fallback. In both calls it is the opposite of the slot's own
    // answer, so a fallback returned by mistake would fail the check.
    EXPECT_TRUE(askHook(ask, false, 3, true));
    EXPECT_FALSE(askHook(ask, true, 4, true));
    EXPECT_EQ(con().keysLeft(), 0u);
}

TEST_F(HookNotice, AnEmptySlotThatAnswersGivesItsFallback) {
    // One key for each notice: both calls find an empty slot, show the notice and then return the
    // fallback they were given.
    con().type("k").type("k");
    const std::function<bool()> empty;
    EXPECT_FALSE(askHook(empty, false));
    EXPECT_TRUE(askHook(empty, true));
    EXPECT_EQ(con().keysLeft(), 0u);
}

}  // namespace
}  // namespace quillon::ui
