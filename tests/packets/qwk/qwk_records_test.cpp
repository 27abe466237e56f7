// The QWK byte layouts: Microsoft Binary Format block numbers both ways,
// and the number and text fields of a header block.

#include "packets/qwk/qwk_records.h"

#include <gtest/gtest.h>

#include <cstring>

namespace quillon::packets {
namespace {

struct MbfCase {
    uint32_t n;
    uint8_t bytes[4];
};

// Bytes as real QWK doors write them (the samples' 000.NDX holds block 2
// as 00 00 00 82, their 001.NDX blocks 5 and 9 as 00 00 20 83 and
// 00 00 10 84).
const MbfCase kMbfTable[] = {
    {0, {0x00, 0x00, 0x00, 0x00}},
    {1, {0x00, 0x00, 0x00, 0x81}},
    {2, {0x00, 0x00, 0x00, 0x82}},
    {3, {0x00, 0x00, 0x40, 0x82}},
    {5, {0x00, 0x00, 0x20, 0x83}},
    {9, {0x00, 0x00, 0x10, 0x84}},
    {127, {0x00, 0x00, 0x7E, 0x87}},
    {128, {0x00, 0x00, 0x00, 0x88}},
    {129, {0x00, 0x00, 0x01, 0x88}},
    {255, {0x00, 0x00, 0x7F, 0x88}},
    {256, {0x00, 0x00, 0x00, 0x89}},
    {65537, {0x80, 0x00, 0x00, 0x91}},
    {300000, {0x00, 0x7C, 0x12, 0x93}},
    {16777215, {0xFF, 0xFF, 0x7F, 0x98}},
    {16777216, {0x00, 0x00, 0x00, 0x99}},
};

TEST(QwkMbf, IntegersBothWays) {
    for (const MbfCase& c : kMbfTable) {
        SCOPED_TRACE(c.n);
        uint8_t out[4];
        integerToMbf(c.n, out);
        EXPECT_EQ(std::memcmp(out, c.bytes, 4), 0)
            << std::hex << int(out[0]) << " " << int(out[1]) << " " << int(out[2]) << " " << int(out[3]);
        EXPECT_EQ(mbfToInteger(c.bytes), int64_t(c.n));
    }
}

TEST(QwkMbf, ReadingTruncatesTowardZeroAndKeepsTheSign) {
    struct Case {
        uint8_t bytes[4];
        int64_t value;
    };
    const Case cases[] = {
        {{0x00, 0x00, 0x20, 0x82}, 2},           // 2.5
        {{0x00, 0x00, 0x00, 0x80}, 0},           // 0.5
        {{0x00, 0x00, 0x7F, 0x81}, 1},           // 1.99...
        {{0xFF, 0xFF, 0xFF, 0x01}, 0},           // a tiny number
        {{0x00, 0x00, 0xC0, 0x82}, -3},          // sign bit set
        {{0x12, 0x34, 0x56, 0x00}, 0},           // exponent 0 is 0 whatever the mantissa
        {{0x00, 0x00, 0x00, 0xA8}, int64_t(1) << 39},
        {{0x00, 0x00, 0x00, 0xFF}, int64_t(1) << 40},   // far too large: the limit
        {{0x00, 0x00, 0x80, 0xFF}, -(int64_t(1) << 40)},
    };
    for (const Case& c : cases) EXPECT_EQ(mbfToInteger(c.bytes), c.value);
}

TEST(QwkMbf, NumbersBeyondTheMantissaLoseTheirLowestBits) {
    uint8_t out[4];
    integerToMbf(16777217, out);  // 2^24 + 1
    EXPECT_EQ(mbfToInteger(out), 16777216);
    integerToMbf(UINT32_MAX, out);
    EXPECT_EQ(out[3], 128 + 32);
    EXPECT_EQ(mbfToInteger(out), int64_t(UINT32_MAX) - 255);
}

TEST(QwkFields, NumbersAndTexts) {
    EXPECT_EQ(qwkFieldNumber("      1", 7), 1u);
    EXPECT_EQ(qwkFieldNumber("1234567", 7), 1234567u);
    EXPECT_EQ(qwkFieldNumber("42     ", 7), 42u);
    EXPECT_EQ(qwkFieldNumber("     2", 6), 2u);
    EXPECT_EQ(qwkFieldNumber("      ", 6), 0u);
    EXPECT_EQ(qwkFieldNumber("  x2  ", 6), 0u);
    EXPECT_EQ(qwkFieldNumber("12 34 ", 6), 12u);
    EXPECT_EQ(qwkFieldNumber("99999999999", 11), UINT32_MAX);
    // The field's width is never passed.
    EXPECT_EQ(qwkFieldNumber("12345", 3), 123u);

    EXPECT_EQ(qwkFieldText("DEMO USER                ", 25), "DEMO USER");
    EXPECT_EQ(qwkFieldText("ALL\0\0\0", 6), "ALL");
    EXPECT_EQ(qwkFieldText("A B \0junk", 9), "A B");
    EXPECT_EQ(qwkFieldText("     ", 5), "");
    EXPECT_EQ(qwkFieldText("FULLFIELD", 4), "FULL");
}

}  // namespace
}  // namespace quillon::packets
