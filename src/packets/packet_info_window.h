#pragma once
// The packet information window beside the packet menu, and the two
// status rows at the bottom of the screen with the BBS and sysop names.
//
// Colours: the kSlotInfo slots; the status rows kSlotBoardRows.

#include <string>

namespace quillon::packets {

// Draws the window (columns 4 to 36, rows 4 to 12) for the open packet:
// family, time, size, messages, personal messages, replies, user name;
// in reply-only mode only family, replies and user name, on rows 5 to 7 of
// a window that ends on row 8. Then the status rows.
void drawPacketInformation();
// Row 10 (reply-only mode: row 6): the number of replies when the reply
// packet is settled, else kLangRepliesUnsettled.
void drawReplyCountRow();
// The two bottom rows: "BBS   :" and "Sysop :" at column 2, the names at
// column 10.
void drawBoardRows();

}  // namespace quillon::packets
