/*
 * Checks the index that ties the stored files of an unpacked packet to its stored number. Records
 * of fixed size are appended to a file named after the identifier, read back whole, and dropped
 * again when a stored packet is removed. The other half is the choice of file names: the first
 * free number from 000 to 999, and the end of the program when there is none.
 */
#include "packets/unpacked_index.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/archive_fakes.h"
#include "support/packet_list_fixture.h"
#include "support/screen_fixture.h"
#include "support/test_paths.h"
#include "platform/console.h"
#include "platform/headless_console.h"

namespace quillon::packets {
namespace {

namespace fs = std::filesystem;
using quillon::testing::indexRecord;
using quillon::testing::readFile;
using quillon::testing::TempDir;
using quillon::testing::writeFile;

TEST(UnpackedIndex, RecordFieldsLieAtTheirOffsets) {
    // Two name fields of 13 bytes, filled up with zeros, and a 16-bit number make 28 bytes. The
    // number is stored low byte first, so 0x1234 appears as 34 12.
    const UnpackedIndexRecord r = indexRecord("MYBBS.IDX", "MYBBS.000", 0x1234);
    const std::string b(reinterpret_cast<const char*>(&r), sizeof r);
    ASSERT_EQ(b.size(), 28u);
    EXPECT_EQ(b.substr(0, 13), std::string("MYBBS.IDX\0\0\0\0", 13));
    EXPECT_EQ(b.substr(13, 13), std::string("MYBBS.000\0\0\0\0", 13));
    EXPECT_EQ(b.substr(26), "\x34\x12");
}

TEST(UnpackedIndex, AppendsAndReadsRecords) {
    TempDir dir;
    const std::string d = dir.path().string();
    // Without an index file the result is empty, which is not the same as an index without
    // records.
    EXPECT_FALSE(readUnpackedIndex(d, "MYBBS"));
    ASSERT_TRUE(appendUnpackedIndexRecord(d, "MYBBS", indexRecord("MYBBS.IDX", "MYBBS.000", 1)));
    ASSERT_TRUE(appendUnpackedIndexRecord(d, "MYBBS", indexRecord("MYBBS.MIX", "MYBBS.001", 1)));
    // Two records of 28 bytes: the second call adds to the file and does not replace it.
    EXPECT_EQ(readFile(dir / "MYBBS.___").size(), 56u);
    // The identifier is matched in any case, so "mybbs" finds MYBBS.___.
    auto records = readUnpackedIndex(d, "mybbs");
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 2u);
    EXPECT_TRUE(indexHasStoredNumber(*records, 1));
    EXPECT_FALSE(indexHasStoredNumber(*records, 2));
}

TEST(UnpackedIndex, ATornRecordIsIgnored) {
    TempDir dir;
    const UnpackedIndexRecord r = indexRecord("A.IDX", "A.000", 7);
    // 31 bytes are one whole record and 3 left over. The rest is dropped and the record before it
    // still counts.
    writeFile(dir / "A.___", std::string(reinterpret_cast<const char*>(&r), sizeof r) + "xyz");
    auto records = readUnpackedIndex(dir.path().string(), "A");
    ASSERT_TRUE(records);
    EXPECT_EQ(records->size(), 1u);
}

TEST(UnpackedIndex, IdentifiersThatCouldLeadElsewhereNameNoIndex) {
    TempDir dir;
    // A real index lies one level above the directory that is read below, so "../x" would have
    // something to find if it were followed.
    writeFile(dir / "x.___", "");
    for (const char* id : {"", "..", "../x", "a/b", "*", "A?"}) {
        SCOPED_TRACE(id);
        // An empty name is the refusal; reading and naming then give no result either.
        EXPECT_EQ(unpackedIndexName(id), "");
        EXPECT_FALSE(readUnpackedIndex((dir / "sub").string(), id));
        EXPECT_FALSE(firstFreeStoredName(dir.path().string(), id));
    }
}

TEST(UnpackedIndex, RemovingAStoredPacketRemovesItsFilesAndRecordsOnly) {
    TempDir dir;
    const std::string d = dir.path().string();
    for (const char* f : {"MYBBS.000", "MYBBS.001", "MYBBS.002", "MYBBS.003"}) writeFile(dir / f, "data");
    writeFile(dir / "outside.txt", "keep");
    // Stored packet 1 has three records and packet 2 has two, mixed together, so removal must go
    // by number and not by position.
    for (const auto& r : {indexRecord("MYBBS.IDX", "MYBBS.000", 1), indexRecord("MYBBS.IDX", "MYBBS.002", 2),
                          indexRecord("MYBBS.MIX", "MYBBS.001", 1), indexRecord("MYBBS.MIX", "MYBBS.003", 2),
                          indexRecord("MYBBS.DAT", "../outside.txt", 1)})
        ASSERT_TRUE(appendUnpackedIndexRecord(d, "MYBBS", r));
    fs::create_directories(dir / "sub");

    // The result counts records, not files: three records carry number 1, but only MYBBS.000 and
    // MYBBS.001 are deleted for them.
    EXPECT_EQ(removeStoredPacket(d, "MYBBS", 1), 3);
    EXPECT_FALSE(fs::exists(dir / "MYBBS.000"));
    EXPECT_FALSE(fs::exists(dir / "MYBBS.001"));
    EXPECT_TRUE(fs::exists(dir / "MYBBS.002"));
    EXPECT_TRUE(fs::exists(dir / "MYBBS.003"));
    EXPECT_TRUE(fs::exists(dir / "outside.txt"));
    auto records = readUnpackedIndex(d, "MYBBS");
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 2u);
    EXPECT_EQ(int{(*records)[0].stored_number}, 2);
    EXPECT_EQ(int{(*records)[1].stored_number}, 2);
    EXPECT_EQ(removeStoredPacket(d, "MYBBS", 9), 0);
}

TEST(UnpackedIndex, StoredNamesTakeTheFirstFreeNumber) {
    TempDir dir;
    const std::string d = dir.path().string();
    EXPECT_EQ(firstFreeStoredName(d, "MYBBS"), "MYBBS.000");
    writeFile(dir / "MYBBS.000", "");
    writeFile(dir / "mybbs.001", "");  // taken in any case
    writeFile(dir / "MYBBS.003", "");
    // 000 and 001 are taken and 003 is too, so the gap at 002 is used; the search does not go on
    // from the highest number.
    EXPECT_EQ(firstFreeStoredName(d, "MYBBS"), "MYBBS.002");
}

TEST(UnpackedIndex, AllThousandNamesTakenEndsTheProgram) {
    TempDir dir;
    // Takes P.000 to P.999, every name that three digits allow.
    for (int i = 0; i < 1000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "P.%03d", i);
        writeFile(dir / name, "");
    }
    // The search itself just reports that nothing is free. storedFileNameOrExit turns that into a
    // message to the user and exit status 1.
    EXPECT_FALSE(firstFreeStoredName(dir.path().string(), "P"));
    quillon::testing::RecordingArchiverUi ui;
    platform::installHeadless();
    EXPECT_EQ(quillon::testing::exitStatusOf([&] { storedFileNameOrExit(dir.path().string(), "P", ui); }), 1);
    ASSERT_EQ(ui.fatal_messages.size(), 1u);
    EXPECT_EQ(ui.fatal_messages[0], "Sorry! You have all 1000 files used for packet: " +
                                        (dir / "P.").string() +
                                        "\nDelete some of them and try again. Press enter.\n");
}

}  // namespace
}  // namespace quillon::packets
