// A packet's life in the built program, in a real terminal: tmux runs the
// reader on a demo home (its packets zipped and arj'd by quillon-mkdemo),
// keys are sent as a user types them and the pane is read back. From the
// main menu: the packet list, open the zipped Blue Wave packet, read a
// message, close with save bookmarks, open it again and find the message
// read, and the packet list with the packet's statistics. And a reader
// killed while a packet is open: the next start offers to resume it, with
// every read mark.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/demo_home.h"
#include "support/test_paths.h"
#include "support/tmux_session.h"
#include "ui/language_strings.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;
using testing::hotkeyOf;
using testing::kPatience;
using testing::shellWord;
using testing::TempDir;
using testing::TmuxSession;

class PacketLife : public testing::DemoHomeTest {
protected:
    void SetUp() override {
        DemoHomeTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(fs::exists(home / "DOWNLOAD" / "DEMOBBS.SU1")) << "quillon-mkdemo made no demo packets";
    }

    // The reader started in the home; the pid of each start goes to
    // pid1, pid2, ... The trailing sleep only holds the pane open.
    std::string script(int starts) const {
        std::string s = "cd " + shellWord(home.path().string()) + " && export COMSPEC=/bin/sh ASAN_OPTIONS=detect_leaks=0";
        for (int i = 1; i <= starts; ++i)
            s += "; sh -c 'echo $$ > pid" + std::to_string(i) + "; exec " + program.string() + "'";
        return s + "; echo finished; sleep 60";
    }

    // Packet menu item 1: the first visit of an opened demo packet's area
    // list shows the personal-mail scan result (area 1 holds a message to
    // the user) over the list; Escape leaves it for the list.
    void toAreaListBehindResult(TmuxSession& t) {
        t.keys(hotkeyOf(strings[kLangPacketMenuRead]));
        ASSERT_TRUE(waitFor(t, strings[kLangAreaListTitle])) << t.last();
        ASSERT_TRUE(waitFor(t, strings[kLangPersonalResult])) << t.last();
        t.keys("Escape");
        ASSERT_TRUE(t.waitGone(strings[kLangPersonalResult], kPatience)) << t.last();
        ASSERT_TRUE(waitFor(t, strings[kLangAreaListTitle])) << t.last();
    }

    // Area 1 (under the bar): its first message opened and left again.
    void readFirstMessage(TmuxSession& t) {
        t.keys("Enter");
        ASSERT_TRUE(waitFor(t, "Area LOCAL")) << t.last();
        t.keys("Enter");
        ASSERT_TRUE(waitFor(t, "Hello everybody,")) << t.last();
        // Back to the title scan, then to the list.
        t.keys("Escape");
        ASSERT_TRUE(t.waitGone("Hello everybody,", kPatience)) << t.last();
        t.keys("Escape");
        ASSERT_TRUE(waitFor(t, strings[kLangAreaListTitle])) << t.last();
    }
};

TEST_F(PacketLife, ReadCloseWithBookmarksReopenAndTheListShowsStatistics) {
    TmuxSession t("sh -c " + shellWord(script(1)));
    ASSERT_NO_FATAL_FAILURE(toMainMenu(t));
    t.keys("Enter");
    ASSERT_NO_FATAL_FAILURE(openFromPacketList(t, "DEMOBBS  SU1"));
    EXPECT_TRUE(t.waitUntil(
        [](const std::string& menu) {
            return menu.find("Blue Wave") != std::string::npos && menu.find("The Demo Board") != std::string::npos;
        },
        kPatience))
        << t.last();

    ASSERT_NO_FATAL_FAILURE(toAreaListBehindResult(t));
    // Three messages in area 1, one personal, all unread.
    ASSERT_TRUE(waitForRegex(t, "1 Local chat +3 +1 +3")) << t.last();
    ASSERT_NO_FATAL_FAILURE(readFirstMessage(t));
    ASSERT_TRUE(waitForRegex(t, "1 Local chat +3 +1 +2")) << t.last();

    // Close: bookmarks and renaming are on by default.
    t.keys("Escape");
    ASSERT_TRUE(waitFor(t, strings[kLangPacketMenuTitle])) << t.last();
    t.keys(hotkeyOf(strings[kLangPacketMenuClose]));
    ASSERT_TRUE(waitFor(t, strings[kLangCloseFirstLine] + "DEMOBBS.SU1")) << t.last();
    const std::string dialog = t.last();
    EXPECT_NE(dialog.find("[√] " + testing::withoutHotkeyMark(strings[kLangCloseBookmarks])),
              std::string::npos) << dialog;
    t.keys("Enter");
    ASSERT_TRUE(waitFor(t, strings[kLangMainMenuTitle])) << t.last();
    EXPECT_TRUE(fs::exists(home / "DOWNLOAD" / "DEMOBBS.001"));
    EXPECT_FALSE(fs::exists(home / "WORK" / "~RESTART.QLN"));

    // The packet list shows the statistics of the visit.
    t.keys("Enter");
    ASSERT_TRUE(waitForRegex(t, "DEMOBBS  001 .*│ +5 +1 +20%  Bwave No")) << t.last();
    ASSERT_NO_FATAL_FAILURE(openFromPacketList(t, "DEMOBBS  001"));
    ASSERT_NO_FATAL_FAILURE(toAreaListBehindResult(t));
    EXPECT_TRUE(waitForRegex(t, "1 Local chat +3 +1 +2")) << t.last();

    // Close again and quit.
    t.keys("Escape");
    ASSERT_TRUE(waitFor(t, strings[kLangPacketMenuTitle])) << t.last();
    ASSERT_NO_FATAL_FAILURE(closePacket(t));
    ASSERT_NO_FATAL_FAILURE(quit(t));
}

TEST_F(PacketLife, KilledWhileOpenTheNextStartResumesWithTheReadMarks) {
    TmuxSession t("sh -c " + shellWord(script(2)));
    ASSERT_NO_FATAL_FAILURE(toMainMenu(t));
    t.keys("Enter");
    ASSERT_NO_FATAL_FAILURE(openFromPacketList(t, "DEMOBBS  SU1"));
    ASSERT_NO_FATAL_FAILURE(toAreaListBehindResult(t));
    ASSERT_NO_FATAL_FAILURE(readFirstMessage(t));
    ASSERT_TRUE(waitForRegex(t, "1 Local chat +3 +1 +2")) << t.last();

    const std::string pid = testing::readFile(home / "pid1");
    ASSERT_FALSE(pid.empty());
    ASSERT_EQ(std::system(("kill -9 " + pid).c_str()), 0);

    // The second start: the restart prompt, then the same packet open.
    ASSERT_NO_FATAL_FAILURE(toMainMenu(t));
    t.keys("Enter");
    ASSERT_TRUE(waitFor(t, strings[kLangRestartFirstLine])) << t.last();
    t.keys("Enter");
    ASSERT_TRUE(waitFor(t, strings[kLangPacketMenuTitle])) << t.last();
    EXPECT_TRUE(waitFor(t, "The Demo Board")) << t.last();
    ASSERT_NO_FATAL_FAILURE(toAreaListBehindResult(t));
    EXPECT_TRUE(waitForRegex(t, "1 Local chat +3 +1 +2")) << t.last();

    t.keys("Escape");
    ASSERT_TRUE(waitFor(t, strings[kLangPacketMenuTitle])) << t.last();
    ASSERT_NO_FATAL_FAILURE(closePacket(t));
    EXPECT_FALSE(fs::exists(home / "WORK" / "~RESTART.QLN"));
    ASSERT_NO_FATAL_FAILURE(quit(t));
}

TEST_F(PacketLife, APacketNamedOnTheCommandLineOpensAtOnce) {
    const std::string s = "cd " + shellWord(home.path().string()) + " && ASAN_OPTIONS=detect_leaks=0 " +
                    shellWord(program.string()) + " RETROBBS.MO1; echo finished; sleep 60";
    TmuxSession t("sh -c " + shellWord(s));
    ASSERT_TRUE(waitFor(t, "Public beta version info")) << t.last();
    t.keys("x");
    // No main menu: the arj'd packet is open.
    ASSERT_TRUE(waitFor(t, strings[kLangPacketMenuTitle])) << t.last();
    EXPECT_TRUE(waitFor(t, "Retro Computing BBS")) << t.last();
    EXPECT_TRUE(waitForRegex(t, "Messages  *: *13")) << t.last();
    t.keys(hotkeyOf(strings[kLangPacketMenuClose]));
    ASSERT_TRUE(waitFor(t, strings[kLangCloseFirstLine] + "RETROBBS.MO1")) << t.last();
    t.keys("Enter");
    // Closing the packet ends the program, without the quit question.
    ASSERT_TRUE(waitFor(t, "finished")) << t.last();
    EXPECT_TRUE(fs::exists(home / "DOWNLOAD" / "RETROBBS.001"));
}

}  // namespace
}  // namespace quillon
