#pragma once
// The Blue Wave record layouts every packet family presents: the area file
// (".INF"), the index file (".MIX") and, for the Blue Wave family itself,
// the header file (".FTI"). Plain byte layouts, little-endian, texts
// NUL-terminated inside their fields (read them with fieldText: a field
// filled to its last byte never runs into the next one).

#include <cstddef>
#include <cstdint>

namespace quillon::msgbase {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "packet files are read as little-endian byte layouts");

// Control flags of the area file header.
constexpr uint16_t CF_NO_OFFLINE_CONFIG = 0x0001;
constexpr uint16_t CF_NO_FILE_REQUESTS = 0x0002;

// Netmail flags: which attributes the board accepts (also the netmail
// flags of a reply record).
constexpr uint16_t NF_CRASH = 0x0002;
constexpr uint16_t NF_FILE_ATTACH = 0x0010;
constexpr uint16_t NF_KILL_SENT = 0x0080;
constexpr uint16_t NF_HOLD = 0x0200;
constexpr uint16_t NF_IMMEDIATE = 0x0400;
constexpr uint16_t NF_FILE_REQUEST = 0x0800;
constexpr uint16_t NF_DIRECT = 0x1000;

// Area flags of an area record.
constexpr uint16_t AF_SCANNED = 0x0001;
constexpr uint16_t AF_ALIAS = 0x0002;
constexpr uint16_t AF_ANY_NAME = 0x0004;
constexpr uint16_t AF_NETWORKED = 0x0008;
constexpr uint16_t AF_NETMAIL = 0x0010;
constexpr uint16_t AF_POST = 0x0020;
constexpr uint16_t AF_NO_PRIVATE = 0x0040;
constexpr uint16_t AF_NO_PUBLIC = 0x0080;
constexpr uint16_t AF_NO_TAGLINES = 0x0100;

// Network type of an area record.
constexpr uint8_t NET_INTERNET = 1;

// Header-file flags.
constexpr uint16_t MF_PRIVATE = 0x0001;

// The smallest header length and area record length an area file may
// declare; smaller values count as these.
constexpr uint16_t AREA_FILE_HEADER_SIZE = 1230;
constexpr uint16_t AREA_RECORD_SIZE = 80;
constexpr uint16_t INDEX_RECORD_SIZE = 14;
constexpr uint16_t HEADER_RECORD_SIZE = 186;

#pragma pack(push, 1)

// The first 1230 bytes of the area file. Bytes without a name here are
// carried unchanged when the file is copied.
struct AreaFileHeader {
    uint8_t version;                // reply index ".UPI" only below 3
    char reader_files[5][13];       // bulletins to show
    uint8_t reserved_66[9];
    uint8_t archiver;               // written by saveAreaFile, not read
    char login_name[43];
    char alias_name[43];
    char password[21];              // offline configuration: each character + 10
    uint8_t password_type;          // 0 none, 1 door, 2 reader, 3 both
    uint8_t reserved_184[8];
    char sysop_name[41];
    uint16_t control_flags;         // CF_*
    char system_name[65];
    uint8_t max_file_requests;
    uint8_t reserved_301[6];
    uint16_t door_flags;            // DF_* of the offline configuration
    char keywords[10][21];
    char filters[10][21];
    char macros[3][80];
    uint16_t netmail_flags;         // NF_*
    uint8_t reserved_971[4];
    uint8_t can_forward;
    uint16_t header_length;         // where the area records start
    uint16_t area_record_length;    // distance between area records
    uint16_t index_record_length;   // carried, not read
    uint16_t header_record_length;  // carried, not read
    uint8_t uses_reply_store;
    uint8_t from_to_length;
    uint8_t subject_length;
    uint8_t packet_id[9];           // length byte + text, or a plain text
    uint8_t new_file_list_type;     // 2: colour list
    uint8_t auto_macro[3];          // macro k is sent as an automatic macro
    uint16_t max_packet_size;       // kilobytes
    uint8_t reserved_1002[228];
};

// The first 80 bytes of an area record (records may be longer).
struct AreaRecord {
    char area_number[6];
    char area_tag[21];
    char area_title[50];
    uint16_t area_flags;            // AF_*
    uint8_t network_type;           // NET_INTERNET or FidoNet-style
};

// One record of the index file.
struct IndexRecord {
    char area_number[6];
    uint16_t total_messages;
    uint16_t personal_messages;
    uint32_t header_start;          // Blue Wave: byte offset in the header file
};

// One record of the Blue Wave header file.
struct HeaderRecord {
    char from[36];
    char to[36];
    char subject[72];
    char date[20];
    uint16_t message_number;
    uint16_t reply_to;
    uint16_t reply_at;
    uint32_t text_offset;
    uint32_t text_length;
    uint16_t flags;                 // MF_*
    uint16_t orig_zone;
    uint16_t orig_net;
    uint16_t orig_node;
};

#pragma pack(pop)

static_assert(sizeof(AreaFileHeader) == 1230);
static_assert(offsetof(AreaFileHeader, version) == 0);
static_assert(offsetof(AreaFileHeader, reader_files) == 1);
static_assert(offsetof(AreaFileHeader, archiver) == 75);
static_assert(offsetof(AreaFileHeader, login_name) == 76);
static_assert(offsetof(AreaFileHeader, alias_name) == 119);
static_assert(offsetof(AreaFileHeader, password) == 162);
static_assert(offsetof(AreaFileHeader, password_type) == 183);
static_assert(offsetof(AreaFileHeader, sysop_name) == 192);
static_assert(offsetof(AreaFileHeader, control_flags) == 233);
static_assert(offsetof(AreaFileHeader, system_name) == 235);
static_assert(offsetof(AreaFileHeader, max_file_requests) == 300);
static_assert(offsetof(AreaFileHeader, door_flags) == 307);
static_assert(offsetof(AreaFileHeader, keywords) == 309);
static_assert(offsetof(AreaFileHeader, filters) == 519);
static_assert(offsetof(AreaFileHeader, macros) == 729);
static_assert(offsetof(AreaFileHeader, netmail_flags) == 969);
static_assert(offsetof(AreaFileHeader, can_forward) == 975);
static_assert(offsetof(AreaFileHeader, header_length) == 976);
static_assert(offsetof(AreaFileHeader, area_record_length) == 978);
static_assert(offsetof(AreaFileHeader, index_record_length) == 980);
static_assert(offsetof(AreaFileHeader, header_record_length) == 982);
static_assert(offsetof(AreaFileHeader, uses_reply_store) == 984);
static_assert(offsetof(AreaFileHeader, from_to_length) == 985);
static_assert(offsetof(AreaFileHeader, subject_length) == 986);
static_assert(offsetof(AreaFileHeader, packet_id) == 987);
static_assert(offsetof(AreaFileHeader, new_file_list_type) == 996);
static_assert(offsetof(AreaFileHeader, auto_macro) == 997);
static_assert(offsetof(AreaFileHeader, max_packet_size) == 1000);

static_assert(sizeof(AreaRecord) == AREA_RECORD_SIZE);
static_assert(offsetof(AreaRecord, area_number) == 0);
static_assert(offsetof(AreaRecord, area_tag) == 6);
static_assert(offsetof(AreaRecord, area_title) == 27);
static_assert(offsetof(AreaRecord, area_flags) == 77);
static_assert(offsetof(AreaRecord, network_type) == 79);

static_assert(sizeof(IndexRecord) == INDEX_RECORD_SIZE);
static_assert(offsetof(IndexRecord, area_number) == 0);
static_assert(offsetof(IndexRecord, total_messages) == 6);
static_assert(offsetof(IndexRecord, personal_messages) == 8);
static_assert(offsetof(IndexRecord, header_start) == 10);

static_assert(sizeof(HeaderRecord) == HEADER_RECORD_SIZE);
static_assert(offsetof(HeaderRecord, from) == 0);
static_assert(offsetof(HeaderRecord, to) == 36);
static_assert(offsetof(HeaderRecord, subject) == 72);
static_assert(offsetof(HeaderRecord, date) == 144);
static_assert(offsetof(HeaderRecord, message_number) == 164);
static_assert(offsetof(HeaderRecord, reply_to) == 166);
static_assert(offsetof(HeaderRecord, reply_at) == 168);
static_assert(offsetof(HeaderRecord, text_offset) == 170);
static_assert(offsetof(HeaderRecord, text_length) == 174);
static_assert(offsetof(HeaderRecord, flags) == 178);
static_assert(offsetof(HeaderRecord, orig_zone) == 180);
static_assert(offsetof(HeaderRecord, orig_net) == 182);
static_assert(offsetof(HeaderRecord, orig_node) == 184);

}  // namespace quillon::msgbase
