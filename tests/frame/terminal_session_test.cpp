// The built program in a real terminal: tmux runs it on a demo home, keys
// are sent as a user types them, and the pane is read back.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "frame/language_file.h"
#include "support/test_paths.h"

namespace quillon::frame {
namespace {

using quillon::testing::TempDir;

std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

class TmuxSession {
public:
    explicit TmuxSession(const std::string& command)
        : name_("quillon-e2e-" + std::to_string(getpid())) {
        run("tmux kill-session -t " + name_ + " 2>/dev/null");
        run("tmux new-session -d -s " + name_ + " -x 80 -y 25 " + quoted(command));
    }
    ~TmuxSession() { run("tmux kill-session -t " + name_ + " 2>/dev/null"); }

    std::string capture() const { return run("tmux capture-pane -p -t " + name_); }
    void keys(const std::string& tmux_keys) const {
        run("tmux send-keys -t " + name_ + " " + tmux_keys);
    }
    // Waits until the pane shows text; false after the timeout.
    bool waitFor(const std::string& text, int seconds = 20) const {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < until) {
            if (capture().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    bool waitGone(const std::string& text, int seconds = 20) const {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < until) {
            if (capture().find(text) == std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

private:
    std::string name_;
};

std::string withoutHotkeyMarks(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '~'), s.end());
    return s;
}

TEST(TerminalSession, StartShellAndQuitLeaveACleanTerminal) {
    if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    const auto program = quillon::testing::binaryDir() / "quillon";
    ASSERT_TRUE(std::filesystem::exists(program));
    TempDir home;
    const std::string make_home = (quillon::testing::sourceDir() / "scripts" / "make-demo-home").string();
    ASSERT_EQ(std::system((make_home + " " + quoted(quillon::testing::binaryDir().string()) + " " +
                           quoted(home.path().string()) + " >/dev/null")
                              .c_str()),
              0);
    const auto strings =
        parseLanguageText(quillon::testing::readFile(home / "LANGUAGE.DAT"));
    ASSERT_EQ(strings.size(), 275u);
    const std::string menu_title = strings[0];
    const std::string quit_title = strings[5];
    const std::string shell_line = strings[210];

    const std::string script = "cd " + quoted(home.path().string()) +
                               " && COMSPEC=/bin/sh ASAN_OPTIONS=detect_leaks=0 " +
                               quoted(program.string()) +
                               "; echo \"status=$?\"; stty -a > stty.txt; sleep 60";
    TmuxSession tmux("sh -c " + quoted(script));

    ASSERT_TRUE(tmux.waitFor("Public beta version info")) << tmux.capture();
    std::string pane = tmux.capture();
    EXPECT_NE(pane.find("Blue Wave, QWK, OMEN & Hippo v2 Compatible Offline Mail Reader"),
              std::string::npos);
    EXPECT_NE(pane.find("Quillon/DOS v0.60b"), std::string::npos);

    tmux.keys("x");
    ASSERT_TRUE(tmux.waitGone("Public beta version info")) << tmux.capture();
    ASSERT_TRUE(tmux.waitFor(menu_title)) << tmux.capture();
    const std::string menu_screen = tmux.capture();
    for (int i = 1; i <= 4; ++i)
        EXPECT_NE(menu_screen.find(withoutHotkeyMarks(strings[i])), std::string::npos) << i;

    // Alt-J: the shell, then "exit" brings the same screen back.
    tmux.keys("M-j");
    ASSERT_TRUE(tmux.waitFor(shell_line.substr(0, 20))) << tmux.capture();
    tmux.keys("exit Enter");
    ASSERT_TRUE(tmux.waitFor(menu_title)) << tmux.capture();
    ASSERT_TRUE(tmux.waitFor("Compatible Offline Mail Reader")) << tmux.capture();
    auto strip_clock = [](std::string s) { return s.substr(s.find('\n')); };
    // The repaint may take a moment; compare once it has settled.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(strip_clock(tmux.capture()), strip_clock(menu_screen));

    tmux.keys("Escape");
    ASSERT_TRUE(tmux.waitFor(quit_title)) << tmux.capture();
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.waitFor("status=")) << tmux.capture();
    pane = tmux.capture();
    EXPECT_NE(pane.find("Thanks for using Quillon/DOS!"), std::string::npos) << pane;
    EXPECT_NE(pane.find("status=0"), std::string::npos) << pane;

    // The terminal is back in its normal (cooked, echoing) state.
    const auto stty_file = home / "stty.txt";
    for (int i = 0; i < 50 && !std::filesystem::exists(stty_file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string stty = quillon::testing::readFile(stty_file);
    EXPECT_NE(stty.find(" icanon"), std::string::npos) << stty;
    EXPECT_NE(stty.find(" echo "), std::string::npos) << stty;
    EXPECT_EQ(stty.find("-icanon"), std::string::npos) << stty;
}

}  // namespace
}  // namespace quillon::frame
