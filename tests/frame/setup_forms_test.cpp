/*
 * Runs the single setup forms without the bar around them and checks the rows they draw and the
 * fields they leave in config(). A test queues its keys first and then calls the form function,
 * which edits the shared record in place. Rows are picked out of the picture by position: in the
 * forms made of text fields the labels fill 20 characters from offset 9 and the values start at
 * 29, while the Misc Settings, mail and video forms sit further in.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "frame/config_record.h"
#include "frame/setup_screens.h"
#include "platform/fixed_text.h"
#include "support/screen_fixture.h"
#include "support/setup_fixture.h"
#include "ui/screen.h"

namespace quillon::frame {
namespace {

namespace fs = std::filesystem;
using quillon::testing::dumpLines;
using ui::scan::kDown;
using ui::scan::kEnd;
using ui::scan::kUp;

class SetupForms : public quillon::testing::SetupTest {};

TEST_F(SetupForms, DirectoryFormShowsLabelsAndValues) {
    snap();
    escape();
    runDirectoryForm();
    ASSERT_EQ(shots.size(), 1u);
    const char* const labels[] = {"Data files        : ", "Message packets   : ",
                                  "Reply packets     : ", "Work path         : ",
                                  "Reply work path   : ", "Unpacked packets  : ",
                                  "Old msg packets   : ", "PGP.EXE path      : ",
                                  "PGP program       : ", "PGP dialect       : "};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(dumpLines(shots[0], 11 + i, 11 + i).substr(9, 20), labels[i]);
    EXPECT_NE(dumpLines(shots[0], 10, 10).find(" Directories "), std::string::npos);
    const std::string data = fieldText(config().data_dir);
    EXPECT_EQ(dumpLines(shots[0], 11, 11).substr(29, data.size()), data.substr(0, 41));
    EXPECT_EQ(dumpLines(shots[0], 20, 20).substr(29, 4), "auto");
}

TEST_F(SetupForms, ArchiverAndExternalFormsShowTheirLabels) {
    snap();
    escape();
    runArchiverForm();
    snap();
    escape();
    runExternalProgramForm();
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(dumpLines(shots[0], 11, 11).substr(9, 20), "RAR Comperession  : ");
    EXPECT_EQ(dumpLines(shots[0], 22, 22).substr(9, 20), "AUX Decomperession: ");
    EXPECT_EQ(dumpLines(shots[0], 13, 13).substr(29, 4), fieldText(config().zip_pack_cmd).substr(0, 4));
    EXPECT_EQ(dumpLines(shots[1], 11, 11).substr(9, 20), "Message editor    : ");
    EXPECT_EQ(dumpLines(shots[1], 22, 22).substr(9, 20), "External program 9: ");
}

TEST_F(SetupForms, TypingReplacesAFieldAndMovingFirstKeepsIt) {
    setFieldText(config().editor_cmd, "vi");
    setFieldText(config().spell_checker_cmd, "aspell");
    con().type("nano");
    // End as the first key on the new field moves the cursor, so the text typed next is added to
    // "aspell" instead of replacing it.
    keys({kDown, kEnd});
    con().type(" -c");
    escape();
    runExternalProgramForm();
    EXPECT_EQ(fieldText(config().editor_cmd), "nano");
    EXPECT_EQ(fieldText(config().spell_checker_cmd), "aspell -c");
}

TEST_F(SetupForms, FieldsWrapAroundBothWays) {
    keys({kUp});  // from the first field to the last
    con().type("last");
    keys({kDown});  // and on to the first
    con().type("first");
    escape();
    runArchiverForm();
    EXPECT_EQ(fieldText(config().aux_unpack_cmd), "last");
    EXPECT_EQ(fieldText(config().rar_pack_cmd), "first");
}

TEST_F(SetupForms, StringFormHoldsTextsToTheirLimits) {
    const std::string long_text(70, 'N');
    // 70 characters are more than any of these three fields takes. The surplus is dropped, and the
    // limits of 35, 50 and 60 apply to each field by itself.
    con().type(long_text);
    keys({kDown});
    con().type(long_text);
    keys({kDown});
    con().type(long_text);
    snap();
    escape();
    runStringForm();
    EXPECT_EQ(fieldText(config().user_name), std::string(35, 'N'));
    EXPECT_EQ(fieldText(config().pgp_user_id), std::string(50, 'N'));
    EXPECT_EQ(fieldText(config().title_name), std::string(60, 'N'));
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(dumpLines(shots[0], 23, 23).substr(9, 20), "Forward msg txt 10: ");
    // Values are shown cut to 41 characters.
    EXPECT_EQ(dumpLines(shots[0], 9, 9).substr(29, 42), std::string(41, 'N') + " ");
}

TEST_F(SetupForms, LeavingDirectoriesOffersToCreateMissingOnesDeepOrKeepsTheText) {
    const std::string deep = (dir / "A" / "B" / "C").string();
    const std::string other = (dir / "NOT").string();
    con().type(deep);
    keys({kDown});
    con().type(other);
    escape();
    // The questions come in the order of the fields, so this answer belongs to the first one. One
    // "y" has to create A, A/B and A/B/C together.
    con().type("y");  // create A/B/C
    con().type("n");  // leave NOT alone
    runDirectoryForm();
    EXPECT_TRUE(fs::is_directory(deep));
    EXPECT_FALSE(fs::exists(other));
    // Refusing to create the directory does not undo the edit. The field holds just what was
    // typed, with no slash added at this stage.
    EXPECT_EQ(fieldText(config().packet_dir), other);
}

TEST_F(SetupForms, DialectIsAChoice) {
    // Nine steps lead from the first row to the tenth. Each space moves the choice on: from "auto"
    // to "pgp2", which the snapshot catches, and then to GnuPG.
    for (int i = 0; i < 9; ++i) keys({kDown});
    con().type(" ");
    snap();
    con().type(" ");
    escape();
    runDirectoryForm();
    EXPECT_EQ(config().pgp_dialect, static_cast<uint8_t>(PgpDialect::GnuPG));
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(dumpLines(shots[0], 20, 20).substr(29, 4), "pgp2");
}

TEST_F(SetupForms, MiscSettingsTogglesCyclesAndNumbers) {
    const uint8_t flags = config().display_flags;
    enter();  // Display date/time
    keys({kDown});
    enter();
    con().type("120\r");
    keys({kDown});
    // The setting has three states, so three steps lead round to the one it started from.
    enter();
    enter();
    enter();  // Append to savefile three times
    keys({kDown, kDown, kDown});
    enter();
    // 0 is below the least margin and is raised to 1; it is not refused, as a saver time that is
    // too large would be.
    con().type("0\r");  // Left marginal
    keys({kDown, kDown});
    enter();  // Text justifying
    snap();
    escape();
    runMiscSettings();
    // "Ask" again, now from its own bit alone.
    EXPECT_EQ(config().display_flags, ((flags ^ DF_DATE_TIME) & ~DF_APPEND_SAVE) | DF_APPEND_ASK);
    // The unary plus hands the macro a value instead of a reference to the member, which matters
    // where a member of several bytes is not aligned in the record.
    EXPECT_EQ(+config().saver_seconds, 120);
    EXPECT_EQ(config().left_margin, 1);
    EXPECT_EQ(config().justify_mode, 1);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(dumpLines(shots[0], 13, 13).substr(11, 19), "Display date/time :");
    EXPECT_EQ(dumpLines(shots[0], 14, 14).substr(31, 4), "120 ");
    EXPECT_EQ(dumpLines(shots[0], 15, 15).substr(31, 3), "Ask");
    EXPECT_EQ(dumpLines(shots[0], 18, 18).substr(31, 2), "1 ");
    EXPECT_EQ(dumpLines(shots[0], 20, 20).substr(31, 4), "Left");
}

TEST_F(SetupForms, NumberOutOfRangeIsRefused) {
    quillon::testing::RecordingConsole& rec = quillon::testing::resetRecordingScreen();
    ui::screen().idle_enabled = false;
    config().saver_seconds = 300;
    keys({kDown});
    enter();
    // The field has 16 bits and ends at 65535. The old 300 must stay, and not 99999 - 65536 =
    // 34463.
    con().type("99999\r");
    enter();  // past the message
    escape();
    runMiscSettings();
    EXPECT_EQ(+config().saver_seconds, 300);
    bool told = false;
    for (const std::string& s : rec.shots) told = told || s.find("Number out of range!") != std::string::npos;
    EXPECT_TRUE(told);
}

TEST_F(SetupForms, MailPacketOptionsEditTheMaskAndFlags) {
    const uint16_t flags = config().packet_flags;
    setFieldText(config().packet_masks, "*.SU? *.QWK");
    enter();  // no type-over here: what is typed goes in front
    con().type("*.MO? \r");
    keys({kDown});
    enter();  // Date -> Name
    for (int i = 0; i < 6; ++i) keys({kDown});
    enter();  // Create QWK indexes
    keys({kUp, kUp, kUp, kUp});  // wraps from the first to the last
    snap();
    escape();
    runMailPacketOptions();
    EXPECT_EQ(fieldText(config().packet_masks), "*.MO? *.SU? *.QWK");
    EXPECT_EQ(config().packet_sort, 2);
    EXPECT_EQ(+config().packet_flags, flags ^ PF_QWK_INDEXES);
    ASSERT_EQ(shots.size(), 1u);
    // The row shows 14 characters of the masks and then a blank, though the stored text has 17.
    EXPECT_EQ(dumpLines(shots[0], 13, 13).substr(37, 15), "*.MO? *.SU? *. ");
    EXPECT_EQ(dumpLines(shots[0], 14, 14).substr(37, 4), "Name");
    // flags was read before the edit: if the bit was set then, Enter has cleared it and the row
    // must now say "Detect".
    EXPECT_EQ(dumpLines(shots[0], 20, 20).substr(37, 6), (flags & PF_QWK_INDEXES) ? "Detect" : "Always");
}

TEST_F(SetupForms, VideoModesCycleAndTakeDecimalAndHexValues) {
    config().video_mode = 5;
    enter();  // 5 -> 1
    keys({kDown, kDown});
    enter();
    // Each Enter stores one value and goes on to the next. Columns and rows are decimal, so "40"
    // is 40 and not 0x40, which is 64; the AX and BX values are hexadecimal, so "10A" is 266.
    con().type("100\r").type("40\r").type("4f02\r").type("10A\r");
    snap();
    escape();
    runVideoConfiguration();
    EXPECT_EQ(config().video_mode, 1);
    const VideoModeEntry& m = config().video_modes[1];
    EXPECT_EQ(+m.columns, 100);
    EXPECT_EQ(+m.rows, 40);
    EXPECT_EQ(+m.mode_ax, 0x4F02);
    EXPECT_EQ(+m.mode_bx, 0x010A);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(dumpLines(shots[0], 13, 13).substr(11, 34), "Use mode: 1  Cols  Rows  AX     BX");
    EXPECT_EQ(dumpLines(shots[0], 15, 15).substr(11, 36), "Mode #2 :    100   40    4F02  10A  ");
}

TEST_F(SetupForms, AnEmptyWorkDirectoryIsRefusedAndTheFormComesBackAtIt) {
    quillon::testing::RecordingConsole& rec = quillon::testing::resetRecordingScreen();
    ui::screen().idle_enabled = false;
    const std::string work = (dir / "W2").string();
    keys({kDown, kDown, kDown});
    con().extended(ui::scan::kEnd);
    // The End before this makes the Backspaces start behind the old text. They are only queued
    // here, so the field keeps its length during the loop and one is queued for each character.
    for (size_t i = 0; i < fieldText(config().work_dir).size(); ++i) con().type("\b");
    con().type("\x1b");
    con().type(" ");  // past the message
    con().type(work);  // the form is back on the Work path
    con().type("\x1b").type("y");
    runDirectoryForm();
    bool told = false;
    for (const std::string& s : rec.shots) told = told || s.find("Work path must not be empty!") != std::string::npos;
    EXPECT_TRUE(told);
    EXPECT_EQ(fieldText(config().work_dir), work);
    EXPECT_TRUE(fs::is_directory(work));
}

TEST_F(SetupForms, ADirectoryNamingAPlainFileCannotBeCreated) {
    quillon::testing::RecordingConsole& rec = quillon::testing::resetRecordingScreen();
    ui::screen().idle_enabled = false;
    const std::string plain = (dir / "plain").string();
    quillon::testing::writeFile(plain, "x");
    keys({kDown});
    con().type(plain).type("\x1b");
    // Creating the directory fails because a plain file has that name. The form keeps the typed
    // path and must leave the file alone.
    con().type("y").type(" ");  // try to create it; past "Could not create path!"
    runDirectoryForm();
    bool told = false;
    for (const std::string& s : rec.shots) told = told || s.find("Could not create path!") != std::string::npos;
    EXPECT_TRUE(told);
    EXPECT_EQ(fieldText(config().packet_dir), plain);
    EXPECT_TRUE(fs::is_regular_file(plain));
}

TEST_F(SetupForms, KeyboardConfigurationOpensFromTheGlobalMenu) {
    // The test moves into its own directory for as long as this object lives, so the editor works
    // on the file written below and not on one lying where the tests were started.
    quillon::testing::InDirectory in(dir.path());
    // The length is given because the text begins with a zero byte; built from the pointer alone,
    // the string would be empty.
    quillon::testing::writeFile(dir / "readmsg.kbd", std::string("\0\x48\x01", 3));
    keys({kDown, kDown});
    enter();  // the keyboard editor
    snap();
    escape();
    escape();
    runGlobalMenu();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_NE(dumpLines(shots[0], 1, 1).find(" Keyboard configuration "), std::string::npos);
    EXPECT_EQ(quillon::testing::readFile(dir / "readmsg.kbd"), std::string("\0\x48\x01", 3));
}

}  // namespace
}  // namespace quillon::frame
