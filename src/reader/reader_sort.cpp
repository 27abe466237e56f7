/*
 * Cuts a field out of a header, folds it into a key and orders message numbers by such keys.
 */
#include "reader/reader_sort.h"

#include <algorithm>
#include <cstring>

namespace quillon::reader {

namespace {

std::string_view fieldText(const char* field, size_t size) {
    // A field that fills its array has no terminating zero, so the size bounds the length.
    return std::string_view(field, strnlen(field, size));
}

}  // namespace

std::string_view sortField(const msgbase::MessageHeader& header, uint8_t sort) {
    switch (sort) {
        case SORT_SUBJECT: return fieldText(header.subject, sizeof header.subject);
        case SORT_FROM: return fieldText(header.from, sizeof header.from);
        case SORT_TO: return fieldText(header.to, sizeof header.to);
        default: return {};
    }
}

std::string sortKey(std::string_view field, const compose::TranslationTable& inbound) {
    std::string key(field);
    for (char& ch : key) {
        // Translation comes first, so a byte the table turns into 'a' still ends up as 'A'.
        unsigned char c = inbound[static_cast<unsigned char>(ch)];
        if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
        ch = static_cast<char>(c);
    }
    return key;
}

void sortByKeys(std::vector<uint16_t>& order, const std::vector<std::string>& keys) {
    std::sort(order.begin(), order.end(), [&keys](uint16_t a, uint16_t b) {
        // Message numbers start at 1: message 5 uses keys[4].
        const std::string& ka = keys[a - 1];
        const std::string& kb = keys[b - 1];
        int c = ka.compare(kb);
        if (c != 0) return c < 0;
        // std::sort itself may reorder equal keys.
        return a < b;
    });
}

}  // namespace quillon::reader
