/*
 * Runs the browsable packet list and the two main menu entries that start from it. runPacketList
 * claims the work paths, offers a restart, and then either opens the command-line packet directly
 * or hands over to PacketListScreen. That class loops over drawing, reading a key and acting on
 * it; a chosen file travels to the opening code through the shared packetSelection(), which has to
 * be filled before openSelectedPacket is called. The index file must be open before the directory
 * is scanned, and each rescan must be followed by putting the view back in range.
 */
#include "packets/packet_list.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <new>
#include <optional>

#include "frame/command_line.h"
#include "frame/config_record.h"
#include "frame/frame_state.h"
#include "frame/language_file.h"
#include "msgbase/packet.h"
#include "packets/in_use_guard.h"
#include "packets/packet_delete.h"
#include "packets/select_mail_packet.h"
#include "packets/open_request.h"
#include "packets/packets_inf.h"
#include "packets/reply_packet_name.h"
#include "packets/restart_prompt.h"
#include "platform/console.h"
#include "platform/fixed_text.h"
#include "ui/dialogs.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::packets {

namespace {

constexpr int kFirstRow = 6;
constexpr int kBarLeft = 4, kBarRight = 77;

std::string cut(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

const char* familyText(uint8_t family) {
    switch (family) {
        case msgbase::FAMILY_BLUEWAVE: return "Bwave";
        case msgbase::FAMILY_HIPPO: return "Hippo";
        case msgbase::FAMILY_OMEN: return "OMEN ";
        case msgbase::FAMILY_QWK: return "QWK  ";
        default: return "     ";
    }
}

std::string horizontalRule(int width) {
    std::string s;
    for (int i = 0; i < width; ++i) s += '\xC4';
    return s;
}

// The list while it is on screen. Invariant: with entries present,
// 0 <= first + bar < entries.size() and 0 <= bar < visibleRows().
class PacketListScreen {
public:
    explicit PacketListScreen(const std::string& packet_dir) : browse_(browsePath(packet_dir)) {}

    void run();

private:
    // The list lies between the rule on row 5 and the frame's bottom at height - 2: 25 screen
    // lines give 17 rows, 6 to 22. A page is one row less, 16, so that one entry stays in sight
    // when paging.
    int visibleRows() const { return std::max(1, ui::screen().screen_height() - 8); }
    int pageSize() const { return std::max(1, ui::screen().screen_height() - 9); }
    int count() const { return static_cast<int>(entries_.size()); }
    int current() const { return first_ + bar_; }

    // Replaces the entries but not the view: first_ and bar_ may now point past the end, so
    // callers reset or clamp them before current() is used as an index.
    void rescan() {
        entries_ = scanPacketDirectory(scanSettingsFromConfig(browse_), &inf_);
    }
    void clampView();
    void draw();
    void drawDescription();
    bool emptyListNotice();
    void moveKey(int scan);
    // True when the list has to end (it became empty).
    bool deleteEntry();
    // True when a packet was chosen (and has been opened and closed).
    bool enter(ui::ScreenGuard& guard);

    // Directory being browsed. File names are appended to it directly, so it has to keep the
    // ending browsePath gives it.
    std::string browse_;
    std::optional<ui::RedrawLayer> layer_;  // while the list is on screen
    // Open from the start of run() until a file is chosen; rescan() hands it to the scan.
    PacketsInf inf_;
    std::vector<PacketEntry> entries_;
    // Index of the entry on the top row; bar_ counts screen rows down from it, so the chosen entry
    // is their sum.
    int first_ = 0;
    int bar_ = 0;
};

void PacketListScreen::clampView() {
    const int n = count();
    if (n == 0) {
        first_ = bar_ = 0;
        return;
    }
    const int rows = visibleRows();
    bar_ = std::clamp(bar_, 0, rows - 1);
    first_ = std::clamp(first_, 0, n - 1);
    // Pulls the bar up to the last entry. With 5 entries, first_ 4 and bar_ 3, the sum 7 is too
    // far and bar_ becomes 0. It can't go negative, since first_ is at most n - 1 by now.
    if (first_ + bar_ >= n) bar_ = n - 1 - first_;
}

void PacketListScreen::drawDescription() {
    const int width = ui::screen().screen_width();
    const int row = ui::screen().screen_height();
    // Wiped before the checks, so that an entry without a record shows an empty line and not the
    // previous entry's description.
    ui::fillRect(1, row, width, row, ui::colour(kSlotListHeader));
    if (count() == 0) return;
    const PacketEntry& e = entries_[static_cast<size_t>(current())];
    if (e.hasRecord())
        ui::putString(2, row, cut(fieldText(e.data.description), 70), ui::colour(kSlotListHeader));
}

void PacketListScreen::draw() {
    const int rows = visibleRows();
    const std::string reply_dir = fieldText(frame::config().reply_packet_dir);
    for (int i = 0; i < rows; ++i) {
        const int row = kFirstRow + i;
        if (first_ + i < count())
            drawPacketListRow(row, entries_[static_cast<size_t>(first_ + i)], reply_dir);
        else
            ui::fillRect(kBarLeft, row, kBarRight, row, ui::colour(kSlotListWindow));
    }
    // The bar is laid over the finished row by changing colours only, so it has to come after the
    // rows are drawn.
    if (count() > 0)
        ui::setAttrRect(kBarLeft, kFirstRow + bar_, kBarRight, kFirstRow + bar_, ui::colour(kSlotListBar));
    drawDescription();
}

bool PacketListScreen::emptyListNotice() {
    if (count() > 0) return false;
    ui::MessageBox box;
    box.lines = {ui::lang(kLangNoPacketsFound)};
    ui::noticeBox(box, 2);
    return true;
}

// Each movement has two cases: the bar moves while it has room, and the view scrolls once the bar
// stands at the edge.
void PacketListScreen::moveKey(int scan) {
    const int n = count();
    const int rows = visibleRows();
    const int cur = current();
    switch (scan) {
        case ui::scan::kUp:
            if (cur > 0) {
                if (bar_ == 0) --first_; else --bar_;
            }
            break;
        case ui::scan::kDown:
            if (cur < n - 1) {
                if (bar_ == rows - 1) ++first_; else ++bar_;
            }
            break;
        // The first press takes the bar to the top row; only a press with the bar already there
        // turns the page.
        case ui::scan::kPgUp:
            if (cur > 0) {
                if (bar_ == 0) first_ = std::max(0, first_ - pageSize()); else bar_ = 0;
            }
            break;
        case ui::scan::kPgDn:
            if (cur < n - 1) {
                // The limit n - rows keeps the last page full. With 50 entries, 17 rows, first_ 30
                // and the bar on the bottom row, 30 + 16 is cut to 33, which puts the bar on entry
                // 49, the last.
                if (bar_ == rows - 1)
                    first_ = std::max(0, std::min(first_ + pageSize(), n - rows));
                else
                    bar_ = std::min(rows, n - first_) - 1;
            }
            break;
        case ui::scan::kHome:
            first_ = bar_ = 0;
            break;
        case ui::scan::kEnd:
            // More entries than fit from here on: show the last full page. Otherwise the end is
            // already in view and only the bar moves, for example to row 9 with 10 entries and
            // first_ 0.
            if (n - first_ > rows) {
                first_ = n - rows;
                bar_ = rows - 1;
            } else {
                bar_ = n - first_ - 1;
            }
            break;
        default:
            break;
    }
    clampView();
}

bool PacketListScreen::deleteEntry() {
    // A copy, because rescan() replaces the vector the entry lives in.
    const PacketEntry entry = entries_[static_cast<size_t>(current())];
    if (entry.isDirectory()) return false;
    const PacketDirs dirs = packetDirsFromConfig(browse_);
    const auto what = packetDeleteDialog(entry, dirs);
    if (!what) return false;
    carryOutPacketDeletion(entry, *what, dirs);
    // With only the reply packet deleted the entries stay as they are; the Reply column is worked
    // out at each drawing and needs no rescan.
    if (!what->packet) return false;
    rescan();
    // The view keeps its place.
    if (first_ > 0)
        --first_;
    else if (bar_ >= count() && bar_ > 0)
        --bar_;
    // The new scan may differ from the old by more than the one deleted entry, so the adjustment
    // above is not enough to keep the view in range.
    clampView();
    return emptyListNotice();
}

// A directory is entered in place and the loop goes on. For a file the function returns true
// whatever became of the opening, and run() then ends the list.
bool PacketListScreen::enter(ui::ScreenGuard& guard) {
    const PacketEntry entry = entries_[static_cast<size_t>(current())];
    if (entry.isDirectory()) {
        browse_ = entry.isParent() ? parentDirectory(browse_) : browsePath(browse_ + entry.file_name);
        rescan();
        first_ = bar_ = 0;
        return false;
    }
    PacketSelection& sel = packetSelection();
    // Reset first, so that no record or opened mark of an earlier selection survives when this
    // entry has no record.
    sel = PacketSelection{};
    sel.browse_dir = browse_;
    sel.file_name = entry.file_name;
    if (entry.hasRecord()) sel.record = entry.data;
    // This object outlives the packet session below, so the index, the redraw layer and the saved
    // screen are given up by hand before control passes on. The layer's callback would otherwise
    // still be there to paint the list.
    inf_.close();
    layer_.reset();
    guard.restore();
    openSelectedPacket();
    return true;
}

// Opens the index before the first scan. The list ends on Esc, after a chosen packet, or as soon
// as a scan leaves it empty.
void PacketListScreen::run() {
    inf_.open(fieldText(frame::config().data_dir));
    ui::ScreenGuard guard;
    // Drawn again at a new size: the bar stays on its packet.
    layer_.emplace([this] {
        const int rows = visibleRows();
        // When the screen shrinks from 17 to 10 rows with first_ 0 and bar_ 16, first_ becomes 7
        // and bar_ 9: still entry 16.
        if (bar_ >= rows) {
            first_ += bar_ - (rows - 1);
            bar_ = rows - 1;
        }
        drawPacketListFrame();
        draw();
    });
    drawPacketListFrame();
    rescan();
    if (emptyListNotice()) return;
    for (;;) {
        draw();
        ui::hideCursor();
        const ui::KeyPress k = layer_->wait(ui::readKeyPress);
        if (!k.extended()) {
            if (k.ch == 27) return;
            if (k.ch == '\r') {
                if (enter(guard)) return;
                // Only a change of directory gets here, and the new directory may have nothing to
                // show.
                if (emptyListNotice()) return;
            }
            continue;
        }
        if (k.scan == ui::scan::kAltJ) {
            ui::runShell();
        } else if (k.scan == ui::scan::kDelete) {
            if (deleteEntry()) return;
        } else {
            moveKey(k.scan);
        }
    }
}

// The record of a packet in browse_dir as the list would find it there
// (the directory scanned; in the Message packets directory "PACKETS.INF"
// brought in line with it); all zero when the list would show the packet
// without one.
PacketRecord listedRecord(const std::string& browse_dir, const std::string& file_name) {
    PacketsInf inf;
    // Without an index that can be opened there is no scan at all, and the packet starts with a
    // zeroed record.
    if (!inf.openExisting(fieldText(frame::config().data_dir))) return {};
    for (const PacketEntry& e : scanPacketDirectory(scanSettingsFromConfig(browse_dir), &inf)) {
        // A subdirectory of the same name is passed over, so the record can only be that of a
        // file.
        if (!e.isDirectory() && platform::equalsCaseless(e.file_name, file_name))
            return e.hasRecord() ? e.data : PacketRecord{};
    }
    return {};
}

}  // namespace

std::string packetTimeText(int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    // A time that can't be converted is shown as day 0 of the first month at 00:00, not as an
    // error.
    if (localtime_r(&t, &tm) == nullptr) tm = std::tm{};
    const std::string month = cut(frame::monthAbbreviation(tm.tm_mon + 1), 3);
    char buf[48];
    // tm_year counts from 1900, so 124 is printed as 24.
    std::snprintf(buf, sizeof buf, "%02d %s %02d  %02d:%02d", tm.tm_mday, month.c_str(), tm.tm_year % 100,
                  tm.tm_hour, tm.tm_min);
    return buf;
}

void drawPacketListFrame() {
    const int bottom = ui::screen().screen_height() - 2;
    ui::drawWindow(3, 3, 78, bottom, ui::colour(kSlotListWindow), ui::colour(kSlotListTitle),
                   ui::lang(kLangPacketListTitle));
    ui::putString(5, 4, ui::lang(kLangPacketListHeader), ui::colour(kSlotListHeader));
    ui::putString(3, 5, "\xC3" + horizontalRule(74) + "\xB4", ui::colour(kSlotListWindow));
}

void drawPacketListRow(int row, const PacketEntry& e, const std::string& reply_packet_dir) {
    // The mark can come from the entry itself or from its record; either one is enough for the
    // unpacked colour.
    const bool kept = e.kept_unpacked || (e.hasRecord() && e.data.kept_unpacked != 0);
    const uint8_t row_attr = ui::colour(kept ? kSlotListRowUnpacked : kSlotListRow);
    ui::fillRect(kBarLeft, row, kBarRight, row, row_attr);
    ui::putString(5, row, cut(e.name, 8), row_attr);
    ui::putString(14, row, cut(e.extension, 5), row_attr);
    ui::putString(20, row, packetTimeText(e.time), ui::colour(kSlotListTime));
    if (e.isDirectory()) {
        ui::putString(41, row, "<DIR>", ui::colour(kSlotListSize));
    } else {
        char size[16];
        // Right-aligned over columns 36 to 45, which is why "<DIR>" starts at 41: both end in the
        // same column.
        std::snprintf(size, sizeof size, "%10lu", static_cast<unsigned long>(e.size));
        ui::putString(36, row, size, ui::colour(kSlotListSize));
    }
    ui::putChar(47, row, 0xB3, ui::colour(kSlotListWindow));
    // The groups of dashes start at columns 49, 55, 61, 67 and 73, where the five values of a
    // known packet start. Nothing below may run without a record.
    if (!e.hasRecord()) {
        ui::putString(49, row,
                      "\xC4\xC4\xC4\xC4\xC4 \xC4\xC4\xC4\xC4\xC4 \xC4\xC4\xC4\xC4  \xC4\xC4\xC4\xC4\xC4 \xC4\xC4\xC4\xC4",
                      ui::colour(kSlotListNeverOpened));
        return;
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "%5i", static_cast<int>(e.data.message_count));
    ui::putString(49, row, buf, ui::colour(kSlotListMessages));
    std::snprintf(buf, sizeof buf, "%5i", static_cast<int>(e.data.personal_count));
    ui::putString(55, row, buf, ui::colour(kSlotListPersonal));
    std::snprintf(buf, sizeof buf, "%3i%%", static_cast<int>(e.data.read_percent));
    ui::putString(61, row, buf, ui::colour(kSlotListRead));
    ui::putString(67, row, familyText(e.data.family), ui::colour(kSlotListType));
    const bool reply = !existingReplyPacket(reply_packet_dir, e.data).empty();
    ui::putString(73, row, reply ? "Yes" : "No ", ui::colour(kSlotListReply));
}

void runPacketList(const std::string& command_line_packet) {
    // The program ends after a command-line packet: whatever stops it
    // makes the exit status.
    auto commandLineFailed = [&] {
        if (!command_line_packet.empty()) frame::frameState().exit_status = 1;
    };
    // The work directories stay this copy's until the list is left.
    WorkPathsClaim claim;
    if (!claimWorkPaths(claim)) return commandLineFailed();
    // Comes after the claim and before the command line: when it returns true, a packet named
    // there isn't opened either.
    if (offerRestart()) return;
    const std::string packet_dir = fieldText(frame::config().packet_dir);
    if (!command_line_packet.empty()) {
        PacketSelection& sel = packetSelection();
        sel = PacketSelection{};
        sel.browse_dir = browsePath(frame::commandLinePacketDirectory());
        sel.file_name = command_line_packet;
        sel.record = listedRecord(sel.browse_dir, command_line_packet);
        openSelectedPacket();
        // Read only after the call, since the opening reports its success through the shared
        // selection and has no result of its own.
        if (!packetSelection().opened) commandLineFailed();
        return;
    }
    try {
        // Built inside the try block, so that unwinding has already destroyed the list, its redraw
        // layer and its screen guard when the message is written.
        PacketListScreen screen(packet_dir);
        screen.run();
    } catch (const std::bad_alloc&) {
        platform::console().writeStdout("Not enough memory!\n");
        platform::exitProgram(1);
    }
}

void runPacketInformation() {
    // Reply-only mode writes in the Reply work path and empties both work
    // directories at its end: they must not be another copy's.
    WorkPathsClaim claim;
    if (!claimWorkPaths(claim)) return;
    // An empty result means that no packet was chosen and nothing is run. The claim lasts to the
    // end of the function and so covers the whole reply-only session.
    if (auto name = selectMailPacket(kSelectModeReplyPacket)) runReplyOnlyMode(*name);
}

}  // namespace quillon::packets
