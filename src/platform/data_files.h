#pragma once
// Where the shipped data files (language, colours, key bindings, tables,
// taglines) are found: the start directory first, then the installed data
// directory.

#include <string>

namespace quillon::platform {

// The directory the program started in (the working directory the first
// time anyone asks, unless setStartDirectory() said otherwise).
const std::string& startDirectory();
void setStartDirectory(const std::string& dir);

// The directory the installed program keeps its data files in: the data
// directory of the install beside the running program (the build sets the
// way there from the program's directory, "../share/quillon" for bin/),
// so that an install under any prefix finds its own data.
std::string installedDataDirectory();
// Tests and unusual installs may point elsewhere; "" goes back to the
// directory beside the program.
void setInstalledDataDirectory(const std::string& dir);

// The data directory for a program at executable_path: relative_dir taken
// from the program's directory (an absolute relative_dir stands as it
// is), without "." and ".." steps; "" when the path is empty.
std::string dataDirectoryBeside(const std::string& executable_path, const std::string& relative_dir);
// The running program's own path, "" when the host does not tell.
std::string executablePath();

// The path of the data file called name (any case): in the start
// directory when it is there, else in the installed data directory, else
// "". name must be a plain file name.
std::string findDataFile(const std::string& name);

}  // namespace quillon::platform
