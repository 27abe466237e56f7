// The setup in a real terminal: from the main menu into the setup, a new
// message editor and Work path typed in, saved, the program left; the next
// start reads both back from the configuration file and shows them.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "frame/config_record.h"
#include "platform/fixed_text.h"
#include "support/demo_home.h"
#include "support/test_paths.h"
#include "support/tmux_session.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;
using testing::shellWord;
using testing::TmuxSession;

constexpr std::chrono::seconds kPatience{20};

using SetupSession = testing::DemoHomeTest;

TEST_F(SetupSession, ChangesAreSavedAndReadAtTheNextStart) {
    const std::string setup_key = testing::hotkeyOf(strings[3]);
    const std::string quit_key = testing::hotkeyOf(strings[4]);
    const std::string yes_key = testing::hotkeyOf(strings[6]);
    ASSERT_FALSE(setup_key.empty());
    const std::string work = (home.path() / "NEWWORK").string();

    const std::string s = "cd " + shellWord(home.path().string()) + " && export ASAN_OPTIONS=detect_leaks=0 && " +
                          shellWord(program.string()) + "; echo finished; sleep 60";
    {
        TmuxSession t("sh -c " + shellWord(s));
        ASSERT_TRUE(t.waitFor("Public beta version info", kPatience)) << t.last();
        t.keys("x");
        ASSERT_TRUE(t.waitFor(strings[0], kPatience)) << t.last();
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
        t.type("my-editor --wait");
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
    EXPECT_EQ(fieldText(saved.editor_cmd), "my-editor --wait");

    TmuxSession t("sh -c " + shellWord(s));
    ASSERT_TRUE(t.waitFor("Public beta version info", kPatience)) << t.last();
    t.keys("x");
    ASSERT_TRUE(t.waitFor(strings[0], kPatience)) << t.last();
    t.keys(setup_key);
    ASSERT_TRUE(t.waitFor("Directories  Quit", kPatience)) << t.last();
    t.keys("Right Right Right Enter");
    ASSERT_TRUE(t.waitFor("my-editor --wait", kPatience)) << t.last();
    t.keys("Escape");
    ASSERT_TRUE(t.waitGone("Message editor", kPatience)) << t.last();
    t.keys("Right Enter");
    // The form shows as much of a value as its field holds.
    ASSERT_TRUE(t.waitFor("Work path         : " + (work + "/").substr(0, 41), kPatience)) << t.last();
}

}  // namespace
}  // namespace quillon
