#pragma once
// The reader from start to end: start-up in its fixed order, the main
// menu, and the end of the program. The console must be installed first.

#include <string>
#include <vector>

namespace quillon::frame {

// args: the command-line arguments after the program name. Returns the
// exit status (0 on every normal path, the help screen included); a fatal
// start-up file error ends the program with status 1 through
// platform::exitProgram.
int runQuillon(const std::vector<std::string>& args);

}  // namespace quillon::frame
