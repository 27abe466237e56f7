/*
 * Walks the areas of the open packet, collects the messages whose status has a wanted bit into a
 * temporary file of fixed-size records, and hands that file to the area reader as one list.
 * gather() drives both kinds of list in a fixed order: create, append through a small memory
 * buffer, flush, show, delete. Reading goes through count(), which flushes first, so a position is
 * checked against what is on disk. The open index and its last record are shared through one
 * global pointer and one static record, so gatherings must not be nested.
 */
#include "reader/personal_index.h"

#include <algorithm>
#include <cstring>

#include "frame/config_record.h"
#include "msgbase/open_packet.h"
#include "msgbase/status_file.h"
#include "platform/fixed_text.h"
#include "reader/area_list.h"
#include "ui/dialogs.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::reader {

namespace {

// With 199-byte records a full buffer goes out as one write of 64 * 199 = 12736 bytes.
constexpr size_t kAppendBuffer = 64;

PersonalIndex* g_open_index = nullptr;
bool g_scan_done = false;

// Callers get a reference to the one static record, so the next successful read changes what they
// see.
PersonalIndexRecord& currentRecord() {
    static PersonalIndexRecord record{};
    return record;
}

int screenWidth() { return ui::screen().screen_width(); }

// Makes an index the open one for as long as a gathering lasts.
class OpenIndex {
public:
    explicit OpenIndex(PersonalIndex& index) { g_open_index = &index; }
    ~OpenIndex() { g_open_index = nullptr; }
    OpenIndex(const OpenIndex&) = delete;
    OpenIndex& operator=(const OpenIndex&) = delete;
};

// What the two gatherings differ in.
struct Gathering {
    uint16_t bit;
    int first_text;  // title; +1 progress; +2 found
    // Also turns on the unread count and the question what to read; without it the reader opens at
    // once.
    bool personal;
};

// Result box of the personal-mail scan: 1 read all, 2 read the unread
// ones, 3 nothing.
int resultChoice(int found, int unread) {
    const int w = screenWidth();
    const int half = ui::longestString(kLangPersonalResult, kLangChoiceNothing) / 2;
    // The box leaves 4 columns beyond the longest text: at width 80 and a longest text of 30, half
    // is 15 and the box runs from column 21 to 59.
    const int x1 = w / 2 - half - 4;
    const int x2 = w / 2 + half + 4;
    ui::drawWindow(x1, 6, x2, 15, ui::colour(kSlotQuestionBody), ui::colour(kSlotQuestionTitle),
                   ui::lang(kLangPersonalResult));
    ui::putCentred(8, fillNumber(ui::lang(kLangPersonalCount), found), ui::colour(kSlotHelpText));
    ui::putCentred(9, fillNumber(ui::lang(kLangPersonalUnread), unread), ui::colour(kSlotHelpText));
    int choice = 1;
    auto draw = [&] {
        for (int i = 0; i < 3; ++i) {
            const int row = 11 + i;
            ui::fillRect(x1 + 1, row, x2 - 1, row, ui::colour(kSlotQuestionBody));
            ui::putCentred(row, ui::lang(kLangChoiceReadAll + i), ui::colour(kSlotQuestionStress));
        }
        // Choice 1 stands on row 11, hence 10 + choice; only the colours change, so the text just
        // drawn stays.
        ui::setAttrRect(x1 + 1, 10 + choice, x2 - 1, 10 + choice, ui::colour(kSlotChoiceBar));
    };
    draw();
    for (;;) {
        const ui::KeyPress k = ui::readKeyPress();
        if (!k.extended()) {
            if (k.ch == 13) return choice;
            if (k.ch == 27) return 3;
            continue;
        }
        if (k.scan == ui::scan::kAltJ) {
            ui::runShell();
        } else if (k.scan == ui::scan::kUp) {
            choice = choice == 1 ? 3 : choice - 1;
            // With nothing unread the middle choice is stepped over in the direction of travel: Up
            // from 3 gives 2 and then 1, while the Down branch sends 2 on to 3.
            if (choice == 2 && unread == 0) choice = 1;
            draw();
        } else if (k.scan == ui::scan::kDown) {
            choice = choice == 3 ? 1 : choice + 1;
            if (choice == 2 && unread == 0) choice = 3;
            draw();
        }
    }
}

void showNothingFound(const Gathering& g) {
    const int w = screenWidth();
    if (g.personal) {
        const std::string& text = ui::lang(kLangPersonalNone);
        const int l = static_cast<int>(text.size());
        ui::drawWindow(w / 2 - l / 2 - 2, 8, w / 2 + l / 2 + 2, 12, ui::colour(kSlotDialogBody),
                       ui::colour(kSlotDialogTitle));
        ui::putCentred(10, text, ui::colour(kSlotDialogStress));
    } else {
        // The box is widened when the text would touch its frame.
        const std::string& text = ui::lang(kLangReplyMarkNone);
        const int col = ui::centredColumn(static_cast<int>(text.size()));
        // At width 80, a 40-character text at column 21 gives x1 = min(25, 19) = 19 and x2 =
        // max(56, 62) = 62; a short text leaves the box at 25 to 56.
        const int x1 = std::min(w / 2 - 15, col - 2);
        const int x2 = std::max(w / 2 + 16, col + static_cast<int>(text.size()) + 1);
        ui::drawWindow(x1, 8, x2, 12, ui::colour(kSlotQuestionBody), ui::colour(kSlotQuestionTitle));
        ui::putCentred(10, text, ui::colour(kSlotQuestionStress));
    }
    ui::pauseSeconds(2);
}

void gather(const Gathering& g) {
    msgbase::MailPacket* p = msgbase::openedPacket();
    if (!p) return;
    PersonalIndex index;
    if (!index.create(personalIndexPath())) return;
    // Declared after the index, so it is destroyed first and the global pointer is cleared before
    // the index it points to goes away.
    OpenIndex open(index);

    const std::string& title = ui::lang(g.first_text);
    const std::string& progress = ui::lang(g.first_text + 1);
    const std::string& found_text = ui::lang(g.first_text + 2);
    const int longest = ui::longestString(g.first_text, g.first_text + 2);
    const int w = screenWidth();
    const int x1 = w / 2 - longest / 2 - 4;
    const int x2 = w / 2 + longest / 2 + 4;
    const uint8_t body = ui::colour(kSlotQuestionBody);

    ui::ScreenGuard screen;
    ui::drawWindow(x1, 6, x2, 11, body, ui::colour(kSlotQuestionTitle), title);

    const int areas = p->info.area_count;
    int found = 0;
    int unread = 0;
    bool write_failed = false;
    for (int a = 1; a <= areas && !write_failed; ++a) {
        ui::fillRect(x1 + 1, 8, x2 - 1, 8, body);
        // Counts the area being entered, so area 3 of 12 shows 25 and the last one shows 100.
        ui::putCentred(8, fillNumber(progress, static_cast<long long>(a) * 100 / areas),
                       ui::colour(kSlotQuestionStress));
        const msgbase::AreaRecord rec = p->areaRecord(a);
        if (!p->selectArea(rec)) continue;
        const int count = p->messageCount(rec);
        for (int n = 1; n <= count; ++n) {
            const uint16_t status = p->readStatus(n);
            // The status is tested before loading, so a message that does not match costs only a
            // status read.
            if (!(status & g.bit)) continue;
            p->loadMessage(n);
            ++found;
            const bool is_unread = !(status & msgbase::ST_READ);
            if (g.personal && is_unread) ++unread;
            ui::fillRect(x1 + 1, 9, x2 - 1, 9, body);
            ui::putCentred(9, fillNumber(found_text, found), ui::colour(kSlotHelpText));
            PersonalIndexRecord r{};
            r.area = static_cast<uint16_t>(a);
            r.message = static_cast<uint16_t>(n);
            r.unread = g.personal && is_unread ? 1 : 0;
            // Must follow loadMessage(n), which is what makes this message's header the current
            // one.
            r.header = msgbase::currentHeader();
            if (!index.append(r)) {
                // A full disk ends the gathering with what is stored.
                write_failed = true;
                break;
            }
        }
    }
    index.flush();
    // A failed flush loses buffered records that were already counted as unread, so the number in
    // memory can be higher than what was stored.
    if (write_failed) {
        // Count again what the file really holds.
        unread = 0;
        PersonalIndexRecord r;
        for (int k = 1; index.read(k, r); ++k)
            if (r.unread == 1) ++unread;
    }
    screen.restore();
    {
        ui::ScreenGuard box;
        // The stored count, not found, decides what is shown, so after a failed write the box
        // offers only messages that can be read back.
        const int stored = index.count();
        if (stored == 0) {
            showNothingFound(g);
        } else if (!g.personal) {
            box.restore();
            runAreaReader(LIST_REPLY_MARKS, &index);
        } else {
            const int choice = resultChoice(stored, unread);
            box.restore();
            // Cutting the file down first lets both choices run the same reader over the whole
            // list.
            if (choice == 2) index.keepUnread();
            if (choice == 1 || choice == 2) runAreaReader(LIST_PERSONAL, &index);
        }
    }
    // Reached also when nothing was found or the user chose nothing, so the file goes in those
    // cases too.
    index.remove();
}

}  // namespace

// --- the index file -------------------------------------------------------------

PersonalIndex::~PersonalIndex() { file_.close(); }

// path_ is set only after the file has opened, so remove() after a failed create deletes nothing.
bool PersonalIndex::create(const std::string& path) {
    file_.close();
    pending_.clear();
    path_.clear();
    if (!file_.open(path, platform::OpenMode::Create)) return false;
    path_ = file_.path();
    return true;
}

// True may mean only that the record is buffered; a disk error shows on the append that fills the
// buffer, or at a later flush.
bool PersonalIndex::append(const PersonalIndexRecord& record) {
    if (!file_.isOpen()) return false;
    pending_.push_back(record);
    if (pending_.size() >= kAppendBuffer) return flush();
    return true;
}

bool PersonalIndex::flush() {
    if (pending_.empty()) return true;
    if (!file_.isOpen()) return false;
    // Only whole records count: a torn write is cut back.
    const int64_t size = file_.size();
    // A size of 500 gives 500 - 102 = 398, two whole records, and the write starts there, over the
    // torn 102 bytes.
    const int64_t whole = size < 0 ? 0 : size - size % int64_t(PERSONAL_RECORD_SIZE);
    bool ok = file_.seek(whole) && file_.write(pending_.data(), pending_.size() * PERSONAL_RECORD_SIZE);
    if (!ok) {
        const int64_t now = file_.size();
        if (now > 0) file_.truncate(now - now % int64_t(PERSONAL_RECORD_SIZE));
    }
    // Emptied after a failure too, so the same records are not tried again by the next count().
    pending_.clear();
    return ok;
}

int PersonalIndex::count() {
    flush();
    if (!file_.isOpen()) return 0;
    const int64_t size = file_.size();
    if (size <= 0) return 0;
    return static_cast<int>(std::min<int64_t>(size / int64_t(PERSONAL_RECORD_SIZE), 0x7FFFFFFF));
}

// Record 1 starts at offset 0 and record 3 at 398. Reading into a local first leaves `out`
// untouched on failure.
bool PersonalIndex::read(int k, PersonalIndexRecord& out) {
    if (k < 1 || k > count()) return false;
    PersonalIndexRecord r;
    if (!file_.seek(int64_t(k - 1) * int64_t(PERSONAL_RECORD_SIZE))) return false;
    if (file_.read(&r, sizeof r) != sizeof r) return false;
    out = r;
    return true;
}

// Reads through the shared record, so currentIndexRecord() follows the entry last fetched.
bool PersonalIndex::entry(int k, GatheredMessage& out) {
    PersonalIndexRecord& r = currentRecord();
    if (!read(k, r)) return false;
    out.area = r.area;
    out.message = r.message;
    out.unread = r.unread;
    out.header = r.header;
    return true;
}

// Packs the file in place: with unread bytes 0, 1, 0, 1, record 2 moves to offset 0, record 4 to
// offset 199, and the file is cut to 398 bytes. The target slot is never past the record just
// read, so nothing still to be examined is overwritten.
int PersonalIndex::keepUnread() {
    const int n = count();
    int kept = 0;
    PersonalIndexRecord r;
    for (int i = 1; i <= n; ++i) {
        if (!read(i, r) || r.unread != 1) continue;
        if (i - 1 != kept) {
            if (!file_.seek(int64_t(kept) * int64_t(PERSONAL_RECORD_SIZE)) || !file_.write(&r, sizeof r)) break;
        }
        ++kept;
    }
    file_.truncate(int64_t(kept) * int64_t(PERSONAL_RECORD_SIZE));
    return kept;
}

// Clearing path_ makes a second call delete nothing.
void PersonalIndex::remove() {
    pending_.clear();
    file_.close();
    if (!path_.empty()) platform::deleteFile(path_);
    path_.clear();
}

// --- program-wide access --------------------------------------------------------

std::string personalIndexPath() {
    const std::string work = platform::normalizePath(fieldText(frame::config().work_dir));
    return platform::joinPath(work, kPersonalIndexName);
}

PersonalIndex* openPersonalIndex() { return g_open_index; }
PersonalIndexRecord& currentIndexRecord() { return currentRecord(); }

bool readIndexRecord(int k) { return g_open_index && g_open_index->read(k, currentRecord()); }

bool personalScanDone() { return g_scan_done; }
void setPersonalScanDone(bool done) { g_scan_done = done; }

void personalMailScan() {
    // Set before gathering, so the scan counts as done even when no packet is open or the index
    // cannot be created.
    g_scan_done = true;
    gather({msgbase::ST_PERSONAL, kLangPersonalTitle, true});
}

void replyMarkList() { gather({msgbase::ST_MARK_REPLY, kLangReplyMarkTitle, false}); }

}  // namespace quillon::reader
