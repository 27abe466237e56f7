#pragma once
// Code page 437 and Unicode: the glyph of every byte (0x00-0x1F and 0x7F
// shown as their display-ROM pictures) and the way back.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillon::platform {

char32_t cp437ToUnicode(uint8_t ch);
// The code page 437 byte for a code point, or '?' when it has none.
uint8_t unicodeToCp437(char32_t cp);
// Appends cp as UTF-8.
void appendUtf8(std::string& out, char32_t cp);
// CP437 text to UTF-8 / UTF-8 text to CP437 ('?' for what has no form).
std::string cp437ToUtf8(const std::string& text);
std::string utf8ToCp437(const std::string& text);
bool isValidUtf8(const std::string& text);
// The code points of a UTF-8 text; false (out unspecified) when it is
// not valid UTF-8.
bool utf8CodePoints(std::string_view text, std::u32string& out);
// A text that may be UTF-8 or code page 437, as UTF-8: kept when it is
// valid UTF-8, converted from code page 437 otherwise.
std::string asUtf8(const std::string& text);
// Characters of a UTF-8 text: every byte but the continuation bytes
// (10xxxxxx) counts once.
size_t utf8Length(std::string_view text);
// The longest start of a UTF-8 text with at most max_chars characters and
// max_bytes bytes that ends at a character boundary.
std::string_view utf8Prefix(std::string_view text, size_t max_chars, size_t max_bytes);

}  // namespace quillon::platform
