/*
 * Cuts a DosFile into lines through a fixed buffer and takes single lines apart into keys, command
 * names and numbers. next() refills the buffer whenever it runs out, so a line may span several
 * reads. The functions that split a line return views into it, so the line must outlive their
 * results.
 */
#include "packets/hippo/hippo_lines.h"

#include <algorithm>

namespace quillon::packets {

std::optional<std::string> HippoLineReader::next() {
    std::string line;
    bool any = false;
    for (;;) {
        if (pos_ == count_) {
            count_ = file_.read(buffer_, sizeof buffer_);
            pos_ = 0;
            if (count_ == 0) break;
        }
        any = true;
        // Up to the next line feed at once.
        const char* start = buffer_ + pos_;
        const char* end = buffer_ + count_;
        const char* lf = std::find(start, end, '\n');
        // One character past the limit is gathered: with a limit of 254, a line of 254 characters
        // and its carriage return come to 255 and lose only the carriage return.
        const size_t room = limit_ + 1 > line.size() ? limit_ + 1 - line.size() : 0;
        line.append(start, std::min<size_t>(size_t(lf - start), room));
        pos_ = size_t(lf - buffer_);
        if (lf != end) {
            ++pos_;
            break;
        }
    }
    // An empty line has set any and comes back as ""; only the end of the file gives nothing.
    if (!any) return std::nullopt;
    while (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > limit_) line.resize(limit_);
    return line;
}

bool HippoLineReader::rewind() {
    pos_ = count_ = 0;
    return file_.seek(0);
}

HippoKeyLine splitHippoKeyLine(std::string_view line) {
    HippoKeyLine k;
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return k;
    k.has_colon = true;
    k.key = line.substr(0, colon);
    if (line.size() > colon + 2) k.value = line.substr(colon + 2);
    return k;
}

std::optional<std::string_view> hippoCommandName(std::string_view line) {
    constexpr std::string_view kCommand = "Command: ";
    if (line.substr(0, kCommand.size()) != kCommand) return std::nullopt;
    std::string_view name = line.substr(kCommand.size());
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
    return name;
}

uint32_t hippoNumber(std::string_view value) {
    size_t i = 0;
    while (i < value.size() && value[i] == ' ') ++i;
    uint64_t n = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        n = n * 10 + uint64_t(value[i] - '0');
        if (n > UINT32_MAX) return UINT32_MAX;
    }
    return static_cast<uint32_t>(n);
}

}  // namespace quillon::packets
