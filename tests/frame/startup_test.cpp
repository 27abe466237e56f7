/*
 * Runs whole program sessions in one process: a test queues its keys on a recording console, calls
 * runQuillon, which uses them up in order, and afterwards checks the exit status, the recorded
 * screens, the standard output text and the files left behind. Each test gets its own temporary
 * home as the current directory, with a language and a colour file in it. The menu's action slots,
 * the console and the environment are shared by the whole process, so the fixture sets them before
 * each test. Keys and actions must be in place before runQuillon is called, because it returns
 * only when the session is over.
 */
#include "frame/startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "frame/config_record.h"
#include "frame/main_menu.h"
#include "platform/data_files.h"
#include "platform/fixed_text.h"
#include "support/screen_fixture.h"
#include "support/start_files.h"
#include "support/test_paths.h"
#include "ui/screen.h"

namespace quillon::frame {
namespace {

using quillon::testing::RecordingConsole;
using quillon::testing::TempDir;
using quillon::testing::writeFile;

// Scan codes for keys without a character; they are queued with extended(), characters with
// type().
constexpr uint8_t kUp = 0x48, kDown = 0x50, kAltJ = 0x24;

// A language file whose strings the tests can recognise; the few strings
// the start-up screens use have real texts.
std::string languageText() {
    // The numbers are the strings' places in the language file. The tilde stands before an entry's
    // hot key and is not drawn: "~Setup" appears as "Setup" and is chosen with S.
    return quillon::testing::numberedLanguageText({
        {0, "Main menu"},
        {1, "~Open a mail packet"},
        {2, "Packet ~information"},
        {3, "~Setup"},
        {4, "~Quit Quillon"},
        {5, "Really quit?"},
        {6, "~Yes"},
        {7, "~No"},
        {210, "Type EXIT to return."},
        {214, "Packet not found!"},
    });
}

class StartupTest : public ::testing::Test {
protected:
    // The old directory is read before the change, since TearDown has to return to it.
    void SetUp() override {
        old_cwd_ = std::filesystem::current_path();
        std::filesystem::current_path(home_.path());
        writeFile(home_ / "LANGUAGE.DAT", languageText());
        // Each colour slot gets its own number as its attribute, so an attribute read back from
        // the screen tells which slot drew it.
        writeFile(home_ / "COLORS.CFG", quillon::testing::slotNumberColourText());
        // The fixture does not own the console. A test that resets the screen again must store the
        // new address here, or it would queue keys and read shots through the old one.
        con_ = &quillon::testing::resetRecordingScreen();
        mainMenuActions() = MainMenuActions{};
        // A command that ends at once with success, so a shell started by accident cannot wait for
        // input.
        setenv("COMSPEC", "/bin/true", 1);
        // Only the files of the test home count, whatever is installed.
        platform::setInstalledDataDirectory((home_ / "no-installed-data").string());
    }
    void TearDown() override {
        // The process must leave the temporary home before home_ is destroyed along with the
        // fixture.
        std::filesystem::current_path(old_cwd_);
        // The actions hold references to local variables of the test body, which are gone by now.
        mainMenuActions() = MainMenuActions{};
        unsetenv("COMSPEC");
        platform::setInstalledDataDirectory("");
    }
    // The screen of the last presentation that showed text.
    bool sawScreenWith(const std::string& text) const {
        // Searches all recorded screens, so text counts even if it was covered or erased later.
        for (const auto& shot : con_->shots)
            if (shot.find(text) != std::string::npos) return true;
        return false;
    }
    // Gives the first matching screen, or an empty string when there is none, so callers check for
    // empty before looking into it. The reference points into the console's list and must not be
    // used after a reset.
    const std::string& shotWith(const std::string& text) const {
        // Static because a reference to it is returned.
        static const std::string none;
        for (const auto& shot : con_->shots)
            if (shot.find(text) != std::string::npos) return shot;
        return none;
    }

    TempDir home_;
    std::filesystem::path old_cwd_;
    RecordingConsole* con_ = nullptr;
};

TEST_F(StartupTest, StartsWithNoticeShowsMenuAndQuits) {
    // Any key ends the notice; Escape asks to quit; Enter takes "yes".
    con_->type("x").type("\x1b").type("\r");
    EXPECT_EQ(runQuillon({}), 0);
    EXPECT_EQ(con_->stdoutText(), "Thanks for using Quillon/DOS!\n");
    EXPECT_EQ(con_->windowTitle(), "Quillon/DOS");
    // 25 rows with nothing but their line ends.
    EXPECT_EQ(quillon::testing::screenText(), std::string(25, '\n')) << "screen cleared at the end";

    const std::string& notice = shotWith("Public beta version info");
    ASSERT_FALSE(notice.empty());
    EXPECT_NE(notice.find("This is a public _beta_ version of Quillon."), std::string::npos);
    EXPECT_NE(notice.find("Please report all the bugs found to the author!"), std::string::npos);
    EXPECT_NE(notice.find("Compiled "), std::string::npos);

    const std::string& menu = shotWith("Main menu");
    // Compares all 25 rows exactly, date and clock included, so it holds only while the time shown
    // is fixed. As shotWith returns the first match, the menu must already be complete when its
    // title first appears.
    EXPECT_EQ(menu, R"(  12-22-26                     Quillon/DOS v0.60b                     10:00:00
▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒
▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒
▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒
▒▒▒▒▒▒▒┌───── Main menu ────┐▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒
▒▒▒▒▒▒▒│ Open a mail packet │▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒
▒▒▒▒▒▒▒│ Packet information │▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒
▒▒▒▒▒▒▒│ Setup              │▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒
▒▒▒▒▒▒▒│ Quit Quillon       │▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒
▒▒▒▒▒▒▒└────────────────────┘▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒
▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒
▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒
▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒
▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒
▒▒▒▒▒┌─────────────────────── Quillon/DOS v0.60b ───────────────────────┐▒▒▒▒▒▒▒
▒▒▒▒▒│                                                                  │▒▒▒▒▒▒▒
▒▒▒▒▒│   Blue Wave, QWK, OMEN & Hippo v2 Compatible Offline Mail Reader │▒▒▒▒▒▒▒
▒▒▒▒▒│                                                                  │▒▒▒▒▒▒▒
▒▒▒▒▒│                Your BBS mail, read at your own pace              │▒▒▒▒▒▒▒
▒▒▒▒▒│                                                                  │▒▒▒▒▒▒▒
▒▒▒▒▒└──────────────────────────────────────────────────────────────────┘▒▒▒▒▒▒▒
▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒
▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒
▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒
▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒
)");
    const std::string& quit = shotWith("Really quit?");
    EXPECT_NE(quit.find("▒▒┌─ Really quit? ─┐▒▒"), std::string::npos);
    // Entries are centred in 16 columns. "Yes" leaves 13 blanks, split 6 and 7 with the odd one on
    // the right; "No" leaves 7 on both sides.
    EXPECT_NE(quit.find("▒│      Yes       │▒"), std::string::npos);
    EXPECT_NE(quit.find("▒│       No       │▒"), std::string::npos);
}

// Drives the program to its main menu and returns there after each action.
TEST_F(StartupTest, MenuKeysMoveHighlightAndChooseEntries) {
    int lists = 0, infos = 0, setups = 0;
    // An entry chosen from the menu passes an empty name; a packet named on the command line
    // passes that name.
    mainMenuActions().packet_list = [&](const std::string& packet) {
        EXPECT_EQ(packet, "");
        ++lists;
    };
    mainMenuActions().packet_information = [&] { ++infos; };
    mainMenuActions().setup = [&] {
        ++setups;
        // The highlight moved to the chosen entry: row 8, columns 9..28 in slot 8.
        std::string bar;
        // Two hex digits for each of the 20 columns inside the menu frame.
        for (int col = 9; col <= 28; ++col) bar += "08";
        EXPECT_EQ(quillon::testing::screenAttributes(8, 9, 28), bar);
    };
    con_->type("x");                      // ends the notice
    // A hot key also moves the highlight, here to entry 1, which is why a single Down then reaches
    // entry 2.
    con_->type("o");                      // hot key of entry 1, lower case
    con_->extended(kDown).type("\r");     // entry 2
    con_->type("S");                      // entry 3
    con_->extended(kUp).extended(kUp).extended(kUp).type("\r");  // wraps 3 -> 2 -> 1 -> 4
    con_->type("\r");                     // yes
    EXPECT_EQ(runQuillon({}), 0);
    // Exactly one call each also shows that the three Ups ended on entry 4 and not on an entry
    // with an action.
    EXPECT_EQ(lists, 1);
    EXPECT_EQ(infos, 1);
    EXPECT_EQ(setups, 1);
}

TEST_F(StartupTest, AnEntryWhoseSlotIsEmptySaysNotAvailableYet) {
    bool listed = false;
    mainMenuActions().packet_list = [&](const std::string&) { listed = true; };
    con_->type("x");          // ends the start-up notice
    con_->type("S");          // setup: nothing plugged in
    con_->type("k");          // ends the notice
    con_->type("\x1b").type("y");
    EXPECT_EQ(runQuillon({}), 0);
    EXPECT_TRUE(sawScreenWith("Not available yet"));
    EXPECT_FALSE(listed);
    // All five keys were used, so the notice took the "k" and the menu got the Escape.
    EXPECT_EQ(con_->keysLeft(), 0u);
    // The menu is back under the notice.
    EXPECT_EQ(con_->shots.back().find("Not available yet"), std::string::npos);
}

TEST_F(StartupTest, NoInQuitQuestionKeepsEntryFourHighlighted) {
    bool listed = false;
    mainMenuActions().packet_list = [&](const std::string&) { listed = true; };
    con_->type("x").type("\x1b");
    con_->extended(kDown).type("\r");  // "no"
    con_->type("\r");                  // Enter chooses the highlighted entry: quit again
    con_->type("y");                   // the hot key of "yes"
    EXPECT_EQ(runQuillon({}), 0);
    // Had the highlight gone back to entry 1, the second Enter would have called this action.
    EXPECT_FALSE(listed);
    int questions = 0;
    bool showing = false;
    // The question can stay up over several screens, so only a change from absent to present
    // counts: absent, shown, shown, absent, shown gives 2.
    for (const auto& shot : con_->shots) {
        const bool now = shot.find("Really quit?") != std::string::npos;
        if (now && !showing) ++questions;
        showing = now;
    }
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(con_->stdoutText(), "Thanks for using Quillon/DOS!\n");
}

TEST_F(StartupTest, AltJRunsTheCommandInterpreterAndComesBack) {
    // The script writes to its current directory, so finding the file in the home proves both that
    // the shell ran and where.
    writeFile(home_ / "shell.sh", "#!/bin/sh\npwd > shell-ran\n");
    std::filesystem::permissions(home_ / "shell.sh", std::filesystem::perms::owner_all);
    setenv("COMSPEC", (home_ / "shell.sh").c_str(), 1);
    // The Escape and Enter after Alt-J work only if the menu takes keys again once the shell has
    // ended.
    con_->type("x").extended(kAltJ).type("\x1b").type("\r");
    EXPECT_EQ(runQuillon({}), 0);
    ASSERT_TRUE(std::filesystem::exists(home_ / "shell-ran"));
    EXPECT_TRUE(sawScreenWith("Type EXIT to return."));
    // The hint goes to standard output as well as to the screen, ahead of the farewell.
    EXPECT_EQ(con_->stdoutText(), "Type EXIT to return.\nThanks for using Quillon/DOS!\n");
    EXPECT_GE(con_->suspendCount(), 1);
    EXPECT_EQ(std::filesystem::current_path(), home_.path());
}

TEST_F(StartupTest, HelpScreenEndsWithStatusZero) {
    struct Case {
        std::vector<std::string> args;
    };
    // An unknown switch, a question mark, and a name with nine characters before the dot, one more
    // than a DOS name allows.
    const Case cases[] = {{{"/x"}}, {{"-?"}}, {{"ABCDEFGHI.123"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        // A fresh console for each case, so screens and output of the previous one cannot satisfy
        // the checks.
        con_ = &quillon::testing::resetRecordingScreen();
        con_->type("k");
        EXPECT_EQ(runQuillon(c.args), 0);
        const std::string& help = shotWith("Command line help");
        ASSERT_FALSE(help.empty());
        EXPECT_NE(help.find("QUILLON.EXE [/v] [/c<fname>] [packet.000]"), std::string::npos);
        EXPECT_NE(help.find("│ packet.000 : You can immediately open mail packet by entering"),
                  std::string::npos);
        EXPECT_NE(help.find("│ /c : Read configuration from file <fname> instead of the"),
                  std::string::npos);
        EXPECT_EQ(con_->stdoutText(), "") << "no farewell after the help screen";
    }
}

TEST_F(StartupTest, MissingStartFilesEndWithStatusOne) {
    for (const char* missing : {"COLORS.CFG", "LANGUAGE.DAT"}) {
        SCOPED_TRACE(missing);
        // Both files are written again because the previous pass removed one; exactly one is
        // missing each time.
        writeFile(home_ / "LANGUAGE.DAT", languageText());
        writeFile(home_ / "COLORS.CFG", quillon::testing::slotNumberColourText());
        std::filesystem::remove(home_ / missing);
        con_ = &quillon::testing::resetRecordingScreen();
        con_->type("k");
        // This failure leaves runQuillon as an exception carrying the status, not as a return
        // value, so a normal return fails the test.
        try {
            runQuillon({});
            ADD_FAILURE() << "the program went on";
        } catch (const platform::ProgramExit& e) {
            EXPECT_EQ(e.status, 1);
        }
        EXPECT_TRUE(sawScreenWith(missing));
    }
}

TEST_F(StartupTest, CommandLinePacketMissingShowsNoticeAndEnds) {
    bool listed = false;
    mainMenuActions().packet_list = [&](const std::string&) { listed = true; };
    // The "x" ends the start-up notice; after it only a pause is queued, no second key.
    con_->type("x").pause(5000);
    EXPECT_EQ(runQuillon({"MYBBS.001"}), 1);  // a failure
    EXPECT_FALSE(listed);
    const std::string& box = shotWith("Packet not found!");
    ASSERT_FALSE(box.empty());
    EXPECT_NE(box.find(" MYBBS.001 "), std::string::npos);
    EXPECT_FALSE(sawScreenWith("Main menu"));
}

TEST_F(StartupTest, CommandLinePacketOpensAtOnceAndLeavingEnds) {
    std::string opened;
    mainMenuActions().packet_list = [&](const std::string& packet) { opened = packet; };
    // The file name is in lower case and the argument in upper case: the search in DOWNLOAD must
    // ignore case, while the action gets the name as typed.
    writeFile(home_ / "DOWNLOAD" / "mybbs.001", "x");
    // No keys for a quit question are queued, since leaving the packet list ends the program
    // directly.
    con_->type("x");
    EXPECT_EQ(runQuillon({"MYBBS.001"}), 0);
    EXPECT_EQ(opened, "MYBBS.001");
    EXPECT_FALSE(sawScreenWith("Main menu"));
    EXPECT_FALSE(sawScreenWith("Really quit?"));
    EXPECT_EQ(con_->stdoutText(), "Thanks for using Quillon/DOS!\n");
}

TEST_F(StartupTest, OtherConfigurationFileAndDirectoriesCreated) {
    ConfigRecord cfg;
    // Defaults first, so that every setting not changed below is valid, including the directories
    // checked at the end.
    setConfigDefaults(cfg);
    cfg.saver_seconds = 77;
    setFieldText(cfg.work_dir, (home_ / "MYWORK").string());
    // The configuration file is the record's raw bytes, so the layout of ConfigRecord is also the
    // file format.
    writeFile(home_ / "OTHER.CFG", std::string(reinterpret_cast<const char*>(&cfg), sizeof cfg));
    con_->type("x").type("\x1b").type("\r");
    EXPECT_EQ(runQuillon({"/cOTHER.CFG"}), 0);
    // A value that reaches the screen settings only if the named file was read.
    EXPECT_EQ(ui::screen().saver_seconds, 77);
    EXPECT_TRUE(std::filesystem::is_directory(home_ / "MYWORK"));
    // These names come from the defaults and are created below the current directory, while MYWORK
    // was given as a full path.
    for (const char* dir : {"DATA", "DOWNLOAD", "UPLOAD", "REPLY", "PACKETS", "OLDPKTS"})
        EXPECT_TRUE(std::filesystem::is_directory(home_ / dir)) << dir;
}

}  // namespace
}  // namespace quillon::frame
