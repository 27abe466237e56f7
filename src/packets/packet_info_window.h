#pragma once
// The packet information window beside the packet menu, and the two
// status rows at the bottom of the screen with the BBS and sysop names.
//
// Colours: slot 29 window body and frame, 30 title, 31 labels, 32
// values; the status rows slot 33.

#include <string>

namespace quillon::packets {

constexpr int kLangInfoTitle = 39;
constexpr int kLangInfoFirstLabel = 40;  // 40..46, rows 5..11
constexpr int kLangRepliesUnsettled = 47;

constexpr int kSlotInfoBody = 29;
constexpr int kSlotInfoTitle = 30;
constexpr int kSlotInfoLabel = 31;
constexpr int kSlotInfoValue = 32;
constexpr int kSlotStatusLabel = 33;
constexpr int kSlotStatusValue = 33;

// Draws the window (columns 4 to 36, rows 4 to 12) for the open packet:
// family, time, size, messages, personal messages, replies, user name;
// in reply-only mode only family, replies and user name, on rows 5 to 7 of
// a window that ends on row 8. Then the status rows.
void drawPacketInformation();
// Row 10 (reply-only mode: row 6): the number of replies when the reply packet is settled, else
// language string 47.
void drawReplyCountRow();
// The two bottom rows: "BBS   :" and "Sysop :" at column 2, the names at
// column 10.
void drawBoardRows();

}  // namespace quillon::packets
