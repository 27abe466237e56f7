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

// The two halves around the main menu, for programs that start like the
// reader and then show another screen (the test entry point of the reading
// screens). With show_banner clear the banner and the start-up notice are
// left out. startUp returns false when the help screen has ended the run.
bool startUp(const std::vector<std::string>& args, bool show_banner = true);
// Puts the start screen back; the farewell line only when asked.
void endProgram(bool farewell = true);

}  // namespace quillon::frame
