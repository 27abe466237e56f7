// The installer on the headless screen: counting the entry lines of an
// earlier installation's files, putting them aside, the directory prompt
// with its failure box, the real 7-Zip extraction and its failures, and the
// language question.

#include "installer/installer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/program_runner.h"
#include "support/scoped_state.h"
#include "support/screen_fixture.h"
#include "support/test_paths.h"

namespace quillon::installer {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::writeFile;

constexpr uint8_t kScanDown = 0x50;
constexpr uint8_t kScanEnd = 0x4F;

// n entry lines "7 1", with comments and blank lines between.
std::string entries(int n) {
    // Two lines that do not count come first, and two more before entries 0, 40, 80 and so on.
    // entries(120) thus has 2 + 6 + 120 = 128 lines, of which 120 count.
    std::string text = "; a comment\n\n";
    for (int i = 0; i < n; ++i) text += (i % 40 == 0 ? "   ; indented comment\n    \n" : "") + std::string("7 1\n");
    return text;
}

// Pins down what counts as an entry: a line of spaces and a line whose first character after
// spaces is ';' do not, while a tab is not skipped as a space is. "A\n\t\nB\n" therefore gives 3.
TEST(InstallerFiles, EntryLinesCount) {
    testing::TempDir dir;
    struct Case {
        const char* name;
        std::string text;
        int expected;
    };
    const Case cases[] = {
        {"comments and blanks", "; c\n\n  ; c\n   \nA\n  B\n", 2},
        {"a tab-only line counts", "A\n\t\nB\n", 3},
        {"CR LF ends", "A\r\n\r\n; c\r\nB\r\n", 2},
        {"no final line end", "A\nB", 2},
        {"empty file", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dir / "f.cfg", c.text);
        EXPECT_EQ(countEntryLines((dir / "f.cfg").string()), c.expected);
    }
    // -1 keeps a missing file apart from an empty one, which gives 0.
    EXPECT_EQ(countEntryLines((dir / "missing.cfg").string()), -1);
}

// The check compares the number of entries with the expected 120 and nothing else. Fewer and more
// are equally out of date, and only then is the file renamed.
TEST(InstallerFiles, AnOutOfDateFileGoesToBakReplacingAnOlderOne) {
    testing::TempDir dir;
    const std::string d = dir.path().string();
    EXPECT_EQ(checkInstalledFile(d, "colors.cfg", "colors.bak", 120), FileCheck::Missing);

    writeFile(dir / "colors.cfg", entries(120));
    EXPECT_EQ(checkInstalledFile(d, "colors.cfg", "colors.bak", 120), FileCheck::UpToDate);
    EXPECT_TRUE(fs::exists(dir / "colors.cfg"));

    for (int n : {119, 121}) {
        SCOPED_TRACE(n);
        // A backup already in place must be overwritten, not make the renaming fail.
        writeFile(dir / "colors.bak", "older");
        writeFile(dir / "colors.cfg", entries(n));
        EXPECT_EQ(checkInstalledFile(d, "colors.cfg", "colors.bak", 120), FileCheck::OutOfDate);
        EXPECT_FALSE(fs::exists(dir / "colors.cfg"));
        EXPECT_EQ(readFile(dir / "colors.bak"), entries(n));
    }
    // A tab-only line makes an otherwise correct file one entry too long.
    writeFile(dir / "colors.cfg", entries(119) + "\t\n");
    // 119 entries and the tab line make 120, so the file passes on its count alone; with 120
    // entries the same line makes 121.
    EXPECT_EQ(checkInstalledFile(d, "colors.cfg", "colors.bak", 120), FileCheck::UpToDate);
    writeFile(dir / "colors.cfg", entries(120) + "\t\n");
    EXPECT_EQ(checkInstalledFile(d, "colors.cfg", "colors.bak", 120), FileCheck::OutOfDate);
}

// HOME is set for this test so that the expansion has a known result. A '~' counts only as the
// first character.
TEST(InstallerFiles, TheTypedDirectory) {
    testing::ScopedEnv home("HOME", "/home/ann");
    EXPECT_EQ(installDirectoryOf("~/quillon/"), "/home/ann/quillon");
    EXPECT_EQ(installDirectoryOf("~/quillon"), "/home/ann/quillon");
    EXPECT_EQ(installDirectoryOf("~"), "/home/ann");
    // One trailing separator is taken off, not all of them, and the root directory keeps its only
    // one.
    EXPECT_EQ(installDirectoryOf("/opt/q//"), "/opt/q/");
    EXPECT_EQ(installDirectoryOf("/"), "/");
    EXPECT_EQ(installDirectoryOf("a~/b"), "a~/b");
}

// A run of the installer in a scratch directory that holds the archive,
// with the real 7-Zip program.
class InstallerRun : public ::testing::Test {
protected:
    // Builds a distribution archive with two language files and a colour file, whose entry counts,
    // 275 and 120, are the ones the installer regards as current. The tests then queue all their
    // keys before calling runInstaller(), so the keys must follow the prompts in exact order.
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and the test body does not run, so con being null in that
        // case does no harm.
        if (platform::findProgram("7z").empty()) GTEST_SKIP() << "7z is not installed";
        fs::create_directories(here);
        writeFile(content / "language.eng", entries(275));
        // The extra comment line makes this file differ from the English one in its bytes but not
        // in its count, so a test can tell which was installed.
        writeFile(content / "language.fin", "; suomi\n" + entries(275));
        writeFile(content / "colors.cfg", entries(120));
        makeArchive(here / "quillon.7z");
        con = &testing::resetRecordingScreen();
    }
    // Changes into the content directory first, so that the names in the archive are relative and
    // unpack straight into the target. For the same reason the archive path must be absolute.
    void makeArchive(const fs::path& archive) {
        const std::string command = "cd " + testing::shellWord(content.string()) + " && 7z a -bd -y " +
                                    testing::shellWord(archive.string()) + " . >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    // Rubs out what the field holds (the default at first), types the
    // directory and takes it.
    void typeDirectory(const fs::path& target) {
        // End puts the cursor behind the last character, then one backspace for each character
        // empties the field: 9 of them for "~/quillon". The carriage return accepts the new text.
        con->extended(kScanEnd).type(std::string(field_.size(), '\b') + target.string() + "\r");
        // After a refused directory the prompt comes back with the text typed before, so the next
        // call has to rub out that one.
        field_ = target.string();
    }
    // Searches from the newest screen backwards and returns a copy. An empty result means the text
    // was not shown, which some tests expect.
    std::string lastShotWith(const std::string& text) const {
        for (auto it = con->shots.rbegin(); it != con->shots.rend(); ++it)
            if (it->find(text) != std::string::npos) return *it;
        return {};
    }

    // Must stay declared before here and content, whose initialisers use it.
    testing::TempDir dir;
    fs::path here = dir / "dist";
    fs::path content = dir / "content";
    testing::RecordingConsole* con = nullptr;

private:
    // Has to match the length of the default the installer offers; with too few backspaces some of
    // it would stay in front of the typed path.
    std::string field_ = "~/quillon";
};

TEST_F(InstallerRun, FreshInstallThreeLevelsDeepInFinnish) {
    // The installer runs from the directory that holds the archive.
    testing::InDirectory in(here);
    const fs::path target = dir / "a" / "b" / "c";
    // A trailing separator is taken off; any key starts the unpacking;
    // Down and Enter choose Finnish.
    typeDirectory(target.string() + "/");
    EXPECT_EQ(installDirectoryOf(target.string() + "/"), target.string());
    con->type(" ").extended(kScanDown).type("\r");
    EXPECT_EQ(runInstaller(), 0);

    // The chosen language file is renamed to language.dat, so language.fin is gone while the one
    // not chosen stays.
    EXPECT_EQ(readFile(target / "language.dat"), "; suomi\n" + entries(275));
    EXPECT_TRUE(fs::exists(target / "language.eng"));
    EXPECT_FALSE(fs::exists(target / "language.fin"));
    EXPECT_EQ(readFile(target / "colors.cfg"), entries(120));

    // Nothing was there before: the log has only the first and the last line.
    const std::string shot = lastShotWith("Press any key to start unpacking files");
    ASSERT_FALSE(shot.empty());
    EXPECT_NE(testing::lineWith(shot, "■ Analyzing directory"), "");
    EXPECT_EQ(shot.find("colors.cfg file"), std::string::npos);
    EXPECT_EQ(shot.find("language.dat file"), std::string::npos);
    EXPECT_NE(testing::lineWith(shot, "Quillon Installation"), "");
    EXPECT_NE(testing::lineWith(shot, "Directory where to install Quillon:"), "");
    EXPECT_NE(testing::lineWith(shot, "Blue Wave, QWK, OMEN & Hippo v2 Compatible Offline Mail Reader"), "");
    const std::string question = lastShotWith("Language file to use?");
    EXPECT_NE(testing::lineWith(question, "English"), "");
    EXPECT_NE(testing::lineWith(question, "Finnish/Suomi"), "");
}

// Covers both outcomes of the check in one run: one file has the right number of entries and is
// kept, the other is one short and is replaced from the archive.
TEST_F(InstallerRun, AnUpToDateLanguageFileAsksNothingAndAnOldColourFileGoesAside) {
    testing::InDirectory in(here);
    const fs::path target = dir / "q";
    fs::create_directories(target);
    // "mine" is an entry too: 1 + 274 = 275, so the file counts as up to date although its content
    // is the user's own.
    writeFile(target / "language.dat", "mine\n" + entries(274));
    writeFile(target / "colors.cfg", entries(119));
    typeDirectory(target);
    con->type(" ");  // no more keys: a language question would run out of them
    EXPECT_EQ(runInstaller(), 0);
    EXPECT_EQ(readFile(target / "language.dat"), "mine\n" + entries(274));
    EXPECT_TRUE(fs::exists(target / "language.fin"));
    EXPECT_EQ(readFile(target / "colors.bak"), entries(119));
    // The old file was moved aside before unpacking, so this is the archive's copy with 120
    // entries.
    EXPECT_EQ(readFile(target / "colors.cfg"), entries(120));
    const std::string shot = lastShotWith("Press any key to start unpacking files");
    EXPECT_NE(testing::lineWith(shot, "■ colors.cfg file out of date, renaming to colors.bak"), "");
    EXPECT_NE(testing::lineWith(shot, "■ language.dat file ok."), "");
}

TEST_F(InstallerRun, ADirectoryThatCannotBeMadeAsksAgain) {
    testing::InDirectory in(here);
    writeFile(dir / "plain", "a file");
    // A parent that is a plain file makes creating the directory fail.
    typeDirectory(dir / "plain" / "sub");
    con->type(" ");  // the key the box waits for
    typeDirectory(dir / "good");
    // The space starts the unpacking and Enter takes the language offered first.
    con->type(" \r");
    EXPECT_EQ(runInstaller(), 0);
    EXPECT_NE(lastShotWith("Could not create directory! Try again."), "");
    EXPECT_TRUE(fs::exists(dir / "good" / "language.dat"));
}

TEST_F(InstallerRun, AMissingOrDamagedArchiveIsReportedAndNothingIsInstalled) {
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged" : "missing");
        // The 7-Zip signature followed by plain text: the file is found, but 7-Zip cannot unpack
        // it.
        if (damaged)
            writeFile(here / "quillon.7z", "7z\xBC\xAF\x27\x1C but then nothing useful");
        else
            fs::remove(here / "quillon.7z");
        testing::InDirectory in(here);
        const fs::path target = dir / (damaged ? "t2" : "t1");
        // Without this the second round could find a screen of the first.
        con->shots.clear();
        typeDirectory(target);
        con->type("  ");  // start, then the key of the failure box
        EXPECT_EQ(runInstaller(), 1);
        const std::string box = lastShotWith(damaged ? "Unpacking quillon.7z failed" : "was not found");
        EXPECT_NE(box, "");
        EXPECT_FALSE(fs::exists(target / "language.dat"));
        EXPECT_EQ(lastShotWith("Language file to use?"), "");
    }
}

}  // namespace
}  // namespace quillon::installer
