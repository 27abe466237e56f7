/*
 * Draws the archiver's boxes, questions and messages on a recording console and compares the
 * screen text row by row; the last test runs real programs through the platform runner. The
 * fixture paints a known screen and keeps its text, so a test can show that a box leaves the
 * screen as it found it. Keys are typed before the call that waits for them, and keysLeft() then
 * tells whether the call used them up. archiverStarting() and archiverFinished() work as a pair:
 * the second brings back what the first covered.
 */
#include "packets/archiver_host.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "packets/reply_packet.h"
#include "support/screen_fixture.h"
#include "support/test_paths.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::packets {
namespace {

using testing::screenRows;
using testing::screenText;

// before_ is the reference for every "screen restored" check, so it is taken last in SetUp(),
// after the texts are painted.
class ArchiverScreenTest : public testing::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ui::screen().idle_enabled = false;  // no clock in the dumps
        // The list has its full length because the texts are found by number; those not set here
        // stay empty.
        std::vector<std::string> strings(ui::kLanguageStringCount, "");
        strings[kLangUnpacking] = "Unpacking mail packet, please wait...";
        strings[kLangPacking] = "Packing, please wait...";
        ui::setLanguageStrings(strings);
        ui::putString(1, 1, "the screen underneath", 7);
        // Text on the first and last rows lets a test tell a box drawn over the screen from a
        // screen that was cleared.
        ui::putString(1, 25, "bottom row", 7);
        // A position away from the corner, so that a test can notice when the cursor is not put
        // back.
        ui::gotoXY(5, 5);
        before_ = screenText();
    }
    std::string before_;
    ScreenArchiverUi ui_;
};

TEST_F(ArchiverScreenTest, QuietArchiverBoxSitsOnRow11AndGoesAway) {
    ui_.archiverStarting(kLangUnpacking, false);
    // The raw text starts with a line break, which stands for the blank row 9. The box takes rows
    // 10 to 12, with its text on row 11.
    EXPECT_EQ(screenRows(9, 13), R"(
                  ┌─────────────────────────────────────────┐
                  │  Unpacking mail packet, please wait...  │
                  └─────────────────────────────────────────┘

)");
    EXPECT_EQ(screenRows(1, 1), "the screen underneath\n");
    EXPECT_GE(con().presentCount(), 1);  // shown before the archiver starts
    ui_.archiverFinished();
    EXPECT_EQ(screenText(), before_);
    int col = 0, row = 0;
    ui::getCursorPosition(col, row);
    EXPECT_EQ(col, 5);
    EXPECT_EQ(row, 5);
}

TEST_F(ArchiverScreenTest, VisibleOutputClearsTheScreenAndLeavesRoomBelowTheBox) {
    // With visible output the box moves up to rows 2 to 4 and the painted texts disappear, so row
    // 25 is blank. The cursor waits on row 7, where the archiver's own lines can begin.
    ui_.archiverStarting(kLangPacking, true);
    EXPECT_EQ(screenRows(1, 5), R"(
                         ┌───────────────────────────┐
                         │  Packing, please wait...  │
                         └───────────────────────────┘

)");
    EXPECT_EQ(screenRows(25, 25), "\n");
    int col = 0, row = 0;
    ui::getCursorPosition(col, row);
    EXPECT_EQ(col, 1);
    EXPECT_EQ(row, 7);
    ui_.archiverFinished();
    EXPECT_EQ(screenText(), before_);
}

// A visible archiver writes to the normal screen, where the box cannot be seen, so its text is
// sent there as a plain line. The quiet run comes first to show that it adds nothing.
TEST_F(ArchiverScreenTest, VisibleOutputPutsTheBoxTextOnTheNormalScreen) {
    ui_.archiverStarting(kLangUnpacking, false);
    ui_.archiverFinished();
    EXPECT_EQ(con().stdoutText(), "");  // a quiet archiver: the box is on the screen
    ui_.archiverStarting(kLangPacking, true);
    ui_.archiverFinished();
    EXPECT_EQ(con().stdoutText(), "Packing, please wait...\n");
}

TEST_F(ArchiverScreenTest, PacketNotFoundWaitsForAKey) {
    // The box is up while the key is awaited: the screen presented for
    // the wait is the one to look at.
    testing::RecordingConsole& rec = testing::resetRecordingScreen();
    // The reset gives a fresh screen without the fixture's texts and settings, so the idle display
    // is switched off again. It is also why the screen is 25 blank rows at the end.
    ui::screen().idle_enabled = false;
    rec.type("x");
    ui_.packetNotFound();
    // By now the box is gone and screenText() is the restored screen; the picture wanted is the
    // last one shown before that.
    std::string shot = rec.lastShotBefore(screenText());
    ASSERT_GE(shot.size(), 8u);
    size_t row8 = 0;
    // Skips seven line ends, which leaves row8 at the first character of row 8.
    for (int i = 0; i < 7; ++i) row8 = shot.find('\n', row8) + 1;
    // The box ends where blank rows follow, at the first run of three line ends. The + 1 keeps the
    // line end of its bottom row.
    EXPECT_EQ(shot.substr(row8, shot.find("\n\n\n", row8) - row8 + 1), R"(         ┌───────────────────── Packet not found! ────────────────────┐
         │                                                            │
         │  Reply packet not found, you possibly have invalid packer  │
         │      command line. Old reply packet is left in upload      │
         │   directory and work directory not erased. You can edit    │
         │    your settings and come back to try if is works now.     │
         │                                                            │
         │                 Press any key to continue                  │
         │                                                            │
         └────────────────────────────────────────────────────────────┘
)");
    EXPECT_EQ(rec.keysLeft(), 0u);
    EXPECT_EQ(screenText(), std::string(25, '\n'));
}

TEST_F(ArchiverScreenTest, PacketNotFoundRestoresTheScreen) {
    con().type("x");
    ui_.packetNotFound();
    EXPECT_EQ(con().keysLeft(), 0u);
    EXPECT_EQ(screenText(), before_);
}

TEST_F(ArchiverScreenTest, UnsentRepliesQuestion) {
    struct Case {
        const char* keys;
        bool erase;
    };
    // Only y in either case means yes; Enter and Esc count as no. In "qy" the q is not an answer,
    // so the question goes on waiting and takes the y.
    const Case cases[] = {{"y", true}, {"Y", true}, {"n", false}, {"\r", false}, {"\x1b", false},
                          {"qy", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        con().type(c.keys);
        EXPECT_EQ(ui_.confirmEraseUnsentReplies({"MYBBS.UPL", "000001.MSG"}), c.erase);
        EXPECT_EQ(con().keysLeft(), 0u);
        EXPECT_EQ(screenText(), before_);
    }
}

TEST_F(ArchiverScreenTest, UnsentRepliesQuestionListsTheFiles) {
    // Alt-J runs the shell handler while the question waits: it takes the
    // picture of the screen.
    std::string shown;
    // The picture has to be taken during the call, because the question is gone from the screen
    // once it returns. Rows 6 to 20 are the 15 rows of the box.
    ui::setShellHandler([&] { shown = screenRows(6, 20); });
    con().extended(ui::scan::kAltJ).type("n");
    // Seven names are more than the box lists: five are shown and the other 7 - 5 = 2 are only
    // counted.
    std::vector<std::string> files = {"A.MSG", "B.MSG", "C.MSG", "D.MSG", "E.MSG", "F.MSG", "G.MSG"};
    EXPECT_FALSE(ui_.confirmEraseUnsentReplies(files));
    EXPECT_EQ(shown, R"(            ┌─────────────────── Unsent replies ──────────────────┐
            │                                                     │
            │  The reply work directory holds replies that never  │
            │              went into a reply packet:              │
            │                                                     │
            │                        A.MSG                        │
            │                        B.MSG                        │
            │                        C.MSG                        │
            │                        D.MSG                        │
            │                        E.MSG                        │
            │                      and 2 more                     │
            │                                                     │
            │   Opening a packet erases them. Erase them? (y/N)   │
            │                                                     │
            └─────────────────────────────────────────────────────┘
)");
    EXPECT_EQ(screenText(), before_);
}

// Unlike the boxes, this message stays on the screen after the key, at the top and in place of
// what was there. The same text goes to the normal screen, so it can still be read there.
TEST_F(ArchiverScreenTest, FatalMessageShowsTheTextAndKeepsItForTheTerminal) {
    con().type("x");
    ui_.fatalMessage("Sorry, file '/q/WORK/A.DAT' couldn't be erased!\n");
    EXPECT_EQ(screenRows(1, 2), "Sorry, file '/q/WORK/A.DAT' couldn't be erased!\n\n");
    EXPECT_EQ(con().stdoutText(), "Sorry, file '/q/WORK/A.DAT' couldn't be erased!\n");
    EXPECT_EQ(con().keysLeft(), 0u);
}

TEST_F(ArchiverScreenTest, FatalMessageOfTwoLinesTakesTwoRows) {
    con().type("\r");
    const std::string text =
        "Sorry! You have all 1000 files used for packet: /q/UNPACKED/MYBBS.\n"
        "Delete some of them and try again. Press enter.\n";
    ui_.fatalMessage(text);
    EXPECT_EQ(screenRows(1, 3), R"(Sorry! You have all 1000 files used for packet: /q/UNPACKED/MYBBS.
Delete some of them and try again. Press enter.

)");
    int col = 0, row = 0;
    ui::getCursorPosition(col, row);
    // Each line end moves the cursor to the start of the next row, so after two lines it stands at
    // column 1 of row 3.
    EXPECT_EQ(col, 1);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(con().stdoutText(), text);
}

// The third argument asks for a quiet run. The console is suspended only for the visible run, and
// the program's exit status comes back unchanged: 0 from true, 1 from false. A program that cannot
// be started gives -1.
TEST_F(ArchiverScreenTest, QuietRunKeepsTheScreenAVisibleRunHandsOverTheTerminal) {
    PlatformProgramRunner runner;
    EXPECT_EQ(runner.run("true", "", true), 0);
    EXPECT_EQ(con().suspendCount(), 0);
    EXPECT_EQ(runner.run("false", "", false), 1);
    EXPECT_EQ(con().suspendCount(), 1);
    EXPECT_EQ(runner.run("no-such-program-here", "x", true), -1);
}

}  // namespace
}  // namespace quillon::packets
