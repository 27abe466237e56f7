/*
 * Draws messages as rows and runs the keyboard loop that moves a bar over them. The ReaderList
 * holds the cursor, as a top offset and a position, and the loop reads it afresh for each key. A
 * movement or marking key first changes the list, then repaints from it: one row for a status
 * change, two for a bar move, the whole list when it scrolls. Enter and Esc end the loop, and the
 * choice stays behind as the list's position.
 */
#include "reader/title_scan.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "msgbase/status_file.h"
#include "platform/fixed_text.h"
#include "reader/reader_hooks.h"
#include "reader/reader_names.h"
#include "reader/reader_search.h"
#include "compose/translation_tables.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::reader {

namespace {

constexpr uint8_t kRule = 0xC4;
constexpr uint8_t kRuleLeft = 0xB4;   // ┤
constexpr uint8_t kRuleRight = 0xC3;  // ├

// A width of zero or less gives an empty text, so a negative column count from a narrow screen
// never reaches resize as a huge size.
std::string cut(std::string text, int width) {
    if (width <= 0) return {};
    if (static_cast<int>(text.size()) > width) text.resize(width);
    return text;
}

int width() { return ui::screen().screen_width(); }
int height() { return ui::screen().screen_height(); }

void drawRule(int row, const std::string& label, uint8_t attr) {
    ui::fillRectWith(1, row, width(), row, kRule, attr);
    if (label.empty()) return;
    // The frame adds four columns to the label, and cutting at width() - 6 keeps two more for the
    // rule: on 80 columns a label has up to 74 characters and the framed text up to 78.
    std::string text = std::string(1, static_cast<char>(kRuleLeft)) + " " +
                       cut(label, width() - 6) + " " + std::string(1, static_cast<char>(kRuleRight));
    ui::putString(ui::centredColumn(static_cast<int>(text.size())), row, text, attr);
}

}  // namespace

ScanColumns scanColumns() {
    ScanColumns c{};
    // On 80 columns each name gets (80 - 10) / 4 = 17, so To starts at 27 and Subject at 45 with
    // the remaining 36 columns. Column 8 stays blank after the seven-character number.
    int name = std::max(8, (width() - 10) / 4);
    c.from_col = 9;
    c.from_width = name;
    c.to_col = c.from_col + name + 1;
    c.to_width = name;
    c.subject_col = c.to_col + name + 1;
    c.subject_width = std::max(1, width() - c.subject_col + 1);
    return c;
}

void drawScanRow(ReaderList& list, int pos) {
    // top counts the messages scrolled off above, so with top 20 message 21 lands on row 4, just
    // under the captions.
    int row = 3 + (pos - list.top());
    if (row < 4 || row > height() - 1) return;
    uint8_t base = ui::colour(kSlotScanRow);
    // Filled before the range check on pos, so a row beyond the last message is blanked instead of
    // keeping its old text.
    ui::fillRect(1, row, width(), row, base);
    if (pos < 1 || pos > list.count()) return;

    msgbase::MessageHeader h = list.rowHeader(pos);
    uint16_t status = list.statusAt(pos);
    msgbase::MailPacket& packet = list.packet();
    ScanColumns c = scanColumns();

    std::string number;
    if (list.gathered()) {
        number = cut(list.entryAreaTag(pos), 7);
    } else {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%7lu", static_cast<unsigned long>(h.number));
        number = cut(buf, 7);
    }
    std::string from = shownName(quillon::fieldText(h.from), packet.family());
    std::string to = shownName(quillon::fieldText(h.to), packet.family());
    std::string subject = quillon::fieldText(h.subject);
    compose::translateString(subject, compose::inboundTable());

    bool own = isUserName(quillon::fieldText(h.from), packet.info);
    bool personal = (status & msgbase::ST_PERSONAL) != 0;
    // The status bit counts only while a search is active; otherwise a set bit leaves the colours
    // alone.
    bool excluded = readerSearch().active && (status & msgbase::ST_SEARCH_EXCLUDED) != 0;
    uint8_t ex = ui::colour(kSlotScanExcluded);
    // The whole row is refilled so that the gaps between the columns take the excluded colour too.
    if (excluded) ui::fillRect(1, row, width(), row, ex);
    ui::putString(1, row, number, excluded ? ex : base);
    ui::putString(c.from_col, row, cut(from, c.from_width),
                  excluded ? ex : ui::colour(own ? kSlotScanFromUser : kSlotScanFrom));
    ui::putString(c.to_col, row, cut(to, c.to_width),
                  excluded ? ex : ui::colour(personal ? kSlotScanToPersonal : kSlotScanTo));
    ui::putString(c.subject_col, row, cut(subject, c.subject_width),
                  excluded ? ex : ui::colour(kSlotScanSubject));
    // The bar comes last because the texts above are written with their own colours and would
    // cover it.
    if (pos == list.position()) ui::setAttrRect(1, row, width(), row, ui::colour(kSlotScanBar));
}

void drawTitleScan(ReaderList& list) {
    uint8_t base = ui::colour(kSlotScanRow);
    drawRule(1, list.caption(), base);
    ui::fillRect(1, 2, width(), 2, base);
    ScanColumns c = scanColumns();
    std::string first = ui::lang(list.gathered() ? kLangScanArea : kLangScanNumber);
    ui::putString(1, 2, cut(first, 7), base);
    ui::putString(c.from_col, 2, cut(ui::lang(kLangScanFrom), c.from_width), base);
    ui::putString(c.to_col, 2, cut(ui::lang(kLangScanTo), c.to_width), base);
    ui::putString(c.subject_col, 2, cut(ui::lang(kLangScanSubject), c.subject_width), base);
    drawRule(3, {}, base);
    // Runs over the full window, not just the existing messages, so that unused rows are cleared
    // as well.
    for (int r = 1; r <= ReaderList::windowRows(); ++r) drawScanRow(list, list.top() + r);
    drawRule(height(), {}, base);
}

namespace {

// Moves the bar to pos; redraws the rows that changed (the whole list when
// it scrolled).
void moveBar(ReaderList& list, int pos) {
    int old_pos = list.position();
    int old_top = list.top();
    // The old position and top must be read before this call, which can change both.
    list.moveTo(pos);
    if (list.top() != old_top) {
        for (int r = 1; r <= ReaderList::windowRows(); ++r) drawScanRow(list, list.top() + r);
    } else if (list.position() != old_pos) {
        // Drawn after the move, when old_pos is no longer the list's position, so the row comes
        // out without the bar.
        drawScanRow(list, old_pos);
        drawScanRow(list, list.position());
    }
}

void toggleRowStatus(ReaderList& list, uint16_t bits) {
    int pos = list.position();
    if (list.count() < 1) return;
    uint16_t word = list.statusAt(pos);
    // Exclusive or flips just the given bits, so the same key pressed twice restores the word:
    // 0x05 with bit 0x04 becomes 0x01, then 0x05 again.
    list.writeStatusAt(pos, static_cast<uint16_t>(word ^ bits));
    drawScanRow(list, pos);
}

}  // namespace

ScanResult runTitleScan(ReaderList& list) {
    // Drawn again at a new size, over the reader's saved screen: the bar
    // stays on its message.
    ui::RedrawLayer layer([&list] {
        list.moveTo(list.position());
        drawTitleScan(list);
    });
    drawTitleScan(list);
    for (;;) {
        ui::KeyPress key = layer.wait(ui::readKeyPress);
        // Window size and cursor are fetched after the wait, because a redraw at a new size may
        // have happened during it.
        const int rows = ReaderList::windowRows();
        int pos = list.position();
        int count = list.count();
        if (key.extended()) {
            switch (key.scan) {
                case ui::scan::kUp:
                    if (pos > 1) moveBar(list, pos - 1);
                    break;
                case ui::scan::kDown:
                    if (pos < count) moveBar(list, pos + 1);
                    break;
                case ui::scan::kPgUp:
                    if (list.top() > 0) {
                        int top = std::max(0, list.top() - rows);
                        // The bar keeps its screen row while the page changes under it; the next
                        // line pulls it back if that row now lies past the last message.
                        list.setCursor(top, list.row());
                        if (list.position() > count) list.moveTo(count);
                        drawTitleScan(list);
                    } else {
                        moveBar(list, 1);
                    }
                    break;
                case ui::scan::kPgDn:
                    if (list.top() + rows < count) {
                        // The top stops where the last page is still full: with 20 rows, 50
                        // messages and top 20, the next top is 30, not 40. From there the key
                        // moves the bar to message 50.
                        int top = std::min(list.top() + rows, std::max(0, count - rows));
                        list.setCursor(top, list.row());
                        if (list.position() > count) list.moveTo(count);
                        drawTitleScan(list);
                    } else {
                        moveBar(list, count);
                    }
                    break;
                case ui::scan::kHome:
                    moveBar(list, 1);
                    break;
                case ui::scan::kEnd:
                    moveBar(list, count);
                    break;
                case 0x0F:  // Shift-Tab
                    moveBar(list, list.previousGroup(pos));
                    break;
                case ui::scan::kDelete:
                    toggleRowStatus(list, msgbase::ST_MARK_DELETE);
                    break;
                case ui::scan::kAltJ:
                    ui::runShell();
                    drawTitleScan(list);
                    break;
                default:
                    break;
            }
            // Extended keys end here, so their character code is never matched against the
            // ordinary keys below.
            continue;
        }
        switch (key.ch) {
            case 13:
                // Enter does nothing on an empty list, so Open is returned only when there is a
                // message to show.
                if (count > 0) return ScanResult::Open;
                break;
            case 27:
                return ScanResult::Leave;
            case 9:
                moveBar(list, list.nextGroup(pos));
                break;
            case '*':
                toggleRowStatus(list, msgbase::ST_READ);
                break;
            case '~':
                toggleRowStatus(list, msgbase::ST_REPLIED);
                break;
            case 18:  // Ctrl-R
                toggleRowStatus(list, msgbase::ST_MARK_REPLY);
                break;
            case 19:  // Ctrl-S
                toggleRowStatus(list, msgbase::ST_MARK_SAVE);
                break;
            case 16:  // Ctrl-P
                toggleRowStatus(list, msgbase::ST_MARK_PRINT);
                break;
            case 'e':
            case 'E': {
                int area = list.area();
                // A gathered list takes the area from the message under the bar, and the entry is
                // read only after load succeeds; otherwise the list's own area is used.
                if (list.gathered() && count > 0 && list.load(pos)) area = list.currentEntry().area;
                ui::callHook(readerHooks().new_message_in_area, area);
                drawTitleScan(list);
                break;
            }
            default:
                break;
        }
    }
}

}  // namespace quillon::reader
