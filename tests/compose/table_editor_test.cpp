/*
 * Drives the translation table list and the table editor through a simulated screen and keyboard.
 * Keys are queued first; selectTable or editTable then runs its loop on them, so a sequence has to
 * end with keys that leave each level it opened. Alt-J calls the shell handler in the middle of
 * such a loop, which is where tests record text, colours or the cursor. Afterwards the results are
 * read from the output values, the edited record or TABLES.DAT in the start directory.
 */
#include "compose/table_editor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/data_files.h"
#include "platform/fixed_text.h"
#include "support/screen_fixture.h"
#include "support/data_directories.h"
#include "support/table_records.h"
#include "support/test_paths.h"
#include "ui/screen.h"

namespace quillon::compose {
namespace {

using quillon::testing::bytesOf;
using quillon::testing::DataDirectories;
using quillon::testing::makeTable;
using quillon::testing::readFile;
using quillon::testing::screenAttributes;
using quillon::testing::screenRows;
using quillon::testing::screenText;
using quillon::testing::shifted;
using quillon::testing::writeFile;

constexpr uint8_t kUp = 0x48, kDown = 0x50, kLeft = 0x4B, kRight = 0x4D, kIns = 0x52, kDel = 0x53,
                  kAltJ = 0x24, kAltT = 0x14, kAltN = 0x31;

// Base for the list tests. The handler set in SetUp fills shots; a test that needs colours or the
// cursor sets its own, and shots then stays empty unless that handler fills it too.
class TableScreens : public quillon::testing::ScreenTest, protected DataDirectories {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ui::screen().idle_enabled = false;  // no clock in the snapshots
        // Alt-J takes a snapshot of the screen in the middle of a loop.
        ui::setShellHandler([this] { shots.push_back(screenText()); });
    }
    void writeTables(const std::vector<TranslationTableRecord>& records) {
        writeFile(start / "TABLES.DAT", bytesOf(records));
    }
    std::vector<TranslationTableRecord> fileRecords() {
        return readTableRecords((start / "TABLES.DAT").string());
    }
    // Rows first..last of snapshot n.
    std::string shotRows(size_t n, int first, int last) {
        // A failed EXPECT does not leave the function, so the next line checks n again before
        // using it as an index.
        EXPECT_LT(n, shots.size());
        return n < shots.size() ? quillon::testing::dumpLines(shots[n], first, last) : "";
    }

    std::vector<std::string> shots;
};

// The number is the shift: code c maps to c + n, which later shows whose table a result came from.
// Two records share a name and differ in type, so a name alone does not identify a record.
const std::vector<TranslationTableRecord> kThree = {makeTable("LATIN-1", TABLE_INBOUND, 1),
                                                    makeTable("LATIN-1", TABLE_OUTBOUND, 2),
                                                    makeTable("CP850", TABLE_INBOUND, 3)};

TEST_F(TableScreens, ListShowsTheTables) {
    writeTables(kThree);
    con().extended(kDown).extended(kAltJ).key(27);
    const std::string before = screenText();
    EXPECT_FALSE(selectTable(nullptr, nullptr));
    EXPECT_EQ(shotRows(0, 2, 22), R"(    ┌─────────────────────── Translation table setup ──────────────────────┐
    │  (INS)ert/(DEL)ete/(E)dit, (ENTER) to select or use (D)efault table  │
    └──────────────────────────────────────────────────────────────────────┘

                ┌────────────────────────────────────────────┐
                │   1 In  LATIN-1                            │
                │   2 Out LATIN-1                            │
                │   3 In  CP850                              │
                │                                            │
                │                                            │
                │                                            │
                │                                            │
                │                                            │
                │                                            │
                │                                            │
                │                                            │
                │                                            │
                │                                            │
                │                                            │
                │                                            │
                └────────────────────────────────────────────┘
)");
    // The screen is back as it was.
    EXPECT_EQ(screenText(), before);
}

TEST_F(TableScreens, ListColours) {
    writeTables(kThree);
    // Read the colours while the list waits.
    std::vector<std::string> attrs;
    // The colours must be taken here, since the list is gone from the screen once selectTable
    // returns. A cell gives two hex digits, so columns 17 to 62 give 46 pairs.
    ui::setShellHandler([&] {
        attrs.push_back(screenAttributes(7, 17, 62));
        attrs.push_back(screenAttributes(8, 17, 62));
        attrs.push_back(screenAttributes(3, 5, 10));
    });
    con().extended(kDown).extended(kAltJ).key(27);
    selectTable(nullptr, nullptr);
    ASSERT_EQ(attrs.size(), 3u);
    auto run = [](const char* attr, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += attr;
        return out;
    };
    // Row 7: frame, blank, "  1", blank, "In ", blank, "LATIN-1", the rest
    // of the body, frame.
    EXPECT_EQ(attrs[0], run("19", 2) + run("1F", 3) + run("19", 1) + run("1F", 3) + run("19", 1) + run("1F", 7) +
                            run("19", 29));
    // Row 8 (the current record): the bar from column 18 to 61.
    EXPECT_EQ(attrs[1], "19" + run("70", 44) + "19");
    EXPECT_EQ(attrs[2], run("19", 3) + run("17", 3));  // the help text from column 8
}

// The outputs start with values that no record has, which shows whether selectTable wrote them.
// Enter gives the record's name and table, D returns true with an empty name and the identity
// table, and Escape returns false and leaves both alone.
TEST_F(TableScreens, EnterDefaultAndEscape) {
    struct Case {
        const char* what;
        std::vector<uint8_t> downs;
        char key;
        bool result;
        std::string name;
        TranslationTable table;
    };
    const Case cases[] = {
        {"enter on the first", {}, '\r', true, "LATIN-1", shifted(1)},
        {"enter on the third", {kDown, kDown}, '\r', true, "CP850", shifted(3)},
        {"down stops at the last", {kDown, kDown, kDown, kDown}, '\r', true, "CP850", shifted(3)},
        {"up stops at the first", {kDown, kUp, kUp}, '\r', true, "LATIN-1", shifted(1)},
        {"default", {kDown}, 'd', true, "", identityTable()},
        {"escape", {kDown}, 27, false, "unchanged", shifted(9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeTables(kThree);
        for (uint8_t s : c.downs) con().extended(s);
        con().key(static_cast<uint8_t>(c.key));
        std::string name = "unchanged";
        TranslationTable table = shifted(9);
        EXPECT_EQ(selectTable(&name, &table), c.result);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(table, c.table);
        EXPECT_EQ(con().keysLeft(), 0u);
    }
}

// The box shows 15 records, in rows 7 to 21. Fifteen Downs from record 1 reach 16, one past the
// page, so it moves by one to 2-16. Fourteen Ups reach record 2 on the top row without moving the
// page, and one more scrolls back to 1-15.
TEST_F(TableScreens, ListScrollsOneRecordAtTheEdges) {
    std::vector<TranslationTableRecord> many;
    for (int i = 1; i <= 20; ++i) many.push_back(makeTable("T" + std::to_string(i), TABLE_OUTBOUND, i));
    writeTables(many);
    for (int i = 0; i < 15; ++i) con().extended(kDown);
    con().extended(kAltJ);
    for (int i = 0; i < 14; ++i) con().extended(kUp);
    con().extended(kAltJ).extended(kUp).extended(kAltJ).key('\r');
    std::string name;
    EXPECT_TRUE(selectTable(&name, nullptr));
    EXPECT_EQ(name, "T1");
    ASSERT_EQ(shots.size(), 3u);
    // After 15 Downs record 16 is on the bottom row and record 2 on top.
    EXPECT_EQ(shotRows(0, 7, 7), "                │   2 Out T2                                 │\n");
    EXPECT_EQ(shotRows(0, 21, 21), "                │  16 Out T16                                │\n");
    // Up moves inside the page, then scrolls at the top row.
    EXPECT_EQ(shotRows(1, 7, 7), "                │   2 Out T2                                 │\n");
    EXPECT_EQ(shotRows(2, 7, 8),
              "                │   1 Out T1                                 │\n"
              "                │   2 Out T2                                 │\n");
    EXPECT_EQ(shotRows(2, 21, 21), "                │  15 Out T15                                │\n");
}

// The new record goes to the end of the file, not behind the current one, and Enter picks it at
// once. Its type is copied from record 2, where the bar stood. table starts as shifted(5), so an
// identity table afterwards was really written.
TEST_F(TableScreens, InsertAddsAnUnknownIdentityTable) {
    writeTables(kThree);
    con().extended(kDown).extended(kIns).extended(kAltJ).key('\r');
    std::string name;
    TranslationTable table = shifted(5);
    EXPECT_TRUE(selectTable(&name, &table));
    // The new record is current and shown.
    EXPECT_EQ(name, "UNKNOWN");
    EXPECT_EQ(table, identityTable());
    EXPECT_EQ(shotRows(0, 10, 10), "                │   4 Out UNKNOWN                            │\n");
    const auto records = fileRecords();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[3].type, TABLE_OUTBOUND);  // as the current record
    EXPECT_EQ(std::filesystem::file_size(start / "TABLES.DAT"), 4 * TABLE_RECORD_SIZE);
}

// With 255 records in the file, Ins leaves its size unchanged and the list still goes on to take
// the Escape.
TEST_F(TableScreens, InsertDoesNothingWhen255TablesExist) {
    std::vector<TranslationTableRecord> full;
    for (int i = 0; i < 255; ++i) full.push_back(makeTable("T" + std::to_string(i), TABLE_INBOUND, 1));
    writeTables(full);
    con().extended(kIns).key(27);
    selectTable(nullptr, nullptr);
    EXPECT_EQ(std::filesystem::file_size(start / "TABLES.DAT"), 255 * TABLE_RECORD_SIZE);
}

// In keys, a char of 0 marks an extended key. The question starts on No, so Enter alone keeps the
// record.
TEST_F(TableScreens, DeleteAsksFirst) {
    struct Case {
        const char* what;
        std::vector<std::pair<uint8_t, uint8_t>> keys;  // (char, scan)
        bool deleted;
    };
    const Case cases[] = {
        {"Y", {{'y', 0}}, true},
        {"N", {{'N', 0}}, false},
        {"Enter takes No at first", {{'\r', 0}}, false},
        {"Up then Enter takes Yes", {{0, kUp}, {'\r', 0}}, true},
        {"Down twice then Enter takes No", {{0, kDown}, {0, kDown}, {'\r', 0}}, false},
        {"Escape is No", {{27, 0}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeTables(kThree);
        con().extended(kDown).extended(kDel);
        for (auto [ch, sc] : c.keys) {
            if (ch == 0) con().extended(sc);
            else con().key(ch);
        }
        // This Escape leaves the list. In the Escape case it is the second one: the first only
        // answers the question.
        con().key(27);
        selectTable(nullptr, nullptr);
        const auto records = fileRecords();
        if (c.deleted) {
            ASSERT_EQ(records.size(), 2u);
            EXPECT_EQ(fieldText(records[0].name), "LATIN-1");
            EXPECT_EQ(fieldText(records[1].name), "CP850");
            // Code 0 maps to 3 under a shift of 3, so the table moved up together with its name.
            EXPECT_EQ(records[1].table[0], 3);
        } else {
            EXPECT_EQ(records.size(), 3u);
        }
    }
}

TEST_F(TableScreens, DeleteQuestionBox) {
    writeTables(kThree);
    std::vector<std::string> attrs;
    ui::setShellHandler([&] {
        shots.push_back(screenText());
        attrs.push_back(screenAttributes(11, 20, 61));
        attrs.push_back(screenAttributes(12, 20, 61));
    });
    con().extended(kDel).extended(kAltJ).key('n').key(27);
    selectTable(nullptr, nullptr);
    EXPECT_EQ(shotRows(0, 9, 14), R"(                │  ┌─── Really delete translation table? ───┐│
                │  │                                        ││
                │  │              Yes, please               ││
                │  │               No, don't!               ││
                │  │                                        ││
                │  └────────────────────────────────────────┘│
)");
    // One frame cell, 40 cells for columns 21 to 60, one frame cell. No, in row 12, has the bar
    // colour 70, as it is the answer that Enter would take at first.
    std::string frame = "4C", yes, no;
    for (int c = 21; c <= 60; ++c) {
        yes += "40";
        no += "70";
    }
    ASSERT_EQ(attrs.size(), 2u);
    EXPECT_EQ(attrs[0], frame + yes + frame);
    EXPECT_EQ(attrs[1], frame + no + frame);
}

TEST_F(TableScreens, DeletingTheLastTableLeavesAnEmptyFile) {
    writeTables({makeTable("ONLY", TABLE_INBOUND, 1)});
    // Enter on the emptied list does nothing and the loop goes on, so it is D that ends it, with
    // true and an empty name.
    con().extended(kDel).key('y').extended(kAltJ).key('\r').key('d');
    std::string name = "x";
    EXPECT_TRUE(selectTable(&name, nullptr));
    EXPECT_EQ(name, "");
    EXPECT_EQ(std::filesystem::file_size(start / "TABLES.DAT"), 0u);
    EXPECT_EQ(shotRows(0, 7, 7), "                │                                            │\n");
}

// The installed file is copied byte for byte and stays as it was; the list works on the copy in
// the start directory.
TEST_F(TableScreens, MissingFileIsMadeFromTheInstalledTables) {
    writeFile(installed / "TABLES.DAT", bytesOf(kThree));
    con().key('\r');
    std::string name;
    EXPECT_TRUE(selectTable(&name, nullptr));
    EXPECT_EQ(name, "LATIN-1");
    EXPECT_EQ(readFile(start / "TABLES.DAT"), bytesOf(kThree));
    EXPECT_EQ(readFile(installed / "TABLES.DAT"), bytesOf(kThree));
}

TEST_F(TableScreens, MissingFileWithoutInstalledTablesIsMadeEmpty) {
    con().key('\r').key(27);  // Enter on an empty list does nothing
    EXPECT_FALSE(selectTable(nullptr, nullptr));
    EXPECT_TRUE(std::filesystem::exists(start / "TABLES.DAT"));
    EXPECT_EQ(std::filesystem::file_size(start / "TABLES.DAT"), 0u);
}

TEST_F(TableScreens, NoFileCanBeMade) {
    // The parent directory does not exist, so the file can be neither opened nor created there.
    platform::setStartDirectory((start / "no" / "such").string());
    con().key('\r');
    const std::string before = screenText();
    std::string name = "kept";
    EXPECT_FALSE(selectTable(&name, nullptr));
    EXPECT_EQ(name, "kept");
    EXPECT_EQ(screenText(), before);
    // The key still waits, so selectTable gave up before it read any input.
    EXPECT_EQ(con().keysLeft(), 1u);
}

TEST_F(TableScreens, EditThroughTheListIsWrittenBack) {
    writeTables(kThree);
    // Edit record 2: its translation of 'A' becomes 'z'; rename; type to In.
    con().extended(kDown).key('e');
    // A jumps to its cell, Enter starts the choice, z moves to the new code and Enter stores it.
    con().key('A').key('\r').key('z').key('\r');
    con().extended(kAltT);
    // Typed text goes in front of the old name and is put in upper case, so "new" turns LATIN-1
    // into NEWLATIN-1.
    con().extended(kAltN).type("new\r");
    // The first Escape leaves the editor, the second the list. The picture between them shows the
    // list already redrawn with the new name and type.
    con().key(27).extended(kAltJ).key(27);
    selectTable(nullptr, nullptr);
    const auto records = fileRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].table['A'], 'z');
    EXPECT_EQ(records[1].table['B'], 'B' + 2);
    EXPECT_EQ(records[1].type, TABLE_INBOUND);
    EXPECT_EQ(fieldText(records[1].name), "NEWLATIN-1");
    EXPECT_EQ(shotRows(0, 8, 8), "                │   2 In  NEWLATIN-1                         │\n");
    EXPECT_EQ(records[0].table['A'], 'A' + 1);
}

// --- the table editor on its own ------------------------------------------

class TableEditor : public TableScreens {
protected:
    // Where the cursor is: the cell whose first or second character has
    // the cursor colour, as (code, on_first_character); (-1, false) if none.
    std::pair<int, bool> cursor() {
        // The 256 codes stand in 16 columns of 16 rows, five screen columns apart, from column 2
        // and row 7. Code 65, A, is in grid column 4, row 1, so its first character is at screen
        // column 22, row 8.
        for (int k = 0; k < 256; ++k) {
            const int col = 2 + 5 * (k / 16), row = 7 + k % 16;
            // A cell holds the colour in its high byte and the character in its low byte. The
            // shift binds tighter than ==, so it is the colour that is compared.
            if (ui::cellAt(col + 1, row) >> 8 == 0x40) return {k, false};
            if (ui::cellAt(col, row) >> 8 == 0x40) return {k, true};
        }
        return {-1, false};
    }
    void trackCursor() {
        ui::setShellHandler([this] { cursors.push_back(cursor()); });
    }
    std::vector<std::pair<int, bool>> cursors;
};

TEST_F(TableEditor, Screen) {
    TranslationTableRecord r = makeTable("LATIN-1", TABLE_OUTBOUND, 0);
    r.table[0x41] = 0x61;
    con().extended(kAltJ).key(27);
    editTable(r);
    EXPECT_EQ(shotRows(0, 2, 9), R"(    ┌──────────────────────────── LATIN-1 (Out) ───────────────────────────┐
    │    ALT-N = Table name, ALT-T = Table type (in/out), ENTER = edit     │
    └──────────────────────────────────────────────────────────────────────┘

┌──────────────────────────────────────────────────────────────────────────────┐
│     ►►        00   @@   PP   ``   pp   ÇÇ   ÉÉ   áá   ░░   └└   ╨╨   αα   ≡≡ │
│☺☺   ◄◄   !!   11   Aa   QQ   aa   qq   üü   ææ   íí   ▒▒   ┴┴   ╤╤   ßß   ±± │
│☻☻   ↕↕   ""   22   BB   RR   bb   rr   éé   ÆÆ   óó   ▓▓   ┬┬   ╥╥   ΓΓ   ≥≥ │
)");
    EXPECT_EQ(shotRows(0, 23, 23),
              "└──────────────────────────────────────────────────────────────────────────────┘\n");
    EXPECT_EQ(shotRows(0, 22, 22),
              "│☼☼   ▼▼   //   ??   OO   __   oo   ⌂⌂   ÅÅ   ƒƒ   »»   ┐┐   ╧╧   ▀▀   ∩∩   \u00A0\u00A0 │\n");
}

// Sideways moves change the code by 16 and vertical ones by 1, each within its own ring of 16:
// Left from 0 gives 15 * 16 = 240, and Up from 0 gives 15. Two Rights and a Down make 2 * 16 + 1 =
// 33.
TEST_F(TableEditor, ArrowsWrapWithinRowAndColumn) {
    trackCursor();
    TranslationTableRecord r = makeTable("T", TABLE_INBOUND, 0);
    con().extended(kAltJ);
    con().extended(kLeft).extended(kAltJ);   // column 15 of row 0: code 240
    con().extended(kRight).extended(kAltJ);  // back to 0
    con().extended(kUp).extended(kAltJ);     // row 15 of column 0: code 15
    con().extended(kDown).extended(kAltJ);   // back to 0
    con().extended(kRight).extended(kRight).extended(kDown).extended(kAltJ);  // code 33
    con().key(27);
    editTable(r);
    const std::vector<std::pair<int, bool>> expected = {{0, false}, {240, false}, {0, false},
                                                        {15, false}, {0, false}, {33, false}};
    EXPECT_EQ(cursors, expected);
}

// Enter has two meanings. The first one fixes the entry to change and lets the cursor walk over
// the possible new codes; the second stores the code under the cursor and returns to the entry's
// own cell.
TEST_F(TableEditor, ChoosingANewTranslation) {
    std::vector<uint8_t> shown;  // the translation shown in the cell of 'A'
    ui::setShellHandler([&] {
        cursors.push_back(cursor());
        shown.push_back(static_cast<uint8_t>(ui::cellAt(2 + 5 * 4 + 1, 7 + 1) & 0xFF));
    });
    TranslationTableRecord r = makeTable("T", TABLE_INBOUND, 0);
    con().key('A').extended(kAltJ);  // a typed character jumps to its cell
    con().key('\r').extended(kAltJ);  // the cursor goes to the first characters
    con().key('b').extended(kRight).extended(kAltJ);
    con().key('\r').extended(kAltJ);  // 'A' becomes the code under the cursor
    con().key(27);
    editTable(r);
    const std::vector<std::pair<int, bool>> expected = {{'A', false}, {'A', true}, {'b' + 16, true}, {'A', false}};
    EXPECT_EQ(cursors, expected);
    // b and one column to the right make 98 + 16 = 114. Only the entry fixed by the first Enter
    // gets this value; the cells passed on the way keep theirs.
    EXPECT_EQ(r.table['A'], 'b' + 16);
    EXPECT_EQ(r.table['b'], 'b');
    // The changed cell shows its new translation once it is set.
    EXPECT_EQ(shown, (std::vector<uint8_t>{'A', 'A', 'A', 'b' + 16}));
}

// The three pictures are taken after the type changed, with x typed but not confirmed, and after
// Enter. The middle one shows that Alt-J works during the input too, and that the input line takes
// the place of the help text.
TEST_F(TableEditor, TypeAndName) {
    TranslationTableRecord r = makeTable("OLD", TABLE_INBOUND, 0);
    con().extended(kAltT).extended(kAltJ);
    con().extended(kAltN).type("x").extended(kAltJ).type("\r").extended(kAltJ);
    // This Escape ends the input and drops what was typed; the next one leaves the editor.
    con().extended(kAltN).type("ignored").key(27);  // Escape keeps the name
    con().key(27);
    editTable(r);
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_EQ(shotRows(0, 2, 2),
              "    ┌────────────────────────────── OLD (Out) ─────────────────────────────┐\n");
    EXPECT_EQ(shotRows(1, 3, 3),
              "    │ Charset: XOLD░░░░░░░░░░░░░░░░                                        │\n");
    EXPECT_EQ(shotRows(2, 2, 3),
              "    ┌───────────────────────────── XOLD (Out) ─────────────────────────────┐\n"
              "    │    ALT-N = Table name, ALT-T = Table type (in/out), ENTER = edit     │\n");
    EXPECT_EQ(fieldText(r.name), "XOLD");
    EXPECT_EQ(r.type, TABLE_OUTBOUND);
}

}  // namespace
}  // namespace quillon::compose
