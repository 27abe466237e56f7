#pragma once
// The reader screen: the messages of one area, or of a gathered list of
// messages from all areas, shown one at a time in a chosen order, with the
// title scan (one message per row) and the message view (header block,
// formatted text, status words). readArea() runs it until the user leaves.

#include <cstdint>

#include "msgbase/packet.h"

namespace quillon::reader {

// List kinds readArea() takes instead of an area number.
constexpr int LIST_PERSONAL = -1;    // the personal-mail list
constexpr int LIST_REPLY_MARKS = -2; // the messages marked for a reply

// One entry of a gathered list: where the message lives and its header as
// loadMessage left it when the list was gathered.
struct GatheredMessage {
    uint16_t area = 0;     // area number, from 1
    uint16_t message = 0;  // message number within the area, from 1
    uint8_t unread = 0;
    msgbase::MessageHeader header{};
};

// Where the reader takes a gathered list from (the personal index).
class GatheredList {
public:
    virtual ~GatheredList() = default;
    // Number of entries.
    virtual int count() = 0;
    // Entry k (from 1); false when it cannot be read.
    virtual bool entry(int k, GatheredMessage& out) = 0;
};

// Runs the reader until the user leaves; returns nothing.
//   list_kind >= 1: the area of that number of the open packet;
//   LIST_PERSONAL / LIST_REPLY_MARKS: the entries of `gathered` (which must
//   be given for those kinds and outlive the call).
// Nothing happens without an open packet, for an area that cannot be
// selected, or for a gathered kind without a list. The caller flushes the
// status file after an area (flushStatus); the reader does not.
void readArea(int list_kind, GatheredList* gathered = nullptr);

}  // namespace quillon::reader
