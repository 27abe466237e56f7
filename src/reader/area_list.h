#pragma once
// The reading area list: where reading starts. One row per area of the
// open packet with its message, personal and unread counts; from here the
// user opens an area in the reader screen, jumps between areas with unread
// mail, starts a new message, and runs the personal-mail scan and the
// reply-mark list.
//
// Window: (3, 3) to (screen columns - 2, screen rows - 1), slots 67 and 68,
// titled language string 21; captions on row 4 (language string 157 at
// column 5, 158 ending at screen columns - 4; slot 69); areas on rows 6 to
// screen rows - 2: the area number ending at column 9, the title (cut to
// 46) from column 11, and the three counts, "%5i" each, ending at screen
// columns - 18, - 12 and - 4, a count of 0 shown as a middle dot (byte
// 250) in its last column. An area without unread messages is drawn wholly
// in the dim colour (slot 80).
//
// Invariant: the list's counts are those of the status file as it stood
// after the last reading the list started (they are refreshed after every
// reader and gathering).

#include <functional>
#include <string>
#include <vector>

#include "reader/reader_screen.h"

namespace quillon::reader {

constexpr uint8_t kMiddleDot = 250;

// One area of the reading list and its counts.
struct ReadingEntry {
    int area = 0;
    int messages = 0;
    int personal = 0;
    int unread = 0;
};

// The areas the list holds: every area, or with "Only display areas with
// msgs" on only those whose message count is not 0; in area-file order.
// Counts filled in.
std::vector<ReadingEntry> buildReadingList();
// Draws the row of an entry on screen row `row` (plain, without the bar).
void drawReadingRow(int row, const ReadingEntry& entry);

// Shows the reading list until Esc.
void readingAreaList();

// Runs the reader screen on a list kind: readArea unless a test or another
// front end installed its own.
using AreaReader = std::function<void(int list_kind, GatheredList* gathered)>;
void setAreaReader(AreaReader reader);
void runAreaReader(int list_kind, GatheredList* gathered);

// A language string used as a format for one number: "%i", "%d", "%u"
// (with flags, width and "l"/"h" length) take the number, "%%" gives "%",
// and every other "%" sequence is shown as it stands. The text is never
// handed to printf, so a language file cannot make it read arguments that
// are not there.
std::string fillNumber(const std::string& format, long long value);

}  // namespace quillon::reader
