/*
 * Checks how a data file is found by name in two directories, and how the second of them, the
 * installed one, is derived from the running program's path. The lookup tests create real files in
 * the fixture's start and installed directories and compare the path returned; an empty string
 * means not found. The remaining tests use no fixture: they either set the installed directory to
 * "" and look at the default that results, or pass both paths in directly.
 */
#include "platform/data_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/data_directories.h"
#include "support/test_paths.h"

namespace quillon::platform {
namespace {

using quillon::testing::writeFile;

class DataFilesTest : public ::testing::Test, protected quillon::testing::DataDirectories {};

TEST_F(DataFilesTest, StartDirectoryFirstThenInstalledDirectory) {
    writeFile(start / "language.dat", "local");
    writeFile(installed / "LANGUAGE.DAT", "shipped");
    writeFile(installed / "COLORS.CFG", "shipped");
    // The result keeps the spelling found on disk, not the one asked for.
    EXPECT_EQ(findDataFile("LANGUAGE.DAT"), (start / "language.dat").string());
    EXPECT_EQ(findDataFile("colors.cfg"), (installed / "COLORS.CFG").string());
    EXPECT_EQ(findDataFile("TABLES.DAT"), "");
}

TEST_F(DataFilesTest, DirectoriesAndUnsafeNamesAreNotDataFiles) {
    std::filesystem::create_directory(start / "readmsg.kbd");
    writeFile(installed / "READMSG.KBD", "keys");
    writeFile(start / "x" / "inner.dat", "");
    // The directory of that name in start does not end the search, which goes on to the installed
    // file.
    EXPECT_EQ(findDataFile("readmsg.kbd"), (installed / "READMSG.KBD").string());
    // The file exists, so it is the separator in the name that makes the lookup fail.
    EXPECT_EQ(findDataFile("x/inner.dat"), "");
    EXPECT_EQ(findDataFile("../inner.dat"), "");
    EXPECT_EQ(findDataFile(""), "");
}

TEST(DataFilesDefaults, InstalledDirectoryIsTheBuildsShareDirectory) {
    setInstalledDataDirectory("");
    std::string dir = installedDataDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.front(), '/');
    EXPECT_EQ(std::filesystem::path(dir).filename(), "quillon");
}

TEST(DataFilesDefaults, TheInstalledDirectoryLiesBesideTheRunningProgram) {
    setInstalledDataDirectory("");
    const std::string exe = executablePath();
    ASSERT_FALSE(exe.empty());
    EXPECT_TRUE(std::filesystem::exists(exe));
    EXPECT_EQ(installedDataDirectory(), dataDirectoryBeside(exe, QUILLON_DATA_RELATIVE_DIR_FOR_TESTS));
}

TEST(DataFilesDefaults, DataDirectoryBesideAProgram) {
    struct Case {
        const char* exe;
        const char* relative;
        const char* expected;
    };
    // The program's file name is dropped first: "/opt/q/bin/quillon" leaves "/opt/q/bin", from
    // which "../share/quillon" leads to "/opt/q/share/quillon". An absolute second path replaces
    // the directory altogether.
    const Case cases[] = {
        {"/opt/q/bin/quillon", "../share/quillon", "/opt/q/share/quillon"},
        {"/opt/q/bin/quillon", "../share/quillon/", "/opt/q/share/quillon"},
        {"/opt/q/bin/quillon", "data", "/opt/q/bin/data"},
        {"/opt/q/bin/quillon", "./../../share/quillon", "/opt/share/quillon"},
        {"/opt/q/bin/quillon", "/usr/share/quillon", "/usr/share/quillon"},
        {"/quillon", "../share/quillon", "/share/quillon"},
        {"", "../share/quillon", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.exe) + " + " + c.relative);
        EXPECT_EQ(dataDirectoryBeside(c.exe, c.relative), c.expected);
    }
}

}  // namespace
}  // namespace quillon::platform
