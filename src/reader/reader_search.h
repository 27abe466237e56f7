#pragma once
// The reader's search state: whether a search filter is active, and the
// five search texts with their option letters, which the search dialog
// fills and the reader and the text painter highlight.
//
// Option letters: "!" whole words only, "@" case-sensitive, "F" / "T" /
// "S" / "X" the text is not looked for in the From, To, Subject field or
// in the message text.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::reader {

constexpr int kSearchTexts = 5;

struct ReaderSearch {
    bool active = false;
    std::array<std::string, kSearchTexts> texts;
    std::array<std::string, kSearchTexts> options;
};

ReaderSearch& readerSearch();

// A highlighted run of a field: characters [start, start + length).
struct SearchHit {
    size_t start = 0;
    size_t length = 0;
};

// Every occurrence in text of every non-empty search text that applies to
// the field ('F' sender, 'T' addressee, 'S' subject, 'X' message text),
// by the word-matching rules of the search, sorted by start.
std::vector<SearchHit> searchHits(std::string_view text, char field);

// Where pattern first occurs in text, or -1: characters compared upper-cased
// when ignore_case; with whole_word a match starts at the beginning or after
// a separator and ends at the end or before one.
long findInText(std::string_view pattern, std::string_view text, size_t from, bool ignore_case,
                bool whole_word);

}  // namespace quillon::reader
