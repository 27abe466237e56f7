/*
 * Checks how a DOS-style command line becomes a running child process: splitting and wildcard
 * expansion by parseArguments, lookup by findProgram, then start, redirection and exit status
 * through runProgram and runShell. The parsing tests compare results in memory, while the run
 * tests start real programs and look at their status and the files they leave behind. ArgsProgram
 * supplies a small shell script whose output file shows which arguments reached the child.
 * Environment variables, the current directory and the installed console belong to the whole
 * process, so the tests that use them depend on the order in which they are set and put back.
 */
#include "platform/program_runner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "platform/dos_files.h"
#include "platform/headless_console.h"
#include "support/scoped_state.h"
#include "support/test_paths.h"

namespace quillon::platform {
namespace {

using quillon::testing::readFile;
using quillon::testing::ScopedEnv;
using quillon::testing::TempDir;
using quillon::testing::writeFile;

// Brackets make word boundaries visible: the words "a b" and "c" give "[a b][c]", and an empty
// word still shows as "[]". No words at all give an empty string.
std::string joined(const std::vector<std::string>& words) {
    std::string s;
    for (const auto& w : words) s += "[" + w + "]";
    return s;
}

// A program that writes each of its arguments as "[arg]" lines to $ARGS_OUT.
class ArgsProgram {
public:
    // The child learns its output path from ARGS_OUT, which it inherits from this process. The
    // variable holds one path, so with two of these objects alive both scripts would write to the
    // file of the one built last.
    ArgsProgram() {
        script_ = (dir_ / "showargs").string();
        out_ = (dir_ / "args.out").string();
        // The redirection stands after "done", so the shell truncates the file once per run, even
        // when the loop has no arguments. A run without arguments therefore leaves an empty file
        // and not the words of the run before.
        writeFile(script_, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$ARGS_OUT\"\n");
        ::chmod(script_.c_str(), 0755);
        ::setenv("ARGS_OUT", out_.c_str(), 1);
    }
    const std::string& path() const { return script_; }
    std::string received() const { return readFile(out_); }
    const TempDir& dir() const { return dir_; }

private:
    TempDir dir_;
    std::string script_, out_;
};

TEST(ParseArguments, WordsQuotesAndRedirection) {
    struct Case {
        const char* argument;
        const char* words;
        const char* stdout_path;
        bool append;
    };
    // Quotes group text but do not end a word: three"four five"six is one word, threefour fivesix.
    // A backslash is an ordinary character, as DOS paths need, so it does not escape the character
    // after it.
    const Case cases[] = {
        {"", "", "", false},
        {"a b  c", "[a][b][c]", "", false},
        {"  lead\ttab ", "[lead][tab]", "", false},
        {"one \"two words\" \"\" three\"four five\"six", "[one][two words][][threefour fivesix]", "", false},
        {"\"unterminated quote", "[unterminated quote]", "", false},
        {"-x >nul", "[-x]", "/dev/null", false},
        {"-x > NUL", "[-x]", "/dev/null", false},
        {"-x >Nul:", "[-x]", "/dev/null", false},
        {"a >out.txt b", "[a][b]", "out.txt", false},
        {"a > out.txt", "[a]", "out.txt", false},
        {"a >>log.txt", "[a]", "log.txt", true},
        {"a \">x\"", "[a][>x]", "", false},  // quoted: a plain argument
        {"a >", "[a][>]", "", false},         // nothing to redirect to
        {"back\\slash \\\\server", "[back\\slash][\\\\server]", "", false},
        {"a|b ; c & d $(e) `f` <g", "[a|b][;][c][&][d][$(e)][`f`][<g]", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        ParsedArguments p = parseArguments(c.argument);
        EXPECT_EQ(joined(p.words), c.words);
        EXPECT_EQ(p.stdout_path, c.stdout_path);
        EXPECT_EQ(p.stdout_append, c.append);
    }
}

TEST(ParseArguments, WildcardsExpandSortedWithDosMatching) {
    TempDir dir;
    writeFile(dir / "b.txt", "");
    writeFile(dir / "a.TXT", "");
    writeFile(dir / "c.dat", "");
    writeFile(dir / ".hidden.txt", "");
    std::filesystem::create_directory(dir / "d.txt");
    writeFile(dir / "sub" / "x.log", "");
    // The bare *.txt ignores case, giving a.TXT and b.txt in sorted order, and passes over the dot
    // file and the directory d.txt. The quoted pattern and the one without a match stay as typed.
    // The backslash in sub\*.LOG separates directories, and the result carries the name as it is
    // on disk, sub/x.log.
    ParsedArguments p = parseArguments("-a *.txt \"*.txt\" none*.zz sub\\*.LOG ?.dat", dir.path().string());
    EXPECT_EQ(joined(p.words), "[-a][a.TXT][b.txt][*.txt][none*.zz][sub/x.log][c.dat]");
}

TEST(ParseArguments, ExpandedNamesStartingWithAMinusAreNoOptions) {
    TempDir dir;
    writeFile(dir / "-Ox.XTI", "");
    writeFile(dir / "A.UPL", "");
    writeFile(dir / "sub" / "-r.TXT", "");
    ParsedArguments p = parseArguments("-j *.* sub/*.TXT", dir.path().string());
    // The typed -j stays an option, but the file -Ox.XTI gets "./" in front so that the program
    // cannot take it for one. sub/-r.TXT needs no prefix because it already starts with its
    // directory.
    EXPECT_EQ(joined(p.words), "[-j][./-Ox.XTI][A.UPL][sub/-r.TXT]");
}

TEST(FindProgram, SearchesPathAndMapsDosNames) {
    ArgsProgram prog;
    std::string dir = prog.dir().path().string();
    writeFile(prog.dir() / "notexec", "#!/bin/sh\n");
    // The temporary directory comes first, and the system directories stay in the list so that sh
    // can still be found at the end of the test.
    ScopedEnv path("PATH", (dir + ":/usr/bin:/bin").c_str());
    EXPECT_EQ(findProgram("showargs"), prog.path());
    EXPECT_EQ(findProgram("SHOWARGS.EXE"), prog.path());
    EXPECT_EQ(findProgram("ShowArgs.Com"), prog.path());
    EXPECT_EQ(findProgram("SHOWARGS.TXT"), "");  // not a DOS program extension
    EXPECT_EQ(findProgram("notexec"), "");
    EXPECT_EQ(findProgram(prog.path()), prog.path());
    EXPECT_EQ(findProgram(dir), "");  // a directory is not a program
    EXPECT_EQ(findProgram("no-such-program-here"), "");
    EXPECT_FALSE(findProgram("sh").empty());
}

TEST(RunProgram, PassesWordsAndReturnsTheExitStatus) {
    ArgsProgram prog;
    EXPECT_EQ(runProgram(prog.path(), "one \"two words\" three"), 0);
    EXPECT_EQ(prog.received(), "[one][two words][three]");
    EXPECT_EQ(runProgram(prog.path(), ""), 0);
    EXPECT_EQ(prog.received(), "");

    // The quotes keep "exit 7" together as the single word that sh expects after -c.
    EXPECT_EQ(runProgram("sh", "-c \"exit 7\""), 7);
    EXPECT_EQ(runProgram("true", ""), 0);
    EXPECT_EQ(runProgram("FALSE.EXE", ""), 1);
    // A child ended by a signal reports 128 plus the signal number, here 143 for SIGTERM. The $$
    // reaches sh unchanged, and sh replaces it with its own process id.
    EXPECT_EQ(runProgram("sh", "-c \"kill -TERM $$\""), 128 + 15);
}

TEST(RunProgram, MinusOneWhenItCannotStart) {
    TempDir dir;
    writeFile(dir / "plain.txt", "not a program");
    EXPECT_EQ(runProgram("no-such-program-here", "x"), -1);
    EXPECT_EQ(runProgram((dir / "missing").string(), ""), -1);
    EXPECT_EQ(runProgram((dir / "plain.txt").string(), ""), -1);
    EXPECT_EQ(runProgram(dir.path().string(), ""), -1);
    // Executable but not loadable: exec fails in the child and the parent
    // learns of it.
    writeFile(dir / "badinterp", "#!/no/such/interpreter\n");
    ::chmod((dir / "badinterp").c_str(), 0755);
    EXPECT_EQ(runProgram((dir / "badinterp").string(), ""), -1);
    // A redirection that cannot be opened, a directory that does not exist.
    EXPECT_EQ(runProgram("true", ">" + (dir / "none" / "out").string()), -1);
    RunOptions in_missing;
    in_missing.directory = (dir / "none").string();
    EXPECT_EQ(runProgram("true", "", in_missing), -1);
}

TEST(RunProgram, ShellCharactersReachTheChildAsPlainText) {
    ArgsProgram prog;
    TempDir work;
    std::filesystem::create_directory(work / "x");
    RunOptions opts;
    opts.directory = work.path().string();
    // No shell sits in between, so only blanks and quotes divide the text: the unquoted $(touch z)
    // becomes the two words $(touch and z).
    EXPECT_EQ(runProgram(prog.path(), "\"; rm -rf x\" \"$(touch y)\" \"`id`\" a|b $(touch z) ;rm -rf x", opts), 0);
    EXPECT_EQ(prog.received(), "[; rm -rf x][$(touch y)][`id`][a|b][$(touch][z)][;rm][-rf][x]");
    // The child runs in work, so an interpreted command would show there: x would be gone, and y
    // or z would have appeared.
    EXPECT_TRUE(std::filesystem::exists(work / "x"));
    EXPECT_FALSE(std::filesystem::exists(work / "y"));
    EXPECT_FALSE(std::filesystem::exists(work / "z"));
}

TEST(RunProgram, ExpandsWildcardsInTheChildsDirectory) {
    ArgsProgram prog;
    TempDir work;
    writeFile(work / "NEWMSG01.TXT", "");
    writeFile(work / "newmsg2.txt", "");
    writeFile(work / "NEWMSG123.TXT", "");
    RunOptions opts;
    opts.directory = work.path().string();
    EXPECT_EQ(runProgram(prog.path(), "a NEWMSG??.TXT *.zip", opts), 0);
    EXPECT_EQ(prog.received(), "[a][NEWMSG01.TXT][newmsg2.txt][*.zip]");
}

TEST(RunProgram, RelativeProgramIsFoundFromOurDirectoryNotTheChilds) {
    ArgsProgram prog;
    TempDir work;
    const std::string here = currentDirectory();
    ASSERT_TRUE(changeDirectory(prog.dir().path().string()));
    RunOptions opts;
    opts.directory = work.path().string();
    // The script exists only in the current directory, not in work, so success proves where the
    // lookup starts. The result is checked only after the old directory is restored, so a wrong
    // status cannot leave later tests in the wrong place.
    const int result = runProgram("./showargs", "x", opts);
    ASSERT_TRUE(changeDirectory(here));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(prog.received(), "[x]");
}

TEST(RunProgram, RedirectsStdout) {
    TempDir work;
    RunOptions opts;
    opts.directory = work.path().string();
    // The printf program repeats its format for each remaining argument, so a and b give "a-b-".
    EXPECT_EQ(runProgram("printf", "%s- a b >out.txt", opts), 0);
    EXPECT_EQ(readFile(work / "out.txt"), "a-b-");
    EXPECT_EQ(runProgram("printf", "%s c >>OUT.TXT", opts), 0);  // the existing file, any case
    EXPECT_EQ(readFile(work / "out.txt"), "a-b-c");
    EXPECT_EQ(runProgram("printf", "hidden > nul", opts), 0);
    EXPECT_FALSE(std::filesystem::exists(work / "nul"));
    EXPECT_FALSE(std::filesystem::exists(work / "NUL"));
    // quiet sends both streams away
    opts.quiet = true;
    EXPECT_EQ(runProgram("sh", "-c \"echo out; echo err >&2\"", opts), 0);
}

TEST(RunProgram, SuspendsAndResumesTheConsole) {
    HeadlessConsole& c = installHeadless();
    EXPECT_EQ(runProgram("true", ""), 0);
    EXPECT_EQ(c.suspendCount(), 1);
    EXPECT_EQ(runProgram("no-such-program-here", ""), -1);
    EXPECT_EQ(c.suspendCount(), 1);  // nothing started, the screen stays
    RunOptions keep;
    // With this option off the child still runs, but the count stays at 1 from the first call.
    keep.suspend_console = false;
    EXPECT_EQ(runProgram("true", "", keep), 0);
    EXPECT_EQ(c.suspendCount(), 1);
}

TEST(Shell, InterpreterChoiceAndRun) {
    {
        // COMSPEC wins over SHELL, and /bin/sh is the last resort. Each block limits its settings
        // to one case.
        ScopedEnv interpreter("COMSPEC", "/bin/dos-shell");
        ScopedEnv shell("SHELL", "/bin/user-shell");
        EXPECT_EQ(shellProgram(), "/bin/dos-shell");
    }
    {
        ScopedEnv interpreter("COMSPEC", nullptr);
        ScopedEnv shell("SHELL", "/bin/user-shell");
        EXPECT_EQ(shellProgram(), "/bin/user-shell");
    }
    {
        ScopedEnv interpreter("COMSPEC", "");
        ScopedEnv shell("SHELL", nullptr);
        EXPECT_EQ(shellProgram(), "/bin/sh");
    }
    TempDir dir;
    std::string script = (dir / "myshell").string();
    // The script writes its argument count beside itself, found through $0, so "0" shows that the
    // shell was started without arguments. Its status 3 must come back from runShell.
    writeFile(script, "#!/bin/sh\necho \"$#\" > \"$(dirname \"$0\")/ran\"\nexit 3\n");
    ::chmod(script.c_str(), 0755);
    ScopedEnv interpreter("COMSPEC", script.c_str());
    EXPECT_EQ(runShell(), 3);
    EXPECT_EQ(readFile(dir / "ran"), "0\n");
}

}  // namespace
}  // namespace quillon::platform
