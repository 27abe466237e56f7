#pragma once
// The search filter: up to five search texts, each with its option letters
// (text_search.h), narrow the list the reader shows to the messages that
// match any of them. Every message that matches none gets status bit 0x8000
// (hidden by the filter); the reader skips such messages while its search
// is active (reader_search.h) and clears the bits when the search ends.
//
// A text matches a message in its From, To and Subject fields and in its
// display lines. Within the text a space of the search text also matches a
// line end, so that a phrase broken over two lines is found.

#include <string>
#include <vector>

#include "msgbase/packet.h"
#include "reader/text_search.h"

namespace quillon::reader {

constexpr int kSearchTexts = 5;
constexpr int kSearchTextLength = 30;
constexpr int kSearchOptionLength = 6;

// Whether the display lines hold pattern (a pattern's space also matches a
// line end; a match that ends on that space at a line's end counts).
bool linesContain(const std::vector<std::string>& lines, std::string_view pattern, bool ignore_case,
                  bool whole_word);

// Whether a message with these fields and display lines matches any of the
// words, under each word's options.
struct SearchedMessage {
    std::string from, to, subject;
    std::vector<std::string> lines;
};
bool messageMatches(const SearchedMessage& message, const std::vector<SearchWord>& words);

// The search over the list the reader shows: the current area's messages
// first..count, or with personal_view the entries first..count of the
// personal index. Hides every message that matches none of the words and
// returns how many matched; when none did, every message of the list is
// shown again. A message whose text cannot be formatted is left as it is.
int applySearchFilter(msgbase::MailPacket& packet, const std::vector<SearchWord>& words, int first,
                      bool personal_view);

// The reader's search command: the dialog, then the search. True when the
// search hid messages and the filter is now active (some message matched);
// a search while the filter is active is refused and changes nothing.
bool searchFilter(int first_message, bool personal_view);

}  // namespace quillon::reader
