#pragma once
// Starting the user's programs from the reader: archivers, the editor,
// PGP, user programs (runProgram) and the command interpreter (dosShell).
// The caller saves and restores the screen around runProgram itself.

#include <string>
#include <vector>

#include "platform/program_runner.h"

namespace quillon::frame {

// Runs program (searched on PATH) with argument as the rest of its command
// line; gives back the child's exit status, or -1 when it cannot start.
// The configured video mode and the cursor shape are put back afterwards.
int runProgram(const std::string& program, const std::string& argument);
// The same with the argument words given one by one (nothing is split or
// expanded) and the child's working directory of options.
int runProgramArgs(const std::string& program, const std::vector<std::string>& words,
                   const platform::RunOptions& options);

// The command interpreter, with a line telling how to come back (the
// language file's, or top_line); the screen, cursor and current directory
// are as before afterwards.
void dosShell();
void dosShell(const std::string& top_line);

// Makes dosShell the handler of Alt-J in every toolkit input loop.
void installShellHandler();

}  // namespace quillon::frame
