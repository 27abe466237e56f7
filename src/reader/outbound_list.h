#pragma once
// The outbound-mail list: every reply waiting in the open packet's reply
// store, one row each, sorted by the "Sort replies" preference; a
// full-screen viewer for one reply that pages from reply to reply; marking
// replies deleted (inactive: kept, but never sent), editing one again in
// the composer, moving one to another area, saving one to a file; and, on
// leaving, the question whether the inactive replies go for good.
//
// Only reply numbers are held: every row, sort key and header is read from
// the reply store when it is needed.
//
// Screen: the whole screen is the window "Outbound mail" (slot 55, title
// 56, clock 54); headings on row 2 (slot 57), a rule on row 3, one reply a
// row on rows 4 to H - 1 (slots 58, 59, 61, 63, status 64), the bar in slot
// 65. The viewer's header is rows 1 to 6 (slots 87 to 97), its text rows 7
// to H (slot 102).

#include <cstdint>
#include <string>
#include <vector>

#include "msgbase/packet.h"

namespace quillon::reader {

// Column layout of the list rows for a screen width: subject width h, area
// tag width a, name width b (80 columns: 33, 9, 12).
struct OutboundColumns {
    int h = 0;
    int a = 0;
    int b = 0;
};
OutboundColumns outboundColumns(int width_less);

// The reply numbers 1..count in the order of a sort: 0 store order, 1 by
// To, 2 by area tag, 3 by subject; the keys upper-cased after the inbound
// table, compared as unsigned bytes.
std::vector<uint16_t> replyOrder(msgbase::MailPacket& packet, uint8_t sort);

// The 6-character status of a loaded reply as the list shows it.
std::string outboundStatusText(const msgbase::ReplyView& view);

// The list; with start_reply (a reply number, 0 for none) the viewer opens
// on that reply at once, and the list shows it on its first row.
void outboundMailList(int start_reply);

// The user's own reply to the message the reader shows (readerPlace() and
// currentHeader()): the first reply of the store that answers that message
// number in that area opens the list on it. False when there is none or
// the old reply packet is not settled.
bool showOwnReply();

// The list from the reader screen: afterwards the preferences and tables
// of the reader's area are the current ones again.
void outboundMailFromReader();

}  // namespace quillon::reader
