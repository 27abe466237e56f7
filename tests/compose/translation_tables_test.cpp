/*
 * Checks how byte translation tables are looked up in TABLES.DAT by type and name, made active
 * through the preferences, and applied to strings and files. The first group of tests writes its
 * own tables files, with a different shift in each record to show which one was loaded. Two
 * failures are kept apart: without a file a load returns false and leaves the caller's table
 * alone, while a file that lacks the record returns true and gives the identity. The second group
 * reads the shipped file and checks real character mappings in both directions.
 */
#include "compose/translation_tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "frame/preferences.h"
#include "platform/data_files.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"
#include "support/data_directories.h"
#include "support/table_records.h"
#include "support/test_paths.h"

namespace quillon::compose {
namespace {

using quillon::testing::bytesOf;
using quillon::testing::DataDirectories;
using quillon::testing::makeTable;
using quillon::testing::readFile;
using quillon::testing::shifted;
using quillon::testing::writeFile;

// The active tables and the effective preferences are global state. Both are reset after each
// test, so that names set by one test do not select tables in the next.
class TranslationTablesTest : public ::testing::Test, protected DataDirectories {
protected:
    void SetUp() override { resetActiveTables(); }
    void TearDown() override {
        resetActiveTables();
        frame::resetPreferenceState();
    }
};

TEST_F(TranslationTablesTest, ActiveTablesStartAsIdentity) {
    EXPECT_TRUE(isIdentity(inboundTable()));
    EXPECT_TRUE(isIdentity(outboundTable()));
    EXPECT_EQ(inboundTable()[0xE4], 0xE4);
}

TEST_F(TranslationTablesTest, LoadTableLookups) {
    // Two inbound LATIN records with shifts 2 and 3 make the order in the file matter, and the
    // outbound one in front of them shows that the type is compared as well as the name.
    writeFile(start / "TABLES.DAT", bytesOf({makeTable("LATIN", TABLE_OUTBOUND, 1), makeTable("LATIN", TABLE_INBOUND, 2),
                                             makeTable("LATIN", TABLE_INBOUND, 3), makeTable("OTHER", TABLE_INBOUND, 4)}));
    struct Case {
        const char* what;
        uint8_t type;
        const char* name;
        int shift;  // 0: identity
    };
    const Case cases[] = {
        {"inbound finds only the inbound table", TABLE_INBOUND, "LATIN", 2},
        {"outbound finds the outbound one", TABLE_OUTBOUND, "LATIN", 1},
        {"the first of two equal records wins", TABLE_INBOUND, "LATIN", 2},
        {"another name", TABLE_INBOUND, "OTHER", 4},
        {"letter case differs: identity", TABLE_INBOUND, "latin", 0},
        {"type not present for that name: identity", TABLE_OUTBOUND, "OTHER", 0},
        {"empty name: identity", TABLE_INBOUND, "", 0},
        {"a prefix is not the name", TABLE_INBOUND, "LAT", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Shift 9 is in no record and no expected result, so a call that left the table untouched
        // would fail the comparison, also in the identity cases.
        TranslationTable t = shifted(9);
        EXPECT_TRUE(loadTable(c.type, t, c.name));
        EXPECT_EQ(t, shifted(c.shift));
    }
}

TEST_F(TranslationTablesTest, MissingFileLeavesTheTableAlone) {
    TranslationTable t = shifted(5);
    EXPECT_FALSE(loadTable(TABLE_INBOUND, t, "LATIN"));
    EXPECT_EQ(t, shifted(5));
    // An empty path is the sign that no tables file was found.
    EXPECT_EQ(tablesFileForReading(), "");
}

TEST_F(TranslationTablesTest, StartDirectoryComesBeforeTheInstalledFile) {
    writeFile(installed / "TABLES.DAT", bytesOf({makeTable("X", TABLE_INBOUND, 1)}));
    TranslationTable t;
    EXPECT_TRUE(loadTable(TABLE_INBOUND, t, "X"));
    EXPECT_EQ(t, shifted(1));
    // The installed file stays in place, so the new result shows that the start directory wins and
    // that the file is looked up again on each load. The lower-case name is found too.
    writeFile(start / "tables.dat", bytesOf({makeTable("X", TABLE_INBOUND, 2)}));
    EXPECT_TRUE(loadTable(TABLE_INBOUND, t, "X"));
    EXPECT_EQ(t, shifted(2));
    EXPECT_EQ(platform::baseName(tablesFileForEditing()), "tables.dat");
}

TEST_F(TranslationTablesTest, DamagedFilesAreReadSafely) {
    // A torn last record: its table is not there.
    std::string bytes = bytesOf({makeTable("A", TABLE_INBOUND, 1), makeTable("B", TABLE_INBOUND, 2)});
    // One missing byte is enough to make the second record incomplete. Record A in front of it
    // must still load.
    bytes.resize(bytes.size() - 1);
    writeFile(start / "TABLES.DAT", bytes);
    TranslationTable t;
    EXPECT_TRUE(loadTable(TABLE_INBOUND, t, "A"));
    EXPECT_EQ(t, shifted(1));
    EXPECT_TRUE(loadTable(TABLE_INBOUND, t, "B"));
    // The table held shift 1 from loading A, so the identity was written by this call.
    EXPECT_EQ(t, identityTable());
    EXPECT_EQ(readTableRecords(start / "TABLES.DAT").size(), 1u);

    // A name that fills its field without a NUL.
    TranslationTableRecord full = makeTable("", TABLE_INBOUND, 3);
    // The field holds 21 characters. With no NUL in it, reading the name has to stop at the
    // field's end: 20 letters are only a prefix and do not match, 21 do.
    std::memset(full.name, 'N', sizeof full.name);
    writeFile(start / "TABLES.DAT", bytesOf({full}));
    EXPECT_TRUE(loadTable(TABLE_INBOUND, t, std::string(20, 'N')));
    EXPECT_EQ(t, identityTable());
    EXPECT_TRUE(loadTable(TABLE_INBOUND, t, std::string(21, 'N')));
    EXPECT_EQ(t, shifted(3));
    EXPECT_EQ(fieldText(readTableRecords(start / "TABLES.DAT").at(0).name).size(), 21u);

    // Shorter than one record.
    writeFile(start / "TABLES.DAT", std::string(100, 'x'));
    t = shifted(4);
    // The file exists, so the load returns true even though it holds no complete record.
    EXPECT_TRUE(loadTable(TABLE_INBOUND, t, "x"));
    EXPECT_EQ(t, identityTable());
    EXPECT_TRUE(readTableRecords(start / "TABLES.DAT").empty());
}

TEST_F(TranslationTablesTest, NoMoreThan255TablesAreLookedAt) {
    std::string bytes;
    // The shifts run from 1 to 7 and are never 0, so the identity can only mean that no table was
    // found. T254, the 255th record, has shift 254 % 7 + 1 = 3 and is the last one read; T255 is
    // past the limit.
    for (int i = 0; i < 256; ++i) bytes += bytesOf({makeTable("T" + std::to_string(i), TABLE_INBOUND, i % 7 + 1)});
    writeFile(start / "TABLES.DAT", bytes);
    EXPECT_EQ(readTableRecords(start / "TABLES.DAT").size(), 255u);
    TranslationTable t;
    EXPECT_TRUE(loadTable(TABLE_INBOUND, t, "T254"));
    EXPECT_EQ(t, shifted(254 % 7 + 1));
    EXPECT_TRUE(loadTable(TABLE_INBOUND, t, "T255"));
    EXPECT_EQ(t, identityTable());
}

TEST_F(TranslationTablesTest, TranslateStringAndFile) {
    const TranslationTable t = shifted(1);
    // The explicit length keeps the bytes after the NUL. Adding 1 wraps 0xFF to 0 and turns the
    // NUL into 1, and the C behind it must still be translated.
    std::string s("AB\xff\0C", 5);
    translateString(s, t);
    EXPECT_EQ(s, std::string("BC\0\1D", 5));

    // Several blocks of 512 bytes and a short one.
    std::string content;
    // 1300 bytes are two blocks of 512 and a rest of 276. Since 7 is odd, the low byte of i * 7
    // runs through all 256 values.
    for (int i = 0; i < 1300; ++i) content += static_cast<char>(i * 7);
    writeFile(start / "MSG.TXT", content);
    // The path is given in lower case while the file was written as MSG.TXT, so the name must be
    // matched in any case.
    EXPECT_TRUE(translateFile((start / "msg.txt").string(), t));
    std::string expected = content;
    translateString(expected, t);
    EXPECT_EQ(readFile(start / "MSG.TXT"), expected);

    writeFile(start / "EMPTY.TXT", "");
    EXPECT_TRUE(translateFile((start / "EMPTY.TXT").string(), t));
    EXPECT_EQ(readFile(start / "EMPTY.TXT"), "");
    EXPECT_FALSE(translateFile((start / "NONE.TXT").string(), t));
    EXPECT_FALSE(std::filesystem::exists(start / "NONE.TXT"));
}

TEST_F(TranslationTablesTest, PreferencesNameTheActiveTables) {
    // Both records carry the same name, so only the type decides which one becomes the inbound and
    // which the outbound table.
    writeFile(start / "TABLES.DAT", bytesOf({makeTable("PKT", TABLE_INBOUND, 1), makeTable("PKT", TABLE_OUTBOUND, 2)}));
    frame::PreferenceRecord& p = frame::effectivePreferences();
    setFieldText(p.inbound_table, "PKT");
    setFieldText(p.outbound_table, "PKT");
    loadPreferenceTables();
    EXPECT_EQ(inboundTable(), shifted(1));
    EXPECT_EQ(outboundTable(), shifted(2));
    // No names: the identity.
    setFieldText(p.inbound_table, "");
    setFieldText(p.outbound_table, "");
    // Shifts 1 and 2 are still active here, so empty names must replace them and not just skip the
    // load.
    loadPreferenceTables();
    EXPECT_TRUE(isIdentity(inboundTable()));
    EXPECT_TRUE(isIdentity(outboundTable()));
}

// --- the shipped file -------------------------------------------------------

class ShippedTablesTest : public ::testing::Test {
protected:
    std::string path = (quillon::testing::dataBuildDir() / "TABLES.DAT").string();
    TranslationTable load(uint8_t type, const char* name) {
        TranslationTable t = shifted(1);
        EXPECT_TRUE(loadTableFrom(path, type, t, name));
        // A lookup that misses its name can still return true with an identity table, so this
        // check is the one that notices an absent record.
        EXPECT_FALSE(isIdentity(t)) << name;
        return t;
    }
};

TEST_F(ShippedTablesTest, HoldsTheCommonTables) {
    const auto records = readTableRecords(path);
    ASSERT_FALSE(records.empty());
    // A remainder would mean a torn record at the end, which readTableRecords drops without an
    // error.
    EXPECT_EQ(std::filesystem::file_size(path) % TABLE_RECORD_SIZE, 0u);
    for (const char* name : {"LATIN-1", "CP850", "CP1252"}) {
        for (uint8_t type : {TABLE_INBOUND, TABLE_OUTBOUND}) {
            SCOPED_TRACE(std::string(name) + (type ? " in" : " out"));
            const TranslationTable t = load(type, name);
            // The ASCII half must stay as it is in both directions, or plain text and line ends
            // would change.
            for (int c = 0; c < 0x80; ++c) EXPECT_EQ(t[c], c);
        }
    }
}

TEST_F(ShippedTablesTest, LatinOneMessageBecomesCodePage437) {
    // "Grüße aus Köln: ½ Ø 5°C, café Ñandú" in ISO 8859-1.
    std::string text = "Gr\xfc\xdf" "e aus K\xf6ln: \xbd \xd8 5\xb0" "C, caf\xe9 \xd1" "and\xfa\r";
    translateString(text, load(TABLE_INBOUND, "LATIN-1"));
    EXPECT_EQ(text, "Gr\x81\xe1" "e aus K\x94ln: \xab O 5\xf8" "C, caf\x82 \xa5" "and\xa3\r");

    // And back: the code page 437 text gives the Latin-1 bytes again,
    // except for the letter that had to be approximated.
    translateString(text, load(TABLE_OUTBOUND, "LATIN-1"));
    EXPECT_EQ(text, "Gr\xfc\xdf" "e aus K\xf6ln: \xbd O 5\xb0" "C, caf\xe9 \xd1" "and\xfa\r");
}

TEST_F(ShippedTablesTest, SoftLineBreakPassesThroughLatinOne) {
    const TranslationTable t = load(TABLE_INBOUND, "LATIN-1");
    // In ISO 8859-1 the codes 0x80 to 0x9F are control codes, so keeping 0x8D costs no letter.
    EXPECT_EQ(t[0x8D], 0x8D);
    EXPECT_EQ(t[0x01], 0x01);
}

TEST_F(ShippedTablesTest, CodePage850AndBack) {
    const TranslationTable in = load(TABLE_INBOUND, "CP850");
    const TranslationTable out = load(TABLE_OUTBOUND, "CP850");
    struct Case {
        uint8_t cp850, cp437;
    };
    // Six of these keep their code. The other four move: 0xBD is the cent sign, which code page
    // 437 has at 0x9B, and three letters it lacks become plain o, O and A.
    const Case same[] = {{0x81, 0x81}, {0x9B, 'o'}, {0x9D, 'O'}, {0xB5, 'A'}, {0xBD, 0x9B},
                         {0xC4, 0xC4}, {0xCD, 0xCD}, {0xE1, 0xE1}, {0xE6, 0xE6}, {0xF8, 0xF8}};
    for (const Case& c : same) {
        SCOPED_TRACE(c.cp850);
        EXPECT_EQ(in[c.cp850], c.cp437);
    }
    // Every character both sets share survives the round trip.
    for (int c = 0x80; c < 0x100; ++c) {
        // A result below 0x80 is an approximation and cannot be undone: 0x9B becomes 'o', which
        // stays 'o' on the way back. The others must be reversible, so two codes may not share one
        // target in the upper half.
        if (in[c] >= 0x80) {
            EXPECT_EQ(out[in[c]], c) << c;
        }
    }
    // A double frame corner with single lines, which 850 lacks, becomes
    // the double corner.
    EXPECT_EQ(out[0xD6], 0xC9);
}

}  // namespace
}  // namespace quillon::compose
