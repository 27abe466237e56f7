// libFuzzer target: macro expansion and the address rule. Input: the
// family byte, six clock bytes, the values as short texts (message from,
// to, subject, date, reply from, to, subject, date, area tag, area title,
// BBS, sysop, tagline), then the text to expand, which is also parsed as
// an address.
//
// Checks: no expansion is longer than 255 characters; a text without "@"
// comes back as it is; expanding twice gives the same; "@GETTAG@" chooses
// at most once per macro; "@AT@" holds no path separator and does not
// start with "-"; a parsed address written out as zone:net/node.point
// parses back to itself.

#include <string>

#include "compose/macros.h"
#include "fuzz_harness.h"

namespace quillon::fuzzkit::macros {

class CountingTaglines : public compose::TaglineMacros {
public:
    explicit CountingTaglines(std::string tagline) : tagline_(std::move(tagline)) {}
    std::string currentTagline() override { return tagline_; }
    void chooseTagline(const std::string&) override { ++chosen; }
    int chosen = 0;

private:
    std::string tagline_;
};

inline void runOne(const uint8_t* data, size_t size) {
    Input in(data, size);
    compose::MacroSources src;
    src.family = in.byte();
    src.now = {1980 + in.byte(), in.byte() % 14, in.byte() % 33, in.byte() % 25, in.byte() % 61, in.byte() % 61};
    compose::MacroHeader* headers[] = {&src.message, &src.reply};
    for (compose::MacroHeader* h : headers)
        for (std::string* field : {&h->from, &h->to, &h->subject, &h->date}) *field = std::string(in.shortText());
    for (std::string* field : {&src.area_tag, &src.area_title, &src.bbs_name, &src.sysop_name})
        *field = std::string(in.shortText());
    CountingTaglines taglines{std::string(in.shortText())};
    src.taglines = &taglines;
    const std::string_view text = in.rest();

    const std::string once = compose::expandMacros(text, src);
    FUZZ_CHECK(once.size() <= compose::EXPANDED_TEXT_MAX);
    if (text.find('@') == std::string_view::npos) FUZZ_CHECK(once == text.substr(0, compose::EXPANDED_TEXT_MAX));
    size_t ats = 0;
    for (char c : text) ats += c == '@';
    FUZZ_CHECK(static_cast<size_t>(taglines.chosen) * 2 <= ats);
    FUZZ_CHECK(compose::expandMacros(text, src) == once);

    const std::string at = compose::expandMacros("@AT@", src);
    FUZZ_CHECK(at.size() <= 8);
    FUZZ_CHECK(at.find('/') == std::string::npos && at.find('\\') == std::string::npos);
    FUZZ_CHECK(at.empty() || at[0] != '-');

    const compose::FidoAddress a = compose::parseAddress(text);
    const std::string written = std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" + std::to_string(a.node) +
                                "." + std::to_string(a.point);
    FUZZ_CHECK(compose::parseAddress(written) == a);
}

}  // namespace quillon::fuzzkit::macros

#ifndef QUILLON_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quillon::fuzzkit::macros::runOne(data, size);
    return 0;
}
#endif
