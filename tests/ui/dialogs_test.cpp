/*
 * Drives the dialog functions with scripted keys and a simulated clock, then compares text and
 * colour cells with literal pictures. Input is queued before the call under test, because that
 * call blocks until it has read its keys or its time has run out. A waiting box is gone again when
 * its call returns, so its look is taken from presentations kept by a recording console, or from a
 * shell handler that Alt-J triggers while the box is open. drawMessageBox leaves its box up for
 * direct inspection.
 */
#include "ui/dialogs.h"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_fixture.h"
#include "ui/screen.h"

namespace quillon::ui {
namespace {

using quillon::testing::RecordingConsole;
using quillon::testing::screenAttributes;
using quillon::testing::screenRows;
using quillon::testing::screenText;

class Dialogs : public quillon::testing::ScreenTest {};

TEST_F(Dialogs, PauseEndsAtOnceOnAKeyAndConsumesIt) {
    struct Case {
        const char* name;
        bool extended;
    };
    // An extended key arrives as two bytes, 0 and then the scan code. The pause has to take both,
    // or the scan code would turn up later as a stray key; pending_scan being 0 is the proof.
    for (const Case c : {Case{"ordinary", false}, Case{"extended", true}}) {
        SCOPED_TRACE(c.name);
        platform::HeadlessConsole& k = quillon::testing::resetHeadlessScreen();
        if (c.extended)
            k.extended(0x3B);
        else
            k.type("k");
        pauseSeconds(10);
        EXPECT_EQ(k.monotonicMs(), 0);
        EXPECT_EQ(k.keysLeft(), 0u);
        EXPECT_EQ(screen().pending_scan, 0);
    }
}

TEST_F(Dialogs, PauseCountsWholeSecondsOfWaiting) {
    con().pause(10000).type("k");
    pauseSeconds(3);
    EXPECT_GE(con().monotonicMs(), 3000);
    EXPECT_LT(con().monotonicMs(), 3100);
    EXPECT_EQ(con().keysLeft(), 1u);  // the later key is left alone
}

TEST_F(Dialogs, PauseRunsTheIdleWork) {
    con().setTime({2026, 1, 2, 3, 4, 5});
    con().pause(10000);
    pauseSeconds(2);
    // Started at 03:04:05, two seconds of pause bring the clock to 03:04:07, drawn by the idle
    // work that runs during the wait.
    EXPECT_EQ(screenRows(1, 1), "  01-02-26                                                            03:04:07\n");
}

TEST_F(Dialogs, InformBoxShowsTheMessageWaitsAndRestores) {
    RecordingConsole& rec = quillon::testing::resetRecordingScreen();
    // With idle work off no clock is drawn on row 1, which would otherwise make the before and
    // after screens differ.
    screen().idle_enabled = false;
    putString(1, 20, "underneath", 7);
    const std::string before = screenText();
    rec.extended(0x3B).type("after");
    MessageBox box;
    box.title = "Note";
    box.lines = {"Line one", "Stressed"};
    box.stress_line = 1;
    informBox(box);
    EXPECT_EQ(screenText(), before);
    EXPECT_EQ(rec.keysLeft(), 5u);  // both bytes of F1 were read
    EXPECT_EQ(screen().pending_scan, 0);

    const std::string shown = rec.lastShotBefore(before);
    ASSERT_FALSE(shown.empty());
    // The box: 31 x 8, centred; lines centred on the screen, the press line
    // two rows under the message.
    const std::string expected_rows = R"(                        ┌──────────── Note ───────────┐
                        │                             │
                        │           Line one          │
                        │           Stressed          │
                        │                             │
                        │  Press any key to continue  │
                        │                             │
                        └─────────────────────────────┘
)";
    // The width follows from the longest line: 25 characters of press text, two blanks on each
    // side and two borders make 31. The two message lines and six other rows make 8.
    EXPECT_EQ(quillon::testing::dumpLines(shown, 9, 16), expected_rows);
}

TEST_F(Dialogs, MessageBoxColours) {
    MessageBox box;
    box.title = "T";
    box.lines = {"plain", "stress"};
    box.stress_line = 1;
    drawMessageBox(box, true);
    // 31 wide (the press line), 8 high, rows 9..16.
    EXPECT_EQ(screenAttributes(9, 25, 25), "23");
    // Colours are dumped as two hex digits per cell, and here a slot's attribute equals its
    // number: slot 36 reads 24, slot 37 reads 25. Both messages begin at column 38, since 5 and 6
    // characters centre alike on 80 columns.
    EXPECT_EQ(screenAttributes(9, 39, 41), "242424");  // " T "
    EXPECT_EQ(screenAttributes(11, 38, 38), "25");    // plain: slot 37
    EXPECT_EQ(screenAttributes(12, 38, 38), "26");    // stressed: slot 38
    EXPECT_EQ(screenAttributes(14, 28, 28), "26");    // press line: slot 38
    // The shadow lies one row below the box and two columns to the right: columns 25 to 55 become
    // 27 to 57, again 31 cells.
    std::string shadow;
    for (int i = 0; i < 31; ++i) shadow += "08";
    EXPECT_EQ(screenAttributes(17, 27, 57), shadow);
}

TEST_F(Dialogs, BoxWithGivenGeometry) {
    MessageBox box;
    box.lines = {"Cannot open file"};
    box.x1 = 10;
    box.y1 = 4;
    box.x2 = 70;
    box.y2 = 9;
    box.first_row = 6;
    drawMessageBox(box, true);
    EXPECT_EQ(screenRows(4, 4), "         ┌───────────────────────────────────────────────────────────┐\n");
    EXPECT_EQ(screenRows(6, 6), "         │                      Cannot open file                     │\n");
    EXPECT_EQ(screenRows(8, 8), "         │                 Press any key to continue                 │\n");
}

TEST_F(Dialogs, NoticeBoxPausesAndRestores) {
    RecordingConsole& rec = quillon::testing::resetRecordingScreen();
    screen().idle_enabled = false;
    const std::string before = screenText();
    rec.pause(60000);
    MessageBox box;
    box.lines = {"Packet not found"};
    noticeBox(box, 3);
    EXPECT_GE(rec.monotonicMs(), 3000);
    EXPECT_LT(rec.monotonicMs(), 3100);
    EXPECT_EQ(screenText(), before);
    const std::string shown = rec.lastShotBefore(before);
    EXPECT_NE(shown.find("Packet not found"), std::string::npos);
    EXPECT_EQ(shown.find("Press any key"), std::string::npos);
}

TEST_F(Dialogs, YesNoKeys) {
    struct Case {
        const char* name;
        std::string keys;
        bool escape_answers;
        Answer answer;
        // Keys still unread after the answer. The '!' is a marker that must stay in the queue,
        // showing that reading stops at the answer; in the last case the n plays that part.
        size_t left;
    };
    const Case cases[] = {
        {"Enter is yes", "\r!", false, Answer::Yes, 1},
        {"y is yes", "y!", false, Answer::Yes, 1},
        {"N is no", "qN!", false, Answer::No, 1},
        {"Escape ignored", "\x1bn", false, Answer::No, 0},
        {"Escape answers", "\x1bn", true, Answer::Escape, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::HeadlessConsole& k = quillon::testing::resetHeadlessScreen();
        k.type(c.keys);
        EXPECT_EQ(waitYesNo(c.escape_answers), c.answer);
        EXPECT_EQ(k.keysLeft(), c.left);
    }
}

TEST_F(Dialogs, QuestionBoxUsesQuestionColours) {
    RecordingConsole& rec = quillon::testing::resetRecordingScreen();
    screen().idle_enabled = false;
    std::string attrs;
    // Runs while the question is open, when Alt-J is read. Row 13 is sampled at column 31, the
    // first letter of the 20-character question, and at 30, the blank before it, to show that the
    // question colour starts with the text.
    setShellHandler([&] {
        attrs = screenAttributes(11, 28, 28) + screenAttributes(11, 38, 38) +
                screenAttributes(13, 31, 31) + screenAttributes(13, 30, 30);
    });
    rec.extended(scan::kAltJ).type("n");
    EXPECT_EQ(questionBox("Setup", "Save settings? (Y/n)", false), Answer::No);
    // Body slot 40, title slot 41, question slot 43.
    EXPECT_EQ(attrs, "28292B28");
    // Closing the box restores video memory without another presentation, so the last shot still
    // shows it.
    const std::string shown = rec.shots.back();
    EXPECT_NE(shown.find("Save settings? (Y/n)"), std::string::npos);
    EXPECT_NE(shown.find(" Setup "), std::string::npos);
    EXPECT_EQ(screenText(), std::string(25, '\n'));
}

TEST_F(Dialogs, YesNoMenu) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint8_t, uint8_t>> keys;
        bool answer;
    };
    // The menu opens on yes. Hot keys answer at once in upper or lower case and need no Enter,
    // while Escape counts as no.
    const Case cases[] = {
        {"Enter takes yes", {{13, 0}}, true},
        {"Down then Enter is no", {{0, scan::kDown}, {13, 0}}, false},
        {"Up toggles too", {{0, scan::kUp}, {0, scan::kUp}, {13, 0}}, true},
        {"hot key no", {{'n', 0}}, false},
        {"hot key yes", {{'Y', 0}}, true},
        {"Escape is no", {{27, 0}}, false},
        {"other keys ignored", {{'q', 0}, {0, scan::kF1}, {13, 0}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::HeadlessConsole& k = quillon::testing::resetHeadlessScreen();
        for (auto [ch, sc] : c.keys) k.key(ch, sc);
        EXPECT_EQ(yesNoMenu("Quit?", "~Yes", "~No", 10), c.answer);
        EXPECT_EQ(k.keysLeft(), 0u);
        EXPECT_EQ(screenRows(10, 13), "\n\n\n\n");  // restored
    }
}

TEST_F(Dialogs, YesNoMenuLayout) {
    int calls = 0;
    std::string rows, bar_yes, bar_no;
    setShellHandler([&] {
        if (calls++ == 0) {
            rows = screenRows(10, 14);
            bar_yes = screenAttributes(11, 35, 45);
        } else {
            bar_no = screenAttributes(11, 35, 45) + "/" + screenAttributes(12, 35, 45);
        }
    });
    con().extended(scan::kAltJ).extended(scan::kDown).extended(scan::kAltJ).type("\r");
    screen().idle_enabled = false;
    EXPECT_FALSE(yesNoMenu("Quit?", "~Yes", "~No", 10));
    // W = 5: columns 40 - 2 - 2 - 1 = 35 to 40 + 2 + 3 = 45.
    EXPECT_EQ(rows, R"(                                  ┌─ Quit? ─┐
                                  │   Yes   │
                                  │   No    │
                                  └─────────┘

)");
    // Columns 35 to 45 are a border, nine bar cells and a border. The bar covers the hot-key
    // letter too; off the bar, that letter at column 39 gets its own colour.
    EXPECT_EQ(bar_yes, "2327272727272727272723");
    // Moving away: the text colour back, the hot-key letter in slot 38.
    EXPECT_EQ(bar_no, "2325252526252525252523/2327272727272727272723");
}

}  // namespace
}  // namespace quillon::ui
