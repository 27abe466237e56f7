#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace quillon::platform {
namespace {

// Every byte's glyph leads back to the byte, except 0x00: the display
// ROM's empty cell, shown as the space, which reads back as 0x20.
TEST(Cp437, EveryGlyphLeadsBackToItsByte) {
    for (int b = 1; b < 256; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(unicodeToCp437(cp437ToUnicode(static_cast<uint8_t>(b))), b);
    }
    EXPECT_EQ(cp437ToUnicode(0x00), U' ');
    EXPECT_EQ(unicodeToCp437(cp437ToUnicode(0x00)), 0x20);
}

TEST(Cp437, TheGlyphsOfBytes1To255AreDistinctAndPrintable) {
    std::map<char32_t, int> byte_of;
    for (int b = 1; b < 256; ++b) {
        const char32_t glyph = cp437ToUnicode(static_cast<uint8_t>(b));
        SCOPED_TRACE(b);
        // A control code would act on the terminal instead of showing.
        EXPECT_GE(glyph, U' ');
        EXPECT_NE(glyph, U'\x7F');
        const auto [at, fresh] = byte_of.emplace(glyph, b);
        EXPECT_TRUE(fresh) << "byte " << b << " shares its glyph with byte " << at->second;
    }
    EXPECT_EQ(byte_of.size(), 255u);
}

TEST(Cp437, KnownGlyphs) {
    struct Case {
        uint8_t byte;
        char32_t glyph;
    };
    const Case cases[] = {
        {0x01, U'\u263A'},  // white smiling face
        {0x03, U'\u2665'},  // heart
        {0x0D, U'\u266A'},  // eighth note
        {0x1A, U'\u2192'},  // right arrow
        {0x41, U'A'},
        {0x7F, U'\u2302'},  // house
        {0x80, U'\u00C7'},  // C cedilla
        {0x9E, U'\u20A7'},  // peseta
        {0xB0, U'\u2591'},  // light shade
        {0xC4, U'\u2500'},  // box drawing horizontal
        {0xDB, U'\u2588'},  // full block
        {0xE1, U'\u00DF'},  // sharp s (also beta)
        {0xF9, U'\u2219'},  // bullet operator
        {0xFA, U'\u00B7'},  // middle dot
        {0xFE, U'\u25A0'},  // black square
        {0xFF, U'\u00A0'},  // no-break space
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        EXPECT_EQ(cp437ToUnicode(c.byte), c.glyph);
        EXPECT_EQ(unicodeToCp437(c.glyph), c.byte);
    }
}

TEST(Cp437, TextOfAllBytesSurvivesTheWayToUtf8AndBack) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::string utf8 = cp437ToUtf8(all);
    EXPECT_TRUE(isValidUtf8(utf8));
    EXPECT_EQ(utf8ToCp437(utf8), all);
    // Below 0x80 the bytes stay as they are; above, each is its glyph.
    EXPECT_EQ(utf8.substr(0, 0x80), all.substr(0, 0x80));
    std::string glyphs;
    for (int b = 0x80; b < 256; ++b) appendUtf8(glyphs, cp437ToUnicode(static_cast<uint8_t>(b)));
    EXPECT_EQ(utf8.substr(0x80), glyphs);
}

TEST(Cp437, WhatHasNoFormBecomesAQuestionMark) {
    EXPECT_EQ(unicodeToCp437(U'\u20AC'), '?');  // euro sign
    EXPECT_EQ(unicodeToCp437(U'\U0001F600'), '?');
    EXPECT_EQ(utf8ToCp437("a\xE2\x82\xAC" "b"), "a?b");
    // Bytes that are no UTF-8 each become one "?".
    EXPECT_EQ(utf8ToCp437("x\xFF\xC3y"), "x??y");
}

}  // namespace
}  // namespace quillon::platform
