#pragma once
// Text lines of an OMEN file: a line ends at a line feed and loses a
// carriage return just before it; a line longer than 254 characters comes
// as several lines of at most 254, so memory stays bounded whatever the
// file holds.

#include <cstddef>
#include <optional>
#include <string>

#include "platform/dos_files.h"

namespace quillon::packets {

class OmenLineReader {
public:
    static constexpr size_t kLineLimit = 254;

    explicit OmenLineReader(platform::DosFile& file) : file_(file) {}

    // The next line; nothing at the end of the file (or when the file is
    // not open).
    std::optional<std::string> next() {
        if (!file_.isOpen()) return std::nullopt;
        std::string line;
        bool any = false;
        for (;;) {
            const int c = get();
            if (c < 0) break;
            any = true;
            if (c == '\n') break;
            if (c == '\r' && peek() == '\n') {
                get();
                break;
            }
            line.push_back(static_cast<char>(c));
            if (line.size() == kLineLimit) {
                // The line end right after a full piece belongs to it.
                if (peek() == '\r') {
                    get();
                    if (peek() == '\n')
                        get();
                    else
                        unget_ = '\r';
                } else if (peek() == '\n') {
                    get();
                }
                break;
            }
        }
        if (!any) return std::nullopt;
        return line;
    }

private:
    int get() {
        if (unget_ >= 0) {
            const int c = unget_;
            unget_ = -1;
            return c;
        }
        if (pos_ == count_ && !fill()) return -1;
        return static_cast<unsigned char>(buffer_[pos_++]);
    }
    int peek() {
        if (unget_ >= 0) return unget_;
        if (pos_ == count_ && !fill()) return -1;
        return static_cast<unsigned char>(buffer_[pos_]);
    }
    bool fill() {
        count_ = file_.read(buffer_, sizeof buffer_);
        pos_ = 0;
        return count_ > 0;
    }

    platform::DosFile& file_;
    char buffer_[8192];
    size_t pos_ = 0;
    size_t count_ = 0;
    int unget_ = -1;
};

}  // namespace quillon::packets
