#pragma once
// The personal index: messages gathered from every area of the open packet
// into one list that the reader screen shows instead of an area. The
// personal-mail scan gathers the messages addressed to the user (status
// bit 0x0004), the reply-mark list those marked for a reply (0x0200).
//
// The list is the file "QLN_PERS.IDX" in the Work path, made afresh by each
// gathering and deleted when its reading ends: one 199-byte record per
// message, in area order and, within an area, in message order. The number
// of records is the file size divided by 199.
//
// Invariant: while a gathering runs, openPersonalIndex() is its index and
// currentIndexRecord() holds the record last read from it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "msgbase/packet.h"
#include "platform/dos_files.h"
#include "reader/reader_screen.h"

namespace quillon::reader {

constexpr const char* kPersonalIndexName = "QLN_PERS.IDX";

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);

#pragma pack(push, 1)
struct PersonalIndexRecord {
    uint16_t area;      // position in the packet's area list, from 1
    uint16_t message;   // message number within the area, from 1
    uint8_t unread;     // personal-mail scan: 1 when the read bit was clear
    msgbase::MessageHeader header;  // as loadMessage left it
};
#pragma pack(pop)
static_assert(sizeof(PersonalIndexRecord) == 199);
static_assert(offsetof(PersonalIndexRecord, area) == 0);
static_assert(offsetof(PersonalIndexRecord, message) == 2);
static_assert(offsetof(PersonalIndexRecord, unread) == 4);
static_assert(offsetof(PersonalIndexRecord, header) == 5);
constexpr size_t PERSONAL_RECORD_SIZE = sizeof(PersonalIndexRecord);

// The index file of one gathering.
class PersonalIndex : public GatheredList {
public:
    ~PersonalIndex() override;
    // Creates the file afresh; false when it cannot be created.
    bool create(const std::string& path);
    bool isOpen() const { return file_.isOpen(); }
    // Appends one record (kept in a small buffer until flush()).
    bool append(const PersonalIndexRecord& record);
    bool flush();
    // Records in the file (flushes first).
    int count() override;
    // Record k (from 1) into `out`; false when it cannot be read.
    bool read(int k, PersonalIndexRecord& out);
    bool entry(int k, GatheredMessage& out) override;
    // Keeps only the records whose unread byte is 1, in their order, and
    // cuts the file after the last one kept. The records left.
    int keepUnread();
    // Closes and deletes the file.
    void remove();

private:
    platform::DosFile file_;
    std::string path_;
    std::vector<PersonalIndexRecord> pending_;
};

// Work path + "QLN_PERS.IDX".
std::string personalIndexPath();

// The index of the gathering now running (nullptr outside one), and the
// program-wide current index record.
PersonalIndex* openPersonalIndex();
PersonalIndexRecord& currentIndexRecord();
// Reads record k of the open index into currentIndexRecord(); false when
// there is no index or the record cannot be read.
bool readIndexRecord(int k);

// The personal-scan-done flag: cleared when a packet is opened, set when
// the personal-mail scan starts.
bool personalScanDone();
void setPersonalScanDone(bool done);

// Gathers the personal messages, shows the result box and reads them.
void personalMailScan();
// Gathers the messages marked for a reply and reads them.
void replyMarkList();

}  // namespace quillon::reader
