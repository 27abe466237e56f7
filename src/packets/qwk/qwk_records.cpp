/*
 * Converts between the stored forms of QWK numbers and texts and plain C++ values. The functions
 * share no state and report no errors: malformed input gives zero, a shortened text or a capped
 * value.
 */
#include "packets/qwk/qwk_records.h"

#include <algorithm>
#include <bit>

namespace quillon::packets {

namespace {

constexpr int64_t kMbfLimit = int64_t(1) << 40;

}  // namespace

int64_t mbfToInteger(const uint8_t (&mbf)[4]) {
    const int exponent = mbf[3];
    if (exponent == 0) return 0;
    const bool negative = (mbf[2] & 0x80) != 0;
    // The mantissa with its leading 1 is a 24-bit integer m; the value is
    // m * 2^(exponent - 128 - 24).
    const uint64_t mantissa = (uint64_t(mbf[2] | 0x80) << 16) | (uint64_t(mbf[1]) << 8) | mbf[0];
    // Bytes 00 00 00 81 give mantissa 0x800000 and shift -23, hence 1. Negative shifts drop the
    // fraction, rounding toward zero.
    const int shift = exponent - 128 - 24;
    int64_t magnitude;
    if (shift >= 0)
        magnitude = shift > 40 - 24 ? kMbfLimit : std::min<int64_t>(int64_t(mantissa << shift), kMbfLimit);
    else
        magnitude = -shift >= 24 ? 0 : int64_t(mantissa >> -shift);
    return negative ? -magnitude : magnitude;
}

void integerToMbf(uint32_t n, uint8_t (&mbf)[4]) {
    mbf[0] = mbf[1] = mbf[2] = mbf[3] = 0;
    if (n == 0) return;
    const int bits = std::bit_width(n);
    // Above 24 bits the low bits are lost: 16777217 comes back as 16777216.
    const uint32_t mantissa = bits <= 24 ? n << (24 - bits) : n >> (bits - 24);
    mbf[0] = static_cast<uint8_t>(mantissa);
    mbf[1] = static_cast<uint8_t>(mantissa >> 8);
    // The leading 1 is masked off because its place holds the sign; 5 becomes 00 00 20 83.
    mbf[2] = static_cast<uint8_t>((mantissa >> 16) & 0x7F);
    mbf[3] = static_cast<uint8_t>(128 + bits);
}

std::string qwkFieldText(const char* field, size_t width) {
    size_t len = width;
    while (len > 0 && (field[len - 1] == ' ' || field[len - 1] == '\0')) --len;
    // A NUL inside the field ends the text as well.
    std::string_view text(field, len);
    const size_t nul = text.find('\0');
    // Cutting at the NUL can expose new trailing spaces, hence the second trim.
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return std::string(text);
}

// Stops at the first non-digit, so "12 7" gives 12 and a blank field 0.
uint32_t qwkFieldNumber(const char* field, size_t width) {
    size_t i = 0;
    while (i < width && field[i] == ' ') ++i;
    uint64_t value = 0;
    for (; i < width && field[i] >= '0' && field[i] <= '9'; ++i) {
        value = value * 10 + uint64_t(field[i] - '0');
        // Testing after each digit keeps the 64-bit value from wrapping, however wide the field.
        if (value > UINT32_MAX) return UINT32_MAX;
    }
    return static_cast<uint32_t>(value);
}

}  // namespace quillon::packets
