/*
 * Drives the whole setup screen with scripted keys and checks what it shows, what it leaves in the
 * configuration record and what it writes to disk. A test first queues its keys, answers and
 * snapshots, then calls runSetup(), which works through the script until the bar is left. A
 * snapshot is taken by the shell handler at its place in the script, so it shows the state reached
 * by the keys before it. One missing key shifts the meaning of everything after it, for instance
 * by answering the wrong question.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "frame/config_record.h"
#include "frame/setup_screens.h"
#include "platform/fixed_text.h"
#include "support/fault_child.h"
#include "support/screen_fixture.h"
#include "support/setup_fixture.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::frame {
namespace {

namespace fs = std::filesystem;
using quillon::testing::dumpLines;
using quillon::testing::screenAttributes;
using quillon::testing::writeFile;
using ui::scan::kDown;
using ui::scan::kLeft;
using ui::scan::kRight;
using ui::scan::kUp;

class SetupBar : public quillon::testing::SetupTest {
protected:
    // Opens the directory form and types over the Work path.
    void typeWorkPath(const std::string& text) {
        // From Preferences, four steps right pass Global, Archivers and External and stop on
        // Directories. The escape() at the end closes the form only; the caller still has to leave
        // the bar.
        keys({kRight, kRight, kRight, kRight});
        enter();
        // Work path is the fourth row. Text typed straight after arriving on a field replaces the
        // old value, so nothing is erased first.
        keys({kDown, kDown, kDown});
        con().type(text);
        escape();
    }
    // Not created beforehand, so leaving the form with this path asks whether to create it. The
    // test must queue "y" or "n" next.
    std::string workDir() const { return (dir / "NEWWORK").string(); }
};

TEST_F(SetupBar, DrawsTheBarOverTheDesktop) {
    // Setup must replace this value with the kSlotClock colour while it runs and put it back on
    // leaving. The handler reads it in between, as afterwards only the restored value is left.
    ui::screen().clock_colour = 0x4E;
    uint8_t clock_inside = 0;
    ui::setShellHandler([&] {
        shots.push_back(rawScreen());
        clock_inside = ui::screen().clock_colour;
    });
    snap();
    keys({kRight, kDown});  // the Global menu
    snap();
    escape();
    snap();
    escape();
    runSetup();
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_NE(dumpLines(shots[0], 1, 1).find("Quillon/DOS v0.60b"), std::string::npos);
    // Offset 10 is column 11. The entries have 11 + 6 + 9 + 8 + 11 + 4 = 49 letters, and five gaps
    // of two blanks make it 59.
    EXPECT_EQ(dumpLines(shots[0], 4, 4).substr(10, 59),
              "Preferences  Global  Archivers  External  Directories  Quit");
    EXPECT_NE(dumpLines(shots[1], 10, 10).find(" Global "), std::string::npos);
    EXPECT_EQ(shots[2], shots[0]);  // the menu took its screen away again
    EXPECT_EQ(static_cast<uint8_t>(dumpLines(shots[0], 2, 2)[0]), 0xB1);
    EXPECT_EQ(clock_inside, ui::colour(kSlotClock));
    EXPECT_EQ(ui::screen().clock_colour, 0x4E);
}

TEST_F(SetupBar, HighlightFollowsTheSelectedEntry) {
    std::vector<std::string> attrs;
    ui::setShellHandler([&] { attrs.push_back(quillon::testing::screenAttributes(4, 9, 71)); });
    snap();
    keys({kLeft});  // wraps to Quit
    snap();
    keys({kRight, kRight});  // wraps to Preferences, then Global
    snap();
    escape();
    runSetup();
    ASSERT_EQ(attrs.size(), 3u);
    // Column c is at offset (c - 9) * 2 of the dump; slot 8 highlights.
    auto slotAt = [&](int shot, int col) { return attrs[shot].substr((col - 9) * 2, 2); };
    // The highlight takes in one blank on each side of an entry: Preferences stands in columns 11
    // to 21 and is lit from 10 to 22, and column 23 already belongs to Global.
    EXPECT_EQ(slotAt(0, 10), "08");
    EXPECT_EQ(slotAt(0, 22), "08");
    EXPECT_EQ(slotAt(0, 23), "05");
    EXPECT_EQ(slotAt(0, 9), "03");
    // Quit stands in columns 66 to 69, so its highlight runs from 65 to 70.
    EXPECT_EQ(slotAt(1, 64), "05");
    EXPECT_EQ(slotAt(1, 65), "08");
    EXPECT_EQ(slotAt(1, 70), "08");
    EXPECT_EQ(slotAt(1, 22), "05");
    EXPECT_EQ(slotAt(2, 23), "08");
    EXPECT_EQ(slotAt(2, 30), "08");
    EXPECT_EQ(slotAt(2, 31), "05");
}

TEST_F(SetupBar, LeavingWithoutChangesAsksNothingAndWritesNothing) {
    const std::string before = quillon::testing::screenText();
    escape();
    runSetup();
    EXPECT_FALSE(fs::exists(configPath()));
    EXPECT_EQ(quillon::testing::screenText(), before);
}

TEST_F(SetupBar, QuitEntryLeavesLikeEscape) {
    // Left wraps from Preferences to Quit, and Down takes that entry just as it opens a menu
    // elsewhere on the bar.
    keys({kLeft, kDown});
    runSetup();
    EXPECT_FALSE(fs::exists(configPath()));
}

TEST_F(SetupBar, SavingWritesTheRecordWithOnlyTheChangedField) {
    const std::string before = recordBytes(config());
    typeWorkPath(workDir());
    con().type("y");  // create the missing directory
    escape();
    snap();
    con().type("y");
    runSetup();
    EXPECT_TRUE(fs::is_directory(workDir()));
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_NE(dumpLines(shots[0], 12, 12).find("Save settings? (Y/n)"), std::string::npos);
    const std::string file = fileBytes();
    ASSERT_EQ(file.size(), kConfigRecordSize);
    const size_t at = offsetof(ConfigRecord, work_dir);
    for (size_t i = 0; i < kConfigRecordSize; ++i) {
        // Byte 0 is the saved mark, which saving sets to 1, and the 256 bytes from work_dir on are
        // the edited field.
        if (i == 0 || (i >= at && i < at + 256)) continue;
        ASSERT_EQ(file[i], before[i]) << "byte " << i;
    }
    EXPECT_EQ(file[0], 1);
    // The path was typed without a slash at its end, yet the file has one: setup adds it by the
    // time the record is written.
    EXPECT_EQ(fieldText(file.data() + at, 256), workDir() + "/");
}

// One field of each kind edited through the bar and saved: the file
// differs from the record before only in that field (and the saved mark).
TEST_F(SetupBar, EachKindOfFieldIsSavedWhereItLivesAndNowhereElse) {
    // One edit and what it must do to the screen and the record. edit only queues keys, and it
    // must bring the bar back to Preferences, because the loop queues the keys for leaving and
    // saving after it.
    struct Case {
        const char* kind;
        std::function<void()> edit;  // from the bar back to the bar
        const char* label;           // the edited row, as the shot shows it
        std::string shown;           // its value after the edit
        size_t offset, size;
        std::function<std::string(const ConfigRecord&)> expected;  // the field's new bytes
    };
    auto bytes = [](const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); };
    // Wraps keys for the Misc Settings form in the way there and back. inside is captured by value
    // because the returned function runs after this call is over. The snapshot comes before the
    // two escapes, which close the form and then the Global menu.
    auto misc = [this](std::function<void()> inside) {
        return [this, inside] {
            keys({kRight});
            enter();  // Global
            enter();  // Misc Settings
            inside();
            snap();
            escape();
            escape();
            keys({kLeft});
        };
    };
    const ConfigRecord start = config();
    // Indexed by justify_mode. The choice steps 0, 1, 2 and back to 0, so "Left" (1) must become
    // "Both" (2), and "Both" must become "None".
    const char* const justify_names[] = {"None", "Left", "Both"};
    const Case cases[] = {
        {"text",
         [this] {
             keys({kRight, kRight, kRight});
             enter();
             con().type("nano -w");
             keys({kDown});
             snap();
             escape();
             keys({kLeft, kLeft, kLeft});
         },
         "Message editor    : ", "nano -w", offsetof(ConfigRecord, editor_cmd), 256,
         [&](const ConfigRecord&) {
             // The record starts out zeroed, so the expected field is the command followed by
             // zeros. Remains of a longer old command behind the new text would fail the
             // comparison.
             ConfigRecord r{};
             setFieldText(r.editor_cmd, "nano -w");
             return bytes(r.editor_cmd, 256);
         }},
        {"number", misc([this] {
             keys({kDown});
             enter();
             con().type("77\r");
         }),
         "Screen saver secs :", "77", offsetof(ConfigRecord, saver_seconds), 2,
         [&](const ConfigRecord&) {
             const uint16_t v = 77;
             return bytes(&v, 2);
         }},
        {"yes/no", misc([this] { enter(); }), "Display date/time :",
         (start.display_flags & DF_DATE_TIME) ? "No" : "Yes", offsetof(ConfigRecord, display_flags), 1,
         [&](const ConfigRecord& before) {
             const uint8_t v = before.display_flags ^ DF_DATE_TIME;
             return bytes(&v, 1);
         }},
        {"choice", misc([this] {
             keys({kUp});
             enter();
         }),
         "Text justifying   :", justify_names[start.justify_mode < 2 ? start.justify_mode + 1 : 0], offsetof(ConfigRecord, justify_mode), 1,
         [&](const ConfigRecord& before) {
             const uint8_t v = static_cast<uint8_t>(before.justify_mode < 2 ? before.justify_mode + 1 : 0);
             return bytes(&v, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        config() = start;
        shots.clear();
        // With the file of the previous case gone, the bytes read below can only come from this
        // save.
        std::filesystem::remove(configPath());
        const std::string before = recordBytes(config());
        c.edit();
        escape();
        con().type("y");
        runSetup();
        ASSERT_EQ(shots.size(), 1u);
        const std::string row = quillon::testing::lineWith(shots[0], c.label);
        ASSERT_FALSE(row.empty());
        const std::string value = row.substr(row.find(c.label) + std::strlen(c.label));
        EXPECT_EQ(value.substr(value.find_first_not_of(' '), c.shown.size()), c.shown) << row;
        const std::string file = fileBytes();
        ASSERT_EQ(file.size(), kConfigRecordSize);
        for (size_t i = 1; i < kConfigRecordSize; ++i) {
            if (i >= c.offset && i < c.offset + c.size) continue;
            ASSERT_EQ(file[i], before[i]) << "byte " << i;
        }
        EXPECT_EQ(file.substr(c.offset, c.size), c.expected(start));
        // Guards the case itself: if 77 were already the stored saver time, for instance, the
        // checks above would not prove that an edit took place.
        EXPECT_NE(file.substr(c.offset, c.size), before.substr(c.offset, c.size));
    }
}

TEST_F(SetupBar, AnsweringNoReadsTheFileBack) {
    // A file must exist first, because answering "n" to the save question takes the record back
    // from it.
    ConfigRecord saved = config();
    ASSERT_TRUE(saveConfig(configPath(), saved));
    const std::string file = fileBytes();
    typeWorkPath(workDir());
    con().type("n");  // do not create it
    escape();
    con().type("n");
    runSetup();
    EXPECT_EQ(recordBytes(config()), file);
    EXPECT_EQ(fileBytes(), file);
    EXPECT_FALSE(fs::exists(workDir()));
}

TEST_F(SetupBar, EscapeInTheQuestionGoesBackToTheBarAndQuitAsksAgain) {
    typeWorkPath(workDir());
    con().type("n");
    // This one leaves the bar and brings up the question, and the next one withdraws from it. The
    // edit survives, as the saved file shows at the end.
    escape();
    escape();  // back to the bar
    snap();
    escape();
    snap();
    con().type("y");
    runSetup();
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(dumpLines(shots[0], 12, 12).find("Save settings?"), std::string::npos);
    EXPECT_NE(dumpLines(shots[0], 4, 4).find("Preferences"), std::string::npos);
    EXPECT_NE(dumpLines(shots[1], 12, 12).find("Save settings? (Y/n)"), std::string::npos);
    EXPECT_EQ(fieldText(fileBytes().data() + offsetof(ConfigRecord, work_dir), 256), workDir() + "/");
}

TEST_F(SetupBar, AChangeTypedBackAsksNothing) {
    const std::string work = fieldText(config().work_dir);
    // The field is edited but ends up with the text it had. No answers are queued after it, since
    // no question may appear.
    typeWorkPath(work);
    escape();
    runSetup();
    EXPECT_FALSE(fs::exists(configPath()));
    EXPECT_EQ(fieldText(config().work_dir), work);
}

TEST_F(SetupBar, AFileThatCannotBeWrittenIsReported) {
    // A directory where the file should be: it cannot be replaced.
    fs::create_directories(dir / "QlnDOS.CFG");
    // The failure message is gone again when runSetup() returns, so a console that keeps pictures
    // along the way is needed. It must be in place before the first key is queued.
    quillon::testing::RecordingConsole& rec = quillon::testing::resetRecordingScreen();
    ui::screen().idle_enabled = false;
    typeWorkPath(workDir());
    con().type("n");
    escape();
    con().type("y");
    enter();  // past the message
    runSetup();
    bool told = false;
    for (const std::string& s : rec.shots)
        told = told || s.find("Could not write " + configPath() + "!") != std::string::npos;
    EXPECT_TRUE(told);
    EXPECT_TRUE(fs::is_directory(configPath()));
}

TEST_F(SetupBar, AFullDiskLeavesTheOldFileWhole) {
    ConfigRecord saved = config();
    ASSERT_TRUE(saveConfig(configPath(), saved));
    const std::string old_file = fileBytes();
    // A child process is used because a file size limit holds for the whole process and would hit
    // the other tests too. The files are inspected from here afterwards.
    const quillon::testing::ChildOutcome out =
        quillon::testing::runInChild([&](platform::HeadlessConsole&, quillon::testing::ChildReport& r) {
            ui::screen().idle_enabled = false;
            typeWorkPath(workDir());
            con().type("n");  // do not create it
            escape();
            con().type("y");
            enter();  // past the message
            // Less room than one record.
            r.flag("limited", quillon::testing::limitFileSize(4096));
            runSetup();
            return 0;
        });
    ASSERT_TRUE(out.exited) << out.fact("exception");
    EXPECT_EQ(out.fact("limited"), "yes");
    EXPECT_TRUE(out.shown("Could not write " + configPath() + "!"));
    EXPECT_EQ(fileBytes(), old_file);
    EXPECT_FALSE(fs::exists(configPath() + ".$$$"));
}

TEST_F(SetupBar, GlobalMenuMovesWithWrapAroundAndColourEntryDoesNothing) {
    std::vector<std::string> attrs;
    ui::setShellHandler([&] {
        shots.push_back(rawScreen());
        // Row 17 holds the last menu entry. Its 26 columns give 52 hex digits, so offset 0 is
        // column 9 and offset 50 is column 34.
        attrs.push_back(quillon::testing::screenAttributes(17, 9, 34));
    });
    keys({kRight});
    enter();
    snap();
    keys({kUp});  // wraps to the last entry
    snap();
    // The first step wraps from the last entry to the top, and three more reach the fourth.
    keys({kDown, kDown, kDown, kDown});  // to "Color Configuration"
    enter();
    snap();
    escape();
    escape();
    runSetup();
    ASSERT_EQ(shots.size(), 3u);
    const std::string menu = dumpLines(shots[0], 10, 18);
    for (const char* entry : {"Misc Settings", "Mail Packet Options", "Keyboard Configuration",
                              "Color Configuration", "Video Configuration",
                              "Translation Table Setup", "String Settings"})
        EXPECT_NE(menu.find(entry), std::string::npos) << entry;
    EXPECT_NE(dumpLines(shots[0], 10, 10).find(" Global "), std::string::npos);
    EXPECT_EQ(dumpLines(shots[0], 11, 11).substr(9, 13), "Misc Settings");
    EXPECT_EQ(attrs[0].substr(0, 2), "03");
    EXPECT_EQ(attrs[1].substr(0, 2), "08");
    EXPECT_EQ(attrs[1].substr(50, 2), "08");
    // Enter on "Color Configuration" left the menu open and unchanged.
    EXPECT_EQ(dumpLines(shots[2], 10, 18).find("Save"), std::string::npos);
    EXPECT_NE(dumpLines(shots[2], 14, 14).find("Color Configuration"), std::string::npos);
}

TEST_F(SetupBar, EmptyHookSlotsSayNotAvailableYet) {
    // With every slot empty, Enter on Preferences, the first entry, must show a message instead of
    // calling anything.
    setupHooks() = SetupHooks{};
    quillon::testing::RecordingConsole& rec = quillon::testing::resetRecordingScreen();
    ui::screen().idle_enabled = false;
    rec.type("\r").type(" ").type("\x1b");
    frame::frameState().config_file_name = configPath();
    runSetup();
    bool seen = false;
    for (const std::string& s : rec.shots) seen = seen || s.find("Not available yet") != std::string::npos;
    EXPECT_TRUE(seen);
}

TEST_F(SetupBar, TranslationTableEntryCallsItsSlot) {
    int calls = 0;
    setupHooks().translation_tables = [&] { ++calls; };
    keys({kRight});
    enter();
    keys({kDown, kDown, kDown, kDown, kDown});
    enter();
    escape();
    escape();
    runSetup();
    // The hook refers to calls, which ends with this test; left in place, it would dangle for
    // whoever uses setupHooks() next.
    setupHooks() = SetupHooks{};
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace quillon::frame
