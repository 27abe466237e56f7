/*
 * Checks the steps from a packet file to a running archiver: finding the type from the first
 * bytes, its name and extension, quoting a file name for the command line, and the run itself. No
 * real archiver is started; a recording runner keeps the program, argument, directory and quiet
 * flag of each call, and a recording screen keeps the boxes. runArchiver() works by changing the
 * current directory of the process, so the tests also check that it changes back.
 */
#include "packets/archiver.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/archive_fakes.h"
#include "support/test_paths.h"

namespace quillon::packets {
namespace {

using testing::RecordingArchiverUi;
using testing::RecordingRunner;
using testing::TempDir;
using testing::writeFile;

// At least five bytes are needed before any type is recognised. Most types are told by their
// opening bytes, but lha by "-lh" at offset 2, after two bytes that may vary.
TEST(ArchiverDetection, FirstBytesDecide) {
    struct Case {
        const char* what;
        std::string bytes;
        ArchiverType expected;
    };
    const Case cases[] = {
        {"zip", std::string("PK\x03\x04\x14", 5), ArchiverType::Zip},
        {"zip, any bytes after PK", "PKxyz", ArchiverType::Zip},
        {"arj", std::string("\x60\xEA\x29\x00\x1E", 5), ArchiverType::Arj},
        {"rar", std::string("Rar!\x1A\x07\x00", 7), ArchiverType::Rar},
        {"lha", std::string("\x20\x1C-lh5-", 7), ArchiverType::Lha},
        {"lha level 0 stored", std::string("\x16\x00-lh0-", 7), ArchiverType::Lha},
        {"uc2", std::string("UC2\x1A\x00", 5), ArchiverType::Uc2},
        {"unknown", std::string("MZ\x90\x00\x03", 5), ArchiverType::Aux},
        {"lower-case pk is not zip", "pk\x03\x04\x14", ArchiverType::Aux},
        {"rar needs all four bytes", "Rar?x", ArchiverType::Aux},
        {"lh at offset 2 only", "-lh5-", ArchiverType::Aux},
        {"four bytes of zip are too few", "PK\x03\x04", ArchiverType::Aux},
        {"empty", "", ArchiverType::Aux},
        // Zip is tried first: a file starting "PK" with "-lh" at offset 2.
        {"zip before lha", "PK-lh", ArchiverType::Zip},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The size is passed along because the samples contain NUL bytes, and some are shorter
        // than the five bytes needed.
        EXPECT_EQ(detectArchiverType(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()),
                  c.expected);
    }
}

TEST(ArchiverDetection, FromFileIgnoresTheExtension) {
    TempDir dir;
    writeFile(dir / "MAIL.ARJ", std::string("PK\x03\x04rest of a zip", 18));
    writeFile(dir / "SHORT.ZIP", "PK");
    writeFile(dir / "MAIL.QWK", std::string("\x60\xEA\x10\x00\x1E\x0B", 6));
    EXPECT_EQ(detectArchiverTypeOfFile((dir / "MAIL.ARJ").string()), ArchiverType::Zip);
    // Two bytes are too few to decide, and the .ZIP in the name does not help. A missing file
    // gives the same Aux answer, not an error of its own.
    EXPECT_EQ(detectArchiverTypeOfFile((dir / "SHORT.ZIP").string()), ArchiverType::Aux);
    EXPECT_EQ(detectArchiverTypeOfFile((dir / "MAIL.QWK").string()), ArchiverType::Arj);
    EXPECT_EQ(detectArchiverTypeOfFile((dir / "MISSING.ZIP").string()), ArchiverType::Aux);
}

TEST(ArchiverTable, NamesAndExtensions) {
    struct Case {
        uint8_t stored;
        const char* name;
        const char* extension;
    };
    const Case cases[] = {
        {0, "AUX", ".AUX"}, {1, "ZIP", ".ZIP"}, {2, "ARJ", ".ARJ"}, {3, "RAR", ".RAR"},
        {4, "LHA", ".LZH"}, {5, "UC2", ".UC2"}, {6, "AUX", ".AUX"}, {255, "AUX", ".AUX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.stored));
        ArchiverType t = archiverTypeFromByte(c.stored);
        EXPECT_STREQ(archiverName(t), c.name);
        EXPECT_STREQ(archiverDefaultExtension(t), c.extension);
    }
}

// A blank, * or ? puts the whole word in double quotes. A name that itself contains a double quote
// cannot be written that way, so the result is empty.
TEST(ArchiverArgumentWord, QuotesWhatTheRunnerWouldSplitOrExpand) {
    EXPECT_EQ(argumentWord("/home/u/DOWNLOAD/MYBBS.QWK"), "/home/u/DOWNLOAD/MYBBS.QWK");
    EXPECT_EQ(argumentWord("/home/u/My Mail/MYBBS.QWK"), "\"/home/u/My Mail/MYBBS.QWK\"");
    EXPECT_EQ(argumentWord("/d/MY*BBS.QWK"), "\"/d/MY*BBS.QWK\"");
    EXPECT_EQ(argumentWord("/d/MY?BBS.QWK"), "\"/d/MY?BBS.QWK\"");
    EXPECT_EQ(argumentWord("/d/a\"b.QWK"), "");
    // A name that would read as an option.
    EXPECT_EQ(argumentWord("-Ox.XTI"), "./-Ox.XTI");
    EXPECT_EQ(argumentWord("-O x.XTI"), "\"./-O x.XTI\"");
    EXPECT_EQ(argumentWord("a-b.XTI"), "a-b.XTI");
}

class RunArchiverTest : public ::testing::Test {
protected:
    void SetUp() override { start_ = std::filesystem::current_path(); }
    // Runs before the members are destroyed, so the process has left dir_ by the time the
    // temporary directory goes away, even after a failed test.
    void TearDown() override { std::filesystem::current_path(start_); }
    std::filesystem::path start_;
    TempDir dir_;
    RecordingRunner runner_;
    RecordingArchiverUi ui_;
};

TEST_F(RunArchiverTest, SplitsAtTheFirstBlankAndRunsInTheDirectory) {
    std::filesystem::create_directories(dir_ / "WORK");
    // The argument brings its own leading blank, which separates it from the options. The joined
    // line is cut at its first blank: "unzip" is the program and "-o -j /d/MAIL.ZIP" the rest.
    EXPECT_TRUE(runArchiver("unzip -o -j", " /d/MAIL.ZIP", (dir_ / "WORK").string(),
                            kLangUnpacking, false, runner_, ui_));
    ASSERT_EQ(runner_.calls.size(), 1u);
    EXPECT_EQ(runner_.calls[0].program, "unzip");
    EXPECT_EQ(runner_.calls[0].argument, "-o -j /d/MAIL.ZIP");
    EXPECT_TRUE(runner_.calls[0].quiet);
    // Both paths are made canonical, since the temporary directory may be reached through a link
    // and be spelled differently.
    EXPECT_EQ(std::filesystem::canonical(runner_.calls[0].cwd),
              std::filesystem::canonical(dir_ / "WORK"));
    EXPECT_EQ(std::filesystem::current_path(), start_);
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].text, kLangUnpacking);
    EXPECT_FALSE(ui_.boxes[0].display_output);
    EXPECT_EQ(ui_.finished, 1);
}

TEST_F(RunArchiverTest, CommandWithoutOptionsAndVisibleOutput) {
    EXPECT_TRUE(runArchiver("unrar-free", " /d/X.RAR", dir_.path().string(), kLangPacking, true,
                            runner_, ui_));
    ASSERT_EQ(runner_.calls.size(), 1u);
    EXPECT_EQ(runner_.calls[0].program, "unrar-free");
    // Here the first blank of the joined line is the one before the file name, so the argument
    // starts without it. Visible output is the opposite of the runner's quiet flag.
    EXPECT_EQ(runner_.calls[0].argument, "/d/X.RAR");
    EXPECT_FALSE(runner_.calls[0].quiet);
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_TRUE(ui_.boxes[0].display_output);
    EXPECT_EQ(ui_.boxes[0].text, kLangPacking);
}

TEST_F(RunArchiverTest, DosDirectorySpellingIsAccepted) {
    std::filesystem::create_directories(dir_ / "REPLY");
    // Builds a path with a drive letter, closing backslash and mixed slashes. The drive has to be
    // dropped and the backslashes read as slashes to reach REPLY.
    std::string dos = "C:" + dir_.path().string() + "\\REPLY\\";
    EXPECT_TRUE(runArchiver("zip", " X *.*", dos, kLangPacking, false, runner_, ui_));
    ASSERT_EQ(runner_.calls.size(), 1u);
    EXPECT_EQ(std::filesystem::canonical(runner_.calls[0].cwd),
              std::filesystem::canonical(dir_ / "REPLY"));
}

TEST_F(RunArchiverTest, NothingRunsWithoutACommandOrADirectory) {
    EXPECT_FALSE(runArchiver("", " /d/X.AUX", dir_.path().string(), kLangUnpacking, false,
                             runner_, ui_));
    // A command of blanks alone counts as no command. In all three cases the refusal comes before
    // the box is drawn, so there is nothing to take down.
    EXPECT_FALSE(runArchiver("   ", " /d/X.AUX", dir_.path().string(), kLangUnpacking, false,
                             runner_, ui_));
    // Started anywhere else, an archiver would unpack a stranger's files there.
    EXPECT_FALSE(runArchiver("unzip", " /d/X.ZIP", (dir_ / "MISSING").string(), kLangUnpacking,
                             false, runner_, ui_));
    EXPECT_TRUE(runner_.calls.empty());
    EXPECT_TRUE(ui_.boxes.empty());
    EXPECT_EQ(std::filesystem::current_path(), start_);
}

TEST_F(RunArchiverTest, ExitStatusIsNotJudgedButAMissingProgramIsReported) {
    // An exit status of 3 still returns true, so a caller who needs to know whether the archiver
    // did its work must look at the files. Only -1, a program that could not be started, returns
    // false.
    runner_.status = 3;
    EXPECT_TRUE(runArchiver("zip", " X", dir_.path().string(), kLangPacking, false, runner_, ui_));
    runner_.status = -1;
    EXPECT_FALSE(runArchiver("nozip", " X", dir_.path().string(), kLangPacking, false, runner_, ui_));
    // The box is taken down after both runs, including the one whose program did not start.
    EXPECT_EQ(ui_.finished, 2);
}

}  // namespace
}  // namespace quillon::packets
