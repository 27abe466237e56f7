/*
 * Lists the areas of the opened packet with their counts and lets the user pick one to read or
 * write in. readingAreaList() takes the entries from buildReadingList() and gives them to a
 * ReadingListScreen, whose run() turns keys into bar moves, reading, writing and scans. The
 * entries hold copied counts, so actions that can change the mail are followed by refreshCounts()
 * or refreshAll() and then a redraw. Drawing and opening share cursor_, whose positions count from
 * 1. Reading goes through a replaceable hook, and fillNumber() separately puts a number into a
 * format text.
 */
#include "reader/area_list.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

#include "frame/preferences.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "platform/console.h"
#include "platform/fixed_text.h"
#include "reader/area_pick_list.h"
#include "reader/new_message_area.h"
#include "reader/personal_index.h"
#include "ui/dialogs.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::reader {

namespace {

// The static inside the function is built at the first call, so setAreaReader() works however
// early it is called. An empty hook means the built-in readArea().
AreaReader& readerHook() {
    static AreaReader hook;
    return hook;
}

int screenWidth() { return ui::screen().screen_width(); }
int screenHeight() { return ui::screen().screen_height(); }

// The column of the last character of the area number, which is set flush right: a number of three
// characters starts at column 7.
constexpr int kNumberEnd = 9;
constexpr int kTitleColumn = 11;
constexpr size_t kTitleWidth = 46;

bool readFlag(uint16_t value) { return frame::prefYes(frame::effectivePreferences().read_flags, value); }

void refreshCounts(msgbase::MailPacket& p, ReadingEntry& e) {
    const msgbase::AreaRecord rec = p.areaRecord(e.area);
    e.messages = p.messageCount(rec);
    e.personal = p.personalCount(rec);
    e.unread = p.unreadCount(rec);
}

std::string countText(int value) {
    // Four blanks and the dot are as wide as "%5i", so a zero lines up with the other counts.
    // Values above 99999 come out wider, and drawReadingRow() lets them grow to the left.
    if (value == 0) return std::string(4, ' ') + static_cast<char>(kMiddleDot);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%5i", value);
    return buf;
}

// The list window, its rows and its bar.
class ReadingListScreen {
public:
    ReadingListScreen(msgbase::MailPacket& p, std::vector<ReadingEntry> entries)
        : p_(p), entries_(std::move(entries)) {}

    void run();

private:
    int count() const { return static_cast<int>(entries_.size()); }
    // Needs a list that is not empty and a bar position within 1..count(). readingAreaList() never
    // starts the screen with an empty list, and entries_ does not grow afterwards, so the
    // reference stays valid.
    ReadingEntry& current() { return entries_[size_t(cursor_.position() - 1)]; }
    void drawWindow();
    void drawRows();
    void refreshAll() {
        for (ReadingEntry& e : entries_) refreshCounts(p_, e);
    }
    // Next (step 1) or previous (step -1) entry after the bar with unread
    // mail; 0 when there is none.
    int nextUnread(int from, int step) const {
        // The search leaves out the starting entry and does not wrap round. With unread mail in
        // entries 2 and 7, a step of 1 gives 7 from entry 2 and 0 from entry 7.
        for (int i = from + step; i >= 1 && i <= count(); i += step)
            if (entries_[size_t(i - 1)].unread > 0) return i;
        return 0;
    }
    void openArea();
    bool askWriteOne();

    msgbase::MailPacket& p_;
    std::vector<ReadingEntry> entries_;
    AreaCursor cursor_;
};

void ReadingListScreen::drawWindow() {
    const int w = screenWidth();
    const int h = screenHeight();
    const uint8_t body = ui::colour(kSlotPickWindow);
    drawListBackdrop();
    ui::drawWindow(3, 3, w - 2, h - 1, body, ui::colour(kSlotPickTitle), ui::lang(kLangAreaListTitle));
    ui::putString(5, 4, ui::lang(kLangReadingCaption), ui::colour(kSlotPickCaption));
    // Code page 437 line glyphs join the frame at columns 3 and w - 2, making a rule between the
    // caption and the rows.
    ui::putChar(3, 5, 0xC3, body);
    ui::fillRectWith(4, 5, w - 3, 5, 0xC4, body);
    ui::putChar(w - 2, 5, 0xB4, body);
    drawRows();
}

// List row i shows entry cursor_.first + i; with first at 10 the third row shows entry 13. Rows
// past the last entry are blanked so nothing older stays there.
void ReadingListScreen::drawRows() {
    const int rows = areaListRows();
    for (int i = 1; i <= rows; ++i) {
        const int row = kAreaListTopRow + i - 1;
        const int entry = cursor_.first + i;
        if (entry <= count())
            drawReadingRow(row, entries_[size_t(entry - 1)]);
        else
            ui::fillRect(4, row, screenWidth() - 3, row, ui::colour(kSlotPickWindow));
    }
    // The bar only changes attributes, so it has to come after the text of its row. Drawing all
    // rows again is also what removes it from its former place.
    if (count() > 0) {
        const int row = kAreaListTopRow + cursor_.bar - 1;
        ui::setAttrRect(4, row, screenWidth() - 3, row, ui::colour(kSlotReadingBar));
    }
}

// True only for the first letter of the language text; the second letter, Enter and Escape all
// decline. Both sides are put in upper case, so either case of a letter answers.
bool ReadingListScreen::askWriteOne() {
    const std::string& letters = ui::lang(kLangEmptyAreaYesNo);
    // A language file without the two letters still gets an answerable box.
    const int yes = letters.size() >= 1 ? std::toupper(static_cast<unsigned char>(letters[0])) : 'Y';
    const int no = letters.size() >= 2 ? std::toupper(static_cast<unsigned char>(letters[1])) : 'N';
    const std::string& question = ui::lang(kLangEmptyAreaQuestion);
    const std::string& title = ui::lang(kLangEmptyAreaTitle);
    ui::ScreenGuard guard;
    const int w = screenWidth();
    // Half the inner width, rounded up. A question of 40 characters and a title of 20 give 20, and
    // on 80 columns the box runs from column 17 to 63.
    const int half = (std::max(static_cast<int>(question.size()), static_cast<int>(title.size()) + 2) + 1) / 2;
    const int x1 = std::max(1, w / 2 - half - 3);
    const int x2 = std::min(w, w / 2 + half + 3);
    if (title.empty())
        ui::drawWindow(x1, 10, x2, 14, ui::colour(kSlotQuestionBody), ui::colour(kSlotQuestionTitle));
    else
        ui::drawWindow(x1, 10, x2, 14, ui::colour(kSlotQuestionBody), ui::colour(kSlotQuestionTitle), title);
    ui::putCentred(12, question, ui::colour(kSlotQuestionStress));
    for (;;) {
        const ui::KeyPress k = ui::readKeyPress();
        if (k.extended()) {
            // The question is still open after the shell returns, so the loop waits for another
            // key.
            if (k.scan == ui::scan::kAltJ) ui::runShell();
            continue;
        }
        const int ch = std::toupper(k.ch);
        if (ch == yes) return true;
        if (ch == no || ch == 13 || ch == 27) return false;
    }
}

void ReadingListScreen::openArea() {
    ReadingEntry& e = current();
    // The tables are selected before the empty check because newMessageToAll() needs the same area
    // as the reader. run() makes the same call before it writes a message.
    selectAreaTables(e.area);
    if (e.messages == 0) {
        if (askWriteOne()) newMessageToAll(e.area);
        // The new message may have filled the area. The bar stays here, unlike after reading.
        refreshCounts(p_, e);
        return;
    }
    runAreaReader(e.area, nullptr);
    p_.flushStatus();
    refreshCounts(p_, current());
    const int rows = areaListRows();
    const int pos = cursor_.position();
    // The jump to unread mail depends on a preference and only looks forward. When it is off or
    // finds nothing the bar goes one entry down: with 12 areas it moves from 5 to 6, but stays at
    // 12.
    int next = readFlag(frame::RF_AREA_ADVANCE) ? nextUnread(pos, 1) : 0;
    if (next == 0) next = std::min(pos + 1, count());
    placeCursor(cursor_, next, count(), rows);
}

void ReadingListScreen::run() {
    ui::ScreenGuard guard;
    // Drawn again at a new size: the bar stays on its area.
    ui::RedrawLayer layer([this] {
        placeCursor(cursor_, cursor_.position(), count(), areaListRows());
        drawWindow();
    });
    drawWindow();
    // The window is already drawn, so the list is visible when the scan starts. The scan can
    // change the counts of many areas, so all of them are read again.
    if (!personalScanDone() && readFlag(frame::RF_PERSONAL_SCAN)) {
        personalMailScan();
        refreshAll();
        drawWindow();
    }
    for (;;) {
        const ui::KeyPress k = layer.wait(ui::readKeyPress);
        // Worked out again for every key because the screen may have changed size during the wait.
        // A screen of 25 rows gives a page of 17, and a very low one still moves by 1.
        const int rows = areaListRows();
        const int page = std::max(1, screenHeight() - 8);
        if (!k.extended()) {
            switch (k.ch) {
            case 27:
                return;
            case 13:
                openArea();
                drawWindow();
                break;
            case 9: {
                const int next = nextUnread(cursor_.position(), 1);
                // Without a further unread area the bar stays where it is.
                if (next) cursorToTop(cursor_, next, count());
                drawRows();
                break;
            }
            case 'e':
            case 'E':
                // The window is drawn again whether or not a message was written. Only the current
                // area can have gained one, so only its counts are read.
                if (replyPacketSettled()) {
                    selectAreaTables(current().area);
                    newMessageToAll(current().area);
                    refreshCounts(p_, current());
                }
                drawWindow();
                break;
            default:
                break;
            }
            continue;
        }
        switch (k.scan) {
        case 0x0F: {  // Shift-Tab
            const int prev = nextUnread(cursor_.position(), -1);
            if (prev) cursorToTop(cursor_, prev, count());
            drawRows();
            break;
        }
        case 0x13:  // Alt-R
            replyMarkList();
            refreshAll();
            drawWindow();
            break;
        case 0x19:  // Alt-P
            personalMailScan();
            refreshAll();
            drawWindow();
            break;
        case ui::scan::kAltJ:
            ui::runShell();
            break;
        default:
            // moveCursor() gets every other extended key, and the rows are drawn again only when
            // it returns true.
            if (moveCursor(cursor_, k.scan, count(), rows, page)) drawRows();
            break;
        }
    }
}

}  // namespace

// The list is empty both without an opened packet and when the preference filters out every area.
std::vector<ReadingEntry> buildReadingList() {
    std::vector<ReadingEntry> list;
    msgbase::MailPacket* p = msgbase::openedPacket();
    if (!p) return list;
    try {
        // Room for all areas is taken at once, so a lack of memory here ends the program with a
        // message before any area is read.
        list.reserve(p->info.area_count);
    } catch (const std::bad_alloc&) {
        platform::console().writeStdout("Not enough memory!\n");
        platform::exitProgram(1);
    }
    const bool only_with_messages = readFlag(frame::RF_ONLY_AREAS_WITH_MSGS);
    for (int a = 1; a <= p->info.area_count; ++a) {
        ReadingEntry e;
        // With the filter on, the place in the list and the area number drift apart: if area 2 of
        // 3 is empty, the second entry is area 3. Packet calls therefore take e.area, never the
        // list position.
        e.area = a;
        const msgbase::AreaRecord rec = p->areaRecord(a);
        e.messages = p->messageCount(rec);
        if (only_with_messages && e.messages == 0) continue;
        refreshCounts(*p, e);
        list.push_back(e);
    }
    return list;
}

void drawReadingRow(int row, const ReadingEntry& e) {
    msgbase::MailPacket* p = msgbase::openedPacket();
    const int w = screenWidth();
    const bool dim = e.unread == 0;
    // An area without unread mail has its whole row in the one dim colour, whatever slot each part
    // asks for.
    auto attr = [dim](int slot) { return ui::colour(dim ? kSlotReadingDim : slot); };
    ui::fillRect(4, row, w - 3, row, attr(kSlotReadingAreaTitle));
    if (!p) return;
    const msgbase::AreaRecord rec = p->areaRecord(e.area);
    const std::string number = fieldText(rec.area_number);
    ui::putString(kNumberEnd + 1 - static_cast<int>(number.size()), row, number, attr(kSlotReadingNumber));
    ui::putString(kTitleColumn, row, fieldText(rec.area_title).substr(0, kTitleWidth),
                  attr(kSlotReadingAreaTitle));
    // The end columns are counted from the right edge. On 80 columns they are 62, 68 and 76, so a
    // five-character message count starts at 58, just clear of the title, which ends at 56 at the
    // latest.
    const struct {
        int value;
        int end;
        int slot;
    } counts[] = {{e.messages, w - 18, kSlotReadingMessages},
                  {e.personal, w - 12, kSlotReadingPersonal},
                  {e.unread, w - 4, kSlotReadingUnread}};
    for (const auto& c : counts) {
        const std::string text = countText(c.value);
        ui::putString(c.end - static_cast<int>(text.size()) + 1, row, text, attr(c.slot));
    }
}

void readingAreaList() {
    msgbase::MailPacket* p = msgbase::openedPacket();
    if (!p) return;
    std::vector<ReadingEntry> entries = buildReadingList();
    if (entries.empty()) {
        ui::MessageBox box;
        box.lines.push_back(ui::lang(kLangNoAreasToShow));
        ui::noticeBox(box, 2);
        return;
    }
    // The screen keeps a reference to the packet, so the packet has to stay open until run()
    // returns.
    ReadingListScreen(*p, std::move(entries)).run();
}

void setAreaReader(AreaReader reader) { readerHook() = std::move(reader); }

// openArea() passes an area number, counted from 1, as list_kind and no gathered list.
void runAreaReader(int list_kind, GatheredList* gathered) {
    if (readerHook())
        readerHook()(list_kind, gathered);
    else
        readArea(list_kind, gathered);
}

// The format is taken apart here instead of going to snprintf whole, so a stray "%s" or a second
// "%d" stays as text and never asks for an argument that was not passed. With 12, "%5u of %s"
// becomes "   12 of %s".
std::string fillNumber(const std::string& format, long long value) {
    std::string out;
    bool used = false;
    for (size_t i = 0; i < format.size();) {
        if (format[i] != '%') {
            out += format[i++];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        // %[flags][width][.precision][h|l|ll]conversion
        size_t j = i + 1;
        std::string flags;
        while (j < format.size() && std::strchr("-+ 0#", format[j]) && format[j] != '\0') flags += format[j++];
        int width = 0;
        while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])))
            width = std::min(width * 10 + (format[j++] - '0'), 80);
        int precision = -1;
        if (j < format.size() && format[j] == '.') {
            precision = 0;
            ++j;
            while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])))
                precision = std::min(precision * 10 + (format[j++] - '0'), 80);
        }
        while (j < format.size() && (format[j] == 'h' || format[j] == 'l')) ++j;
        const char conv = j < format.size() ? format[j] : '\0';
        if (!used && (conv == 'i' || conv == 'd' || conv == 'u')) {
            std::string directive = "%" + flags;
            if (width > 0) directive += std::to_string(width);
            if (precision >= 0) directive += "." + std::to_string(precision);
            // The size letters of the format are dropped and "lld" is used instead, because value
            // is a long long whatever the text says.
            directive += "lld";
            // Width and precision are both capped at 80 above, so the number fits in this buffer.
            char buf[200];
            std::snprintf(buf, sizeof buf, directive.c_str(), value);
            out += buf;
            used = true;
            i = j + 1;
            continue;
        }
        // Anything else is shown as it stands.
        out += format[i++];
    }
    return out;
}

}  // namespace quillon::reader
