/*
 * Turns the lines of an answered message into quoted lines and refills them so that wrapping
 * leaves no short stubs. quoteMessage cleans each line and feeds it to a Quoter, which treats it
 * as new text or as an older quote, depending on the marks findQuoteMarks sees. What does not fit
 * a line is carried over and put in front of the next line of the same kind. The prefix must be
 * built before the first line, and flushQuote must follow the last one, or carried text is lost.
 * quoteUtf8Message wraps the same path so that widths count characters and not bytes.
 */
#include "compose/quoting.h"

#include <algorithm>
#include <unordered_map>

#include "platform/cp437.h"
#include "platform/fixed_text.h"

namespace quillon::compose {

namespace {

// Characters a quote mark may be away from the line start or from the
// mark before it.
constexpr int kMarkReach = 7;
// A line broken at a space keeps at most this many characters, a line cut
// hard this many plus one.
constexpr size_t kLastBreak = 78;
// Also the full width that a carried plain text and its prefix may take together.
constexpr size_t kHardCut = 79;

// The last space at a position from lo to hi, or npos.
size_t lastSpaceBetween(const std::string& s, size_t lo, size_t hi) {
    // Without this test, size() - 1 would wrap around for an empty string.
    if (s.empty()) return std::string::npos;
    // Both ends are included: with hi 78 and a longer string, position 78 is tested first. A lo
    // beyond hi finds nothing.
    for (size_t k = std::min(hi, s.size() - 1) + 1; k-- > lo;)
        if (s[k] == ' ') return k;
    return std::string::npos;
}

char upperLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

// The order matters: the origin line is recognised by its leading blank, so that test comes before
// blanks are removed. "--- x" becomes "-!- x" and " * Origin:" becomes " ! Origin:".
void prepareSourceLine(std::string& line, bool removeLeadingBlanks) {
    // A line of blanks only becomes empty, which the Quoter takes as the end of a paragraph.
    const size_t end = line.find_last_not_of(" \t");
    line.resize(end == std::string::npos ? 0 : end + 1);
    // Quoted tear and origin lines must not read as this message's own.
    if (line.size() >= 3 && line.compare(0, 3, "---") == 0 && (line.size() == 3 || line[3] == ' ')) line[1] = '!';
    if (line.size() >= 10 && line.compare(0, 10, " * Origin:") == 0) line[1] = '!';
    if (line.size() >= 2 && line[0] == '\x01') line[0] = '@';
    if (removeLeadingBlanks) {
        const size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos) line.erase(0, first);
    }
}

// Each character that is no mark uses up one step, and each ">" restores all seven. " JD>" is a
// quote with last = 3. A first ">" is still found at position 6, but not at position 7.
QuoteMarks findQuoteMarks(std::string_view line) {
    QuoteMarks marks;
    int left = kMarkReach;
    size_t i = 0;
    for (; i < line.size() && left > 0; ++i) {
        const char c = line[i];
        // These characters end the search, so a "<b>" or a quoted phrase at the start of a line is
        // not taken for a quote mark.
        if (c == '"' || c == '\'' || c == '<') break;
        if (c == '>') {
            marks.quoted = true;
            marks.last = i;
            left = kMarkReach;
        } else {
            --left;
        }
    }
    marks.stop = i;
    return marks;
}

// An unknown style falls back to initials. Old quote levels are merged in all styles but
// QUOTE_STYLE_KEEP, which leaves the old prefix as written.
Quoter::Quoter(int quote_style)
    : style_(quote_style == QUOTE_STYLE_KEEP || quote_style == QUOTE_STYLE_PLAIN ? quote_style
                                                                                 : QUOTE_STYLE_INITIALS),
      merge_levels_(style_ != QUOTE_STYLE_KEEP) {}

// Starts a new message and drops carried text, so an earlier message has to be flushed first.
// Where two initials are allowed, "john doe" gives " JD> ", or "JD>" in the keep style.
void Quoter::buildQuotePrefix(std::string_view author) {
    pending_plain_.clear();
    old_prefix_.clear();
    pending_quoted_.clear();
    if (style_ == QUOTE_STYLE_PLAIN) {
        quote_prefix_ = " > ";
        return;
    }
    std::string initials;
    int words = 0;
    for (size_t i = 0; i < author.size() && words < QUOTE_INITIALS_MAX; ++i) {
        // Takes a character only at the start of the name or right after a blank, so repeated
        // blanks add no initials.
        if (author[i] == ' ' || (i > 0 && author[i - 1] != ' ')) continue;
        initials += upperLetter(author[i]);
        ++words;
    }
    quote_prefix_ = style_ == QUOTE_STYLE_KEEP ? initials + ">" : " " + initials + "> ";
}

void Quoter::quoteLine(std::string_view line) {
    const QuoteMarks marks = findQuoteMarks(line);
    if (marks.quoted)
        quoteQuotedLine(line, marks);
    else
        quoteUnquotedLine(line);
}

// At most one of the two carried texts is filled, since either kind of line writes out the other's
// before storing its own.
void Quoter::flushQuote() {
    if (!pending_plain_.empty()) {
        writeLine(quote_prefix_ + pending_plain_);
        pending_plain_.clear();
    }
    if (!pending_quoted_.empty()) writePendingQuoted();
}

// Builds a line from carried quoted text. When merging, the old prefix gets one more ">" and no
// new initials: prefix " JD>" and "text" give " JD>> text", and prefix ">" gives " >> text".
std::string Quoter::lineFromRemainder(std::string_view text) const {
    if (!merge_levels_) return quote_prefix_ + old_prefix_ + std::string(text);
    std::string line = !old_prefix_.empty() && old_prefix_[0] == ' ' ? "" : " ";
    line += old_prefix_;
    line += "> ";
    line += text;
    return line;
}

// Uses old_prefix_ as it is now, so it has to run before that field is changed or cleared.
void Quoter::writePendingQuoted() {
    writeLine(lineFromRemainder(pending_quoted_));
    pending_quoted_.clear();
}

void Quoter::quoteQuotedLine(std::string_view line, const QuoteMarks& marks) {
    const size_t g = marks.last;
    // Plain text carried from above ends here; it must not run into someone else's quote.
    if (!pending_plain_.empty()) {
        writeLine(quote_prefix_ + pending_plain_);
        pending_plain_.clear();
    }
    const std::string_view prefix = line.substr(0, g + 1);
    // Carried text is joined only to a line with exactly the same prefix. With another prefix it
    // belongs to a different quote level and goes out under its own.
    if (!pending_quoted_.empty() && prefix != old_prefix_) writePendingQuoted();
    old_prefix_ = std::string(prefix);

    const std::string_view after = line.substr(g + 1);
    // A line that is only its prefix is a quoted paragraph break: the
    // carried text ends the paragraph above it instead of filling the
    // break.
    if (!pending_quoted_.empty() && after.find_first_not_of(" \t") == std::string_view::npos) writePendingQuoted();

    std::string out;
    // A line may be broken only after this position, which keeps the break away from the prefix.
    size_t bound;
    if (!merge_levels_) {
        if (pending_quoted_.empty()) {
            out = quote_prefix_ + std::string(line);
        } else {
            // The carried text goes between the prefix and the new text, so the paragraph reads on
            // in order.
            out = quote_prefix_ + old_prefix_ + pending_quoted_ + " " + std::string(after);
            pending_quoted_.clear();
        }
        bound = g + marks.stop + 3;
    } else {
        // Blanks between the last mark and the text are dropped, as "> " supplies its own: ">  hi"
        // becomes " >> hi". Position 0 of the old prefix exists, since it ends in a mark.
        const size_t first = after.find_first_not_of(' ');
        const size_t skipped = first == std::string_view::npos ? after.size() : first;
        if (old_prefix_[0] != ' ') out = " ";
        out += old_prefix_;
        out += "> ";
        if (!pending_quoted_.empty()) {
            out += pending_quoted_;
            out += ' ';
            pending_quoted_.clear();
        }
        out += after.substr(skipped);
        bound = g + (1 + skipped) + 3;
    }

    while (out.size() >= QUOTE_WRAP_AT) {
        const size_t k = lastSpaceBetween(out, bound + 1, kLastBreak);
        if (k == std::string::npos) {
            // No usable blank: 79 characters stay, and the rest is carried although this splits a
            // word.
            pending_quoted_ = out.substr(kHardCut);
            out.resize(kHardCut);
            break;
        }
        // The blank at k is dropped here; joining with the next line puts one back.
        pending_quoted_ = out.substr(k + 1);
        out.resize(k);
        // Carried text must fit a line of its own behind the old prefix,
        // where a change of prefix or the end of the text puts it.
        if (lineFromRemainder(pending_quoted_).size() < QUOTE_WRAP_AT) break;
        // The rest is still too long for one line, so this line goes out and the rest is built up
        // as a line of its own and broken again.
        writeLine(std::move(out));
        out = lineFromRemainder(pending_quoted_);
        pending_quoted_.clear();
    }
    writeLine(std::move(out));
    // Lines whose prefix leaves no room to break would otherwise carry a
    // little more from each line to the next without end.
    if (pending_quoted_.size() > QUOTE_CARRY_MAX) writePendingQuoted();
}

// Refills new text as quoteQuotedLine does for old quotes, but behind the new prefix. An empty
// line with nothing carried comes out empty, without a prefix.
void Quoter::quoteUnquotedLine(std::string_view line) {
    if (!pending_quoted_.empty()) writePendingQuoted();
    old_prefix_.clear();

    std::string out;
    if (!pending_plain_.empty()) {
        // The carried text always fits a line of its own; an empty line
        // makes it the last line of its paragraph.
        out = quote_prefix_ + pending_plain_;
        pending_plain_.clear();
        if (line.empty()) {
            writeLine(std::move(out));
            writeLine("");
            return;
        }
        out += ' ';
        out += line;
    } else if (!line.empty()) {
        out = quote_prefix_ + std::string(line);
    }

    // With the prefix " JD> " of 5 characters this is 74, so carried text behind its prefix takes
    // at most 79.
    const size_t carry_room = kHardCut - quote_prefix_.size();
    while (out.size() >= QUOTE_WRAP_AT) {
        // The search starts one past the first text character, so a break never leaves a line with
        // the prefix alone.
        const size_t k = lastSpaceBetween(out, quote_prefix_.size() + 1, kLastBreak);
        if (k == std::string::npos) {
            // One word too long for a line: cut hard, the rest on one line.
            writeLine(out.substr(0, kHardCut));
            writeLine(quote_prefix_ + out.substr(kHardCut));
            return;
        }
        pending_plain_ = out.substr(k + 1);
        out.resize(k);
        // Text that fits waits for the next source line; longer text goes round again as a line of
        // its own.
        if (pending_plain_.size() <= carry_room) break;
        writeLine(std::move(out));
        out = quote_prefix_ + pending_plain_;
        pending_plain_.clear();
    }
    writeLine(std::move(out));
}

// An empty result means no header: it is switched off, or the answered message is personal and the
// header is kept for others.
std::string quoteHeaderText(const frame::PreferenceRecord& prefs, bool answeredIsPersonal,
                            const MacroSources& sources) {
    if (!frame::prefYes(prefs.entry_flags, frame::EN_QUOTE_HEADER)) return "";
    if (frame::prefYes(prefs.entry_flags, frame::EN_HEADER_ONLY_NOT_TO_YOU) && answeredIsPersonal) return "";
    return expandMacros(fieldText(prefs.quote_header), sources);
}

std::vector<std::string> quoteMessage(const std::vector<std::string>& source, std::string_view author,
                                      int quote_style, bool removeLeadingBlanks) {
    Quoter quoter(quote_style);
    quoter.buildQuotePrefix(author);
    for (const std::string& original : source) {
        // A copy, because prepareSourceLine changes the line in place and the source belongs to
        // the caller.
        std::string line = original;
        prepareSourceLine(line, removeLeadingBlanks);
        quoter.quoteLine(line);
    }
    quoter.flushQuote();
    return quoter.takeLines();
}

// Gives each different character outside ASCII one byte, quotes the narrowed text and widens the
// result. No result means that the text is not valid UTF-8 or needs more than 128 such characters;
// nothing is quoted in part.
std::optional<std::vector<std::string>> quoteUtf8Message(const std::vector<std::string>& source,
                                                         const std::string& author, int quote_style,
                                                         bool removeLeadingBlanks) {
    // Stand-in byte 0x80 + n for the n-th character outside ASCII met.
    std::unordered_map<char32_t, char> stand_in;
    std::u32string code_points;
    std::u32string by_byte(128, U'?');
    auto narrow = [&](const std::string& text, std::string& out) {
        if (!platform::utf8CodePoints(text, code_points)) return false;
        out.clear();
        for (char32_t cp : code_points) {
            if (cp < 0x80) {
                out += static_cast<char>(cp);
                continue;
            }
            auto it = stand_in.find(cp);
            if (it == stand_in.end()) {
                // Bytes 0x80 to 0xFF offer 128 places, shared by all lines and the author's name.
                // A character met before reuses its byte and takes no new place.
                if (stand_in.size() == by_byte.size()) return false;
                // The table size before insertion is the new index: the first such character gets
                // 0x80, the second 0x81. Both tables must take the same index, or widening would
                // return another character.
                by_byte[stand_in.size()] = cp;
                it = stand_in.emplace(cp, static_cast<char>(0x80 + stand_in.size())).first;
            }
            out += it->second;
        }
        return true;
    };
    std::vector<std::string> narrowed(source.size());
    std::string narrow_author;
    for (size_t i = 0; i < source.size(); ++i)
        if (!narrow(source[i], narrowed[i])) return std::nullopt;
    // Uses the same table as the text, so an initial outside ASCII in the prefix is widened
    // correctly too.
    if (!narrow(author, narrow_author)) return std::nullopt;
    std::vector<std::string> quoted = quoteMessage(narrowed, narrow_author, quote_style, removeLeadingBlanks);
    for (std::string& line : quoted) {
        std::string wide;
        for (char c : line) {
            const auto b = static_cast<unsigned char>(c);
            // ASCII bytes stand for themselves, among them the marks and blanks the Quoter added.
            if (b < 0x80)
                wide += c;
            else
                platform::appendUtf8(wide, by_byte[b - 0x80]);
        }
        line = std::move(wide);
    }
    return quoted;
}

}  // namespace quillon::compose
