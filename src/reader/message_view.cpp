/*
 * Shows one message at a time on the full screen and runs the key loop around it. runMessageView
 * loads the key bindings and starts MessageView::run, where arriveAt moves the list to a message
 * and show loads, formats and draws it. Each key then becomes a command that scrolls, moves on,
 * flips a status bit or calls a hook. Most hooks are followed by another show that keeps the
 * scroll place, because they may have changed the loaded message or the screen. The translation
 * tables, render options, reader place and search state are shared with the code behind the hooks.
 */
#include "reader/message_view.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "compose/translation_tables.h"
#include "frame/config_record.h"
#include "frame/preferences.h"
#include "msgbase/open_packet.h"
#include "msgbase/status_file.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"
#include "reader/packet_settings.h"
#include "reader/reader_hooks.h"
#include "reader/reader_names.h"
#include "reader/reader_search.h"
#include "reader/text_painter.h"
#include "reader/text_renderer.h"
#include "ui/dialogs.h"
#include "ui/line_editor.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::reader {

namespace {

using frame::ReaderCommand;

constexpr uint8_t kRule = 0xC4;
constexpr uint8_t kRuleLeft = 0xB4;   // ┤
constexpr uint8_t kRuleRight = 0xC3;  // ├
constexpr uint8_t kTrack = 0xB0;      // ░
constexpr uint8_t kThumb = 0xDB;      // █

// Set by show for the message on screen and read through currentOriginPoint when a reply request
// is filled in.
uint16_t g_origin_point = 0;

int width() { return ui::screen().screen_width(); }
// The columns a reflowed text line may use on this screen.
uint8_t screenTextWidth() {
    return msgbase::computeTextWidth(width(), frame::config().left_margin, frame::config().right_margin);
}
int height() { return ui::screen().screen_height(); }
// The header takes rows 1 to 6 and the text the rest: 25 rows leave 19 for text. The floor of 1
// keeps the scroll arithmetic valid on a tiny screen.
int textRows() { return std::max(1, height() - 6); }

std::string cut(std::string text, int w) {
    // Callers pass last_col - col + 1, which drops to zero or below when the field has no room;
    // the result is then an empty string.
    if (w <= 0) return {};
    if (static_cast<int>(text.size()) > w) text.resize(w);
    return text;
}

// Text cut to the columns left on the row from col on.
void putClipped(int col, int row, const std::string& text, uint8_t attr, int last_col) {
    if (col > last_col) return;
    ui::putString(col, row, cut(text, last_col - col + 1), attr);
}

// A field with its search hits in the hit colour.
void putHighlighted(int col, int row, const std::string& text, uint8_t attr, int last_col,
                    bool highlight, char field) {
    std::string shown = cut(text, last_col - col + 1);
    ui::putString(col, row, shown, attr);
    if (!highlight) return;
    uint8_t hit = ui::colour(kSlotSearchHit);
    // The search runs over the whole text and not the cut one, so a word that crosses the right
    // edge still has its visible part coloured.
    std::vector<bool> hits = searchHits(text, activeSearchWords(), field);
    for (size_t i = 0; i < hits.size() && i < shown.size(); ++i)
        if (hits[i]) ui::setAttr(col + static_cast<int>(i), row, hit);
}

int valueColumn() {
    size_t longest = 0;
    for (int n : {kLangMessageCaption, kLangFromCaption, kLangToCaption, kLangSubjectCaption})
        longest = std::max(longest, ui::lang(n).size());
    // Captions start at column 1 and one blank follows the longest. If that one has 9 characters,
    // the values start at column 11.
    return static_cast<int>(longest) + 2;
}

// The words of one header row in the set or clear colour; the column of the
// first.
int putWords(int row, uint16_t status, int set_slot, int clear_slot) {
    int start = 0;
    for (const HeaderWord& w : headerWords()) {
        if (w.row != row) continue;
        // 0 stands for no word seen yet. The first match is the leftmost because headerWords lists
        // each row from left to right; callers end their value two columns before it, which leaves
        // one blank.
        if (start == 0) start = w.col;
        ui::putString(w.col, row, w.text, ui::colour((status & w.bit) ? set_slot : clear_slot));
    }
    return start;
}

}  // namespace

uint16_t currentOriginPoint() { return g_origin_point; }

std::vector<HeaderWord> headerWords() {
    const std::pair<const char*, uint16_t> rows[2][4] = {
        {{"Read", msgbase::ST_READ}, {"Replied", msgbase::ST_REPLIED}, {"Saved", msgbase::ST_SAVED},
         {"Printed", msgbase::ST_PRINTED}},
        {{"Reply", msgbase::ST_MARK_REPLY}, {"Save", msgbase::ST_MARK_SAVE}, {"Print", msgbase::ST_MARK_PRINT},
         {"Del", msgbase::ST_MARK_DELETE}},
    };
    // Right-aligned: each row's words, a blank after each, end at the last
    // column.
    std::vector<HeaderWord> words;
    for (int r = 0; r < 2; ++r) {
        int total = 0;
        for (const auto& w : rows[r]) total += static_cast<int>(std::string(w.first).size()) + 1;
        // The last word's blank falls beyond the screen edge. For the first row at width 80 the
        // total is 27, so "Read" starts at 55 and "Printed" ends at 80.
        int col = width() - total + 2;
        for (const auto& w : rows[r]) {
            // The first set of words goes on header row 2 beside the counter, the second on row 4
            // beside the addressee.
            words.push_back({w.first, r == 0 ? 2 : 4, col, w.second});
            col += static_cast<int>(std::string(w.first).size()) + 1;
        }
    }
    return words;
}

void drawMessageHeader(const msgbase::MessageHeader& header, const HeaderInfo& info,
                       uint8_t family) {
    const int w = width();
    uint8_t rule = ui::colour(kSlotHeaderRule);
    uint8_t title = ui::colour(kSlotHeaderTitle);
    uint8_t caption = ui::colour(kSlotHeaderCaption);

    // Row 1: the rule with the area caption.
    ui::fillRectWith(1, 1, w, 1, kRule, rule);
    if (!info.caption.empty()) {
        // The two corner characters and two blanks add 4 to the caption, so a caption cut to w - 6
        // leaves at least one column of rule on either side.
        std::string text = std::string(1, static_cast<char>(kRuleLeft)) + " " +
                           cut(info.caption, w - 6) + " " +
                           std::string(1, static_cast<char>(kRuleRight));
        ui::putString(ui::centredColumn(static_cast<int>(text.size())), 1, text, title);
    }

    // Rows 2 to 5: captions and values.
    ui::fillRect(1, 2, w, 5, caption);
    ui::putString(1, 2, ui::lang(kLangMessageCaption), caption);
    ui::putString(1, 3, ui::lang(kLangFromCaption), caption);
    ui::putString(1, 4, ui::lang(kLangToCaption), caption);
    ui::putString(1, 5, ui::lang(kLangSubjectCaption), caption);
    const int vc = valueColumn();

    uint16_t st = info.status;
    // The words are drawn first because their starting column limits the counter and the private
    // mark on the same row.
    int status_col = putWords(2, st, kSlotStatusSet, kSlotStatusClear);
    char counter[64];
    std::snprintf(counter, sizeof counter, "%i/%i  #%lu", info.position, info.count,
                  static_cast<unsigned long>(header.number));
    putClipped(vc, 2, counter, ui::colour(kSlotHeaderPosition), status_col - 2);
    if (header.is_private) {
        // Two blanks separate the mark from the counter: with values from column 11, "12/340
        // #5017" takes 13 columns and "Pvt" starts at 26.
        int col = vc + static_cast<int>(std::string(counter).size()) + 2;
        putClipped(col, 2, "Pvt", ui::colour(kSlotHeaderPrivate), status_col - 2);
    }

    std::string date = quillon::fieldText(header.date);
    // The date ends at the last column: 17 characters at width 80 start at 64, and the sender may
    // then run up to 62.
    int date_col = w - static_cast<int>(date.size()) + 1;
    ui::putString(date_col, 3, date, ui::colour(kSlotHeaderDate));
    // The suffix is joined to the name before cutting and highlighting, so it shares the name's
    // colour and is the first part lost on a narrow screen.
    std::string from = shownName(quillon::fieldText(header.from), family) + info.netmail_suffix;
    putHighlighted(vc, 3, from, ui::colour(kSlotHeaderSender), date_col - 2, info.highlight, 'F');

    int mark_col = putWords(4, st, kSlotMarkSet, kSlotMarkClear);
    std::string to = shownName(quillon::fieldText(header.to), family);
    putHighlighted(vc, 4, to, ui::colour(kSlotHeaderAddressee), mark_col - 2, info.highlight, 'T');

    std::string subject = quillon::fieldText(header.subject);
    // The translation works on a local copy, so drawing the same header again does not translate
    // the subject twice.
    compose::translateString(subject, compose::inboundTable());
    putHighlighted(vc, 5, subject, ui::colour(kSlotHeaderSubject), w, info.highlight, 'S');

    // Row 6: the rule with the thread links and the line count.
    ui::fillRectWith(1, 6, w, 6, kRule, rule);
    // The second link follows the first, or takes its place at column 3 when the first is not
    // drawn. A position of 0 draws nothing.
    int col = 3;
    char buf[120];
    if (info.replies_to_pos > 0) {
        std::snprintf(buf, sizeof buf, " %s%i ", ui::lang(kLangRepliesTo).c_str(), info.replies_to_pos);
        ui::putString(col, 6, buf, title);
        col += static_cast<int>(std::string(buf).size()) + 1;
    }
    if (info.replied_by_pos > 0) {
        std::snprintf(buf, sizeof buf, " %s%i ", ui::lang(kLangRepliedBy).c_str(), info.replied_by_pos);
        ui::putString(col, 6, buf, title);
    }
    std::snprintf(buf, sizeof buf, "[%s%4i]", ui::lang(kLangLineCount).c_str(), info.line_count);
    std::string lines = buf;
    ui::putString(w - static_cast<int>(lines.size()) - 1, 6, lines, caption);
}

void drawScrollBar(int first_line, int line_count) {
    const int w = width();
    const int h = height();
    const int rows = textRows();
    bool on = (frame::config().display_flags & frame::DF_SCROLL_BAR) != 0;
    uint8_t attr = ui::colour(kSlotMessageText);
    // The column is blanked and not just skipped, so the bar of a longer message does not stay
    // behind. Below 8 rows there is no room for a track.
    if (!on || line_count <= rows || h < 8) {
        ui::fillRect(w, 7, w, h, attr);
        return;
    }
    int track = h - 7;  // rows 8 .. h
    // The thumb takes the share of the text that is visible, at least one row. With 25 rows and
    // 100 lines the track is 18 and the thumb 17 * 19 / 100 = 3.
    int len = std::max(1, (h - 8) * rows / line_count);
    len = std::min(len, track);
    int span = std::max(1, line_count - rows);
    // The scroll range is mapped to the rows the thumb can move. In that example line offset 40
    // gives 40 * 15 / 81 = 7, and the last offset 81 gives 15, which puts the thumb's end on the
    // bottom row.
    int offset = std::clamp(first_line, 0, span) * (track - len) / span;
    ui::putChar(w, 7, ' ', attr);
    for (int i = 0; i < track; ++i) {
        bool thumb = i >= offset && i < offset + len;
        ui::putChar(w, 8 + i, thumb ? kThumb : kTrack, attr);
    }
}

// --- the view ----------------------------------------------------------------

namespace {

// The two failures end the view differently: a message that cannot be formatted leads to an error
// box and the title scan, an unreadable one leaves the view without a box.
enum class Shown { Ok, FormatFailed, Unreadable };

// Holds what belongs to the message on screen between two key presses. The list, the run state and
// the packet are references owned elsewhere and must outlive the view; the key table is its own.
class MessageView {
public:
    MessageView(ReaderList& list, ReaderRun& run, KeyTable keys)
        : list_(list), run_(run), packet_(list.packet()), keys_(std::move(keys)) {}

    ViewResult run();

private:
    // With arrive the text starts at the top, a personal message may beep and the message is
    // marked read. Without select_table both translation tables stay as they were before the load.
    Shown show(bool arrive, bool select_table = true);
    void drawAll();
    void drawText();
    HeaderInfo headerInfo();
    bool netmailArea();
    void selectInbound();
    // Hit colours are used only while a search is active, and only on messages it did not exclude.
    bool isHit() const {
        return readerSearch().active && (list_.status() & msgbase::ST_SEARCH_EXCLUDED) == 0;
    }
    // The next shown position from pos in direction dir; 0 past the end.
    int step(int pos, int dir);
    void toggle(uint16_t bits);
    void jumpBox();
    void endSearch();
    // Moves to pos and shows it as a new message; false when the reader
    // must stop (see result_).
    bool arriveAt(int pos);

    ReaderList& list_;
    ReaderRun& run_;
    msgbase::MailPacket& packet_;
    KeyTable keys_;
    msgbase::MessageHeader header_{};
    int first_line_ = 0;
    // List positions of the linked messages, looked up once in show and used by both the header
    // and the thread commands; 0 means there is nowhere to go.
    int replies_to_pos_ = 0;
    int replied_by_pos_ = 0;
    std::string netmail_suffix_;
    // Meaningful only after arriveAt returned false.
    ViewResult result_ = ViewResult::Leave;
};

bool MessageView::netmailArea() {
    // A gathered list can hold messages of several areas, so the area comes from the current entry
    // and not from the list.
    int area = list_.gathered() ? list_.currentEntry().area : list_.area();
    if (area < 1) return false;
    uint16_t a = packet_.areaAttributes(area);
    return (a & msgbase::AA_NETWORKED) && (a & msgbase::AA_NETMAIL) && !(a & msgbase::AA_INTERNET);
}

void MessageView::selectInbound() {
    // This runs after formatText, because lines.utf8 has to describe the new message. A named
    // character set other than UTF-8 selects the table of that name; an empty name falls back to
    // the preferences.
    const std::string& charset = packet_.facts.charset;
    // A text read as UTF-8 is code page 437 already; one that only claims
    // UTF-8 is read through the table of the preferences.
    if (packet_.lines.utf8)
        compose::inboundTable() = compose::identityTable();
    else if (!charset.empty() && !msgbase::charsetIsUtf8(charset))
        compose::loadTable(compose::TABLE_INBOUND, compose::inboundTable(), charset);
    else
        compose::loadTable(compose::TABLE_INBOUND, compose::inboundTable(),
                           quillon::fieldText(frame::effectivePreferences().inbound_table));
}

Shown MessageView::show(bool arrive, bool select_table) {
    int pos = list_.position();
    // Loading an entry of a gathered list loads its area's tables; a redraw
    // after the user chose a table keeps the choice.
    const compose::TranslationTable inbound = compose::inboundTable();
    const compose::TranslationTable outbound = compose::outboundTable();
    // Nothing has been drawn at this point, so after a failed load the old screen is still up.
    if (!list_.load(pos)) return Shown::Unreadable;
    if (!select_table) {
        compose::inboundTable() = inbound;
        compose::outboundTable() = outbound;
    }
    if (!packet_.formatText()) return Shown::FormatFailed;
    // A copy, so that decoding UTF-8 fields changes what this view draws and leaves the packet's
    // current header as loaded.
    header_ = msgbase::currentHeader();
    if (packet_.lines.utf8) decodeUtf8Fields(header_);
    // The table must be in place before the header is drawn, since the subject is translated while
    // drawing.
    if (select_table) selectInbound();

    replies_to_pos_ = list_.positionOfNumber(header_.reply_to);
    replied_by_pos_ = list_.positionOfNumber(header_.reply_at);
    // The point is needed for the suffix below as well as for replies, so it is set for every
    // message and not only for Blue Wave netmail.
    g_origin_point = netmailPoint(packet_.facts);
    netmail_suffix_.clear();
    if (packet_.family() == msgbase::FAMILY_BLUEWAVE && netmailArea()) {
        char buf[48];
        // Zone 1, net 2, node 3 and point 4 give ", 1:2/3.4".
        std::snprintf(buf, sizeof buf, ", %i:%i/%i.%i", header_.orig_zone, header_.orig_net,
                      header_.orig_node, g_origin_point);
        netmail_suffix_ = buf;
    }
    if (arrive) first_line_ = 0;
    int rows = textRows();
    int count = packet_.lines.count;
    // A reload can shorten the text, for example when hidden lines are switched off. With 50 lines
    // and 19 rows the offset may not pass 31.
    first_line_ = std::clamp(first_line_, 0, std::max(0, count - rows));
    if (count <= rows) first_line_ = 0;
    // The header shows the status the message had when it was reached: it
    // is marked read only after the header is drawn.
    drawMessageHeader(header_, headerInfo(), packet_.family());
    if (arrive) {
        if ((list_.status() & msgbase::ST_PERSONAL) &&
            frame::prefYes(frame::effectivePreferences().read_flags, frame::RF_BEEP_PERSONAL))
            ui::callHook(readerHooks().beep);
        // toggleStatus flips the bit, so it is called only for an unread message; otherwise
        // opening a message a second time would make it unread.
        if (!(list_.status() & msgbase::ST_READ)) list_.toggleStatus(msgbase::ST_READ);
    }
    drawText();
    return Shown::Ok;
}

HeaderInfo MessageView::headerInfo() {
    HeaderInfo info;
    info.position = list_.position();
    info.count = list_.count();
    // The status is fetched again for each drawing, which is how a toggled mark reaches the
    // header.
    info.status = list_.status();
    info.line_count = packet_.lines.count;
    info.replies_to_pos = replies_to_pos_;
    info.replied_by_pos = replied_by_pos_;
    info.caption = list_.caption();
    info.netmail_suffix = netmail_suffix_;
    info.highlight = isHit();
    return info;
}

void MessageView::drawText() {
    int rows = textRows();
    int count = packet_.lines.count;
    bool hit = isHit();
    for (int i = 0; i < rows; ++i) {
        int line = first_line_ + i + 1;
        int row = 7 + i;
        if (line <= count)
            drawTextLine(packet_.textLine(line), row, hit,
                         packet_.lines.reflowed[static_cast<size_t>(line - 1)]);
        else
            ui::fillRect(1, row, width(), row, ui::colour(kSlotMessageText));
    }
    drawScrollBar(first_line_, count);
}

void MessageView::drawAll() {
    drawMessageHeader(header_, headerInfo(), packet_.family());
    drawText();
}

int MessageView::step(int pos, int dir) {
    // The message at pos itself is not tested. If a search excluded 4 and 5, stepping forward from
    // 3 gives 6; without a search it gives 4.
    for (int p = pos + dir; p >= 1 && p <= list_.count(); p += dir) {
        if (!readerSearch().active) return p;
        if (!(list_.statusAt(p) & msgbase::ST_SEARCH_EXCLUDED)) return p;
    }
    return 0;
}

void MessageView::toggle(uint16_t bits) {
    list_.toggleStatus(bits);
    // The status bits appear only in the header, so the text is not drawn again.
    drawMessageHeader(header_, headerInfo(), packet_.family());
}

bool MessageView::arriveAt(int pos) {
    // show takes its position from the list, so the move has to come first. The list stays at the
    // new position even if showing it fails.
    list_.moveTo(pos);
    switch (show(true)) {
        case Shown::Ok:
            return true;
        case Shown::FormatFailed: {
            ui::MessageBox box;
            box.lines = {ui::lang(kLangFormatFailed)};
            ui::informBox(box);
            result_ = ViewResult::TitleScan;
            return false;
        }
        case Shown::Unreadable:
            result_ = ViewResult::Leave;
            return false;
    }
    return false;
}

void MessageView::endSearch() {
    // Only the list and the search state are reset here. Nothing of the message is drawn, so the
    // caller has to arrive at the restored position afterwards.
    list_.clearExclusions();
    readerSearch().active = false;
    list_.moveTo(run_.position_before_search);
    ui::MessageBox box;
    box.lines = {ui::lang(kLangSearchEnded)};
    ui::noticeBox(box, 3);
}

void MessageView::jumpBox() {
    const int w = width();
    int x1 = w / 2 - 15;
    int x2 = w / 2 + 15;
    int y = std::max(2, height() / 2 - 1);
    ui::ScreenGuard guard;
    ui::drawWindow(x1, y, x2, y + 2, ui::colour(kSlotDialogBody), ui::colour(kSlotDialogTitle));
    std::string prompt = ui::lang(kLangJumpPrompt);
    ui::putString(x1 + 2, y + 1, prompt, ui::colour(kSlotDialogText));
    // The field starts one blank after the prompt, or right at the margin when the language file
    // has no prompt. At width 80 a 10-character prompt puts it at column 38.
    int field = x1 + 2 + static_cast<int>(prompt.size()) + (prompt.empty() ? 0 : 1);
    std::string text;
    int rc = ui::editField(field, y + 1, 5, 5, text, ui::EF_DIGITS | ui::EF_NO_MARKS,
                           ui::colour(kSlotDialogText), ui::colour(kSlotDialogText), ui::colour(kSlotDialogText));
    // The screen is put back before the result is judged, so the box disappears for a cancelled
    // entry as well.
    guard.restore();
    if (rc != ui::EDIT_DONE || text.empty()) return;
    long target = std::strtol(text.c_str(), nullptr, 10);
    // Only the list moves; run compares the position with the old one and shows the message. A
    // number of 0 or above the count leaves the position alone.
    if (target >= 1 && target <= list_.count()) list_.moveTo(static_cast<int>(target));
}

ViewResult MessageView::run() {
    // ROT13 is not carried over: each start of the view shows the text as stored.
    renderOptions().rot13 = false;
    if (!arriveAt(list_.position())) return result_;
    // Drawn again at a new size, over the reader's saved screen.
    ui::RedrawLayer layer([this] {
        // A new width gives the text new lines.
        const uint8_t text_width = screenTextWidth();
        // Formatting is repeated only when the width changed; a change of height alone just needs
        // a new scroll limit and a redraw.
        if (text_width != packet_.info.text_width) {
            packet_.info.text_width = text_width;
            packet_.formatText();
        }
        // The difference is negative when the whole text fits, so the outer maximum brings the
        // offset back to 0.
        first_line_ = std::max(0, std::min(first_line_, packet_.lines.count - textRows()));
        drawAll();
    });
    for (;;) {
        ui::KeyPress key = layer.wait(ui::readKeyPress);
        // One row less than the text area, so a line of the old page stays visible: 18 of 19 rows
        // on a 25-row screen.
        const int page = std::max(1, height() - 7);
        ReaderCommand cmd = keys_.command(key);
        // Alt-J opens the shell only when the key table has no command for it, so a binding of the
        // user's comes first.
        if (cmd == ReaderCommand::None && key.extended() && key.scan == ui::scan::kAltJ)
            cmd = ReaderCommand::DosShell;
        // Sizes and position are taken anew for each key, since a resize, a reload or a move may
        // have changed them since the last one.
        int rows = textRows();
        int count = packet_.lines.count;
        int pos = list_.position();
        // This must precede the command: the hooks get no message from the view and the reply
        // commands look up their area and message here.
        readerPlace() = list_.gathered() ? ReaderPlace{list_.currentEntry().area, list_.currentEntry().message}
                                         : ReaderPlace{list_.area(), list_.messageAt(pos)};
        Shown redo = Shown::Ok;
        bool reload = false;      // load and format again, keep the place
        bool keep_table = false;  // ... without choosing the inbound table
        bool leave = false;
        // Running past either end of the list is treated like quitting further down, except that
        // it does not lead to the title scan.
        bool end_reached = false;
        switch (cmd) {
            case ReaderCommand::LineUp:
                if (first_line_ > 0) {
                    --first_line_;
                    drawText();
                }
                break;
            case ReaderCommand::LineDown:
                if (first_line_ + rows < count) {
                    ++first_line_;
                    drawText();
                }
                break;
            case ReaderCommand::PageUp:
                first_line_ = std::max(0, first_line_ - page);
                drawText();
                break;
            case ReaderCommand::PageDown:
                if (first_line_ + rows < count) {
                    // The last page stays full: from offset 25 with 50 lines and 19 rows, 25 + 18
                    // is held at 31.
                    first_line_ = std::min(first_line_ + page, count - rows);
                    drawText();
                }
                break;
            case ReaderCommand::TextStart:
                first_line_ = 0;
                drawText();
                break;
            case ReaderCommand::TextEnd:
                first_line_ = std::max(0, count - rows);
                drawText();
                break;
            case ReaderCommand::NextMessage:
            case ReaderCommand::PreviousMessage: {
                int p = step(pos, cmd == ReaderCommand::NextMessage ? 1 : -1);
                if (p == 0)
                    end_reached = true;
                else if (!arriveAt(p))
                    return result_;
                break;
            }
            case ReaderCommand::NextInThread:
            case ReaderCommand::PreviousInThread: {
                // A position of 0 means no linked message in this list, and the key then does
                // nothing.
                int p = cmd == ReaderCommand::NextInThread ? replied_by_pos_ : replies_to_pos_;
                if (p > 0 && !arriveAt(p)) return result_;
                break;
            }
            case ReaderCommand::NextGroup:
            case ReaderCommand::PreviousGroup: {
                int p = cmd == ReaderCommand::NextGroup ? list_.nextGroup(pos) : list_.previousGroup(pos);
                // An unchanged position means there is no further group in that direction; the
                // message is not shown again.
                if (p != pos && !arriveAt(p)) return result_;
                break;
            }
            case ReaderCommand::FirstMessage:
            case ReaderCommand::LastMessage: {
                int p = cmd == ReaderCommand::FirstMessage ? 1 : list_.count();
                if (p != pos && !arriveAt(p)) return result_;
                break;
            }
            case ReaderCommand::JumpToMessage:
                jumpBox();
                // jumpBox reports only through the list position. Entering the current number
                // counts as no move and just redraws, which keeps the scroll place.
                if (list_.position() != pos) {
                    if (!arriveAt(list_.position())) return result_;
                } else {
                    drawAll();
                }
                break;
            case ReaderCommand::Quit:
                leave = true;
                break;
            case ReaderCommand::ReplyToSender:
                ui::callHook(readerHooks().reply_to_sender);
                // The reply commands can translate the loaded subject in place and draw over the
                // screen, so the message is loaded and drawn again whatever the outcome.
                reload = true;
                break;
            case ReaderCommand::ReplyInOtherArea:
                ui::callHook(readerHooks().reply_in_other_area, false);
                reload = true;
                break;
            case ReaderCommand::NetmailReply:
                ui::callHook(readerHooks().netmail_reply);
                reload = true;
                break;
            case ReaderCommand::ReplyToAddressee:
                ui::callHook(readerHooks().reply_to_addressee);
                reload = true;
                break;
            case ReaderCommand::ReplyToAddresseeInOtherArea:
                ui::callHook(readerHooks().reply_in_other_area, true);
                reload = true;
                break;
            case ReaderCommand::NewMessageInArea: {
                int area = list_.gathered() ? list_.currentEntry().area : list_.area();
                ui::callHook(readerHooks().new_message_in_area, area);
                reload = true;
                break;
            }
            case ReaderCommand::NewMessageInChosenArea:
                ui::callHook(readerHooks().new_message_in_chosen_area);
                reload = true;
                break;
            case ReaderCommand::ForwardMessage:
                ui::callHook(readerHooks().forward_message);
                reload = true;
                break;
            case ReaderCommand::SelectInboundTable:
            case ReaderCommand::SelectOutboundTable:
                if (cmd == ReaderCommand::SelectInboundTable)
                    ui::callHook(readerHooks().select_inbound_table);
                else
                    ui::callHook(readerHooks().select_outbound_table);
                reload = true;
                // A normal reload would choose the inbound table by the message's character set
                // and discard the user's choice.
                keep_table = true;
                break;
            case ReaderCommand::SaveToFile:
                ui::callHook(readerHooks().save_to_file);
                reload = true;
                break;
            case ReaderCommand::TitleScan:
                // This returns at once, so an active search stays active, unlike on Quit.
                return ViewResult::TitleScan;
            case ReaderCommand::StealTagline:
            case ReaderCommand::StealAndEditTagline:
                ui::callHook(readerHooks().adopt_tagline, cmd == ReaderCommand::StealAndEditTagline);
                reload = true;
                break;
            case ReaderCommand::ToggleHiddenLines:
                renderOptions().show_kludges = !renderOptions().show_kludges;
                reload = true;
                break;
            case ReaderCommand::ZipToReply:
                // When no reply was shown, or no hook is set, the screen is unchanged and needs no
                // reload.
                if (ui::askHook(readerHooks().show_own_reply, false)) reload = true;
                break;
            case ReaderCommand::OutboundMail:
                ui::callHook(readerHooks().outbound_mail);
                reload = true;
                break;
            case ReaderCommand::ViewAnsi: {
                std::string dir = quillon::fieldText(frame::config().work_dir);
                if (dir.empty()) dir = ".";
                // The text goes into a temporary file in the work directory, or in the current one
                // when none is set. An empty path means nothing was extracted, so there is nothing
                // to view or delete.
                std::string path = packet_.extractText(dir);
                if (!path.empty()) {
                    ui::callHook(readerHooks().view_ansi_file, path);
                    platform::deleteFile(path);
                }
                reload = true;
                keep_table = true;
                break;
            }
            case ReaderCommand::AdoptToAddressBook:
                ui::callHook(readerHooks().address_book);
                reload = true;
                break;
            case ReaderCommand::ToggleReplyMark:
                toggle(msgbase::ST_MARK_REPLY);
                break;
            case ReaderCommand::ToggleSaveMark:
                toggle(msgbase::ST_MARK_SAVE);
                break;
            case ReaderCommand::TogglePrintMark:
                toggle(msgbase::ST_MARK_PRINT);
                break;
            case ReaderCommand::ToggleDeleteMark: {
                toggle(msgbase::ST_MARK_DELETE);
                // After the mark the view moves on to the next message. On the last one this
                // counts as reaching the end, as it does for the next-message key.
                int p = step(pos, 1);
                if (p == 0)
                    end_reached = true;
                else if (!arriveAt(p))
                    return result_;
                break;
            }
            case ReaderCommand::ToggleRead:
                toggle(msgbase::ST_READ);
                break;
            case ReaderCommand::ToggleReplied:
                toggle(msgbase::ST_REPLIED);
                break;
            case ReaderCommand::ToggleSaved:
                toggle(msgbase::ST_SAVED);
                break;
            case ReaderCommand::TogglePrinted:
                toggle(msgbase::ST_PRINTED);
                break;
            case ReaderCommand::DosShell:
                ui::runShell();
                // The loaded message and its lines are still in place, so drawing alone is enough
                // after the shell.
                drawAll();
                break;
            case ReaderCommand::SetupScreens:
                ui::callHook(readerHooks().setup_screens);
                // The setup screens may have changed margins, preferences and tables. All three
                // are taken over before the reload formats the text and picks the inbound table.
                packet_.info.text_width = screenTextWidth();
                notePreferencesInUse();
                compose::loadPreferenceTables();
                reload = true;
                break;
            case ReaderCommand::ToggleRot13:
                renderOptions().rot13 = !renderOptions().rot13;
                // Only the text is drawn again, without new formatting: the switch takes effect
                // while lines are painted.
                drawText();
                break;
            case ReaderCommand::KeywordSearch: {
                // Read before the hook runs, because the starting place is recorded only for the
                // first of several searches in a row.
                bool was_active = readerSearch().active;
                bool found = ui::askHook(readerHooks().search_filter, false, list_.messageAt(pos), list_.gathered());
                if (found) {
                    // A search over an active one keeps the place from
                    // before the first.
                    if (!was_active) run_.position_before_search = pos;
                    // This must be set before step is called below, since step skips excluded
                    // messages only during an active search.
                    readerSearch().active = true;
                    int first = 1;
                    // step does not test its starting position, so message 1 is checked
                    // separately. If no message is left at all, the view falls back to 1.
                    if (list_.statusAt(1) & msgbase::ST_SEARCH_EXCLUDED) first = step(1, 1);
                    if (first == 0) first = 1;
                    if (!arriveAt(first)) return result_;
                } else {
                    reload = true;
                }
                break;
            }
            case ReaderCommand::PgpAddKeys:
                ui::callHook(readerHooks().pgp_add_keys);
                reload = true;
                break;
            case ReaderCommand::ToggleReformat:
                // Switches between off and the mode the run was entered with: an entry mode of 2
                // goes to 0 and then back to 2. An entry mode of 0 stays off.
                setReformatMode(reformatMode() != 0 ? 0 : run_.entry_reformat);
                reload = true;
                break;
            default:
                break;  // ShowAddressBook, OnlineHelp, unknown codes and unbound keys
        }
        if (reload) {
            redo = show(false, !keep_table);
            // The failures are handled here and not in arriveAt, because a reload does not move
            // the list or touch result_.
            if (redo != Shown::Ok) {
                if (redo == Shown::FormatFailed) {
                    ui::MessageBox box;
                    box.lines = {ui::lang(kLangFormatFailed)};
                    ui::informBox(box);
                    return ViewResult::TitleScan;
                }
                return ViewResult::Leave;
            }
        }
        if (leave || end_reached) {
            // During a search, quitting or running off the end only ends the search and returns to
            // the message from before it. A second Quit then leaves the view.
            if (readerSearch().active) {
                endSearch();
                if (!arriveAt(list_.position())) return result_;
                continue;
            }
            // Only Quit follows the automatic title scan.
            if (leave && run_.auto_title_scan) return ViewResult::TitleScan;
            return ViewResult::Leave;
        }
    }
}

}  // namespace

ViewResult runMessageView(ReaderList& list, ReaderRun& run) {
    KeyTable::Loaded keys = KeyTable::load();
    // A file that cannot be used counts as missing: the box tells the user,
    // and the shipped bindings take its place when there are any.
    if (!keys.table || keys.start_file_unusable) {
        ui::MessageBox box;
        box.title = "Error!";
        box.lines = {"Keyboard configuration file \"READMSG.KBD\" not found!",
                     "Create it from Quillon's setup!"};
        ui::noticeBox(box, 10);
    }
    // The view cannot run without bindings. If the shipped ones were loaded after the box, it goes
    // on with those.
    if (!keys.table) return ViewResult::TitleScan;
    MessageView view(list, run, std::move(*keys.table));
    return view.run();
}

}  // namespace quillon::reader
