// The built program's command line: --help, -h and --version answer on
// the standard output without a terminal, and a packet named with a
// directory opens from that directory (in a real terminal, through tmux).

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "frame/command_line.h"
#include "support/demo_home.h"
#include "support/test_paths.h"
#include "support/tmux_session.h"

namespace quillon::frame {
namespace {

namespace fs = std::filesystem;
using quillon::testing::hotkeyOf;
using quillon::testing::TempDir;
using quillon::testing::TmuxSession;
using quillon::testing::shellWord;
using quillon::testing::withoutHotkeyMark;

struct ProgramRun {
    int status = -1;
    std::string out;
};

// Runs the program with stdin from /dev/null and stdout and stderr into
// pipes (no terminal anywhere), in dir.
ProgramRun runWithoutTerminal(const fs::path& dir, const std::string& args) {
    const std::string command = "cd " + shellWord(dir.string()) + " && " +
                                shellWord((quillon::testing::binaryDir() / "quillon").string()) + " " + args +
                                " </dev/null 2>stderr.txt";
    ProgramRun r;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(CommandLineProgram, HelpAndVersionNeedNoTerminal) {
    struct Case {
        std::string args;
        std::string out;
    };
    const Case cases[] = {
        {"--help", usageText()},
        {"-h", usageText()},
        {"/v --help", usageText()},
        {"--version", versionText()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        TempDir dir;
        const ProgramRun r = runWithoutTerminal(dir.path(), c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(quillon::testing::readFile(dir / "stderr.txt"), "");
        // Nothing was set up: no work directories, no configuration file.
        int files = 0;
        for (const auto& e : fs::directory_iterator(dir.path())) files += e.path().filename() != "stderr.txt";
        EXPECT_EQ(files, 0);
    }
    EXPECT_NE(usageText().find("--version"), std::string::npos);
    EXPECT_NE(usageText().find("/c<file>"), std::string::npos);
}

TEST(CommandLineProgram, WithoutATerminalAnythingElseFailsWithAReason) {
    TempDir dir;
    const ProgramRun r = runWithoutTerminal(dir.path(), "/v");
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(quillon::testing::readFile(dir / "stderr.txt").find("cannot use the terminal"), std::string::npos);
}

TEST(CommandLineProgram, APacketNamedWithADirectoryOpensFromThatDirectory) {
    if (!quillon::testing::tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    const auto program = quillon::testing::binaryDir() / "quillon";
    TempDir home;
    ASSERT_TRUE(quillon::testing::makeDemoHome(home.path()));
    const auto strings = quillon::testing::demoLanguage(home.path());
    ASSERT_EQ(strings.size(), 275u);
    TempDir elsewhere;
    fs::create_directories(home / "mail");
    fs::rename(home / "DOWNLOAD" / "RETROBBS.MO1", home / "mail" / "RETROBBS.MO1");
    fs::rename(home / "DOWNLOAD" / "DEMOBBS.SU1", elsewhere / "DEMOBBS.SU1");

    struct Case {
        std::string arg;
        fs::path dir;
        std::string name;
        std::string bbs;
    };
    const Case cases[] = {
        {"mail/RETROBBS.MO1", home / "mail", "RETROBBS", "Retro Computing BBS"},
        {(elsewhere / "DEMOBBS.SU1").string(), elsewhere.path(), "DEMOBBS", "Demo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg);
        const std::string script = "cd " + shellWord(home.path().string()) + " && ASAN_OPTIONS=detect_leaks=0 " +
                                   shellWord(program.string()) + " " + shellWord(c.arg) +
                                   "; echo \"status=$?\"; sleep 60";
        TmuxSession tmux("sh -c " + shellWord(script));
        ASSERT_TRUE(tmux.waitFor("Public beta version info", std::chrono::seconds(20))) << tmux.capture();
        tmux.keys("x");
        // No main menu: the packet menu of the packet from that directory.
        ASSERT_TRUE(tmux.waitFor(withoutHotkeyMark(strings[11]))) << tmux.last();
        EXPECT_TRUE(tmux.waitFor(c.bbs)) << tmux.last();
        tmux.keys(hotkeyOf(strings[18]));
        ASSERT_TRUE(tmux.waitFor(strings[48])) << tmux.capture();
        tmux.keys("Enter");
        ASSERT_TRUE(tmux.waitFor("status=0")) << tmux.capture();
        // Closed with the proposed new name, in the directory it came from.
        EXPECT_TRUE(fs::exists(c.dir / (c.name + ".001")));
        EXPECT_FALSE(fs::exists(home / "DOWNLOAD" / (c.name + ".001")));
    }
}

}  // namespace
}  // namespace quillon::frame
