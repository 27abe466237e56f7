// The area selection list of the offline configuration.

#include <algorithm>

#include "msgbase/area_changes.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"
#include "reader/area_pick_list.h"
#include "reader/offline_config.h"
#include "ui/colour_slots.h"
#include "ui/dialogs.h"
#include "ui/language_strings.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::reader {

namespace {

using msgbase::AREA_ADD;
using msgbase::AREA_DROP;
using msgbase::AREA_UNCHANGED;

// Rows 3 to 5 hold the frame, the captions and the rule, so the first area goes on row 6. Across a
// row the mark stands at 4, the number ends at 9, the type starts at 11, the title takes 17 to 60
// and the tag 62 to 76.
constexpr int kTopRow = 6;
constexpr int kMarkColumn = 4;
constexpr int kNumberEnd = 9;
constexpr int kTypeColumn = 11;
constexpr int kTitleColumn = 17;
constexpr size_t kTitleWidth = 44;
constexpr int kTagColumn = 62;
constexpr size_t kTagWidth = 15;
constexpr int kTagCaptionColumn = 63;
constexpr uint8_t kScannedMark = 0xFE;  // ■

int screenWidth() { return ui::screen().screen_width(); }
int screenHeight() { return ui::screen().screen_height(); }
// Rows 1 to 5 and the last two are not for areas: 25 screen rows leave 18, rows 6 to 23. The floor
// of 1 keeps the scrolling and paging sums valid on a very low screen.
int visibleRows() { return std::max(1, screenHeight() - 7); }

// A short notice in question colours, the text centred in its box.
void offlineNotice(const std::string& text) {
    ui::ScreenGuard guard;
    const int w = static_cast<int>(text.size()) + 6;
    const int x1 = (screenWidth() - w) / 2 + 1;
    const int y1 = screenHeight() / 2 - 1;
    ui::drawWindow(x1, y1, x1 + w - 1, y1 + 2, ui::colour(kSlotQuestionBody), ui::colour(kSlotQuestionTitle));
    ui::putCentred(y1 + 1, text, ui::colour(kSlotQuestionStress));
    ui::pauseSeconds(2);
}

void drawListWindow() {
    const int w = screenWidth();
    const int h = screenHeight();
    const uint8_t body = ui::colour(kSlotPickWindow);
    ui::drawWindow(3, 3, w - 2, h - 1, body, ui::colour(kSlotPickTitle), ui::lang(kLangAreaListTitle));
    ui::putString(5, 4, ui::lang(kLangPickCaptionLeft), ui::colour(kSlotPickCaption));
    ui::putString(kTagCaptionColumn, 4, ui::lang(kLangPickCaptionTag), ui::colour(kSlotPickCaption));
    ui::putChar(3, 5, 0xC3, body);
    ui::fillRectWith(4, 5, w - 3, 5, 0xC4, body);
    ui::putChar(w - 2, 5, 0xB4, body);
}

// The list on screen: the area under the bar and the first one shown.
struct Selection {
    msgbase::MailPacket& packet;
    msgbase::AreaChanges& changes;
    // Areas count from 1. moveTo clamps between 1 and count, so count must be at least 1; while
    // the list runs, first <= current <= lastShown() holds.
    int count;
    int first = 1;  // the area on the top row
    int current = 1;

    int lastShown() const { return std::min(count, first + visibleRows() - 1); }
    int rowOf(int area) const { return kTopRow + area - first; }

    // A pending change hides the scanned mark, so a scanned area marked for dropping shows '-'.
    // The row is painted in its plain colours, which wipes the bar; whoever redraws the current
    // row must call drawBar afterwards.
    void drawRow(int area) {
        const int row = rowOf(area);
        ui::fillRect(4, row, screenWidth() - 3, row, ui::colour(kSlotPickNumber));
        const uint8_t mark = changes.get(area);
        const uint8_t shown = mark == AREA_ADD                 ? '+'
                              : mark == AREA_DROP              ? '-'
                              : packet.areaIsScanned(area)     ? kScannedMark
                                                               : ' ';
        ui::putChar(kMarkColumn, row, shown, ui::colour(kSlotPickMarks));
        const msgbase::AreaRecord rec = packet.areaRecord(area);  // a copy: the window moves
        const std::string number = fieldText(rec.area_number);
        ui::putString(kNumberEnd + 1 - static_cast<int>(number.size()), row, number, ui::colour(kSlotPickNumber));
        const uint16_t attributes = packet.areaAttributes(area) & ~msgbase::AA_INTERNET;
        ui::putString(kTypeColumn, row, areaTypeText(packet.family(), attributes, hippoWithoutAreaInfo()),
                      ui::colour(kSlotPickType));
        ui::putString(kTitleColumn, row, fieldText(rec.area_title).substr(0, kTitleWidth),
                      ui::colour(kSlotPickAreaTitle));
        ui::putString(kTagColumn, row, fieldText(rec.area_tag).substr(0, kTagWidth), ui::colour(kSlotPickAreaTag));
    }
    void drawBar() {
        const int row = rowOf(current);
        ui::setAttrRect(4, row, screenWidth() - 3, row, ui::colour(kSlotPickBar));
    }
    void drawAll() {
        for (int i = 0; i < visibleRows(); ++i) {
            const int area = first + i;
            if (area <= count)
                drawRow(area);
            else
                ui::fillRect(4, kTopRow + i, screenWidth() - 3, kTopRow + i, ui::colour(kSlotPickWindow));
        }
        drawBar();
    }
    // Moves the bar to an area, scrolling only as far as needed.
    void moveTo(int area) {
        area = std::clamp(area, 1, count);
        const int old_first = first;
        const int old_current = current;
        if (area < first) first = area;
        // The new area lands on the bottom row: with 18 rows and first at 1, going to area 19
        // makes first 2.
        if (area > first + visibleRows() - 1) first = area - visibleRows() + 1;
        current = area;
        if (first != old_first) {
            drawAll();
        } else if (current != old_current) {
            drawRow(old_current);
            drawBar();
        }
    }
    void pageUp() {
        // The first press takes the bar to the top row, the next one turns the page. A page is one
        // row short of the window, so with 18 rows and first at 40 the list moves to 23 and area
        // 40 stays in view at the bottom.
        if (current != first) return moveTo(first);
        const int page = std::max(1, visibleRows() - 1);
        first = std::max(1, first - page);
        current = std::max(1, current - page);
        drawAll();
    }
    void pageDown() {
        if (current != lastShown()) return moveTo(lastShown());
        const int page = std::max(1, visibleRows() - 1);
        // The bar goes to the bottom of the new page: from area 18 of 100 with 18 rows the target
        // is 35 and first becomes 18. Near the end target stops at count and the page is filled
        // from above.
        const int target = std::min(count, current + page);
        first = std::max(1, target - visibleRows() + 1);
        current = target;
        drawAll();
    }
    void change(uint8_t value) {
        if (value == changes.get(current)) return;
        changes.set(current, value);
        drawRow(current);
        drawBar();
    }
};

// What each key makes of the area's change byte.
uint8_t plusKey(uint8_t v) { return v == AREA_DROP ? AREA_UNCHANGED : v == AREA_UNCHANGED ? AREA_ADD : v; }
// With plusKey this steps along drop, unchanged, add and stops at either end. Neither looks at
// whether the board scans the area, unlike Ins and Del.
uint8_t minusKey(uint8_t v) { return v == AREA_ADD ? AREA_UNCHANGED : v == AREA_UNCHANGED ? AREA_DROP : v; }
// Ins and Del: where the family sends area changes, an area is added only
// when the board does not scan it already and dropped only when it does.
uint8_t insertKey(uint8_t v, bool area_changes, bool scanned) {
    // An opposite mark is first taken back; a second press is needed to set the new one, and on a
    // scanned area with area_changes it has no effect.
    if (v == AREA_DROP) return AREA_UNCHANGED;
    if (v == AREA_UNCHANGED && !(area_changes && scanned)) return AREA_ADD;
    return v;
}
uint8_t deleteKey(uint8_t v, bool area_changes, bool scanned) {
    if (v == AREA_ADD) return AREA_UNCHANGED;
    if (v == AREA_UNCHANGED && !(area_changes && !scanned)) return AREA_DROP;
    return v;
}

void runList(Selection& s) {
    s.drawAll();
    for (;;) {
        const ui::KeyPress k = ui::readKeyPress();
        if (!k.extended()) {
            const uint8_t v = s.changes.get(s.current);
            // Enter and Escape leave alike and the marks stay in the list; there is no way out
            // that discards them.
            if (k.ch == 13 || k.ch == 27) return;
            if (k.ch == '+') s.change(plusKey(v));
            if (k.ch == '-') s.change(minusKey(v));
            continue;
        }
        const bool area_changes = s.packet.info.offline_area_changes != 0;
        switch (k.scan) {
        case ui::scan::kUp: s.moveTo(s.current - 1); break;
        case ui::scan::kDown: s.moveTo(s.current + 1); break;
        case ui::scan::kPgUp: s.pageUp(); break;
        case ui::scan::kPgDn: s.pageDown(); break;
        case ui::scan::kHome: s.moveTo(1); break;
        case ui::scan::kEnd: s.moveTo(s.count); break;
        case ui::scan::kInsert:
            s.change(insertKey(s.changes.get(s.current), area_changes, s.packet.areaIsScanned(s.current)));
            break;
        case ui::scan::kDelete:
            s.change(deleteKey(s.changes.get(s.current), area_changes, s.packet.areaIsScanned(s.current)));
            break;
        case ui::scan::kAltJ: ui::runShell(); break;
        default: break;
        }
    }
}

}  // namespace

bool openAreaChanges(msgbase::AreaChanges& changes) {
    msgbase::MailPacket* p = msgbase::openedPacket();
    const std::string& work = msgbase::theOpenPacket().settings().work_dir;
    if (!p || work.empty()) return false;
    const std::string path = platform::caselessPath(work, msgbase::AreaChanges::kFileName);
    return !path.empty() && changes.create(path, p->info.area_count);
}

void areaSelection() {
    msgbase::MailPacket* p = msgbase::openedPacket();
    if (!p) return;
    if (!p->info.offline_config_allowed) {
        offlineNotice(ui::lang(kLangOfflineNotAllowed));
        return;
    }
    msgbase::AreaChanges& changes = offlineAreaChanges();
    // An open list belongs to the Blue Wave menu; opening it again here would reset the marks made
    // on an earlier visit.
    const bool own_list = !changes.isOpen();
    if (own_list && !openAreaChanges(changes)) return;
    const bool bluewave = p->family() == msgbase::FAMILY_BLUEWAVE;
    {
        ui::ScreenGuard guard;
        drawListWindow();
        // For Blue Wave offlineConfigMenu loads before its menu and saves after it, so a visit
        // here works on the list alone.
        if (!bluewave) p->loadOfflineConfig(changes);
        changes.emptyWindow();
        // With no areas the list is skipped, as Selection needs at least one; the flag and the
        // save below still follow.
        if (p->info.area_count > 0) {
            Selection s{*p, changes, p->info.area_count};
            runList(s);
        }
        // Set on each visit that gets this far, whether or not a mark changed; offlineConfigMenu
        // takes it back when it deletes the configuration files.
        p->offline_config_changed = true;
        if (!bluewave) p->saveOfflineConfig(changes);
    }
    // The list is one shared object: left open, it would look to the next call like one the menu
    // owns.
    if (own_list) changes.close();
}

}  // namespace quillon::reader
