/*
 * Checks PACKETS.INF as a file of 128-byte records numbered from 1, through the class that opens,
 * reads, writes, searches and compacts it. Several tests lay down raw bytes first or read them
 * back after close(), so the format on disk is tested apart from the class's own view of it. An
 * incomplete record at the end is never counted, and both appending and compacting get rid of it.
 */
#include "packets/packets_inf.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/fixed_text.h"
#include "support/packet_list_fixture.h"
#include "support/test_paths.h"

namespace quillon::packets {
namespace {

using quillon::testing::packetRecord;
using quillon::testing::readFile;
using quillon::testing::TempDir;
using quillon::testing::writeFile;

// The memory of the struct is the record on disk, so its layout must have no padding; the offsets
// test below holds it to that.
std::string bytesOf(const PacketRecord& r) {
    return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

TEST(PacketsInf, RecordFieldsLieAtTheirOffsets) {
    // The bytes within each number differ, so the order shows: 0x01020304 must be stored as 04 03
    // 02 01, lowest byte first.
    PacketRecord r = packetRecord("MYBBS.QWK", 0x01020304, 4, "MYBBS", 0x0506, 0x0708, 55, "Hello");
    r.kept_unpacked = 1;
    r.stored_number = 0x0A0B;
    r.file_time = 0x11223344;
    r.archiver_type = 2;
    const std::string b = bytesOf(r);
    ASSERT_EQ(b.size(), 128u);
    // The length is given because the literal contains a zero byte, at which a plain conversion to
    // a string would stop.
    EXPECT_EQ(b.substr(0, 10), std::string("MYBBS.QWK\0", 10));
    EXPECT_EQ(b.substr(13, 4), "\x04\x03\x02\x01");
    EXPECT_EQ(b.substr(17, 6), std::string("Hello\0", 6));
    EXPECT_EQ(b[88], 4);
    EXPECT_EQ(b.substr(89, 2), "\x06\x05");
    EXPECT_EQ(b.substr(91, 2), "\x08\x07");
    EXPECT_EQ(b[93], 55);
    EXPECT_EQ(b[94], 1);
    EXPECT_EQ(b.substr(95, 2), "\x0B\x0A");
    EXPECT_EQ(b.substr(97, 4), "\x44\x33\x22\x11");
    EXPECT_EQ(b[101], 2);
    EXPECT_EQ(b.substr(102, 6), std::string("MYBBS\0", 6));
    // The remaining 128 - 111 = 17 bytes must be zero.
    EXPECT_EQ(b.substr(111), std::string(17, '\0'));
}

TEST(PacketsInf, OpenCreatesAMissingFile) {
    TempDir dir;
    PacketsInf inf;
    ASSERT_TRUE(inf.open(dir.path().string()));
    EXPECT_EQ(inf.recordCount(), 0);
    inf.close();
    EXPECT_TRUE(std::filesystem::exists(dir / "PACKETS.INF"));

    TempDir other;
    // Unlike open(), openExisting() fails on a missing file and does not create one.
    EXPECT_FALSE(inf.openExisting(other.path().string()));
    EXPECT_FALSE(std::filesystem::exists(other / "PACKETS.INF"));
}

TEST(PacketsInf, FoundInAnyCase) {
    TempDir dir;
    writeFile(dir / "packets.inf", bytesOf(packetRecord("A.QWK", 1)));
    PacketsInf inf;
    ASSERT_TRUE(inf.openExisting(dir.path().string()));
    EXPECT_EQ(inf.recordCount(), 1);
}

TEST(PacketsInf, ReadsWritesAndFindsRecords) {
    TempDir dir;
    PacketsInf inf;
    ASSERT_TRUE(inf.open(dir.path().string()));
    ASSERT_TRUE(inf.append(packetRecord("ONE.QWK", 10)));
    ASSERT_TRUE(inf.append(packetRecord("TWO.QWK", 20)));
    // With two records in the file, number 4 would leave record 3 undefined, so the write is
    // refused.
    EXPECT_FALSE(inf.write(4, packetRecord("FOUR.QWK", 40)));  // no gaps
    EXPECT_FALSE(inf.read(0));
    EXPECT_FALSE(inf.read(3));
    ASSERT_TRUE(inf.write(1, packetRecord("UNO.QWK", 11)));
    EXPECT_EQ(inf.recordCount(), 2);
    EXPECT_EQ(recordFileName(*inf.read(1)), "UNO.QWK");
    EXPECT_EQ(uint32_t{inf.read(2)->file_size}, 20u);
    EXPECT_EQ(inf.find("two.qwk"), 2);
    // Record 1 was overwritten with another name, so the old name is no longer found.
    EXPECT_EQ(inf.find("ONE.QWK"), 0);
    EXPECT_EQ(inf.readAll().size(), 2u);
}

TEST(PacketsInf, ATornLastRecordIsNotCountedAndAppendingMendsIt) {
    TempDir dir;
    // 128 + 50 bytes hold one whole record. The append must start at byte 128, over the torn part,
    // which makes 256 bytes; added at the very end it would make 306 and shift the record.
    writeFile(dir / "PACKETS.INF", bytesOf(packetRecord("A.QWK", 1)) + std::string(50, 'z'));
    PacketsInf inf;
    ASSERT_TRUE(inf.openExisting(dir.path().string()));
    EXPECT_EQ(inf.recordCount(), 1);
    EXPECT_FALSE(inf.read(2));
    ASSERT_TRUE(inf.append(packetRecord("B.QWK", 2)));
    inf.close();
    const std::string bytes = readFile(dir / "PACKETS.INF");
    ASSERT_EQ(bytes.size(), 256u);
    EXPECT_EQ(bytes.substr(128, 6), std::string("B.QWK\0", 6));
}

TEST(PacketsInf, MarkedRecordsAreRemovedAndTheFileShortened) {
    TempDir dir;
    PacketRecord gone = packetRecord("GONE.QWK", 3);
    gone.file_name[0] = 0;
    // Four records and 4 stray bytes make 516 bytes. Removing the two marked ones moves B.QWK from
    // record 3 to 2 and cuts the file to 256, the stray bytes included.
    std::string bytes = bytesOf(packetRecord("A.QWK", 1)) + bytesOf(gone) + bytesOf(packetRecord("B.QWK", 2)) +
                        bytesOf(gone) + "tail";
    writeFile(dir / "PACKETS.INF", bytes);
    PacketsInf inf;
    ASSERT_TRUE(inf.openExisting(dir.path().string()));
    EXPECT_EQ(inf.removeMarkedRecords(), 2);
    EXPECT_EQ(inf.recordCount(), 2);
    EXPECT_EQ(recordFileName(*inf.read(1)), "A.QWK");
    EXPECT_EQ(recordFileName(*inf.read(2)), "B.QWK");
    inf.close();
    EXPECT_EQ(readFile(dir / "PACKETS.INF").size(), 256u);
}

}  // namespace
}  // namespace quillon::packets
