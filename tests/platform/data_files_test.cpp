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
    EXPECT_EQ(findDataFile("LANGUAGE.DAT"), (start / "language.dat").string());
    EXPECT_EQ(findDataFile("colors.cfg"), (installed / "COLORS.CFG").string());
    EXPECT_EQ(findDataFile("TABLES.DAT"), "");
}

TEST_F(DataFilesTest, DirectoriesAndUnsafeNamesAreNotDataFiles) {
    std::filesystem::create_directory(start / "readmsg.kbd");
    writeFile(installed / "READMSG.KBD", "keys");
    writeFile(start / "x" / "inner.dat", "");
    EXPECT_EQ(findDataFile("readmsg.kbd"), (installed / "READMSG.KBD").string());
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

}  // namespace
}  // namespace quillon::platform
