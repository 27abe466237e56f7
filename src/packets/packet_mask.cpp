/*
 * Decides which file names the packet list shows. isListedPacketFile accepts a numbered extension
 * first and otherwise tries the blank-separated masks one after another with matchPacketMask. All
 * functions work on the text alone and ignore the disk.
 */
#include "packets/packet_mask.h"

#include <algorithm>
#include <cctype>

namespace quillon::packets {

namespace {
// The cast matters: toupper is undefined for the negative values a plain char can have.
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

bool matchPacketMask(std::string_view mask, std::string_view name) {
    // find returns npos, the largest size_t, when there is no blank, so min then picks the end of
    // the text.
    const size_t mask_end = std::min(mask.find(' '), mask.size());
    if (mask_end == 0) return false;
    const size_t last_dot = name.rfind('.');
    size_t n = 0;
    bool past_mask_dot = false;
    for (size_t m = 0;; ++m) {
        if (m == mask_end) return true;
        const char c = mask[m];
        switch (c) {
            case '*':
                // After the mask's dot a star accepts whatever is left, and mask characters behind
                // it are not looked at.
                if (past_mask_dot) return true;
                // Jump to the name's last dot, or its end when it has none
                // or the position is already beyond it.
                if (last_dot == std::string_view::npos || n > last_dot)
                    n = name.size();
                else
                    n = last_dot;
                break;
            case '.':
                past_mask_dot = true;
                // A dot is accepted at the end of the name, so "*.*" also matches "README".
                if (n < name.size()) {
                    if (name[n] != '.') return false;
                    ++n;
                }
                break;
            case '?':
                // Needs no character: "*.MO?" matches "X.MO" as well as "X.MO1".
                if (n < name.size()) ++n;
                break;
            default:
                if (n >= name.size() || upper(name[n]) != upper(c)) return false;
                ++n;
                break;
        }
    }
}

bool matchesAnyPacketMask(std::string_view masks, std::string_view name) {
    size_t start = 0;
    for (;;) {
        // After a trailing blank start equals the size; substr allows that and gives an empty
        // mask, which fails.
        const size_t blank = masks.find(' ', start);
        const std::string_view one =
            masks.substr(start, blank == std::string_view::npos ? std::string_view::npos : blank - start);
        if (matchPacketMask(one, name)) return true;
        if (blank == std::string_view::npos) return false;
        start = blank + 1;
    }
}

bool hasNumberedExtension(std::string_view name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view ext = name.substr(dot + 1);
    // The length is tested first, so the three index reads stay inside the text.
    return ext.size() >= 3 && isDigit(ext[0]) && isDigit(ext[1]) && isDigit(ext[2]);
}

bool isListedPacketFile(std::string_view masks, std::string_view name) {
    return hasNumberedExtension(name) || matchesAnyPacketMask(masks, name);
}

void splitFileName(std::string_view name, std::string& base, std::string& extension) {
    // In ".QWK" the dot is at 0, so the base is empty and the extension "QWK".
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) {
        base.assign(name);
        extension.clear();
    } else {
        base.assign(name.substr(0, dot));
        extension.assign(name.substr(dot + 1));
    }
}

}  // namespace quillon::packets
