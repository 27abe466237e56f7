// libFuzzer target: the unpacked-packet index of kept-unpacked packets. The
// index is read, looked up under the input's identifier too, its stored
// packet of one number is removed (files and records), and a record is
// appended.
//
// Input: bytes 0-1 the stored-packet number to remove, a length byte and
// an identifier to look the index up under, the rest the index ("FUZZ.___"
// in the Unpacked packets directory, which also holds FUZZ.000 to FUZZ.002,
// another file and a subdirectory with a file; a file beside the directory
// stands for everything outside it).
//
// Checks: only whole records count; an identifier that is not a plain
// name finds no index; removing deletes exactly the plain files its
// records name (never the subdirectory, never anything outside) and keeps
// the other records in order; an appended record comes back last.

#include <cstring>
#include <vector>

#include "fuzz_harness.h"
#include "packets/unpacked_index.h"
#include "packets/work_dirs.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"

namespace quillon::fuzzkit::unpacked_index {

using packets::UnpackedIndexRecord;

inline const char* const kFiles[] = {"FUZZ.000", "FUZZ.001", "FUZZ.002", "OTHER.TXT"};

inline bool sameRecords(const std::vector<UnpackedIndexRecord>& a, const std::vector<UnpackedIndexRecord>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}

inline void runOne(const uint8_t* data, size_t size) {
    Input in(data, size);
    const uint16_t number = in.u16();
    const std::string identifier(in.shortText());
    const std::string_view index = in.rest();

    const std::string parent = freshDirectory("uidx");
    const std::string dir = parent + "/PACKETS";
    std::filesystem::create_directories(dir + "/SUBDIR");
    writeFile(parent + "/SENTINEL", "outside");
    writeFile(dir + "/SUBDIR/INNER", "inside a subdirectory");
    for (const char* f : kFiles) writeFile(dir + "/" + f, f);
    writeFile(dir + "/FUZZ.___", index);

    const auto records = packets::readUnpackedIndex(dir, "fuzz");
    FUZZ_CHECK(records && records->size() == index.size() / 28);
    if (!records->empty()) FUZZ_CHECK(std::memcmp(records->data(), index.data(), records->size() * 28) == 0);

    const auto other = packets::readUnpackedIndex(dir, identifier);
    if (!packets::isPlainFileName(identifier)) FUZZ_CHECK(!other);
    if (other) FUZZ_CHECK(platform::equalsCaseless(identifier, "FUZZ"));
    const auto free_name = packets::firstFreeStoredName(dir, identifier);
    if (free_name) {
        FUZZ_CHECK(packets::isPlainFileName(*free_name));
        FUZZ_CHECK(!exists(dir + "/" + *free_name));
    }
    FUZZ_CHECK(packets::firstFreeStoredName(dir, "FUZZ") == std::optional<std::string>("FUZZ.003"));

    // What removing the stored packet of this number has to do.
    std::vector<UnpackedIndexRecord> kept;
    bool named[4] = {false, false, false, false};
    int expected_removed = 0;
    bool with_number = false;
    for (const UnpackedIndexRecord& r : *records) {
        with_number = with_number || r.stored_number == number;
        if (r.stored_number != number) {
            kept.push_back(r);
            continue;
        }
        const std::string stored = fieldText(r.stored_name);
        const bool plain = packets::isPlainFileName(stored);
        if (plain && platform::equalsCaseless(stored, "SUBDIR")) {
            kept.push_back(r);  // a directory cannot be removed as a file
            continue;
        }
        ++expected_removed;
        for (int i = 0; i < 4; ++i)
            if (plain && platform::equalsCaseless(stored, kFiles[i])) named[i] = true;
    }
    FUZZ_CHECK(packets::indexHasStoredNumber(*records, number) == with_number);

    const int removed = packets::removeStoredPacket(dir, "FUZZ", number);
    FUZZ_CHECK(removed == expected_removed);
    FUZZ_CHECK(exists(parent + "/SENTINEL"));
    FUZZ_CHECK(exists(dir + "/SUBDIR/INNER"));
    for (int i = 0; i < 4; ++i) FUZZ_CHECK(exists(dir + "/" + kFiles[i]) == !named[i]);
    const auto after = packets::readUnpackedIndex(dir, "FUZZ");
    if (removed > 0) {
        FUZZ_CHECK(after && sameRecords(*after, kept));
    } else if (after) {
        FUZZ_CHECK(sameRecords(*after, *records));
    }

    UnpackedIndexRecord added{};
    setFieldText(added.logical_name, "FUZZ.DAT");
    setFieldText(added.stored_name, "FUZZ.003");
    added.stored_number = static_cast<uint16_t>(number + 1);
    FUZZ_CHECK(packets::appendUnpackedIndexRecord(dir, "FUZZ", added));
    const auto appended = packets::readUnpackedIndex(dir, "FUZZ");
    FUZZ_CHECK(appended && !appended->empty());
    FUZZ_CHECK(std::memcmp(&appended->back(), &added, sizeof added) == 0);
    FUZZ_CHECK(appended->size() == (after ? after->size() : 0) + 1);
}

}  // namespace quillon::fuzzkit::unpacked_index

#ifndef QUILLON_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quillon::fuzzkit::unpacked_index::runOne(data, size);
    return 0;
}
#endif
