/*
 * Feeds raw key events to a scripted console and checks how getKey turns them into single values.
 * An extended key comes out as two results, 0 and then its scan code, with pending_scan holding
 * the second half between the calls. readKeyPress joins both halves into one value. The tests also
 * cover what a read does to the Ctrl state, the screen and the saver countdown, and when the shell
 * hook runs.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/screen_fixture.h"
#include "ui/screen.h"

namespace quillon::ui {
namespace {

class Keyboard : public quillon::testing::ScreenTest {};

TEST_F(Keyboard, F1GivesZeroThenItsScanCode) {
    con().extended(scan::kF1);
    EXPECT_EQ(getKey(), 0);
    EXPECT_EQ(screen().pending_scan, 0x3B);
    EXPECT_EQ(getKey(), 0x3B);
    EXPECT_EQ(screen().pending_scan, 0);
}

TEST_F(Keyboard, PrefixBytesAreFolded) {
    struct Case {
        const char* name;
        std::vector<platform::RawKey> raw;
        std::vector<int> expected;  // successive getKey results
    };
    // A character E0 without a scan code just announces an extended key; the event after it
    // supplies the code, so two raw events give the same two results as one complete event.
    const Case cases[] = {
        {"ordinary key drops its scan code", {{'a', 0x1E}, {'b', 0x30}}, {'a', 'b'}},
        {"E0 with a scan code is an extended key", {{0xE0, 0x48}}, {0, 0x48}},
        {"E0 alone takes the next key's scan code", {{0xE0, 0}, {0, 0x50}}, {0, 0x50}},
        {"E0 alone takes the next key's character", {{0xE0, 0}, {'x', 0}}, {0, 'x'}},
        {"scan E0 with character 0 is a prefix", {{0, 0xE0}, {0, 0x4B}}, {0, 0x4B}},
        {"scan E0 with a character is that character", {{'/', 0xE0}, {'c', 0}}, {'/', 'c'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::HeadlessConsole& k = quillon::testing::resetHeadlessScreen();
        for (const auto& r : c.raw) k.key(r.ch, r.scan);
        std::vector<int> got;
        for (size_t i = 0; i < c.expected.size(); ++i) got.push_back(getKey());
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(k.keysLeft(), 0u);
    }
}

TEST_F(Keyboard, KeyWaitingIgnoresThePendingScanCode) {
    con().extended(0x48);
    EXPECT_TRUE(keyWaiting());
    EXPECT_EQ(getKey(), 0);
    // The scan code still owed is not in the key queue, so after a 0 the caller must call getKey
    // again without asking keyWaiting first.
    EXPECT_FALSE(keyWaiting());
    EXPECT_EQ(getKey(), 0x48);
}

TEST_F(Keyboard, CtrlStateIsTakenWithTheKey) {
    // Ctrl is recorded with each queued key. When the 8 is read the script has already released
    // Ctrl, yet ctrl_held reports the state that belonged to that key.
    con().type("a").holdCtrl(true).key(8).holdCtrl(false).type("b");
    getKey();
    EXPECT_FALSE(screen().ctrl_held);
    EXPECT_EQ(getKey(), 8);
    EXPECT_TRUE(screen().ctrl_held);
    getKey();
    EXPECT_FALSE(screen().ctrl_held);
}

TEST_F(Keyboard, GetKeyPresentsTheScreenAndWaitsIdly) {
    screen().idle_enabled = false;
    con().pause(1000).type("z");
    const int before = con().presentCount();
    EXPECT_EQ(getKey(), 'z');
    EXPECT_GT(con().presentCount(), before);
    EXPECT_EQ(con().monotonicMs(), 1000);
}

TEST_F(Keyboard, GetKeyResetsTheSaverCountdown) {
    screen().saver_seconds = 120;
    screen().saver_countdown = 3;
    con().type("a");
    getKey();
    EXPECT_EQ(screen().saver_countdown, 120);
}

TEST_F(Keyboard, ReadKeyPressTakesBothHalves) {
    con().extended(0x50).type("q");
    KeyPress k = readKeyPress();
    EXPECT_TRUE(k.extended());
    EXPECT_EQ(k.scan, 0x50);
    k = readKeyPress();
    EXPECT_EQ(k.ch, 'q');
    EXPECT_EQ(k.scan, 0);
}

TEST_F(Keyboard, ShellHookRunsOnlyWhenInstalled) {
    runShell();  // no handler: nothing happens
    int calls = 0;
    setShellHandler([&] { ++calls; });
    runShell();
    EXPECT_EQ(calls, 1);
    setShellHandler(nullptr);
    runShell();
    EXPECT_EQ(calls, 1);
}

TEST_F(Keyboard, RunningOutOfKeysFailsInsteadOfHanging) {
    EXPECT_THROW(getKey(), platform::KeyScriptExhausted);
}

}  // namespace
}  // namespace quillon::ui
