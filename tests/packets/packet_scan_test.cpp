/*
 * Runs the packet list scan against real files and a PACKETS.INF in a temporary home, and checks
 * the list it returns together with what it leaves in the record file. A test first puts files,
 * records and unpacked indexes in place, then scans, then reads the records back, because a scan
 * of the packet directory also removes, renumbers and corrects records. A scan of another
 * directory leaves the records alone, so many tests turn on whether browse_dir and packet_dir are
 * the same place. Sorting and the path helpers are tested without the fixture.
 */
#include "packets/packet_scan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "packets/packet_mask.h"
#include "packets/packets_inf.h"
#include "platform/fixed_text.h"
#include "support/packet_list_fixture.h"
#include "support/test_paths.h"

namespace quillon::packets {
namespace {

namespace fs = std::filesystem;
using quillon::testing::indexRecord;
using quillon::testing::PacketListHome;
using quillon::testing::packetRecord;
using quillon::testing::readFile;
using quillon::testing::writeFile;

constexpr int64_t kDay = 86400;
// With kDay added this still fits the 32-bit file_time of a record: 800086400 is below 4294967296,
// so the cast in keptRecord loses nothing.
constexpr int64_t kT0 = 800000000;

// Keeps the order of the entries, so a comparison with its result checks the sorting as well as
// which files were listed.
std::vector<std::string> names(const std::vector<PacketEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.file_name);
    return out;
}

class PacketScanTest : public ::testing::Test {
protected:
    PacketListHome home;
    // packet_dir is fixed to the home's packet directory while the caller picks browse_dir;
    // passing home.packets makes the two equal and lets the scan change the records. Sort 2 orders
    // by name, which gives the tests a fixed order to expect.
    ScanSettings settings(const fs::path& browse) const {
        ScanSettings s;
        s.browse_dir = browse.string();
        s.packet_dir = home.packets.string() + "/";
        s.unpacked_dir = home.unpacked.string() + "/";
        s.masks = kDefaultPacketMasks;
        s.sort = 2;
        return s;
    }
    // Opens the record file anew for each call, so records written just before are seen, and inf
    // goes out of scope before a test reads the file back.
    std::vector<PacketEntry> scan(bool show_directories = false) {
        PacketsInf inf;
        inf.open(home.data.string());
        ScanSettings s = settings(home.packets);
        s.show_directories = show_directories;
        return scanPacketDirectory(s, &inf);
    }
};

TEST_F(PacketScanTest, ListsNumberedAndMaskedFilesOnly) {
    for (const char* f : {"MYBBS.QWK", "MYBBS.001", "MYBBS.01A", "README.TXT", "OMENAB.ZIP", "OTHER.QW",
                          "noext", ".hidden.qwk"})
        home.addFile(home.packets, f, 10, kT0);
    fs::create_directories(home.packets / "SUBDIR");
    // MYBBS.001 is taken for its numeric extension, while MYBBS.01A fails on the letter. OTHER.QW
    // passes although its extension has only two characters, and SUBDIR stays out because scan()
    // does not ask for directories.
    EXPECT_EQ(names(scan()),
              (std::vector<std::string>{"MYBBS.001", "MYBBS.QWK", "OMENAB.ZIP", "OTHER.QW"}));
}

TEST_F(PacketScanTest, EntriesCarryNameExtensionTimeAndSize) {
    // Two dots show where the name is split: at the last one, giving "A.B" and "QWK".
    home.addFile(home.packets, "A.B.QWK", 1234, kT0 + 5);
    const auto entries = scan();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "A.B");
    EXPECT_EQ(entries[0].extension, "QWK");
    EXPECT_EQ(entries[0].size, 1234u);
    EXPECT_EQ(entries[0].time, kT0 + 5);
    // 0 means that PACKETS.INF has no record for the file; real record numbers start at 1.
    EXPECT_EQ(entries[0].record, 0);
    EXPECT_FALSE(entries[0].isDirectory());
}

TEST_F(PacketScanTest, DirectoriesOnlyWhenAskedForAndAfterTheFiles) {
    home.addFile(home.packets, "MYBBS.QWK", 10, kT0);
    fs::create_directories(home.packets / "ARCHIVE");
    fs::create_directories(home.packets / "OLD.DIR");
    EXPECT_EQ(names(scan(false)), (std::vector<std::string>{"MYBBS.QWK"}));
    const auto entries = scan(true);
    // ".." leads the directories and is not split at its dots, so its extension stays empty.
    // "OLD.DIR" is split like a file name.
    ASSERT_EQ(names(entries), (std::vector<std::string>{"MYBBS.QWK", "..", "ARCHIVE", "OLD.DIR"}));
    EXPECT_EQ(entries[1].name, "..");
    EXPECT_EQ(entries[1].extension, "");
    EXPECT_EQ(entries[1].size, kDirectorySize);
    EXPECT_TRUE(entries[3].isDirectory());
    EXPECT_EQ(entries[3].name, "OLD");
    EXPECT_EQ(entries[3].extension, "DIR");
}

TEST_F(PacketScanTest, AMissingDirectoryYieldsNoEntries) {
    ScanSettings s = settings(home.root() / "NOWHERE");
    // Also covers a scan without a record file: the pointer may be null here.
    EXPECT_TRUE(scanPacketDirectory(s, nullptr).empty());
}

TEST_F(PacketScanTest, AtMost1024Entries) {
    // Six files more than the limit; the surplus is dropped and the scan still returns a list. The
    // files are empty, so a size of 0 does not keep a file out.
    for (int i = 0; i < 1030; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "P%04d.QWK", i);
        writeFile(home.packets / name, "");
    }
    EXPECT_EQ(scan().size(), 1024u);
}

TEST(PacketSort, ThreeOrdersFilesBeforeDirectories) {
    auto entry = [](const char* name, const char* ext, int64_t time, bool dir = false) {
        PacketEntry e;
        e.name = name;
        e.extension = ext;
        // The dot is added only when there is an extension, so a directory made here is "SUBDIR"
        // and not "SUBDIR.".
        e.file_name = std::string(name) + (*ext ? "." : "") + ext;
        e.time = time;
        e.size = dir ? kDirectorySize : 1;
        return e;
    };
    // The names differ in case and the directories have the newest times, so a sort that heeds
    // case or mixes directories with files by time gives a different order.
    const std::vector<PacketEntry> base = {
        entry("beta", "QWK", kT0 + 1 * kDay), entry("SUBDIR", "", kT0 + 9 * kDay, true),
        entry("ALPHA", "zip", kT0 + 2 * kDay), entry("Beta", "ZIP", kT0 + 3 * kDay),
        entry("alpha", "QWK", kT0 + 0 * kDay), entry("AAA", "", kT0 + 8 * kDay, true),
    };
    struct Case {
        uint8_t sort;
        std::vector<std::string> expected;
    };
    // Order 1 is newest first, 2 is by name and 3 by extension, the last two without regard to
    // case. Where the key is equal the newer entry leads: in order 3 the QWK files come as beta
    // (day 1), alpha (day 0). Directories follow the same order among themselves: by time SUBDIR
    // (day 9) precedes AAA (day 8), by name it follows.
    const Case cases[] = {
        {1, {"Beta.ZIP", "ALPHA.zip", "beta.QWK", "alpha.QWK", "SUBDIR", "AAA"}},
        {2, {"ALPHA.zip", "alpha.QWK", "Beta.ZIP", "beta.QWK", "AAA", "SUBDIR"}},
        {3, {"beta.QWK", "alpha.QWK", "Beta.ZIP", "ALPHA.zip", "SUBDIR", "AAA"}},
    };
    for (const Case& c : cases) {
        // The conversion to int makes the trace print a number; a uint8_t would be printed as a
        // character.
        SCOPED_TRACE(int{c.sort});
        // A fresh copy for each case, so that no order starts from the result of the one before.
        std::vector<PacketEntry> entries = base;
        sortPacketEntries(entries, c.sort);
        EXPECT_EQ(names(entries), c.expected);
    }
}

TEST_F(PacketScanTest, SortOrderOfTheSettingsIsUsed) {
    home.addFile(home.packets, "B.QWK", 1, kT0 + kDay);
    home.addFile(home.packets, "A.QWK", 1, kT0);
    // Never opened: the scan must list the files even when the record file gives it nothing.
    PacketsInf inf;
    ScanSettings s = settings(home.packets);
    s.sort = 1;
    EXPECT_EQ(names(scanPacketDirectory(s, &inf)), (std::vector<std::string>{"B.QWK", "A.QWK"}));
    s.sort = 2;
    EXPECT_EQ(names(scanPacketDirectory(s, &inf)), (std::vector<std::string>{"A.QWK", "B.QWK"}));
}

TEST_F(PacketScanTest, RecordsOfListedFilesAreKeptAndNumbered) {
    home.addFile(home.packets, "ONE.QWK", 100, kT0);
    home.addFile(home.packets, "TWO.QWK", 200, kT0);
    // The records stand in the opposite order to the sorted list, and one name is in lower case.
    // ONE.QWK must therefore get record 2, its place in the file and not in the list, and be
    // matched without regard to case.
    home.writeRecords({packetRecord("TWO.QWK", 200, 4, "TWO", 12, 3, 50, "second"),
                       packetRecord("one.qwk", 100, 4, "ONE", 7, 1, 100, "first")});
    const auto entries = scan();
    ASSERT_EQ(names(entries), (std::vector<std::string>{"ONE.QWK", "TWO.QWK"}));
    EXPECT_EQ(entries[0].record, 2);
    EXPECT_EQ(fieldText(entries[0].data.description), "first");
    EXPECT_EQ(entries[1].record, 1);
    EXPECT_EQ(int{entries[1].data.message_count}, 12);
    EXPECT_EQ(home.readRecords().size(), 2u);
}

TEST_F(PacketScanTest, ARecordWhoseFileIsGoneOrChangedSizeIsRemoved) {
    home.addFile(home.packets, "KEEP.QWK", 100, kT0);
    home.addFile(home.packets, "NEWER.QWK", 999, kT0);  // downloaded again: another size
    PacketRecord being_deleted = packetRecord("ZAP.QWK", 5);
    // An empty file name is the mark of a deleted record.
    being_deleted.file_name[0] = 0;
    // Three of the four records must go: one has no file, one says 500 bytes where the file has
    // 999, and one is marked. KEEP.QWK moves from record 4 to record 1, and its entry must carry
    // the new number.
    home.writeRecords({packetRecord("GONE.QWK", 100, 4, "GONE", 1), packetRecord("NEWER.QWK", 500, 4, "NEWER", 2),
                       being_deleted, packetRecord("KEEP.QWK", 100, 4, "KEEP", 3)});
    const auto entries = scan();
    const auto records = home.readRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(recordFileName(records[0]), "KEEP.QWK");
    ASSERT_EQ(names(entries), (std::vector<std::string>{"KEEP.QWK", "NEWER.QWK"}));
    EXPECT_EQ(entries[0].record, 1);  // renumbered after the removal
    EXPECT_EQ(int{entries[0].data.message_count}, 3);
    EXPECT_EQ(entries[1].record, 0);  // lost its statistics
}

TEST_F(PacketScanTest, BrowsingAnotherDirectoryNeverChangesTheDatabase) {
    const fs::path other = home.root() / "ELSEWHERE";
    home.addFile(other, "GONE.QWK", 1, kT0);
    // In the packet directory both records would be removed: GONE.QWK has another size than its
    // file and MISSING.QWK has no file.
    home.writeRecords({packetRecord("GONE.QWK", 100), packetRecord("MISSING.QWK", 7)});
    const std::string before = readFile(home.data / "PACKETS.INF");
    PacketsInf inf;
    ASSERT_TRUE(inf.open(home.data.string()));
    const auto entries = scanPacketDirectory(settings(other), &inf);
    // Closed before the comparison, so that a change made by the scan would be in the file by
    // then.
    inf.close();
    EXPECT_EQ(readFile(home.data / "PACKETS.INF"), before);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].record, 0);
}

TEST_F(PacketScanTest, TheMessagePacketsDirectoryIsRecognisedInAnotherSpelling) {
    home.writeRecords({packetRecord("GONE.QWK", 100)});
    PacketsInf inf;
    ASSERT_TRUE(inf.open(home.data.string()));
    ScanSettings s = settings(home.packets);
    s.browse_dir = home.packets.string() + "//";
    s.packet_dir = home.root().string() + "/packets";  // the same directory, other case
    scanPacketDirectory(s, &inf);
    inf.close();
    // The removal of the record is the proof: it happens only when the scan takes the browsed
    // directory for the packet directory.
    EXPECT_TRUE(home.readRecords().empty());
}

// Makes the record of a packet that is kept unpacked. The identifier is the name up to its first
// dot, "HIPPO" for "HIPPO.HP1", and a name without a dot is used whole. The number must occur in
// the index of that identifier for the packet to be listed.
PacketRecord keptRecord(const std::string& name, uint32_t size, uint16_t number, int64_t time) {
    PacketRecord r = packetRecord(name, size, 2, name.substr(0, name.find('.')), 40, 4, 25, "kept");
    r.kept_unpacked = 1;
    r.stored_number = number;
    r.file_time = static_cast<uint32_t>(time);
    return r;
}

TEST_F(PacketScanTest, KeptUnpackedPacketsAreListedFromTheirRecords) {
    home.addFile(home.packets, "REAL.QWK", 10, kT0);
    home.writeIndex("HIPPO", {indexRecord("HIPPO.IDX", "HIPPO.000", 3), indexRecord("HIPPO.MIX", "HIPPO.001", 3)});
    // No file HIPPO.HP1 exists in the packet directory, so the size, time and name of the entry
    // can come only from this record. Its number 3 is the one in the index.
    home.writeRecords({keptRecord("HIPPO.HP1", 4321, 3, kT0 + kDay)});
    const auto entries = scan();
    ASSERT_EQ(names(entries), (std::vector<std::string>{"HIPPO.HP1", "REAL.QWK"}));
    const PacketEntry& e = entries[0];
    EXPECT_TRUE(e.kept_unpacked);
    EXPECT_EQ(e.record, 1);
    EXPECT_EQ(e.size, 4321u);
    EXPECT_EQ(e.time, kT0 + kDay);
    EXPECT_EQ(e.name, "HIPPO");
    EXPECT_EQ(e.extension, "HP1");
    ASSERT_EQ(home.readRecords().size(), 1u);
    EXPECT_EQ(home.readRecords()[0].kept_unpacked, 1);

    // Listed in every browsed directory, with record number -1 there.
    PacketsInf inf;
    ASSERT_TRUE(inf.open(home.data.string()));
    const auto elsewhere = scanPacketDirectory(settings(home.root()), &inf);
    ASSERT_EQ(elsewhere.size(), 1u);
    EXPECT_EQ(elsewhere[0].record, kKeptUnpackedEntry);
    // The negative number leads to no record, so the entry itself must carry the statistics.
    EXPECT_EQ(int{elsewhere[0].data.message_count}, 40);
}

TEST_F(PacketScanTest, AKeptUnpackedPacketMissingFromItsIndexDisappears) {
    home.writeIndex("HIPPO", {indexRecord("HIPPO.IDX", "HIPPO.000", 3)});
    // Two ways to be missing: HIPPO has an index, but it holds number 3 and not 4; NOINDEX has no
    // index at all.
    home.writeRecords({keptRecord("HIPPO.HP1", 1, 4, kT0), keptRecord("NOINDEX.HP1", 1, 1, kT0)});
    EXPECT_TRUE(scan().empty());
    EXPECT_TRUE(home.readRecords().empty());
}

TEST_F(PacketScanTest, AKeptUnpackedRecordOfARealFileLosesItsFlag) {
    home.addFile(home.packets, "HIPPO.TU1", 77, kT0);
    home.writeRecords({keptRecord("HIPPO.TU1", 77, 3, kT0)});  // no index: only the real file is listed
    const auto entries = scan();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_FALSE(entries[0].kept_unpacked);
    EXPECT_EQ(entries[0].record, 1);
    ASSERT_EQ(home.readRecords().size(), 1u);
    // Only the flag is cleared. The record stays because name and size match the file, and its
    // message count of 40 survives.
    EXPECT_EQ(home.readRecords()[0].kept_unpacked, 0);
    EXPECT_EQ(int{home.readRecords()[0].message_count}, 40);
}

TEST_F(PacketScanTest, ARecordWithAnIdentifierLeadingElsewhereListsNothing) {
    // This is where the identifier "../EVIL" leads from the unpacked directory. The index is well
    // formed and holds number 1, the number the record asks for, so the list stays empty only if
    // the identifier is not followed.
    const fs::path outside = home.root() / "EVIL.___";
    const UnpackedIndexRecord r = indexRecord("EVIL.IDX", "EVIL.000", 1);
    writeFile(outside, std::string(reinterpret_cast<const char*>(&r), sizeof r));
    PacketRecord rec = keptRecord("EVIL.HP1", 1, 1, kT0);
    setFieldText(rec.identifier, "../EVIL");
    home.writeRecords({rec});
    EXPECT_TRUE(scan().empty());
}

TEST(PacketPaths, BrowsePathsAndParents) {
    EXPECT_EQ(browsePath("/a/b"), "/a/b/");
    EXPECT_EQ(browsePath("\\a\\b\\"), "/a/b/");
    EXPECT_EQ(browsePath("/a/b/../c/"), "/a/c/");
    EXPECT_EQ(parentDirectory("/a/b/"), "/a/");
    EXPECT_EQ(parentDirectory("/a/"), "/");
    // The root is its own parent, so going up from it stays there.
    EXPECT_EQ(parentDirectory("/"), "/");
    EXPECT_TRUE(sameDirectory("/A/b/", "/a/B"));
    EXPECT_FALSE(sameDirectory("/a/b/", "/a/c/"));
}

}  // namespace
}  // namespace quillon::packets
