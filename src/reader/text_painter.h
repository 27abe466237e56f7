#pragma once
// The line painter of the message window: one display line of a message
// or reply on one screen row, in the colour of its kind (text, quote,
// tagline, tear line, origin line, kludge line), placed at the left margin
// when it reflows, widened to the text width in justify mode, and with the
// active search words highlighted.
//
// Whether a line reflows is the renderer's decision, recorded for every
// display line (LineTable::reflowed): the renderer wraps such a line at the
// text width, so it fits from the left margin. A line the renderer kept as
// written runs up to the screen's last column but one and is drawn from
// column 1, whatever it looks like, so it is never cut.
//
// Every cell it writes lies on the given row of the screen model: a line
// longer than the row is cut at the right edge.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reader/text_search.h"

namespace quillon::reader {

enum class LineKind { Text, Quote, Tear, Tagline, Origin, Kludge };

// The kind of a display line (first match wins: quote, tear, tagline,
// origin, kludge, text); it chooses the colour. Of the lines the renderer
// reflowed, only Text ones are placed at the margin and justified.
LineKind classifyLine(std::string_view line);
int lineColourSlot(LineKind kind);

// Justify mode: the line widened to the text width by spreading extra
// spaces over its spaces, the first ones getting one more; unchanged when
// it has no space, is not shorter than the width, or would need more than
// four extra spaces at each space.
std::string justifyLine(std::string_view line, int text_width);

// Cells of the line that the given words highlight (one flag per byte).
// field is the option letter that leaves a word out ('X' for the text,
// 'F', 'T', 'S' for the header fields).
std::vector<bool> searchHits(std::string_view line, const std::vector<SearchWord>& words,
                             char field = 'X');

// Where a display line starts: the left margin for a Text line the
// renderer reflowed that does not begin with a space while the reformat
// mode is not 0, column 1 for every other line.
int textLineColumn(std::string_view line, bool reflowed, uint8_t reformat_mode, int left_margin);

// Paints one row of the message window, translating the line through the
// active inbound table first. reflowed: the renderer's flag for the line.
// search_hit: a search is active and the current message is one of its
// hits; the active search words are then highlighted instead of justifying
// the line. The margin, the width and the mode come from the configured
// left margin, the open packet's text width and the reformat mode.
void drawTextLine(const std::string& line, int row, bool search_hit, bool reflowed);

}  // namespace quillon::reader
