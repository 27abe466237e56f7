// "Display archiver output" in a real terminal: while the archiver runs the
// terminal shows its normal screen, and the text of the box the reader's
// screen holds ("Unpacking ...") stands there as a line of its own above
// what the archiver prints.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "frame/config_record.h"
#include "platform/fixed_text.h"
#include "support/demo_home.h"
#include "support/test_paths.h"
#include "support/tmux_session.h"
#include "ui/language_strings.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;
using testing::kPatience;
using testing::shellWord;
using testing::TmuxSession;

using ArchiverOutput = testing::DemoHomeTest;

TEST_F(ArchiverOutput, TheBoxTextComesBeforeTheArchiversOutput) {

    // An unzip that says something and waits for the test before it works.
    const fs::path unpacker = home / "unpack.sh";
    testing::writeFile(unpacker, "#!/bin/sh\necho 'the archiver speaks'\nwhile [ ! -f " +
                                     shellWord((home / "go").string()) +
                                     " ]; do sleep 0.05; done\nexec unzip -o -j \"$@\"\n");
    fs::permissions(unpacker, fs::perms::owner_all);
    frame::ConfigRecord cfg = testing::demoConfig(home.path());
    cfg.display_flags |= frame::DF_ARCHIVER_OUTPUT;
    setFieldText(cfg.zip_unpack_cmd, unpacker.string());
    testing::writeDemoConfig(home.path(), cfg);

    const std::string s = "cd " + shellWord(home.path().string()) + " && ASAN_OPTIONS=detect_leaks=0 " +
                          shellWord(program.string()) + " DEMOBBS.SU1; echo finished; sleep 60";
    TmuxSession t("sh -c " + shellWord(s));
    ASSERT_TRUE(t.waitFor("Public beta version info", kPatience)) << t.last();
    t.keys("x");
    ASSERT_TRUE(t.waitFor("the archiver speaks", kPatience)) << t.last();
    const std::string pane = t.last();
    const size_t box_text = pane.find(strings[kLangUnpacking]);
    ASSERT_NE(box_text, std::string::npos) << pane;
    EXPECT_LT(box_text, pane.find("the archiver speaks")) << pane;
    // Its own line: nothing else on it.
    const size_t line_start = pane.rfind('\n', box_text) + 1;
    EXPECT_EQ(pane.substr(line_start, pane.find('\n', box_text) - line_start),
              strings[kLangUnpacking]) << pane;

    testing::writeFile(home / "go", "go");
    ASSERT_TRUE(t.waitFor(strings[kLangPacketMenuTitle], kPatience)) << t.last();  // the packet menu
    EXPECT_TRUE(t.waitFor("The Demo Board", kPatience)) << t.last();
}

}  // namespace
}  // namespace quillon
