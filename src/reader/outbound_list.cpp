/*
 * Shows the replies waiting in the open packet as a list, with a viewer for the reply under the
 * bar. outboundMailList selects the packet's preferences, runs OutboundList and afterwards offers
 * to delete the replies marked inactive. The list walks a vector of reply numbers put in display
 * order by replyOrder, and loads each reply when it needs it. Loading fills the one record behind
 * msgbase::replyView(), which drawing, sorting and the flag tests all share, so the record must be
 * loaded again before it is used for another reply. The reader's entry points return to their own
 * area's preferences and tables afterwards.
 */
#include "reader/outbound_list.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "compose/composer.h"
#include "compose/translation_tables.h"
#include "frame/preferences.h"
#include "msgbase/open_packet.h"
#include "msgbase/reply_records.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"
#include "reader/area_pick_list.h"
#include "reader/message_view.h"
#include "reader/new_message_area.h"
#include "reader/packet_settings.h"
#include "reader/reader_hooks.h"
#include "reader/save_to_file.h"
#include "reader/text_painter.h"
#include "reader/text_renderer.h"
#include "ui/colour_slots.h"
#include "ui/dialogs.h"
#include "ui/language_strings.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::reader {

namespace {

// The frame characters are single bytes of the PC code page, one byte to a screen cell.
constexpr uint8_t kRule = 0xC4;
constexpr uint8_t kRuleLeft = 0xC3;   // ├
constexpr uint8_t kRuleRight = 0xB4;  // ┤
constexpr uint8_t kPrivateMark = 0x9E;
constexpr uint8_t kDot = 0xFA;
constexpr int kScanCtrlF3 = 0x60;
constexpr int kScanAltT = 0x14;
constexpr int kScanAltO = 0x18;

// Read from the screen at each call and not kept, so that the redraw callbacks lay the windows out
// for the size the screen has then.
int width() { return ui::screen().screen_width(); }
int height() { return ui::screen().screen_height(); }
// Rows of the list (4 .. H - 1) and of the viewer's text (7 .. H).
int listRows() { return std::max(1, height() - 4); }
// On 25 rows this gives 19 text rows, 7 to 25, while listRows() gives 21, 4 to 24. Both stay at 1
// or more, because the paging code uses them as bar positions.
int textRows() { return std::max(1, height() - 6); }

// Column widths come from subtractions and can be negative on a narrow screen. They count as 0
// here, since a negative number converted to size_t would ask resize for a huge string.
std::string cut(std::string text, int w) {
    if (w < 0) w = 0;
    if (static_cast<int>(text.size()) > w) text.resize(static_cast<size_t>(w));
    return text;
}

// A field of the ReplyView as the screen shows it.
std::string shown(const char* field, size_t size) {
    // The conversion by the inbound table is for display text. An area tag that is used to look up
    // an area or its preferences is taken with fieldText alone, so that it still matches the
    // stored tag.
    std::string text = fieldText(field, size);
    compose::translateString(text, compose::inboundTable());
    return text;
}
// Takes the size from the array type, so a caller cannot pass a wrong one; a plain pointer does
// not fit this overload.
template <size_t N>
std::string shown(const char (&field)[N]) {
    return shown(field, N);
}

// The key is a copy, so it survives the next loadReply, which overwrites the shared view. Upper
// case makes the order ignore the case of ASCII letters. A reply that cannot be loaded gets an
// empty key and sorts before those that have one.
std::string sortKey(msgbase::MailPacket& p, int n, uint8_t sort) {
    if (!p.loadReply(n)) return {};
    const msgbase::ReplyView& v = msgbase::replyView();
    switch (sort) {
        case 1: return platform::upperAscii(shown(v.addressee));
        case 2: return platform::upperAscii(shown(v.area_tag));
        case 3: return platform::upperAscii(shown(v.subject));
        default: return {};
    }
}

// The box is sized from its text: 21 characters give l = 10, so on 80 columns the window runs from
// 28 to 52 and leaves a blank on either side of the text. It closes by itself after the pause, and
// the guard's scope ends with the function.
void smallBox(int top_row, int lang_number, int seconds) {
    const std::string text = ui::lang(lang_number);
    const int l = static_cast<int>(text.size()) / 2;
    const int w = width();
    ui::ScreenGuard guard;
    ui::drawWindow(w / 2 - l - 2, top_row, w / 2 + l + 2, top_row + 4, ui::colour(kSlotDialogBody),
                   ui::colour(kSlotDialogTitle));
    ui::putCentred(top_row + 2, text, ui::colour(kSlotDialogStress));
    ui::pauseSeconds(seconds);
}

// Loads the reply to test it, so the shared view holds reply n afterwards. A reply that cannot be
// loaded counts as active and is therefore never purged.
bool isInactive(msgbase::MailPacket& p, int n) {
    return p.loadReply(n) && (msgbase::replyView().replyFlags & msgbase::RV_INACTIVE);
}

// --- the purge question -----------------------------------------------------------

// True when the user chose to delete the inactive replies.
bool purgeWanted() {
    const int w = width();
    // Half the length of the longer of the title and the No text, which sets the width of the
    // window and of the bar.
    const int l = ui::longestString(kLangPurgeTitle, kLangPurgeNo) / 2;
    ui::ScreenGuard guard;
    ui::drawWindow(w / 2 - l - 2, 8, w / 2 + l + 2, 13, ui::colour(kSlotQuestionBody),
                   ui::colour(kSlotQuestionTitle), ui::lang(kLangPurgeTitle));
    auto drawRows = [&](int bar) {
        for (int row = 10; row <= 11; ++row) {
            ui::fillRect(w / 2 - l - 1, row, w / 2 + l + 1, row, ui::colour(kSlotQuestionBody));
            ui::putCentred(row, ui::lang(row == 10 ? kLangPurgeYes : kLangPurgeNo), ui::colour(kSlotHelpText));
            if (row == bar) ui::setAttrRect(w / 2 - l - 1, row, w / 2 + l + 1, row, ui::colour(kSlotChoiceBar));
        }
    };
    // The bar starts on row 10, the answer that deletes. Up and Down both just swap the two rows,
    // and Enter is the only way out: Escape is passed over like the other plain keys.
    int bar = 10;
    for (;;) {
        drawRows(bar);
        const ui::KeyPress k = ui::readKeyPress();
        if (!k.extended()) {
            if (k.ch == 13) return bar == 10;
            continue;
        }
        if (k.scan == ui::scan::kUp || k.scan == ui::scan::kDown) bar = bar == 10 ? 11 : 10;
        if (k.scan == ui::scan::kAltJ) ui::runShell();
    }
}

// Looks for a first inactive reply before asking, so the question does not appear when there is
// nothing to delete.
void purgeInactive(msgbase::MailPacket& p) {
    bool any = false;
    for (int n = 1; n <= p.info.reply_count && !any; ++n) any = isInactive(p, n);
    if (!any || !purgeWanted()) return;
    // Counts down so that a deletion cannot disturb the numbers still to be visited. With 2 and 3
    // inactive, 3 goes first and 2 keeps its number; counting up, reply 3 could slip into place 2
    // and be missed.
    for (int n = p.info.reply_count; n >= 1; --n)
        if (isInactive(p, n)) p.deleteReply(n);
}

// --- the list ------------------------------------------------------------------------

enum class ViewerEnd { StayInList, LeaveList };

// Keeps two kinds of number apart: a position is a 1-based place in the displayed order, a reply
// number is what the packet's calls take, and replyAt turns the first into the second. List and
// viewer share top_ and bar_, so paging through replies in the viewer also moves the bar of the
// list. There must be at least one reply when run is called.
class OutboundList {
public:
    explicit OutboundList(msgbase::MailPacket& p) : p_(p) {}
    void run(int start_reply);

private:
    int replies() const { return static_cast<int>(order_.size()); }
    int position() const { return top_ + bar_; }
    // Does not check its argument: the position must lie between 1 and replies(). The key handlers
    // keep to that by testing position() before they move.
    int replyAt(int position) const { return order_[static_cast<size_t>(position - 1)]; }
    void buildOrder();
    void drawFrame();
    void drawRow(int row);
    void drawRows();
    void paintBar();
    // Draws the old bar row without the bar, then moves.
    void unbar() { drawRow(bar_); }
    void listKey(const ui::KeyPress& k);

    // The viewer and its parts.
    ViewerEnd viewer();
    bool loadViewed();
    void drawViewerHeader();
    void drawViewerFields();
    void drawViewerText();
    void paintTextLine(int i, int row);
    void drawDeletedMark(bool on);
    bool nextReply();
    bool previousReply();
    void reEdit();
    void moveReply();

    msgbase::MailPacket& p_;
    // Reply numbers in display order. They are a snapshot, so a change in the number of replies
    // calls for buildOrder again, as reEdit does.
    std::vector<uint16_t> order_;
    // The number of positions above the first list row, so 0 shows the start of the list.
    int top_ = 0;
    // The bar's row within the list, counted from 1. With top_ at 4 and bar_ at 1 the bar is on
    // position 5.
    int bar_ = 1;
    // The number of text lines above the viewer's window; loadViewed sets it to 0 for each reply
    // it loads.
    int text_top_ = 0;
    OutboundColumns columns_;
};

void OutboundList::buildOrder() {
    order_ = replyOrder(p_, frame::effectivePreferences().reply_sort);
}

void OutboundList::drawFrame() {
    const int w = width();
    const int h = height();
    ui::drawWindow(1, 1, w, h, ui::colour(kSlotOutboundWindow), ui::colour(kSlotOutboundTitle), "Outbound mail");
    ui::fillRectWith(2, 3, w - 1, 3, kRule, ui::colour(kSlotOutboundWindow));
    ui::putChar(1, 3, kRuleLeft, ui::colour(kSlotOutboundWindow));
    ui::putChar(w, 3, kRuleRight, ui::colour(kSlotOutboundWindow));
    const OutboundColumns c = outboundColumns(w - 1);
    const uint8_t attr = ui::colour(kSlotOutboundHeadings);
    ui::putString(3, 2, ui::lang(kLangScanArea), attr);
    ui::putString(c.a + 4, 2, ui::lang(kLangScanFrom), attr);
    ui::putString(c.a + c.b + 5, 2, ui::lang(kLangScanTo), attr);
    ui::putString(c.a + 2 * c.b + 6, 2, ui::lang(kLangScanSubject), attr);
}

// List row `row` (1-based within the list) without the bar.
void OutboundList::drawRow(int row) {
    const int w = width();
    const int y = row + 3;
    ui::fillRect(2, y, w - 1, y, ui::colour(kSlotScanRow));
    const int pos = top_ + row;
    // A position past the end, or a reply that cannot be loaded, leaves the row blank. When the
    // load succeeds, the shared view holds this row's reply afterwards.
    if (pos < 1 || pos > replies() || !p_.loadReply(replyAt(pos))) return;
    const msgbase::ReplyView& v = msgbase::replyView();
    const OutboundColumns& c = columns_;
    ui::putString(3, y, cut(shown(v.area_tag), c.a), ui::colour(kSlotScanRow));
    ui::putString(c.a + 4, y, cut(shown(v.from), c.b), ui::colour(kSlotScanFrom));
    ui::putString(c.a + c.b + 5, y, cut(shown(v.addressee), c.b), ui::colour(kSlotScanTo));
    ui::putString(c.a + 2 * c.b + 6, y, cut(shown(v.subject), c.h), ui::colour(kSlotScanSubject));
    ui::putString(w - 7, y, outboundStatusText(v), ui::colour(kSlotOutboundStatus));
}

void OutboundList::drawRows() {
    // Fewer rows than the window holds can be left even in a long list, because run puts a
    // requested reply on the first row. The rest are cleared in the window's colour, where drawRow
    // would use that of a list row.
    const int shown_rows = std::min(listRows(), replies() - top_);
    for (int i = 1; i <= listRows(); ++i) {
        if (i <= shown_rows)
            drawRow(i);
        else
            ui::fillRect(2, i + 3, width() - 1, i + 3, ui::colour(kSlotOutboundWindow));
    }
    paintBar();
}

// Changes only the colours of the row, not its characters. The row's columns have different
// colours, so the bar is taken off by drawing the row again and has to be painted after any
// drawRow on its row.
void OutboundList::paintBar() {
    ui::setAttrRect(2, bar_ + 3, width() - 1, bar_ + 3, ui::colour(kSlotScanBar));
}

// One extended key of the list (Enter and Escape are the caller's).
void OutboundList::listKey(const ui::KeyPress& k) {
    const int rows = listRows();
    const int count = replies();
    const int last_row = std::min(rows, count - top_);
    const int w = width();
    const int h = height();
    switch (k.scan) {
        case ui::scan::kUp:
            if (position() <= 1) break;
            // The bar comes off before the scroll; otherwise its colours would be carried along to
            // the neighbouring row.
            unbar();
            if (bar_ == 1) {
                ui::scrollRectDown(2, 4, w - 1, h - 1);
                --top_;
                drawRow(1);
            } else {
                --bar_;
            }
            paintBar();
            break;
        case ui::scan::kDown:
            if (position() >= count) break;
            unbar();
            if (bar_ == rows) {
                ui::scrollRectUp(2, 4, w - 1, h - 1);
                ++top_;
                drawRow(rows);
            } else {
                ++bar_;
            }
            paintBar();
            break;
        case ui::scan::kPgUp:
            if (position() <= 1) break;
            if (bar_ == 1) {
                // The first press takes the bar to the top row, the next one turns the page. The
                // step is one less than the number of rows, 20 of 21 on 25 rows, so one reply
                // stays visible as a link between the pages.
                top_ = std::max(0, top_ - (h - 5));
                drawRows();
            } else {
                unbar();
                bar_ = 1;
                paintBar();
            }
            break;
        case ui::scan::kPgDn:
            if (position() >= count) break;
            if (bar_ == rows) {
                // The bar is on the last row here, so the limit count - bar_ puts the last reply
                // exactly under it. With 50 replies, 21 rows and top_ at 20, the step to 40 is cut
                // to 29, and 29 + 21 = 50.
                top_ = std::min(top_ + (h - 5), count - bar_);
                drawRows();
            } else {
                unbar();
                bar_ = last_row;
                paintBar();
            }
            break;
        case ui::scan::kHome:
            if (position() <= 1) break;
            top_ = 0;
            bar_ = 1;
            drawRows();
            break;
        case ui::scan::kEnd:
            if (position() >= count) break;
            if (count - top_ > rows) {
                bar_ = rows;
                top_ = count - bar_;
                drawRows();
            } else {
                unbar();
                bar_ = count - top_;
                paintBar();
            }
            break;
        case ui::scan::kDelete: {
            const int n = replyAt(position());
            // Loads the reply first, since the shared view may hold another one: drawRows leaves
            // the last row it loaded there. The key only flips the mark, and drawRow then reads
            // the reply again to show it; deleting waits for the question after the list.
            if (p_.loadReply(n))
                p_.setReplyInactive(n, !(msgbase::replyView().replyFlags & msgbase::RV_INACTIVE));
            drawRow(bar_);
            paintBar();
            break;
        }
        case ui::scan::kAltJ:
            ui::runShell();
            break;
        default:
            break;
    }
}

void OutboundList::run(int start_reply) {
    // The order must exist before start_reply is looked up in it, and columns_ before the first
    // drawRow.
    buildOrder();
    columns_ = outboundColumns(width());
    const uint8_t clock = ui::screen().clock_colour;
    ui::screen().clock_colour = ui::colour(kSlotClockInOutbound);
    drawFrame();
    bar_ = 1;
    top_ = 0;
    if (start_reply > 0) {
        auto at = std::find(order_.begin(), order_.end(), static_cast<uint16_t>(start_reply));
        // The index found is the number of replies before the wanted one, which is just what top_
        // means while bar_ is 1: index 4 gives position 5. A number that is not in the order
        // leaves the bar on the first reply.
        if (at != order_.end()) top_ = static_cast<int>(at - order_.begin());
    }
    // The reformat mode and the clock colour outlive this list, so the old values are kept and put
    // back once the loop has ended.
    const uint8_t reformat = reformatMode();
    setReformatMode(0);
    bool first_pass = true;
    ui::RedrawLayer layer([this] {
        columns_ = outboundColumns(width());
        drawFrame();
        drawRows();
    });
    for (;;) {
        drawRows();
        // A requested reply opens in the viewer at once, but only on the first pass; when the
        // viewer returns to the list, the list waits for a key like any other time.
        bool view = first_pass && start_reply > 0;
        first_pass = false;
        while (!view) {
            const ui::KeyPress k = layer.wait(ui::readKeyPress);
            if (!k.extended() && k.ch == 27) break;
            if (!k.extended() && k.ch == 13) {
                view = true;
                break;
            }
            if (k.extended()) listKey(k);
        }
        if (!view) break;
        drawRow(bar_);
        if (viewer() == ViewerEnd::LeaveList) break;
    }
    ui::screen().clock_colour = clock;
    setReformatMode(reformat);
}

// --- the viewer ------------------------------------------------------------------

bool OutboundList::loadViewed() {
    const int n = replyAt(position());
    text_top_ = 0;
    if (!p_.loadReply(n) || !p_.formatReplyText()) {
        p_.closeReplyText();
        return false;
    }
    const std::string tag = fieldText(msgbase::replyView().area_tag);
    selectAreaPreferences(tag);
    compose::loadPreferenceTables();
    return true;
}

void OutboundList::drawViewerHeader() {
    const int w = width();
    const uint8_t rule = ui::colour(kSlotHeaderRule);
    ui::fillRect(1, 1, w, 6, rule);
    ui::fillRectWith(1, 1, w, 1, kRule, rule);
    ui::fillRectWith(1, 6, w, 6, kRule, rule);
    const msgbase::ReplyView& v = msgbase::replyView();
    const std::string title = " " + fieldText(v.area_tag) + " ";
    const int n = static_cast<int>(title.size());
    // Centres the title and sets the two marks right against it. On 80 columns a 5-character tag
    // makes a title of 7 with its blanks: it starts at 38 and ends at 44, with the marks at 37 and
    // 45.
    const int col = w / 2 + 2 - n / 2 - n % 2;
    ui::putChar(col - 1, 1, 0xB4, rule);
    ui::putString(col, 1, title, ui::colour(kSlotHeaderTitle));
    ui::putChar(w / 2 + 2 + n / 2, 1, 0xC3, rule);
    const uint8_t label = ui::colour(kSlotHeaderCaption);
    ui::putString(1, 2, ui::lang(kLangViewerPosition), label);
    ui::putString(1, 3, ui::lang(kLangViewerFrom), label);
    ui::putString(1, 4, ui::lang(kLangViewerTo), label);
    // For a file attach or request only the caption changes; the row still shows the subject
    // field.
    const bool files = v.netmailAttributes & (msgbase::NA_FILE_ATTACH | msgbase::NA_FILE_REQUEST);
    ui::putString(1, 5, ui::lang(files ? kLangViewerFiles : kLangViewerSubject), label);
    ui::putString(50, 4, ui::lang(kLangViewerDate), label);
}

// The blanks are as long as the word, 7 columns, so switching the mark off wipes it without
// redrawing the rest of the header.
void OutboundList::drawDeletedMark(bool on) {
    if (on)
        ui::putString(54, 3, "Deleted", ui::colour(kSlotStatusSet));
    else
        ui::putString(54, 3, "       ", ui::colour(kSlotHeaderRule));
}

void OutboundList::drawViewerFields() {
    const int w = width();
    const msgbase::ReplyView& v = msgbase::replyView();
    // The fields' own parts of rows 2 to 5 are cleared first, so that a
    // shorter value leaves nothing of a longer one behind.
    const uint8_t rule = ui::colour(kSlotHeaderRule);
    ui::fillRect(9, 2, w, 2, rule);
    ui::fillRect(9, 3, w, 3, rule);
    ui::fillRect(9, 4, 49, 4, rule);
    ui::fillRect(9, 5, w, 5, rule);
    ui::putString(50, 4, ui::lang(kLangViewerDate), ui::colour(kSlotHeaderCaption));
    char counter[32];
    std::snprintf(counter, sizeof counter, "%u/%u", unsigned(position()), unsigned(replies()));
    ui::putString(9, 2, counter, ui::colour(kSlotHeaderPosition));
    std::string words;
    if (v.replyFlags & msgbase::RV_PRIVATE) words += "Pvt ";
    // The attribute words are shown only for netmail that is not Internet mail; for other replies
    // the bits are ignored.
    if ((v.replyFlags & msgbase::RV_NETMAIL) && !(v.replyFlags & msgbase::RV_INTERNET)) {
        const std::pair<uint16_t, const char*> attributes[] = {
            {msgbase::NA_DIRECT, "Direct "},      {msgbase::NA_CRASH, "Crash "},
            {msgbase::NA_FILE_ATTACH, "w/File "}, {msgbase::NA_KILL_SENT, "K/Sent "},
            {msgbase::NA_HOLD, "Hold "},          {msgbase::NA_IMMEDIATE, "Imm "},
            {msgbase::NA_FILE_REQUEST, "F/Req "},
        };
        for (const auto& [bit, word] : attributes)
            if (v.netmailAttributes & bit) words += word;
    }
    ui::putString(25, 2, words, ui::colour(kSlotHeaderPrivate));
    drawDeletedMark(v.replyFlags & msgbase::RV_INACTIVE);
    ui::putString(60, 4, fieldText(v.date), ui::colour(kSlotHeaderDate));
    ui::putString(9, 3, cut(shown(v.from), w - 9), ui::colour(kSlotHeaderSender));
    std::string to = shown(v.addressee);
    const int area = p_.findAreaByTag(fieldText(v.area_tag));
    // The destination address is added only in a netmail area of a network that is not the
    // Internet, and not for QWK packets. Zone 1, net 2, node 3 and point 0 give ", 1:2/3.0" after
    // the name. A tag without an area adds nothing.
    if (p_.family() != msgbase::FAMILY_QWK && area > 0) {
        const uint16_t a = p_.areaAttributes(area);
        if ((a & msgbase::AA_NETWORKED) && (a & msgbase::AA_NETMAIL) && !(a & msgbase::AA_INTERNET)) {
            char address[48];
            std::snprintf(address, sizeof address, ", %i:%i/%i.%i", v.dest_zone, v.dest_net, v.dest_node,
                          v.dest_point);
            to += address;
        }
    }
    // 40 characters from column 9 end at 48, which leaves a blank before the date caption at
    // column 50.
    ui::putString(9, 4, cut(to, 40), ui::colour(kSlotHeaderAddressee));
    ui::putString(9, 5, cut(shown(v.subject), w - 9), ui::colour(kSlotHeaderSubject));
}

void OutboundList::paintTextLine(int i, int row) {
    const int line = text_top_ + i;
    drawTextLine(p_.replyTextLine(line), row, false, p_.lines.reflowed[static_cast<size_t>(line - 1)]);
}

void OutboundList::drawViewerText() {
    const int w = width();
    const int h = height();
    // Stops at w - 1, as the scrolling does, so the last column stays free for the scroll bar.
    ui::fillRect(1, 7, w - 1, h, ui::colour(kSlotMessageText));
    const int lines = p_.lines.count;
    for (int i = 1; i <= std::min(textRows(), lines - text_top_); ++i) paintTextLine(i, i + 6);
    drawScrollBar(text_top_, lines);
}

// Moves only the position; the caller closes the old text and loads the new one. At the top row
// the list moves instead of the bar, so the bar is on a visible row when the list comes back.
bool OutboundList::previousReply() {
    if (position() <= 1) return false;
    if (bar_ == 1)
        --top_;
    else
        --bar_;
    return true;
}

bool OutboundList::nextReply() {
    if (position() >= replies()) return false;
    if (bar_ == listRows())
        ++top_;
    else
        ++bar_;
    return true;
}

// Hands the reply to the composer as an edit of an existing one: in this mode answered_number
// carries the reply's own number. The shared view must still hold the viewed reply, as recipient,
// subject and private flag are taken from it. The caller loads the reply again afterwards.
void OutboundList::reEdit() {
    p_.closeReplyText();
    const int n = replyAt(position());
    const msgbase::ReplyView& v = msgbase::replyView();
    compose::ComposeRequest r;
    r.answered_number = static_cast<uint32_t>(n);
    r.area_tag = fieldText(v.area_tag);
    r.to = shown(v.addressee);
    r.subject = shown(v.subject);
    r.is_private = v.replyFlags & msgbase::RV_PRIVATE;
    r.mode = compose::COMPOSE_REEDIT;
    r.rot13 = renderOptions().rot13;
    // Kept and put back around the composer, so that the viewer goes on with the same rot13
    // setting.
    const bool rot13 = renderOptions().rot13;
    const int count = p_.info.reply_count;
    compose::composeMessage(r);
    renderOptions().rot13 = rot13;
    // A different number of replies makes order_ stale, so it is rebuilt and the bar put on reply
    // n again, or on the first one if n is not found. With the count unchanged the order stays as
    // it is, even if the edit altered a sort key.
    if (p_.info.reply_count != count) {
        buildOrder();
        auto at = std::find(order_.begin(), order_.end(), static_cast<uint16_t>(n));
        bar_ = 1;
        top_ = at != order_.end() ? static_cast<int>(at - order_.begin()) : 0;
    }
}

// Files the reply under another area by changing the shared view and writing it back under the
// same number. Leaving the area list without a choice changes nothing.
void OutboundList::moveReply() {
    const int n = replyAt(position());
    msgbase::ReplyView& v = msgbase::replyView();
    const int current = p_.findAreaByTag(fieldText(v.area_tag));
    ui::ScreenGuard guard;
    drawAreaPickWindow(ui::lang(kLangAreaListTitle));
    AreaCursor cursor;
    if (current > 0) cursor.first = current - 1;  // the reply's area on the first row
    const int area = pickArea(nullptr, cursor);
    if (area == 0) return;
    // Read before the flags are changed, because an area without private mail clears them all, the
    // inactive mark included.
    const bool was_inactive = v.replyFlags & msgbase::RV_INACTIVE;
    const uint16_t a = p_.areaAttributes(area);
    if (a & msgbase::AA_NO_PRIVATE) v.replyFlags = 0;
    // Comes after the clearing above, so an area that takes no public mail ends up with the
    // private flag set whatever the flags were before.
    if (a & msgbase::AA_NO_PUBLIC) v.replyFlags |= msgbase::RV_PRIVATE;
    setFieldText(v.area_tag, p_.areaTag(area));
    if (!p_.rewriteReply(n)) return;
    // A moved reply is sent again: it loses its deleted mark.
    if (was_inactive) p_.setReplyInactive(n, false);
}

// Runs until the user leaves, loading a reply whenever load is set. Keys that change the reply or
// the position set load and leave the drawing to the top of the loop. The result tells run whether
// to show the list again or to end it too, which happens on going forward past the last reply.
ViewerEnd OutboundList::viewer() {
    ui::ScreenGuard guard;
    // Cleared once for the viewer and not for each reply, so a switch made with Ctrl-F3 holds
    // while the user pages on.
    renderOptions().rot13 = false;
    const int w = width();
    ViewerEnd end = ViewerEnd::StayInList;
    bool load = true;
    ui::RedrawLayer layer([this] {
        drawViewerHeader();
        drawViewerFields();
        drawViewerText();
    });
    ui::screen().clock_colour = ui::colour(kSlotClockInReader);
    for (bool done = false; !done;) {
        if (load) {
            load = false;
            // A reply without a readable text ends the viewer but not the list, since end is still
            // StayInList.
            if (!loadViewed()) {
                smallBox(9, kLangReplyTextMissing, 2);
                break;
            }
            drawViewerHeader();
            drawViewerFields();
            drawViewerText();
        }
        const int h = height();
        const int lines = p_.lines.count;
        const int rows = textRows();
        const ui::KeyPress k = layer.wait(ui::readKeyPress);
        if (!k.extended()) {
            const char c = static_cast<char>(k.ch >= 'a' && k.ch <= 'z' ? k.ch - 'a' + 'A' : k.ch);
            switch (c) {
                case 13:
                    // The text is closed before the position moves. Past the last reply load is
                    // set as well, but done ends the loop before it is looked at.
                    p_.closeReplyText();
                    if (!nextReply()) {
                        end = ViewerEnd::LeaveList;
                        done = true;
                    }
                    load = true;
                    break;
                case 'E':
                    reEdit();
                    load = true;
                    break;
                case 'M':
                    moveReply();
                    load = true;
                    break;
                case 'S':
                    saveToFile(SaveWhat::Reply, 0);
                    break;
                case 27:
                case 'L':
                case 'T':
                    done = true;
                    break;
                default:
                    break;
            }
            continue;
        }
        switch (k.scan) {
            case ui::scan::kUp:
                if (text_top_ > 0) {
                    --text_top_;
                    ui::scrollRectDown(1, 7, w - 1, h);
                    paintTextLine(1, 7);
                    drawScrollBar(text_top_, lines);
                }
                break;
            case ui::scan::kDown:
                if (text_top_ + rows < lines) {
                    ++text_top_;
                    ui::scrollRectUp(1, 7, w - 1, h);
                    paintTextLine(rows, h);
                    drawScrollBar(text_top_, lines);
                }
                break;
            case ui::scan::kPgUp:
            case ui::scan::kHome:
                if (text_top_ > 0) {
                    // Steps one line less than the window holds, so the former top line stays
                    // visible at the bottom.
                    text_top_ = k.scan == ui::scan::kHome ? 0 : std::max(0, text_top_ - (h - 7));
                    drawViewerFields();
                    drawViewerText();
                }
                break;
            case ui::scan::kPgDn:
            case ui::scan::kEnd:
                if (text_top_ + rows < lines) {
                    text_top_ = k.scan == ui::scan::kEnd ? std::max(0, lines - rows)
                                                         : std::min(text_top_ + (h - 7), lines);
                    drawViewerFields();
                    drawViewerText();
                }
                break;
            case ui::scan::kLeft:
                // The position is tried first here, so on the first reply the key does nothing and
                // the text stays open.
                if (previousReply()) {
                    p_.closeReplyText();
                    load = true;
                }
                break;
            case ui::scan::kRight:
                p_.closeReplyText();
                if (!nextReply()) {
                    end = ViewerEnd::LeaveList;
                    done = true;
                }
                load = true;
                break;
            case ui::scan::kDelete: {
                const int n = replyAt(position());
                const bool on = !(msgbase::replyView().replyFlags & msgbase::RV_INACTIVE);
                if (p_.setReplyInactive(n, on)) {
                    // The view is brought into line by hand once the store has taken the change.
                    // The next press reads the flag from the view to decide which way to switch,
                    // and a redraw takes the mark from there.
                    if (on)
                        msgbase::replyView().replyFlags |= msgbase::RV_INACTIVE;
                    else
                        msgbase::replyView().replyFlags &= static_cast<uint8_t>(~msgbase::RV_INACTIVE);
                    drawDeletedMark(on);
                }
                break;
            }
            case kScanAltT:
            case kScanAltO:
                if (k.scan == kScanAltT)
                    selectActiveInboundTable();
                else
                    selectActiveOutboundTable();
                // The header fields are converted by the inbound table, so a new choice of that
                // table has to be drawn; the outbound table has no part in them.
                if (k.scan == kScanAltT) {
                    drawViewerFields();
                    drawViewerText();
                }
                break;
            case kScanCtrlF3:
                renderOptions().rot13 = !renderOptions().rot13;
                drawViewerFields();
                drawViewerText();
                break;
            case ui::scan::kAltJ:
                ui::runShell();
                break;
            default:
                break;
        }
    }
    // Covers the ways out that leave the text open, such as Escape. On the others the text has
    // been closed already and is closed a second time here.
    p_.closeReplyText();
    ui::screen().clock_colour = ui::colour(kSlotClockInOutbound);
    return end;
}

// The list from the reader screen, which goes on with its own area's
// preferences and tables.
void listFromReader(int start_reply) {
    // Taken before the list runs, because viewing a reply selects the preferences and tables of
    // that reply's area.
    const ReaderPlace place = readerPlace();
    outboundMailList(start_reply);
    // The packet is asked for again after the list, and the area checked against its count, before
    // the reader's area is selected once more.
    msgbase::MailPacket* p = msgbase::openedPacket();
    if (p && place.area >= 1 && place.area <= p->info.area_count) {
        p->selectArea(p->areaRecord(place.area));
        selectAreaTables(place.area);
    }
}

}  // namespace

// Divides the width among the columns: h for the subject, a for the area, b each for sender and
// addressee. For 80 columns h = 67 / 2 = 33, a = 8 + 1 = 9 and b = 24 / 2 = 12. The columns then
// start at 3, 13, 26 and 39, the subject ends at 71, and the status takes 73 to 78.
OutboundColumns outboundColumns(int width) {
    OutboundColumns c;
    c.h = (width - 14 + 1) / 2;
    c.a = c.h / 4 + c.h % 4;
    c.b = (c.h - c.a) / 2;
    return c;
}

// Returns the reply numbers from 1 up, sorted by addressee (1), area tag (2) or subject (3); any
// other value keeps the packet's order. The sort is stable, so replies with equal keys keep that
// order among themselves. Sorting leaves some compared reply in the shared view.
std::vector<uint16_t> replyOrder(msgbase::MailPacket& packet, uint8_t sort) {
    std::vector<uint16_t> order(packet.info.reply_count);
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint16_t>(i + 1);
    if (sort < 1 || sort > 3) return order;
    // Each comparison reads both replies from the store.
    std::stable_sort(order.begin(), order.end(), [&](uint16_t x, uint16_t y) {
        const std::string kx = sortKey(packet, x, sort);
        const std::string ky = sortKey(packet, y, sort);
        return std::lexicographical_compare(kx.begin(), kx.end(), ky.begin(), ky.end(), [](char l, char r) {
            // Compared as unsigned, since char may be signed: byte 0x8E would then count as -114
            // and come before the letters instead of after them.
            return static_cast<unsigned char>(l) < static_cast<unsigned char>(r);
        });
    });
    return order;
}

// Each result is 6 characters long, which fits the list's status column and overwrites the former
// one completely. The inactive mark goes before the private one, so a private reply marked for
// deletion shows only "Delete".
std::string outboundStatusText(const msgbase::ReplyView& view) {
    if (view.replyFlags & msgbase::RV_INACTIVE) return "Delete";
    if (view.replyFlags & msgbase::RV_PRIVATE) return std::string(1, char(kPrivateMark)) + std::string(5, char(kDot));
    return std::string(6, char(kDot));
}

void outboundMailList(int start_reply) {
    // Comes before the list is built, because buildOrder takes the sort order from the preferences
    // in force.
    selectPacketPreferences();
    compose::loadPreferenceTables();
    msgbase::MailPacket* p = msgbase::openedPacket();
    if (!p || !replyPacketSettled()) return;
    if (p->info.reply_count == 0) {
        smallBox(10, kLangNoReplies, 2);
        return;
    }
    {
        // The block ends the list and its screen guard before the purge question is drawn. It also
        // drops the list's reply numbers before any deletion can make them stale.
        ui::ScreenGuard guard;
        OutboundList list(*p);
        list.run(start_reply);
    }
    purgeInactive(*p);
}

// Opens the viewer on the first reply that answers the reader's current message. Returns false
// when there is none, or when no packet or valid area is open, and then shows no list.
bool showOwnReply() {
    msgbase::MailPacket* p = msgbase::openedPacket();
    const ReaderPlace place = readerPlace();
    if (!p || place.area < 1 || place.area > p->info.area_count) return false;
    if (!replyPacketSettled()) return false;
    const std::string tag = p->areaTag(place.area);
    const uint32_t number = msgbase::currentHeader().number;
    for (int n = 1; n <= p->info.reply_count; ++n) {
        if (!p->loadReply(n)) continue;
        const msgbase::ReplyView& v = msgbase::replyView();
        // Both must match, since the same message number can occur in another area. The tags are
        // compared as stored, without conversion for the screen.
        if (v.reply_to == number && fieldText(v.area_tag) == tag) {
            listFromReader(n);
            return true;
        }
    }
    return false;
}

// Start reply 0 stands for none: the list opens with the bar on the first reply and no viewer.
void outboundMailFromReader() { listFromReader(0); }

}  // namespace quillon::reader
