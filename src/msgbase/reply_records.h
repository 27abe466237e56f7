#pragma once
// The reply store's byte layouts: the ".UPL" file (a 256-byte header, then
// one 320-byte record per reply), the older ".UPI" index some doors read
// instead (a 55-byte header, then one 184-byte record per reply), and the
// ReplyView, the converted in-memory copy of one reply. Little-endian,
// texts NUL-terminated inside their fields (read them with fieldText).

#include <cstddef>
#include <cstdint>

namespace quillon::msgbase {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "reply files are written as little-endian byte layouts");

constexpr uint16_t UPL_HEADER_SIZE = 256;
constexpr uint16_t UPL_RECORD_SIZE = 320;
constexpr uint16_t UPI_HEADER_SIZE = 55;
constexpr uint16_t UPI_RECORD_SIZE = 184;

// Message flags of a reply record.
constexpr uint16_t UF_INACTIVE = 0x0001;  // not to be sent
constexpr uint16_t UF_PRIVATE = 0x0002;
constexpr uint16_t UF_NETMAIL = 0x0010;
constexpr uint16_t UF_IS_REPLY = 0x0020;
// The netmail flags of a record are the area file's NF_* bits.

// Flags of a ".UPI" record.
constexpr uint8_t UPI_PRIVATE = 0x40;

// What the reader writes into a new header. The version text is stored
// with 10 added to every byte, as the format wants it.
inline constexpr char kReplyReaderVersion[] = "0.60b";
inline constexpr char kReplyReaderName[] = "Quillon/DOS";
constexpr uint8_t kReplyReaderMajor = 0;
constexpr uint8_t kReplyReaderMinor = 60;
constexpr uint8_t kReplyVersionShift = 10;

#pragma pack(push, 1)

struct UplHeader {
    uint8_t registration[10];       // zeros
    char reader_version[20];        // "0.60b", every byte + 10
    uint8_t major_version;
    uint8_t minor_version;
    char reader_name[80];
    uint16_t header_length;         // 256
    uint16_t record_length;         // 320
    char login_name[44];            // the area file's
    char alias_name[44];
    char reader_tear[16];
    uint8_t reserved[36];
};

struct ReplyRecord {
    char from[36];
    char to[36];                    // FidoNet-style and local messages
    char subject[72];
    uint16_t dest_zone;
    uint16_t dest_net;
    uint16_t dest_node;
    uint16_t dest_point;
    uint16_t message_flags;         // UF_*
    uint16_t netmail_flags;         // NF_*
    uint32_t date;                  // local wall-clock seconds since 1970; 0 none
    uint32_t reply_to;              // number of the message answered, 0 none
    char text_file[13];             // in the Reply work path
    char area_tag[21];
    uint16_t area_flags;            // the area's, when written
    char attached_file[13];
    char user_area[6];
    uint8_t network_type;           // the area's (1 Internet), when written
    char net_dest[100];             // Internet addressee, or "REPLY: " + MSGID
};

struct UpiHeader {
    uint8_t registration[9];        // zeros
    char reader_version[46];        // "0.60b", every byte + 10, zeros after
};

struct UpiRecord {
    char from[36];
    char to[36];
    char subject[72];
    uint32_t date;
    char text_file[13];
    char area_tag[21];
    uint8_t flags;                  // UPI_PRIVATE
    uint8_t reserved;
};

#pragma pack(pop)

static_assert(sizeof(UplHeader) == UPL_HEADER_SIZE);
static_assert(offsetof(UplHeader, registration) == 0);
static_assert(offsetof(UplHeader, reader_version) == 10);
static_assert(offsetof(UplHeader, major_version) == 30);
static_assert(offsetof(UplHeader, minor_version) == 31);
static_assert(offsetof(UplHeader, reader_name) == 32);
static_assert(offsetof(UplHeader, header_length) == 112);
static_assert(offsetof(UplHeader, record_length) == 114);
static_assert(offsetof(UplHeader, login_name) == 116);
static_assert(offsetof(UplHeader, alias_name) == 160);
static_assert(offsetof(UplHeader, reader_tear) == 204);
static_assert(offsetof(UplHeader, reserved) == 220);

static_assert(sizeof(ReplyRecord) == UPL_RECORD_SIZE);
static_assert(offsetof(ReplyRecord, from) == 0);
static_assert(offsetof(ReplyRecord, to) == 36);
static_assert(offsetof(ReplyRecord, subject) == 72);
static_assert(offsetof(ReplyRecord, dest_zone) == 144);
static_assert(offsetof(ReplyRecord, dest_net) == 146);
static_assert(offsetof(ReplyRecord, dest_node) == 148);
static_assert(offsetof(ReplyRecord, dest_point) == 150);
static_assert(offsetof(ReplyRecord, message_flags) == 152);
static_assert(offsetof(ReplyRecord, netmail_flags) == 154);
static_assert(offsetof(ReplyRecord, date) == 156);
static_assert(offsetof(ReplyRecord, reply_to) == 160);
static_assert(offsetof(ReplyRecord, text_file) == 164);
static_assert(offsetof(ReplyRecord, area_tag) == 177);
static_assert(offsetof(ReplyRecord, area_flags) == 198);
static_assert(offsetof(ReplyRecord, attached_file) == 200);
static_assert(offsetof(ReplyRecord, user_area) == 213);
static_assert(offsetof(ReplyRecord, network_type) == 219);
static_assert(offsetof(ReplyRecord, net_dest) == 220);

static_assert(sizeof(UpiHeader) == UPI_HEADER_SIZE);
static_assert(offsetof(UpiHeader, reader_version) == 9);

static_assert(sizeof(UpiRecord) == UPI_RECORD_SIZE);
static_assert(offsetof(UpiRecord, from) == 0);
static_assert(offsetof(UpiRecord, to) == 36);
static_assert(offsetof(UpiRecord, subject) == 72);
static_assert(offsetof(UpiRecord, date) == 144);
static_assert(offsetof(UpiRecord, text_file) == 148);
static_assert(offsetof(UpiRecord, area_tag) == 161);
static_assert(offsetof(UpiRecord, flags) == 182);
static_assert(offsetof(UpiRecord, reserved) == 183);

// replyFlags of the ReplyView.
constexpr uint8_t RV_PRIVATE = 0x01;
constexpr uint8_t RV_NETMAIL = 0x02;    // FidoNet netmail
constexpr uint8_t RV_INACTIVE = 0x04;   // set only by the reply store
constexpr uint8_t RV_INTERNET = 0x10;   // Internet mail

// netmailAttributes of the ReplyView.
constexpr uint16_t NA_CRASH = 0x01;
constexpr uint16_t NA_DIRECT = 0x02;
constexpr uint16_t NA_IMMEDIATE = 0x04;
constexpr uint16_t NA_HOLD = 0x08;
constexpr uint16_t NA_KILL_SENT = 0x10;
constexpr uint16_t NA_FILE_ATTACH = 0x20;
constexpr uint16_t NA_FILE_REQUEST = 0x40;

// One reply as the composer fills it before storing and as loadReply
// gives it back.
struct ReplyView {
    char from[36];
    char addressee[100];    // "to", or the net destination of Internet mail
    char subject[81];
    char date[20];          // "dd Mon yy hh:mm:ss" or "<unknown>"
    uint32_t reply_to;      // the message answered, 0 none
    uint16_t dest_zone;
    uint16_t dest_net;
    uint16_t dest_node;
    uint16_t dest_point;
    char area_tag[61];
    uint8_t replyFlags;         // RV_*
    uint16_t netmailAttributes; // NA_*
    char text_file[13];     // in the Reply work path
};

}  // namespace quillon::msgbase
