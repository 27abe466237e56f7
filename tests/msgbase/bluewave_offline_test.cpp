// The Blue Wave offline configuration files: the 678-byte record and its
// area records (".PDQ"), the text (".OLC") for a set of area changes, both
// read back, and what files cut short or with overlong lines give.

#include "msgbase/bluewave_offline.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "msgbase/bluewave_packet.h"
#include "msgbase/open_packet.h"
#include "platform/fixed_text.h"
#include "support/bluewave_builder.h"
#include "support/test_paths.h"

namespace quillon::msgbase {
namespace {

namespace fs = std::filesystem;
using testing::BlueWaveBuilder;
using testing::MessageBaseState;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// The two values differ in bit 0x0001 alone, which marks an area as being scanned already. That
// decides whether a listed area needs a mark at all.
constexpr uint16_t kScanned = 0x0001 | 0x0008 | 0x0020;
constexpr uint16_t kNotScanned = 0x0008 | 0x0020;

// The form in which the packet and the record file keep a password: each character plus 10, so 'S'
// (83) becomes ']' (93).
std::string stored(const std::string& plain) {
    std::string s = plain;
    for (char& c : s) c = char(c + 10);
    return s;
}

// Bytes of a field at its offset in a block of zeros.
void put(std::string& bytes, size_t offset, const std::string& text) { bytes.replace(offset, text.size(), text); }

// Sets up a packet with four areas, two scanned and two not, and a header with door settings.
// Tests may alter b until they call open(), which writes the packet; after that the pending area
// changes are in changes and the files under test in replies.
class BlueWaveOfflineTest : public ::testing::Test {
protected:
    MessageBaseState state;
    // Declared before replies, which is built from it.
    TempDir dir;
    BlueWaveBuilder b{"TESTBBS"};
    fs::path replies = dir / "REPLY";
    AreaChanges changes;

    BlueWaveOfflineTest() {
        b.area("1", "FIRST", "First area", kScanned);
        b.area("2", "SECOND", "Second area", kScanned);
        b.area("3", "THIRD", "Third area", kNotScanned);
        b.area("4", "FOURTH", "Fourth area", kNotScanned);
        AreaFileHeader& h = b.header;
        setFieldText(h.keywords[0], "FIDONET");
        // Slot 9 is used with a gap before it, because the record file keeps the positions while
        // the text lists only entries that are filled.
        setFieldText(h.keywords[9], "LAST");
        setFieldText(h.filters[1], "SPAM");
        // Longer than the 77 characters that a macro in the offline files can hold, so saving has
        // to cut it.
        setFieldText(h.macros[0], std::string(79, 'M'));
        setFieldText(h.macros[2], "HELLO WORLD");
        // The header holds the stored form, while the text file shows the plain one.
        setFieldText(h.password, stored("SECRET"));
        h.password_type = PW_DOOR;
        h.door_flags = DF_MENU_HOT_KEYS | DF_OWN_MESSAGES;
        h.new_file_list_type = 1;
        h.max_packet_size = 500;
        h.auto_macro[2] = 1;
        h.version = 2;  // a door that reads the record file
        fs::create_directories(replies);
    }

    // Writes the packet, points the settings at the test's own directories, opens it and makes a
    // change list with four unchanged areas. The cast holds because the packet is opened as a Blue
    // Wave one.
    BlueWavePacket& open() {
        const std::string base = b.write(dir / "WORK");
        PacketSettings s;
        s.reply_work_dir = replies.string() + "/";
        s.work_dir = (dir / "WORK").string() + "/";
        theOpenPacket().setSettings(s);
        EXPECT_EQ(openPacket(OpenRequest{base, FAMILY_BLUEWAVE, "TESTBBS", 0, false}), OPEN_OK);
        EXPECT_TRUE(changes.create((dir / "WORK" / AreaChanges::kFileName).string(), 4));
        return static_cast<BlueWavePacket&>(*openedPacket());
    }
    fs::path olc() const { return replies / "TESTBBS.OLC"; }
    fs::path pdq() const { return replies / "TESTBBS.PDQ"; }
    // Gives one digit for each area: 0 unchanged, 1 add, 2 drop. "0201" drops area 2 and adds area
    // 4.
    std::string marks() {
        std::string s;
        for (int a = 1; a <= changes.areaCount(); ++a) s += char('0' + changes.get(a));
        return s;
    }
    // Copies the first 678 bytes and leaves out any area records behind them. A missing or short
    // file gives a record of zeros.
    OfflineConfigRecord pdqRecord() const {
        OfflineConfigRecord r{};
        const std::string bytes = readFile(pdq());
        if (bytes.size() >= sizeof r) std::memcpy(&r, bytes.data(), sizeof r);
        return r;
    }
};

// The area sections list what is to be scanned afterwards, not the changes: FIRST was scanned and
// stays, SECOND is dropped, THIRD is added and FOURTH is left alone. The empty keyword, filter and
// macro slots have no line, and "Auto," marks the macro whose auto flag is set.
const char* const kExpectedText =
    "[Global Mail Host Configuration]\r\n"
    "MenuHotKeys = ON\r\n"
    "ExpertMenus = OFF\r\n"
    "AreaChanges = ON\r\n"
    "SkipUserMsgs = OFF\r\n"
    "ExtendedInfo = OFF\r\n"
    "NumericExtensions = OFF\r\n"
    "NewFileList = TEXT\r\n"
    "MaxPacketSize = 500K\r\n"
    "DoorGraphics = OFF\r\n"
    "Password = DOOR,SECRET\r\n"
    "Filter = SPAM\r\n"
    "Keyword = FIDONET\r\n"
    "Keyword = LAST\r\n"
    "Macro = MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM\r\n"
    "Macro = Auto,HELLO WORLD\r\n"
    "\r\n"
    "[FIRST]\r\n"
    "Scan = ALL\r\n"
    "\r\n"
    "[THIRD]\r\n"
    "Scan = ALL\r\n";

TEST_F(BlueWaveOfflineTest, SavingASetOfChangesWritesTheTextAndTheRecordByteForByte) {
    BlueWavePacket& p = open();
    ASSERT_TRUE(changes.set(2, AREA_DROP));
    ASSERT_TRUE(changes.set(3, AREA_ADD));
    // Set by hand, as marking areas in the list does not set it. It decides between AreaChanges =
    // ON with area sections and OFF without them.
    p.offline_config_changed = true;
    p.saveOfflineConfig(changes);
    EXPECT_EQ(readFile(olc()), kExpectedText);

    std::string expected(678, '\0');
    put(expected, 0, "FIDONET");
    // The record has ten keywords of 21 bytes, the filters from 210, three macros of 78 bytes from
    // 420 and the password at 654, since 420 + 3 * 78 = 654. Slot 9 of the keywords starts at 189.
    put(expected, 9 * 21, "LAST");
    put(expected, 210 + 21, "SPAM");
    // 77 characters and a closing zero fill the 78 bytes.
    put(expected, 420, std::string(77, 'M'));
    put(expected, 420 + 2 * 78, "HELLO WORLD");
    put(expected, 654, stored("SECRET"));
    expected[675] = 1;
    expected[676] = char(0x01 | 0x04 | 0x10);  // area changes are always set here
    expected[677] = 0;
    // An area record is the tag alone, padded with zeros to 21 bytes. There is one for each area
    // to be scanned, in the same order as in the text.
    std::string area(21, '\0');
    put(area, 0, "FIRST");
    expected += area;
    area.assign(21, '\0');
    put(area, 0, "THIRD");
    expected += area;
    EXPECT_EQ(readFile(pdq()), expected);
}

// The change list holds a mark, but offline_config_changed is still false, so the text says OFF
// and leaves the areas out.
TEST_F(BlueWaveOfflineTest, WithoutAreaChangesTheTextHasNoAreaSections) {
    BlueWavePacket& p = open();
    ASSERT_TRUE(changes.set(3, AREA_ADD));
    p.saveOfflineConfig(changes);
    const std::string text = readFile(olc());
    EXPECT_NE(text.find("AreaChanges = OFF\r\n"), std::string::npos);
    EXPECT_EQ(text.find('['), 0u);
    EXPECT_EQ(text.find("Scan"), std::string::npos);
    // The record still lists the areas to be scanned, for the old doors.
    EXPECT_EQ(readFile(pdq()).size(), 678u + 3 * 21);
}

TEST_F(BlueWaveOfflineTest, AnAreaFileOfVersionThreeGetsNoRecordFile) {
    // Has to come before open(), which writes the header to disk.
    b.header.version = 3;
    BlueWavePacket& p = open();
    // A record file left from an earlier save must be removed, or it would stand beside a newer
    // text.
    writeFile(pdq(), std::string(700, 'x'));
    p.saveOfflineConfig(changes);
    EXPECT_TRUE(fs::exists(olc()));
    EXPECT_FALSE(fs::exists(pdq()));
}

// Saves, clears everything in memory, loads and saves again. The second text must equal the first,
// which shows that reading loses nothing the text can express.
TEST_F(BlueWaveOfflineTest, TheTextReadsBackIntoTheSameChangesAndRecord) {
    BlueWavePacket& p = open();
    ASSERT_TRUE(changes.set(2, AREA_DROP));
    ASSERT_TRUE(changes.set(4, AREA_ADD));
    p.offline_config_changed = true;
    p.saveOfflineConfig(changes);
    const std::string written = readFile(olc());

    // A fresh list and cleared settings make sure that what is checked below came from the file.
    ASSERT_TRUE(changes.create((dir / "WORK" / AreaChanges::kFileName).string(), 4));
    p.offline_door = OfflineDoorSettings{};
    p.offline_config_changed = false;
    p.loadOfflineConfig(changes);
    // AreaChanges = ON first marks the scanned areas 1 and 2 as dropped. The section [FIRST] takes
    // the mark off area 1 again and [FOURTH] adds area 4, which leaves 0201.
    EXPECT_EQ(marks(), "0201");
    EXPECT_TRUE(p.offline_config_changed);
    EXPECT_EQ(p.offline_door.new_file_list_type, 1);
    EXPECT_EQ(p.offline_door.max_packet_size, 500);
    // The record file now holds the record alone, as read from the text:
    // the lists close up (the text keeps no empty entries).
    ASSERT_EQ(readFile(pdq()).size(), 678u);
    const OfflineConfigRecord loaded = pdqRecord();
    EXPECT_EQ(fieldText(loaded.keywords[0]), "FIDONET");
    // Moved up from slot 9, as the text does not record positions.
    EXPECT_EQ(fieldText(loaded.keywords[1]), "LAST");
    EXPECT_EQ(fieldText(loaded.filters[0]), "SPAM");
    EXPECT_EQ(fieldText(loaded.macros[0]), std::string(77, 'M'));
    EXPECT_EQ(fieldText(loaded.macros[1]), "HELLO WORLD");
    // The auto flag moves with its macro, from slot 2 to slot 1.
    EXPECT_EQ(p.offline_door.auto_macro[1], 1);
    EXPECT_EQ(p.offline_door.auto_macro[0], 0);
    EXPECT_EQ(plainPassword(loaded.password), "SECRET");
    EXPECT_EQ(loaded.password_type, PW_DOOR);
    // The two flags from the header, and the one that AreaChanges = ON sets.
    EXPECT_EQ(loaded.door_flags, DF_MENU_HOT_KEYS | DF_OWN_MESSAGES | DF_AREA_CHANGES);

    p.saveOfflineConfig(changes);
    EXPECT_EQ(readFile(olc()), written);
}

// One text file and what loading it must give: the area marks, the changed flag and, where check
// is not null, the contents of the record and the door settings.
struct TextCase {
    const char* what;
    std::string text;
    std::string marks;
    bool changed;
    // A plain function pointer; the lambdas below convert to it because they capture nothing.
    void (*check)(const OfflineConfigRecord&, const OfflineDoorSettings&);
};

TEST_F(BlueWaveOfflineTest, ReadingTheTextFollowsEachKeysRules) {
    const TextCase cases[] = {
        {"skip user messages YES leaves the own-messages flag clear",
         "[Global Mail Host Configuration]\nSkipUserMsgs = YES\n", "0000", false,
         [](const OfflineConfigRecord& r, const OfflineDoorSettings&) { EXPECT_EQ(r.door_flags, 0); }},
        {"skip user messages NO sets it", "[Global Mail Host Configuration]\nSKIPUSERMSGS=no\n", "0000", false,
         [](const OfflineConfigRecord& r, const OfflineDoorSettings&) { EXPECT_EQ(r.door_flags, DF_OWN_MESSAGES); }},
        {"500K is 500 kilobytes", "[Global Mail Host Configuration]\nMaxPacketSize = 500K\n", "0000", false,
         [](const OfflineConfigRecord&, const OfflineDoorSettings& d) { EXPECT_EQ(d.max_packet_size, 500); }},
        {"500 loses its last digit as the unit", "[Global Mail Host Configuration]\nMaxPacketSize = 500\n", "0000",
         false, [](const OfflineConfigRecord&, const OfflineDoorSettings& d) { EXPECT_EQ(d.max_packet_size, 50); }},
        {"a password type without a password keeps the area file's",
         "[Global Mail Host Configuration]\nPassword = READER\n", "0000", false,
         [](const OfflineConfigRecord& r, const OfflineDoorSettings&) {
             EXPECT_EQ(r.password_type, PW_READER);
             // The record starts from the area file's values, so a key that gives only the type
             // leaves the password as it was.
             EXPECT_EQ(plainPassword(r.password), "SECRET");
         }},
        {"a password is stored plus 10, cut to 20",
         "[Global Mail Host Configuration]\npassword = both,ABCDEFGHIJKLMNOPQRSTUVWXYZ\n", "0000", false,
         [](const OfflineConfigRecord& r, const OfflineDoorSettings&) {
             EXPECT_EQ(r.password_type, PW_BOTH);
             // The letters A to T are the first 20; the cut is made on the plain text and 10 is
             // added to what remains.
             EXPECT_EQ(fieldText(r.password), stored("ABCDEFGHIJKLMNOPQRST"));
         }},
        {"keywords of 20 characters whole, longer ones cut, at most ten",
         "[Global Mail Host Configuration]\nKeyword = 12345678901234567890\nKeyword = 123456789012345678901\n"
         "Keyword=3\nKeyword=4\nKeyword=5\nKeyword=6\nKeyword=7\nKeyword=8\nKeyword=9\nKeyword=10\nKeyword=11\n",
         "0000", false,
         [](const OfflineConfigRecord& r, const OfflineDoorSettings&) {
             EXPECT_EQ(fieldText(r.keywords[0]), "12345678901234567890");
             // The second keyword has 21 characters and loses its last, which makes it equal to
             // the first. It still takes a slot of its own.
             EXPECT_EQ(fieldText(r.keywords[1]), "12345678901234567890");
             // The tenth keyword in the file; the eleventh finds no slot and is dropped.
             EXPECT_EQ(fieldText(r.keywords[9]), "10");
         }},
        {"a macro cut to 77, the auto flag from its prefix",
         "[Global Mail Host Configuration]\nMacro = auto," + std::string(90, 'Z') + "\nMacro = PLAIN\n", "0000", false,
         [](const OfflineConfigRecord& r, const OfflineDoorSettings& d) {
             // The prefix is taken off before the cut, so "auto," uses up none of the 77
             // characters.
             EXPECT_EQ(fieldText(r.macros[0]), std::string(77, 'Z'));
             EXPECT_EQ(fieldText(r.macros[1]), "PLAIN");
             EXPECT_EQ(d.auto_macro[0], 1);
             EXPECT_EQ(d.auto_macro[1], 0);
         }},
        {"lines before the section header count for nothing, blanks and tabs around them neither",
         "Keyword = EARLY\n[FIRST]\n \t[global mail host information] \t\r\n\tKeyword \t=\t LATE \r\n"
         "NewFileList = COLOR\n",
         "0000", false,
         [](const OfflineConfigRecord& r, const OfflineDoorSettings& d) {
             // EARLY and [FIRST] stand before the global section and have no effect. The header is
             // accepted in small letters and with "information" for "configuration".
             EXPECT_EQ(fieldText(r.keywords[0]), "LATE");
             EXPECT_EQ(d.new_file_list_type, 2);
         }},
        {"area sections mark the areas, area changes drop every scanned one first",
         "[Global Mail Host Configuration]\nAreaChanges = ON\n\n[FIRST]\nScan = ALL\n[FOURTH]\n[NOSUCH]\n", "0201", true,
         [](const OfflineConfigRecord& r, const OfflineDoorSettings&) { EXPECT_EQ(r.door_flags, DF_AREA_CHANGES); }},
        {"area sections without area changes only add",
         "[Global Mail Host Configuration]\n[THIRD]\n[SECOND]\n", "0010", false, nullptr},
        {"a line of 600 characters is read in two pieces",
         "[Global Mail Host Configuration]\nKeyword = " + std::string(590, 'K') + "\nFilter = F\n", "0000", false,
         [](const OfflineConfigRecord& r, const OfflineDoorSettings&) {
             EXPECT_EQ(fieldText(r.keywords[0]), std::string(20, 'K'));
             // "Keyword = " and 590 letters make 600 characters. The rest of the line arrives as a
             // piece of its own without a '=', so it gives no second keyword, and the Filter line
             // after it is read normally.
             EXPECT_EQ(fieldText(r.keywords[1]), "");
             EXPECT_EQ(fieldText(r.filters[0]), "F");
         }},
        {"a text cut short in its last line", "[Global Mail Host Configuration]\nFilter = CU", "0000", false,
         [](const OfflineConfigRecord& r, const OfflineDoorSettings&) { EXPECT_EQ(fieldText(r.filters[0]), "CU"); }},
        {"a file of one overlong line only", std::string(5000, '['), "0000", false,
         [](const OfflineConfigRecord& r, const OfflineDoorSettings&) { EXPECT_EQ(r.door_flags, 0); }},
    };
    BlueWavePacket& p = open();
    // The cases share one open packet, so they also show that loading clears the record, the
    // settings and the changed flag of the case before.
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Loading leaves marks in the list, so each case needs an empty one.
        ASSERT_TRUE(changes.create((dir / "WORK" / AreaChanges::kFileName).string(), 4));
        writeFile(olc(), c.text);
        p.loadOfflineConfig(changes);
        EXPECT_EQ(marks(), c.marks);
        EXPECT_EQ(p.offline_config_changed, c.changed);
        if (c.check) c.check(pdqRecord(), p.offline_door);
        // Loading a text writes the record without area records, also where the text has area
        // sections.
        EXPECT_EQ(readFile(pdq()).size(), 678u);
    }
}

// With no text the record file is the source, and its area records follow the same rules as the
// area sections of the text.
TEST_F(BlueWaveOfflineTest, WithoutTextTheRecordFileGivesTheChanges) {
    BlueWavePacket& p = open();
    OfflineConfigRecord r{};
    r.door_flags = DF_AREA_CHANGES;
    std::string bytes(reinterpret_cast<const char*>(&r), sizeof r);
    for (const char* tag : {"FIRST", "FOURTH", "NOSUCH"}) {
        std::string area(21, '\0');
        put(area, 0, tag);
        bytes += area;
    }
    writeFile(pdq(), bytes + "SECOND");  // a last area record cut short counts for nothing
    p.loadOfflineConfig(changes);
    // FIRST is scanned and listed, so it gets no mark. SECOND is scanned, but its record has 6 of
    // the 21 bytes and does not count, so it is dropped. FOURTH is added, and NOSUCH matches no
    // area.
    EXPECT_EQ(marks(), "0201");
    EXPECT_TRUE(p.offline_config_changed);

    // Without the area changes flag the listed areas are only added.
    r.door_flags = 0;
    // Replaces the first 678 bytes and keeps the area records behind them.
    bytes.replace(0, sizeof r, std::string(reinterpret_cast<const char*>(&r), sizeof r));
    writeFile(pdq(), bytes);
    ASSERT_TRUE(changes.create((dir / "WORK" / AreaChanges::kFileName).string(), 4));
    p.loadOfflineConfig(changes);
    // FIRST is scanned already and needs no mark, and SECOND is not dropped for being absent from
    // the list.
    EXPECT_EQ(marks(), "0001");
    EXPECT_FALSE(p.offline_config_changed);
}

TEST_F(BlueWaveOfflineTest, ARecordFileCutShortCountsAsNone) {
    BlueWavePacket& p = open();
    // One byte less than a whole record; the filling would show up in the results if it were used.
    writeFile(pdq(), std::string(677, '\x05'));
    // Set beforehand to show that loading clears it even when it finds nothing to read.
    p.offline_config_changed = true;
    p.loadOfflineConfig(changes);
    EXPECT_EQ(marks(), "0000");
    EXPECT_FALSE(p.offline_config_changed);
    // Saving over it starts from the area file, and so do the editors.
    EXPECT_EQ(fieldText(currentOfflineRecord(p).keywords[0]), "FIDONET");
    p.saveOfflineConfig(changes);
    EXPECT_EQ(fieldText(pdqRecord().keywords[0]), "FIDONET");
    EXPECT_EQ(p.offline_door.max_packet_size, 500);
    // Nothing is marked, so the record is followed by the two areas that were scanned from the
    // start.
    EXPECT_EQ(readFile(pdq()).size(), 678u + 2 * 21);
}

// Old values are put in first, so the test can tell clearing from leaving alone. Loading must not
// create either file.
TEST_F(BlueWaveOfflineTest, NoFilesLoadNothingAndClearTheDoorSettings) {
    BlueWavePacket& p = open();
    p.offline_door.max_packet_size = 9;
    p.offline_config_changed = true;
    p.loadOfflineConfig(changes);
    EXPECT_EQ(p.offline_door.max_packet_size, 0);
    EXPECT_FALSE(p.offline_config_changed);
    EXPECT_FALSE(fs::exists(pdq()));
    EXPECT_FALSE(fs::exists(olc()));
}

TEST_F(BlueWaveOfflineTest, TheEditorsUpdateTheRecordAndKeepTheAreaRecords) {
    BlueWavePacket& p = open();
    // No record file yet: it is made from the area file.
    ASSERT_TRUE(updateOfflineRecord(p, [](OfflineConfigRecord& r) { setFieldText(r.keywords[1], "NEW"); }));
    OfflineConfigRecord r = pdqRecord();
    EXPECT_EQ(fieldText(r.keywords[0]), "FIDONET");
    EXPECT_EQ(fieldText(r.keywords[1]), "NEW");
    // The editors write the record alone; area records are added when the configuration is saved.
    EXPECT_EQ(readFile(pdq()).size(), 678u);

    // 5 + 16 = 21 bytes, one whole area record. The length is given because the literal contains a
    // zero.
    writeFile(pdq(), readFile(pdq()) + std::string("AREA\0", 5) + std::string(16, '\0'));
    ASSERT_TRUE(updateOfflineRecord(p, [](OfflineConfigRecord& rec) { rec.password_type = PW_BOTH; }));
    const std::string bytes = readFile(pdq());
    ASSERT_EQ(bytes.size(), 678u + 21);
    EXPECT_EQ(bytes.substr(678, 4), "AREA");
    EXPECT_EQ(pdqRecord().password_type, PW_BOTH);
    // The second update starts from the file as the first one left it, not from the area file
    // again.
    EXPECT_EQ(fieldText(pdqRecord().keywords[1]), "NEW");

    theOpenPacket().settings().reply_work_dir = (dir / "none").string() + "/";
    // The reply directory does not exist, so the record cannot be written and the call reports it.
    EXPECT_FALSE(updateOfflineRecord(p, [](OfflineConfigRecord&) {}));
}

// Saves, loads and saves again, so that any file made on the way is there to be searched, in the
// reply directory and the work directory alike.
TEST_F(BlueWaveOfflineTest, ThePasswordIsWrittenIntoTheDoorsFilesOnly) {
    BlueWavePacket& p = open();
    p.offline_config_changed = true;
    p.saveOfflineConfig(changes);
    p.loadOfflineConfig(changes);
    p.saveOfflineConfig(changes);
    for (const fs::path& where : {replies, dir / "WORK"}) {
        for (const auto& e : fs::directory_iterator(where)) {
            const std::string name = e.path().filename().string();
            const bool holds = readFile(e.path()).find("SECRET") != std::string::npos;
            // The text file has to hold the plain password, as that is its format. The record file
            // and the packet's own header have it in the stored form, where the search for the
            // plain word finds nothing.
            EXPECT_EQ(holds, name == "TESTBBS.OLC") << name;
        }
    }
}

}  // namespace
}  // namespace quillon::msgbase
