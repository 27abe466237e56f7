#pragma once
// One record of the packet database "PACKETS.INF": what the reader
// remembers about a mail packet between openings. The same 128 bytes are
// carried inside the restart file.

#include <cstddef>
#include <cstdint>

namespace quillon::packets {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "packet records are read as little-endian byte layouts");

#pragma pack(push, 1)
struct PacketRecord {
    char file_name[13];       // name, dot, extension; first byte 0 = being deleted
    uint32_t file_size;
    char description[71];
    uint8_t family;           // packet family code, 0 unknown
    uint16_t message_count;
    uint16_t personal_count;
    uint8_t read_percent;     // 0..100
    uint8_t kept_unpacked;    // 1 for a kept-unpacked packet
    uint16_t stored_number;   // its number in the unpacked-packet index
    uint32_t file_time;       // seconds since 1970, local time
    uint8_t archiver_type;
    char identifier[9];
    uint8_t unused[17];
};
#pragma pack(pop)

static_assert(sizeof(PacketRecord) == 128);
static_assert(offsetof(PacketRecord, file_name) == 0);
static_assert(offsetof(PacketRecord, file_size) == 13);
static_assert(offsetof(PacketRecord, description) == 17);
static_assert(offsetof(PacketRecord, family) == 88);
static_assert(offsetof(PacketRecord, message_count) == 89);
static_assert(offsetof(PacketRecord, personal_count) == 91);
static_assert(offsetof(PacketRecord, read_percent) == 93);
static_assert(offsetof(PacketRecord, kept_unpacked) == 94);
static_assert(offsetof(PacketRecord, stored_number) == 95);
static_assert(offsetof(PacketRecord, file_time) == 97);
static_assert(offsetof(PacketRecord, archiver_type) == 101);
static_assert(offsetof(PacketRecord, identifier) == 102);
static_assert(offsetof(PacketRecord, unused) == 111);

}  // namespace quillon::packets
