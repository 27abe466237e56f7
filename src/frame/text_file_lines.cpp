/*
 * Cuts a text file's bytes into lines in one pass, once everything from the first Ctrl-Z on is
 * gone; empty input gives no lines.
 */
#include "frame/text_file_lines.h"

namespace quillon::frame {

std::vector<std::string> textFileLines(std::string_view bytes) {
    if (size_t eof = bytes.find('\x1a'); eof != std::string_view::npos) bytes = bytes.substr(0, eof);

    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t nl = bytes.find('\n', pos);
        size_t end = nl == std::string_view::npos ? bytes.size() : nl + 1;
        std::string line(bytes.substr(pos, end - pos));
        pos = end;
        // Text mode: CR LF reads as LF.
        if (line.size() >= 2 && line[line.size() - 1] == '\n' && line[line.size() - 2] == '\r')
            line.erase(line.size() - 2, 1);
        // A line holds at least one byte here; "ab\r\n" is "ab\n" by now and ends as "ab".
        line.pop_back();
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace quillon::frame
