// The install: `cmake --install` into a fresh prefix puts the program, the
// installer and their data files there and nothing anywhere else, no developer tool goes
// with them, and the installed program started in an empty directory finds
// its data under the prefix.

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

// Runs the install of the build into prefix; gives what it reported as
// installed (absolute paths), or fails the test.
std::set<std::string> installInto(const fs::path& prefix) {
    const std::string out = commandOutput(shellWord(QUILLON_CMAKE_COMMAND) + " --install " +
                                          shellWord(QUILLON_BINARY_DIR) + " --prefix " +
                                          shellWord(prefix.string()) + " 2>&1; echo \"exit $?\"");
    EXPECT_NE(out.find("exit 0"), std::string::npos) << out;
    std::set<std::string> reported;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        for (const char* tag : {"-- Installing: ", "-- Up-to-date: "})
            if (line.rfind(tag, 0) == 0) reported.insert(line.substr(std::string(tag).size()));
    }
    return reported;
}

TEST(Install, EverythingUnderAFreshPrefixAndTheProgramFindsItsDataThere) {
    testing::TempDir root;
    const fs::path prefix = root / "prefix";
    const std::set<std::string> reported = installInto(prefix);
    ASSERT_FALSE(reported.empty());

    // Every file the install wrote lies under the prefix, and the prefix
    // holds exactly those.
    const std::string under = prefix.string() + "/";
    std::set<std::string> written;
    for (const std::string& path : reported) {
        EXPECT_EQ(path.rfind(under, 0), 0u) << path;
        written.insert(path.substr(std::min(path.size(), under.size())));
    }
    std::set<std::string> present;
    for (const auto& e : fs::recursive_directory_iterator(prefix))
        if (!e.is_directory()) present.insert(fs::relative(e.path(), prefix).string());
    EXPECT_EQ(present, written);

    // The program, the installer and their data; no developer tool.
    EXPECT_TRUE(present.count("bin/quillon"));
    EXPECT_TRUE(present.count("bin/quillon-install"));
    for (const char* data : {"LANGUAGE.DAT", "COLORS.CFG", "readmsg.kbd", "TABLES.DAT", "DEFAULT.TAG"})
        EXPECT_TRUE(present.count(std::string("share/quillon/") + data)) << data;
    for (const std::string& path : present)
        EXPECT_TRUE(path == "bin/quillon" || path == "bin/quillon-install" || path.rfind("share/quillon/", 0) == 0)
            << path;

    // Started in an empty directory, the installed program can only find
    // its language file under the prefix: it reaches the main menu.
    if (!testing::tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    testing::TempDir start;
    testing::TmuxSession session("cd " + shellWord(start.path().string()) + " && exec " +
                                 shellWord((prefix / "bin" / "quillon").string()));
    ASSERT_TRUE(session.waitFor("Public beta version info")) << session.last();
    session.keys("Escape");
    ASSERT_TRUE(session.waitFor("Open a mail packet")) << session.last();
    EXPECT_EQ(session.last().find("not found"), std::string::npos) << session.last();
    session.keys("Escape");
    ASSERT_TRUE(session.waitFor("Quit Quillon?")) << session.last();
    session.type("y");
    EXPECT_TRUE(session.waitUntil([&](const std::string&) { return !session.running(); })) << session.last();
    EXPECT_FALSE(fs::exists(start / "LANGUAGE.DAT"));
}

}  // namespace
}  // namespace quillon
