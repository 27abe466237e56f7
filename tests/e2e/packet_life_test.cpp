// A packet's life in the built program, in a real terminal: tmux runs the
// reader on a demo home (its packets zipped and arj'd by quillon-mkdemo),
// keys are sent as a user types them and the pane is read back. From the
// main menu: the packet list, open the zipped Blue Wave packet, read a
// message, close with save bookmarks, open it again and find the message
// read, and the packet list with the packet's statistics. And a reader
// killed while a packet is open: the next start offers to resume it, with
// every read mark.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include "frame/language_file.h"
#include "support/test_paths.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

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

class Tmux {
public:
    explicit Tmux(const std::string& command) : name_("quillon-life-" + std::to_string(getpid())) {
        run("tmux kill-session -t " + name_ + " 2>/dev/null");
        run("tmux new-session -d -s " + name_ + " -x 80 -y 25 " + quoted(command));
    }
    ~Tmux() { run("tmux kill-session -t " + name_ + " 2>/dev/null"); }
    std::string capture() const { return run("tmux capture-pane -p -t " + name_); }
    void keys(const std::string& k) const { run("tmux send-keys -t " + name_ + " " + k); }
    void literal(const std::string& text) const { run("tmux send-keys -l -t " + name_ + " " + quoted(text)); }
    bool waitFor(const std::string& text, int seconds = 20) const {
        return waitUntil([&](const std::string& s) { return s.find(text) != std::string::npos; }, seconds);
    }
    bool waitForRegex(const std::string& pattern, int seconds = 20) const {
        const std::regex re(pattern);
        return waitUntil([&](const std::string& s) { return std::regex_search(s, re); }, seconds);
    }
    template <typename F>
    bool waitUntil(F ok, int seconds) const {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < until) {
            if (ok(capture())) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

private:
    std::string name_;
};

// The letter after "~" in a label.
std::string hotkey(const std::string& label) {
    const size_t at = label.find('~');
    return at == std::string::npos || at + 1 >= label.size() ? "" : label.substr(at + 1, 1);
}
std::string withoutMarks(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '~'), s.end());
    return s;
}

class PacketLife : public ::testing::Test {
protected:
    void SetUp() override {
        if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
        program = testing::binaryDir() / "quillon";
        ASSERT_TRUE(fs::exists(program));
        const std::string make_home = (testing::sourceDir() / "scripts" / "make-demo-home").string();
        ASSERT_EQ(std::system((make_home + " " + quoted(testing::binaryDir().string()) + " " +
                               quoted(home.path().string()) + " >/dev/null")
                                  .c_str()),
                  0);
        ASSERT_TRUE(fs::exists(home / "DOWNLOAD" / "DEMOBBS.SU1")) << "quillon-mkdemo made no demo packets";
        strings = frame::parseLanguageText(testing::readFile(home / "LANGUAGE.DAT"));
        ASSERT_EQ(strings.size(), 275u);
    }

    // The reader started in the home; the pid of each start goes to
    // pid1, pid2, ...
    std::string script(int starts) const {
        std::string s = "cd " + quoted(home.path().string()) + " && export COMSPEC=/bin/sh ASAN_OPTIONS=detect_leaks=0";
        for (int i = 1; i <= starts; ++i)
            s += "; sh -c 'echo $$ > pid" + std::to_string(i) + "; exec " + program.string() + "'";
        return s + "; echo finished; sleep 60";
    }

    void toMainMenu(const Tmux& t) {
        ASSERT_TRUE(t.waitFor("Public beta version info")) << t.capture();
        t.keys("x");
        ASSERT_TRUE(t.waitFor(strings[0])) << t.capture();
    }

    // From the packet list: the bar onto the row of name, Enter, the menu.
    void openFromList(const Tmux& t, const std::string& name) {
        ASSERT_TRUE(t.waitFor(strings[9])) << t.capture();
        ASSERT_TRUE(t.waitFor(name)) << t.capture();
        const std::string pane = t.capture();
        // Entries start on row 6 with the bar on the first.
        int row = 0, wanted = -1, r = 1;
        for (size_t pos = 0; pos < pane.size(); ++r) {
            size_t nl = pane.find('\n', pos);
            if (nl == std::string::npos) nl = pane.size();
            if (r >= 6 && pane.substr(pos, nl - pos).find(name) != std::string::npos) wanted = r;
            pos = nl + 1;
        }
        ASSERT_GE(wanted, 6) << pane;
        for (row = 6; row < wanted; ++row) t.keys("Down");
        t.keys("Enter");
        ASSERT_TRUE(t.waitFor(strings[11])) << t.capture();
    }

    // Packet menu item 1, past the personal-mail scan box when it comes.
    void toAreaList(const Tmux& t) {
        t.keys(hotkey(strings[12]));
        ASSERT_TRUE(t.waitFor(strings[21])) << t.capture();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        if (t.capture().find(strings[89]) != std::string::npos) {
            t.keys("Escape");
            ASSERT_TRUE(t.waitUntil([&](const std::string& s) { return s.find(strings[89]) == std::string::npos; }, 10))
                << t.capture();
        }
    }

    // Area 1 (under the bar): its first message opened and left again.
    void readFirstMessage(const Tmux& t) {
        t.keys("Enter");
        ASSERT_TRUE(t.waitFor("Area LOCAL")) << t.capture();
        t.keys("Enter");
        ASSERT_TRUE(t.waitFor("Hello everybody,")) << t.capture();
        // Back to the title scan, then to the list.
        t.keys("Escape");
        ASSERT_TRUE(t.waitUntil([](const std::string& s) { return s.find("Hello everybody,") == std::string::npos; }, 10))
            << t.capture();
        t.keys("Escape");
        ASSERT_TRUE(t.waitFor(strings[21])) << t.capture();
    }

    TempDir home;
    fs::path program;
    std::vector<std::string> strings;
};

TEST_F(PacketLife, ReadCloseWithBookmarksReopenAndTheListShowsStatistics) {
    Tmux t("sh -c " + quoted(script(1)));
    ASSERT_NO_FATAL_FAILURE(toMainMenu(t));
    t.keys("Enter");
    ASSERT_NO_FATAL_FAILURE(openFromList(t, "DEMOBBS  SU1"));
    std::string menu = t.capture();
    EXPECT_NE(menu.find("Blue Wave"), std::string::npos) << menu;
    EXPECT_NE(menu.find("The Demo Board"), std::string::npos) << menu;

    ASSERT_NO_FATAL_FAILURE(toAreaList(t));
    // Three messages in area 1, one personal, all unread.
    ASSERT_TRUE(t.waitForRegex("1 Local chat +3 +1 +3")) << t.capture();
    ASSERT_NO_FATAL_FAILURE(readFirstMessage(t));
    ASSERT_TRUE(t.waitForRegex("1 Local chat +3 +1 +2")) << t.capture();

    // Close: bookmarks and renaming are on by default.
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor(strings[11])) << t.capture();
    t.keys(hotkey(strings[18]));
    ASSERT_TRUE(t.waitFor(strings[48] + "DEMOBBS.SU1")) << t.capture();
    const std::string dialog = t.capture();
    EXPECT_NE(dialog.find("[√] " + withoutMarks(strings[49])), std::string::npos) << dialog;
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor(strings[0])) << t.capture();
    EXPECT_TRUE(fs::exists(home / "DOWNLOAD" / "DEMOBBS.001"));
    EXPECT_FALSE(fs::exists(home / "WORK" / "~RESTART.QLN"));

    // The packet list shows the statistics of the visit.
    t.keys("Enter");
    ASSERT_TRUE(t.waitForRegex("DEMOBBS  001 .*│ +5 +1 +20%  Bwave No")) << t.capture();
    ASSERT_NO_FATAL_FAILURE(openFromList(t, "DEMOBBS  001"));
    ASSERT_NO_FATAL_FAILURE(toAreaList(t));
    EXPECT_TRUE(t.waitForRegex("1 Local chat +3 +1 +2")) << t.capture();

    // Close again and quit.
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor(strings[11])) << t.capture();
    t.keys(hotkey(strings[18]));
    ASSERT_TRUE(t.waitFor(strings[48])) << t.capture();
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor(strings[0])) << t.capture();
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor(strings[5])) << t.capture();
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("finished")) << t.capture();
}

TEST_F(PacketLife, KilledWhileOpenTheNextStartResumesWithTheReadMarks) {
    Tmux t("sh -c " + quoted(script(2)));
    ASSERT_NO_FATAL_FAILURE(toMainMenu(t));
    t.keys("Enter");
    ASSERT_NO_FATAL_FAILURE(openFromList(t, "DEMOBBS  SU1"));
    ASSERT_NO_FATAL_FAILURE(toAreaList(t));
    ASSERT_NO_FATAL_FAILURE(readFirstMessage(t));
    ASSERT_TRUE(t.waitForRegex("1 Local chat +3 +1 +2")) << t.capture();

    const std::string pid = testing::readFile(home / "pid1");
    ASSERT_FALSE(pid.empty());
    ASSERT_EQ(std::system(("kill -9 " + pid).c_str()), 0);

    // The second start: the restart prompt, then the same packet open.
    ASSERT_NO_FATAL_FAILURE(toMainMenu(t));
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor(strings[35])) << t.capture();
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor(strings[11])) << t.capture();
    EXPECT_NE(t.capture().find("The Demo Board"), std::string::npos);
    ASSERT_NO_FATAL_FAILURE(toAreaList(t));
    EXPECT_TRUE(t.waitForRegex("1 Local chat +3 +1 +2")) << t.capture();

    t.keys("Escape");
    ASSERT_TRUE(t.waitFor(strings[11])) << t.capture();
    t.keys(hotkey(strings[18]));
    ASSERT_TRUE(t.waitFor(strings[48])) << t.capture();
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor(strings[0])) << t.capture();
    EXPECT_FALSE(fs::exists(home / "WORK" / "~RESTART.QLN"));
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor(strings[5])) << t.capture();
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("finished")) << t.capture();
}

TEST_F(PacketLife, APacketNamedOnTheCommandLineOpensAtOnce) {
    const std::string s = "cd " + quoted(home.path().string()) + " && ASAN_OPTIONS=detect_leaks=0 " +
                    quoted(program.string()) + " RETROBBS.MO1; echo finished; sleep 60";
    Tmux t("sh -c " + quoted(s));
    ASSERT_TRUE(t.waitFor("Public beta version info")) << t.capture();
    t.keys("x");
    // No main menu: the arj'd packet is open.
    ASSERT_TRUE(t.waitFor(strings[11])) << t.capture();
    EXPECT_NE(t.capture().find("Retro Computing BBS"), std::string::npos) << t.capture();
    EXPECT_TRUE(t.waitForRegex("Messages  *: *13")) << t.capture();
    t.keys(hotkey(strings[18]));
    ASSERT_TRUE(t.waitFor(strings[48] + "RETROBBS.MO1")) << t.capture();
    t.keys("Enter");
    // Closing the packet ends the program, without the quit question.
    ASSERT_TRUE(t.waitFor("finished")) << t.capture();
    EXPECT_TRUE(fs::exists(home / "DOWNLOAD" / "RETROBBS.001"));
}

}  // namespace
}  // namespace quillon
