#pragma once
// The scrolling pick list: the caller draws the items, the list moves a
// highlight bar over them (arrows, PgUp/PgDn, Home/End), scrolling the
// area as needed, until Enter or Escape.

#include <cstdint>
#include <functional>

namespace quillon::ui {

// A scrolling list of count items inside left..right x top..bottom. The
// caller draws items (unhighlighted) through draw_item(row, item 1..count).
struct PickList {
    int left = 1;
    int right = 1;
    int top = 1;
    int bottom = 1;
    int count = 0;
    uint8_t bar_attr = 7;
    uint8_t blank_attr = 7;
    std::function<void(int row, int item)> draw_item;
};

// The chosen item (1..count), or 0 for Escape (and for Enter on an empty
// list).
int pickList(const PickList& list);

}  // namespace quillon::ui
