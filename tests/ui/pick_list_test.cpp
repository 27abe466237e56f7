/*
 * Runs pickList on queued keys over a ten-row area and checks both the item it returns and what
 * was on screen on the way. The middle states are caught through the shell handler: pickList calls
 * it on Alt-J and then carries on, so an Alt-J queued behind a key records a View of that key's
 * effect. All keys are queued before pickList starts, and the queue has to end in Enter or Escape
 * so that it returns.
 */
#include "ui/pick_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/screen_fixture.h"
#include "ui/screen.h"

namespace quillon::ui {
namespace {

using quillon::testing::screenAttributes;
using quillon::testing::screenRows;

constexpr int kLeft = 5, kRight = 14, kTop = 3, kBottom = 12;  // 10 rows
constexpr uint8_t kBar = 0x70, kItem = 0x07, kBlank = 0x01;

class PickListTest : public quillon::testing::ScreenTest {
public:
    PickList list(int count) {
        PickList p;
        p.left = kLeft;
        p.right = kRight;
        p.top = kTop;
        p.bottom = kBottom;
        p.count = count;
        p.bar_attr = kBar;
        p.blank_attr = kBlank;
        // The text fills the ten columns of the area, five for "Item " and five for the padded
        // number, so a redrawn row leaves nothing of a longer number behind.
        p.draw_item = [](int row, int item) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "Item %-5d", item);
            putString(kLeft, row, buf, kItem);
        };
        return p;
    }
    // What the list area shows: the first item number on screen, and the
    // item number under the bar (0 when no row is highlighted).
    struct View {
        int first_shown;
        int bar_item;
        bool operator==(const View&) const = default;
    };
    // Reads the item numbers back from the screen text. The number starts at column 10, which is
    // index 9: kLeft - 1 turns the column into an index and 5 skips "Item ". The top row must hold
    // such an item, as substr throws when the row is shorter than that.
    static View view() {
        View v{0, 0};
        v.first_shown = std::atoi(screenRows(kTop, kTop).substr(kLeft - 1 + 5).c_str());
        for (int r = kTop; r <= kBottom; ++r)
            if (screenAttributes(r, kLeft, kLeft) == "70") {
                // No test expects -1, so a bar left behind on a second row makes the comparison
                // fail.
                if (v.bar_item != 0) return View{-1, -1};  // two bars
                v.bar_item = std::atoi(screenRows(r, r).substr(kLeft - 1 + 5).c_str());
            }
        return v;
    }
    void snapOnAltJ() {
        setShellHandler([this] { views.push_back(view()); });
    }
    // Adds one entry to views for each call, provided snapOnAltJ() has set the handler. Keys
    // queued directly on con() leave no view.
    PickListTest& key(uint8_t scan_code) {
        con().extended(scan_code).extended(scan::kAltJ);
        return *this;
    }
    std::vector<View> views;
};

TEST_F(PickListTest, FirstDrawShowsThePageWithTheBarOnTheFirstItem) {
    snapOnAltJ();
    con().extended(scan::kAltJ).type("\x1b");
    EXPECT_EQ(pickList(list(30)), 0);
    EXPECT_EQ(views.at(0), (View{1, 1}));
    EXPECT_EQ(screenRows(kTop, kTop + 1), "    Item 1\n    Item 2\n");
    EXPECT_EQ(screenRows(kBottom, kBottom + 1), "    Item 10\n\n");
    EXPECT_EQ(screenAttributes(kTop, kLeft - 1, kRight + 1), "077070707070707070707007");
}

TEST_F(PickListTest, ShortListPageDownAndEndGoToTheLastItem) {
    struct Case {
        const char* name;
        uint8_t scan_code;
    };
    for (const Case c : {Case{"PgDn", scan::kPgDn}, Case{"End", scan::kEnd}}) {
        SCOPED_TRACE(c.name);
        quillon::testing::resetHeadlessScreen();
        // Without this the End pass would find the PgDn view at index 0.
        views.clear();
        snapOnAltJ();
        key(c.scan_code);
        con().type("\r");
        EXPECT_EQ(pickList(list(3)), 3);
        EXPECT_EQ(views.at(0), (View{1, 3}));
    }
}

// End puts item 30 on the bottom row, so the page starts at 30 - 10 + 1 = 21. The first PgUp only
// takes the bar to the top row. The second goes back nine items, to 12, which keeps the old top
// item 21 in sight on the bottom row.
TEST_F(PickListTest, EndAndPageUpOnALongList) {
    snapOnAltJ();
    key(scan::kEnd).key(scan::kPgUp).key(scan::kPgUp);
    con().type("\r");
    EXPECT_EQ(pickList(list(30)), 12);
    ASSERT_EQ(views.size(), 3u);
    EXPECT_EQ(views[0], (View{21, 30}));
    EXPECT_EQ(views[1], (View{21, 21}));  // the bar moved, nothing scrolled
    EXPECT_EQ(views[2], (View{12, 12}));
    EXPECT_EQ(screenRows(kBottom, kBottom), "    Item 21\n");
}

// Nine times Down reaches the bottom row without scrolling; the tenth shifts the page by one.
// Going up, the page stays at 2 until the bar is on the top row and has to pass it.
TEST_F(PickListTest, ArrowsScrollOneRowAtTheEdges) {
    snapOnAltJ();
    for (int i = 0; i < 9; ++i) con().extended(scan::kDown);
    con().extended(scan::kAltJ);
    key(scan::kDown).key(scan::kUp);
    for (int i = 0; i < 8; ++i) con().extended(scan::kUp);
    con().extended(scan::kAltJ);
    key(scan::kUp);
    key(scan::kUp);  // at item 1: nothing happens
    con().type("\r");
    EXPECT_EQ(pickList(list(30)), 1);
    ASSERT_EQ(views.size(), 6u);
    EXPECT_EQ(views[0], (View{1, 10}));
    EXPECT_EQ(views[1], (View{2, 11}));
    EXPECT_EQ(views[2], (View{2, 10}));
    EXPECT_EQ(views[3], (View{2, 2}));
    EXPECT_EQ(views[4], (View{1, 1}));
    EXPECT_EQ(views[5], (View{1, 1}));
    EXPECT_EQ(screenRows(kTop, kTop + 1), "    Item 1\n    Item 2\n");
}

// With 25 items the last page starts at 25 - 10 + 1 = 16, so the third PgDn stops there instead of
// at 10 + 9 = 19, and the bar goes to item 25.
TEST_F(PickListTest, PageDownStopsAtTheLastPageAndHomeGoesBack) {
    snapOnAltJ();
    key(scan::kPgDn).key(scan::kPgDn).key(scan::kPgDn).key(scan::kPgDn).key(scan::kPgDn);
    key(scan::kDown);  // at the last item: nothing
    key(scan::kHome);
    con().type("\r");
    EXPECT_EQ(pickList(list(25)), 1);
    ASSERT_EQ(views.size(), 7u);
    EXPECT_EQ(views[0], (View{1, 10}));   // to the bottom row
    EXPECT_EQ(views[1], (View{10, 19}));  // a page less one row
    EXPECT_EQ(views[2], (View{16, 25}));  // at most count - rows
    EXPECT_EQ(views[3], (View{16, 25}));
    EXPECT_EQ(views[4], (View{16, 25}));
    EXPECT_EQ(views[5], (View{16, 25}));
    EXPECT_EQ(views[6], (View{1, 1}));
}

TEST_F(PickListTest, HomeOnTheFirstPageOnlyMovesTheBar) {
    snapOnAltJ();
    con().extended(scan::kDown).extended(scan::kDown);
    key(scan::kHome);
    con().type("\r");
    EXPECT_EQ(pickList(list(30)), 1);
    EXPECT_EQ(views.at(0), (View{1, 1}));
}

// End on 12 items makes item 3 the top row. Its single digit covers column 5, and columns 6 and 7
// show the 01 of the clearing. The bar is on the bottom row by then and does not disturb the
// check.
TEST_F(PickListTest, RedrawClearsTheAreaWithTheBlankAttribute) {
    // Items that draw less than the row leave the cleared cells in the
    // blank attribute.
    PickList p = list(12);
    p.draw_item = [](int row, int item) { putString(kLeft, row, std::to_string(item), kItem); };
    con().extended(scan::kEnd).type("\x1b");
    EXPECT_EQ(pickList(p), 0);
    EXPECT_EQ(screenAttributes(kTop, kLeft, kLeft + 2), "070101");
    EXPECT_EQ(screenRows(kTop, kTop), "    3\n");
}

// Enter returns 0 here, the same value that Escape gives, so a caller cannot tell the two apart by
// the result.
TEST_F(PickListTest, EmptyListChoosesNothing) {
    con().extended(scan::kDown).extended(scan::kEnd).type("\r");
    EXPECT_EQ(pickList(list(0)), 0);
}

TEST_F(PickListTest, OtherKeysAreIgnored) {
    con().type("ab").extended(0x3B).extended(scan::kDown).type("\r");
    EXPECT_EQ(pickList(list(5)), 2);
}

}  // namespace
}  // namespace quillon::ui
