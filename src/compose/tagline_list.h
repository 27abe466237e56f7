#pragma once
// The tagline selection list: the lines of a tagline file in a window
// titled "Select tagline", with a highlight bar, searching, a random pick,
// another tagline file, typing a tagline and the tagline manager.

#include <string>

#include "compose/tagline_file.h"

namespace quillon::compose {

// Runs the list on the tagline file called file (which must be readable).
// file follows the list: an [ALTLIST] line or Alt-F switch it to another
// file. The tagline chosen (a line of the file cut to fit, a typed one or
// the manager's), or "" when none was.
std::string taglineSelectionList(std::string& file, const std::string& manager_command,
                                 const RandomSource& random);

}  // namespace quillon::compose
