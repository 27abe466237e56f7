/*
 * Runs a key loop over a window of rows: a key becomes a new pair of bar row and scroll offset,
 * the rows this changes are repainted, and the bar is coloured in again. The caller's draw_item
 * paints the items; the bar is only a recolouring of cells already on screen. A move therefore has
 * to repaint the old row plainly, or the area as a whole, before the bar is drawn elsewhere.
 */
#include "ui/pick_list.h"

#include <algorithm>

#include "ui/screen.h"

namespace quillon::ui {

int pickList(const PickList& list) {
    const int rows = std::max(1, list.bottom - list.top + 1);
    const int count = std::max(0, list.count);
    // The highlighted item is bar + first: bar is the 1-based row inside the area, first the
    // number of items scrolled off above it. With bar 3 and first 10, item 13 is lit.
    int bar = 1;
    int first = 0;

    auto drawItem = [&](int row, int item) {
        if (list.draw_item && item >= 1 && item <= count) list.draw_item(row, item);
    };
    auto redrawArea = [&] {
        fillRect(list.left, list.top, list.right, list.bottom, list.blank_attr);
        for (int i = 1; i <= rows && first + i <= count; ++i) drawItem(list.top + i - 1, first + i);
    };
    auto plainCurrent = [&] { drawItem(list.top + bar - 1, bar + first); };
    auto drawBar = [&] {
        const int r = list.top + bar - 1;
        setAttrRect(list.left, r, list.right, r, list.bar_attr);
    };

    for (int i = 1; i <= std::min(rows, count); ++i) drawItem(list.top + i - 1, i);
    drawBar();

    for (;;) {
        const KeyPress k = readKeyPress();
        const int item = bar + first;
        if (!k.extended()) {
            if (k.ch == 13) return count > 0 ? item : 0;
            if (k.ch == 27) return 0;
            continue;
        }
        // A case that changes nothing uses continue and so skips drawBar(); a break means the bar
        // has to be drawn again. On an empty list item is 1 and count 0, so no movement key gets
        // past its first test.
        switch (k.scan) {
        case scan::kAltJ:
            runShell();
            continue;
        case scan::kUp:
            if (item <= 1) continue;
            plainCurrent();
            if (bar == 1) {
                // Scrolling copies attributes too, so the bar must already be gone from this row.
                scrollRectDown(list.left, list.top, list.right, list.bottom);
                --first;
                drawItem(list.top, first + 1);
            } else {
                --bar;
            }
            break;
        case scan::kDown:
            if (item >= count) continue;
            plainCurrent();
            if (bar == rows) {
                scrollRectUp(list.left, list.top, list.right, list.bottom);
                ++first;
                drawItem(list.bottom, first + rows);
            } else {
                ++bar;
            }
            break;
        case scan::kPgUp:
            if (item <= 1) continue;
            plainCurrent();
            if (bar == 1) {
                // Pages overlap by one item: with 10 rows and first 20, first becomes 11 and the
                // old top item 21 is now the bottom one.
                first = std::max(0, first - (rows - 1));
                redrawArea();
            } else {
                bar = 1;
            }
            break;
        case scan::kPgDn:
            if (item >= count) continue;
            plainCurrent();
            if (bar == rows) {
                // Here first + rows < count, so count - rows cannot be negative. With 10 rows, 25
                // items and first 10, the limit 15 wins over 19 and item 25 lands on the last row.
                first = std::min(first + rows - 1, count - rows);
                redrawArea();
            } else {
                bar = std::min(rows, count - first);
            }
            break;
        case scan::kHome:
            if (item <= 1) continue;
            if (first == 0) {
                plainCurrent();
            } else {
                first = 0;
                redrawArea();
            }
            bar = 1;
            break;
        case scan::kEnd:
            if (item >= count) continue;
            plainCurrent();
            if (count - first > rows) {
                bar = rows;
                first = count - rows;
                redrawArea();
            } else {
                bar = count - first;
            }
            break;
        default:
            continue;
        }
        drawBar();
    }
}

}  // namespace quillon::ui
