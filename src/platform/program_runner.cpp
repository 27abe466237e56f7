/*
 * Runs other programs as child processes and returns how they ended. runProgram splits its
 * argument string through parseArguments, while runProgramArgs takes finished words; both end in
 * runResolved. That finds the executable, suspends the console if asked, and calls spawnAndWait,
 * which prepares the child between fork and exec. A close-on-exec pipe from child to parent tells
 * a failed start from a program that ran.
 */
#include "platform/program_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/console.h"
#include "platform/dos_files.h"

namespace quillon::platform {

namespace {

// quoted is true when a quote stood anywhere in the word. parseArguments then neither expands it
// nor reads it as a redirection, so "*.txt" stays literal.
struct Word {
    std::string text;
    bool quoted = false;
};

// Quotes are dropped but do not end a word: a"b c"d gives the single word ab cd. in_word is kept
// apart from the text so that "" still yields an empty argument, and an unclosed quote runs to the
// end.
std::vector<Word> splitWords(const std::string& argument) {
    std::vector<Word> words;
    Word current;
    bool in_word = false, in_quotes = false;
    for (char c : argument) {
        if (c == '"') {
            in_quotes = !in_quotes;
            current.quoted = true;
            in_word = true;
        } else if ((c == ' ' || c == '\t') && !in_quotes) {
            if (in_word) words.push_back(current);
            current = Word{};
            in_word = false;
        } else {
            current.text += c;
            in_word = true;
        }
    }
    if (in_word) words.push_back(current);
    return words;
}

bool hasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

std::string redirectTarget(const std::string& target, const std::string& directory) {
    if (equalsCaseless(target, "nul") || equalsCaseless(target, "nul:")) return "/dev/null";
    std::string p = normalizePath(target);
    if (!directory.empty() && !p.empty() && p[0] != '/') p = joinPath(normalizePath(directory), p);
    return resolveCaseless(p);
}

void expandInto(std::vector<std::string>& out, const std::string& word, const std::string& directory) {
    std::string w = normalizePath(word);
    std::string sub = dirName(w);
    std::string mask = baseName(w);
    if (hasWildcard(sub) || mask.empty()) {  // wildcards only in the last component
        out.push_back(word);
        return;
    }
    std::string search = sub;
    if (search.empty() || search[0] != '/') {
        std::string base = directory.empty() ? std::string(".") : normalizePath(directory);
        search = sub.empty() ? base : joinPath(base, sub);
    }
    std::vector<DirEntry> found = findFiles(search, mask);
    if (found.empty()) {
        out.push_back(word);
        return;
    }
    // A name starting with "-" (any file a stranger's archive left) must
    // not reach the program as an option.
    for (const DirEntry& e : found)
        out.push_back(!sub.empty() ? joinPath(sub, e.name) : e.name.front() == '-' ? "./" + e.name : e.name);
}

// The S_ISREG test is needed because directories usually pass X_OK too; stat follows symbolic
// links, so a link to a program counts.
bool isExecutableFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Signals the reader ignores or catches go back to their defaults in the
// child (ignored signals would stay ignored across exec).
void resetChildSignals() {
    const int sigs[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGWINCH, SIGPIPE, SIGTSTP, SIGCHLD};
    for (int s : sigs) ::signal(s, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

// errno is copied first because write may change it. _exit skips the exit handlers and stdio
// buffers inherited from the parent, which would otherwise be run or written by the child as well.
[[noreturn]] void childFail(int report_fd) {
    int err = errno;
    ssize_t ignored = ::write(report_fd, &err, sizeof err);
    (void)ignored;
    ::_exit(127);
}

int spawnAndWait(const std::string& path, const std::string& arg0, const std::vector<std::string>& words,
                 const std::string& directory, const std::string& stdout_path, bool append, bool quiet) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(arg0.c_str()));
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);

    // A successful exec closes the write end, so the parent reads end of file (n is 0). A failed
    // step in the child sends errno instead (n > 0), which separates a failed start from a program
    // that itself exits with 127.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return -1;
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return -1;
    }
    if (pid == 0) {
        ::close(report[0]);
        resetChildSignals();
        if (!directory.empty() && ::chdir(directory.c_str()) != 0) childFail(report[1]);
        if (quiet) {
            int null_fd = ::open("/dev/null", O_WRONLY);
            if (null_fd < 0) childFail(report[1]);
            ::dup2(null_fd, STDOUT_FILENO);
            ::dup2(null_fd, STDERR_FILENO);
            // If a standard descriptor was closed, open may have returned 1 or 2 itself; closing
            // it then would lose the redirection.
            if (null_fd > STDERR_FILENO) ::close(null_fd);
        }
        // This comes after the quiet step so that a file wins over /dev/null for stdout, while
        // stderr stays silenced.
        if (!stdout_path.empty()) {
            int flags = O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC);
            int fd = ::open(stdout_path.c_str(), flags, 0666);
            if (fd < 0) childFail(report[1]);
            if (fd != STDOUT_FILENO) {
                ::dup2(fd, STDOUT_FILENO);
                ::close(fd);
            }
        }
        ::execv(path.c_str(), argv.data());
        childFail(report[1]);
    }
    ::close(report[1]);
    int child_errno = 0;
    ssize_t n;
    // The parent's own write end has to be closed by now, or this read would wait for ever after a
    // successful exec.
    do {
        n = ::read(report[0], &child_errno, sizeof child_errno);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    if (n > 0 || r < 0) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

int runResolved(const std::string& program, const std::vector<std::string>& words, const RunOptions& options,
                const std::string& stdout_path, bool append) {
    std::string path = findProgram(program);
    if (path.empty()) return -1;
    std::string directory = options.directory.empty() ? "" : resolveCaseless(options.directory);
    // The child changes to its directory before exec: a program found
    // relative to ours ("./tool", a "." on PATH) must not be looked up there.
    if (!directory.empty() && path[0] != '/') path = joinPath(currentDirectory(), path);
    bool suspend = options.suspend_console && hasConsole();
    if (suspend) console().suspend();
    int result = spawnAndWait(path, program, words, directory, stdout_path, append, options.quiet);
    if (suspend) console().resume();
    return result;
}

}  // namespace

ParsedArguments parseArguments(const std::string& argument, const std::string& directory) {
    ParsedArguments out;
    std::vector<Word> words = splitWords(argument);
    for (size_t i = 0; i < words.size(); ++i) {
        const Word& w = words[i];
        if (!w.quoted && !w.text.empty() && w.text[0] == '>') {
            bool append = w.text.size() >= 2 && w.text[1] == '>';
            std::string target = w.text.substr(append ? 2 : 1);
            // With > "my file" the sign is a word of its own and the next word, quoted or not, is
            // the target. A lone > at the end has no target and falls through to become a plain
            // argument.
            if (target.empty() && i + 1 < words.size()) target = words[++i].text;
            if (!target.empty()) {
                out.stdout_path = redirectTarget(target, directory);
                out.stdout_append = append;
                continue;
            }
        }
        if (!w.quoted && hasWildcard(w.text))
            expandInto(out.words, w.text, directory);
        else
            out.words.push_back(w.text);
    }
    return out;
}

std::string findProgram(const std::string& program) {
    if (program.empty()) return "";
    if (program.find('/') != std::string::npos || program.find('\\') != std::string::npos) {
        std::string p = resolveCaseless(program);
        return isExecutableFile(p) ? p : "";
    }
    std::vector<std::string> names{program};
    auto add = [&](const std::string& n) {
        if (!n.empty() && std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
    };
    add(lowerAscii(program));
    if (program.size() > 4) {
        std::string ext = upperAscii(program.substr(program.size() - 4));
        if (ext == ".EXE" || ext == ".COM" || ext == ".BAT") {
            std::string stem = program.substr(0, program.size() - 4);
            add(stem);
            add(lowerAscii(stem));
        }
    }
    const char* env = std::getenv("PATH");
    std::string path_list = env ? env : "/usr/local/bin:/usr/bin:/bin";
    std::vector<std::string> dirs;
    size_t start = 0;
    // The <= lets an empty last entry be seen, and an empty entry means the current directory:
    // "/bin:" gives "/bin" and then ".".
    while (start <= path_list.size()) {
        size_t colon = path_list.find(':', start);
        if (colon == std::string::npos) colon = path_list.size();
        std::string d = path_list.substr(start, colon - start);
        dirs.push_back(d.empty() ? "." : d);
        start = colon + 1;
    }
    // Spelling counts before PATH order: a match for an earlier spelling in the last directory
    // beats a later spelling in the first.
    for (const std::string& n : names)
        for (const std::string& d : dirs) {
            std::string candidate = joinPath(d, n);
            if (isExecutableFile(candidate)) return candidate;
        }
    return "";
}

int runProgram(const std::string& program, const std::string& argument) {
    return runProgram(program, argument, RunOptions{});
}

int runProgram(const std::string& program, const std::string& argument, const RunOptions& options) {
    ParsedArguments parsed = parseArguments(argument, options.directory);
    return runResolved(program, parsed.words, options, parsed.stdout_path, parsed.stdout_append);
}

int runProgramArgs(const std::string& program, const std::vector<std::string>& words,
                   const RunOptions& options) {
    return runResolved(program, words, options, "", false);
}

// A variable that is set but empty counts as unset. The value is used whole as a program name;
// options in it are not split off.
std::string shellProgram() {
    const char* interpreter = std::getenv("COMSPEC");
    if (interpreter && *interpreter) return interpreter;
    const char* shell = std::getenv("SHELL");
    if (shell && *shell) return shell;
    return "/bin/sh";
}

int runShell() { return runProgramArgs(shellProgram(), {}); }

int processId() { return static_cast<int>(::getpid()); }

}  // namespace quillon::platform
