#pragma once
// The reader's message-entry commands: each works out the composer's
// defaults (area, addressee, subject, private flag, mode) for the message
// the reader shows (readerPlace(), with currentHeader() loaded), runs the
// check that the old reply packet is settled, composes, and gives the
// answered message its replied mark when something was stored.
//
// They are plugged into the reader's hook slots by the program's wiring;
// the area lists and the personal-mail list reach them through the same
// slots.

namespace quillon::reader {

void replyToSender();
void replyToAddressee();
// Picks the area first (the pick list titled with language string 21).
void replyInOtherArea(bool to_addressee);
// Only where the packet allows forwarding.
void forwardMessage();
// Into the packet's netmail or e-mail area (a list when it has several).
void netmailReply();
// A new message to "All" in an area of the packet.
void newMessageInArea(int area);

// What the composers' callers share, for the tests: the private default of
// a reply written into another area (forced by the area, else the
// message's own).
bool privateForArea(int area, bool message_private);

}  // namespace quillon::reader
