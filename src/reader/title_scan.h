#pragma once
// The title scan of the reader: one message per row (number or area tag,
// sender, addressee, subject) under three caption rows, with a cursor bar
// and fixed keys.

#include "reader/reader_list.h"

namespace quillon::reader {

enum class ScanResult {
    Open,   // Enter: show the message under the bar
    Leave,  // Esc: leave the reader
};

// Draws the whole title scan for the list's cursor.
void drawTitleScan(ReaderList& list);
// Draws one list row (pos on screen row 3 + (pos - top)), with the bar
// when it is the cursor's.
void drawScanRow(ReaderList& list, int pos);
// Column layout shared by the rows and the captions.
struct ScanColumns {
    int from_col, from_width, to_col, to_width, subject_col, subject_width;
};
ScanColumns scanColumns();

// Runs the title scan until Enter or Esc; the cursor is left on the
// message chosen.
ScanResult runTitleScan(ReaderList& list);

}  // namespace quillon::reader
