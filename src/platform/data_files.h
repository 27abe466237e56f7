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

// The directory the installed program keeps its data files in.
std::string installedDataDirectory();
// Tests and unusual installs may point elsewhere; "" goes back to the
// built-in directory.
void setInstalledDataDirectory(const std::string& dir);

// The path of the data file called name (any case): in the start
// directory when it is there, else in the installed data directory, else
// "". name must be a plain file name.
std::string findDataFile(const std::string& name);

}  // namespace quillon::platform
