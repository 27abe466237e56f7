#pragma once
// The display order of an area in the reader: packet order, or sorted on
// subject, sender or addressee. Keys are compared after the inbound
// translation table and upper-casing; equal keys keep message-number order,
// so the sort is stable over packet order.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compose/translation_tables.h"
#include "msgbase/packet.h"

namespace quillon::reader {

// "Read msgs sorted on".
constexpr uint8_t SORT_NONE = 0;
constexpr uint8_t SORT_SUBJECT = 1;
constexpr uint8_t SORT_FROM = 2;
constexpr uint8_t SORT_TO = 3;

// The header field a sort order compares (empty for SORT_NONE and unknown
// orders).
std::string_view sortField(const msgbase::MessageHeader& header, uint8_t sort);

// The comparison key of a field: translated through the inbound table and
// upper-cased (A-Z only, as the C library does).
std::string sortKey(std::string_view field, const compose::TranslationTable& inbound);

// Sorts order (message numbers) by keys[message - 1]; equal keys by
// message number, ascending. keys must hold an entry for every message
// number in order.
void sortByKeys(std::vector<uint16_t>& order, const std::vector<std::string>& keys);

}  // namespace quillon::reader
