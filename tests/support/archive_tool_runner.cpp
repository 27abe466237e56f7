/*
 * Runs a real program for a test and keeps what it printed. The argument text is split into words,
 * unquoted wildcards are expanded, and a forked child executes the result with its output sent to
 * a temporary file. The parent waits for the child, then reads that file and turns the wait status
 * into a return value.
 */
#include "support/archive_tool_runner.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "support/test_paths.h"

namespace quillon::testing {

namespace {

// Appends to quoted one flag per word, so the caller must pass it empty. The have flag lets ""
// yield an empty word while repeated blanks yield none. Quotes may open inside a word: a"b c"d
// becomes ab cd, marked as quoted.
std::vector<std::string> splitWords(const std::string& argument, std::vector<bool>& quoted) {
    std::vector<std::string> words;
    std::string word;
    bool in_quotes = false, have = false, was_quoted = false;
    for (char c : argument) {
        if (c == '"') {
            in_quotes = !in_quotes;
            have = was_quoted = true;
        } else if (c == ' ' && !in_quotes) {
            if (have) {
                words.push_back(word);
                quoted.push_back(was_quoted);
            }
            word.clear();
            have = was_quoted = false;
        } else {
            word += c;
            have = true;
        }
    }
    if (have) {
        words.push_back(word);
        quoted.push_back(was_quoted);
    }
    return words;
}

std::vector<std::string> expand(const std::string& pattern) {
    // fnmatch would demand a dot for "*.*" and so miss a name like README.
    std::string p = pattern == "*.*" ? "*" : pattern;
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator("."))
        if (fnmatch(p.c_str(), e.path().filename().c_str(), FNM_CASEFOLD) == 0)
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    // Without a match the pattern itself is passed on, as a shell would do.
    if (names.empty()) names.push_back(pattern);
    return names;
}

}  // namespace

bool toolInstalled(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

int ToolRunner::run(const std::string& program, const std::string& argument, bool quiet) {
    std::vector<bool> quoted;
    std::vector<std::string> words = splitWords(argument, quoted);
    std::vector<std::string> argv_words{program};
    for (size_t i = 0; i < words.size(); ++i) {
        if (!quoted[i] && words[i].find_first_of("*?") != std::string::npos) {
            for (const std::string& n : expand(words[i])) argv_words.push_back(n);
        } else {
            argv_words.push_back(words[i]);
        }
    }
    std::vector<char*> argv;
    // These pointers refer into argv_words, which must not change from here on.
    for (std::string& w : argv_words) argv.push_back(w.data());
    argv.push_back(nullptr);

    TempDir capture;
    std::string out_path = (capture / "out").string();
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        int in = open("/dev/null", O_RDONLY);
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int null_out = open("/dev/null", O_WRONLY);
        dup2(in, 0);
        // When quiet, output receives only standard error; otherwise both streams share one file
        // offset and do not overwrite each other.
        dup2(quiet ? null_out : out, 1);
        dup2(out, 2);
        execvp(program.c_str(), argv.data());
        // Reached only if execvp fails; _exit avoids running the parent's exit handlers in the
        // child.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    output = readFile(out_path);
    // A program may itself exit with 127, so that counts as "not started" only if it is not on
    // PATH. Death by a signal also gives -1.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127 && !toolInstalled(program)) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace quillon::testing
