/*
 * Drives the packet list with scripted keys and checks what deleting an entry does to the screen,
 * the directories, the record database and the index of unpacked packets. Each test queues its
 * keys first and then calls runPacketList, which works through them. Alt-J in a script calls the
 * shell handler, which the fixture uses as a camera: each press adds one screen to shots and one
 * attribute to grey, so the number of shots follows from the script. The last test calls the
 * naming functions directly, without a screen.
 */
#include "packets/packet_delete.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frame/config_record.h"
#include "packets/packet_list.h"
#include "packets/open_request.h"
#include "packets/packets_inf.h"
#include "packets/unpacked_index.h"
#include "platform/dos_files.h"
#include "support/packet_list_fixture.h"
#include "support/screen_fixture.h"
#include "support/test_paths.h"
#include "ui/screen.h"

namespace quillon::packets {
namespace {

namespace fs = std::filesystem;
using quillon::testing::indexRecord;
using quillon::testing::lineWith;
using quillon::testing::PacketListHome;
using quillon::testing::packetRecord;
using quillon::testing::screenAttributes;
using quillon::testing::screenText;
using quillon::testing::utcSeconds;
namespace scan = ui::scan;

// Sets up three kinds of entry: MYBBS.QWK with a record and a reply packet, OTHER.001 with no
// record, and HIPPO.TU1, which has no file in the packet directory and is listed from its record.
// Key scripts count on this order, so a new file or another sort setting moves the entry that a
// script deletes.
class PacketDeleteTest : public quillon::testing::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ui::screen().idle_enabled = false;
        quillon::testing::loadPacketListLanguage();
        ui::setShellHandler([this] {
            shots.push_back(screenText());
            grey.push_back(greyAttributes());
        });
        setOpenPacketHandler([this](PacketSelection&) { ++opened; });
        // Sorted by name: HIPPO.TU1 (kept unpacked), MYBBS.QWK, OTHER.001.
        frame::config().packet_sort = 2;
        home.addFile(home.packets, "MYBBS.QWK", 12345, utcSeconds(1996, 5, 14, 9, 30));
        home.addFile(home.packets, "OTHER.001", 999, utcSeconds(1996, 5, 10, 20, 5));
        home.addFile(home.replies, "MYBBS.REP", 10, utcSeconds(1996, 5, 14, 10, 0));
        for (const char* f : {"HIPPO.000", "HIPPO.001", "HIPPO.002"}) home.addFile(home.unpacked, f, 5, 0);
        // Stored packet 1 owns HIPPO.000 and HIPPO.001, through an IDX and a MIX entry, while
        // HIPPO.002 belongs to stored packet 2. The shared name lets a test see whether deletion
        // goes by stored number or by name alone.
        home.writeIndex("HIPPO", {indexRecord("HIPPO.IDX", "HIPPO.000", 1), indexRecord("HIPPO.IDX", "HIPPO.002", 2),
                                  indexRecord("HIPPO.MIX", "HIPPO.001", 1)});
        PacketRecord kept = packetRecord("HIPPO.TU1", 54321, 2, "HIPPO", 40, 4, 25, "Kept unpacked");
        kept.kept_unpacked = 1;
        kept.stored_number = 1;
        home.writeRecords({packetRecord("MYBBS.QWK", 12345, 4, "MYBBS", 120, 7, 45, "My favourite board"), kept});
    }
    // The handler captures the fixture, or a local of the test, so it must not outlive them.
    void TearDown() override { setOpenPacketHandler(nullptr); }

    // The attribute of the first cell of the "(none)" text, if shown.
    std::string greyAttributes() {
        // Finds the row by counting the line breaks before the text, starting from 1, so two
        // breaks mean row 3. The column is searched for in the screen cells, because the text
        // holds multi-byte characters and an offset in it is no column. The attribute returned is
        // that of the first '[' in the row, the check box bracket. An empty string means that the
        // text is not shown, "?" that the row has no bracket.
        const std::string text = screenText();
        const std::string line = lineWith(text, "(none)");
        if (line.empty()) return "";
        int row = 1;
        for (size_t at = text.find("(none)"), p = 0; (p = text.find('\n', p)) < at; ++p) ++row;
        for (int col = 1; col <= 80; ++col)
            if ((ui::cellAt(col, row) & 0xFF) == '[') return screenAttributes(row, col, col);
        return "?";
    }

    // Opens the database afresh and scans the directory again, so the result reflects what is on
    // disk and not what the list had in memory.
    std::vector<std::string> listedNames() {
        PacketsInf inf;
        inf.open(home.data.string());
        std::vector<std::string> out;
        for (const auto& e : scanPacketDirectory(scanSettingsFromConfig(home.packets.string()), &inf))
            out.push_back(e.file_name);
        return out;
    }

    PacketListHome home;
    std::vector<std::string> shots, grey;
    int opened = 0;
};

TEST_F(PacketDeleteTest, ThePacketAndItsReplyPacket) {
    // MYBBS.QWK is the second entry.
    con().extended(scan::kDown).extended(scan::kDelete).extended(scan::kAltJ).type("r").extended(scan::kAltJ)
        .type("\r").extended(scan::kAltJ).type("\x1b");
    runPacketList("");
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_NE(shots[0].find(" Delete packet "), std::string::npos) << shots[0];
    EXPECT_NE(lineWith(shots[0], "Packet:").find("[\u221A] Packet: MYBBS.QWK"), std::string::npos) << shots[0];
    EXPECT_NE(lineWith(shots[0], "Reply packet:").find("[ ] Reply packet: MYBBS.REP"), std::string::npos);
    EXPECT_NE(lineWith(shots[1], "Reply packet:").find("[\u221A] Reply packet: MYBBS.REP"), std::string::npos);
    EXPECT_FALSE(fs::exists(home.packets / "MYBBS.QWK"));
    EXPECT_FALSE(fs::exists(home.replies / "MYBBS.REP"));
    // Rescanned: MYBBS.QWK is gone from the list and from the database.
    EXPECT_EQ(shots[2].find("MYBBS"), std::string::npos);
    EXPECT_NE(shots[2].find("OTHER"), std::string::npos);
    ASSERT_EQ(home.readRecords().size(), 1u);
    EXPECT_EQ(recordFileName(home.readRecords()[0]), "HIPPO.TU1");
    // The Enter that confirms the dialog must not reach the list, where it would open a packet.
    EXPECT_EQ(opened, 0);
}

TEST_F(PacketDeleteTest, WithoutARecordThereIsNoReplyPacketToOffer) {
    // OTHER.001, third entry: "r" cannot check the greyed box, "p"
    // unchecks the packet: nothing happens.
    con().extended(scan::kEnd).extended(scan::kDelete).type("r").extended(scan::kAltJ).type("p").type("\r")
        .type("\x1b");
    runPacketList("");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_NE(lineWith(shots[0], "Reply packet:").find("[ ] Reply packet: (none)"), std::string::npos) << shots[0];
    EXPECT_EQ(grey[0], "2C");  // slot 44
    EXPECT_TRUE(fs::exists(home.packets / "OTHER.001"));
    EXPECT_EQ(listedNames().size(), 3u);
}

TEST_F(PacketDeleteTest, EscapeCancels) {
    // The first Escape closes the dialog and the second the list. Both boxes are checked by then,
    // so files that survive show that nothing is deleted before Enter.
    con().extended(scan::kDown).extended(scan::kDelete).type("r").type("\x1b").type("\x1b");
    runPacketList("");
    EXPECT_TRUE(fs::exists(home.packets / "MYBBS.QWK"));
    EXPECT_TRUE(fs::exists(home.replies / "MYBBS.REP"));
}

TEST_F(PacketDeleteTest, OnlyTheReplyPacket) {
    // "p" takes the packet's check away and "r" sets the reply's. The entry stays listed, but its
    // line must change from Yes to No, which needs fresh data after the deletion.
    con().extended(scan::kDown).extended(scan::kDelete).type("p").type("r").type("\r").extended(scan::kAltJ)
        .type("\x1b");
    runPacketList("");
    EXPECT_TRUE(fs::exists(home.packets / "MYBBS.QWK"));
    EXPECT_FALSE(fs::exists(home.replies / "MYBBS.REP"));
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(lineWith(shots[0], "MYBBS").find("Yes"), std::string::npos);
    EXPECT_NE(lineWith(shots[0], "MYBBS").find("No "), std::string::npos) << shots[0];
}

TEST_F(PacketDeleteTest, AKeptUnpackedPacketLosesItsStoredFiles) {
    // HIPPO.TU1 is the first entry, so no cursor key is needed. Both files of stored packet 1 go,
    // along with their index entries and the record, while stored packet 2 keeps its file and
    // entry.
    con().extended(scan::kDelete).type("\r").extended(scan::kAltJ).type("\x1b");
    runPacketList("");
    EXPECT_FALSE(fs::exists(home.unpacked / "HIPPO.000"));
    EXPECT_FALSE(fs::exists(home.unpacked / "HIPPO.001"));
    EXPECT_TRUE(fs::exists(home.unpacked / "HIPPO.002"));  // another stored packet
    auto index = readUnpackedIndex(home.unpacked.string(), "HIPPO");
    ASSERT_TRUE(index);
    ASSERT_EQ(index->size(), 1u);
    EXPECT_EQ(int{(*index)[0].stored_number}, 2);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].find("HIPPO"), std::string::npos);
    ASSERT_EQ(home.readRecords().size(), 1u);
    EXPECT_EQ(recordFileName(home.readRecords()[0]), "MYBBS.QWK");
}

TEST_F(PacketDeleteTest, DelOnADirectoryDoesNothing) {
    fs::create_directories(home.packets / "ZZZ");
    frame::config().packet_flags |= frame::PF_SHOW_DIRECTORIES;
    // The directory sorts last, so End reaches it. The shot is taken where the dialog would be
    // open, and the same Escape then leaves the list.
    con().extended(scan::kEnd).extended(scan::kDelete).extended(scan::kAltJ).type("\x1b");
    runPacketList("");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].find("Delete packet"), std::string::npos);
    EXPECT_TRUE(fs::exists(home.packets / "ZZZ"));
}

TEST_F(PacketDeleteTest, TheViewKeepsItsPlace) {
    for (int i = 0; i < 30; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "P%02d.QWK", i);
        home.addFile(home.packets, name, 1, 0);
    }
    // By name: HIPPO, MYBBS, OTHER, P00 .. P29; 33 entries, 17 on screen.
    // End shows P13 .. P29 with the bar on P29. Deleting P29 moves the
    // first visible entry up by one: P12 .. P28, the bar on P28.
    con().extended(scan::kEnd).extended(scan::kDelete).type("\r").extended(scan::kAltJ).type("\r");
    PacketSelection chosen;
    // Replaces the counting handler to learn which entry the last Enter opens, which shows where
    // the bar really is.
    setOpenPacketHandler([&](PacketSelection& s) { chosen = s; });
    runPacketList("");
    ASSERT_EQ(shots.size(), 1u);
    // The first row whose name starts with P must be the P12 row, which proves that P12 is the
    // topmost visible entry and not merely on screen.
    EXPECT_EQ(lineWith(shots[0], "\u2502 P"), lineWith(shots[0], "\u2502 P12 ")) << shots[0];
    EXPECT_NE(lineWith(shots[0], "\u2502 P28 "), "");
    EXPECT_EQ(lineWith(shots[0], "\u2502 P29 "), "");
    EXPECT_EQ(chosen.file_name, "P28.QWK");
    EXPECT_FALSE(fs::exists(home.packets / "P29.QWK"));
}

TEST_F(PacketDeleteTest, DeletingTheLastPacketEndsTheList) {
    fs::remove(home.packets / "MYBBS.QWK");
    fs::remove(home.packets / "OTHER.001");
    // Without its record HIPPO.TU1 is no longer listed, so LAST.QWK is the single entry left.
    home.writeRecords({});
    quillon::testing::RecordingConsole& rec = quillon::testing::resetRecordingScreen();
    // Set again because the screen has just been reset.
    ui::screen().idle_enabled = false;
    home.addFile(home.packets, "LAST.QWK", 1, 0);
    // No Escape is queued: once the last entry is gone the list has to end by itself. The message
    // is looked for in the console's own shots, not in the fixture's, as no Alt-J is pressed.
    rec.extended(scan::kDelete).type("\r").pause(5000);
    runPacketList("");
    EXPECT_FALSE(fs::exists(home.packets / "LAST.QWK"));
    bool seen = false;
    for (const auto& s : rec.shots) seen |= s.find("No packets found") != std::string::npos;
    EXPECT_TRUE(seen);
}

TEST(PacketDeletion, NamesAndOffers) {
    PacketListHome home;
    home.addFile(home.replies, "MYBBS.REP", 1, 0);
    PacketEntry plain;
    plain.file_name = "PLAIN.001";
    EXPECT_EQ(deletionFileName(plain), "PLAIN.001");
    EXPECT_EQ(deletableReplyPacket(plain, home.replies.string()), "");
    PacketEntry known = plain;
    // Once the entry has a record, the name comes from the record's data and not from file_name,
    // and the reply packet is the record's id with .REP added, offered here because that file
    // exists.
    known.record = 3;
    known.data = packetRecord("Known.QWK", 1, 4, "MYBBS");
    EXPECT_EQ(deletionFileName(known), "Known.QWK");
    EXPECT_EQ(deletableReplyPacket(known, home.replies.string()), "MYBBS.REP");
    // An id with path parts gets no offer, even when written as a way from DATA to another
    // directory, so a deletion stays within the reply directory.
    known.data = packetRecord("Known.QWK", 1, 4, "../REPLIES/MYBBS");
    EXPECT_EQ(deletableReplyPacket(known, (home.root() / "DATA").string()), "");
}

}  // namespace
}  // namespace quillon::packets
