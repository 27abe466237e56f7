/*
 * Draws a scrolling list of the open packet's areas and runs the key loop that lets the user
 * choose one. pickAreaFrom ties it together: it draws the window, places a cursor, calls pickArea
 * and, after a valid choice, selects the area's preferences and tables. pickArea expects the
 * window to be drawn already and fills only the rows. The cursor functions know nothing of packets
 * or areas, just counts and rows, so other lists can use them. Area numbers start at 1, which
 * leaves 0 free to mean no choice.
 */
#include "reader/area_pick_list.h"

#include <algorithm>

#include "compose/translation_tables.h"
#include "frame/preferences.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "platform/fixed_text.h"
#include "reader/packet_settings.h"
#include "ui/colour_slots.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::reader {

namespace {

// Stays 0 until an area is set; cursorAtArea turns that 0 into area 1.
int g_write_area = 0;
AreaInformationQuery g_hippo_query = nullptr;

constexpr uint8_t kDesktopPatternChar = 0xB1;  // ▒

int screenWidth() { return ui::screen().screen_width(); }
int screenHeight() { return ui::screen().screen_height(); }

// Column of the area tag and the widths title and tag are cut to.
int tagColumn() { return std::min(screenWidth() - 36, 60) + 18; }
constexpr int kNumberEnd = 9;
constexpr int kTypeColumn = 11;
constexpr int kTitleColumn = 18;

// No open packet counts as an empty list, so the callers need just one test for both cases.
int areaCount() {
    msgbase::MailPacket* p = msgbase::openedPacket();
    return p ? p->info.area_count : 0;
}

// Redraws every row of the window, blanking those past the last area so that no old text stays
// there. This also wipes the bar, so drawBar has to follow.
void drawRows(const AreaCursor& cursor, AreaTags* tags) {
    const int rows = areaListRows();
    const int count = areaCount();
    for (int i = 1; i <= rows; ++i) {
        const int row = kAreaListTopRow + i - 1;
        const int entry = cursor.first + i;
        if (entry <= count)
            drawAreaPickRow(row, entry, tags);
        else
            ui::fillRect(4, row, screenWidth() - 3, row, ui::colour(kSlotPickWindow));
    }
}

// Changes only the colours of the row under the cursor; the text must have been drawn before.
void drawBar(const AreaCursor& cursor) {
    const int row = kAreaListTopRow + cursor.bar - 1;
    ui::setAttrRect(4, row, screenWidth() - 3, row, ui::colour(kSlotPickBar));
}

}  // namespace

// --- the shared cursor ----------------------------------------------------------

void placeCursor(AreaCursor& cursor, int pos, int count, int rows) {
    rows = std::max(1, rows);
    if (count <= 0) {
        cursor = AreaCursor{};
        return;
    }
    pos = std::clamp(pos, 1, count);
    // The lower bound keeps pos from falling below the window, the upper bound from standing above
    // it; between them first stays as it was. With 18 rows and first 0, pos 19 gives bounds 1 and
    // 18, so the list scrolls by one and the bar lands on row 18.
    cursor.first = std::clamp(cursor.first, std::max(0, pos - rows), pos - 1);
    cursor.bar = pos - cursor.first;
}

// Unlike placeCursor this scrolls even when pos is already visible, and it may leave empty rows
// below the last entry.
void cursorToTop(AreaCursor& cursor, int pos, int count) {
    if (count <= 0) {
        cursor = AreaCursor{};
        return;
    }
    pos = std::clamp(pos, 1, count);
    cursor.first = pos - 1;
    cursor.bar = 1;
}

bool moveCursor(AreaCursor& cursor, int scan, int count, int rows, int page) {
    rows = std::max(1, rows);
    page = std::max(1, page);
    const int pos = cursor.position();
    switch (scan) {
    case ui::scan::kUp:
        if (count > 0 && pos > 1) placeCursor(cursor, pos - 1, count, rows);
        return true;
    case ui::scan::kDown:
        if (count > 0 && pos < count) placeCursor(cursor, pos + 1, count, rows);
        return true;
    case ui::scan::kPgUp:
        if (count > 0 && pos > 1) {
            // The window is scrolled before the cursor is placed, so that the bar keeps its window
            // row where the list allows. placeCursor alone would scroll just far enough to show
            // the new entry.
            cursor.first = std::max(0, cursor.first - page);
            placeCursor(cursor, pos - page, count, rows);
        }
        return true;
    case ui::scan::kPgDn:
        if (count > 0 && pos < count) {
            // The scroll stops where the last entry reaches the bottom row. With 30 entries, 18
            // rows, page 17 and the bar on entry 3 of an unscrolled list, first becomes 12 rather
            // than 17, and entry 20 is then on bar row 8.
            cursor.first = std::min(cursor.first + page, std::max(0, count - rows));
            placeCursor(cursor, pos + page, count, rows);
        }
        return true;
    case ui::scan::kHome:
        if (count > 0) {
            cursor.first = 0;
            placeCursor(cursor, 1, count, rows);
        }
        return true;
    case ui::scan::kEnd:
        if (count > 0) {
            cursor.first = std::max(0, count - rows);
            placeCursor(cursor, count, count, rows);
        }
        return true;
    default:
        return false;
    }
}

// On a 25-row screen this gives 18, rows 6 to 23. The minimum of 1 keeps the cursor arithmetic
// valid on a very low screen.
int areaListRows() { return std::max(1, screenHeight() - 2 - kAreaListTopRow + 1); }

// --- rows of the pick list ------------------------------------------------------

std::string areaTypeText(uint8_t family, uint16_t attributes, bool hippo_without_area_info) {
    if (family == msgbase::FAMILY_QWK) return "QWK";
    if (family == msgbase::FAMILY_HIPPO && hippo_without_area_info) return "Hippo";
    const bool internet = (attributes & msgbase::AA_INTERNET) != 0;
    if (attributes & msgbase::AA_NETWORKED) {
        if (attributes & msgbase::AA_NETMAIL) return internet ? "E-Mail" : "Net";
        return internet ? "News" : "Echo";
    }
    return family == msgbase::FAMILY_OMEN ? "OMEN" : "Local";
}

void setHippoWithoutAreaInfoQuery(AreaInformationQuery query) { g_hippo_query = query; }
bool hippoWithoutAreaInfo() { return g_hippo_query ? g_hippo_query() : false; }

void drawListBackdrop() {
    ui::fillRectWith(1, 2, screenWidth(), screenHeight(), kDesktopPatternChar,
                     ui::colour(kSlotDesktopPattern));
}

void drawAreaPickWindow(const std::string& title) {
    const int w = screenWidth();
    const int h = screenHeight();
    const uint8_t body = ui::colour(kSlotPickWindow);
    drawListBackdrop();
    ui::drawWindow(3, 3, w - 2, h - 1, body, ui::colour(kSlotPickTitle), title);
    ui::putString(5, 4, ui::lang(kLangPickCaptionLeft), ui::colour(kSlotPickCaption));
    ui::putString(tagColumn(), 4, ui::lang(kLangPickCaptionTag), ui::colour(kSlotPickCaption));
    // The rule's end pieces overwrite the frame at columns 3 and screen columns - 2; drawn before
    // the window, they would be lost under it.
    ui::putChar(3, 5, 0xC3, body);
    ui::fillRectWith(4, 5, w - 3, 5, 0xC4, body);
    ui::putChar(w - 2, 5, 0xB4, body);
}

void drawAreaPickRow(int row, int area, AreaTags* tags) {
    msgbase::MailPacket* p = msgbase::openedPacket();
    const int w = screenWidth();
    ui::fillRect(4, row, w - 3, row, ui::colour(kSlotPickAreaTitle));
    if (!p) return;
    const msgbase::AreaRecord rec = p->areaRecord(area);  // a copy: the window moves
    const uint16_t attributes = p->areaAttributes(area);
    if (tags && tags->tagged(area)) ui::putChar(4, row, kTagSquare, ui::colour(kSlotPickNumber));
    const std::string number = fieldText(rec.area_number);
    // The number is right-aligned: "123" starts at column 7 and ends at column 9. Up to five
    // digits leave column 4 to the tag square.
    ui::putString(kNumberEnd + 1 - static_cast<int>(number.size()), row, number,
                  ui::colour(kSlotPickNumber));
    ui::putString(kTypeColumn, row, areaTypeText(p->family(), attributes, hippoWithoutAreaInfo()),
                  ui::colour(kSlotPickType));
    std::string title = fieldText(rec.area_title);
    // At 80 columns the title is cut to 44 and fills columns 18 to 61, right up to the tag at
    // column 62. The tag is cut to 15 and ends at column 76, inside the frame at column 78. From
    // 96 columns on the title is no longer cut.
    if (w - 36 < 60) title = title.substr(0, static_cast<size_t>(std::max(0, w - 36)));
    ui::putString(kTitleColumn, row, title, ui::colour(kSlotPickAreaTitle));
    std::string tag = fieldText(rec.area_tag);
    if (w - 65 < 80) tag = tag.substr(0, static_cast<size_t>(std::max(0, w - 65)));
    ui::putString(tagColumn(), row, tag, ui::colour(kSlotPickAreaTag));
}

// --- the loop ---------------------------------------------------------------------

AreaCursor cursorAtArea(int area) {
    AreaCursor c;
    const int count = areaCount();
    // The cursor returned here still has position 1, although there is no such area; callers must
    // check the count themselves.
    if (count <= 0) return c;
    const int pos = area >= 1 && area <= count ? area : 1;
    // With 30 areas and 18 rows, area 20 would like first 19 but gets 12, so the bar starts on row
    // 8.
    c.first = std::clamp(pos - 1, 0, std::max(0, count - areaListRows()));
    c.bar = pos - c.first;
    return c;
}

int pickArea(AreaTags* tags, AreaCursor& cursor) {
    const int count = areaCount();
    const int rows = areaListRows();
    // One less than the rows of the window, so one entry stays in view across a page move: 17
    // against 18 on a 25-row screen.
    const int page = std::max(1, screenHeight() - 8);
    // The caller's cursor may lie outside this list, so it is brought into range before anything
    // is drawn.
    if (count > 0) placeCursor(cursor, cursor.position(), count, rows);
    drawRows(cursor, tags);
    if (count > 0) drawBar(cursor);
    for (;;) {
        const ui::KeyPress k = ui::readKeyPress();
        if (!k.extended()) {
            if (k.ch == 13) {
                // In an empty list Enter does nothing and Esc is the way out.
                if (count > 0) return cursor.position();
                continue;
            }
            if (k.ch == 27) return 0;
            if (k.ch == ' ' && tags && count > 0) {
                const int area = cursor.position();
                tags->toggle(area);
                // The square is drawn from what tagged() now answers, not from the result of
                // toggle. Redrawing the row removes the bar, so it is put back after it.
                drawAreaPickRow(kAreaListTopRow + cursor.bar - 1, area, tags);
                drawBar(cursor);
            }
            continue;
        }
        if (k.scan == ui::scan::kAltJ) {
            ui::runShell();
            continue;
        }
        if (!moveCursor(cursor, k.scan, count, rows, page)) continue;
        drawRows(cursor, tags);
        if (count > 0) drawBar(cursor);
    }
}

// --- the current area for writing, and picking one --------------------------------

int currentWriteArea() { return g_write_area; }
void setCurrentWriteArea(int area) { g_write_area = area; }

void selectAreaTables(int area) {
    msgbase::MailPacket* p = msgbase::openedPacket();
    if (!p) return;
    // loadPreferenceTables takes no area, so the area's preferences have to be selected before it
    // runs.
    selectAreaPreferences(p->areaTag(area));
    compose::loadPreferenceTables();
}

std::optional<PickedArea> pickAreaFrom(int current, int excluded) {
    msgbase::MailPacket* p = msgbase::openedPacket();
    if (!p || p->info.area_count == 0) return std::nullopt;
    ui::ScreenGuard guard;
    drawAreaPickWindow(ui::lang(kLangAreaListTitle));
    AreaCursor cursor = cursorAtArea(current);
    const int area = pickArea(nullptr, cursor);
    guard.restore();
    // Both cases return before any preferences or tables are touched, so the previous selection
    // stays in force.
    if (area == 0 || area == excluded) return std::nullopt;
    selectAreaTables(area);
    PickedArea picked;
    picked.area = area;
    picked.tag = p->areaTag(area);
    picked.changed = area != current;
    return picked;
}

}  // namespace quillon::reader
