/*
 * Drives the packet list from the outside: a test builds a home directory with packets, index and
 * records, queues keys on a scripted console, and calls runPacketList, which returns only once the
 * list is done. The keys therefore go in first, and the results are read afterwards from what the
 * handlers stored: screen pictures, the number of openings and the selection passed on. An empty
 * argument shows the list; a file name opens that packet directly. The tests also cover the
 * database behind the rows, the exit status, paging, text helpers and the main menu wiring.
 */
#include "app/wiring.h"
#include "packets/packet_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frame/config_record.h"
#include "frame/frame_state.h"
#include "frame/language_file.h"
#include "frame/main_menu.h"
#include "packets/open_request.h"
#include "packets/packets_inf.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"
#include "support/packet_list_fixture.h"
#include "support/screen_fixture.h"
#include "support/test_paths.h"
#include "ui/screen.h"

namespace quillon::packets {
namespace {

namespace fs = std::filesystem;
using quillon::testing::dumpLines;
using quillon::testing::indexRecord;
using quillon::testing::PacketListHome;
using quillon::testing::packetRecord;
using quillon::testing::screenAttributes;
using quillon::testing::screenRows;
using quillon::testing::screenText;
using quillon::testing::utcSeconds;
using quillon::testing::writeFile;
namespace scan = ui::scan;

// Fixture that replaces the two ways out of the list: opening a packet only counts and copies the
// selection, and the shell key only takes a picture. The handlers are program-wide, so a test that
// needs others installs them over these.
class PacketListTest : public quillon::testing::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // Idle handling is switched off so that it cannot interfere with the scripted keys and the
        // pictures compared.
        ui::screen().idle_enabled = false;
        quillon::testing::loadPacketListLanguage();
        // The selection arrives by reference, so it is copied; the tests look at it after
        // runPacketList has returned.
        setOpenPacketHandler([this](PacketSelection& s) {
            ++opened;
            chosen = s;
        });
        // Alt-J in the list runs the shell handler. A test queues Alt-J at each point where it
        // wants a picture of the list in mid-run, and shots then holds one picture per Alt-J, in
        // order.
        ui::setShellHandler([this] { shots.push_back(screenText()); });
    }
    // The handler holds a pointer to this fixture, which is gone after the test, so it must not
    // stay installed.
    void TearDown() override { setOpenPacketHandler(nullptr); }

    // Three packets and a directory: a QWK packet with its record and a
    // waiting reply packet, a numbered packet without a record, and a
    // kept-unpacked Hippo packet.
    void standardHome() {
        // Size 12345 here must equal the size in the record written below; a record with another
        // size is not taken for the file, and the row would show dashes.
        home.addFile(home.packets, "MYBBS.QWK", 12345, utcSeconds(1996, 5, 14, 9, 30));
        home.addFile(home.packets, "OTHER.001", 999, utcSeconds(1996, 5, 10, 20, 5));
        home.addFile(home.replies, "MYBBS.REP", 10, utcSeconds(1996, 5, 14, 10, 0));
        // No file HIPPO.TU1 is created anywhere: its row comes from the database record, whose
        // kept_unpacked flag is set and whose stored number is 1, as in this index entry.
        home.writeIndex("HIPPO", {indexRecord("HIPPO.IDX", "HIPPO.000", 1)});
        PacketRecord kept = packetRecord("HIPPO.TU1", 54321, 2, "HIPPO", 40, 4, 25, "Kept unpacked");
        kept.kept_unpacked = 1;
        kept.stored_number = 1;
        kept.file_time = static_cast<uint32_t>(utcSeconds(1996, 5, 12, 23, 59));
        home.writeRecords({packetRecord("MYBBS.QWK", 12345, 4, "MYBBS", 120, 7, 45, "My favourite board"), kept});
        fs::create_directories(home.packets / "ARCHIVE");
        // Directory times are set after the entries are made, because creating something in a
        // directory changes its time. The root's time below is what the ".." row shows while the
        // list stands in the packets directory: 31 Dec 95 00:00.
        platform::setFileTime((home.packets / "ARCHIVE").string(), utcSeconds(1996, 1, 2, 3, 4));
        platform::setFileTime(home.root().string(), utcSeconds(1995, 12, 31, 0, 0));
        // Without this flag the ARCHIVE and ".." rows are not to be counted on; the other flags
        // keep their values.
        frame::config().packet_flags |= frame::PF_SHOW_DIRECTORIES;
    }

    PacketListHome home;
    // Openings since the last reset. Tests that run the list more than once set it back to 0
    // themselves.
    int opened = 0;
    PacketSelection chosen;
    std::vector<std::string> shots;
};

// The shipped header over the columns: "Reply" stands over the Yes/No
// column and leaves a blank before the frame.
TEST_F(PacketListTest, ShippedHeaderFitsInsideTheFrame) {
    standardHome();
    // Replaces the test texts loaded in SetUp, because the header under test is the one in the
    // built LANGUAGE.DAT. Its spacing differs from the header the other tests compare with.
    ASSERT_EQ(frame::loadLanguageFile((quillon::testing::dataBuildDir() / "LANGUAGE.DAT").string()),
              frame::LanguageLoad::Loaded);
    con().extended(scan::kAltJ).type("\x1b");
    runPacketList("");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(dumpLines(shots[0], 4, 6),
              "  │ Name     Ext   Date                  Size    Msgs  Pers Read  Type Reply │\n"
              "  ├──────────────────────────────────────────────────────────────────────────┤\n"
              "  │ MYBBS    QWK   14 May 96  09:30     12345 │   120     7  45%  QWK   Yes  │\n");
}

TEST_F(PacketListTest, ColumnsAndDescriptionLine) {
    standardHome();
    std::vector<std::string> attrs;
    // Takes the place of the fixture's handler to store the colours with the text: two hex digits
    // per cell, columns 4 to 77, so 74 cells for each of rows 6 to 8.
    ui::setShellHandler([&] {
        shots.push_back(screenText());
        std::string a;
        for (int row = 6; row <= 8; ++row) a += screenAttributes(row, 4, 77) + "\n";
        attrs.push_back(a);
    });
    // Three pictures with the bar on MYBBS, HIPPO and OTHER in turn. The last has no record, so
    // its description line must be empty again, with nothing left of "Kept unpacked".
    con().extended(scan::kAltJ).extended(scan::kDown).extended(scan::kAltJ).extended(scan::kDown)
        .extended(scan::kAltJ).type("\x1b");
    const std::string before = screenText();
    runPacketList("");
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_EQ(dumpLines(shots[0], 3, 25), R"(  ┌────────────────────────────── Mail packets ──────────────────────────────┐
  │ Name     Ext   Date/time           Size   Msgs  Pers  Read  Type  Reply  │
  ├──────────────────────────────────────────────────────────────────────────┤
  │ MYBBS    QWK   14 May 96  09:30     12345 │   120     7  45%  QWK   Yes  │
  │ HIPPO    TU1   12 May 96  23:59     54321 │    40     4  25%  Hippo No   │
  │ OTHER    001   10 May 96  20:05       999 │ ───── ───── ────  ───── ──── │
  │ ARCHIVE        02 Jan 96  03:04     <DIR> │ ───── ───── ────  ───── ──── │
  │ ..             31 Dec 95  00:00     <DIR> │ ───── ───── ────  ───── ──── │
  │                                                                          │
  │                                                                          │
  │                                                                          │
  │                                                                          │
  │                                                                          │
  │                                                                          │
  │                                                                          │
  │                                                                          │
  │                                                                          │
  │                                                                          │
  │                                                                          │
  │                                                                          │
  └──────────────────────────────────────────────────────────────────────────┘

 My favourite board
)");
    EXPECT_EQ(dumpLines(shots[1], 25, 25), " Kept unpacked\n");
    EXPECT_EQ(dumpLines(shots[2], 25, 25), "\n");
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(screenText(), before);  // Escape puts the screen back

    // Slot n draws with attribute n here: bar 28 (0x1C) over columns 4-77;
    // rows in 18 (0x12), kept-unpacked rows in 19 (0x13); time 20, size
    // 21, dashes 22, statistics 23-27, the rule 15.
    auto run = [](const std::string& a, int from, int to) {
        std::string out;
        for (int c = from; c <= to; ++c) out += a;
        return out;
    };
    // Columns that belong to no field keep the row's base colour, such as 46 and 48 on either side
    // of the rule at 47. The runs must add up to 74 cells, or the comparison shifts.
    auto record_row = [&](const std::string& base) {
        return run(base, 4, 19) + run("14", 20, 35) + run("15", 36, 45) + base + "0F" + base + run("17", 49, 53) +
               base + run("18", 55, 59) + base + run("19", 61, 64) + run(base, 65, 66) + run("1A", 67, 71) + base +
               run("1B", 73, 75) + run(base, 76, 77);
    };
    // A row without a record has one colour from 49 to 76, blanks between the dashes included;
    // just column 77 falls back to the row's own.
    const std::string plain_row =
        run("12", 4, 19) + run("14", 20, 35) + run("15", 36, 45) + "12" + "0F" + "12" + run("16", 49, 76) + "12";
    // The bar covers its whole row, the rule too, and hides the column colours. Once it has moved
    // on, MYBBS in attrs[2] gets all its column colours back.
    EXPECT_EQ(attrs[0], run("1C", 4, 77) + "\n" + record_row("13") + "\n" + plain_row + "\n");
    EXPECT_EQ(attrs[2], record_row("12") + "\n" + record_row("13") + "\n" + run("1C", 4, 77) + "\n");
}

TEST_F(PacketListTest, EnterOnAFileOpensItWithItsRecord) {
    standardHome();
    con().type("\r");
    runPacketList("");
    ASSERT_EQ(opened, 1);
    EXPECT_EQ(chosen.file_name, "MYBBS.QWK");
    EXPECT_EQ(identifierFromFileName(chosen.file_name), "MYBBS");
    EXPECT_EQ(chosen.browse_dir, home.packets.string() + "/");
    EXPECT_FALSE(chosen.restart);
    // The braces copy the packed field into a plain int, since the test macro takes its arguments
    // by reference.
    EXPECT_EQ(int{chosen.record.message_count}, 120);
    EXPECT_EQ(fieldText(chosen.record.description), "My favourite board");

    opened = 0;
    // The rows are MYBBS, HIPPO, OTHER, ARCHIVE and "..". End goes to "..", and two steps up pass
    // ARCHIVE and stop on OTHER.
    con().extended(scan::kEnd).extended(scan::kUp).extended(scan::kUp).type("\r");
    runPacketList("");
    ASSERT_EQ(opened, 1);
    EXPECT_EQ(chosen.file_name, "OTHER.001");
    EXPECT_EQ(recordFileName(chosen.record), "");  // no record: all zero
    EXPECT_EQ(int{chosen.record.family}, 0);

    opened = 0;
    con().extended(scan::kDown).type("\r");
    runPacketList("");
    ASSERT_EQ(opened, 1);
    EXPECT_EQ(chosen.file_name, "HIPPO.TU1");
    EXPECT_EQ(int{chosen.record.kept_unpacked}, 1);
    EXPECT_EQ(int{chosen.record.stored_number}, 1);
}

TEST_F(PacketListTest, DirectoriesAreEnteredAndLeft) {
    standardHome();
    home.addFile(home.packets / "ARCHIVE", "OLDBBS.QWK", 77, utcSeconds(1995, 3, 3, 3, 3));
    // Inside ARCHIVE the ".." row shows the time of the packets directory. It is set last, because
    // standardHome has just added files there.
    platform::setFileTime(home.packets.string(), utcSeconds(1995, 12, 31, 0, 0));
    // Into ARCHIVE (fourth entry), then ".." (its third entry) back up,
    // then ".." again to the home directory, and Escape.
    con().extended(scan::kDown).extended(scan::kDown).extended(scan::kDown).type("\r")
        .extended(scan::kAltJ).extended(scan::kDown).extended(scan::kDown).type("\r").extended(scan::kAltJ)
        .extended(scan::kDown).extended(scan::kDown).extended(scan::kDown).extended(scan::kDown).type("\r")
        .extended(scan::kAltJ).type("\x1b");
    runPacketList("");
    ASSERT_EQ(shots.size(), 3u);
    // HIPPO stands first here too, and again in the home directory: it is listed from its record,
    // not from the directory being browsed.
    EXPECT_EQ(dumpLines(shots[0], 6, 8),
              "  \u2502 HIPPO    TU1   12 May 96  23:59     54321 \u2502    40     4  25%  Hippo No   \u2502\n"
              "  \u2502 OLDBBS   QWK   03 Mar 95  03:03        77 \u2502 "
              "\u2500\u2500\u2500\u2500\u2500 \u2500\u2500\u2500\u2500\u2500 \u2500\u2500\u2500\u2500  "
              "\u2500\u2500\u2500\u2500\u2500 \u2500\u2500\u2500\u2500 \u2502\n"
              "  \u2502 ..             31 Dec 95  00:00     <DIR> \u2502 "
              "\u2500\u2500\u2500\u2500\u2500 \u2500\u2500\u2500\u2500\u2500 \u2500\u2500\u2500\u2500  "
              "\u2500\u2500\u2500\u2500\u2500 \u2500\u2500\u2500\u2500 \u2502\n");
    EXPECT_NE(dumpLines(shots[1], 6, 6).find("MYBBS"), std::string::npos);
    // The home directory: the kept-unpacked packet, then its directories.
    EXPECT_EQ(dumpLines(shots[2], 6, 8).substr(0, 11), "  \u2502 HIPPO");
    // The blanks after the name reach past the extension column, so this finds a row named PACKETS
    // without an extension.
    EXPECT_NE(dumpLines(shots[2], 6, 20).find("PACKETS        "), std::string::npos) << shots[2];
    EXPECT_EQ(opened, 0);
    // Browsing ARCHIVE left the database alone: the kept-unpacked packet's
    // record is still there and MYBBS.QWK's too.
    EXPECT_EQ(home.readRecords().size(), 2u);
}

TEST_F(PacketListTest, AnEmptyListSaysSoAndReturns) {
    // A new console takes the place of the one from SetUp, so idle handling is switched off again.
    // This console also keeps the screens shown while waiting, where a message that is gone by the
    // end can still be found.
    quillon::testing::RecordingConsole& rec = quillon::testing::resetRecordingScreen();
    ui::screen().idle_enabled = false;
    // No key is queued, only 5000 ms of waiting, so the list has to leave by itself. The message
    // must stay for at least 2000 ms of the console's clock.
    rec.pause(5000);
    runPacketList("");
    bool seen = false;
    for (const auto& shot : rec.shots) seen |= shot.find("No packets found") != std::string::npos;
    EXPECT_TRUE(seen);
    EXPECT_GE(rec.monotonicMs(), 2000);
    // 25 empty rows: the message is wiped off before the return.
    EXPECT_EQ(screenText(), std::string(25, '\n'));
    EXPECT_TRUE(fs::exists(home.data / "PACKETS.INF"));  // created on entry
}

TEST_F(PacketListTest, ACommandLinePacketIsOpenedWithoutAList) {
    home.addFile(home.packets, "MYBBS.QWK", 10, utcSeconds(1996, 5, 14, 9, 30));
    runPacketList("MYBBS.QWK");
    ASSERT_EQ(opened, 1);
    EXPECT_EQ(chosen.file_name, "MYBBS.QWK");
    EXPECT_EQ(identifierFromFileName(chosen.file_name), "MYBBS");
    // A bare name on the command line is looked for in the packets directory, and the selection
    // carries that directory with its closing slash.
    EXPECT_EQ(chosen.browse_dir, home.packets.string() + "/");
    EXPECT_EQ(recordFileName(chosen.record), "");
    EXPECT_TRUE(shots.empty());
}

TEST_F(PacketListTest, ACommandLinePacketKeepsTheRecordTheListWouldShow) {
    standardHome();
    // The file has 77 bytes and its record below says 76, so the record describes some other
    // packet of that name and must not be used.
    home.addFile(home.packets, "CHANGED.QWK", 77, utcSeconds(1996, 5, 14, 9, 30));
    // The standard records are read back and extended, because writing only the new one would lose
    // those of MYBBS and HIPPO.
    std::vector<PacketRecord> records = home.readRecords();
    records.push_back(packetRecord("CHANGED.QWK", 76, 4, "CHANGED", 5, 1, 0, "Another size now"));
    home.writeRecords(records);
    struct Case {
        const char* name;
        const char* description;  // "" for an all-zero record
        uint16_t messages;
    };
    const Case cases[] = {
        {"mybbs.qwk", "My favourite board", 120},  // any case
        {"HIPPO.TU1", "Kept unpacked", 40},        // listed from its record
        {"OTHER.001", "", 0},                      // no record
        {"CHANGED.QWK", "", 0},                    // the record of another download
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opened = 0;
        runPacketList(c.name);
        ASSERT_EQ(opened, 1);
        EXPECT_EQ(fieldText(chosen.record.description), c.description);
        const uint16_t messages = chosen.record.message_count;  // a packed field
        EXPECT_EQ(messages, c.messages);
        // A count of 0 stands for "no record" in this table; each record a case expects to get has
        // messages.
        if (c.messages == 0) {
            EXPECT_EQ(recordFileName(chosen.record), "");
        }
    }
    runPacketList("HIPPO.TU1");
    const uint16_t stored_number = chosen.record.stored_number;
    EXPECT_EQ(chosen.record.kept_unpacked, 1);
    EXPECT_EQ(stored_number, 1);
}

TEST_F(PacketListTest, ACommandLinePacketThatDoesNotOpenMakesTheExitStatus) {
    home.addFile(home.packets, "MYBBS.QWK", 10, utcSeconds(1996, 5, 14, 9, 30));
    for (bool opens : {true, false}) {
        SCOPED_TRACE(opens);
        // The status is kept program-wide, so each round starts from 0; a 1 left by an earlier
        // failure would hide the result.
        frame::frameState().exit_status = 0;
        setOpenPacketHandler([&](PacketSelection& s) { s.opened = opens; });
        runPacketList("MYBBS.QWK");
        EXPECT_EQ(frame::frameState().exit_status, opens ? 0 : 1);
        // A packet from the list is no command of the program's.
        frame::frameState().exit_status = 0;
        setOpenPacketHandler([&](PacketSelection& s) { s.opened = false; });
        // Enter picks MYBBS.QWK, whose opening fails, and Escape is there to leave the list
        // afterwards. The status must remain 0, unlike for the same failure from the command line.
        quillon::testing::resetRecordingScreen().type("\r").type("\x1b");
        runPacketList("");
        EXPECT_EQ(frame::frameState().exit_status, 0);
    }
}

TEST_F(PacketListTest, PagingMovesByTheScreenHeight) {
    for (int i = 0; i < 40; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "P%02d.QWK", i);
        home.addFile(home.packets, name, 1, utcSeconds(1996, 1, 1, 0, 0));
    }
    // All 40 files have the same size and time, so only the names tell them apart. The cases count
    // on the order P00 to P39 that this setting gives.
    frame::config().packet_sort = 2;
    struct Case {
        std::vector<uint8_t> keys;
        const char* top;     // the first entry on screen
        const char* chosen;  // the entry under the bar
    };
    // Rows 6 to 22 show 17 entries. A page is 16, so one entry stays in view: from P16 on the last
    // row, PgDn puts P16 on top and P32 under the bar. End gives 39 - 16 = 23 as the top. Up on
    // the first entry stays there, so Up, Down, Down ends on P02.
    const Case cases[] = {
        {{scan::kPgDn}, "P00", "P16.QWK"},                        // to the last row
        {{scan::kPgDn, scan::kPgDn}, "P16", "P32.QWK"},           // a page on: 16 entries
        {{scan::kEnd}, "P23", "P39.QWK"},
        {{scan::kEnd, scan::kPgUp}, "P23", "P23.QWK"},
        {{scan::kEnd, scan::kPgUp, scan::kPgUp}, "P07", "P07.QWK"},
        {{scan::kEnd, scan::kHome}, "P00", "P00.QWK"},
        {{scan::kUp, scan::kDown, scan::kDown}, "P00", "P02.QWK"},
        {{scan::kPgDn, scan::kDown}, "P01", "P17.QWK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        shots.clear();
        for (uint8_t k : c.keys) con().extended(k);
        // Alt-J records which entry is on top, then Enter hands over the one under the bar;
        // together they check both scrolling and bar. Each run starts at P00 again, whatever the
        // last one chose.
        con().extended(scan::kAltJ).type("\r");
        runPacketList("");
        ASSERT_EQ(shots.size(), 1u);
        // Nine bytes, not characters: two blanks, three for the frame character in UTF-8, one
        // blank and the three of the name.
        EXPECT_EQ(dumpLines(shots[0], 6, 6).substr(0, 9), std::string("  \u2502 ") + c.top);
        EXPECT_EQ(chosen.file_name, c.chosen);
    }
}

TEST_F(PacketListTest, WithoutADatabaseEveryEntryShowsTheDashes) {
    standardHome();
    // A Data files directory that does not exist: "PACKETS.INF" can be
    // neither opened nor created.
    setFieldText(frame::config().data_dir, (home.root() / "NODATA" / "").string());
    con().extended(scan::kAltJ).type("\r");
    runPacketList("");
    ASSERT_EQ(shots.size(), 1u);
    const std::string dashes =
        "\u2500\u2500\u2500\u2500\u2500 \u2500\u2500\u2500\u2500\u2500 \u2500\u2500\u2500\u2500  "
        "\u2500\u2500\u2500\u2500\u2500 \u2500\u2500\u2500\u2500";
    // OTHER moves up to the second row: HIPPO is known only from the database and drops out, while
    // MYBBS is still found as a file but loses its statistics.
    EXPECT_EQ(dumpLines(shots[0], 6, 7),
              "  \u2502 MYBBS    QWK   14 May 96  09:30     12345 \u2502 " + dashes + " \u2502\n"
              "  \u2502 OTHER    001   10 May 96  20:05       999 \u2502 " + dashes + " \u2502\n");
    EXPECT_EQ(dumpLines(shots[0], 25, 25), "\n");
    ASSERT_EQ(opened, 1);
    EXPECT_EQ(recordFileName(chosen.record), "");
    // A missing data directory is not created on the way.
    EXPECT_FALSE(fs::exists(home.root() / "NODATA"));
}

TEST_F(PacketListTest, IdentifiersAreCutToEightCharacters) {
    // The extension goes first, at the last dot, then the rest is cut: LONGNAMEDPACKET becomes
    // LONGNAME, and A.B keeps its inner dot.
    EXPECT_EQ(identifierFromFileName("LONGNAMEDPACKET.QWK"), "LONGNAME");
    EXPECT_EQ(identifierFromFileName("A.B.QWK"), "A.B");
    EXPECT_EQ(identifierFromFileName("NODOT"), "NODOT");
}

TEST_F(PacketListTest, TimesUseTheLanguageFilesMonths) {
    // Day, hour and minute are padded to two digits and the year is cut to its last two, so 2004
    // gives "04" and the column keeps its width.
    EXPECT_EQ(packetTimeText(utcSeconds(2004, 12, 1, 7, 8)), "01 Dec 04  07:08");
    EXPECT_EQ(packetTimeText(utcSeconds(1999, 2, 28, 23, 59)), "28 Feb 99  23:59");
}

TEST_F(PacketListTest, TheWiredMainMenuEntriesLeadToThePacketList) {
    // Emptied first, so that the two checks below can only succeed if wireProgram filled the
    // entries. They are emptied again at the end, since they outlive the test.
    frame::mainMenuActions() = {};
    // The packet list's choice is counted here, not opened.
    const PacketListHandlers counting = packetListHandlers();
    app::wireProgram();
    packetListHandlers() = counting;
    EXPECT_TRUE(static_cast<bool>(frame::mainMenuActions().packet_list));
    EXPECT_TRUE(static_cast<bool>(frame::mainMenuActions().packet_information));
    home.addFile(home.packets, "MYBBS.QWK", 10, 0);
    frame::mainMenuActions().packet_list("MYBBS.QWK");
    EXPECT_EQ(opened, 1);
    frame::mainMenuActions() = {};
}

}  // namespace
}  // namespace quillon::packets
