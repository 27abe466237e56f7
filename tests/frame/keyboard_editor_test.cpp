/*
 * Drives the key binding editor from scripted keystrokes and checks both what it draws and what it
 * leaves in the file. A test writes a binding file, queues its keys and then calls the editor,
 * which consumes the queue until an Escape ends it; the queue must therefore be complete before
 * the call. To see the screen while the editor waits, tests queue Alt-J, which runs a shell
 * handler that stores a snapshot. The last tests call the editor without a path, so the start and
 * installed directories decide which file is edited.
 */
#include "frame/keyboard_editor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frame/keyboard_config.h"
#include "platform/data_files.h"
#include "platform/dos_files.h"
#include "support/data_directories.h"
#include "support/screen_fixture.h"
#include "support/test_paths.h"
#include "ui/screen.h"

namespace quillon::frame {
namespace {

using quillon::testing::dumpLines;
using quillon::testing::readFile;
using quillon::testing::screenAttributes;
using quillon::testing::screenRows;
using quillon::testing::screenText;
using quillon::testing::TempDir;
using quillon::testing::writeFile;

// One record in file order: character, scan code, command. The brace list keeps zero bytes, which
// most records here contain.
std::string rec(uint8_t ch, uint8_t scan, uint8_t command) {
    return std::string{static_cast<char>(ch), static_cast<char>(scan), static_cast<char>(command)};
}

// Scan codes of extended keys, the ones whose character is zero. The same values serve as
// keystrokes and as bytes in the expected files.
constexpr uint8_t kUp = 0x48, kDown = 0x50, kLeft = 0x4B, kRight = 0x4D, kAltJ = 0x24;

// Common base for the editor tests: a scripted console, a private directory for the binding file
// and a list of snapshots. A test may install its own shell handler in place of the default one
// when it needs colours and not text.
class KeyboardEditorTest : public quillon::testing::ScreenTest {
protected:
    TempDir dir;
    std::string path() const { return (dir / "readmsg.kbd").string(); }
    std::vector<std::string> shots;

    void SetUp() override {
        // Has to come first, because the lines below change the screen and the handler that the
        // tests then run with.
        ScreenTest::SetUp();
        ui::screen().idle_enabled = false;
        // Alt-J in the editor's loops runs the shell handler: the tests use
        // it to look at the screen while the editor waits.
        ui::setShellHandler([this] { shots.push_back(screenText()); });
    }
    // The handler captures this fixture, or locals of a test, so it has to be removed before a
    // later Alt-J could call into objects that are gone.
    void TearDown() override { ui::setShellHandler(nullptr); }

    // Scripts the extended keys given.
    void keys(std::initializer_list<uint8_t> scans) {
        for (uint8_t s : scans) con().extended(s);
    }
    // Scripts Alt-J: a snapshot at that point.
    void snap() { con().extended(kAltJ); }
    std::string fileBytes() { return readFile(dir / "readmsg.kbd"); }
};

// Record n is shown on row n + 1, below the frame. The key column is 18 cells wide from column 2,
// so "Up" is followed by 16 blanks and the command starts at column 20. Command 99 has no name but
// is still listed.
TEST_F(KeyboardEditorTest, ShowsEveryRecordWithKeyAndCommandNames) {
    writeFile(dir / "readmsg.kbd",
              rec(0, 0x48, 1) + rec('r', 0, 17) + rec(0, 0x3B, 47) + rec(1, 0, 99) + rec(0, 0x2D, 16));
    snap();
    // Escape is the way out of the editor. Without it as the last key, the call below would go on
    // waiting for input.
    con().type("\x1b");
    editKeyboardFile(path());
    ASSERT_EQ(shots.size(), 1u);
    const std::string& s = shots[0];
    EXPECT_NE(s.find(" Keyboard configuration "), std::string::npos);
    EXPECT_EQ(dumpLines(s, 2, 7), R"(│Up                Line up                                                     │
│R                 Reply message                                               │
│F1                Display online help (DOESN'T WORK YET!)                     │
│Ctrl-A            Unknown type 99                                             │
│Alt-X             Quit                                                        │
│                                                                              │
)");
}

// n copies of a two-digit attribute.
std::string rep(const char* attr, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += attr;
    return s;
}

TEST_F(KeyboardEditorTest, ColoursAndTheHighlight) {
    writeFile(dir / "readmsg.kbd", rec(0, 0x48, 1) + rec('r', 0, 17));
    std::vector<std::string> rows2, rows3, title;
    // Replaces the fixture's handler, as colours are needed here. The locals are captured by
    // reference and are alive for as long as the editor runs.
    ui::setShellHandler([&] {
        rows2.push_back(screenAttributes(2, 1, 80));
        rows3.push_back(screenAttributes(3, 1, 80));
        title.push_back(screenAttributes(1, 28, 53));
    });
    // Three snapshots: as opened, after Right, and after Left and Down. Index 0, 1 and 2 in the
    // vectors below refer to these moments.
    snap();
    keys({kRight});
    snap();
    keys({kLeft, kDown});
    snap();
    con().type("\x1b");
    editKeyboardFile(path());
    ASSERT_EQ(rows2.size(), 3u);
    // Plain rows: frame 19, key name 1F, the rest 1B.
    const std::string plain_up = "19" + rep("1F", 2) + rep("1B", 76) + "19";
    // Attributes are two hex digits per cell. The key name R takes one cell, so the row is 1 + 1 +
    // 77 + 1 = 80 cells, and the row for Up has 2 and 76 in the middle.
    const std::string plain_r = "19" + rep("1F", 1) + rep("1B", 77) + "19";
    // The key column highlighted on the first record.
    EXPECT_EQ(rows2[0], "19" + rep("70", 18) + rep("1B", 60) + "19");
    EXPECT_EQ(rows3[0], plain_r);
    // Right: the command column.
    EXPECT_EQ(rows2[1], "19" + rep("1F", 2) + rep("1B", 16) + rep("70", 60) + "19");
    // Left and Down: the first row plain again, the second in the key column.
    EXPECT_EQ(rows2[2], plain_up);
    // The bar covers the full width of a column and not just its text: 18 cells for the key, 60
    // for the command.
    EXPECT_EQ(rows3[2], "19" + rep("70", 18) + rep("1B", 60) + "19");
    // The title " Keyboard configuration " (columns 29..52) in 1F.
    EXPECT_EQ(title[0], "19" + rep("1F", 24) + "19");
    EXPECT_EQ(screenAttributes(2, 1, 1), "07");  // the screen is restored
}

// After Enter in the key column, the next keystroke becomes the new key, whatever it is. Escape
// and Alt-J therefore lose their usual meaning for that one keystroke.
TEST_F(KeyboardEditorTest, NewKeyInTheKeyColumn) {
    struct Case {
        const char* name;
        std::string before;
        std::vector<std::pair<uint8_t, uint8_t>> key;  // (ch, scan) keys typed
        std::string after;
    };
    // A character replaces only the first byte: x over F1 gives 'x', 0x3B, and the old scan code
    // does no harm because the lookup ignores it for ordinary keys. An extended key replaces both
    // bytes, and a 0xE0 prefix is stored as 0, so the arrow is the same key as without it.
    const std::vector<Case> cases = {
        {"plain character keeps the old scan code", rec(0, 0x3B, 47), {{'x', 0}}, rec('x', 0x3B, 47)},
        {"extended key", rec('r', 0, 17), {{0, 0x3F}}, rec(0, 0x3F, 17)},
        {"Escape is a key like any other", rec('r', 7, 17), {{27, 0}}, rec(27, 7, 17)},
        {"Alt-J is bound, not the shell", rec('r', 0, 17), {{0, kAltJ}}, rec(0, kAltJ, 17)},
        {"Enter as the key", rec(0, 0x50, 2), {{13, 0}}, rec(13, 0x50, 2)},
        {"0xE0 prefixed arrow", rec('r', 0, 17), {{0xE0, 0x48}}, rec(0, 0x48, 17)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dir / "readmsg.kbd", c.before);
        con().type("\r");
        for (auto [ch, scan] : c.key) con().key(ch, scan);
        // This Escape ends the editor. In the Escape case it is the second one, as the first has
        // been taken as the key.
        con().type("\x1b");
        editKeyboardFile(path());
        // No keys may be left over: if a captured Escape had closed the editor early, the final
        // one would still be in the queue.
        EXPECT_EQ(con().keysLeft(), 0u);
        EXPECT_EQ(fileBytes(), c.after);
    }
}

TEST_F(KeyboardEditorTest, NewKeyRowIsRedrawnHighlighted) {
    writeFile(dir / "readmsg.kbd", rec(0, 0x3B, 47) + rec(0, 0x48, 1));
    std::vector<std::string> rows;
    // Joins the text of row 2 with the colours of its columns 2 and 3, so one comparison shows
    // that the row was redrawn with the new name and is still highlighted ("7070").
    ui::setShellHandler([&] { rows.push_back(screenRows(2, 2) + screenAttributes(2, 2, 3)); });
    con().type("\r");
    con().extended(0x10);  // Alt-Q
    snap();
    con().type("\x1b");
    editKeyboardFile(path());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], "│Alt-Q             Display online help (DOESN'T WORK YET!)                     │\n7070");
}

// Down and Right select the command of the second record, and Enter opens a list placed over the
// editor. The list opens at the record's own command, 17, so two Downs lead to 19. The first
// snapshot is taken before the choice is accepted, the second after it.
TEST_F(KeyboardEditorTest, PickingACommand) {
    writeFile(dir / "readmsg.kbd", rec(0, 0x48, 1) + rec('r', 0, 17));
    keys({kDown, kRight});
    con().type("\r");
    keys({kDown, kDown});
    snap();
    con().type("\r");
    snap();
    con().type("\x1b");
    editKeyboardFile(path());
    // Only the command byte of the second record has changed; its key and the first record are as
    // before.
    EXPECT_EQ(fileBytes(), rec(0, 0x48, 1) + rec('r', 0, 19));
    ASSERT_EQ(shots.size(), 2u);
    // The list over the editor, from the record's command on.
    EXPECT_EQ(shots[0], R"(┌ 12-22-26 ───────────────── Keyboard configuration ───────────────── 10:00:00 ┐
│Up                Line up                                                     │
│R                 Reply message                                               │
│                                                                              │
│        ┌───────────────────────────────────────────────────────────┐         │
│        │                       Reply message                       │         │
│        │                   Reply to another area                   │         │
│        │                  Reply to e-mail/netmail                  │         │
│        │                  Reply to original sender                 │         │
│        │          Reply to original sender in another area         │         │
│        │                       Enter message                       │         │
│        │               Enter message to another area               │         │
│        │                      Forward message                      │         │
│        │              Select inbound translation table             │         │
│        │             Select outbound translation table             │         │
│        │                        Save message                       │         │
│        │                     Jump to title scan                    │         │
│        │                       Steal tagline                       │         │
│        │                   Steal and edit tagline                  │         │
│        └───────────────────────────────────────────────────────────┘         │
│                                                                              │
│                                                                              │
│                                                                              │
│                                                                              │
└──────────────────────────────────────────────────────────────────────────────┘
)");
    // Back in the editor with the new command.
    EXPECT_EQ(dumpLines(shots[1], 2, 4), R"(│Up                Line up                                                     │
│R                 Reply to e-mail/netmail                                     │
│                                                                              │
)");
}

TEST_F(KeyboardEditorTest, CommandListColoursAndBar) {
    writeFile(dir / "readmsg.kbd", rec(0, 0x48, 1));
    std::vector<std::string> a6, a7;
    ui::setShellHandler([&] {
        // Columns 10 to 71 hold the list's two frame cells, 59 cells between them and one cell of
        // shadow, 62 in all.
        a6.push_back(screenAttributes(6, 10, 71));
        a7.push_back(screenAttributes(7, 10, 71));
    });
    keys({kRight});
    con().type("\r");
    snap();
    keys({kDown});
    snap();
    // The first Escape closes the list without taking the highlighted command, the second leaves
    // the editor.
    con().type("\x1b\x1b");
    editKeyboardFile(path());
    ASSERT_EQ(a6.size(), 2u);
    // Frame 3B, bar 70 over columns 11..69; "Line up" centred (7 letters
    // from column 37) in 30 when not highlighted. Column 71 is the shadow.
    EXPECT_EQ(a6[0], "3B" + rep("70", 59) + "3B" + "08");
    // "Line down" has 9 letters, so centring it leaves (59 - 9) / 2 = 25 cells on each side.
    const std::string plain_down = "3B" + rep("3B", 25) + rep("30", 9) + rep("3B", 25) + "3B" + "08";
    EXPECT_EQ(a7[0], plain_down);
    EXPECT_EQ(a6[1], "3B" + rep("3B", 26) + rep("30", 7) + rep("3B", 26) + "3B" + "08");
    EXPECT_EQ(a7[1], "3B" + rep("70", 59) + "3B" + "08");
    EXPECT_EQ(fileBytes(), rec(0, 0x48, 1));  // Escape kept the command
}

TEST_F(KeyboardEditorTest, CommandListScrollsAndStopsAtBothEnds) {
    // Starting at command 50: Down, Down (stops at 51), then Up five times
    // scrolls the list down at its top row.
    writeFile(dir / "readmsg.kbd", rec(0, 0x48, 50));
    // The list opens with command 50 in its top row. The first Down reaches 51 and the second has
    // no effect.
    keys({kRight});
    con().type("\r");
    keys({kDown, kDown});
    snap();
    // Four Ups go from 51 to 47. After the first, the bar is on the top row, so the other three
    // each bring one earlier command into view.
    keys({kUp, kUp, kUp, kUp});
    snap();
    con().type("\r\x1b");
    editKeyboardFile(path());
    EXPECT_EQ(fileBytes(), rec(0, 0x48, 47));
    ASSERT_EQ(shots.size(), 2u);
    // Below command 51 the list is blank: it neither wraps round to command 1 nor shifts back to
    // fill its rows.
    EXPECT_EQ(dumpLines(shots[0], 5, 8), R"(│        ┌───────────────────────────────────────────────────────────┐         │
│        │                PGP: Add new key to keyring                │         │
│        │             Toggle message reformatting on/off            │         │
│        │                                                           │         │
)");
    EXPECT_EQ(dumpLines(shots[1], 5, 11), R"(│        ┌───────────────────────────────────────────────────────────┐         │
│        │          Display online help (DOESN'T WORK YET!)          │         │
│        │                   ROT13 crypting on/off                   │         │
│        │                   Keyword search message                  │         │
│        │                PGP: Add new key to keyring                │         │
│        │             Toggle message reformatting on/off            │         │
│        │                                                           │         │
)");

    // From command 1, Up does nothing; an unknown command starts at 1.
    shots.clear();
    // Command 200 is not in the list, so there is no entry to open at. Leaving with Escape must
    // keep the 200 in the file, although the bar stood on command 1.
    writeFile(dir / "readmsg.kbd", rec(0, 0x48, 200));
    keys({kRight});
    con().type("\r");
    keys({kUp});
    snap();
    con().type("\x1b\x1b");
    editKeyboardFile(path());
    EXPECT_EQ(fileBytes(), rec(0, 0x48, 200));
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(dumpLines(shots[0], 6, 6), "│        │                          Line up                          │         │\n");
}

// The editor shows 23 records at a time. Each has its number as its command and a scan code
// derived from it, so a row's text tells which record it holds.
TEST_F(KeyboardEditorTest, SixtyRecordsScrollByOneRow) {
    std::string bytes;
    for (int i = 1; i <= 60; ++i) bytes += rec(0, 0x3A + i, static_cast<uint8_t>(i));
    writeFile(dir / "readmsg.kbd", bytes);
    // 22 Downs take the bar from record 1 to record 23 on the bottom row without scrolling. Record
    // 23 has scan code 0x3A + 23 = 0x51, which is PgDn.
    for (int i = 0; i < 22; ++i) con().extended(kDown);
    snap();
    keys({kDown});
    snap();
    // From record 24, 36 of these 40 Downs reach record 60 and the other four must do nothing. The
    // top row then shows record 60 - 22 = 38.
    for (int i = 0; i < 40; ++i) con().extended(kDown);
    snap();
    for (int i = 0; i < 59; ++i) con().extended(kUp);
    snap();
    con().type("\x1b");
    editKeyboardFile(path());
    ASSERT_EQ(shots.size(), 4u);
    // Record n has scan code 0x3A + n and command n. Rows 2..24 hold 23
    // records; the bar is on the last of them.
    EXPECT_EQ(dumpLines(shots[0], 2, 2), "│F1                Line up                                                     │\n");
    EXPECT_EQ(dumpLines(shots[0], 24, 24), "│PgDn              Enter message to another area                               │\n");
    // One more Down scrolls by one row.
    EXPECT_EQ(dumpLines(shots[1], 2, 2), "│F2                Line down                                                   │\n");
    EXPECT_EQ(dumpLines(shots[1], 24, 24), "│Insert            Forward message                                             │\n");
    // The end of the list stops the bar: record 60 on the last row.
    EXPECT_EQ(dumpLines(shots[2], 24, 24), "│Ctrl-PgDn         Unknown type 60                                             │\n");
    EXPECT_EQ(dumpLines(shots[2], 2, 2), "│Ctrl-F3           Toggle 'Save' mark                                          │\n");
    // And back at the top.
    EXPECT_EQ(dumpLines(shots[3], 2, 3), R"(│F1                Line up                                                     │
│F2                Line down                                                   │
)");
    // Moving and scrolling alone must not change the file.
    EXPECT_EQ(fileBytes(), bytes);
}

// The file does not exist when the editor starts. With no records, movement keys and Enter have
// nothing to act on.
TEST_F(KeyboardEditorTest, EmptyOrNewFileGivesAnEmptyList) {
    snap();
    keys({kDown, kUp, kRight});
    con().type("\r");
    // Enter must not start waiting for a key here; if it did, this Escape would be taken as that
    // key and the editor would never be told to end.
    con().type("\x1b");
    editKeyboardFile(path());
    EXPECT_EQ(con().keysLeft(), 0u);
    EXPECT_TRUE(platform::fileExists(path()));
    EXPECT_EQ(fileBytes(), "");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(dumpLines(shots[0], 2, 3), R"(│                                                                              │
│                                                                              │
)");
}

// The editor has to change records within the file and not rewrite it from its list, which holds
// at most 512 of them. Otherwise the 5 bytes after byte 1536 would be lost.
TEST_F(KeyboardEditorTest, BytesBeyondTheRecordsStay) {
    // 513 records and a partial one: the first 512 are edited, the rest of
    // the file is kept as it was.
    std::string bytes;
    for (int i = 0; i < 513; ++i) bytes += rec(0, 0x48, 1);
    bytes += "\x07\x08";
    writeFile(dir / "readmsg.kbd", bytes);
    con().type("\r");
    con().type("q");
    con().type("\x1b");
    editKeyboardFile(path());
    std::string expected = bytes;
    // Binding q to the first record changes its character byte alone; scan code 0x48 stays, as for
    // any ordinary key.
    expected[0] = 'q';
    EXPECT_EQ(fileBytes(), expected);
}

TEST_F(KeyboardEditorTest, ScreenIsRestored) {
    // Puts some text on the screen first, so that restoring it can be told from merely clearing
    // it.
    ui::putString(5, 5, "setup menu", 0x1E);
    const std::string before = screenText();
    writeFile(dir / "readmsg.kbd", rec(0, 0x48, 1));
    keys({kRight});
    // Opens the command list as well, so both the list and the editor have to give back what they
    // covered.
    con().type("\r\x1b\x1b");
    editKeyboardFile(path());
    EXPECT_EQ(screenText(), before);
}

TEST_F(KeyboardEditorTest, CannotCreateTheFile) {
    // Swaps in a console that records the screen by itself, because the message box is gone again
    // when the editor returns and no Alt-J is scripted to catch it. The setting and the text below
    // have to follow the swap, as they belong to the new screen.
    auto& rec_con = quillon::testing::resetRecordingScreen();
    ui::screen().idle_enabled = false;
    ui::putString(5, 5, "setup menu", 0x1E);
    const std::string before = screenText();
    // Only a pause is scripted and no key, so the box must go away by itself.
    rec_con.pause(10000);
    // The parent directory does not exist, so opening the file for writing fails.
    editKeyboardFile((dir / "no such dir" / "readmsg.kbd").string());
    EXPECT_EQ(screenText(), before);
    ASSERT_FALSE(rec_con.shots.empty());
    // The box from column 22 to 58, the text centred on the screen.
    EXPECT_EQ(dumpLines(rec_con.shots.back(), 10, 15), R"(                     ┌───────────────────────────────────┐
                     │                                   │
                     │   Can't create readmsg.kbd file!  │
                     │                                   │
                     └───────────────────────────────────┘

)");
}

// Adds a start and an installed data directory for the tests of editKeyboard(), which is given no
// path and has to choose the file itself.
class KeyboardEditorFiles : public KeyboardEditorTest {
protected:
    // Must stay above the two references: members are initialised in the order they are declared,
    // and the references bind to parts of this object.
    quillon::testing::DataDirectories dirs;
    const TempDir& start = dirs.start;
    const TempDir& data = dirs.installed;
};

TEST_F(KeyboardEditorFiles, EditsACopyOfTheShippedBindings) {
    writeFile(data / "readmsg.kbd", rec(0, 0x48, 1) + rec(0, 0x50, 2));
    // Enter, then x as the new key of the first record, then Escape.
    con().type("\rx\x1b");
    editKeyboard();
    EXPECT_EQ(readFile(start / "readmsg.kbd"), rec('x', 0x48, 1) + rec(0, 0x50, 2));
    // The shipped file serves only as the source of the copy and must be unchanged, so the edit
    // ends up in the start directory alone.
    EXPECT_EQ(readFile(data / "readmsg.kbd"), rec(0, 0x48, 1) + rec(0, 0x50, 2));
    // The reader now finds the edited copy.
    EXPECT_EQ(findKeyboardFile(), (start / "readmsg.kbd").string());
}

TEST_F(KeyboardEditorFiles, UsesTheStartDirectoryFileWhateverItsCase) {
    writeFile(data / "readmsg.kbd", rec(0, 0x48, 1));
    writeFile(start / "READMSG.KBD", rec(0, 0x50, 2));
    // The start directory's file is the one edited, so y goes to its Down binding and the shipped
    // bindings are not copied over it.
    con().type("\ry\x1b");
    editKeyboard();
    EXPECT_EQ(readFile(start / "READMSG.KBD"), rec('y', 0x50, 2));
    // A second file under the lower-case name must not appear. On a file system that ignores case
    // both names exist but are the same file, which equivalent() allows for.
    EXPECT_FALSE(std::filesystem::exists(start / "readmsg.kbd") &&
                 !std::filesystem::equivalent(start / "readmsg.kbd", start / "READMSG.KBD"));
    EXPECT_EQ(readFile(data / "readmsg.kbd"), rec(0, 0x48, 1));
}

// With nothing to copy, the editor starts from an empty list and still leaves a file behind, here
// of zero bytes, even though no binding was entered.
TEST_F(KeyboardEditorFiles, NothingShippedCreatesAnEmptyFile) {
    con().type("\x1b");
    editKeyboard();
    EXPECT_TRUE(std::filesystem::exists(start / "readmsg.kbd"));
    EXPECT_EQ(readFile(start / "readmsg.kbd"), "");
}

}  // namespace
}  // namespace quillon::frame
