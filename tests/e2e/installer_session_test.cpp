// The installer in a terminal with the real distribution archive of the
// build: installed into a fresh directory under the home directory with
// the Finnish texts, the installed reader started there speaks Finnish.
// And the Debian package of the build unpacked into a scratch root: every
// file lies under the prefix.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "support/test_paths.h"
#include "support/tmux_session.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;
using testing::commandOutput;
using testing::shellWord;

// Runs two independent end-to-end checks on what the build produces, driving the programs through
// tmux and judging them by screen text and files on disk. The first starts the installer from the
// directory returned here, answers its prompts in order, then launches the reader it put in place.
// The second builds a package, extracts it without installing it, and launches the reader from the
// extracted tree. Each skips when a tool or archive it needs is absent, and both keep their
// results in temporary directories, so neither depends on the other.
fs::path distDir() { return testing::binaryDir() / "dist"; }

TEST(InstallerSession, InstallsInFinnishAndTheInstalledReaderSpeaksFinnish) {
    if (!testing::tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    if (!fs::exists(distDir() / "quillon.7z")) GTEST_SKIP() << "no distribution archive (7z missing at build)";
    // Declared before both sessions, so it is destroyed after them and outlives the programs using
    // it as HOME.
    testing::TempDir home;
    const fs::path status = home / "status";
    // The shell writes the status file only once the installer has ended; the sleep then keeps the
    // pane open so its last screen can still be read.
    testing::TmuxSession installer("cd " + shellWord(distDir().string()) + " && HOME=" +
                                   shellWord(home.path().string()) + " ./quillon-install; echo \"exit $?\" > " +
                                   shellWord(status.string()) + "; sleep 30");
    // The default directory is under the home directory.
    ASSERT_TRUE(installer.waitFor("Directory where to install Quillon:")) << installer.last();
    EXPECT_NE(installer.last().find("~/quillon"), std::string::npos) << installer.last();
    installer.keys("Enter");
    ASSERT_TRUE(installer.waitFor("Press any key to start unpacking files")) << installer.last();
    installer.type(" ");
    // Unpacking runs between the key press and this prompt, hence the longer limit.
    ASSERT_TRUE(installer.waitFor("Language file to use?", std::chrono::seconds(60))) << installer.last();
    installer.keys("Down");
    installer.keys("Enter");
    ASSERT_TRUE(installer.waitFor("Installation successful.")) << installer.last();
    ASSERT_TRUE(testing::TmuxSession::waitForFile(status.string()));
    EXPECT_EQ(testing::readFile(status), "exit 0\n");

    const fs::path target = home / "quillon";
    for (const char* name : {"quillon", "language.dat", "language.eng", "colors.cfg", "readmsg.kbd", "tables.dat",
                             "default.tag"})
        EXPECT_TRUE(fs::exists(target / name)) << name;
    EXPECT_FALSE(fs::exists(target / "language.fin")) << "it became language.dat";

    // HOME is the same scratch directory as during installation, and exec makes the reader replace
    // the shell.
    testing::TmuxSession reader("cd " + shellWord(target.string()) + " && HOME=" + shellWord(home.path().string()) +
                                " exec ./quillon");
    ASSERT_TRUE(reader.waitFor("Public beta version info")) << reader.last();
    reader.keys("Escape");
    ASSERT_TRUE(reader.waitFor("Avaa postipaketti")) << reader.last();
}

TEST(InstallerSession, TheDebianPackageKeepsEverythingUnderThePrefix) {
    if (commandOutput("command -v dpkg-deb").empty()) GTEST_SKIP() << "dpkg-deb is not installed";
    testing::TempDir scratch;
    // The exit code is echoed into the captured text because only output comes back; -B keeps the
    // package out of the build tree.
    const std::string out = commandOutput("cd " + shellWord(QUILLON_BINARY_DIR) + " && cpack -G DEB -B " +
                                          shellWord((scratch / "out").string()) + " 2>&1; echo \"exit $?\"");
    ASSERT_NE(out.find("exit 0"), std::string::npos) << out;
    std::string deb;
    // The package's file name is not assumed, only its extension.
    for (const auto& e : fs::directory_iterator(scratch / "out"))
        if (e.path().extension() == ".deb") deb = e.path().string();
    ASSERT_FALSE(deb.empty()) << out;
    const fs::path root = scratch / "root";
    // Extraction with -x touches no package database. The exact match also fails on any warning
    // printed before the code.
    ASSERT_EQ(commandOutput("dpkg -x " + shellWord(deb) + " " + shellWord(root.string()) + " 2>&1; echo $?"), "0\n");

    std::set<std::string> files;
    // Directories are left out because the entry "usr" itself would fail the "usr/" prefix test
    // below.
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (!e.is_directory()) files.insert(fs::relative(e.path(), root).string());
    for (const std::string& f : files) EXPECT_EQ(f.rfind("usr/", 0), 0u) << f;
    for (const char* f : {"usr/bin/quillon", "usr/bin/quillon-install", "usr/share/quillon/LANGUAGE.DAT",
                          "usr/share/quillon/language.fin", "usr/share/quillon/COLORS.CFG",
                          "usr/share/quillon/readmsg.kbd", "usr/share/quillon/TABLES.DAT",
                          "usr/share/quillon/DEFAULT.TAG", "usr/share/quillon/quillon.7z"})
        EXPECT_TRUE(files.count(f)) << f;

    // The packaged reader finds its data beside it, under the prefix.
    if (!testing::tmuxAvailable()) return;
    // Starting in an empty directory means the data files cannot be picked up from the current
    // one.
    testing::TempDir start;
    testing::TmuxSession session("cd " + shellWord(start.path().string()) + " && exec " +
                                 shellWord((root / "usr" / "bin" / "quillon").string()));
    ASSERT_TRUE(session.waitFor("Public beta version info")) << session.last();
    session.keys("Escape");
    ASSERT_TRUE(session.waitFor("Open a mail packet")) << session.last();
    session.keys("Escape");
    ASSERT_TRUE(session.waitFor("Quit Quillon?")) << session.last();
    session.type("y");
}

}  // namespace
}  // namespace quillon
