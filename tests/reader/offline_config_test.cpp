// The offline configuration screens: the area selection list with its
// marks and keys, the change list's window crossing at 1024 areas, changes
// kept when the list is opened again, the Blue Wave menu with its
// questions, and the keyword, macro, door-setting and password editors.

#include "reader/offline_config.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "msgbase/bluewave_offline.h"
#include "msgbase/bluewave_packet.h"
#include "msgbase/open_packet.h"
#include "platform/fixed_text.h"
#include "reader/new_message_area.h"
#include "support/bluewave_builder.h"
#include "support/screen_fixture.h"
#include "support/test_paths.h"
#include "ui/language_strings.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::reader {
namespace {

namespace fs = std::filesystem;
using msgbase::AREA_ADD;
using msgbase::AREA_DROP;
using testing::readFile;
using testing::RecordingConsole;
using testing::writeFile;

// The two flag sets differ in bit 0x0001 alone (0x29 against 0x28), so where the list treats the
// two kinds of area differently, that bit decides.
constexpr uint16_t kScanned = 0x0001 | 0x0008 | 0x0020;
constexpr uint16_t kNotScanned = 0x0008 | 0x0020;
// Scan codes of the cursor and editing keys. They are queued with extended(), while characters,
// Enter and Escape go through type().
constexpr uint8_t kIns = 0x52, kDel = 0x53, kUp = 0x48, kDown = 0x50, kHome = 0x47, kEnd = 0x4F, kPgUp = 0x49,
                  kPgDn = 0x51;

std::vector<std::string> offlineStrings() {
    // Every index gets a text first, so a string that no test names shows as "x" and cannot be
    // mistaken for one of the texts set below.
    std::vector<std::string> s(ui::kLanguageStringCount, "x");
    s[kLangAreaListTitle] = "Message areas";
    s[kLangPickCaptionLeft] = " Area Type   Description";
    s[kLangPickCaptionTag] = "Area tag";
    s[kLangOfflineNotAllowed] = "Offline configuration is not allowed for this packet!";
    s[kLangPasswordOld] = "Old password:";
    s[kLangPasswordNew] = "New password:";
    s[kLangPasswordRepeated] = "New password again:";
    s[kLangPasswordWrongOld] = "Wrong password!";
    s[kLangPasswordsDiffer] = "The passwords differ!";
    // The "~" marks the hot key, here H. It is not drawn, but it counts in the label's length,
    // from which the windows take their widths.
    s[kLangDoorHotKeys] = "Menu ~hot keys";
    s[kLangDoorExpertMenus] = "E~xpert menus";
    s[kLangDoorGraphics] = "Door ~graphics";
    s[kLangDoorOwnMessages] = "~Own messages in packets";
    s[kLangDoorPassword] = "~Password";
    s[kLangDoorPasswordType] = "Password ~type";
    s[kLangOfflineAreas] = "~Area selection";
    s[kLangOfflineKeywords] = "~Keywords";
    s[kLangOfflineFilters] = "~Filters";
    s[kLangOfflineMacros] = "~Macros";
    s[kLangOfflineDoorSettings] = "~Door settings";
    s[kLangOfflineItem6] = "~Extra settings";
    s[kLangUseEarlierConfiguration] = "Use the offline configuration made before?";
    s[kLangSendChangedConfiguration] = "Send the changed configuration?";
    // The first letter means yes and the second no. The first is also shown after the question as
    // the preset answer, which Enter takes.
    s[kLangConfigurationYesNo] = "YN";
    return s;
}

// Row of a screen dump (1-based), without its '\n'.
std::string rowOf(const std::string& shot, int row) {
    // Skips row - 1 line ends. A dump with fewer rows gives "", so a search in the result fails
    // instead of reading past the end.
    size_t pos = 0;
    for (int r = 1; r < row; ++r) {
        pos = shot.find('\n', pos);
        if (pos == std::string::npos) return "";
        ++pos;
    }
    // On a last row without a line end find() gives npos; the count is then huge and substr()
    // stops at the end of the dump.
    return shot.substr(pos, shot.find('\n', pos) - pos);
}

// A packet of another family over Blue Wave area and index files, which
// notes what its offline operations are given.
class FamilyPacket : public msgbase::MailPacket {
public:
    // The family is a parameter so that one class can be opened both as QWK and as OMEN.
    explicit FamilyPacket(uint8_t family) : MailPacket(family) {}
    // Each step that fails ends the opening with its own code, and the base class's open() is
    // reached only after both files, the header and the area window are there.
    int open(const std::string& base) override {
        base_path_ = base;
        if (!area_file_.open(base + "INF", platform::OpenMode::ReadWrite)) return msgbase::OPEN_FILE_ERROR;
        if (!index_file_.open(base + "MIX", platform::OpenMode::ReadWrite)) return msgbase::OPEN_FILE_ERROR;
        if (!readAreaFileHeader()) return msgbase::OPEN_FILE_ERROR;
        if (!allocateAreaWindow()) return msgbase::OPEN_NO_MEMORY;
        // Set by hand so that the list opens for this packet instead of ending in the notice that
        // offline configuration is not allowed.
        info.offline_config_allowed = 1;
        return MailPacket::open(base);
    }
    // What an earlier selection left: area 3 marked for adding.
    void loadOfflineConfig(msgbase::AreaChanges& changes) override {
        log += "load ";
        // A mark set here must be in the list on screen and must come back in the save, even when
        // no key touches area 3.
        changes.set(3, AREA_ADD);
    }
    // Notes the changes as " area:value", with 1 for added and 2 for dropped. Area 1 dropped and
    // area 3 added give "save 1:2 3:1" after the "load " noted earlier.
    void saveOfflineConfig(msgbase::AreaChanges& changes) override {
        log += "save";
        changes.forEachChange([&](int area, uint8_t v) { log += " " + std::to_string(area) + ":" + std::to_string(v); });
    }
    // Static because the packet is made by a factory and held by the open-packet object, out of
    // the test's direct reach. It outlives each packet, so a test must clear it before the run it
    // checks.
    static std::string log;
};
std::string FamilyPacket::log;

// With the family as a template argument each instance is a function without parameters, which is
// the form setFactory() is given below.
template <uint8_t F>
std::unique_ptr<msgbase::MailPacket> makeFamily() {
    return std::make_unique<FamilyPacket>(F);
}

// Each test queues all its keys first and then calls a screen function, which runs until those
// keys have led it out. What is left is then read from the recorded screens, the files and the
// open packet.
class OfflineConfigTest : public ::testing::Test {
protected:
    testing::MessageBaseState state;
    testing::TempDir dir;
    testing::BlueWaveBuilder b{"TESTBBS"};
    // Not owned: it points at the recording console that SetUp() installs, and is good until the
    // screen is reset again.
    RecordingConsole* rec = nullptr;

    void SetUp() override {
        rec = &testing::resetRecordingScreen();
        ui::screen().idle_enabled = false;
        ui::setLanguageStrings(offlineStrings());
        // The check is kept outside the fixture, so one set by an earlier test must not decide
        // whether the screens open in this one.
        setReplyPacketSettledCheck(nullptr);
        b.header.version = 2;
        // The two directories that open() names in its settings. The OLC and PDQ files are looked
        // for in REPLY, the change file OFFLINE.TMP in WORK.
        fs::create_directories(dir / "REPLY");
        fs::create_directories(dir / "WORK");
    }
    // The change list, the open packet, the hooks and the language strings outlive the fixture, so
    // they are put back here, before the temporary directory goes away with the members.
    void TearDown() override {
        offlineAreaChanges().close();
        msgbase::closePacket();
        setReplyPacketSettledCheck(nullptr);
        // A test may have set a function that holds a reference to one of its local variables. It
        // must not stay callable once that test has returned.
        setOmenFilterMenu(nullptr);
        ui::setLanguageStrings({});
    }
    platform::HeadlessConsole& con() { return testing::headlessConsole(); }

    // Writes what the builder holds at this moment. Areas and header fields must therefore be set
    // before the call; a later change to b does not reach the files of the packet.
    msgbase::MailPacket& open() {
        const std::string base = b.write(dir / "PACKET");
        msgbase::PacketSettings s;
        // The path as built has no slash at its end, so it is added here and the setting can be
        // put straight before a file name.
        s.reply_work_dir = (dir / "REPLY").string() + "/";
        s.work_dir = (dir / "WORK").string() + "/";
        msgbase::theOpenPacket().setSettings(s);
        // "TESTBBS" is the packet identifier, and the reply files looked for below are named after
        // it.
        EXPECT_EQ(msgbase::openPacket(msgbase::OpenRequest{base, msgbase::FAMILY_BLUEWAVE, "TESTBBS", 0, false}),
                  msgbase::OPEN_OK);
        return *msgbase::openedPacket();
    }
    // Two scanned areas, then two that are not. The fourth has the number 22 but is still the
    // fourth in the change file: marks are kept by position, not by the area's number.
    void fourAreas() {
        b.area("1", "FIRST", "First area", kScanned);
        b.area("2", "SECOND", "Second area", kScanned);
        b.area("3", "THIRD", "Third area", kNotScanned);
        b.area("22", "FOURTH", "Fourth area", kNotScanned);
    }
    fs::path olc() const { return dir / "REPLY" / "TESTBBS.OLC"; }
    fs::path pdq() const { return dir / "REPLY" / "TESTBBS.PDQ"; }
    // One byte for each area in packet order: 0 for no change, 1 for added, 2 for dropped. Area n
    // is byte n - 1.
    std::string changeFile() const { return readFile(dir / "WORK" / "OFFLINE.TMP"); }
    // The last screen that showed text, as the program waited for a key.
    std::string lastShotWith(const std::string& text) const {
        // Searched from the newest screen back, because a list is recorded again at each key and
        // only its last state shows all the marks.
        for (auto it = rec->shots.rbegin(); it != rec->shots.rend(); ++it)
            if (it->find(text) != std::string::npos) return *it;
        return "";
    }
    // The record starts as zeros and is filled only from a file that is long enough. A missing or
    // short file therefore reads as empty fields, not as stray bytes.
    msgbase::OfflineConfigRecord pdqRecord() const {
        msgbase::OfflineConfigRecord r{};
        const std::string bytes = readFile(pdq());
        if (bytes.size() >= sizeof r) std::memcpy(&r, bytes.data(), sizeof r);
        return r;
    }
};

TEST_F(OfflineConfigTest, TheListShowsEveryAreaWithItsMarkAndColumns) {
    fourAreas();
    open();
    // Marks area 1 for adding, goes down one and drops area 2. Enter then leaves the list, so the
    // last recorded screen holds both marks.
    con().type("+").extended(kDown).extended(kDel).type("\r");
    areaSelection();
    const std::string shot = lastShotWith("Message areas");
    ASSERT_FALSE(shot.empty());
    EXPECT_NE(rowOf(shot, 4).find("│  Area Type   Description"), std::string::npos);
    EXPECT_NE(rowOf(shot, 4).find("Area tag"), std::string::npos);
    const std::string expected[] = {
        "│+    1 Echo  First area                                   FIRST           │",
        "│-    2 Echo  Second area                                  SECOND          │",
        "│     3 Echo  Third area                                   THIRD           │",
        "│    22 Echo  Fourth area                                  FOURTH          │",
    };
    // The areas start on row 6 of the screen, below the caption on row 4. The fourth row shows the
    // number 22, not the position 4.
    for (int i = 0; i < 4; ++i) {
        const std::string row = rowOf(shot, 6 + i);
        EXPECT_NE(row.find(expected[i]), std::string::npos) << row;
    }
    // The length is given because the value contains NUL bytes; as a plain literal it would end
    // after the second mark.
    EXPECT_EQ(changeFile(), std::string("\1\2\0\0", 4));
    EXPECT_TRUE(msgbase::openedPacket()->offline_config_changed);
    EXPECT_FALSE(offlineAreaChanges().isOpen());
}

TEST_F(OfflineConfigTest, AScannedAreaWithoutAMarkShowsTheSquare) {
    fourAreas();
    open();
    // Escape at once, so the recorded list shows what the packet itself says: a square for area 1,
    // which is scanned, and a blank for area 3, which is not.
    con().type("\x1b");
    areaSelection();
    const std::string shot = lastShotWith("Message areas");
    EXPECT_NE(rowOf(shot, 6).find("│■    1 Echo"), std::string::npos) << rowOf(shot, 6);
    EXPECT_NE(rowOf(shot, 8).find("│     3 Echo"), std::string::npos) << rowOf(shot, 8);
}

// One row of the key table. Ins and Del have no character of their own, so letters stand for them
// in keys and are turned into scan codes as the case runs.
struct KeyCase {
    const char* what;
    int area;          // 1, 2 scanned; 3, 4 not
    std::string keys;  // '+', '-', 'I' for Ins, 'D' for Del
    char expected;     // the change byte after them
};

TEST_F(OfflineConfigTest, EachKeyChangesTheMarkByItsRule) {
    // "+" and "-" ignore whether the area is scanned: each first takes away the opposite mark, and
    // otherwise sets its own. Ins and Del do look at it: without a mark, Ins adds only an area not
    // scanned and Del drops only a scanned one.
    const KeyCase cases[] = {
        {"Ins on a scanned area leaves it unmarked", 1, "I", 0},
        {"+ on a scanned area marks it for adding", 1, "+", 1},
        {"+ twice stays added", 1, "++", 1},
        {"- takes an added mark away", 1, "+-", 0},
        {"Del on a scanned area drops it", 2, "D", 2},
        {"Del on a dropped area keeps it dropped", 2, "DD", 2},
        {"Ins takes a dropped mark away", 2, "DI", 0},
        {"Del on an area not scanned does nothing", 3, "D", 0},
        {"Ins on an area not scanned adds it", 3, "I", 1},
        {"Del takes an added mark away", 3, "ID", 0},
        {"Ins keeps an added mark", 3, "II", 1},
        {"- on an area not scanned drops it", 4, "-", 2},
        {"- twice stays dropped", 4, "--", 2},
        {"+ takes a dropped mark away", 4, "-+", 0},
    };
    fourAreas();
    open();
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The cursor starts on the first area at each run, so area - 1 steps down reach the wanted
        // one: none for area 1, three for area 4.
        for (int i = 1; i < c.area; ++i) con().extended(kDown);
        for (char k : c.keys) {
            if (k == 'I')
                con().extended(kIns);
            else if (k == 'D')
                con().extended(kDel);
            else
                con().type(std::string(1, k));
        }
        // Escape ends the list like Enter does and takes nothing back, so the marks are in the
        // change file afterwards.
        con().type("\x1b");
        areaSelection();
        EXPECT_EQ(changeFile()[size_t(c.area - 1)], c.expected);
    }
}

TEST_F(OfflineConfigTest, WithoutAreaChangesInsAndDelMarkEveryArea) {
    // A family that does not send area changes (QWK, and Hippo without area
    // information): Ins adds and Del drops whatever the board scans.
    fourAreas();
    // The flag is cleared on the packet after opening, which leaves the areas' own scanned bits as
    // they are. Only the rule for Ins and Del changes.
    open().info.offline_area_changes = 0;
    // Ins on scanned area 1 gives 1 and Del on unscanned area 3 gives 2. With area changes on, the
    // same two keys would leave both bytes at 0.
    con().extended(kIns).extended(kDown).extended(kDown).extended(kDel).type("\r");
    areaSelection();
    EXPECT_EQ(changeFile(), std::string("\1\0\2\0", 4));
}

TEST_F(OfflineConfigTest, TheWindowCrossingAt1024AreasKeepsEveryMark) {
    // Six areas more than 1024, so that moves between the start and the end of the list have to
    // cross that border.
    for (int a = 1; a <= 1030; ++a) b.area(std::to_string(a), "AREA" + std::to_string(a), "Area", kScanned);
    open();
    // The last area, then ten up, each marked; back to the top and to the
    // end again, so that every row is drawn from the file anew.
    con().extended(kEnd).extended(kDel);
    // From area 1030 ten steps up lead to 1020, still below 1024, so these steps cross the border
    // from 1025 to 1024.
    for (int i = 0; i < 10; ++i) con().extended(kUp);
    con().type("+").extended(kHome).extended(kDel).extended(kEnd).type("\r");
    areaSelection();
    const std::string bytes = changeFile();
    ASSERT_EQ(bytes.size(), 1030u);
    EXPECT_EQ(bytes[0], '\2');
    EXPECT_EQ(bytes[1019], '\1');
    EXPECT_EQ(bytes[1029], '\2');
    // The first byte other than zero after area 1 is that of area 1020, so areas 2 to 1019 took no
    // stray mark while the window moved.
    EXPECT_EQ(bytes.find_first_not_of('\0', 1), 1019u);
    const std::string shot = lastShotWith("1030");
    // Areas 1013 to 1030 on rows 6 to 23.
    EXPECT_NE(rowOf(shot, 6).find("■ 1013"), std::string::npos) << rowOf(shot, 6);
    // On the last screen the row is the area less 1007: 1020 is on row 13, 1024 on row 17, 1025 on
    // row 18 and 1030 on row 23.
    EXPECT_NE(rowOf(shot, 13).find("+ 1020"), std::string::npos) << rowOf(shot, 13);
    EXPECT_NE(rowOf(shot, 23).find("- 1030"), std::string::npos) << rowOf(shot, 23);
    // Areas 1024 and 1025 lie on the two sides of the border. Both must still show the square of a
    // scanned area without a mark.
    EXPECT_NE(rowOf(shot, 17).find("■ 1024"), std::string::npos) << rowOf(shot, 17);
    EXPECT_NE(rowOf(shot, 18).find("■ 1025"), std::string::npos) << rowOf(shot, 18);
}

TEST_F(OfflineConfigTest, PagesMoveToTheEdgeOfTheWindowFirst) {
    for (int a = 1; a <= 40; ++a) b.area(std::to_string(a), "AREA" + std::to_string(a), "Area", kScanned);
    open();
    // 18 rows: PgDn to area 18, then a page of 17 to 35; PgUp to the top
    // row (18), then a page back to 1; each stop marked with "-".
    con().extended(kPgDn).type("-").extended(kPgDn).type("-").extended(kPgUp).type("+");
    // PgUp from the top row goes back 17, from 18 to 1. The four PgDn then lead to 18, 35 and 40,
    // and the last one stays at 40, the end of the list.
    con().extended(kPgUp).type("-").extended(kPgDn).extended(kPgDn).extended(kPgDn).extended(kPgDn).type("+\r");
    areaSelection();
    const std::string bytes = changeFile();
    std::string marked;
    // Lists only the areas with a mark, as "area:value ". One comparison thus checks the stops and
    // also that no other area was touched.
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i]) marked += std::to_string(i + 1) + ":" + std::to_string(int(bytes[i])) + " ";
    EXPECT_EQ(marked, "1:2 35:2 40:1 ") << "18 was marked and unmarked";
}

TEST_F(OfflineConfigTest, NotAllowedShowsTheNoticeAndChangesNothing) {
    fourAreas();
    // Must be set before open(), which writes the header to disk.
    b.header.control_flags = msgbase::CF_NO_OFFLINE_CONFIG;
    open();
    // No key is queued, only a pause: the notice has to go away without one.
    con().pause(3000);
    areaSelection();
    EXPECT_NE(lastShotWith("not allowed").find("Offline configuration is not allowed for this packet!"),
              std::string::npos);
    EXPECT_FALSE(msgbase::openedPacket()->offline_config_changed);
    // The refusal comes before the change list is made, so not even an empty change file is left.
    EXPECT_FALSE(fs::exists(dir / "WORK" / "OFFLINE.TMP"));
}

TEST_F(OfflineConfigTest, TheMenuAndTheDoorSettingsWindowAsDrawn) {
    fourAreas();
    open();
    con().type("\x1b");
    offlineConfigMenu();
    // The item is searched for without its "~", since the mark is never drawn.
    std::string shot = lastShotWith("Area selection");
    // The longest item has 15 characters with its hot-key mark: the window
    // spans columns 5 to 24, rows 13 to 20.
    std::string menu;
    // Blanks at the end of a row are cut, so the comparison covers the window and the columns left
    // of it, but not the empty ones to its right.
    for (int r = 13; r <= 20; ++r) menu += trimRight(rowOf(shot, r)) + "\n";
    EXPECT_EQ(menu,
              "    ┌──────────────────┐\n"
              "    │ Area selection   │\n"
              "    │ Keywords         │\n"
              "    │ Filters          │\n"
              "    │ Macros           │\n"
              "    │ Door settings    │\n"
              "    │ Extra settings   │\n"
              "    └──────────────────┘\n")
        << shot;

    // Without this the search below could go back to screens of the menu.
    rec->shots.clear();
    con().type("\x1b");
    editDoorSettings();
    shot = lastShotWith("Password type");
    // The longest label has 24 characters with its mark: columns 25 to 60,
    // values at column 52.
    std::string door;
    // The rows between the top and bottom lines of the window. No password is set in this packet,
    // yet six stars are drawn, so they tell neither whether there is one nor how long it is.
    for (int r = 10; r <= 16; ++r) door += trimRight(rowOf(shot, r)) + "\n";
    const std::string expected =
        "                        │ Menu hot keys            No      │\n"
        "                        │ Expert menus             No      │\n"
        "                        │ Door graphics            No      │\n"
        "                        │ Own messages in packets  No      │\n"
        "                        │                                  │\n"
        "                        │ Password                 ******  │\n"
        "                        │ Password type            None    │\n";
    EXPECT_EQ(door, expected);
}

TEST_F(OfflineConfigTest, TheMenuWithoutChangesLeavesNoFilesBehind) {
    fourAreas();
    open();
    // One Escape is enough: with nothing changed, no question about sending follows that would
    // need a second key.
    con().type("\x1b");
    offlineConfiguration();
    EXPECT_FALSE(fs::exists(olc()));
    EXPECT_FALSE(fs::exists(pdq()));
    EXPECT_FALSE(msgbase::openedPacket()->offline_config_changed);
    // The change file stays in the Work path, closed.
    EXPECT_TRUE(fs::exists(dir / "WORK" / "OFFLINE.TMP"));
    EXPECT_FALSE(offlineAreaChanges().isOpen());
}

TEST_F(OfflineConfigTest, ChangesAreKeptWhenTheListIsOpenedAgain) {
    fourAreas();
    open();
    // Drop area 2, add area 4, send.
    con().type("A").extended(kDown).extended(kDel).extended(kDown).extended(kDown).extended(kIns);
    // The first Escape leaves the area list, the second the menu, and Y answers the question
    // whether to send the changed configuration.
    con().type("\x1b").type("\x1b").type("Y");
    offlineConfiguration();
    const std::string text = readFile(olc());
    EXPECT_NE(text.find("AreaChanges = ON\r\n"), std::string::npos);
    // The file names the areas that are wanted, not the changes: FIRST because it was scanned
    // already, FOURTH because it was added. SECOND shows that it was dropped by being absent.
    EXPECT_NE(text.find("\r\n[FIRST]\r\nScan = ALL\r\n\r\n[FOURTH]\r\nScan = ALL\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("[SECOND]"), std::string::npos);
    EXPECT_TRUE(fs::exists(pdq()));
    EXPECT_FALSE(fs::exists(dir / "REPLY" / "TESTBBS.OL~"));

    // Again: the earlier configuration is taken, the list shows its marks.
    rec->shots.clear();
    // Y takes the earlier configuration, A opens the list and the two Escapes leave it and the
    // menu. No key for a question about sending is queued, because nothing changes this time.
    con().type("Y").type("A").type("\x1b").type("\x1b");
    offlineConfiguration();
    const std::string shot = lastShotWith("Message areas");
    // Area 2 is scanned in the packet but was dropped, and 22 is not scanned but was added, so
    // both come back with their marks and not as a square and a blank.
    EXPECT_NE(rowOf(shot, 7).find("│-    2"), std::string::npos) << rowOf(shot, 7);
    EXPECT_NE(rowOf(shot, 9).find("│+   22"), std::string::npos) << rowOf(shot, 9);
    EXPECT_NE(lastShotWith("made before").find("Use the offline configuration made before?  Y"), std::string::npos);
    // Nothing changed the second time: the files stay as they were.
    EXPECT_EQ(readFile(olc()), text);
}

TEST_F(OfflineConfigTest, DecliningTheEarlierConfigurationStartsFromTheAreaFile) {
    fourAreas();
    open();
    // Put there after the packet is open, so the question can only come from a look at the disk
    // when the configuration starts.
    writeFile(olc(), "[Global Mail Host Configuration]\nAreaChanges = ON\n[THIRD]\n");
    // N declines the earlier configuration and Escape leaves the menu. The old file is then gone,
    // although nothing was changed on screen.
    con().type("N").type("\x1b");
    offlineConfiguration();
    EXPECT_FALSE(fs::exists(olc()));
    EXPECT_FALSE(fs::exists(pdq()));
}

TEST_F(OfflineConfigTest, DecliningToSendTheChangesRemovesTheFiles) {
    fourAreas();
    open();
    // Drops area 1, leaves the list and the menu, and answers N to sending. The change made in the
    // list must then not count: the packet's flag has to be false again.
    con().type("A").extended(kDel).type("\r").type("\x1b").type("N");
    offlineConfiguration();
    EXPECT_FALSE(fs::exists(olc()));
    EXPECT_FALSE(fs::exists(pdq()));
    EXPECT_FALSE(msgbase::openedPacket()->offline_config_changed);
}

TEST_F(OfflineConfigTest, AnUnsettledOldReplyPacketKeepsTheScreensShut) {
    fourAreas();
    open();
    // The screens ask this check before they start. When it says no, the call must come back
    // before it makes the change file or reads a key.
    setReplyPacketSettledCheck([] { return false; });
    offlineConfiguration();  // no keys: nothing may wait for one
    EXPECT_FALSE(fs::exists(dir / "WORK" / "OFFLINE.TMP"));
}

TEST_F(OfflineConfigTest, OtherFamiliesGoStraightToTheListOrTheFilterMenu) {
    fourAreas();
    const std::string base = b.write(dir / "PACKET");
    // Only the work path is set, in place, because this test opens its packets itself and does not
    // go through open().
    msgbase::theOpenPacket().settings().work_dir = (dir / "WORK").string() + "/";
    msgbase::theOpenPacket().setFactory(msgbase::FAMILY_QWK, makeFamily<msgbase::FAMILY_QWK>);
    msgbase::theOpenPacket().setFactory(msgbase::FAMILY_OMEN, makeFamily<msgbase::FAMILY_OMEN>);
    // QWK: the list, between the family's load and save, on a list made
    // for it and closed after.
    ASSERT_EQ(msgbase::openPacket(base, msgbase::FAMILY_QWK), msgbase::OPEN_OK);
    // The log is shared by the packets of both families, so it is emptied after opening and then
    // holds only what the configuration did.
    FamilyPacket::log.clear();
    con().extended(kDel).type("\r");
    offlineConfiguration();
    // Area 3 was added by the load and area 1 dropped by the key. Both in one save show that the
    // load filled the same list that the screen then edited.
    EXPECT_EQ(FamilyPacket::log, "load save 1:2 3:1");
    EXPECT_FALSE(offlineAreaChanges().isOpen());
    EXPECT_NE(rowOf(lastShotWith("Message areas"), 8).find("│+    3 QWK"), std::string::npos);
    // OMEN: the filter menu once the family has one, the list before.
    ASSERT_EQ(msgbase::openPacket(base, msgbase::FAMILY_OMEN), msgbase::OPEN_OK);
    FamilyPacket::log.clear();
    // Only Enter, so the save has just the mark that the load brought.
    con().type("\r");
    offlineConfiguration();
    EXPECT_EQ(FamilyPacket::log, "load save 3:1");
    int filter_menus = 0;
    // From here on the configuration has a menu to call for OMEN. No key is queued for the second
    // run, so the area list can no longer be what opens.
    setOmenFilterMenu([&] { ++filter_menus; });
    offlineConfiguration();
    EXPECT_EQ(filter_menus, 1);
    // The packet is closed while its factory is still set; then the test's factories are taken
    // out, since the open-packet object keeps them beyond this test.
    msgbase::closePacket();
    msgbase::theOpenPacket().setFactory(msgbase::FAMILY_QWK, nullptr);
    msgbase::theOpenPacket().setFactory(msgbase::FAMILY_OMEN, nullptr);
}

TEST_F(OfflineConfigTest, KeywordsAreEditedIntoTheRecordFile) {
    fourAreas();
    // Set in the packet before it is written. The editor must start from the packet's own keywords
    // while there is no record file yet.
    setFieldText(b.header.keywords[0], "OLD");
    open();
    // A keyword of exactly 20 characters after the first; Up goes back to
    // the first, which is replaced.
    con().extended(kDown).type("12345678901234567890").type("\r").extended(kUp).extended(kUp).type("\x1b");
    // Enter moves from entry 2 to entry 3, and the two steps up end on entry 1. Nothing is typed
    // there, so "OLD" stays and is written with the new second entry.
    editWordList(0);
    const msgbase::OfflineConfigRecord r = pdqRecord();
    EXPECT_EQ(fieldText(r.keywords[0]), "OLD");
    EXPECT_EQ(fieldText(r.keywords[1]), "12345678901234567890");
    EXPECT_EQ(fieldText(r.keywords[2]), "");
    // The file holds one whole record, whichever list was edited, so its size does not depend on
    // the number of keywords.
    EXPECT_EQ(readFile(pdq()).size(), 678u);
    // The filters are another list in the same record.
    con().type("SPAM").type("\x1b");
    // Adding a filter writes the record again. The keywords saved by the first call must be
    // carried over, not reset.
    editWordList(1);
    EXPECT_EQ(fieldText(pdqRecord().filters[0]), "SPAM");
    EXPECT_EQ(fieldText(pdqRecord().keywords[1]), "12345678901234567890");
}

TEST_F(OfflineConfigTest, MacrosAreUpperCaseAndCutTo77) {
    fourAreas();
    open();
    // 86 characters are typed into the second macro: "hello " and 80 times x. At 77 the six of
    // "HELLO " leave room for 71.
    con().extended(kDown).type("hello " + std::string(80, 'x')).type("\x1b");
    editMacros();
    const msgbase::OfflineConfigRecord r = pdqRecord();
    EXPECT_EQ(fieldText(r.macros[0]), "");
    EXPECT_EQ(fieldText(r.macros[1]), "HELLO " + std::string(71, 'X'));
}

TEST_F(OfflineConfigTest, DoorSettingsAndThePasswordShowOnlyStars) {
    fourAreas();
    open();
    // Hot keys on, graphics on, a password typed twice, type "Reader".
    con().type("H").type("G").type("P").type("secret\r").type("secret\r").type("T").type("T").type("\x1b");
    editDoorSettings();
    const msgbase::OfflineConfigRecord r = pdqRecord();
    // Compared as a whole, so the two door settings that were not touched must also be off.
    EXPECT_EQ(r.door_flags, msgbase::DF_MENU_HOT_KEYS | msgbase::DF_DOOR_GRAPHICS);
    EXPECT_EQ(r.password_type, msgbase::PW_READER);
    // Typed in small letters but kept in capitals. The field is read through plainPassword() and
    // not compared directly.
    EXPECT_EQ(msgbase::plainPassword(r.password), "SECRET");
    // Looks through each screen recorded at a key, not just the last, and for both spellings,
    // because the text is typed in small letters and kept in capitals.
    for (const std::string& shot : rec->shots) {
        EXPECT_EQ(shot.find("SECRET"), std::string::npos);
        EXPECT_EQ(shot.find("secret"), std::string::npos);
    }
    const std::string settings = lastShotWith("Password type");
    EXPECT_NE(settings.find("******"), std::string::npos);
    EXPECT_NE(settings.find("Reader"), std::string::npos);
    EXPECT_NE(lastShotWith("New password again:").find("******"), std::string::npos);
}

// The password before and after is plain text, and keys holds the answers in the order of the
// questions. The old password is asked for only when there is one.
struct PasswordCase {
    const char* what;
    std::string before;
    std::string keys;
    std::string after;
};

TEST_F(OfflineConfigTest, ThePasswordChangesOnlyWhenBothEntriesAgree) {
    // With "OLD" set, the order is old, new, repeat. An empty new password ends the questions, so
    // "OLD\r\r" needs no repeat. Capitals are stored whatever was typed.
    const PasswordCase cases[] = {
        {"a first password", "", "abc\rabc\r", "ABC"},
        {"the two differ", "", "abc\rabd\r", ""},
        {"the old one is asked first, case does not count", "OLD", "old\rnew\rnew\r", "NEW"},
        {"a wrong old one changes nothing", "OLD", "bad\r", "OLD"},
        {"an empty new one clears it", "OLD", "OLD\r\r", ""},
        {"Escape at the new one keeps it", "OLD", "OLD\r\x1b", "OLD"},
        {"Escape at the repeat keeps it", "OLD", "OLD\rNEW\r\x1b", "OLD"},
    };
    for (const PasswordCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The pause is for the notices about a wrong or differing password, which take no key. It
        // is queued for each case, also where no notice appears.
        con().type(c.keys).pause(3000);
        std::string password = c.before;
        changePassword(password);
        EXPECT_EQ(password, c.after);
    }
}

// Other keys are passed over: in "q n" the q and the blank do nothing and n decides. Small letters
// count like capitals.
TEST_F(OfflineConfigTest, ConfirmChoiceTakesItsTwoLettersEnterAndEscape) {
    struct Case {
        std::string keys;
        bool yes;
    } cases[] = {{"y", true}, {"\r", true}, {"q n", false}, {"\x1b", false}, {"xY", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        con().type(c.keys);
        EXPECT_EQ(confirmChoice("Really?"), c.yes);
    }
    // The Y is on screen while the question still waits for a key: it is the preset answer that
    // Enter confirms.
    EXPECT_NE(lastShotWith("Really?").find("Really?  Y"), std::string::npos);
}

}  // namespace
}  // namespace quillon::reader
