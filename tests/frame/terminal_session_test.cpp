// The built program in a real terminal: tmux runs it on a demo home, keys
// are sent as a user types them, and the pane is read back.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "support/demo_home.h"
#include "support/test_paths.h"
#include "support/tmux_session.h"

namespace quillon::frame {
namespace {

using quillon::testing::TempDir;
using quillon::testing::withoutHotkeyMark;
using quillon::testing::TmuxSession;
using quillon::testing::shellWord;

TEST(TerminalSession, StartShellAndQuitLeaveACleanTerminal) {
    if (!quillon::testing::tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    const auto program = quillon::testing::binaryDir() / "quillon";
    ASSERT_TRUE(std::filesystem::exists(program));
    TempDir home;
    ASSERT_TRUE(quillon::testing::makeDemoHome(home.path()));
    const auto strings = quillon::testing::demoLanguage(home.path());
    ASSERT_EQ(strings.size(), 275u);
    const std::string menu_title = strings[0];
    const std::string quit_title = strings[5];
    const std::string shell_line = strings[210];

    const std::string script = "cd " + shellWord(home.path().string()) +
                               " && COMSPEC=/bin/sh ASAN_OPTIONS=detect_leaks=0 " +
                               shellWord(program.string()) +
                               "; echo \"status=$?\"; stty -a > stty.txt; sleep 60";
    TmuxSession tmux("sh -c " + shellWord(script));

    ASSERT_TRUE(tmux.waitFor("Public beta version info", std::chrono::seconds(20))) << tmux.capture();
    std::string pane = tmux.capture();
    EXPECT_NE(pane.find("Blue Wave, QWK, OMEN & Hippo v2 Compatible Offline Mail Reader"),
              std::string::npos);
    EXPECT_NE(pane.find("Quillon/DOS v0.60b"), std::string::npos);

    tmux.keys("x");
    ASSERT_TRUE(tmux.waitGone("Public beta version info")) << tmux.capture();
    ASSERT_TRUE(tmux.waitFor(menu_title)) << tmux.capture();
    const std::string menu_screen = tmux.capture();
    for (int i = 1; i <= 4; ++i)
        EXPECT_NE(menu_screen.find(withoutHotkeyMark(strings[i])), std::string::npos) << i;

    // Alt-J: the shell, then "exit" brings the same screen back.
    tmux.keys("M-j");
    ASSERT_TRUE(tmux.waitFor(shell_line.substr(0, 20))) << tmux.capture();
    tmux.keys("exit Enter");
    ASSERT_TRUE(tmux.waitFor(menu_title)) << tmux.capture();
    ASSERT_TRUE(tmux.waitFor("Compatible Offline Mail Reader")) << tmux.capture();
    // The whole screen comes back as it was (the clock on the top line aside).
    auto below_top_line = [](const std::string& text) { return text.substr(text.find('\n')); };
    EXPECT_TRUE(tmux.waitUntil([&](const std::string& now) {
        return below_top_line(now) == below_top_line(menu_screen);
    })) << tmux.last();

    tmux.keys("Escape");
    ASSERT_TRUE(tmux.waitFor(quit_title)) << tmux.capture();
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.waitFor("status=")) << tmux.capture();
    pane = tmux.capture();
    EXPECT_NE(pane.find("Thanks for using Quillon/DOS!"), std::string::npos) << pane;
    EXPECT_NE(pane.find("status=0"), std::string::npos) << pane;

    // The terminal is back in its normal (cooked, echoing) state.
    const auto stty_file = home / "stty.txt";
    ASSERT_TRUE(TmuxSession::waitForFile(stty_file.string()));
    const std::string stty = quillon::testing::readFile(stty_file);
    EXPECT_NE(stty.find(" icanon"), std::string::npos) << stty;
    EXPECT_NE(stty.find(" echo "), std::string::npos) << stty;
    EXPECT_EQ(stty.find("-icanon"), std::string::npos) << stty;
}

}  // namespace
}  // namespace quillon::frame
