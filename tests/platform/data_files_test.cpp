#include "platform/data_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_paths.h"

namespace quillon::platform {
namespace {

using quillon::testing::TempDir;
using quillon::testing::writeFile;

class DataFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_start_ = startDirectory();
        setStartDirectory(start_.path().string());
        setInstalledDataDirectory(installed_.path().string());
    }
    void TearDown() override {
        setStartDirectory(old_start_);
        setInstalledDataDirectory("");
    }
    TempDir start_, installed_;
    std::string old_start_;
};

TEST_F(DataFilesTest, StartDirectoryFirstThenInstalledDirectory) {
    writeFile(start_ / "language.dat", "local");
    writeFile(installed_ / "LANGUAGE.DAT", "shipped");
    writeFile(installed_ / "COLORS.CFG", "shipped");
    EXPECT_EQ(findDataFile("LANGUAGE.DAT"), (start_ / "language.dat").string());
    EXPECT_EQ(findDataFile("colors.cfg"), (installed_ / "COLORS.CFG").string());
    EXPECT_EQ(findDataFile("TABLES.DAT"), "");
}

TEST_F(DataFilesTest, DirectoriesAndUnsafeNamesAreNotDataFiles) {
    std::filesystem::create_directory(start_ / "readmsg.kbd");
    writeFile(installed_ / "READMSG.KBD", "keys");
    writeFile(start_ / "x" / "inner.dat", "");
    EXPECT_EQ(findDataFile("readmsg.kbd"), (installed_ / "READMSG.KBD").string());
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
