#pragma once
// The byte layouts of a QWK mail packet: MESSAGES.DAT is a run of 128-byte
// blocks (block 1 the packet's own header, then for each message a header
// block followed by its text blocks), and each conference index file
// (NNN.NDX) holds one 5-byte record per message of its conference, whose
// block number is a Microsoft Binary Format single-precision number.
//
// Numbers inside a header block are ASCII digits padded with spaces; texts
// fill their fields with spaces. Inside the text blocks 0xE3 ends a line.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillon::packets {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "QWK records are read as little-endian byte layouts");

constexpr size_t QWK_BLOCK_SIZE = 128;
constexpr size_t NDX_RECORD_SIZE = 5;
constexpr uint8_t QWK_LINE_END = 0xE3;
constexpr uint8_t QWK_ACTIVE = 0xE1;
constexpr uint8_t QWK_INACTIVE = 0xE2;

#pragma pack(push, 1)

// One message header block of MESSAGES.DAT.
struct QwkHeader {
    char status;            // "*" or "+": private
    char number[7];         // message number
    char date[8];           // mm-dd-yy
    char time[5];           // hh:mm
    char to[25];
    char from[25];
    char subject[25];
    char password[12];      // not used
    char reference[8];      // the message this one answers
    char blocks[6];         // 128-byte blocks of the message, header included
    uint8_t active;         // QWK_ACTIVE or QWK_INACTIVE
    uint16_t conference;
    char unused[3];
};

// One record of a conference index file.
struct NdxRecord {
    uint8_t block[4];       // header block number (from 1), Microsoft Binary Format
    uint8_t conference;     // the low byte of the conference number
};

#pragma pack(pop)

static_assert(sizeof(QwkHeader) == QWK_BLOCK_SIZE);
static_assert(offsetof(QwkHeader, status) == 0);
static_assert(offsetof(QwkHeader, number) == 1);
static_assert(offsetof(QwkHeader, date) == 8);
static_assert(offsetof(QwkHeader, time) == 16);
static_assert(offsetof(QwkHeader, to) == 21);
static_assert(offsetof(QwkHeader, from) == 46);
static_assert(offsetof(QwkHeader, subject) == 71);
static_assert(offsetof(QwkHeader, password) == 96);
static_assert(offsetof(QwkHeader, reference) == 108);
static_assert(offsetof(QwkHeader, blocks) == 116);
static_assert(offsetof(QwkHeader, active) == 122);
static_assert(offsetof(QwkHeader, conference) == 123);
static_assert(offsetof(QwkHeader, unused) == 125);
static_assert(sizeof(NdxRecord) == NDX_RECORD_SIZE);
static_assert(offsetof(NdxRecord, block) == 0);
static_assert(offsetof(NdxRecord, conference) == 4);

// A Microsoft Binary Format single: byte 3 is the exponent biased by 128
// (0: the number is 0), the top bit of byte 2 the sign, the other 23 bits
// of bytes 2, 1, 0 the mantissa without its leading 1, most significant
// first. The value truncated toward zero; magnitudes of 2^40 and more come
// out as +-2^40 (no block number is that large).
int64_t mbfToInteger(const uint8_t (&mbf)[4]);
// n in that form; numbers of more than 24 bits lose their lowest bits
// (the form has 24 bits of mantissa).
void integerToMbf(uint32_t n, uint8_t (&mbf)[4]);

// A header field as text: cut at its width, trailing spaces and NUL
// bytes removed.
std::string qwkFieldText(const char* field, size_t width);
template <size_t N>
std::string qwkFieldText(const char (&field)[N]) {
    return qwkFieldText(field, N);
}
// A number field: leading spaces skipped, then the digits up to the first
// other character; 0 when there are none. Never above UINT32_MAX.
uint32_t qwkFieldNumber(const char* field, size_t width);
template <size_t N>
uint32_t qwkFieldNumber(const char (&field)[N]) {
    return qwkFieldNumber(field, N);
}

}  // namespace quillon::packets
