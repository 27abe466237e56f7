/*
 * Makes table records with predictable contents and turns them into raw file bytes.
 */
#include "support/table_records.h"

#include <cstring>

#include "platform/fixed_text.h"

namespace quillon::testing {

compose::TranslationTableRecord makeTable(const std::string& name, uint8_t type, int shift) {
    compose::TranslationTableRecord r;
    // bytesOf copies whole records, so bytes not set below must be zero as well.
    std::memset(&r, 0, sizeof r);
    setFieldText(r.name, name);
    r.type = type;
    for (int c = 0; c < 256; ++c) r.table[c] = static_cast<uint8_t>(c + shift);
    return r;
}

compose::TranslationTable shifted(int shift) {
    compose::TranslationTable t;
    // The cast wraps at 256: with shift 10, entry 250 holds 4, so each table stays a permutation
    // of all byte values.
    for (int c = 0; c < 256; ++c) t[c] = static_cast<uint8_t>(c + shift);
    return t;
}

std::string bytesOf(const std::vector<compose::TranslationTableRecord>& records) {
    std::string out;
    for (const compose::TranslationTableRecord& r : records) out.append(reinterpret_cast<const char*>(&r), sizeof r);
    return out;
}

}  // namespace quillon::testing
