/*
 * Expands printf-style marks with its own scanner. formatText() walks the pattern once, takes the
 * next value for each mark it understands, turns it into text and has pad() bring it to the width.
 * Only number() calls snprintf, with fixed formats, so the pattern itself never reaches the C
 * library. Values are used strictly in order, and surplus ones are ignored.
 */
#include "frame/language_format.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ui/texts.h"

namespace quillon::frame {

namespace {

// Applied after each digit, so a long run of digits cannot overflow the int. It limits padding and
// precision, not the length of a text.
constexpr int kMaxWidth = 132;  // the widest screen

// Never shortens. Zeros go between sign and digits, so "-5" at width 4 becomes "-005";
// left-aligned text is filled with blanks whatever fill says.
std::string pad(std::string s, int width, bool left, char fill) {
    if (static_cast<int>(s.size()) >= width) return s;
    std::string blanks(width - s.size(), fill);
    if (left) return s + std::string(width - s.size(), ' ');
    if (fill == '0' && !s.empty() && (s[0] == '-' || s[0] == '+')) return s.substr(0, 1) + blanks + s.substr(1);
    return blanks + s;
}

std::string number(long long v, char conv, int precision, bool plus) {
    char buf[64];
    if (conv == 'x' || conv == 'X' || conv == 'u') {
        unsigned long long u = static_cast<unsigned long long>(v);
        const char* f = conv == 'x' ? "%llx" : conv == 'X' ? "%llX" : "%llu";
        std::snprintf(buf, sizeof buf, f, u);
    } else {
        std::snprintf(buf, sizeof buf, plus ? "%+lld" : "%lld", v);
    }
    std::string s = buf;
    // Precision is the least number of digits, with the sign not counted: -7 at precision 3 gives
    // "-007".
    if (precision >= 0) {
        bool neg = !s.empty() && (s[0] == '-' || s[0] == '+');
        std::string digits = neg ? s.substr(1) : s;
        if (static_cast<int>(digits.size()) < precision)
            digits = std::string(precision - digits.size(), '0') + digits;
        s = (neg ? s.substr(0, 1) : "") + digits;
    }
    return s;
}

}  // namespace

std::string formatText(std::string_view pattern, std::initializer_list<FormatArg> args) {
    std::vector<const FormatArg*> values;
    for (const FormatArg& a : args) values.push_back(&a);
    size_t next = 0;
    std::string out;

    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c != '%') {
            out += c;
            continue;
        }
        // Remembers the percent sign, so that an unknown mark can be copied from its beginning.
        size_t start = i++;
        if (i < pattern.size() && pattern[i] == '%') {
            out += '%';
            continue;
        }
        // Blank and "#" are accepted but have no effect. A leading zero is used up here as a flag:
        // "%05d" sets zero and leaves 5 as the width.
        bool left = false, zero = false, plus = false;
        for (; i < pattern.size(); ++i) {
            if (pattern[i] == '-') left = true;
            else if (pattern[i] == '0') zero = true;
            else if (pattern[i] == '+') plus = true;
            else if (pattern[i] != ' ' && pattern[i] != '#') break;
        }
        int width = 0;
        while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9')
            width = std::min(kMaxWidth, width * 10 + (pattern[i++] - '0'));
        // -1 means no precision was given; a lone "." means 0.
        int precision = -1;
        if (i < pattern.size() && pattern[i] == '.') {
            precision = 0;
            ++i;
            while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9')
                precision = std::min(kMaxWidth, precision * 10 + (pattern[i++] - '0'));
        }
        while (i < pattern.size() && (pattern[i] == 'h' || pattern[i] == 'l' || pattern[i] == 'L')) ++i;
        char conv = i < pattern.size() ? pattern[i] : '\0';
        if (std::string_view("diuxXcs").find(conv) == std::string_view::npos || conv == '\0') {
            // Not a mark: copy it as it stands.
            out.append(pattern.substr(start, (conv == '\0' ? pattern.size() : i + 1) - start));
            // The pattern ended inside the mark: "50%" keeps its percent sign.
            if (conv == '\0') break;
            continue;
        }
        // Unknown marks have been dealt with above and use up no value. Without a value the piece
        // stays empty but is still padded, so "%5d" gives five blanks.
        const FormatArg* arg = next < values.size() ? values[next++] : nullptr;
        std::string piece;
        char fill = ' ';
        if (arg) {
            // A text is written as it is under a number mark too; precision cuts it only for "%s",
            // where "%.2s" turns "abc" into "ab".
            if (conv == 's' || arg->isText()) {
                piece = arg->isText() ? arg->text() : number(arg->number(), 'd', -1, false);
                if (precision >= 0 && conv == 's' && static_cast<int>(piece.size()) > precision)
                    piece.resize(precision);
            } else if (conv == 'c') {
                piece = std::string(1, static_cast<char>(arg->number()));
            } else {
                piece = number(arg->number(), conv, precision, plus);
                // As in printf, a precision or left alignment cancels the zero fill: 42 gives
                // "00042" for "%05d" but "  042" for "%05.3d".
                if (zero && !left && precision < 0) fill = '0';
            }
        }
        out += pad(piece, width, left, fill);
    }
    return out;
}

std::string formatLanguageString(int k, std::initializer_list<FormatArg> args) {
    return formatText(ui::lang(k), args);
}

}  // namespace quillon::frame
