// libFuzzer target: quoting a message's lines. Input: a style byte, a
// flags byte (bit 0 remove leading blanks, bit 1 no author), the author as
// a short text, then the source lines separated by "\n".
//
// Checks: carried text never grows past its limit; no line is longer
// than the longest source line allows; with prefixes of blanks and marks
// only the text characters come out complete and in order; quoting the
// result again works as well.

#include <algorithm>
#include <string>
#include <vector>

#include "compose/quoting.h"
#include "fuzz_harness.h"

namespace quillon::fuzzkit::quoting {

// The characters of lines that are neither blanks nor quote marks.
inline std::string textOf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        for (char c : line)
            if (c != ' ' && c != '>') text += c;
    return text;
}

inline std::vector<std::string> quoteChecked(const std::vector<std::string>& source, std::string_view author,
                                             int style, bool remove_blanks) {
    size_t longest = 0;
    std::vector<std::string> prepared;
    for (const std::string& line : source) {
        std::string p = line;
        compose::prepareSourceLine(p, remove_blanks);
        FUZZ_CHECK(p.size() <= line.size());
        longest = std::max(longest, p.size());
        prepared.push_back(std::move(p));
    }
    compose::Quoter q(style);
    q.buildQuotePrefix(author);
    FUZZ_CHECK(q.quotePrefix().size() <= 8);
    for (const std::string& line : prepared) {
        q.quoteLine(line);
        FUZZ_CHECK(q.pendingQuoted().size() <= compose::QUOTE_CARRY_MAX);
        FUZZ_CHECK(q.pendingPlain().size() <= compose::QUOTE_CARRY_MAX);
    }
    q.flushQuote();
    FUZZ_CHECK(q.pendingQuoted().empty() && q.pendingPlain().empty());
    std::vector<std::string> out = q.takeLines();
    for (const std::string& line : out) FUZZ_CHECK(line.size() <= 2 * longest + compose::QUOTE_CARRY_MAX + 16);

    // Old prefixes are repeated on every line they carry over to; where
    // they and the new prefix are marks and blanks only, the text is
    // neither lost nor repeated.
    bool marks_only = style == compose::QUOTE_STYLE_PLAIN || author.find_first_not_of(' ') == std::string::npos;
    for (const std::string& line : prepared) {
        const compose::QuoteMarks m = compose::findQuoteMarks(line);
        if (m.quoted && line.find_first_not_of(" >") <= m.last) marks_only = false;
    }
    if (marks_only) FUZZ_CHECK(textOf(out) == textOf(prepared));
    FUZZ_CHECK(compose::quoteMessage(source, author, style, remove_blanks) == out);
    return out;
}

inline void runOne(const uint8_t* data, size_t size) {
    Input in(data, size);
    const int style = in.byte() % 4;
    const uint8_t flags = in.byte();
    const bool remove_blanks = (flags & 1) != 0;
    const std::string author = (flags & 2) ? "" : std::string(in.shortText());
    std::vector<std::string> source;
    const std::string_view rest = in.rest();
    size_t start = 0;
    while (start <= rest.size() && source.size() < 2000) {
        size_t end = rest.find('\n', start);
        if (end == std::string_view::npos) end = rest.size();
        source.emplace_back(rest.substr(start, end - start));
        start = end + 1;
    }
    const std::vector<std::string> once = quoteChecked(source, author, style, remove_blanks);
    quoteChecked(once, author, style, remove_blanks);
}

}  // namespace quillon::fuzzkit::quoting

#ifndef QUILLON_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quillon::fuzzkit::quoting::runOne(data, size);
    return 0;
}
#endif
