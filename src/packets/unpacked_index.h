#pragma once
// The unpacked-packet index of kept-unpacked packets: file identifier +
// ".___" in the Unpacked packets directory, a sequence of 28-byte records
// without a header. Each record maps one logical file of a packet
// (identifier + ".IDX", ".MIX", ".DAT" or ".XTI") to the numbered file
// that holds it (identifier + "." + three digits). Several packets of one
// identifier share the index and are told apart by the stored-packet
// number.
//
// Names read from an index go through isPlainFileName() before they are
// joined to the directory: an index can never make the reader touch a
// file outside the Unpacked packets directory.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillon::packets {

class ArchiverUi;

#pragma pack(push, 1)
struct UnpackedIndexRecord {
    char logical_name[13];  // identifier + ".IDX", ".MIX", ".DAT" or ".XTI"
    char stored_name[13];   // the numbered file in the Unpacked packets directory
    uint16_t stored_number; // shared by all files of one kept-unpacked packet
};
#pragma pack(pop)

static_assert(sizeof(UnpackedIndexRecord) == 28);
static_assert(offsetof(UnpackedIndexRecord, logical_name) == 0);
static_assert(offsetof(UnpackedIndexRecord, stored_name) == 13);
static_assert(offsetof(UnpackedIndexRecord, stored_number) == 26);

inline constexpr int kUnpackedIndexRecordSize = 28;

// identifier + ".___"; "" when the identifier is not usable as a file name.
std::string unpackedIndexName(const std::string& identifier);

// The whole records of the index of identifier in unpacked_dir; nothing
// when the index does not exist (or the identifier cannot name one).
std::optional<std::vector<UnpackedIndexRecord>> readUnpackedIndex(const std::string& unpacked_dir,
                                                                  const std::string& identifier);

// True when the records hold one with this stored-packet number.
bool indexHasStoredNumber(const std::vector<UnpackedIndexRecord>& records, uint16_t stored_number);

// Appends one record to the index (created when missing).
bool appendUnpackedIndexRecord(const std::string& unpacked_dir, const std::string& identifier,
                               const UnpackedIndexRecord& record);

// Removes every stored file of stored_number from unpacked_dir and its
// record from the index, moving the rest of the index down. A stored file
// that cannot be removed keeps its record. Returns the number of records
// removed.
int removeStoredPacket(const std::string& unpacked_dir, const std::string& identifier,
                       uint16_t stored_number);

// The first of identifier + ".000" ... ".999" that does not exist in
// unpacked_dir; nothing when all 1000 are taken or the identifier cannot
// name a file.
std::optional<std::string> firstFreeStoredName(const std::string& unpacked_dir,
                                               const std::string& identifier);

// firstFreeStoredName(), and when all 1000 names are taken: "Sorry! You
// have all 1000 files used for packet: <prefix>" and "Delete some of them
// and try again. Press enter." through ui.fatalMessage(), then the program
// ends with exit status 1.
std::string storedFileNameOrExit(const std::string& unpacked_dir, const std::string& identifier,
                                 ArchiverUi& ui);

}  // namespace quillon::packets
