/*
 * Drives bulletinList() with scripted keys and compares what it draws with expected screens. Keys
 * are queued before the call, because the list reads them until Escape and returns only then.
 * Screens in mid-run are caught in two ways: by a shell handler that Alt-J triggers, or by the
 * recording screen, whose shots are searched afterwards. Tests that take the recording screen set
 * the idle flag and the texts again after the reset. Most tests also check that the screen
 * underneath comes back or that no key is left over.
 */
#include "msgbase/open_packet.h"
#include "reader/bulletin_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/config_record.h"
#include "msgbase/packet.h"
#include "platform/fixed_text.h"
#include "support/bluewave_builder.h"
#include "support/screen_fixture.h"
#include "support/test_paths.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::reader {
namespace {

using msgbase::Bulletin;
using quillon::testing::screenAttributes;
using quillon::testing::screenRows;
using quillon::testing::screenText;
using quillon::testing::TempDir;
using quillon::testing::writeFile;

constexpr uint8_t kUp = 0x48, kDown = 0x50, kAltJ = 0x24;

// The vector has the full string count, so any other string the code asks for is empty rather than
// out of range.
void setTexts() {
    std::vector<std::string> strings(ui::kLanguageStringCount);
    strings[kLangAnsiPagePrompt] = "-- More --";
    strings[kLangAnsiEnd] = "-- End --";
    strings[kLangNoBulletins] = "This packet has no bulletins";
    ui::setLanguageStrings(strings);
}

// Fixture for the list tests. The handler it installs captures this and appends to shots, so
// TearDown() must remove it before the fixture is destroyed.
class BulletinListTest : public quillon::testing::ScreenTest {
protected:
    TempDir dir;
    std::vector<std::string> shots;
    void SetUp() override {
        ScreenTest::SetUp();
        ui::screen().idle_enabled = false;
        setTexts();
        // Alt-J snapshots the list rows while the list waits.
        ui::setShellHandler([this] { shots.push_back(screenRows(14, 19)); });
    }
    void TearDown() override { ui::setShellHandler(nullptr); }
    void keys(std::initializer_list<uint8_t> scans) {
        for (uint8_t s : scans) con().extended(s);
    }
    void snap() { con().extended(kAltJ); }
};

// Two more entries than the window's three rows, so the list can scroll by two at most. NEWS has
// no extension, which covers the blank extension column.
const std::vector<Bulletin> kFive = {
    {"WELCOME.TXT", "01 Mar 24  10:15"}, {"BLT0001.ANS", "02 Mar 24  11:00"},
    {"NEWS", "03 Mar 24  12:30"},        {"RULES.TXT", "04 Mar 24  09:05"},
    {"BLT0002.ANS", "05 Mar 24  23:59"},
};

TEST_F(BulletinListTest, ThreeEntriesAtATimeAndScrolling) {
    snap();
    keys({kDown, kDown});
    snap();
    keys({kDown, kDown, kDown});  // the last Down is past the end
    snap();
    // From the last entry the bar goes to RULES, NEWS and BLT0001. The first two are already in
    // view, so only the third Up scrolls, and by one row.
    keys({kUp, kUp, kUp});
    snap();
    con().type("\x1b");
    // Text under the window shows left of it and comes back afterwards.
    ui::putString(1, 16, "under the list", 0x1E);
    const std::string before = screenText();
    bulletinList(kFive, dir.path().string());
    EXPECT_EQ(screenText(), before);
    ASSERT_EQ(shots.size(), 4u);
    // The snapshot takes rows 14 to 19, while the window ends at row 18. The extra "\n" after the
    // raw string is the empty row 19.
    EXPECT_EQ(shots[0], R"(        ┌────────────────────────────────┐
        │ WELCOME TXT   01 Mar 24  10:15 │
under th│ BLT0001 ANS   02 Mar 24  11:00 │
        │ NEWS          03 Mar 24  12:30 │
        └────────────────────────────────┘
)"
                        "\n");
    EXPECT_EQ(shots[1], shots[0]);  // the bar moved; the rows did not
    // The first two further Downs scroll one row each and the third changes nothing, so NEWS, the
    // third entry, is at the top.
    EXPECT_EQ(shots[2], R"(        ┌────────────────────────────────┐
        │ NEWS          03 Mar 24  12:30 │
under th│ RULES   TXT   04 Mar 24  09:05 │
        │ BLT0002 ANS   05 Mar 24  23:59 │
        └────────────────────────────────┘
)"
                        "\n");
    EXPECT_EQ(shots[3], R"(        ┌────────────────────────────────┐
        │ BLT0001 ANS   02 Mar 24  11:00 │
under th│ NEWS          03 Mar 24  12:30 │
        │ RULES   TXT   04 Mar 24  09:05 │
        └────────────────────────────────┘
)"
                        "\n");
}

TEST_F(BulletinListTest, ColoursAndTheBar) {
    std::vector<std::string> rows;
    // Replaces the fixture's handler for this test. It refers to the local rows, which outlives
    // the bulletinList() call below. Each cell gives two digits, and the bars separate the three
    // pieces.
    ui::setShellHandler([&] {
        rows.push_back(screenAttributes(14, 9, 9) + "|" + screenAttributes(15, 9, 42) + "|" +
                       screenAttributes(16, 9, 42));
    });
    snap();
    keys({kDown});
    snap();
    con().type("\x1b");
    bulletinList(kFive, dir.path().string());
    ASSERT_EQ(rows.size(), 2u);
    auto rep = [](const char* a, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += a;
        return s;
    };
    // Slots are their own numbers here: frame 03, row blank 05, name and
    // extension 07, date 05, bar 08.
    const std::string bar = "03" + rep("08", 32) + "03";
    // 34 cells, like the bar: frame, blank, 7 of name, 1 of padding, 3 of extension, 3 blanks, 16
    // of date, blank, frame. Only the characters of the name and extension have colour 07; their
    // padding keeps 05.
    const std::string plain_blt = "03" + rep("05", 1) + rep("07", 7) + rep("05", 1) + rep("07", 3) + rep("05", 3) +
                                  rep("05", 16) + rep("05", 1) + "03";
    EXPECT_EQ(rows[0], "03|" + bar + "|" + plain_blt);
    // After one Down the bar is on row 16, the last piece of the string.
    EXPECT_EQ(rows[1].substr(rows[1].size() - bar.size()), bar);
    // Offset 3 skips "03|" and is the first cell of row 15. Frame, blank and name colours there
    // show that the row lost its bar.
    EXPECT_EQ(rows[1].substr(3, 2), "03");
    EXPECT_EQ(rows[1].substr(5, 2), "05");
    EXPECT_EQ(rows[1].substr(7, 2), "07");
}

TEST_F(BulletinListTest, OneBulletinOneEntryUpAndDownDoNothing) {
    snap();
    keys({kDown, kUp, kDown});
    snap();
    con().type("\x1b");
    bulletinList({{"ONLY.TXT", "09 Jan 25  08:00"}}, dir.path().string());
    ASSERT_EQ(shots.size(), 2u);
    // The window keeps its three rows even when there are fewer entries.
    EXPECT_EQ(shots[0], R"(        ┌────────────────────────────────┐
        │ ONLY    TXT   09 Jan 25  08:00 │
        │                                │
        │                                │
        └────────────────────────────────┘
)"
                        "\n");
    EXPECT_EQ(shots[1], shots[0]);
    // Up and Down were read and ignored, and Escape was the key that ended the list.
    EXPECT_EQ(con().keysLeft(), 0u);
}

// Eight characters of the name and five of the extension, in the DOS
// columns (an eight-character name runs into its extension there too).
TEST_F(BulletinListTest, LongNamesAreCutOnTheScreen) {
    snap();
    con().type("\x1b");
    // The name keeps "averyver" and the extension "markd", 8 + 5 characters, so the date stays in
    // its column.
    bulletinList({{"averyverylongname.markdown", "09 Jan 25  08:00"}}, dir.path().string());
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(screenRows(1, 1), "\n");
    EXPECT_NE(shots[0].find("│ averyvermarkd 09 Jan 25  08:00 │"), std::string::npos) << shots[0];
}

TEST_F(BulletinListTest, EnterShowsTheHighlightedBulletin) {
    // Lower case on disk against RULES.TXT in the list, so the file must be found regardless of
    // case.
    writeFile(dir / "rules.txt", "\x1b[1;31mNo flaming\r\n");
    auto& rec = quillon::testing::resetRecordingScreen();
    ui::screen().idle_enabled = false;
    setTexts();
    ui::setShellHandler(nullptr);
    // Three Downs from the first entry reach index 3, RULES.TXT.
    for (int i = 0; i < 3; ++i) rec.extended(kDown);
    rec.type("\r");  // into the viewer
    rec.type(" ");   // the end prompt
    // Closes the list, which is waiting again once the viewer has returned.
    rec.type("\x1b");
    bulletinList(kFive, dir.path().string());
    EXPECT_EQ(rec.keysLeft(), 0u);
    // The viewer's last screen: the text, the end prompt at the bottom.
    bool seen = false;
    // The text must start at the top left of the screen, with its colour sequence acted on and not
    // shown as characters.
    for (const std::string& s : rec.shots)
        if (s.rfind("No flaming\n", 0) == 0 && s.find("-- End --") != std::string::npos) seen = true;
    EXPECT_TRUE(seen);
    EXPECT_EQ(screenText(), std::string(25, '\n'));
}

TEST_F(BulletinListTest, NamesThatLeaveTheDirectoryOrAreMissingShowNothing) {
    TempDir outside;
    writeFile(outside / "secret.txt", "Private words");
    // Leads from dir to the file because both temporary directories have the same parent. The file
    // does exist, so a missing file cannot be why this entry shows nothing.
    const std::string rel = "../" + outside.path().filename().string() + "/secret.txt";
    const std::vector<Bulletin> bad = {
        {rel, "01 Jan 24  00:00"},
        {outside.path().string() + "/secret.txt", "01 Jan 24  00:00"},
        {"MISSING.TXT", "01 Jan 24  00:00"},
        {"..", "01 Jan 24  00:00"},
    };
    auto& rec = quillon::testing::resetRecordingScreen();
    ui::screen().idle_enabled = false;
    setTexts();
    ui::putString(1, 16, "under the list", 0x1E);
    const std::string before = screenText();
    // Enter on every entry: none opens the viewer, which would wait for a
    // key of its own.
    for (size_t i = 0; i < bad.size(); ++i) {
        // Enter leaves the bar where it is, so each Down moves to the next bad name. The last one
        // is past the end and does nothing.
        rec.type("\r");
        rec.extended(kDown);
    }
    rec.type("\x1b");
    bulletinList(bad, dir.path().string());
    EXPECT_EQ(rec.keysLeft(), 0u);
    // Every screen shown was the list over what lay under it: no file
    // text, no viewer prompt.
    ASSERT_FALSE(rec.shots.empty());
    for (const std::string& shot : rec.shots) {
        EXPECT_EQ(shot.find("Private words"), std::string::npos) << shot;
        EXPECT_EQ(shot.find("-- End --"), std::string::npos) << shot;
        EXPECT_EQ(quillon::testing::dumpLines(shot, 14, 14), "        ┌────────────────────────────────┐\n")
            << shot;
        // The window starts at column 9, so the first eight characters of "under the list" stay
        // visible beside it.
        EXPECT_EQ(quillon::testing::dumpLines(shot, 16, 16).substr(0, 8), "under th") << shot;
    }
    EXPECT_EQ(screenText(), before);
}

TEST_F(BulletinListTest, NoBulletinsShowsANoticeForTwoSeconds) {
    auto& rec = quillon::testing::resetRecordingScreen();
    ui::screen().idle_enabled = false;
    setTexts();
    ui::putString(1, 12, "menu", 0x1E);
    const std::string before = screenText();
    // Longer than the two seconds the notice stays up, so it closes by itself without a key.
    rec.pause(2500);
    bulletinList({}, dir.path().string());
    EXPECT_EQ(screenText(), before);
    ASSERT_FALSE(rec.shots.empty());
    const std::string& shot = rec.shots.back();
    EXPECT_EQ(quillon::testing::screenRows(1, 1), "\n");
    // Rows 10..14 of the notice.
    std::vector<std::string> lines;
    size_t pos = 0;
    // Counts rows by their line breaks, because they differ in length. Row 10 becomes lines[0], so
    // "menu" on row 12 is in lines[2].
    for (int r = 1; r <= 14; ++r) {
        size_t nl = shot.find('\n', pos);
        if (r >= 10) lines.push_back(shot.substr(pos, nl - pos));
        pos = nl + 1;
    }
    // Two blanks either side of the centred text.
    EXPECT_EQ(lines[0], "                       ┌────────────────────────────────┐");
    EXPECT_EQ(lines[2], "menu                   │  This packet has no bulletins  │");
    EXPECT_EQ(lines[4], "                       └────────────────────────────────┘");
}

TEST_F(BulletinListTest, TheOpenPacketsBulletinsFromTheWorkPath) {
    quillon::testing::BlueWaveBuilder b("TESTBBS");
    b.area("1", "LOCAL", "Local chat").message("Ann", "All", "Hello", "First line");
    const std::string base = b.write(dir.path());
    // Written to the directory that work_dir names below, since the call without arguments gets no
    // directory passed in.
    writeFile(dir / "blt0001.ans", "\x1b[33mHello board\r\n");
    ASSERT_EQ(msgbase::openPacket(base, msgbase::FAMILY_BLUEWAVE), 0);
    setFieldText(frame::config().work_dir, dir.path().string() + "/");

    auto& rec = quillon::testing::resetRecordingScreen();
    ui::screen().idle_enabled = false;
    setTexts();
    rec.type("\r");  // the first bulletin
    rec.type(" ");   // the end prompt
    rec.type("\x1b");
    bulletinList();
    // The open packet is shared state; left open, it would break the test below that requires
    // none.
    msgbase::closePacket();
    EXPECT_EQ(rec.keysLeft(), 0u);
    // The list and the bulletin's text appear at different times, so each is looked for in any of
    // the shots.
    bool list_seen = false, text_seen = false;
    for (const std::string& shot : rec.shots) {
        if (shot.find("│ blt0001 ans") != std::string::npos) list_seen = true;
        if (shot.rfind("Hello board\n", 0) == 0) text_seen = true;
    }
    EXPECT_TRUE(list_seen);
    EXPECT_TRUE(text_seen);
}

TEST_F(BulletinListTest, WithoutAnOpenPacketTheNoticeComes) {
    // The test means nothing if an earlier one left a packet open, so it stops here in that case.
    ASSERT_EQ(msgbase::openedPacket(), nullptr);
    auto& rec = quillon::testing::resetRecordingScreen();
    ui::screen().idle_enabled = false;
    setTexts();
    const std::string before = screenText();
    rec.pause(2500);
    bulletinList();
    EXPECT_EQ(rec.keysLeft(), 0u);
    // The notice has gone by the time the call returns, so it has to be taken from the recorded
    // shots.
    const std::string shown = rec.lastShotBefore(before);
    EXPECT_EQ(quillon::testing::dumpLines(shown, 10, 14),
              "                       ┌────────────────────────────────┐\n"
              "                       │                                │\n"
              "                       │  This packet has no bulletins  │\n"
              "                       │                                │\n"
              "                       └────────────────────────────────┘\n")
        << shown;
    EXPECT_EQ(screenText(), before);
}

}  // namespace
}  // namespace quillon::reader
