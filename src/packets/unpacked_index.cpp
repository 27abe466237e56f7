/*
 * Keeps the index of kept-unpacked packets and picks the numbered names their files get. Each
 * change reads the whole index into a vector, alters that and writes it all back, so no single
 * record is edited on disk. Every path to the index comes from indexPath(), and the name check
 * there stops an unusable identifier before the disk is touched.
 */
#include "packets/unpacked_index.h"

#include <cstdio>
#include <cstring>

#include "packets/archiver.h"
#include "packets/work_dirs.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"

namespace quillon::packets {

namespace {

// Gives "" for an identifier that cannot name a file, which callers test before using the path.
// removeStoredPacket() needs no such test when it writes, because its read has already succeeded
// with the same identifier.
std::string indexPath(const std::string& unpacked_dir, const std::string& identifier) {
    const std::string name = unpackedIndexName(identifier);
    if (name.empty()) return "";
    return platform::caselessPath(platform::normalizePath(unpacked_dir), name);
}

bool writeIndex(const std::string& path, const std::vector<UnpackedIndexRecord>& records) {
    std::string bytes(records.size() * sizeof(UnpackedIndexRecord), '\0');
    // data() of an empty vector may be null, and memcpy must not be given a null pointer even for
    // 0 bytes.
    if (!records.empty()) std::memcpy(bytes.data(), records.data(), bytes.size());
    platform::DosFile f;
    if (!f.open(path, platform::OpenMode::ReadWriteCreate)) return false;
    if (!f.write(bytes)) return false;
    // The cut matters when the list has shrunk: going from 5 records to 3 writes 84 bytes, and old
    // records could otherwise remain after them.
    return f.truncate(static_cast<int64_t>(bytes.size()));
}

}  // namespace

std::string unpackedIndexName(const std::string& identifier) {
    if (!isPlainFileName(identifier)) return "";
    return identifier + ".___";
}

// An index that exists but is empty gives an empty list, not nullopt.
std::optional<std::vector<UnpackedIndexRecord>> readUnpackedIndex(const std::string& unpacked_dir,
                                                                  const std::string& identifier) {
    const std::string path = indexPath(unpacked_dir, identifier);
    if (path.empty() || !platform::fileExists(path)) return std::nullopt;
    auto bytes = platform::readWholeFile(path);
    if (!bytes) return std::nullopt;
    // The division drops an incomplete record at the end: 60 bytes give 2 records and the last 4
    // bytes are ignored.
    const size_t count = bytes->size() / sizeof(UnpackedIndexRecord);
    std::vector<UnpackedIndexRecord> records(count);
    if (count > 0) std::memcpy(records.data(), bytes->data(), count * sizeof(UnpackedIndexRecord));
    return records;
}

bool indexHasStoredNumber(const std::vector<UnpackedIndexRecord>& records, uint16_t stored_number) {
    for (const auto& r : records)
        if (r.stored_number == stored_number) return true;
    return false;
}

bool appendUnpackedIndexRecord(const std::string& unpacked_dir, const std::string& identifier,
                               const UnpackedIndexRecord& record) {
    const std::string path = indexPath(unpacked_dir, identifier);
    if (path.empty()) return false;
    std::vector<UnpackedIndexRecord> records;
    if (auto old = readUnpackedIndex(unpacked_dir, identifier)) records = std::move(*old);
    // Duplicates are not looked for; a caller that needs a fresh number can ask
    // indexHasStoredNumber() first.
    records.push_back(record);
    return writeIndex(path, records);
}

int removeStoredPacket(const std::string& unpacked_dir, const std::string& identifier,
                       uint16_t stored_number) {
    auto records = readUnpackedIndex(unpacked_dir, identifier);
    if (!records) return 0;
    const std::string dir = platform::normalizePath(unpacked_dir);
    std::vector<UnpackedIndexRecord> kept;
    int removed = 0;
    for (const auto& r : *records) {
        if (r.stored_number != stored_number) {
            kept.push_back(r);
            continue;
        }
        const std::string stored = fieldText(r.stored_name);
        // Starts true so that a file already missing still loses its record. Only a failed
        // deletion keeps the record, which lets a later call try again.
        bool gone = true;
        if (isPlainFileName(stored)) {
            const std::string path = platform::findCaseless(dir, stored);
            if (!path.empty()) gone = platform::deleteFile(path);
        }
        // A name that could lead elsewhere is never touched; its record
        // goes, since it cannot be a file of this directory.
        if (gone)
            ++removed;
        else
            kept.push_back(r);
    }
    // With numbers 5, 7, 5 and a request for 5, only the record of 7 is written back and the
    // result is 2. When nothing was dropped the index is left untouched.
    if (removed > 0) writeIndex(indexPath(unpacked_dir, identifier), kept);
    return removed;
}

std::optional<std::string> firstFreeStoredName(const std::string& unpacked_dir,
                                               const std::string& identifier) {
    if (!isPlainFileName(identifier)) return std::nullopt;
    const std::string dir = platform::normalizePath(unpacked_dir);
    for (int i = 0; i < 1000; ++i) {
        char suffix[8];
        // Pads to three digits, so 7 gives ".007"; with i at most 999 the suffix and its
        // terminator take 5 of the 8 bytes.
        std::snprintf(suffix, sizeof suffix, ".%03i", i);
        const std::string name = identifier + suffix;
        // The name is only looked up, not reserved: until the caller creates the file, another
        // call returns the same one. A file that differs only in case counts as taken.
        if (platform::findCaseless(dir, name).empty()) return name;
    }
    return std::nullopt;
}

std::string storedFileNameOrExit(const std::string& unpacked_dir, const std::string& identifier,
                                 ArchiverUi& ui) {
    if (auto name = firstFreeStoredName(unpacked_dir, identifier)) return *name;
    const std::string prefix = platform::joinPath(platform::normalizePath(unpacked_dir), identifier + ".");
    ui.fatalMessage("Sorry! You have all 1000 files used for packet: " + prefix + "\n" +
                    "Delete some of them and try again. Press enter.\n");
    // Does not return, so no value is needed after it; under a console that throws on exit,
    // ProgramExit leaves through here.
    platform::exitProgram(1);
}

}  // namespace quillon::packets
