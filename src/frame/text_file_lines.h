#pragma once
// Lines of the program's own text files (language and colour files) as the
// loaders see them: the file is read in text mode (CR LF becomes LF, a
// Ctrl-Z ends the text), each line loses its last character (normally the
// newline, so a last line without one loses a real character), and a line
// is always taken whole however long it is.

#include <string>
#include <string_view>
#include <vector>

namespace quillon::frame {

std::vector<std::string> textFileLines(std::string_view bytes);

}  // namespace quillon::frame
