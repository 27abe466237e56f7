/*
 * Drives the preference editor through its menus and screens by keystrokes and checks both what it
 * shows and what it saves. A test first writes the preference files and queues its keys, with snap
 * between them where a shot is wanted; the call to preferenceOptions or preferenceMenu then works
 * through the queue and returns after the last Escape. Only after that are the shots compared and
 * the files read back as raw records. Values come in levels, built-in, default file, packet and
 * area, and a level either has its own value or inherits the one below.
 */
#include "frame/preference_editor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "frame/preferences.h"
#include "frame/setup_screens.h"
#include "platform/fixed_text.h"
#include "support/screen_fixture.h"
#include "support/setup_fixture.h"
#include "support/test_paths.h"
#include "ui/screen.h"

namespace quillon::frame {
namespace {

using quillon::testing::dumpLines;
using quillon::testing::readFile;
using quillon::testing::writeFile;
using ui::scan::kDown;
using ui::scan::kF10;
using ui::scan::kUp;

// The preference files are these records byte for byte, so the same text serves to write a file
// and to compare two whole records.
std::string bytesOf(const PreferenceRecord& r) { return std::string(reinterpret_cast<const char*>(&r), sizeof r); }

PreferenceRecord builtin() {
    PreferenceRecord r;
    setBuiltinPreferences(r);
    return r;
}

PreferenceRecord allInherited() {
    PreferenceRecord r = builtin();
    markAllInherited(r);
    return r;
}

// A file that is too short fails the check but gives a zeroed record, so the test goes on without
// reading past the end.
PreferenceRecord recordAt(const std::string& bytes, size_t index) {
    PreferenceRecord r{};
    EXPECT_GE(bytes.size(), (index + 1) * sizeof r);
    if (bytes.size() >= (index + 1) * sizeof r) std::memcpy(&r, bytes.data() + index * sizeof r, sizeof r);
    return r;
}

class PreferenceEditor : public quillon::testing::SetupTest {
protected:
    void SetUp() override {
        SetupTest::SetUp();
        // The preference state is global, so what an earlier test left is cleared before the
        // directory of this one is set.
        resetPreferenceState();
        setPreferenceDataDirectory(dir.path().string());
    }
    void TearDown() override {
        // The hooks hold lambdas that refer to a test's local variables, so they must not stay
        // behind when the test ends.
        setupHooks() = SetupHooks{};
        resetPreferenceState();
        SetupTest::TearDown();
    }

    void writeDefault(const PreferenceRecord& r) { writeFile(dir / "DEFAULT.INI", bytesOf(r)); }
    PreferenceRecord savedDefault() { return recordAt(readFile(dir / "DEFAULT.INI"), 0); }
    // The whole file, not one record: record 0 is the packet level and the records after it are
    // areas, told apart by record_name.
    std::string packetFile() { return readFile(dir / "MYBBS.INI"); }

    // Columns 14 to 65 of a row of a shot: label, mark and value of an
    // option.
    static std::string optionRow(const std::string& shot, int row) { return dumpLines(shot, row, row).substr(13, 52); }
    // The label takes 30 columns and the mark one, so the value has 21. Yes/no and choice options
    // show an inherited value as "Default (...)" with a blank mark; text and number fields show
    // the inherited value itself, with a star as the mark.
    static std::string option(const std::string& label, char mark, const std::string& value) {
        std::string row = label + mark + value;
        row.resize(52, ' ');
        return row;
    }
    // The mark column (44) and `width` columns of the value from column 45.
    static std::string markAndValue(const std::string& shot, int row, size_t width) {
        return dumpLines(shot, row, row).substr(43, 1 + width);
    }
    static std::string marked(char mark, const std::string& value, size_t width) {
        std::string text = value;
        text.resize(width, ' ');
        return mark + text;
    }
    // Enter on the Options menu's entry n (0 read, 1 entry, 2 file names).
    void openScreen(int n) {
        // The steps count from where the bar stands, so n is the entry itself only while the bar
        // is on the first one.
        for (int i = 0; i < n; ++i) keys({kDown});
        enter();
    }
    void down(int n) {
        for (int i = 0; i < n; ++i) keys({kDown});
    }
};

TEST_F(PreferenceEditor, ReadModeScreenOfTheDefaultFile) {
    PreferenceRecord r = builtin();
    // Personal mail scan inherits from the built-in values (yes); beep is
    // the file's own yes; the table is its own.
    r.read_flags = static_cast<uint16_t>((r.read_flags & ~RF_PERSONAL_SCAN) | RF_PERSONAL_SCAN_INHERIT | RF_BEEP_PERSONAL);
    setFieldText(r.inbound_table, "LATIN1");
    writeDefault(r);
    std::string bar_attributes;
    // Replaces the fixture's handler, because this test needs the colours of the bar from the same
    // moment as the shot.
    ui::setShellHandler([&] {
        shots.push_back(rawScreen());
        bar_attributes = quillon::testing::screenAttributes(15, 12, 42);
    });
    openScreen(0);
    snap();
    escape();
    escape();
    preferenceOptions(PREF_LEVEL_DEFAULT);
    ASSERT_EQ(shots.size(), 1u);
    const std::string& s = shots[0];
    EXPECT_NE(dumpLines(s, 14, 14).find(" Read mode options "), std::string::npos);
    // The default file is the level being edited, so "Default (Yes)" means the built-in value
    // here.
    const std::vector<std::string> expected = {
        option("Automatically to title scan  :", ' ', "Yes"),
        option("Personal mail scan           :", ' ', "Default (Yes)"),
        option("Beep on personal messages    :", ' ', "Yes"),
        option("Read msgs sorted on          :", ' ', "Subject"),
        option("Automatic area advantage     :", ' ', "Yes"),
        option("Only display areas with msgs :", ' ', "Yes"),
        option("Treat '\x8D' as normal char     :", ' ', "No"),
        option("Strip RE: from subjects      :", ' ', "Yes"),
        option("Inbound translation table    :", ' ', "LATIN1"),
        option("Answer UTF-8 msgs in UTF-8   :", ' ', "Yes"),
    };
    for (int i = 0; i < 10; ++i) EXPECT_EQ(optionRow(s, 15 + i), expected[i]) << "row " << 15 + i;
    // The bar is on the first item, over columns 13 to 41 (slot 8), from
    // the window's frame (slot 3) to the label's colour (slot 5).
    std::string bar;
    for (int col = 13; col <= 41; ++col) bar += "08";
    EXPECT_EQ(bar_attributes, "03" + bar + "05");
    // Saving keeps the inherit bit.
    EXPECT_EQ(savedDefault().read_flags & (RF_PERSONAL_SCAN | RF_PERSONAL_SCAN_INHERIT), RF_PERSONAL_SCAN_INHERIT);
    // Opening and leaving a screen without a change must not alter a single byte of the record.
    EXPECT_EQ(bytesOf(savedDefault()), bytesOf(r));
}

TEST_F(PreferenceEditor, YesNoCyclesNoYesDefaultAndBackToWhereItStarted) {
    // Three Enters go once round the three states, whatever the start: from Yes it is Default, No
    // and Yes again. Default sets the inherit bit with the value bit clear, so the saved record
    // ends up equal to the one written.
    struct Case {
        uint16_t start;  // the pair of "Beep on personal messages"
        const char* shown[4];
    };
    const Case cases[] = {
        {0, {"No           ", "Yes          ", "Default (No) ", "No           "}},
        {RF_BEEP_PERSONAL, {"Yes          ", "Default (No) ", "No           ", "Yes          "}},
        {RF_BEEP_PERSONAL_INHERIT, {"Default (No) ", "No           ", "Yes          ", "Default (No) "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        shots.clear();
        PreferenceRecord r = builtin();
        r.read_flags = static_cast<uint16_t>((r.read_flags & ~(RF_BEEP_PERSONAL | RF_BEEP_PERSONAL_INHERIT)) | c.start);
        writeDefault(r);
        openScreen(0);
        down(2);
        snap();
        for (int i = 0; i < 3; ++i) {
            enter();
            snap();
        }
        escape();
        escape();
        preferenceOptions(PREF_LEVEL_DEFAULT);
        ASSERT_EQ(shots.size(), 4u);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(dumpLines(shots[i], 17, 17).substr(44, 13), c.shown[i]) << i;
        EXPECT_EQ(bytesOf(savedDefault()), bytesOf(r));
    }
}

TEST_F(PreferenceEditor, Utf8AnswersCycleOnThePacketLevelAndAreReadBack) {
    PreferenceRecord d = builtin();
    d.utf8_answers = UTF8_ANSWERS_NO;
    writeDefault(d);
    setPreferencePacket("MYBBS");
    openScreen(0);
    // Up on the first row goes round to the last, so the tenth option is reached in one step.
    keys({kUp});  // the last row
    snap();
    for (int i = 0; i < 3; ++i) {
        enter();
        snap();
    }
    enter();
    enter();  // on through No to its own Yes
    escape();
    escape();
    preferenceOptions(PREF_LEVEL_PACKET);
    ASSERT_EQ(shots.size(), 4u);
    EXPECT_EQ(optionRow(shots[0], 24), option("Answer UTF-8 msgs in UTF-8   :", ' ', "Default (No)"));
    const char* shown[] = {"No           ", "Yes          ", "Default (No) "};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(dumpLines(shots[i + 1], 24, 24).substr(44, 13), shown[i]) << i;
    EXPECT_EQ(recordAt(packetFile(), 0).utf8_answers, UTF8_ANSWERS_YES);
    // Selecting brings the saved levels together, so this checks that the packet's Yes wins over
    // the No of the default file.
    selectPreferences("MYBBS", "ANYAREA");
    EXPECT_EQ(effectivePreferences().utf8_answers, UTF8_ANSWERS_YES);
}

TEST_F(PreferenceEditor, ChoicesStepThroughTheirValuesAndDefault) {
    // No default file is written, so the screen starts from the built-in Subject. The choice has
    // four values and Default, so five Enters bring it back to where it began.
    openScreen(0);
    down(3);  // Read msgs sorted on: Subject
    for (int i = 0; i < 5; ++i) {
        enter();
        snap();
    }
    escape();
    escape();
    preferenceOptions(PREF_LEVEL_DEFAULT);
    ASSERT_EQ(shots.size(), 5u);
    const char* shown[] = {"From             ", "To               ", "Default (Subject)", "None             ",
                           "Subject          "};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(dumpLines(shots[i], 18, 18).substr(44, 17), shown[i]) << i;
    EXPECT_EQ(savedDefault().read_sort, 1);
}

TEST_F(PreferenceEditor, EntryModeScreenShowsThePacketLevelInheritingFromTheDefaultFile) {
    PreferenceRecord d = builtin();
    // The built-in quote style is 2, so a 0 shown as Default must come from this file and not from
    // the built-in values.
    d.quote_style = 0;
    d.tagline_usage = 3;  // Manual
    d.split_lines = 250;
    setFieldText(d.outbound_table, "OUT437");
    writeDefault(d);
    setPreferencePacket("MYBBS");  // no setup information file yet
    openScreen(1);
    snap();
    down(3);
    enter();  // quote style: from Default to its own first picture
    snap();
    escape();
    escape();
    preferenceOptions(PREF_LEVEL_PACKET);
    ASSERT_EQ(shots.size(), 2u);
    const std::string& s = shots[0];
    EXPECT_NE(dumpLines(s, 14, 14).find(" Entry mode options "), std::string::npos);
    const std::vector<std::string> expected = {
        option("Insert quote header          :", ' ', "Default (Yes)"),
        option(" - Only when orig not to you :", ' ', "Default (Yes)"),
        option("Automatically save new msgs  :", ' ', "Default (No)"),
        option("Quote style                  :", ' ', "Default (AB>CD>)"),
        option("Read replies sorted on       :", ' ', "Default (Area)"),
        option("Tagline usage                :", ' ', "Default (Manual)"),
        option("Quote header                 :", '*', " * Original msg was "),
        option("Auto split msg to # lines    :", '*', "250"),
        option("Quoting: Remove spaces       :", ' ', "Default (No)"),
        option("Outbound translation table   :", '*', "OUT437"),
    };
    for (int i = 0; i < 10; ++i) EXPECT_EQ(optionRow(s, 15 + i), expected[i]) << "row " << 15 + i;
    EXPECT_EQ(dumpLines(shots[1], 18, 18).substr(44, 19), "AB>CD>             ");

    // Saved as record 0 of the packet's file: the quote style its own,
    // everything else still inherited.
    const std::string bytes = packetFile();
    ASSERT_EQ(bytes.size(), sizeof(PreferenceRecord));
    const PreferenceRecord got = recordAt(bytes, 0);
    EXPECT_EQ(got.quote_style, 0);
    EXPECT_EQ(got.tagline_usage, TAGLINE_USAGE_INHERIT);
    // The plus makes a temporary int, so the macro does not bind a reference to the record's
    // field.
    EXPECT_EQ(+got.text_inherit, 0xFFFF);
    // 0x2AAA has every second bit set from 1 to 13: seven pairs with the inherit bit on and the
    // value bit off, one for each yes/no option of the read screen.
    EXPECT_EQ(+got.read_flags, 0x2AAA);

    // Read back through the levels: the packet's own quote style over the
    // default file's tagline usage and line count.
    resetPreferenceState();
    setPreferenceDataDirectory(dir.path().string());
    // The packet's own 0 was the same as the inherited 0 so far; with 2 in the default file the
    // two can be told apart.
    d.quote_style = 2;
    writeDefault(d);
    selectPreferences("MYBBS", "ANYAREA");
    EXPECT_EQ(effectivePreferences().quote_style, 0);
    EXPECT_EQ(effectivePreferences().tagline_usage, 3);
    EXPECT_EQ(+effectivePreferences().split_lines, 250);
    EXPECT_EQ(fieldText(effectivePreferences().outbound_table), "OUT437");
}

TEST_F(PreferenceEditor, TextFieldsTakeAnOwnValueOrTheLowerOneWithF10) {
    PreferenceRecord d = builtin();
    setFieldText(d.outbound_table, "OUT437");
    writeDefault(d);
    setPreferencePacket("MYBBS");
    openScreen(1);
    down(9);  // Outbound translation table, inherited
    enter();
    // A typed name ended by a return becomes the level's own and the star goes; F10 in the field
    // gives the name up again and the star is back.
    con().type("MINE\r");
    snap();
    enter();
    con().extended(kF10);
    snap();
    keys({kUp});
    enter();  // Quoting: Remove spaces, from Default to its own No
    escape();
    escape();
    preferenceOptions(PREF_LEVEL_PACKET);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(markAndValue(shots[0], 24, 20), marked(' ', "MINE", 20));
    EXPECT_EQ(markAndValue(shots[1], 24, 20), marked('*', "OUT437", 20));
    const PreferenceRecord got = recordAt(packetFile(), 0);
    EXPECT_NE(got.text_inherit & TI_OUTBOUND_TABLE, 0);
    // Both bits clear is an own No; the inherit bit alone would be Default.
    EXPECT_EQ(got.entry_flags & (EN_REMOVE_SPACES | EN_REMOVE_SPACES_INHERIT), 0);
}

TEST_F(PreferenceEditor, SplitLinesF10ShowsTheLowerNumberAndTooLargeANumberIsRefused) {
    // The new console replaces the fixture's screen, so the idle setting and the shell handler
    // have to be given again. It also records screens by itself, which catches the message that is
    // gone by the time of the first snap.
    quillon::testing::RecordingConsole& rec = quillon::testing::resetRecordingScreen();
    ui::screen().idle_enabled = false;
    ui::setShellHandler([this] { shots.push_back(rawScreen()); });
    PreferenceRecord d = builtin();
    d.split_lines = 321;
    writeDefault(d);
    setPreferencePacket("MYBBS");
    openScreen(1);
    down(7);
    enter();
    con().type("99999\r");
    enter();  // past the message
    snap();
    enter();
    con().type("42\r");
    snap();
    enter();
    con().extended(kF10);
    snap();
    escape();
    escape();
    preferenceOptions(PREF_LEVEL_PACKET);
    bool told = false;
    for (const std::string& s : rec.shots) told = told || s.find("Number out of range!") != std::string::npos;
    EXPECT_TRUE(told);
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_EQ(markAndValue(shots[0], 22, 6), marked('*', "321", 6));  // refused: still the inherited value
    EXPECT_EQ(markAndValue(shots[1], 22, 6), marked(' ', "42", 6));
    EXPECT_EQ(markAndValue(shots[2], 22, 6), marked('*', "321", 6));
    const PreferenceRecord got = recordAt(packetFile(), 0);
    EXPECT_NE(got.text_inherit & TI_SPLIT_LINES, 0);
}

TEST_F(PreferenceEditor, OutOfRangeChoicesAreResetWhenTheScreensOpen) {
    PreferenceRecord d = builtin();
    // None of these is a value its option knows. Nothing is edited; opening a screen is enough to
    // correct its own fields, so both screens are visited: read_sort and utf8_answers belong to
    // the first, the other three to the second.
    d.read_sort = 9;
    d.quote_style = 7;
    d.reply_sort = 200;
    d.tagline_usage = 6;
    d.utf8_answers = 9;
    writeDefault(d);
    openScreen(0);
    escape();
    openScreen(1);
    escape();
    escape();
    preferenceOptions(PREF_LEVEL_DEFAULT);
    const PreferenceRecord got = savedDefault();
    EXPECT_EQ(got.read_sort, 1);
    EXPECT_EQ(got.quote_style, 2);
    EXPECT_EQ(got.reply_sort, 2);
    EXPECT_EQ(got.tagline_usage, 2);
    EXPECT_EQ(got.utf8_answers, UTF8_ANSWERS_INHERIT);
}

TEST_F(PreferenceEditor, FileNameScreenEditsTheFieldsInTurn) {
    PreferenceRecord d = builtin();
    setFieldText(d.signature_file, "BASE.SIG");
    setFieldText(d.editor_command, "vi");
    writeDefault(d);
    setPreferencePacket("MYBBS");
    // The screen has seven fields and starts right away in the first. Return takes the typed text
    // and goes on to the next field, going round after the seventh; Down and Up move on without
    // taking it.
    openScreen(2);
    snap();
    con().type("TYPED.SIG");
    keys({kDown});  // left with Down: still inherited
    con().type("MSGS.TXT\r");  // Save msgs to file: its own now
    keys({kUp, kUp, kUp});     // from the third back round to the seventh
    con().type("nano");
    con().extended(ui::scan::kF5);  // the same field again
    con().type("emacs\r");         // its own; on to the first
    keys({kUp});                    // Editor cmd line again
    con().extended(kF10);           // back to the inherited one; on to the first
    snap();
    escape();
    escape();
    preferenceOptions(PREF_LEVEL_PACKET);
    ASSERT_EQ(shots.size(), 2u);
    const std::string& s = shots[0];
    EXPECT_NE(dumpLines(s, 14, 14).find(" File names & other options "), std::string::npos);
    // Row 15 is being edited; the others show label, mark and value.
    EXPECT_EQ(dumpLines(s, 16, 16).substr(13, 30), "Save msgs to file :*@AT@      ");
    EXPECT_EQ(dumpLines(s, 18, 18).substr(13, 33), "Tagline file      :*DEFAULT.TAG  ");
    EXPECT_EQ(dumpLines(s, 20, 20).substr(13, 21), "Your alias name   :* ");
    EXPECT_EQ(dumpLines(s, 21, 21).substr(13, 24), "Editor cmd line   :*vi  ");
    // Labels take 19 columns here, so the mark is at offset 32: a blank for the own MSGS.TXT, a
    // star for the inherited vi.
    EXPECT_EQ(dumpLines(shots[1], 16, 16).substr(32, 10), " MSGS.TXT ");
    EXPECT_EQ(dumpLines(shots[1], 21, 21).substr(32, 4), "*vi ");

    const PreferenceRecord got = recordAt(packetFile(), 0);
    EXPECT_NE(got.text_inherit & TI_SIGNATURE_FILE, 0);
    EXPECT_EQ(got.text_inherit & TI_MESSAGE_SAVE_FILE, 0);
    EXPECT_EQ(fieldText(got.message_save_file), "MSGS.TXT");
    EXPECT_NE(got.text_inherit & TI_EDITOR_COMMAND, 0);
    // The file has no record for AREA, so the packet level decides and, where it inherits, the
    // default file.
    selectPreferences("MYBBS", "AREA");
    EXPECT_EQ(fieldText(effectivePreferences().signature_file), "BASE.SIG");  // the typed text is not used
    EXPECT_EQ(fieldText(effectivePreferences().message_save_file), "MSGS.TXT");
    EXPECT_EQ(fieldText(effectivePreferences().editor_command), "vi");
}

TEST_F(PreferenceEditor, F10OnTheInboundTableRowPicksFromTheTableList) {
    int asked = 0;
    // Plays the part of the table list: the name comes back through the reference, and the result
    // tells whether one was chosen.
    setupHooks().table_name = [&](std::string& name) {
        ++asked;
        name = "CP850";
        return asked == 1;  // the second time the list is left with Escape
    };
    PreferenceRecord d = builtin();
    d.text_inherit = TI_INBOUND_TABLE;
    writeDefault(d);
    openScreen(0);
    con().extended(kF10);  // not on the table row: nothing
    keys({kUp});
    con().extended(kF10);  // nor on the last row
    keys({kUp});
    con().extended(kF10);
    snap();
    con().extended(kF10);
    escape();
    escape();
    preferenceOptions(PREF_LEVEL_DEFAULT);
    // F10 was pressed four times, but only the two on the table row asked for a name.
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(markAndValue(shots[0], 23, 20), marked(' ', "CP850", 20));
    const PreferenceRecord got = savedDefault();
    EXPECT_EQ(fieldText(got.inbound_table), "CP850");
    // Picking a name makes it the file's own, so the inherit bit set above must be gone.
    EXPECT_EQ(got.text_inherit & TI_INBOUND_TABLE, 0);
}

TEST_F(PreferenceEditor, MenusAndTheirWayToTheLevels) {
    std::vector<std::string> asked;
    setupHooks().preference_packet = [&]() -> std::optional<std::string> {
        asked.push_back("packet");
        if (asked.size() == 1) return std::nullopt;  // Escape in the list
        return std::string("MYBBS");
    };
    // The packet name is read when the picker is called, which shows that the chosen packet is
    // already set by then.
    setupHooks().area_override_picker = [&] { asked.push_back("picker " + preferencePacket()); };
    snap();
    keys({kDown});
    enter();  // no packet chosen
    enter();  // MYBBS: its Options menu
    snap();
    openScreen(0);
    enter();  // title scan: from Default (no file yet) to its own No
    escape();
    escape();
    // After the two Escapes the bar is still on the second entry, so one Down reaches the third
    // and one more goes round to the first.
    keys({kDown});
    enter();  // the area picker of MYBBS
    keys({kDown});
    enter();  // back round to the default file
    escape();
    escape();
    preferenceMenu();
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_NE(dumpLines(shots[0], 10, 10).find(" Global "), std::string::npos);
    // 0xDA and 0xD9 are the upper left and lower right corners of the frame in code page 437. The
    // cast is needed because a signed char would compare as a negative number.
    EXPECT_EQ(static_cast<uint8_t>(dumpLines(shots[0], 10, 10)[7]), 0xDA);
    EXPECT_EQ(static_cast<uint8_t>(dumpLines(shots[0], 14, 14)[38]), 0xD9);
    EXPECT_EQ(dumpLines(shots[0], 11, 11).substr(9, 28), "Default preferences         ");
    EXPECT_EQ(dumpLines(shots[0], 12, 12).substr(9, 28), "Packet preference override  ");
    EXPECT_EQ(dumpLines(shots[0], 13, 13).substr(9, 28), "Msg area preference override");
    EXPECT_NE(dumpLines(shots[1], 12, 12).find(" Options "), std::string::npos);
    EXPECT_EQ(dumpLines(shots[1], 13, 13).substr(11, 25), "Message read mode options");
    EXPECT_EQ(dumpLines(shots[1], 14, 14).substr(11, 26), "Message entry mode options");
    EXPECT_EQ(dumpLines(shots[1], 15, 15).substr(11, 26), "File names & other options");
    EXPECT_EQ(asked, (std::vector<std::string>{"packet", "packet", "packet", "picker MYBBS"}));
    EXPECT_EQ(recordAt(packetFile(), 0).read_flags & (RF_TITLE_SCAN | RF_TITLE_SCAN_INHERIT), 0);
}

TEST_F(PreferenceEditor, LeavingTheEditorBuildsTheEffectivePreferencesAgain) {
    PreferenceRecord area_level = allInherited();
    setFieldText(area_level.record_name, "CHAT");
    area_level.tagline_usage = 0;
    // Record 0 is the packet level, which inherits throughout; the area CHAT follows as record 1
    // with only its tagline usage set.
    writeFile(dir / "MYBBS.INI", bytesOf(allInherited()) + bytesOf(area_level));
    selectPreferences("MYBBS", "CHAT");
    ASSERT_EQ(effectivePreferences().tagline_usage, 0);

    // The default file gets its own beep, and the packet level of another
    // packet is looked at: the editor leaves its last level in the
    // working record.
    setupHooks().preference_packet = [] { return std::optional<std::string>("ELSE"); };
    // The bar starts on the default preferences; there a single Enter on beep turns the built-in
    // No into Yes.
    enter();
    openScreen(0);
    down(2);
    enter();
    escape();
    escape();
    keys({kDown});
    enter();
    escape();
    escape();
    preferenceMenu();
    const PreferenceRecord& e = effectivePreferences();
    EXPECT_EQ(e.tagline_usage, 0);
    // Packet and area both inherit these flags, so they come from the default file saved a moment
    // ago.
    EXPECT_EQ(+e.read_flags, builtin().read_flags | RF_BEEP_PERSONAL);  // resolved, with the new beep
    EXPECT_EQ(e.quote_style, 2);
    EXPECT_EQ(preferencePacket(), "MYBBS");
    EXPECT_EQ(currentPreferenceArea(), "CHAT");
}

}  // namespace
}  // namespace quillon::frame
