/*
 * Checks menus on a headless console: keys are queued, a menu is drawn and run, and the chosen
 * entry, the screen cells and the shared menu state are compared with what is expected. Entries
 * are numbered from 1, and 0 means that nothing was chosen. The keys have to be queued before
 * runMenu, which reads them until one chooses an entry or leaves the menu. Attribute strings hold
 * two hex digits for each cell.
 */
#include "ui/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/screen_fixture.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::ui {
namespace {

using quillon::testing::screenAttributes;
using quillon::testing::screenRows;

class MenuTest : public quillon::testing::ScreenTest {
public:
    // The bar spans columns 9 to 16 while the labels start at column 10, so column 9 tells bar
    // painting from label painting. Entries 1, 2 and 3 are on rows 6, 7 and 8.
    Menu threeEntries() {
        Menu m;
        useMainColours(m);
        const char* labels[] = {"~Open", "~Setup", "e~Xit"};
        for (int i = 0; i < 3; ++i) {
            MenuEntry e;
            e.label = labels[i];
            e.col = 10;
            e.row = 6 + i;
            e.bar_x1 = 9;
            e.bar_x2 = 16;
            m.entries.push_back(e);
        }
        return m;
    }
};

// The column handed back counts from 1 within the shown text, so "E~xit" gives 2, and a label
// without a mark gives 0. For "Quit" the fifth attribute is the untouched 07 of the empty cell
// after the label.
TEST_F(MenuTest, DrawLabelMarksTheHotKey) {
    struct Case {
        std::string label;
        char hotkey;
        int column;
        std::string shown;
        std::string attrs;  // columns 10..14
    };
    const Case cases[] = {
        {"~Quit", 'Q', 1, "Quit", "0705050507"},
        {"E~xit", 'x', 2, "Exit", "0507050507"},
        {"Plain", 0, 0, "Plain", "0505050505"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        quillon::testing::resetHeadlessScreen();
        int column = -1;
        EXPECT_EQ(drawLabel(10, 3, c.label, column), c.hotkey);
        EXPECT_EQ(column, c.column);
        EXPECT_EQ(screenRows(3, 3), "         " + c.shown + "\n");
        EXPECT_EQ(screenAttributes(3, 10, 14), c.attrs);
        EXPECT_EQ(labelWidth(c.label), static_cast<int>(c.shown.size()));
    }
}

// Slots 38 and 37 are 0x26 and 0x25, hence one 26 for the Y and 25 for the two other letters.
TEST_F(MenuTest, DrawLabelUsesTheMenuColours) {
    menuState().menu_hotkey_colour = 38;
    menuState().menu_text_colour = 37;
    int column = 0;
    drawLabel(1, 1, "~Yes", column);
    EXPECT_EQ(screenAttributes(1, 1, 3), "262525");
}

// Both ends of the range count. In 0..4 the winner has 18 shown characters plus its mark, which
// makes 19, and the longer string at index 5 is left out. Entries 3 and 4 are empty and give 0.
TEST_F(MenuTest, LongestStringCountsTheMark) {
    std::vector<std::string> s(kLanguageStringCount);
    s[0] = "Main menu";
    s[1] = "~Open a mail packet";
    s[2] = "Setup";
    s[5] = "a much longer text outside";
    setLanguageStrings(s);
    EXPECT_EQ(longestString(0, 4), 19);
    EXPECT_EQ(longestString(2, 2), 5);
    EXPECT_EQ(longestString(3, 4), 0);
    setLanguageStrings({});
}

// The hot keys are collected in upper case and in entry order, so the x of "eXit" ends up as the
// third letter. On row 7 the bar covers exactly columns 9 to 16 and hides the hot-key colour. On
// row 6 column 9 still has the screen's 07, because drawing an unselected entry paints only its
// label.
TEST_F(MenuTest, DrawMenuHighlightsAndCollectsHotKeys) {
    Menu m = threeEntries();
    m.selected = 2;
    drawMenu(m);
    EXPECT_EQ(screenRows(6, 8), "         Open\n         Setup\n         eXit\n");
    EXPECT_EQ(menuState().menu_hotkeys, "OSX");
    EXPECT_EQ(menuState().menu_hotkey_count, 3);
    EXPECT_EQ(m.hotkey_columns, (std::vector<int>{1, 1, 2}));
    EXPECT_EQ(screenAttributes(7, 8, 17), "07080808080808080807");
    EXPECT_EQ(screenAttributes(6, 9, 12), "07070505");
}

// Leaving an entry repaints its whole bar span, not just the label: column 9 of row 6 becomes 05
// here, where a fresh drawMenu leaves 07.
TEST_F(MenuTest, MovingAwayPutsTheColoursBack) {
    Menu m = threeEntries();
    drawMenu(m);
    highlightEntry(m, 3);
    EXPECT_EQ(m.selected, 3);
    // Row 6: the span back in slot 5 with its hot-key letter in slot 7.
    EXPECT_EQ(screenAttributes(6, 9, 16), "0507050505050505");
    EXPECT_EQ(screenAttributes(8, 9, 16), "0808080808080808");
}

// Each case starts on entry 1. Three times Down goes 1, 2, 3 and back to 1. Hot keys match in
// either case and need no Enter, and Escape returns escape_entry, which is 0 when the menu has
// none.
TEST_F(MenuTest, KeysMoveWrapAndChoose) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint8_t, uint8_t>> keys;  // (char, scan)
        int escape_entry;
        int chosen;
    };
    const Case cases[] = {
        {"Enter takes the highlighted", {{13, 0}}, 0, 1},
        {"Up wraps to the last", {{0, scan::kUp}, {13, 0}}, 0, 3},
        {"Down wraps to the first", {{0, scan::kDown}, {0, scan::kDown}, {0, scan::kDown}, {13, 0}}, 0, 1},
        {"hot key chooses at once", {{'s', 0}}, 0, 2},
        {"hot key in the middle of a label", {{'X', 0}}, 0, 3},
        {"Escape leaves", {{27, 0}}, 0, 0},
        {"Escape chooses the escape entry", {{27, 0}}, 3, 3},
        {"other keys are ignored", {{'z', 0}, {0, scan::kLeft}, {0, scan::kF1}, {13, 0}}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::HeadlessConsole& k = quillon::testing::resetHeadlessScreen();
        for (auto [ch, sc] : c.keys) k.key(ch, sc);
        Menu m = threeEntries();
        m.escape_entry = c.escape_entry;
        drawMenu(m);
        EXPECT_EQ(runMenu(m), c.chosen);
        if (c.chosen != 0) {
            EXPECT_EQ(m.selected, c.chosen);
        }
        // An empty queue shows that runMenu went through the ignored keys too and did not return
        // early.
        EXPECT_EQ(k.keysLeft(), 0u);
    }
}

// The selection lives in the Menu object, so it outlasts a screen reset: the second drawMenu puts
// the bar on row 7, and Enter alone returns 2.
TEST_F(MenuTest, SelectionIsKeptForTheNextVisit) {
    con().extended(scan::kDown).type("\r");
    Menu m = threeEntries();
    drawMenu(m);
    EXPECT_EQ(runMenu(m), 2);
    quillon::testing::resetHeadlessScreen().type("\r");
    drawMenu(m);
    EXPECT_EQ(screenAttributes(7, 9, 9), "08");
    EXPECT_EQ(runMenu(m), 2);
}

// Left wraps from entry 1 to 3, Up does not move the bar, and Down takes the entry because
// down_chooses is set. Entry 3 has its label at column 23, so its bar starts at column 22.
TEST_F(MenuTest, MenuBarMovesSidewaysAndDownChooses) {
    con().extended(scan::kLeft).extended(scan::kUp).extended(scan::kDown);
    Menu m;
    useMainColours(m);
    m.horizontal = true;
    m.down_chooses = true;
    const char* labels[] = {"~Files", "~Paths", "~Misc"};
    for (int i = 0; i < 3; ++i) {
        MenuEntry e;
        e.label = labels[i];
        e.col = 3 + i * 10;
        e.row = 2;
        e.bar_x1 = e.col - 1;
        e.bar_x2 = e.col + 5;
        m.entries.push_back(e);
    }
    drawMenu(m);
    EXPECT_EQ(runMenu(m), 3);
    EXPECT_EQ(screenAttributes(2, 22, 22), "08");
}

// Alt-J runs the handler once and the menu goes on waiting, so the Enter behind it still chooses
// entry 1.
TEST_F(MenuTest, AltJOpensTheShell) {
    int calls = 0;
    setShellHandler([&] { ++calls; });
    con().extended(scan::kAltJ).type("\r");
    Menu m = threeEntries();
    drawMenu(m);
    EXPECT_EQ(runMenu(m), 1);
    EXPECT_EQ(calls, 1);
}

TEST_F(MenuTest, DialogColours) {
    Menu m;
    useDialogColours(m);
    EXPECT_EQ(m.text_attr, 37);
    EXPECT_EQ(m.hotkey_attr, 38);
    EXPECT_EQ(m.bar_attr, 39);
    resetMenuState();
    EXPECT_EQ(menuState().menu_hotkey_colour, 7);
    EXPECT_EQ(menuState().menu_text_colour, 5);
}

}  // namespace
}  // namespace quillon::ui
