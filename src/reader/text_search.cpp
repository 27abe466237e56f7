/*
 * Finds a pattern by trying start positions from left to right, and holds the one program-wide
 * list of active search words, handed out by reference.
 */
#include "reader/text_search.h"

namespace quillon::reader {

int findText(std::string_view pattern, std::string_view text, bool ignore_case, bool whole_word,
             size_t from) {
    if (pattern.empty() || pattern.size() > text.size()) return -1;
    for (size_t s = from; s + pattern.size() <= text.size(); ++s) {
        // The byte before s is tested even when it lies before from, so a search resumed inside a
        // word does not mistake that point for a word start.
        if (whole_word && s > 0 && !isWordSeparator(static_cast<uint8_t>(text[s - 1]))) continue;
        size_t k = 0;
        while (k < pattern.size() &&
               sameCharacter(static_cast<uint8_t>(text[s + k]), static_cast<uint8_t>(pattern[k]), ignore_case))
            ++k;
        if (k != pattern.size()) continue;
        size_t after = s + pattern.size();
        if (whole_word && after < text.size() && !isWordSeparator(static_cast<uint8_t>(text[after]))) continue;
        return static_cast<int>(s);
    }
    return -1;
}

std::vector<SearchWord>& activeSearchWords() {
    static std::vector<SearchWord> words;
    return words;
}

}  // namespace quillon::reader
