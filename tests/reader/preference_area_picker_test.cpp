/*
 * Runs the area picker end to end: each test queues keystrokes, calls areaOverridePicker(), which
 * works through them, and then checks the screen shots and the preference records left in
 * MYBBS.INI. Because the call returns only once the picker is left, keys, shots and the closing
 * Escape must be queued before it. The fixture builds a four-area packet in memory, and the
 * helpers turn preference records into file bytes and back. The preference state is global, so the
 * fixture resets it before and after each test.
 */
#include "reader/preference_area_picker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/preference_editor.h"
#include "frame/preferences.h"
#include "msgbase/bluewave_records.h"
#include "platform/fixed_text.h"
#include "support/bluewave_builder.h"
#include "support/screen_fixture.h"
#include "support/setup_fixture.h"
#include "support/test_paths.h"
#include "ui/language_strings.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::reader {
namespace {

using quillon::testing::dumpLines;
using quillon::testing::readFile;
using quillon::testing::writeFile;
using ui::scan::kDelete;
using ui::scan::kDown;
using ui::scan::kEnd;
using ui::scan::kHome;
using ui::scan::kPgDn;
using ui::scan::kPgUp;
using ui::scan::kUp;

// The Type column follows from these flags: kLocal lacks AF_NETWORKED and shows as "Local", kNet
// has both network bits and shows as "Net". Areas added without flags here show as "Echo".
constexpr uint16_t kLocal = msgbase::AF_SCANNED | msgbase::AF_POST;
constexpr uint16_t kNet = msgbase::AF_SCANNED | msgbase::AF_POST | msgbase::AF_NETWORKED | msgbase::AF_NETMAIL;

// The raw object bytes serve as the file image, so joining several results gives a preference file
// with one record after another.
std::string bytesOf(const frame::PreferenceRecord& r) {
    return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

// An empty name makes the packet's own record, which the tests put first in the file; any other
// name makes an area's record. The built-in values go in first, then every setting is marked as
// inherited.
frame::PreferenceRecord allInherited(const std::string& name = "") {
    frame::PreferenceRecord r;
    frame::setBuiltinPreferences(r);
    frame::markAllInherited(r);
    setFieldText(r.record_name, name);
    return r;
}

// The division drops an incomplete record at the end, so tests that care about the count assert
// it. An empty file skips the copy, as the data pointer of an empty vector may be null.
std::vector<frame::PreferenceRecord> records(const std::string& bytes) {
    std::vector<frame::PreferenceRecord> out(bytes.size() / sizeof(frame::PreferenceRecord));
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(frame::PreferenceRecord));
    return out;
}

// Names stay in file order, so comparing the result checks where each record stands as well as
// whether it exists.
std::vector<std::string> namesOf(const std::vector<frame::PreferenceRecord>& rs) {
    std::vector<std::string> names;
    for (const frame::PreferenceRecord& r : rs) names.push_back(fieldText(r.record_name));
    return names;
}

class AreaPicker : public quillon::testing::SetupTest {
protected:
    quillon::testing::BlueWaveBuilder packet{"MYBBS"};

    // The four areas land on screen rows 6 to 9. SYSOP has a title too long for its column and
    // LINUX_AND_OTHER_SYSTEMS a tag too long for its own, which the layout test relies on.
    void SetUp() override {
        SetupTest::SetUp();
        std::vector<std::string> strings(ui::kLanguageStringCount);
        strings[kLangAreaListTitle] = "Message areas";
        ui::setLanguageStrings(strings);
        frame::resetPreferenceState();
        frame::setPreferenceDataDirectory(dir.path().string());
        frame::setPreferencePacket("MYBBS");
        packet.header.version = 3;
        packet.area("1", "LOCAL", "Local chat", kLocal);
        packet.area("2", "NETMAIL", "Netmail", kNet);
        packet.area("3", "SYSOP", "Sysop echo with a title much longer than forty-four characters");
        packet.area("10", "LINUX_AND_OTHER_SYSTEMS", "Linux talk");
    }
    void TearDown() override {
        frame::resetPreferenceState();
        SetupTest::TearDown();
    }

    // Nothing about the areas is on disk until this runs, so a test can still change packet.areas
    // or the header version first.
    void writeAreas() { packet.write(dir.path()); }
    std::string setupFile() { return readFile(dir / "MYBBS.INI"); }
    // The cursor's row in a shot: the one whose first cell has the bar's
    // colour (slot 74).
    std::vector<std::string> attributes;
    // The handler runs later, while the picker is reading keys, and adds to shots and attributes
    // together, so one index fits both. Rows 6 to 23 give two hex digits each, 36 characters per
    // shot.
    void snapWithBar() {
        ui::setShellHandler([this] {
            shots.push_back(rawScreen());
            std::string bars;
            for (int row = 6; row <= 23; ++row) bars += quillon::testing::screenAttributes(row, 10, 10);
            attributes.push_back(bars);
        });
        snap();
    }
    // The row (from 6) of the bar in shot i, 0 when none.
    int barRow(size_t i) const {
        // Steps by whole cells, so digits from two neighbouring rows can't pass for a match. A bar
        // on row 8 is found at r = 2, offset 4, where "4A" is 74 in hex.
        for (int r = 0; r < 18; ++r)
            if (attributes[i].substr(static_cast<size_t>(r) * 2, 2) == "4A") return 6 + r;
        return 0;
    }
};

TEST_F(AreaPicker, ShowsTheAreasWithTheirTypesAndMarks) {
    writeAreas();
    // Only SYSOP has a record besides the packet's, so row 8 alone should carry the own-record
    // mark.
    writeFile(dir / "MYBBS.INI", bytesOf(allInherited()) + bytesOf(allInherited("SYSOP")));
    snap();
    escape();
    areaOverridePicker();
    ASSERT_EQ(shots.size(), 1u);
    const std::string& s = shots[0];
    EXPECT_NE(dumpLines(s, 3, 3).find(" Message areas "), std::string::npos);
    EXPECT_EQ(dumpLines(s, 4, 4).substr(4, 65), " Area Type  Description                                  Area tag");
    EXPECT_EQ(dumpLines(s, 5, 5).substr(2, 76), "\xC3" + std::string(74, '\xC4') + "\xB4");
    // Columns 4 to 77: own-record mark, tag mark, number ending at column
    // 9, type at 11, title (cut to 44) at 17, tag (cut to 15) at 62.
    auto row = [](const char* own, const char* number, const char* type, std::string title, std::string tag) {
        // resize both pads and cuts, which keeps each expected row at 74 characters:
        // 1+1+4+1+5+1+44+1+15+1.
        title.resize(44, ' ');
        tag.resize(15, ' ');
        std::string text = std::string(own) + " " + number + " " + type + " " + title + " " + tag + " ";
        return text;
    };
    EXPECT_EQ(dumpLines(s, 6, 6).substr(3, 74), row(" ", "   1", "Local", "Local chat", "LOCAL"));
    EXPECT_EQ(dumpLines(s, 7, 7).substr(3, 74), row(" ", "   2", "Net  ", "Netmail", "NETMAIL"));
    EXPECT_EQ(dumpLines(s, 8, 8).substr(3, 74),
              row("\xFE", "   3", "Echo ", "Sysop echo with a title much longer than for", "SYSOP"));
    EXPECT_EQ(dumpLines(s, 9, 9).substr(3, 74), row(" ", "  10", "Echo ", "Linux talk", "LINUX_AND_OTHER"));
    EXPECT_EQ(dumpLines(s, 10, 10).substr(3, 74), std::string(74, ' '));
}

TEST_F(AreaPicker, TwoTaggedAreasGetTheRecordAndTheChosenOneDoesNot) {
    writeAreas();
    keys({kDown});
    con().type("  ");  // tags NETMAIL and SYSOP, moving down
    con().type("\r");  // chooses LINUX_AND_OTHER_SYSTEMS
    // Options: entry mode, quote style from Default to 0.
    keys({kDown});
    // The first Enter opens entry mode, the second changes the quote style. The two Escapes then
    // go back to the list, where the shot is taken.
    enter();
    keys({kDown, kDown, kDown});
    enter();
    escape();
    escape();
    snap();
    escape();  // leaves the picker
    areaOverridePicker();
    const std::vector<frame::PreferenceRecord> rs = records(setupFile());
    // No preference file existed beforehand, so the packet's record was created ahead of the two
    // area records.
    ASSERT_EQ(rs.size(), 3u);
    EXPECT_EQ(namesOf(rs), (std::vector<std::string>{"", "NETMAIL", "SYSOP"}));
    EXPECT_EQ(rs[0].quote_style, frame::QUOTE_STYLE_INHERIT);  // the packet is left alone
    EXPECT_EQ(rs[1].quote_style, 0);
    // The names differ, so the comparison starts at byte 51; from there on both tagged areas must
    // have received identical settings.
    EXPECT_EQ(bytesOf(rs[2]).substr(51), bytesOf(rs[1]).substr(51));
    EXPECT_FALSE(frame::areaOverrideTargets().active);
    // Back in the list both show their own records.
    ASSERT_EQ(shots.size(), 1u);
    // Index 3 is column 4, the own-record mark, and index 4 is the tag mark. The cast matters
    // where char is signed: 0xFE would otherwise read as -2 and never equal 254.
    EXPECT_EQ(static_cast<uint8_t>(dumpLines(shots[0], 7, 7)[3]), 0xFE);
    EXPECT_EQ(static_cast<uint8_t>(dumpLines(shots[0], 7, 7)[4]), 0xFE);  // still tagged
    EXPECT_EQ(static_cast<uint8_t>(dumpLines(shots[0], 8, 8)[3]), 0xFE);
    EXPECT_EQ(dumpLines(shots[0], 9, 9)[3], ' ');

    // Read back through the preference levels.
    frame::selectPreferences("MYBBS", "SYSOP");
    EXPECT_EQ(frame::effectivePreferences().quote_style, 0);
    frame::selectPreferences("MYBBS", "NETMAIL");
    EXPECT_EQ(frame::effectivePreferences().quote_style, 0);
    frame::selectPreferences("MYBBS", "LINUX_AND_OTHER_SYSTEMS");
    // No record exists for this area and the packet's record inherits, so the value 2 comes from
    // below the packet level.
    EXPECT_EQ(frame::effectivePreferences().quote_style, 2);
    frame::selectPreferences("MYBBS", "LOCAL");
    EXPECT_EQ(frame::effectivePreferences().quote_style, 2);
}

TEST_F(AreaPicker, WithoutTagsTheChosenAreaGetsItsRecord) {
    writeAreas();
    writeFile(dir / "MYBBS.INI", bytesOf(allInherited()));
    keys({kDown});
    enter();  // NETMAIL
    enter();  // read mode
    enter();  // title scan: Default -> No
    escape();
    escape();
    escape();
    areaOverridePicker();
    const std::vector<frame::PreferenceRecord> rs = records(setupFile());
    ASSERT_EQ(rs.size(), 2u);
    EXPECT_EQ(fieldText(rs[1].record_name), "NETMAIL");
    // Both bits must be clear: without the inherit bit the area decides for itself, and without
    // the other its answer is No.
    EXPECT_EQ(rs[1].read_flags & (frame::RF_TITLE_SCAN | frame::RF_TITLE_SCAN_INHERIT), 0);
}

TEST_F(AreaPicker, StarPlusAndMinusTagAndUntagEveryArea) {
    writeAreas();
    con().type(" ");  // tags LOCAL
    // Star inverts each tag, so LOCAL loses its tag while the other three gain one. Plus and minus
    // set all tags alike, whatever they were before.
    con().type("*");
    snap();
    con().type("+");
    snap();
    con().type("-");
    snap();
    escape();
    areaOverridePicker();
    ASSERT_EQ(shots.size(), 3u);
    auto tags = [&](size_t shot) {
        std::string t;
        for (int row = 6; row <= 9; ++row) t += dumpLines(shots[shot], row, row)[4] == '\xFE' ? 'T' : '.';
        return t;
    };
    EXPECT_EQ(tags(0), ".TTT");
    EXPECT_EQ(tags(1), "TTTT");
    EXPECT_EQ(tags(2), "....");
}

TEST_F(AreaPicker, DeleteRemovesOnlyAnOwnRecord) {
    writeAreas();
    // LOCAL is record 1 and SYSOP record 2. Deleting LOCAL closes the gap, so a record number
    // remembered from before would no longer find SYSOP.
    writeFile(dir / "MYBBS.INI",
              bytesOf(allInherited()) + bytesOf(allInherited("LOCAL")) + bytesOf(allInherited("SYSOP")));
    keys({kDelete});    // LOCAL's record goes; on to NETMAIL
    con().type(" ");    // tags NETMAIL; on to SYSOP
    keys({kUp});        // back to NETMAIL
    keys({kDelete});    // tagged, but no record: nothing, not even a move
    con().type(" ");    // untags NETMAIL: the cursor was still there
    snap();
    escape();
    areaOverridePicker();
    EXPECT_EQ(namesOf(records(setupFile())), (std::vector<std::string>{"", "SYSOP"}));
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(dumpLines(shots[0], 6, 6)[3], ' ');
    EXPECT_EQ(static_cast<uint8_t>(dumpLines(shots[0], 8, 8)[3]), 0xFE);  // SYSOP found again at record 1
    // A blank here shows that the ignored Delete left the cursor alone. Had it moved on, the last
    // space would have tagged SYSOP and left NETMAIL tagged.
    EXPECT_EQ(dumpLines(shots[0], 7, 7)[4], ' ');
}

TEST_F(AreaPicker, ThreeAreasPageDownGoesToTheThirdWithoutScrolling) {
    packet.areas.pop_back();
    writeAreas();
    snapWithBar();
    keys({kPgDn});
    snapWithBar();
    keys({kPgDn});  // on the last area: nothing
    snapWithBar();
    keys({kPgUp});
    snapWithBar();
    escape();
    areaOverridePicker();
    ASSERT_EQ(shots.size(), 4u);
    EXPECT_EQ(barRow(0), 6);
    EXPECT_EQ(barRow(1), 8);
    EXPECT_EQ(barRow(2), 8);
    EXPECT_EQ(barRow(3), 6);
    // The top row still shows the same area, so the bar moved and the list did not scroll.
    EXPECT_EQ(dumpLines(shots[1], 6, 6).substr(3, 20), dumpLines(shots[0], 6, 6).substr(3, 20));
}

TEST_F(AreaPicker, ALongListScrollsAPageAtATime) {
    packet.areas.clear();
    for (int a = 1; a <= 40; ++a) packet.area(std::to_string(a), "TAG" + std::to_string(a), "Area " + std::to_string(a));
    writeAreas();
    // Six characters from column 4 cover the two mark columns and the four-wide number, hence "
    // 2" for an untagged area 2.
    auto first_area = [&](size_t shot) { return dumpLines(shots[shot], 6, 6).substr(3, 6); };
    auto last_row_area = [&](size_t shot) { return dumpLines(shots[shot], 23, 23).substr(3, 6); };
    // Eighteen rows are visible. Seventeen Downs reach area 18 on row 23, and the eighteenth
    // brings area 19 in, leaving area 2 on top. Page Down then gives 2 + 17 = 19 as the top area.
    for (int i = 0; i < 18; ++i) keys({kDown});  // one past the bottom row: scrolls one
    snapWithBar();
    keys({kPgDn});  // from the bottom row a page on: 17 areas
    snapWithBar();
    keys({kEnd});
    snapWithBar();
    keys({kDown});  // on the last area: nothing
    snapWithBar();
    keys({kPgUp});  // to the top row
    snapWithBar();
    keys({kPgUp});  // a page back
    snapWithBar();
    keys({kUp});  // on the top row: scrolls back one
    snapWithBar();
    keys({kHome});
    snapWithBar();
    escape();
    areaOverridePicker();
    ASSERT_EQ(shots.size(), 8u);
    EXPECT_EQ(first_area(0), "     2");
    EXPECT_EQ(barRow(0), 23);
    EXPECT_EQ(first_area(1), "    19");
    EXPECT_EQ(barRow(1), 23);
    EXPECT_EQ(last_row_area(2), "    40");
    EXPECT_EQ(barRow(2), 23);
    EXPECT_EQ(last_row_area(3), "    40");
    EXPECT_EQ(barRow(3), 23);
    // End showed areas 23 to 40, so Page Up first moves the bar to area 23 without scrolling. The
    // next one scrolls to 23 - 17 = 6.
    EXPECT_EQ(first_area(4), "    23");
    EXPECT_EQ(barRow(4), 6);
    EXPECT_EQ(first_area(5), "     6");
    EXPECT_EQ(first_area(6), "     5");
    EXPECT_EQ(barRow(6), 6);
    EXPECT_EQ(first_area(7), "     1");
    EXPECT_EQ(barRow(7), 6);
}

TEST_F(AreaPicker, HippoRecordsAreNamedByTheAreaTitle) {
    // With this version a record is matched and named by title, so "Netmail" marks row 7 although
    // the tag is NETMAIL.
    packet.header.version = 254;
    writeAreas();
    writeFile(dir / "MYBBS.INI", bytesOf(allInherited()) + bytesOf(allInherited("Netmail")));
    snap();
    con().type(" \r");  // tags Local chat, chooses Netmail
    enter();
    enter();  // read mode: title scan Default -> No
    escape();
    escape();
    escape();
    areaOverridePicker();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(static_cast<uint8_t>(dumpLines(shots[0], 7, 7)[3]), 0xFE);
    // The tagged area gets the new record, not the chosen one. It is appended, so Local chat comes
    // last although it is the first area.
    EXPECT_EQ(namesOf(records(setupFile())), (std::vector<std::string>{"", "Netmail", "Local chat"}));
}

TEST_F(AreaPicker, WithoutAHostInformationFileNothingIsShownOrMade) {
    con().type("\r");
    areaOverridePicker();
    // The queued Enter is still there, so the picker returned before reading any key. The same key
    // serves to check the second call.
    EXPECT_EQ(con().keysLeft(), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir / "MYBBS.INI"));
    frame::setPreferencePacket("../MYBBS");
    areaOverridePicker();
    EXPECT_EQ(con().keysLeft(), 1u);
}

}  // namespace
}  // namespace quillon::reader
