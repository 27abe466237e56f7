#pragma once
// Lines of the Hippo command file and reply file, and their key lines.
//
// A line ends at a line feed and loses the carriage returns before it; a
// line keeps at most `limit` characters and the rest of a longer one is
// skipped, so that one overlong line never shifts the line counts of the
// blocks after it. Memory stays bounded whatever the file holds.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos_files.h"

namespace quillon::packets {

// The longest line of a command file.
constexpr size_t kHippoLineLimit = 254;

class HippoLineReader {
public:
    HippoLineReader(platform::DosFile& file, size_t limit) : file_(file), limit_(limit) {}
    std::optional<std::string> next();
    // Back to the first line.
    bool rewind();

private:
    platform::DosFile& file_;
    size_t limit_;
    char buffer_[4096];
    size_t pos_ = 0;
    size_t count_ = 0;
};

// A key line: the key is the text before the first ":", the value starts
// two characters after the key (empty when the line is shorter).
struct HippoKeyLine {
    std::string_view key;
    std::string_view value;
    bool has_colon = false;
};
HippoKeyLine splitHippoKeyLine(std::string_view line);

// "Command: NAME" -> NAME (trailing spaces dropped); nothing for other
// lines.
std::optional<std::string_view> hippoCommandName(std::string_view line);

// The leading decimal digits of a value, leading spaces skipped, limited
// to UINT32_MAX; 0 without digits.
uint32_t hippoNumber(std::string_view value);

// The comma-separated words of a value, each without the spaces around
// it, in upper case; calls `word` for each.
template <class F>
void forEachHippoWord(std::string_view value, F&& word) {
    size_t at = 0;
    while (at <= value.size()) {
        size_t comma = value.find(',', at);
        if (comma == std::string_view::npos) comma = value.size();
        std::string_view w = value.substr(at, comma - at);
        while (!w.empty() && (w.front() == ' ' || w.front() == '\t')) w.remove_prefix(1);
        while (!w.empty() && (w.back() == ' ' || w.back() == '\t')) w.remove_suffix(1);
        word(platform::upperAscii(w));
        at = comma + 1;
    }
}

}  // namespace quillon::packets
