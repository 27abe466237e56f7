/*
 * Follows the screen size through a program run: choosing the configured mode entry at start-up,
 * keeping it across child programs and shells, and going back to the start mode at the end. The
 * configuration supplies an entry number and a table, applyConfiguredVideoMode turns them into a
 * size or sets keep_video_mode, and the later steps consult that flag. Configuration, frame state
 * and screen are global, so the fixture resets them around each test. Tests that call startUp
 * write the start files first and finish with endProgram.
 */
#include "frame/configured_video_mode.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/config_record.h"
#include "frame/frame_state.h"
#include "frame/main_menu.h"
#include "frame/programs.h"
#include "frame/startup.h"
#include "platform/data_files.h"
#include "platform/dos_files.h"
#include "support/screen_fixture.h"
#include "support/start_files.h"
#include "support/test_paths.h"
#include "ui/screen.h"

namespace quillon::frame {
namespace {

using quillon::testing::TempDir;
using quillon::testing::writeFile;

// Gives every test an empty home directory as both current and start directory. Tests share the
// process, so whatever SetUp changes has to be undone in TearDown, which also runs after a fatal
// assertion.
class VideoModeTest : public quillon::testing::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        old_cwd_ = std::filesystem::current_path();
        std::filesystem::current_path(home_.path());
        platform::setStartDirectory(home_.path().string());
        // Names a directory that is never created, so the start files have to come from the home
        // directory.
        platform::setInstalledDataDirectory((home_ / "no-installed-data").string());
        // Must follow the change of directory, because the default paths are built from the
        // current one.
        setConfigDefaults();
        frameState() = FrameState{};
    }
    void TearDown() override {
        // The home directory is deleted with the fixture object, after TearDown, so the process
        // has to leave it here.
        std::filesystem::current_path(old_cwd_);
        platform::setInstalledDataDirectory("");
        unsetenv("COMSPEC");
        setConfigDefaults();
        frameState() = FrameState{};
        ScreenTest::TearDown();
    }
    // The start files and a configuration that selects mode entry `mode`.
    void writeStartFiles(int mode) {
        writeFile(home_ / "LANGUAGE.DAT", quillon::testing::numberedLanguageText());
        writeFile(home_ / "COLORS.CFG", quillon::testing::slotNumberColourText());
        // A local record is used because startUp is meant to take its settings from the file, not
        // from the global record.
        ConfigRecord cfg;
        setConfigDefaults(cfg);
        cfg.video_mode = static_cast<uint8_t>(mode);
        // The raw image is written without saveConfig, so the paths get no separators and the
        // saved marker stays 0.
        writeFile(home_ / "QlnDOS.CFG", std::string(reinterpret_cast<const char*>(&cfg), sizeof cfg));
    }
    static int width() { return ui::screen().screen_width(); }
    static int height() { return ui::screen().screen_height(); }

    TempDir home_;
    std::filesystem::path old_cwd_;
};

TEST_F(VideoModeTest, ConfiguredEntryGivesTheScreenSizeOrIsKeptAsWithV) {
    struct Case {
        const char* name;
        int video_mode;
        VideoModeEntry entry;  // written over the selected entry; columns 0 keeps the default
        int columns, rows;
        bool keep;
    };
    const Case cases[] = {
        {"plain mode 3", 1, {}, 80, 25, false},
        {"50 lines", 2, {}, 80, 50, false},
        {"VESA 132 x 43", 4, {}, 132, 43, false},
        {"VESA 132 x 60", 5, {}, 132, 60, false},
        {"AX 0", 3, {100, 40, 0x0000, 0}, 80, 25, true},
        {"AX 1", 3, {100, 40, 0x0001, 0}, 80, 25, true},
        {"79 columns", 3, {79, 40, 0x4F02, 0x0108}, 80, 25, true},
        {"exactly 80 columns, AX 2", 3, {80, 30, 0x0002, 0}, 80, 30, false},
        {"entry number outside 1..5 takes entry 1", 9, {}, 80, 25, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setConfigDefaults();
        config().video_mode = static_cast<uint8_t>(c.video_mode);
        // The test for columns also guards the index: the case with entry number 9 has no entry of
        // its own, and writing to index 8 would go past the five entries.
        if (c.entry.columns != 0) config().video_modes[c.video_mode - 1] = c.entry;
        frameState().keep_video_mode = false;
        // Every round starts at 80 x 25, so a rejected entry shows as an unchanged size, and the
        // same size is expected after the restore. The flag is cleared just before, because a
        // rejected entry in an earlier round leaves it set.
        ui::setScreenSize(80, 25);
        applyConfiguredVideoMode();
        EXPECT_EQ(width(), c.columns);
        EXPECT_EQ(height(), c.rows);
        EXPECT_EQ(frameState().keep_video_mode, c.keep);
        restoreStartVideoMode();
        EXPECT_EQ(width(), 80);
        EXPECT_EQ(height(), 25);
    }
}

// Coordinates start at 1, so cell 80, 50 is the last one of the new mode. Masking with 0xFF keeps
// the character and drops the colour.
TEST_F(VideoModeTest, StartUpAppliesTheModeAndTheEndPutsTheStartModeBack) {
    writeStartFiles(2);
    ASSERT_TRUE(startUp({}, false));
    EXPECT_FALSE(frameState().keep_video_mode);
    EXPECT_EQ(width(), 80);
    EXPECT_EQ(height(), 50);
    // The desktop covers the whole configured screen.
    EXPECT_EQ(ui::cellAt(80, 50) & 0xFF, 0xB1);
    endProgram(false);
    EXPECT_EQ(width(), 80);
    EXPECT_EQ(height(), 25);
}

// With a terminal of 120 x 40, entry 1 and /v both adopt that size and go on following it. Any
// other usable entry fixes the size and stops the following, even where it is smaller than the
// terminal.
TEST_F(VideoModeTest, TheDefaultModeTakesTheTerminalsSizeAndFollowsIt) {
    struct Case {
        const char* name;
        int mode;
        std::vector<std::string> args;
        int columns, rows;
        bool follows;
    };
    const Case cases[] = {
        {"default entry", 1, {}, 120, 40, true},
        {"50 lines", 2, {}, 80, 50, false},
        {"VESA 132 x 60", 5, {}, 132, 60, false},
        {"/v", 5, {"/v"}, 120, 40, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The terminal size must be set before startUp, which picks the screen size from it.
        quillon::testing::resetHeadlessScreen().setTerminalSize(120, 40);
        writeStartFiles(c.mode);
        ASSERT_TRUE(startUp(c.args, false));
        EXPECT_EQ(width(), c.columns);
        EXPECT_EQ(height(), c.rows);
        EXPECT_EQ(ui::followsTerminal(), c.follows);
        // The desktop fills the model; the top line is centred on its width.
        EXPECT_EQ(ui::cellAt(c.columns, c.rows) & 0xFF, 0xB1);
        // The title is 20 characters wide: on 120 columns it starts at (120 - 20) / 2 + 1 = 51, on
        // 132 at 57. The substr call counts from 0, hence top - 1.
        const int top = (c.columns - 20) / 2 + 1;
        EXPECT_EQ(quillon::testing::screenRows(1, 1).substr(top - 1, 20), " Quillon/DOS v0.60b ");
        endProgram(false);
    }
}

TEST_F(VideoModeTest, TheMainMenuIsDrawnAgainWhenTheTerminalIsResized) {
    auto& con = quillon::testing::resetHeadlessScreen();
    con.setTerminalSize(100, 30);
    writeStartFiles(1);
    con.type("x");  // past the start-up notice
    ASSERT_TRUE(startUp({}, true));
    ASSERT_EQ(width(), 100);
    // In the main menu the terminal grows; then Escape and yes to quit.
    con.resizeTo(132, 50).key(27).key(13);
    // The resize is queued ahead of the keys, so the menu has to redraw at the new size before it
    // handles Escape. The queued Enter confirms quitting and lets the call return.
    runMainMenu();
    EXPECT_EQ(width(), 132);
    EXPECT_EQ(height(), 50);
    const std::string screen = quillon::testing::screenText();
    // The desktop to the last cell, the banner centred on 132 columns
    // (window from 66 - 34 to 66 + 33), the menu window at its place.
    EXPECT_EQ(ui::cellAt(132, 50) & 0xFF, 0xB1);
    // Offset 56 is (132 - 20) / 2, the centred position for the new width; at the old width of 100
    // it would have been 40.
    EXPECT_EQ(quillon::testing::screenRows(1, 1).substr(56, 20), " Quillon/DOS v0.60b ");
    EXPECT_EQ(ui::cellAt(32, 15) & 0xFF, 0xDA);
    EXPECT_EQ(ui::cellAt(99, 21) & 0xFF, 0xD9);
    EXPECT_EQ(ui::cellAt(8, 5) & 0xFF, 0xDA);
    EXPECT_NE(screen.find("String 1"), std::string::npos) << screen;
    endProgram(false);
}

// Entry 5 would give 132 x 60, so a size of 80 x 25 shows that the option overrides it. Slash and
// dash are both accepted, as are both letter cases.
TEST_F(VideoModeTest, WithVTheStartModeStaysAndIsNotTouchedAtTheEnd) {
    for (const char* option : {"/v", "-V"}) {
        SCOPED_TRACE(option);
        writeStartFiles(5);
        ASSERT_TRUE(startUp({option}, false));
        EXPECT_TRUE(frameState().keep_video_mode);
        EXPECT_EQ(width(), 80);
        EXPECT_EQ(height(), 25);
        // A screen of another size at the end stays as it is.
        ui::setScreenSize(80, 30);
        // The height must remain 30. Going back to the start mode here would make it 25.
        endProgram(false);
        EXPECT_EQ(height(), 30);
        ui::setScreenSize(80, 25);
    }
}

TEST_F(VideoModeTest, UnusableConfiguredModeAtStartUpActsAsV) {
    writeStartFiles(3);
    ConfigRecord cfg;
    setConfigDefaults(cfg);
    cfg.video_mode = 3;
    // The size of 132 x 60 is acceptable, so the AX value of 1 is the only reason to reject the
    // entry. The file written next replaces the one from writeStartFiles, whose entry 3 was
    // usable.
    cfg.video_modes[2] = VideoModeEntry{132, 60, 0x0001, 0};
    writeFile(home_ / "QlnDOS.CFG", std::string(reinterpret_cast<const char*>(&cfg), sizeof cfg));
    ASSERT_TRUE(startUp({}, false));
    EXPECT_TRUE(frameState().keep_video_mode);
    EXPECT_EQ(width(), 80);
    EXPECT_EQ(height(), 25);
    endProgram(false);
}

// A child may leave the screen in another mode: the configured one is set
// again afterwards, unless the start mode is kept.
TEST_F(VideoModeTest, RunProgramSetsTheConfiguredModeAgain) {
    struct Case {
        bool keep;
        int rows_after;
    };
    for (const Case& c : {Case{false, 50}, Case{true, 25}}) {
        SCOPED_TRACE(c.keep ? "kept start mode" : "configured mode");
        config().video_mode = 2;
        frameState().keep_video_mode = c.keep;
        // Stands for a screen that is not in the configured mode when the child ends. With the
        // flag clear it must come back with 50 rows; with the flag set it stays at 25.
        ui::setScreenSize(80, 25);
        ui::setCursorShape(6, 7);
        EXPECT_EQ(runProgram("true", ""), 0);
        EXPECT_EQ(width(), 80);
        EXPECT_EQ(height(), c.rows_after);
        uint8_t start = 0, end = 0;
        // Setting a mode can reset the cursor, so its shape has to be put back as well.
        ui::getCursorShape(start, end);
        EXPECT_EQ(start, 6);
        EXPECT_EQ(end, 7);
    }
}

TEST_F(VideoModeTest, ShellLeavesModeScreenAndDirectoryAsBefore) {
    // Creating a directory proves that the script ran and that it started in the home directory.
    // Its cd affects only the child process.
    writeFile(home_ / "shell.sh", "#!/bin/sh\nmkdir -p elsewhere\ncd elsewhere\n");
    std::filesystem::permissions(home_ / "shell.sh", std::filesystem::perms::owner_all);
    setenv("COMSPEC", (home_ / "shell.sh").c_str(), 1);
    config().video_mode = 2;
    applyConfiguredVideoMode();
    ASSERT_EQ(height(), 50);
    ui::screen().idle_enabled = false;  // no clock drawn over the restored screen
    // The whole screen gets visible content, so a cell that is not restored differs from the text
    // saved below.
    ui::fillRectWith(1, 1, 80, 50, 0xB1, 0x17);
    ui::putString(3, 49, "before the shell", 0x1F);
    ui::gotoXY(4, 40);
    const std::string before = quillon::testing::screenText();
    dosShell();
    EXPECT_EQ(width(), 80);
    EXPECT_EQ(height(), 50);
    // Comparing inside EXPECT_TRUE prints the short message on failure and not two complete
    // screens.
    EXPECT_TRUE(quillon::testing::screenText() == before) << "the screen is restored";
    int col = 0, row = 0;
    ui::getCursorPosition(col, row);
    EXPECT_EQ(col, 4);
    EXPECT_EQ(row, 40);
    EXPECT_TRUE(std::filesystem::is_directory(home_ / "elsewhere")) << "the shell ran";
    EXPECT_EQ(std::filesystem::current_path(), home_.path());
}

}  // namespace
}  // namespace quillon::frame
