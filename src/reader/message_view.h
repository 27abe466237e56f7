#pragma once
// The message view of the reader: the header block (rows 1 to 6), the
// formatted text from row 7 on with an optional scroll bar, and the
// configurable commands of "READMSG.KBD".

#include <cstdint>
#include <string>
#include <vector>

#include "msgbase/packet.h"
#include "reader/reader_list.h"

namespace quillon::reader {

// What one run of the reader keeps across title scan and message view.
struct ReaderRun {
    bool auto_title_scan = false;  // "Automatically to title scan"
    uint8_t entry_reformat = 0;    // reformat mode when the reader was entered
    int position_before_search = 1;
};

enum class ViewResult {
    TitleScan,  // go to the title scan
    Leave,      // leave the reader
};

// Runs the message view on the list's cursor message until it is left.
ViewResult runMessageView(ReaderList& list, ReaderRun& run);

// The origin point of the message shown last, kept for the composer.
uint16_t currentOriginPoint();

// --- drawing, for the view and its tests ---------------------------------

// What the header block shows besides the current header.
struct HeaderInfo {
    int position = 0;
    int count = 0;
    uint16_t status = 0;
    int line_count = 0;
    int replies_to_pos = 0;   // position of the message this one answers
    int replied_by_pos = 0;   // position of a message answering it
    std::string caption;
    std::string netmail_suffix;  // ", zone:net/node.point" or ""
    bool highlight = false;      // search hits are highlighted
};
void drawMessageHeader(const msgbase::MessageHeader& header, const HeaderInfo& info,
                       uint8_t family);
// The status words of the header block (rows 2 and 4), right-aligned to
// the screen's last column, each with the status bit it shows.
struct HeaderWord {
    const char* text;
    int row;
    int col;
    uint16_t bit;
};
std::vector<HeaderWord> headerWords();
// The scroll bar column for a text of line_count lines shown from
// first_line (0-based); blank when it is switched off or the text fits.
void drawScrollBar(int first_line, int line_count);

}  // namespace quillon::reader
