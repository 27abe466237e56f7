/*
 * Fills 256-byte character maps by name from the table file and applies them in place to buffers,
 * strings and files. Two maps are active for the whole program, and loadPreferenceTables writes
 * into them through the references inboundTable and outboundTable hand out. A file that cannot be
 * opened leaves a map as it was, while an opened file without the wanted table resets it to
 * identity.
 */
#include "compose/translation_tables.h"

#include <cstring>

#include "frame/preferences.h"
#include "platform/data_files.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"

namespace quillon::compose {

namespace {

using platform::DosFile;
using platform::OpenMode;

struct ActiveTables {
    TranslationTable inbound = identityTable();
    TranslationTable outbound = identityTable();
};

// Built on the first call, so code running during static initialisation elsewhere already finds
// identity tables.
ActiveTables& active() {
    static ActiveTables t;
    return t;
}

constexpr size_t kBlock = 512;

}  // namespace

TranslationTable identityTable() {
    TranslationTable t;
    for (size_t c = 0; c < t.size(); ++c) t[c] = static_cast<uint8_t>(c);
    return t;
}

void setIdentity(uint8_t (&table)[256]) {
    for (size_t c = 0; c < 256; ++c) table[c] = static_cast<uint8_t>(c);
}

bool isIdentity(const TranslationTable& table) { return table == identityTable(); }

TranslationTable& inboundTable() { return active().inbound; }
TranslationTable& outboundTable() { return active().outbound; }

// Assigns new contents to the same object, so references taken earlier from inboundTable or
// outboundTable stay valid.
void resetActiveTables() { active() = ActiveTables(); }

std::string tablesFileForReading() { return platform::findDataFile(TABLES_FILE_NAME); }

std::string tablesFileForEditing() {
    return platform::caselessPath(platform::startDirectory(), TABLES_FILE_NAME);
}

std::vector<TranslationTableRecord> readTableRecords(const std::string& path) {
    std::vector<TranslationTableRecord> records;
    if (path.empty()) return records;
    DosFile file;
    if (!file.open(path, OpenMode::Read)) return records;
    const int64_t size = file.size();
    if (size <= 0) return records;
    // The division drops a torn tail: 600 bytes hold two records of 278, and the last 44 bytes are
    // ignored.
    size_t count = static_cast<size_t>(size) / TABLE_RECORD_SIZE;
    if (count > MAX_TABLES) count = MAX_TABLES;
    records.resize(count);
    const size_t bytes = count * TABLE_RECORD_SIZE;
    // A short read discards everything, because the records after the break would still be
    // zero-filled.
    if (count > 0 && file.read(records.data(), bytes) != bytes) records.clear();
    return records;
}

bool loadTableFrom(const std::string& path, uint8_t type, TranslationTable& destination, std::string_view name) {
    if (path.empty()) return false;
    DosFile file;
    if (!file.open(path, OpenMode::Read)) return false;
    const int64_t size = file.size();
    size_t count = size > 0 ? static_cast<size_t>(size) / TABLE_RECORD_SIZE : 0;
    if (count > MAX_TABLES) count = MAX_TABLES;
    TranslationTableRecord r;
    for (size_t i = 0; i < count; ++i) {
        // A failed read ends the search like the end of the file does: destination becomes
        // identity and the result is true.
        if (file.read(&r, sizeof r) != sizeof r) break;
        // Type and name must both match, so an inbound and an outbound table may share one name.
        if (r.type == type && fieldText(r.name) == name) {
            std::memcpy(destination.data(), r.table, destination.size());
            return true;
        }
    }
    destination = identityTable();
    return true;
}

bool loadTable(uint8_t type, TranslationTable& destination, std::string_view name) {
    return loadTableFrom(tablesFileForReading(), type, destination, name);
}

void loadPreferenceTables() {
    const frame::PreferenceRecord& p = frame::effectivePreferences();
    const std::string in_name = fieldText(p.inbound_table);
    const std::string out_name = fieldText(p.outbound_table);
    // Looked up once, so both tables come from the same file.
    const std::string path = tablesFileForReading();
    loadTableFrom(path, TABLE_INBOUND, inboundTable(), in_name);
    loadTableFrom(path, TABLE_OUTBOUND, outboundTable(), out_name);
}

void translateBytes(uint8_t* bytes, size_t count, const TranslationTable& table) {
    for (size_t i = 0; i < count; ++i) bytes[i] = table[bytes[i]];
}

void translateBytes(char* bytes, size_t count, const TranslationTable& table) {
    translateBytes(reinterpret_cast<uint8_t*>(bytes), count, table);
}

void translateString(std::string& text, const TranslationTable& table) {
    translateBytes(text.data(), text.size(), table);
}

bool translateFile(const std::string& path, const TranslationTable& table) {
    DosFile file;
    if (!file.open(path, OpenMode::ReadWrite)) return false;
    uint8_t block[kBlock];
    int64_t offset = 0;
    for (;;) {
        // Reading moves the file position on, so the loop keeps its own offset and seeks back to
        // it before writing, which puts each block over itself.
        if (!file.seek(offset)) return false;
        const size_t got = file.read(block, sizeof block);
        if (got == 0) break;
        translateBytes(block, got, table);
        if (!file.seek(offset) || !file.write(block, got)) return false;
        offset += static_cast<int64_t>(got);
        // A short block is the last one: 1300 bytes go as 512, 512 and 276. A file of exactly 1024
        // bytes ends through the zero read above instead.
        if (got < sizeof block) break;
    }
    return true;
}

}  // namespace quillon::compose
