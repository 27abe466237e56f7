/*
 * Checks the path helpers that add a separator, look for a directory and create missing parts, and
 * the dialog that asks before creating. Paths may use either slash, a drive prefix and any letter
 * case, and they are resolved against what already exists on disk. askCreatePath shows the path,
 * waits for an answer, calls for creation on yes and returns true only if that succeeded. The
 * dialog tests queue their keys beforehand and then compare the captured screens, the restored
 * screen and the number of keys left.
 */
#include "frame/directories.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/fixed_text.h"
#include "platform/headless_console.h"
#include "support/screen_fixture.h"
#include "support/scoped_state.h"
#include "support/test_paths.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::frame {
namespace {

namespace fs = std::filesystem;
using testing::InDirectory;
using testing::TempDir;
using testing::writeFile;

TEST(AddBackslash, AppendsOnlyWhenMissing) {
    struct Case {
        std::string in, out;
    };
    // Either slash at the end counts as a separator, but the one added is "/". The empty text
    // stays empty, because adding one would turn "no directory" into the root.
    const Case cases[] = {
        {"", ""}, {"/a", "/a/"}, {"/a/", "/a/"}, {"C:\\MAIL\\", "C:\\MAIL\\"}, {"WORK", "WORK/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        std::string s = c.in;
        addBackslash(s);
        EXPECT_EQ(s, c.out);
        char field[16];
        // The same cases run through the fixed-size field version, which has to give the same
        // results as the string version.
        setFieldText(field, c.in);
        addBackslash(field);
        EXPECT_EQ(fieldText(field), c.out);
    }
}

TEST(DirectoryExists, FindsDirectoriesOnly) {
    TempDir dir;
    fs::create_directories(dir / "Sub" / "Deeper");
    writeFile(dir / "file.txt", "x");
    struct Case {
        std::string path;
        bool exists;
    };
    // Trailing separators of both kinds are ignored and names match in any case. A regular file
    // gives false although the name exists.
    const Case cases[] = {
        {(dir / "Sub").string(), true},
        {(dir / "Sub").string() + "/", true},
        {(dir / "SUB" / "deeper").string(), true},  // any case
        {(dir / "Sub").string() + "\\Deeper\\", true},
        {(dir / "Sub" / "Deeper").string(), true},  // empty directory
        {(dir / "file.txt").string(), false},
        {(dir / "missing").string(), false},
        {"", true},  // the root
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(directoryExists(c.path), c.exists);
    }
}

TEST(CreatePath, CreatesEveryMissingPartOfAnAbsolutePath) {
    TempDir dir;
    fs::create_directory(dir / "A");
    // One part exists and two are missing, so the call must pass over A and then create B before
    // C. The final backslash must not count as another, empty part.
    const std::string target = (dir / "A" / "B" / "C").string() + "\\";
    EXPECT_TRUE(createPath(target));
    EXPECT_TRUE(fs::is_directory(dir / "A" / "B" / "C"));
    // Running again changes nothing and still succeeds.
    EXPECT_TRUE(createPath(target));
}

TEST(CreatePath, BackslashesAndDrivePrefix) {
    TempDir dir;
    // Gives a path such as C:/dir\MAIL\WORK. The drive prefix is dropped and the two kinds of
    // slash are treated alike.
    std::string dos = "C:" + dir.path().string() + "\\MAIL\\WORK";
    EXPECT_TRUE(createPath(dos));
    EXPECT_TRUE(fs::is_directory(dir / "MAIL" / "WORK"));
}

TEST(CreatePath, RelativePathIsBelowTheCurrentDirectory) {
    TempDir dir;
    InDirectory in(dir.path());
    EXPECT_TRUE(createPath("WORK\\TMP"));
    EXPECT_TRUE(fs::is_directory(dir / "WORK" / "TMP"));
    // Only "more" is new here. The existing WORK and TMP are used in their own spelling, so no
    // second tree in lower case appears beside them.
    EXPECT_TRUE(createPath("work/tmp/more/"));  // existing part in another case
    EXPECT_TRUE(fs::is_directory(dir / "WORK" / "TMP" / "more"));
    EXPECT_FALSE(fs::exists(dir / "work"));
}

TEST(CreatePath, FailsWhenAFileIsInTheWay) {
    TempDir dir;
    writeFile(dir / "plain", "x");
    EXPECT_FALSE(createPath((dir / "plain" / "sub").string()));
    EXPECT_TRUE(fs::is_regular_file(dir / "plain"));
}

class AskCreatePath : public testing::ScreenTest {
protected:
    // Replaces the screen, so a test must call it before drawing or queuing keys. The console it
    // returns keeps copies of the screen that can be examined after the dialog has closed.
    testing::ShotConsole& shots() { return testing::resetShotScreen(); }
};

TEST_F(AskCreatePath, ShowsThePathAndCreatesOnYes) {
    testing::ShotConsole& c = shots();
    TempDir dir;
    c.type("x").type("y");  // an ignored key first
    ui::putString(1, 3, "underneath", 7);
    const std::string before = testing::screenText();
    bool created = false;
    {
        // The directory change lasts only for the call, since the path is relative to it; the
        // checks below use absolute paths.
        InDirectory in(dir.path());
        // A relative path keeps the snapshot independent of the temp name.
        created = askCreatePath("quillon-x/NEW");
    }
    EXPECT_TRUE(created);
    EXPECT_TRUE(fs::is_directory(dir / "quillon-x" / "NEW"));
    EXPECT_EQ(testing::screenText(), before);
    // Both keys were read: the "x" was skipped without being taken as an answer, and nothing was
    // read after the "y".
    EXPECT_EQ(c.keysLeft(), 0u);
    EXPECT_EQ(testing::dumpLines(c.first_text, 4, 12), R"(
    ┌─────────────────────────── Path not found ───────────────────────────┐
    │                                                                      │
    │                            quillon-x/NEW                             │
    │                                                                      │
    │                           Create it? (Y/n)                           │
    │                                                                      │
    └──────────────────────────────────────────────────────────────────────┘

)");
}

TEST_F(AskCreatePath, ColoursComeFromTheDialogSlots) {
    testing::ShotConsole& c = shots();  // slot n has attribute n
    c.type("n");
    EXPECT_FALSE(askCreatePath("/nowhere-quillon"));
    const std::string attrs = testing::dumpLines(c.first_attributes, 5, 9);
    // A dumped row has two hex digits for each of 80 cells and a newline, 161 characters in all.
    // Row 7 therefore starts at 2 * 161 = 322, and column 33 lies at offset 64 within it.
    auto row = [&](int n) { return attrs.substr((n - 5) * 161, 160); };
    auto cell = [&](int n, int col) { return row(n).substr(2 * (col - 1), 2); };
    // Frame and body in slot 35 (0x23), title in 36 (0x24).
    EXPECT_EQ(cell(5, 5), "23");
    EXPECT_EQ(cell(5, 33), "24");
    EXPECT_EQ(cell(6, 40), "23");
    // The path (16 characters from column 33) in slot 37 (0x25), the
    // question (16 characters from column 33) in slot 38 (0x26).
    EXPECT_EQ(cell(7, 32), "23");
    EXPECT_EQ(row(7).substr(2 * 32, 32), "25252525252525252525252525252525");
    EXPECT_EQ(cell(7, 49), "23");
    EXPECT_EQ(row(9).substr(2 * 32, 32), "26262626262626262626262626262626");
}

TEST_F(AskCreatePath, KeysThatAnswer) {
    struct Case {
        const char* keys;
        bool answer;
        bool created;
    };
    // Enter means yes, as the capital Y in the prompt suggests. In the last case Escape, q and the
    // space are all passed over until n answers, so Escape does not cancel. The hex escape ends
    // before q, which is not a hex digit.
    const Case cases[] = {
        {"\r", true, true}, {"Y", true, true}, {"y", true, true},
        {"n", false, false}, {"N", false, false}, {"\x1bq n", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        auto& k = testing::resetHeadlessScreen();
        ui::screen().idle_enabled = false;
        // A new directory for each round, so that D never exists before the question is asked.
        TempDir dir;
        k.type(c.keys);
        EXPECT_EQ(askCreatePath((dir / "D").string()), c.answer);
        EXPECT_EQ(fs::is_directory(dir / "D"), c.created);
        EXPECT_EQ(k.keysLeft(), 0u);
    }
}

TEST_F(AskCreatePath, FailureShowsASecondBoxAndAnswersNo) {
    testing::ShotConsole& c = shots();
    TempDir dir;
    writeFile(dir / "file", "x");
    // The second key closes the error box, which waits for one of its own.
    c.type("y").extended(0x3B);
    const std::string before = testing::screenText();
    // Starts as true so that the false checked below can only come from the call.
    bool answer = true;
    {
        InDirectory in(dir.path());
        answer = askCreatePath("file/sub");
    }
    EXPECT_FALSE(answer);
    // Both boxes must be gone. The capture below shows that they were on the screen together, with
    // the error box under the question.
    EXPECT_EQ(testing::screenText(), before);
    EXPECT_EQ(c.keysLeft(), 0u);
    EXPECT_EQ(testing::dumpLines(c.last_text, 4, 18), R"(
    ┌─────────────────────────── Path not found ───────────────────────────┐
    │                                                                      │
    │                               file/sub                               │
    │                                                                      │
    │                           Create it? (Y/n)                           │
    │                                                                      │
    └──────────────────────────────────────────────────────────────────────┘

                          ┌─────────────────────────┐
                          │                         │
                          │  Could not create path! │
                          │                         │
                          └─────────────────────────┘

)");
}

TEST_F(AskCreatePath, LongPathIsCutToTheBox) {
    testing::ShotConsole& c = shots();
    // The path has 101 characters and the box shows the first 68, cut at the end. The frame then
    // occupies columns 5 and 76, with one blank on either side of the text.
    const std::string path = "/" + std::string(100, 'p');
    c.type("n");
    EXPECT_FALSE(askCreatePath(path));
    // 80 - 12 = 68 characters of the path, centred: columns 7..74.
    EXPECT_EQ(testing::dumpLines(c.first_text, 7, 7), "    │ " + path.substr(0, 68) + " │\n");
}

}  // namespace
}  // namespace quillon::frame
