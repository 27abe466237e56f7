#pragma once
// Starting a new message from the area lists: a new message to "All" in a
// given area, and newMessageInChosenArea (the pick list, then a new message
// in the chosen area), which reader command 23 and the packet menu call.
//
// The composing itself is the composer's: a new message goes through the
// reader's new_message_in_area hook (reader_hooks.h), and the check that an
// old reply packet is settled before replies change is the packet
// opening's, reached through the reply_packet_settled hook.

#include <functional>

namespace quillon::reader {

// Whether replies may change now (the old reply packet is settled). While
// no check is plugged in, the answer is yes.
using ReplyPacketCheck = std::function<bool()>;
void setReplyPacketSettledCheck(ReplyPacketCheck check);
bool replyPacketSettled();

// A new message to "All" in an area of the open packet (private by default
// when the area allows no public messages; the composer works that out).
void newMessageToAll(int area);

// The pick list titled with language string 21; for the chosen area a new
// message to "All" after the reply-packet check (a refusal picks again).
// From the reader screen it returns after one message; from the packet
// menu it shows the pick list again until Esc. The current area for
// writing follows the choices and is put back on leaving.
void newMessageInChosenArea(bool from_reader);

}  // namespace quillon::reader
