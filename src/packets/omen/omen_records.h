#pragma once
// The byte layouts and file names of an OMEN mail packet and its reply
// files. Every OMEN file name carries the board's two-character id
// ("NEWMSGAB.TXT", "SYSTEMAB.BBS", "HEADERAB.BBS", "MSGAB00.TXT"), which
// the reader takes from the name of the packet's message file.
//
// Packet files (in the Work path): the message file "NEWMSG??.TXT" (text),
// the board list "SYSTEM??.BBS" (a BBS name, then 20-byte board records),
// the BBS information "INFO??.BBS", the long board names "BNAMES??.BBS"
// and the bulletin "BULLET??.BBS" (text).
//
// Reply files (in the Reply work path): the reply header file
// "HEADER??.BBS" (one 150-byte record per reply, little-endian), one text
// "MSG??nn.TXT" per reply (nn = the reply's position from 00), the board
// selection "SELECT??.CNF" (text).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillon::packets {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "OMEN records are read as little-endian byte layouts");

constexpr size_t OMEN_BBS_NAME_FIELD = 40;
constexpr size_t OMEN_BOARD_LIST_HEADER = 41;   // length byte + 40 name characters
constexpr size_t OMEN_BOARD_RECORD_SIZE = 20;
constexpr size_t OMEN_BOARD_NAME_FIELD = 16;
constexpr size_t OMEN_REPLY_RECORD_SIZE = 150;

// The first byte of an OMEN host information file.
constexpr uint8_t OMEN_HOST_MARKER = 0xFD;

// Board flags of a board record.
constexpr uint8_t OB_POST = 0x01;
constexpr uint8_t OB_NO_PUBLIC = 0x04;
constexpr uint8_t OB_NO_PRIVATE = 0x08;
constexpr uint8_t OB_NETMAIL = 0x10;
constexpr uint8_t OB_ALIAS = 0x20;
constexpr uint8_t OB_SCANNED = 0x40;

// Flags of a reply header record.
constexpr uint8_t OR_ACTIVE = 0x01;
constexpr uint8_t OR_PRIVATE = 0x10;
constexpr uint8_t OR_FROM_GIVEN = 0x20;
// Its netmail flags.
constexpr uint8_t ON_KILL_SENT = 0x01;
constexpr uint8_t ON_CRASH = 0x02;

// The message file's markers.
constexpr char OMEN_HEADER_START = '\x01';
constexpr char OMEN_SUBJECT_END = '\x02';
constexpr char OMEN_MESSAGE_END = '\x03';

#pragma pack(push, 1)

struct OmenBoardRecord {
    uint8_t number_low;
    uint8_t flags;              // OB_*
    uint8_t number_high;
    uint8_t name_length;        // at most 16 is used
    char name[16];
};

struct OmenReplyRecord {
    uint8_t flags;              // OR_*
    uint8_t board_low;
    uint8_t board_high;         // written 0
    uint16_t reply_to_low;
    uint8_t to_length;
    char to[35];
    uint8_t subject_length;
    char subject[71];
    uint8_t zero_113;
    uint16_t dest_zone;
    uint16_t dest_net;
    uint16_t dest_node;
    uint8_t netmail_flags;      // ON_*
    uint8_t from_length;
    char from[22];
    uint16_t reply_to_high;
    uint8_t zero_146[4];
};

#pragma pack(pop)

static_assert(sizeof(OmenBoardRecord) == OMEN_BOARD_RECORD_SIZE);
static_assert(offsetof(OmenBoardRecord, flags) == 1);
static_assert(offsetof(OmenBoardRecord, number_high) == 2);
static_assert(offsetof(OmenBoardRecord, name_length) == 3);
static_assert(offsetof(OmenBoardRecord, name) == 4);

static_assert(sizeof(OmenReplyRecord) == OMEN_REPLY_RECORD_SIZE);
static_assert(offsetof(OmenReplyRecord, board_low) == 1);
static_assert(offsetof(OmenReplyRecord, board_high) == 2);
static_assert(offsetof(OmenReplyRecord, reply_to_low) == 3);
static_assert(offsetof(OmenReplyRecord, to_length) == 5);
static_assert(offsetof(OmenReplyRecord, to) == 6);
static_assert(offsetof(OmenReplyRecord, subject_length) == 41);
static_assert(offsetof(OmenReplyRecord, subject) == 42);
static_assert(offsetof(OmenReplyRecord, zero_113) == 113);
static_assert(offsetof(OmenReplyRecord, dest_zone) == 114);
static_assert(offsetof(OmenReplyRecord, dest_net) == 116);
static_assert(offsetof(OmenReplyRecord, dest_node) == 118);
static_assert(offsetof(OmenReplyRecord, netmail_flags) == 120);
static_assert(offsetof(OmenReplyRecord, from_length) == 121);
static_assert(offsetof(OmenReplyRecord, from) == 122);
static_assert(offsetof(OmenReplyRecord, reply_to_high) == 144);
static_assert(offsetof(OmenReplyRecord, zero_146) == 146);

// A board id the reader may put into file names: exactly two letters or
// digits. Anything else (a separator, a dot, a wildcard, a control
// character) could make one of the names above leave its directory or
// match files that are not the board's.
bool usableOmenBoardId(std::string_view id);

// The board id of the first message file "NEWMSG??.TXT" in work_dir whose
// two characters are a usable board id; "" when there is none.
std::string omenBoardIdIn(const std::string& work_dir);

// File names of the board `id`.
std::string omenMessageFileName(std::string_view id);     // "NEWMSG" id ".TXT"
std::string omenBoardListName(std::string_view id);       // "SYSTEM" id ".BBS"
std::string omenInfoFileName(std::string_view id);        // "INFO" id ".BBS"
std::string omenLongNamesFileName(std::string_view id);   // "BNAMES" id ".BBS"
std::string omenBulletinName(std::string_view id);        // "BULLET" id ".BBS"
std::string omenReplyStoreName(std::string_view id);      // "OMEN" id ".UPL"
std::string omenReplyHeaderName(std::string_view id);     // "HEADER" id ".BBS"
std::string omenReplyTextName(std::string_view id, int k);  // "MSG" id "%02i" ".TXT"
std::string omenSelectionName(std::string_view id);       // "SELECT" id ".CNF"
std::string omenHostInfoName(std::string_view id);        // id ".INF"
// The identifier an open OMEN packet is known by: "RETURN" + id.
std::string omenReturnIdentifier(std::string_view id);

// The area flags a board record's flags give.
uint16_t omenAreaFlags(uint8_t board_flags);

}  // namespace quillon::packets
