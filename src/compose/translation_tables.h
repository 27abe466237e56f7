#pragma once
// Character translation tables: the file "TABLES.DAT" of named, typed
// 256-byte tables, loading a table by name, translating text and files,
// and the two active tables of the program (inbound: packet text to screen
// text; outbound: the user's text back to the packet's set).
//
// "TABLES.DAT" is read where the program's data files are found: the start
// directory first, then the installed data directory. It is edited in the
// start directory.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::compose {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "table files are little-endian");

#pragma pack(push, 1)
struct TranslationTableRecord {
    char name[21];       // NUL-terminated, up to 20 characters
    uint8_t type;        // TABLE_INBOUND or TABLE_OUTBOUND
    uint8_t table[256];  // byte c becomes table[c]
};
#pragma pack(pop)
static_assert(sizeof(TranslationTableRecord) == 278);
static_assert(offsetof(TranslationTableRecord, name) == 0);
static_assert(offsetof(TranslationTableRecord, type) == 21);
static_assert(offsetof(TranslationTableRecord, table) == 22);

constexpr uint8_t TABLE_OUTBOUND = 0;
constexpr uint8_t TABLE_INBOUND = 1;
constexpr size_t TABLE_RECORD_SIZE = sizeof(TranslationTableRecord);
// No more tables than this are made, and no more are looked at.
constexpr size_t MAX_TABLES = 255;
constexpr const char* TABLES_FILE_NAME = "TABLES.DAT";

using TranslationTable = std::array<uint8_t, 256>;

TranslationTable identityTable();
void setIdentity(uint8_t (&table)[256]);
bool isIdentity(const TranslationTable& table);

// The active tables; identity until a table is loaded into them.
TranslationTable& inboundTable();
TranslationTable& outboundTable();

// Where "TABLES.DAT" is read from ("" when there is none), and the path it
// is edited under in the start directory.
std::string tablesFileForReading();
std::string tablesFileForEditing();

// The whole records of a table file, at most MAX_TABLES of them; a torn
// last record is left out. Empty when the file is missing.
std::vector<TranslationTableRecord> readTableRecords(const std::string& path);

// Searches the table file for the first record of this type whose name is
// exactly `name` (case-sensitive) and copies its table to destination.
// File present but no such table: destination becomes the identity. File
// missing: destination is left as it is, and the result is false.
bool loadTable(uint8_t type, TranslationTable& destination, std::string_view name);
// The same with an explicit table file.
bool loadTableFrom(const std::string& path, uint8_t type, TranslationTable& destination, std::string_view name);

// Loads the inbound and outbound tables the effective preferences name
// into the active tables; the call that follows every selectPreferences()
// for an area.
void loadPreferenceTables();

// Every byte c becomes table[c].
void translateString(std::string& text, const TranslationTable& table);
void translateBytes(uint8_t* bytes, size_t count, const TranslationTable& table);
void translateBytes(char* bytes, size_t count, const TranslationTable& table);
// Translates a file in place in blocks of 512 bytes; false (and nothing
// done) when it cannot be opened for update.
bool translateFile(const std::string& path, const TranslationTable& table);

// Puts the active tables back to identity (start-up state; for tests).
void resetActiveTables();

}  // namespace quillon::compose
