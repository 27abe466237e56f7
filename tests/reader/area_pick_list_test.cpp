// The area pick list: its rows and the type column of every packet family,
// pickAreaFrom, and a new message in a chosen area.

#include "app/wiring.h"
#include "msgbase/open_packet.h"
#include "reader/area_pick_list.h"

#include <gtest/gtest.h>

#include <memory>

#include "area_list_fixture.h"
#include "frame/language_file.h"
#include "msgbase/bluewave_records.h"
#include "ui/screen.h"

namespace quillon::reader {
namespace {

using testing::screenRows;
using testing::screenText;
using testing_support::AreaListFixture;
using testing_support::shotRows;

// Opens packets with known areas and drives the pick list with queued keys, directly through
// pickAreaFrom() and through newMessageInChosenArea(), which goes on from the choice to the reply
// packet check and the new-message hook. Rows are read from screen shots, choices from the
// returned value and from new_messages. To test the type column for other packet families, the
// same Blue Wave files are opened through factories that make a FamilyPacket. Those factories and
// the Hippo query are shared state that must be put back after each test.
constexpr uint16_t kPost = msgbase::AF_POST;
constexpr uint16_t kNet = msgbase::AF_NETWORKED | msgbase::AF_POST;
// The netmail bit is paired with the networked bit because the type text looks at it in networked
// areas only; in a Blue Wave packet, netmail alone would be shown as Local.
constexpr uint16_t kNetmail = msgbase::AF_NETWORKED | msgbase::AF_NETMAIL | msgbase::AF_POST;

// A packet object of any family over Blue Wave area and index files, for
// the rows whose content depends on the family.
class FamilyPacket : public msgbase::MailPacket {
public:
    // The family number handed to the base class is all that sets these packets apart; the files
    // and the way they are read stay the same.
    explicit FamilyPacket(uint8_t family) : MailPacket(family) {}
    // Opens both files, reads the area header and allocates the window before handing over to the
    // base class. The header can only be read once the area file is open. The first step that
    // fails ends the opening with its own code, and MailPacket::open() is then not reached.
    int open(const std::string& base) override {
        base_path_ = base;
        // The suffix is appended as it stands, so base has to include the dot before it.
        if (!area_file_.open(base + "INF", platform::OpenMode::ReadWrite)) return msgbase::OPEN_FILE_ERROR;
        if (!index_file_.open(base + "MIX", platform::OpenMode::ReadWrite)) return msgbase::OPEN_FILE_ERROR;
        if (!readAreaFileHeader()) return msgbase::OPEN_FILE_ERROR;
        if (!allocateAreaWindow()) return msgbase::OPEN_NO_MEMORY;
        return MailPacket::open(base);
    }
};

// A factory is called without arguments, so the family cannot be passed at run time. As a template
// parameter it gives each family a function of its own.
template <uint8_t F>
std::unique_ptr<msgbase::MailPacket> makeFamily() {
    return std::make_unique<FamilyPacket>(F);
}

// hippoQuery() is a plain function and can capture nothing, so its answer is kept here. A test
// changes the answer by setting this variable, without installing the query again.
bool g_hippo_without_info = false;
bool hippoQuery() { return g_hippo_without_info; }

class PickListTest : public AreaListFixture {
protected:
    void TearDown() override {
        // The factories belong to the program-wide open packet and outlive the fixture. Left in
        // place, they would make later tests in the same program open these families as a
        // FamilyPacket.
        for (uint8_t f : {msgbase::FAMILY_HIPPO, msgbase::FAMILY_OMEN, msgbase::FAMILY_QWK})
            msgbase::theOpenPacket().setFactory(f, nullptr);
        AreaListFixture::TearDown();
    }
    // One area of every kind, and a long title and tag.
    void kindsOfAreas() {
        b.area("1", "NETMAIL", "FidoNet netmail", kNetmail);
        // The Internet network type changes the name within each kind: netmail becomes E-Mail
        // here, and the networked area 4 below becomes News where area 3 is Echo.
        b.area("2", "EMAIL", "Internet e-mail", kNetmail).network_type = msgbase::NET_INTERNET;
        b.area("3", "ECHO", "An echo", kNet);
        b.area("4", "NEWS", "comp.lang.c", kNet).network_type = msgbase::NET_INTERNET;
        b.area("5", "LOCAL", "Local area", kPost);
        b.area("12345", "A_VERY_LONG_AREA_TAG", "A title far too long for the pick list window row", kPost);
    }
    // The type column (columns 11 to 16) of screen rows 6 ..
    std::vector<std::string> typeColumn(const std::string& shot, int rows) {
        std::vector<std::string> out;
        for (int r = 6; r < 6 + rows; ++r) {
            std::string line = shotRows(shot, r, r);
            // Columns 1 to 10 are plain ASCII or a one-glyph frame: take
            // the text after the number.
            const size_t frame = line.find("│");
            // The frame stands in column 3, so rest starts at column 4, and 7 characters further
            // on is column 11, where the type begins. Six characters hold the longest type,
            // E-Mail; shorter ones lose their padding.
            std::string rest = line.substr(frame + std::string("│").size());
            out.push_back(trimRight(rest.substr(7, 6)));
        }
        return out;
    }
};

TEST_F(PickListTest, TypeTextForEveryFamilyAndAttributeSet) {
    using msgbase::AA_INTERNET;
    using msgbase::AA_NETMAIL;
    using msgbase::AA_NETWORKED;
    struct Case {
        uint8_t family;
        uint16_t attributes;
        bool hippo_without_info;
        const char* expected;
    };
    // QWK ignores the attributes altogether. Hippo does so only without area information, and the
    // flag for that has no effect on other families, as the last case shows. OMEN gives its own
    // name just to areas that are not networked. The Internet bit counts only together with the
    // networked bit.
    const Case cases[] = {
        {msgbase::FAMILY_QWK, AA_NETWORKED | AA_NETMAIL, false, "QWK"},
        {msgbase::FAMILY_QWK, 0, false, "QWK"},
        {msgbase::FAMILY_HIPPO, AA_NETWORKED, true, "Hippo"},
        {msgbase::FAMILY_HIPPO, AA_NETWORKED, false, "Echo"},
        {msgbase::FAMILY_HIPPO, 0, false, "Local"},
        {msgbase::FAMILY_OMEN, 0, false, "OMEN"},
        {msgbase::FAMILY_OMEN, AA_NETWORKED, false, "Echo"},
        {msgbase::FAMILY_BLUEWAVE, AA_NETWORKED | AA_NETMAIL, false, "Net"},
        {msgbase::FAMILY_BLUEWAVE, AA_NETWORKED | AA_NETMAIL | AA_INTERNET, false, "E-Mail"},
        {msgbase::FAMILY_BLUEWAVE, AA_NETWORKED, false, "Echo"},
        {msgbase::FAMILY_BLUEWAVE, AA_NETWORKED | AA_INTERNET, false, "News"},
        {msgbase::FAMILY_BLUEWAVE, 0, false, "Local"},
        {msgbase::FAMILY_BLUEWAVE, AA_INTERNET, false, "Local"},
        // Netmail without the networked bit is not a network area.
        {msgbase::FAMILY_BLUEWAVE, AA_NETMAIL, false, "Local"},
        {msgbase::FAMILY_BLUEWAVE, AA_NETWORKED, true, "Echo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.expected) + " family " + std::to_string(c.family));
        EXPECT_EQ(areaTypeText(c.family, c.attributes, c.hippo_without_info), c.expected);
    }
}

TEST_F(PickListTest, BlueWaveRowsShowNumberTypeTitleAndTagCut) {
    kindsOfAreas();
    open();
    auto& rec = testing::resetRecordingScreen();
    rec.type("\x1b");
    const std::string before = screenRows(2, 25);
    // Esc must come back as an empty result and not as the area under the bar. The list has closed
    // by then, so its rows are taken from the shot below.
    EXPECT_FALSE(pickAreaFrom(1, 0).has_value());
    EXPECT_EQ(screenRows(2, 25), before);
    // The title starts at column 18 and is cut to 44 characters; the tag
    // starts at column 62 and is cut to 15.
    EXPECT_EQ(shotRows(rec.shots.back(), 3, 13), R"(▒▒┌────────────────────────────── Message areas ─────────────────────────────┐▒▒
▒▒│  Area Type   Description                                 Area tag        │▒▒
▒▒├──────────────────────────────────────────────────────────────────────────┤▒▒
▒▒│     1 Net    FidoNet netmail                             NETMAIL         │▒▒
▒▒│     2 E-Mail Internet e-mail                             EMAIL           │▒▒
▒▒│     3 Echo   An echo                                     ECHO            │▒▒
▒▒│     4 News   comp.lang.c                                 NEWS            │▒▒
▒▒│     5 Local  Local area                                  LOCAL           │▒▒
▒▒│ 12345 Local  A title far too long for the pick list windoA_VERY_LONG_ARE │▒▒
▒▒│                                                                          │▒▒
▒▒│                                                                          │▒▒
)");
}

// Over the packet menu: its board lines on the two bottom rows do not stay
// beside or under the list window.
TEST_F(PickListTest, NothingOfTheScreenBelowStaysBesideTheWindow) {
    kindsOfAreas();
    open();
    auto& rec = testing::resetRecordingScreen();
    ui::setLanguageStrings(testing_support::areaListStrings());
    ui::putString(2, 24, "BBS   : The Demo Board", 0x1E);
    ui::putString(2, 25, "Sysop : Sam Sysop", 0x1E);
    rec.type("\x1b");
    // Esc at the first list ends the command without a message, even though false asks it to go on
    // picking.
    newMessageInChosenArea(false);
    ASSERT_FALSE(rec.shots.empty());
    // Three areas of the screen are checked together: the last row inside the window, empty as six
    // areas end on row 11, then the bottom frame with its margins, then the row under the window.
    const std::string bottom = shotRows(rec.shots.back(), 23, 25);
    EXPECT_EQ(bottom, "▒▒│" + std::string(74, ' ') + "│▒▒\n▒▒└" + [] {
        std::string rule;
        for (int i = 0; i < 74; ++i) rule += "─";
        return rule;
    }() + "┘▒▒\n" + [] {
        std::string pattern;
        for (int i = 0; i < 80; ++i) pattern += "▒";
        return pattern;
    }() + "\n");
    EXPECT_EQ(screenRows(24, 24), " BBS   : The Demo Board\n") << "the screen comes back";
}

// The shipped caption: "Description" starts in the column of the titles.
TEST_F(PickListTest, ShippedCaptionStandsOverItsColumns) {
    kindsOfAreas();
    open();
    auto& rec = testing::resetRecordingScreen();
    // Loading comes after the screen reset and replaces the fixture's strings, so the caption
    // drawn is the one in the data file. The test stops here if the file does not load.
    ASSERT_EQ(frame::loadLanguageFile((testing::dataBuildDir() / "LANGUAGE.DAT").string()),
              frame::LanguageLoad::Loaded);
    rec.type("\x1b");
    pickAreaFrom(1, 0);
    ASSERT_FALSE(rec.shots.empty());
    // Counting from the frame in column 3, "Description" begins in column 18 and "Area tag" in
    // column 62, the columns in which the rows begin the title and the tag.
    EXPECT_EQ(shotRows(rec.shots.back(), 4, 6),
              "▒▒│  Area Type   Description                                 Area tag        │▒▒\n"
              "▒▒├──────────────────────────────────────────────────────────────────────────┤▒▒\n"
              "▒▒│     1 Net    FidoNet netmail                             NETMAIL         │▒▒\n");
}

TEST_F(PickListTest, TypeColumnOfEveryFamily) {
    // The factories have to be registered before openPacket() is called for their family. Blue
    // Wave gets none, so its case runs with the regular packet class.
    msgbase::theOpenPacket().setFactory(msgbase::FAMILY_QWK, makeFamily<msgbase::FAMILY_QWK>);
    msgbase::theOpenPacket().setFactory(msgbase::FAMILY_OMEN, makeFamily<msgbase::FAMILY_OMEN>);
    msgbase::theOpenPacket().setFactory(msgbase::FAMILY_HIPPO, makeFamily<msgbase::FAMILY_HIPPO>);
    setHippoWithoutAreaInfoQuery(hippoQuery);
    kindsOfAreas();
    // The files are written once and opened five times, so a difference between the cases comes
    // from the family or the Hippo answer and not from the areas.
    const std::string base = b.write(dir.path() / "packet");
    struct Case {
        const char* name;
        uint8_t family;
        bool hippo_without_info;
        std::vector<std::string> types;
    };
    const Case cases[] = {
        {"Blue Wave", msgbase::FAMILY_BLUEWAVE, false, {"Net", "E-Mail", "Echo", "News", "Local", "Local"}},
        {"QWK", msgbase::FAMILY_QWK, false, {"QWK", "QWK", "QWK", "QWK", "QWK", "QWK"}},
        {"OMEN", msgbase::FAMILY_OMEN, false, {"Net", "E-Mail", "Echo", "News", "OMEN", "OMEN"}},
        {"Hippo without area information", msgbase::FAMILY_HIPPO, true,
         {"Hippo", "Hippo", "Hippo", "Hippo", "Hippo", "Hippo"}},
        {"Hippo with area information", msgbase::FAMILY_HIPPO, false,
         {"Net", "E-Mail", "Echo", "News", "Local", "Local"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_hippo_without_info = c.hippo_without_info;
        ASSERT_EQ(msgbase::openPacket(base, c.family), msgbase::OPEN_OK);
        // Makes sure that the packet really reports the family asked for; otherwise the type
        // column would be judged against the wrong expectations.
        ASSERT_EQ(msgbase::openedPacket()->family(), c.family);
        auto& rec = testing::resetRecordingScreen();
        rec.type("\x1b");
        pickAreaFrom(1, 0);
        ASSERT_FALSE(rec.shots.empty());
        EXPECT_EQ(typeColumn(rec.shots.back(), 6), c.types);
        // Closes the packet here because the next case opens the same files as another family.
        msgbase::closePacket();
    }
}

TEST_F(PickListTest, RowColoursAndTheBar) {
    kindsOfAreas();
    open();
    std::string bar_row;
    std::string plain_row;
    // The list starts on area 1, so row 6 has the bar and row 7, area 2, shows the plain colours.
    // Both are read while the list waits, as they are gone once pickAreaFrom() returns.
    ui::setShellHandler([&] {
        bar_row = testing::screenAttributes(6, 4, 77);
        plain_row = testing::screenAttributes(7, 4, 77);
    });
    con().extended(ui::scan::kAltJ).type("\x1b");
    pickAreaFrom(1, 0);
    ui::setShellHandler(nullptr);
    std::string bar;
    for (int c = 4; c <= 77; ++c) bar += "4A";
    EXPECT_EQ(bar_row, bar);
    // Two hex digits for each column, starting at column 4: column 18 is at offset 28. The values
    // are slot numbers in hex, so 48 is slot 72.
    auto at = [&](int col) { return plain_row.substr(size_t(2 * (col - 4)), 2); };
    EXPECT_EQ(at(9), "46");   // number, slot 70
    EXPECT_EQ(at(11), "47");  // type, slot 71
    EXPECT_EQ(at(18), "48");  // title, slot 72
    EXPECT_EQ(at(62), "49");  // tag, slot 73
    EXPECT_EQ(at(77), "48");  // the rest of the row in the title colour
}

TEST_F(PickListTest, PickAreaFromStartsAtTheCurrentAreaAndRefusesTheExcludedOne) {
    for (int a = 1; a <= 30; ++a)
        b.area(std::to_string(a), "TAG" + std::to_string(a), "Area " + std::to_string(a), kPost);
    open();
    struct Case {
        const char* name;
        int current;
        int excluded;
        std::vector<uint8_t> scans;
        std::string keys;
        int expected;  // 0: no choice
        bool changed;
    };
    const Case cases[] = {
        {"enter takes the current area", 7, 0, {}, "\r", 7, false},
        {"down from the current area", 7, 0, {ui::scan::kDown}, "\r", 8, true},
        {"up scrolls back before the current area", 7, 0, {ui::scan::kUp}, "\r", 6, true},
        {"home", 20, 0, {ui::scan::kHome}, "\r", 1, true},
        {"end", 3, 0, {ui::scan::kEnd}, "\r", 30, true},
        {"escape", 7, 0, {}, "\x1b", 0, false},
        {"the excluded area is no choice", 7, 7, {}, "\r", 0, false},
        {"another area than the excluded one", 7, 7, {ui::scan::kDown}, "\r", 8, true},
        {"an area out of range starts at area 1", 99, 0, {}, "\r", 1, true},
    };
    // Area 7 opens on the first row of the window, so Up can reach 6 only by scrolling. Number 99
    // does not exist and the list falls back to area 1; Enter there counts as a change, because 1
    // is not the number passed in.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint8_t s : c.scans) con().extended(s);
        con().type(c.keys);
        const auto picked = pickAreaFrom(c.current, c.excluded);
        // An expected 0 covers both ways of ending without a choice, Esc and Enter on the excluded
        // area. The remaining checks need a value, so they are skipped.
        if (c.expected == 0) {
            EXPECT_FALSE(picked.has_value());
            continue;
        }
        ASSERT_TRUE(picked.has_value());
        EXPECT_EQ(picked->area, c.expected);
        EXPECT_EQ(picked->tag, "TAG" + std::to_string(c.expected));
        EXPECT_EQ(picked->changed, c.changed);
        EXPECT_EQ(frame::currentPreferenceArea(), picked->tag) << "the area's preferences are selected";
    }
}

// The list opens on the current area, as high in the window as the list
// allows: never scrolled when it fits, and never leaving rows empty at its
// end when it does not.
TEST_F(PickListTest, TheCurrentAreaIsShownAsHighAsTheListAllows) {
    struct Case {
        const char* name;
        int areas;
        int current;
        int top_area;  // the area on row 6
        int bar_row;
    };
    const Case cases[] = {
        {"a list that fits: not scrolled", 3, 2, 1, 7},
        {"a list that fits, its last area", 18, 18, 1, 23},
        {"a long list: the current area on the first row", 30, 7, 7, 6},
        {"near its end: no empty rows", 30, 25, 13, 18},
        {"its last area", 30, 30, 13, 23},
    };
    // With 30 areas and 18 rows the top area can be 13 at most, or rows would stay empty. Area 7
    // can therefore be at the top itself, while area 25 ends up on row 6 + 25 - 13 = 18.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old packet is closed before its files are written again under the same name, and a
        // fresh builder keeps the areas of the case before from being added to the new ones.
        msgbase::closePacket();
        b = testing::BlueWaveBuilder{"TESTBBS"};
        for (int a = 1; a <= c.areas; ++a)
            b.area(std::to_string(a), "TAG" + std::to_string(a), "Area " + std::to_string(a), kPost);
        open();
        auto& rec = testing::resetRecordingScreen();
        ui::setLanguageStrings(testing_support::areaListStrings());
        int bar_row = 0;
        ui::setShellHandler([&] {
            // Looks for the bar by its colour on every list row. If it is on none of them bar_row
            // stays 0, which no case expects.
            for (int r = 6; r <= 23; ++r)
                if (testing::screenAttributes(r, 4, 4) == "4A") bar_row = r;
        });
        rec.extended(ui::scan::kAltJ).type("\x1b");
        pickAreaFrom(c.current, 0);
        ui::setShellHandler(nullptr);
        const std::string top = "   " + std::to_string(c.top_area) + " Local  Area " + std::to_string(c.top_area) + " ";
        EXPECT_NE(shotRows(rec.shots.back(), 6, 6).find(top), std::string::npos) << shotRows(rec.shots.back(), 6, 6);
        EXPECT_EQ(bar_row, c.bar_row);
        // The last visible area is the end of the list or the one 17 rows below the top. For 3
        // areas that is area 3 on row 8; for 30 areas from 13 on it is area 30 on row 23.
        const int last_area = std::min(c.areas, c.top_area + 17);
        EXPECT_NE(shotRows(rec.shots.back(), 6 + last_area - c.top_area, 6 + last_area - c.top_area)
                      .find("Area " + std::to_string(last_area) + " "),
                  std::string::npos);
    }
}

TEST_F(PickListTest, NewMessageInChosenAreaFromTheReaderWritesOneMessage) {
    for (int a = 1; a <= 4; ++a)
        b.area(std::to_string(a), "TAG" + std::to_string(a), "Area " + std::to_string(a), kPost);
    open();
    setCurrentWriteArea(2);
    // The list opens on the write area 2, so Down and Enter choose 3. No Esc is queued: called
    // with true, the command has to return by itself after one message.
    con().extended(ui::scan::kDown).type("\r");
    newMessageInChosenArea(true);
    EXPECT_EQ(new_messages, (std::vector<int>{3}));
    EXPECT_EQ(currentWriteArea(), 2) << "put back on leaving";
    EXPECT_EQ(con().keysLeft(), 0u);
}

TEST_F(PickListTest, NewMessageInChosenAreaFromThePacketMenuPicksAgainUntilEscape) {
    for (int a = 1; a <= 4; ++a)
        b.area(std::to_string(a), "TAG" + std::to_string(a), "Area " + std::to_string(a), kPost);
    open();
    setCurrentWriteArea(1);
    std::vector<int> write_area_seen;
    // Takes the place of the fixture's recorder to note the write area at the moment of the call
    // as well. It has to be the area just picked, and it is put back to 1 only when the whole
    // command ends.
    readerHooks().new_message_in_area = [&](int area) {
        new_messages.push_back(area);
        write_area_seen.push_back(currentWriteArea());
    };
    // Pick 2; the list opens again on area 2: Down picks 3; then Esc.
    con().extended(ui::scan::kDown).type("\r").extended(ui::scan::kDown).type("\r\x1b");
    newMessageInChosenArea(false);
    EXPECT_EQ(new_messages, (std::vector<int>{2, 3}));
    EXPECT_EQ(write_area_seen, (std::vector<int>{2, 3}));
    EXPECT_EQ(currentWriteArea(), 1);
}

TEST_F(PickListTest, NewMessageInChosenAreaPicksAgainWhenTheCheckRefuses) {
    for (int a = 1; a <= 3; ++a)
        b.area(std::to_string(a), "TAG" + std::to_string(a), "Area " + std::to_string(a), kPost);
    open();
    int checks = 0;
    // The first call raises the counter to 1 and refuses; the second raises it to 2 and agrees.
    setReplyPacketSettledCheck([&] { return ++checks > 1; });
    // The first Enter picks area 1 and is refused, and the second answers the list that opens
    // again. A refusal does not count as the one message, so the command goes on even when called
    // with true.
    con().type("\r").type("\r");
    newMessageInChosenArea(true);
    EXPECT_EQ(checks, 2);
    EXPECT_EQ(new_messages, (std::vector<int>{1}));
}

TEST_F(PickListTest, WiredAsTheReaderCommand) {
    b.area("1", "ONE", "One", kPost);
    b.area("2", "TWO", "Two", kPost);
    open();
    // The wiring has to come before the recorder is set, since it fills in the hooks and could put
    // the real composer back over it.
    app::wireProgram();
    // The composer behind the new message is recorded instead.
    readerHooks().new_message_in_area = [this](int area) { new_messages.push_back(area); };
    con().extended(ui::scan::kEnd).type("\r");
    // Called through the hook and not by name, so the test fails if the wiring does not connect
    // the command.
    readerHooks().new_message_in_chosen_area();
    EXPECT_EQ(new_messages, (std::vector<int>{2}));
}

TEST(AreaCursor, MovesKeepTheBarInsideTheWindow) {
    // In a cursor the first number is how many areas are scrolled off above the window and the
    // second is the bar's row, counted from 1. Their sum is the area: {20, 10} is area 30.
    struct Case {
        const char* name;
        AreaCursor start;
        uint8_t scan;
        int count;
        AreaCursor expected;
    };
    // 10 rows, page 9.
    const Case cases[] = {
        {"down inside", {0, 3}, ui::scan::kDown, 30, {0, 4}},
        {"down at the bottom row scrolls", {0, 10}, ui::scan::kDown, 30, {1, 10}},
        {"down at the end stays", {20, 10}, ui::scan::kDown, 30, {20, 10}},
        {"up at the top row scrolls", {5, 1}, ui::scan::kUp, 30, {4, 1}},
        {"up at the first stays", {0, 1}, ui::scan::kUp, 30, {0, 1}},
        {"page down", {0, 1}, ui::scan::kPgDn, 30, {9, 1}},
        {"page down clamps", {18, 5}, ui::scan::kPgDn, 30, {20, 10}},
        {"page up", {15, 5}, ui::scan::kPgUp, 30, {6, 5}},
        {"page up clamps", {2, 5}, ui::scan::kPgUp, 30, {0, 1}},
        {"home", {12, 4}, ui::scan::kHome, 30, {0, 1}},
        {"end", {0, 1}, ui::scan::kEnd, 30, {20, 10}},
        {"end of a short list", {0, 1}, ui::scan::kEnd, 4, {0, 4}},
        {"an empty list", {0, 1}, ui::scan::kDown, 0, {0, 1}},
    };
    // With 30 areas on 10 rows, first can be 20 at most. PgDn from {18, 5} would give 27, so it
    // stops at 20 and the bar drops to the last row. PgUp from {2, 5} would go below 0, so both go
    // to the start.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AreaCursor cur = c.start;
        // The result is true even when nothing moves, as with Up on the first area or in an empty
        // list: it tells that the key is a movement key, not that the cursor changed.
        EXPECT_TRUE(moveCursor(cur, c.scan, c.count, 10, 9));
        EXPECT_EQ(cur.first, c.expected.first);
        EXPECT_EQ(cur.bar, c.expected.bar);
    }
    AreaCursor cur;
    // False leaves the key to the caller, which can then treat it as a command.
    EXPECT_FALSE(moveCursor(cur, 0x3B, 30, 10, 9)) << "F1 is no movement key";
}

}  // namespace
}  // namespace quillon::reader
