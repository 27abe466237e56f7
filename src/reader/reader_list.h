#pragma once
// The state of one run of the reader screen: the list shown (an area or a
// gathered list), its display order, the header list, the cursor, the
// current message and its status word.
//
// Invariant: 1 <= position() <= count() whenever count() > 0; the cursor
// row stays within the title-scan window (1 .. windowRows()).

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "msgbase/packet.h"
#include "reader/reader_keys.h"
#include "reader/reader_screen.h"

namespace quillon::reader {

class ReaderList {
public:
    ReaderList(msgbase::MailPacket& packet, int list_kind, GatheredList* gathered);

    // Steps 2 to 7 of entering: count, order, header list, exclusion bits
    // cleared, sorting, start position. False when there is nothing to show
    // (an area that cannot be selected, no gathered list, no memory).
    bool enter();
    // Header-list mode off again.
    void leave();

    msgbase::MailPacket& packet() { return packet_; }
    bool gathered() const { return gathered_ != nullptr; }
    int area() const { return area_; }
    int count() const { return count_; }
    uint8_t sortOrder() const { return sort_; }
    bool hasHeaderList() const { return !headers_.empty(); }
    // The caption of the header rule and the title scan.
    std::string caption() const;

    // --- cursor ---
    int position() const { return top_ + row_; }
    int row() const { return row_; }
    int top() const { return top_; }
    // Rows of the title-scan window: screen rows - 4.
    static int windowRows();
    // Moves the cursor to pos, scrolling only when pos is outside the
    // window (then onto the nearest edge row).
    void moveTo(int pos);
    // Places pos on the window the way entering does: its own row when it
    // fits in the first window, else the last row.
    void placeAt(int pos);
    void setCursor(int top, int row);

    // --- messages by position ---
    // The message number within its area of the message at pos.
    int messageAt(int pos) const;
    // Loads the message at pos (for a gathered list its area becomes
    // current first, with its preferences and tables) and reads its status.
    // False when it cannot be reached.
    bool load(int pos);
    // The header the title scan shows for pos (currentHeader() may change).
    msgbase::MessageHeader rowHeader(int pos);
    uint16_t statusAt(int pos);
    void writeStatusAt(int pos, uint16_t word);
    // The area tag shown for a gathered entry.
    std::string entryAreaTag(int pos);

    // The loaded message's status word (kept in step with the file).
    uint16_t status() const { return status_; }
    // Flips bits of the current message's status and writes it back.
    void toggleStatus(uint16_t bits);
    const GatheredMessage& currentEntry() const { return entry_; }

    // --- group moves and thread links ---
    // The next / previous position whose sort key differs from pos's; the
    // last / first position when none. pos itself in packet order.
    int nextGroup(int pos);
    int previousGroup(int pos);
    // Position of the message with this message number in the current
    // message's area, 0 when it is not in the list.
    int positionOfNumber(uint32_t number);

    // Clears bit 0x8000 of every message of the list.
    void clearExclusions();

    std::optional<KeyTable> keys;

private:
    std::string keyOf(int pos);
    uint64_t threadKey(int area, uint32_t number) const {
        return (static_cast<uint64_t>(area) << 32) | number;
    }
    void buildThreadMap();
    bool selectEntryArea(int area);

    msgbase::MailPacket& packet_;
    int list_kind_;
    GatheredList* gathered_;
    int area_ = 0;
    std::string area_tag_;
    std::string area_title_;
    int count_ = 0;
    uint8_t sort_ = 0;
    std::vector<uint16_t> order_;
    std::vector<uint16_t> position_of_;  // message number - 1 -> position
    std::vector<msgbase::MessageHeader> headers_;
    std::vector<std::string> keys_;      // by message number - 1
    std::unordered_map<uint64_t, int> thread_map_;
    bool thread_map_built_ = false;
    int top_ = 0;
    int row_ = 1;
    uint16_t status_ = 0;
    GatheredMessage entry_;
    int entry_pos_ = 0;
};

}  // namespace quillon::reader
