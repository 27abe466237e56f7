#pragma once
// Starting the programs the reader runs (archivers, the editor, PGP, user
// programs, the command interpreter).
//
// A child is always started directly with an argument vector (fork/exec),
// never through a shell: no text from a packet, a setting or the keyboard
// can reach a shell. The argument string is split into words at blanks,
// double quotes group a word; an unquoted word holding "*" or "?" is
// expanded with DOS matching against the directory the child runs in
// (sorted; kept as it is when nothing matches; a name found that starts
// with "-" is passed as "./" + name, never as an option). The only other syntax is
// an unquoted output redirection: ">file" or "> file" ("nul" in any case is
// /dev/null), ">>file" appends. Everything else is a plain argument.

#include <string>
#include <vector>

namespace quillon::platform {

struct ParsedArguments {
    std::vector<std::string> words;
    std::string stdout_path;  // empty: the child keeps the reader's stdout
    bool stdout_append = false;
};

// The words and redirection of an argument string, wildcards expanded
// against directory ("" for the current directory).
ParsedArguments parseArguments(const std::string& argument, const std::string& directory = "");

// The file that would be started for program: a name holding "/" (or
// "\") is taken as a path, any other is searched on PATH. A DOS program
// name also finds the host program of the same name: "UNRAR.EXE" finds
// "UNRAR.EXE", then "unrar.exe", then "UNRAR", then "unrar". "" when none.
std::string findProgram(const std::string& program);

struct RunOptions {
    std::string directory;  // the child's working directory; "" keeps ours
    bool quiet = false;     // the child's stdout and stderr go to /dev/null
    bool suspend_console = true;  // put the terminal back while it runs
};

// Runs program with the words of argument. The console is suspended
// while the child runs and resumed (full repaint) afterwards. The result
// is the child's exit status, 128 + the signal number when a signal ended
// it, or -1 when it could not be started.
int runProgram(const std::string& program, const std::string& argument);
int runProgram(const std::string& program, const std::string& argument, const RunOptions& options);
// The same with the words already split (nothing is expanded).
int runProgramArgs(const std::string& program, const std::vector<std::string>& words,
                   const RunOptions& options = {});

// The command interpreter: COMSPEC when set, else SHELL, else /bin/sh.
std::string shellProgram();
// Runs the command interpreter interactively; its exit status or -1.
int runShell();

// This process's identification number.
int processId();

}  // namespace quillon::platform
