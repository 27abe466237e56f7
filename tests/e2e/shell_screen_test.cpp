// Alt-J in a real terminal: each command interpreter starts on a cleared
// screen with the line telling how to come back at its top, the second one
// too, and nothing of an earlier interpreter's output is left on it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/demo_home.h"
#include "support/test_paths.h"
#include "support/tmux_session.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;
using testing::kPatience;
using testing::shellWord;
using testing::TmuxSession;

using ShellScreen = testing::DemoHomeTest;

TEST_F(ShellScreen, EveryShellStartsOnAClearedScreen) {
    const std::string top_line = strings[210];
    ASSERT_FALSE(top_line.empty());

    const std::string s = "cd " + shellWord(home.path().string()) +
                          " && export COMSPEC=/bin/sh PS1='shell> ' ASAN_OPTIONS=detect_leaks=0 && " +
                          shellWord(program.string()) + "; echo finished; sleep 60";
    TmuxSession t("sh -c " + shellWord(s));
    ASSERT_NO_FATAL_FAILURE(toMainMenu(t));  // the main menu

    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        t.keys("M-j");
        ASSERT_TRUE(t.waitFor(top_line, kPatience)) << t.last();
        ASSERT_TRUE(t.waitFor("shell>", kPatience)) << t.last();
        const std::string pane = t.last();
        // Row 1 holds the line; nothing of the first shell is left.
        EXPECT_EQ(TmuxSession::cells(pane, 1, 1, static_cast<int>(top_line.size())), top_line) << pane;
        EXPECT_EQ(pane.find("output of shell"), std::string::npos) << pane;
        t.type("echo output of shell " + std::to_string(n));
        t.keys("Enter");
        ASSERT_TRUE(t.waitFor("output of shell " + std::to_string(n) + "\n", kPatience)) << t.last();
        t.type("exit");
        t.keys("Enter");
        ASSERT_TRUE(t.waitFor(strings[0], kPatience)) << t.last();  // back in the main menu
    }
}

}  // namespace
}  // namespace quillon
