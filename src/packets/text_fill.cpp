/*
 * Fills printf-style templates from a list of typed arguments without passing the template to
 * printf itself. fillText() walks the format, parses each placeholder, has numberText() render the
 * argument and pad() bring it to width. A template that does not fit its arguments therefore
 * yields odd text rather than a read of arguments that are not there.
 */
#include "packets/text_fill.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace quillon::packets {

namespace {

constexpr int kMaxWidth = 80;

// Width is a minimum and never cuts text. Left alignment wins over zero filling.
std::string pad(std::string s, int width, bool left, bool zero) {
    if (static_cast<int>(s.size()) >= width) return s;
    const size_t n = static_cast<size_t>(width) - s.size();
    if (left) return s + std::string(n, ' ');
    if (zero) {
        // Zeros go behind the sign: "-5" at width 4 becomes "-005".
        const size_t sign = (!s.empty() && s[0] == '-') ? 1 : 0;
        return s.substr(0, sign) + std::string(n, '0') + s.substr(sign);
    }
    return std::string(n, ' ') + s;
}

std::string numberText(const TextArg& a, char conv) {
    // Text given for a numeric placeholder is shown unchanged.
    if (a.is_text) return a.text;
    char buf[32];
    if (conv == 'x')
        std::snprintf(buf, sizeof buf, "%llx", static_cast<unsigned long long>(a.number));
    else if (conv == 'X')
        std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(a.number));
    else if (conv == 'u' && a.number < 0)
        std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(a.number));
    else
        std::snprintf(buf, sizeof buf, "%lld", a.number);
    return buf;
}

}  // namespace

std::string fillText(const std::string& format, const std::vector<TextArg>& args) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < format.size();) {
        if (format[i] != '%') {
            out += format[i++];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        size_t j = i + 1;
        bool left = false, zero = false;
        while (j < format.size() && (format[j] == '-' || format[j] == '0')) {
            if (format[j] == '-') left = true;
            else zero = true;
            ++j;
        }
        int width = 0;
        // Capping at each digit keeps the number from overflowing: "%999d" runs 9, 80, 80.
        while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])))
            width = std::min(width * 10 + (format[j++] - '0'), kMaxWidth);
        while (j < format.size() && (format[j] == 'h' || format[j] == 'l')) ++j;
        const char conv = j < format.size() ? format[j] : '\0';
        if (conv != 's' && conv != 'c' && conv != 'd' && conv != 'i' && conv != 'u' && conv != 'x' &&
            conv != 'X') {
            // An unsupported conversion is copied literally from its percent sign on and uses up
            // no argument.
            out += format[i++];
            continue;
        }
        std::string value;
        // With the arguments used up the value stays empty, but it is still padded to the width.
        if (next < args.size()) {
            const TextArg& a = args[next];
            if (conv == 's') value = a.is_text ? a.text : numberText(a, 'd');
            else if (conv == 'c') value = a.is_text ? a.text.substr(0, 1) : std::string(1, static_cast<char>(a.number));
            else value = numberText(a, conv);
        }
        ++next;
        out += pad(value, width, left, zero && conv != 's' && conv != 'c');
        i = j + 1;
    }
    return out;
}

}  // namespace quillon::packets
