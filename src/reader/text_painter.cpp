/*
 * Paints one display line of a message or reply on one screen row. The line is first translated,
 * and the translated bytes are what gets classified, searched and drawn. The kind found then picks
 * the row's colour and, together with the reflow flag and the reformat mode, the starting column.
 * After the row is cleared, the text is either highlighted or justified, never both, and goes out
 * cell by cell. Nothing is kept between calls: margin, mode, width and search words are read
 * afresh for each line.
 */
#include "reader/text_painter.h"

#include <algorithm>

#include "compose/translation_tables.h"
#include "frame/config_record.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "platform/console.h"
#include "reader/text_renderer.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::reader {

namespace {

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// Writes text from col on, never past the row's right edge.
void putClipped(int col, int row, std::string_view text, const std::vector<uint8_t>& attrs) {
    // Columns count from 1. Cells left of the screen are skipped one by one, but the first one
    // past the right edge ends the loop. attrs is read in step with text and must be at least as
    // long.
    int width = platform::video().width;
    for (size_t k = 0; k < text.size(); ++k) {
        int c = col + static_cast<int>(k);
        if (c > width) break;
        if (c < 1) continue;
        ui::putChar(c, row, static_cast<uint8_t>(text[k]), attrs[k]);
    }
}

// An open packet's own width wins; the configured margins matter only when none is open.
int currentTextWidth() {
    if (const msgbase::MailPacket* p = msgbase::openedPacket()) return p->info.text_width;
    const frame::ConfigRecord& cfg = frame::config();
    return msgbase::computeTextWidth(platform::video().width, cfg.left_margin, cfg.right_margin);
}

}  // namespace

LineKind classifyLine(std::string_view line) {
    // Only the first seven bytes can make a quote, and a quotation mark or '<' met earlier rules
    // it out: " AB> hi" is a quote, "<a> hi" is not.
    for (size_t k = 0; k < std::min<size_t>(line.size(), 7); ++k) {
        char c = line[k];
        if (c == '"' || c == '\'' || c == '<') break;
        if (c == '>') return LineKind::Quote;
    }
    if (line == "---" || line == "~~~" || startsWith(line, "--- ") || startsWith(line, "~~~ "))
        return LineKind::Tear;
    if (startsWith(line, "... ")) return LineKind::Tagline;
    if (startsWith(line, " * Origin:") || startsWith(line, " # Origin:")) return LineKind::Origin;
    if (!line.empty() && line[0] == '\x01') return LineKind::Kludge;
    return LineKind::Text;
}

int lineColourSlot(LineKind kind) {
    switch (kind) {
        case LineKind::Quote: return kSlotQuote;
        case LineKind::Tear: return kSlotTearLine;
        case LineKind::Tagline: return kSlotTagline;
        case LineKind::Origin: return kSlotOriginLine;
        case LineKind::Kludge: return kSlotKludgeLine;
        case LineKind::Text: break;
    }
    return kSlotMessageText;
}

std::string justifyLine(std::string_view line, int text_width) {
    int extra = text_width - static_cast<int>(line.size());
    int spaces = static_cast<int>(std::count(line.begin(), line.end(), ' '));
    // Testing for no spaces first keeps the division safe. It rounds down, so with 3 spaces an
    // extra of 14 still passes (4) and 15 does not (5).
    if (spaces == 0 || extra <= 0 || extra / spaces > 4) return std::string(line);
    int each = extra / spaces;
    int more = extra % spaces;
    std::string out;
    out.reserve(static_cast<size_t>(text_width));
    int seen = 0;
    for (char c : line) {
        out.push_back(c);
        if (c == ' ') {
            // "a bc d" widened to 9 has extra 3 over 2 spaces, so each is 1 and more is 1: the
            // gaps become 3 and 2 wide.
            out.append(static_cast<size_t>(each + (seen < more ? 1 : 0)), ' ');
            ++seen;
        }
    }
    return out;
}


std::vector<bool> searchHits(std::string_view line, const std::vector<SearchWord>& words, char field) {
    std::vector<bool> hits(line.size(), false);
    for (const SearchWord& w : words) {
        if (w.text.empty() || w.options.find(field) != std::string::npos) continue;
        // Case is ignored unless the word's options hold '@'; '!' asks for whole words.
        bool ignore_case = w.options.find('@') == std::string::npos;
        bool whole_word = w.options.find('!') != std::string::npos;
        size_t from = 0;
        int m;
        while ((m = findText(w.text, line, ignore_case, whole_word, from)) >= 0) {
            auto start = static_cast<size_t>(m);
            std::fill(hits.begin() + static_cast<std::ptrdiff_t>(start),
                      hits.begin() + static_cast<std::ptrdiff_t>(start + w.text.size()), true);
            // Going on one byte after the match's start also marks overlapping matches: "aa" in
            // "aaa" lights all three cells.
            from = start + 1;
        }
    }
    return hits;
}

int textLineColumn(std::string_view line, bool reflowed, uint8_t reformat_mode, int left_margin) {
    const bool at_margin = reflowed && reformat_mode != 0 && !line.empty() && line[0] != ' ' &&
                           classifyLine(line) == LineKind::Text;
    return at_margin ? std::max(1, left_margin) : 1;
}

void drawTextLine(const std::string& line, int row, bool search_hit, bool reflowed) {
    int width = platform::video().width;
    if (line.empty()) {
        ui::fillRect(1, row, width, row, ui::colour(kSlotMessageText));
        return;
    }
    std::string text = line;
    compose::translateString(text, compose::inboundTable());
    LineKind kind = classifyLine(text);
    uint8_t attr = ui::colour(lineColourSlot(kind));
    uint8_t mode = reformatMode();
    int col = textLineColumn(text, reflowed, mode, frame::config().left_margin);
    // Clearing comes before the text, so nothing of the row's former content remains beside a
    // shorter line.
    ui::fillRect(1, row, width, row, attr);
    if (search_hit && !activeSearchWords().empty()) {
        std::vector<bool> hits = searchHits(text, activeSearchWords());
        std::vector<uint8_t> attrs(text.size());
        uint8_t hit_attr = ui::colour(kSlotSearchHit);
        for (size_t k = 0; k < text.size(); ++k) attrs[k] = hits[k] ? hit_attr : attr;
        putClipped(col, row, text, attrs);
        return;
    }
    // The attributes are built after justifying, so their count fits the widened text.
    if (mode == 2 && reflowed && kind == LineKind::Text) text = justifyLine(text, currentTextWidth());
    putClipped(col, row, text, std::vector<uint8_t>(text.size(), attr));
}

}  // namespace quillon::reader
