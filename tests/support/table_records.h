#pragma once
// Translation table records for tests: each table adds its own shift to
// every byte, so tables are told apart in a file and in the active slots.

#include <string>
#include <vector>

#include "compose/translation_tables.h"

namespace quillon::testing {

compose::TranslationTableRecord makeTable(const std::string& name, uint8_t type, int shift);
// The 256 bytes c + shift.
compose::TranslationTable shifted(int shift);
// The records as a TABLES.DAT file holds them.
std::string bytesOf(const std::vector<compose::TranslationTableRecord>& records);

}  // namespace quillon::testing
