#pragma once
// Texts inside fixed-size record fields: NUL-terminated when shorter than
// the field, possibly filling it completely when written by another
// program. Reading never runs past the field.

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace quillon {

// The text of a field: up to the first NUL or the end of the field.
inline std::string fieldText(const char* field, size_t width) {
    const void* nul = std::memchr(field, 0, width);
    size_t len = nul ? static_cast<size_t>(static_cast<const char*>(nul) - field) : width;
    return std::string(field, len);
}
template <size_t N>
std::string fieldText(const char (&field)[N]) {
    return fieldText(field, N);
}
template <size_t N>
std::string fieldText(const unsigned char (&field)[N]) {
    return fieldText(reinterpret_cast<const char*>(field), N);
}

// Stores text cut to width - 1 characters, NUL-terminated, the rest of the
// field zeroed.
inline void setFieldText(char* field, size_t width, std::string_view text) {
    std::memset(field, 0, width);
    if (width == 0) return;
    size_t len = text.size() < width - 1 ? text.size() : width - 1;
    std::memcpy(field, text.data(), len);
}
template <size_t N>
void setFieldText(char (&field)[N], std::string_view text) {
    setFieldText(field, N, text);
}

// Stores text cut to the full width; NUL-terminated only when shorter
// (formats whose fields may be filled to the last byte).
inline void setFieldTextFull(char* field, size_t width, std::string_view text) {
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), text.size() < width ? text.size() : width);
}

inline std::string trimRight(std::string s, std::string_view blanks = " ") {
    size_t end = s.find_last_not_of(blanks);
    s.resize(end == std::string::npos ? 0 : end + 1);
    return s;
}

// s without the given blanks at either end.
inline std::string trimBlanks(const std::string& s, std::string_view blanks = " \t") {
    const size_t first = s.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// s cut to at most n characters.
inline std::string cutText(std::string s, size_t n) {
    if (s.size() > n) s.resize(n);
    return s;
}

}  // namespace quillon
