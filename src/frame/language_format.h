#pragma once
// Filling in the printf-style marks of a language string.
//
// The language file is a text file anyone may edit, so its marks cannot be
// trusted to match what the program passes: formatText() reads the marks
// itself and takes each value as what it is. A number given for "%s" is
// written in decimal, a text given for "%i" is written as it is, a mark
// without a value writes nothing, and widths are limited to the width of a
// screen. Marks understood: %% and %[-0+ ][width][.precision][h|l|ll]
// followed by d, i, u, x, X, c or s; anything else is copied as it stands.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace quillon::frame {

class FormatArg {
public:
    FormatArg(int v) : number_(v) {}
    FormatArg(unsigned v) : number_(v) {}
    FormatArg(long v) : number_(v) {}
    FormatArg(unsigned long v) : number_(static_cast<long long>(v)) {}
    FormatArg(long long v) : number_(v) {}
    FormatArg(const char* s) : is_text_(true), text_(s ? s : "") {}
    FormatArg(std::string s) : is_text_(true), text_(std::move(s)) {}
    FormatArg(std::string_view s) : is_text_(true), text_(s) {}

    bool isText() const { return is_text_; }
    long long number() const { return number_; }
    const std::string& text() const { return text_; }

private:
    bool is_text_ = false;
    long long number_ = 0;
    std::string text_;
};

std::string formatText(std::string_view pattern, std::initializer_list<FormatArg> args);

// formatText() on language string k.
std::string formatLanguageString(int k, std::initializer_list<FormatArg> args);

}  // namespace quillon::frame
