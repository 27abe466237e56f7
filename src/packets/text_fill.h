#pragma once
// Language strings used as formats for the values the packet screens fill
// in (file names, dates, counts). The format is never handed to printf:
// "%s", "%c" and the number conversions "%d", "%i", "%u", "%x", "%X" (with
// "-" and "0" flags, a width, and "h"/"l" lengths) take the next value in
// order, "%%" gives "%", and any other "%" sequence is shown as it stands.
// A format that asks for more values than are given gets empty texts, so a
// language file can never make the program read what is not there.

#include <string>
#include <vector>

namespace quillon::packets {

struct TextArg {
    TextArg(const std::string& t) : is_text(true), text(t) {}
    TextArg(const char* t) : is_text(true), text(t ? t : "") {}
    TextArg(long long n) : number(n) {}
    TextArg(long n) : number(n) {}
    TextArg(int n) : number(n) {}
    TextArg(unsigned n) : number(n) {}
    TextArg(unsigned long n) : number(static_cast<long long>(n)) {}

    bool is_text = false;
    std::string text;
    long long number = 0;
};

std::string fillText(const std::string& format, const std::vector<TextArg>& args);

}  // namespace quillon::packets
