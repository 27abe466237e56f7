// The setup in a real terminal: from the main menu into the setup, a new
// message editor and Work path typed in, saved, the program left; the next
// start reads both back from the configuration file and shows them, and
// uses them: the demo packet unpacks into the new Work path and a reply
// runs the new editor.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "frame/config_record.h"
#include "platform/fixed_text.h"
#include "support/demo_home.h"
#include "support/test_paths.h"
#include "support/tmux_session.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;
using testing::kPatience;
using testing::shellWord;
using testing::TmuxSession;

using SetupSession = testing::DemoHomeTest;

TEST_F(SetupSession, ChangesAreSavedAndReadAtTheNextStart) {
    const std::string setup_key = testing::hotkeyOf(strings[3]);
    const std::string quit_key = testing::hotkeyOf(strings[4]);
    const std::string yes_key = testing::hotkeyOf(strings[6]);
    ASSERT_FALSE(setup_key.empty());
    const std::string work = (home.path() / "NEWWORK").string();
    // The editor: a script that notes how it was called and adds a line.
    const fs::path editor = home.path() / "my-editor";
    const fs::path ran = home.path() / "editor-ran";
    testing::writeFile(editor, "#!/bin/sh\necho \"$@\" > " + shellWord(ran.string()) +
                                   "\nprintf 'Typed in my editor.\\n' >> \"$2\"\n");
    fs::permissions(editor, fs::perms::owner_all);
    const std::string editor_cmd = editor.string() + " --wait";

    const std::string s = "cd " + shellWord(home.path().string()) + " && export ASAN_OPTIONS=detect_leaks=0 && " +
                          shellWord(program.string()) + "; echo finished; sleep 60";
    {
        TmuxSession t("sh -c " + shellWord(s));
        ASSERT_NO_FATAL_FAILURE(toMainMenu(t));
        t.keys(setup_key);
        ASSERT_TRUE(t.waitFor("Directories  Quit", kPatience)) << t.last();
        t.keys("Right Right Right Right Enter");  // Directories
        ASSERT_TRUE(t.waitFor("Work path", kPatience)) << t.last();
        t.keys("Down Down Down");
        t.type(work);
        t.keys("Escape");
        ASSERT_TRUE(t.waitFor("Create it? (Y/n)", kPatience)) << t.last();
        t.keys("y");
        ASSERT_TRUE(t.waitGone("Create it?", kPatience)) << t.last();
        t.keys("Left Enter");  // External
        ASSERT_TRUE(t.waitFor("Message editor", kPatience)) << t.last();
        t.type(editor_cmd);
        t.keys("Escape");
        ASSERT_TRUE(t.waitGone("Message editor", kPatience)) << t.last();
        t.keys("Escape");
        ASSERT_TRUE(t.waitFor("Save settings? (Y/n)", kPatience)) << t.last();
        t.keys("y");
        ASSERT_TRUE(t.waitFor(strings[0], kPatience)) << t.last();
        t.keys(quit_key);
        ASSERT_TRUE(t.waitFor(testing::withoutHotkeyMark(strings[6]), kPatience)) << t.last();
        t.keys(yes_key);
        ASSERT_TRUE(t.waitFor("finished", kPatience)) << t.last();
    }
    EXPECT_TRUE(fs::is_directory(work));
    frame::ConfigRecord saved;
    ASSERT_TRUE(frame::loadConfig((home.path() / "QlnDOS.CFG").string(), saved));
    EXPECT_EQ(fieldText(saved.work_dir), work + "/");
    EXPECT_EQ(fieldText(saved.editor_cmd), editor_cmd);

    TmuxSession t("sh -c " + shellWord(s));
    ASSERT_NO_FATAL_FAILURE(toMainMenu(t));
    t.keys(setup_key);
    ASSERT_TRUE(t.waitFor("Directories  Quit", kPatience)) << t.last();
    t.keys("Right Right Right Enter");
    ASSERT_TRUE(t.waitFor(editor_cmd.substr(0, 41), kPatience)) << t.last();
    t.keys("Escape");
    ASSERT_TRUE(t.waitGone("Message editor", kPatience)) << t.last();
    t.keys("Right Enter");
    // The form shows as much of a value as its field holds.
    ASSERT_TRUE(t.waitFor("Work path         : " + (work + "/").substr(0, 41), kPatience)) << t.last();
    t.keys("Escape");
    ASSERT_TRUE(t.waitGone("Work path", kPatience)) << t.last();
    t.keys("Escape");  // nothing changed: no question
    ASSERT_TRUE(t.waitFor(strings[0], kPatience)) << t.last();

    // The demo packet opens into the new Work path (the menu's bar is
    // still on Setup).
    t.keys("Up Up Enter");
    ASSERT_TRUE(t.waitFor(strings[9], kPatience)) << t.last();
    ASSERT_TRUE(t.waitFor("DEMOBBS  SU1", kPatience)) << t.last();
    const std::string pane = t.last();
    int wanted = -1;
    for (int r = 6; r <= 25 && wanted < 0; ++r)
        if (TmuxSession::cells(pane, r, 1, 80).find("DEMOBBS  SU1") != std::string::npos) wanted = r;
    ASSERT_GE(wanted, 6) << pane;
    for (int row = 6; row < wanted; ++row) t.keys("Down");
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor(strings[11], kPatience)) << t.last();
    bool unpacked = false;
    for (const fs::directory_entry& e : fs::directory_iterator(work))
        unpacked = unpacked || e.path().filename().string() == "DEMOBBS.INF" ||
                   e.path().filename().string() == "demobbs.inf";
    EXPECT_TRUE(unpacked);

    // A reply runs the new editor, with its argument and the work file.
    t.keys(testing::hotkeyOf(strings[12]));
    ASSERT_TRUE(t.waitFor(strings[89], kPatience)) << t.last();
    t.keys("Escape");
    ASSERT_TRUE(t.waitGone(strings[89], kPatience)) << t.last();
    ASSERT_TRUE(t.waitFor(strings[21], kPatience)) << t.last();
    t.keys("Enter");
    const std::regex title_scan("Msg# +From");
    ASSERT_TRUE(t.waitUntil([&](const std::string& p) { return std::regex_search(p, title_scan); }, kPatience))
        << t.last();
    t.keys("Enter");
    const std::regex message_view("Msg +: +1/3");
    ASSERT_TRUE(t.waitUntil([&](const std::string& p) { return std::regex_search(p, message_view); }, kPatience))
        << t.last();
    t.keys("R");
    ASSERT_TRUE(t.waitFor("Reply in", kPatience)) << t.last();
    t.keys("F10");
    ASSERT_TRUE(t.waitFor("Save the message", kPatience)) << t.last();
    EXPECT_EQ(testing::readFile(ran), "--wait MSGTEMP.TXT\n");
}

}  // namespace
}  // namespace quillon
