#pragma once
// The substring search of the reader: the search filter, the highlighting
// of its words and the reader's text search all match the same way.
//
// A match may be case-blind (ASCII letters compared upper-cased) and may
// be held to whole words: it then starts only at the text's start or after
// a separator and ends only at the text's end or before one. Separators are
// the bytes 0-47, 58-64, 91-96 and 123-126; bytes from 127 on are letters.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::reader {

inline bool isWordSeparator(uint8_t c) {
    return c <= 47 || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
}
inline uint8_t upperAscii(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c; }
// a and b are the same character under the case rule.
inline bool sameCharacter(uint8_t a, uint8_t b, bool ignore_case) {
    return ignore_case ? upperAscii(a) == upperAscii(b) : a == b;
}

// Position of the first match of pattern in text at or after `from`, or -1.
int findText(std::string_view pattern, std::string_view text, bool ignore_case, bool whole_word,
             size_t from = 0);

// A search text and its option letters ("!" whole words, "@" case
// sensitive, "F", "T", "S", "X": leave out From, To, Subject, text).
struct SearchWord {
    std::string text;
    std::string options;
};
// The words of the search filter now active (the painter highlights
// them); set by each search that hides messages.
std::vector<SearchWord>& activeSearchWords();

}  // namespace quillon::reader
