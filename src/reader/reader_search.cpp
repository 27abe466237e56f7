#include "reader/reader_search.h"

#include <algorithm>

namespace quillon::reader {

namespace {

// Characters 0-47, 58-64, 91-96 and 123-126 separate words; 127 and up
// count as letters.
bool isSeparator(unsigned char c) {
    return c <= 47 || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
}

unsigned char upper(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

}  // namespace

ReaderSearch& readerSearch() {
    static ReaderSearch search;
    return search;
}

long findInText(std::string_view pattern, std::string_view text, size_t from, bool ignore_case,
                bool whole_word) {
    if (pattern.empty() || pattern.size() > text.size()) return -1;
    for (size_t start = from; start + pattern.size() <= text.size(); ++start) {
        if (whole_word && start > 0 && !isSeparator(static_cast<unsigned char>(text[start - 1])))
            continue;
        size_t i = 0;
        for (; i < pattern.size(); ++i) {
            unsigned char a = static_cast<unsigned char>(text[start + i]);
            unsigned char b = static_cast<unsigned char>(pattern[i]);
            if (ignore_case) {
                a = upper(a);
                b = upper(b);
            }
            if (a != b) break;
        }
        if (i != pattern.size()) continue;
        size_t end = start + pattern.size();
        if (whole_word && end < text.size() && !isSeparator(static_cast<unsigned char>(text[end])))
            continue;
        return static_cast<long>(start);
    }
    return -1;
}

std::vector<SearchHit> searchHits(std::string_view text, char field) {
    std::vector<SearchHit> hits;
    const ReaderSearch& s = readerSearch();
    for (int w = 0; w < kSearchTexts; ++w) {
        const std::string& pattern = s.texts[w];
        if (pattern.empty()) continue;
        const std::string& opts = s.options[w];
        auto has = [&opts](char letter) {
            return std::any_of(opts.begin(), opts.end(), [letter](char c) {
                return upper(static_cast<unsigned char>(c)) == static_cast<unsigned char>(letter);
            });
        };
        if (has(field)) continue;
        bool ignore_case = !has('@');
        bool whole = has('!');
        size_t from = 0;
        while (from < text.size()) {
            long at = findInText(pattern, text, from, ignore_case, whole);
            if (at < 0) break;
            hits.push_back({static_cast<size_t>(at), pattern.size()});
            from = static_cast<size_t>(at) + pattern.size();
        }
    }
    std::sort(hits.begin(), hits.end(),
              [](const SearchHit& a, const SearchHit& b) { return a.start < b.start; });
    return hits;
}

}  // namespace quillon::reader
