#pragma once
// Quoting: turns the display lines of an answered message into the quoted
// lines a reply starts with.
//
// Every line gets a quote prefix made from the author's initials; a line
// that already carries a quote prefix keeps it (style 0) or has it
// deepened by one mark (styles 1 and 2). Lines are re-flowed so that no
// quoted line reaches 80 characters: what does not fit is carried over
// and joined to the next line of the same block (unquoted lines, or
// quoted lines with the very same old prefix); an empty line, a change of
// prefix or the end of the text writes the carried text as its own line.
//
// The Quoter is one quoting run: buildQuotePrefix starts it, quoteLine
// takes the source lines one by one, flushQuote ends it. Finished lines
// collect in lines(), without line ends; the composer writes each with
// CR LF.
//
// Invariants: carried text is at most QUOTE_CARRY_MAX characters; a line
// broken at a blank is at most 78 characters, a line cut hard at most 79,
// and text carried over after a break fits a line of its own behind its
// prefix. Only text that has no blank to break at (a word too long for a
// line, or a prefix too deep to leave room) comes out as a longer line.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compose/macros.h"
#include "frame/preferences.h"

namespace quillon::compose {

// "Quote style": 0 initials kept in front of old prefixes, 1 " > ", 2
// initials with old prefixes deepened (the built-in default).
constexpr int QUOTE_STYLE_KEEP = 0;
constexpr int QUOTE_STYLE_PLAIN = 1;
constexpr int QUOTE_STYLE_INITIALS = 2;

// A line at this length or longer is wrapped.
constexpr size_t QUOTE_WRAP_AT = 80;
// Carried-over text never grows beyond this.
constexpr size_t QUOTE_CARRY_MAX = 255;
// At most this many initials make the prefix.
constexpr int QUOTE_INITIALS_MAX = 4;

// Edits one source line before it is quoted: trailing blanks go, a tear
// line "---" reads "-!-", " * Origin:" reads " ! Origin:", a leading
// control character 0x01 becomes "@", and with removeLeadingBlanks the
// leading blanks of a line with text go.
void prepareSourceLine(std::string& line, bool removeLeadingBlanks);

// Where a line's quote marks are: a ">" among its first seven characters,
// each further ">" within seven characters of the one before, the scan
// stopping at a double quote, an apostrophe or "<".
struct QuoteMarks {
    bool quoted = false;   // at least one mark
    size_t last = 0;       // position of the last mark (the old prefix ends there)
    size_t stop = 0;       // position where the scan stopped
};
QuoteMarks findQuoteMarks(std::string_view line);

class Quoter {
public:
    // quote_style: QUOTE_STYLE_*; any other value counts as style 2.
    explicit Quoter(int quote_style);

    // Builds the prefix from the author's name and clears what is carried.
    void buildQuotePrefix(std::string_view author);
    // Quotes one prepared source line: writes zero or more lines and may
    // leave text carried over for the next.
    void quoteLine(std::string_view line);
    // Writes whatever is still carried over.
    void flushQuote();

    const std::string& quotePrefix() const { return quote_prefix_; }
    // The lines written so far.
    const std::vector<std::string>& lines() const { return lines_; }
    std::vector<std::string> takeLines() { return std::move(lines_); }

    // The carried state, for tests.
    const std::string& pendingPlain() const { return pending_plain_; }
    const std::string& pendingQuoted() const { return pending_quoted_; }
    const std::string& oldPrefix() const { return old_prefix_; }

private:
    void quoteQuotedLine(std::string_view line, const QuoteMarks& marks);
    void quoteUnquotedLine(std::string_view line);
    // A line holding carried-over quoted text behind the old prefix.
    std::string lineFromRemainder(std::string_view text) const;
    void writeLine(std::string line) { lines_.push_back(std::move(line)); }
    void writePendingQuoted();

    int style_;
    bool merge_levels_;
    std::string quote_prefix_;
    std::string pending_plain_;
    std::string old_prefix_;
    std::string pending_quoted_;
    std::vector<std::string> lines_;
};

// The text put above a quote: the "Quote header" preference with its
// macros expanded, when "Insert quote header" is on and, with "Only when
// orig not to you" on, the answered message was not to the user (the
// personal status bit); "" otherwise. It ends its own lines (@CR@).
std::string quoteHeaderText(const frame::PreferenceRecord& prefs, bool answeredIsPersonal,
                            const MacroSources& sources);

// A whole quoting run over the display lines of a message: the prefix
// from the author, every line prepared and quoted, the flush. The empty
// line the composer writes after a quote is not included.
std::vector<std::string> quoteMessage(const std::vector<std::string>& source, std::string_view author,
                                      int quote_style, bool removeLeadingBlanks);

// The same run over UTF-8 lines (and a UTF-8 author), with every length
// counted in characters: while quoting, each character outside ASCII
// stands in as one byte from 0x80 up, and the quote is turned back into
// UTF-8. Empty when the lines and the author are not UTF-8 or hold more
// than 128 different such characters; the caller then quotes their code
// page 437 form.
std::optional<std::vector<std::string>> quoteUtf8Message(const std::vector<std::string>& source,
                                                         const std::string& author, int quote_style,
                                                         bool removeLeadingBlanks);

}  // namespace quillon::compose
