/*
 * Builds, shows and prunes the list of known packets. buildSelectList() turns each usable host
 * information file into an entry, and selectMailPacket() runs the window over that list until
 * Enter or Escape. The Delete key goes through deleteWhatDialog(), and when that removed something
 * the list is read from disk again, so entries and markers follow the files. The position is kept
 * as first (the top entry shown) plus bar (the row within the window), and their sum must stay a
 * valid index into the list.
 */
#include "packets/select_mail_packet.h"

#include <algorithm>

#include "frame/config_record.h"
#include "msgbase/bluewave_records.h"
#include "msgbase/packet.h"
#include "packets/check_box_dialog.h"
#include "packets/packets_inf.h"
#include "packets/reply_packet_name.h"
#include "packets/work_dirs.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"
#include "ui/dialogs.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::packets {

namespace {

constexpr int kLeft = 36, kTop = 5, kRight = 77, kBottom = 14;
// The frame takes rows 5 and 14, which leaves rows 6 to 13 for eight entries. Changing the window
// means changing these along with it.
constexpr int kFirstRow = 6, kRows = 8;

bool existsIn(const std::string& dir, const std::string& name) {
    if (!isPlainFileName(name)) return false;
    return platform::fileExists(platform::findCaseless(platform::normalizePath(dir), name));
}

// True only when a file was really deleted; a missing file or an unusable name gives false.
// deleteWhatDialog() relies on this to report whether the list needs rebuilding.
bool removeIn(const std::string& dir, const std::string& name) {
    if (!isPlainFileName(name)) return false;
    const std::string path = platform::findCaseless(platform::normalizePath(dir), name);
    return !path.empty() && platform::fileExists(path) && platform::deleteFile(path);
}

// Columns inside the frame: marker at 37, up to 8 characters of name from 38 to 45, and the system
// name from 47. The row is cleared first so that a shorter entry leaves nothing of the one
// scrolled away.
void drawEntry(int row, const SelectEntry& e) {
    ui::fillRect(kLeft + 1, row, kRight - 1, row, ui::colour(kSlotSelectEntry));
    if (e.marker) ui::putChar(37, row, '*', ui::colour(kSlotSelectDate));
    ui::putString(38, row, e.name, ui::colour(kSlotSelectEntry));
    ui::putString(47, row, e.system_name, ui::colour(kSlotSelectEntry));
}

}  // namespace

std::vector<SelectEntry> buildSelectList(const std::string& data_dir, const std::string& reply_packet_dir,
                                         int mode) {
    std::vector<SelectEntry> list;
    const std::string dir = platform::normalizePath(data_dir);
    for (const platform::DirEntry& f : platform::findFiles(dir, "*.INF")) {
        if (list.size() >= static_cast<size_t>(kMaxSelectEntries)) break;
        // The packet database shares the .INF extension but is not a host information file.
        if (platform::upperAscii(f.name) == kPacketsInfName) continue;
        const std::string base = platform::upperAscii(f.name.substr(0, f.name.rfind('.')));
        // Eight characters is also what fits between the marker and the system name column.
        if (base.empty() || base.size() > 8 || !isPlainFileName(base)) continue;
        platform::DosFile file;
        if (!file.open(platform::joinPath(dir, f.name), platform::OpenMode::Read)) continue;
        msgbase::AreaFileHeader header;
        if (file.read(&header, sizeof header) != sizeof header) continue;
        SelectEntry e;
        e.first_byte = header.version;
        e.name = base;
        e.system_name = fieldText(header.system_name);
        // Thirty characters from column 47 end at 76, the last column before the frame.
        if (e.system_name.size() > 30) e.system_name.resize(30);
        if (mode == kSelectModeSetupFile)
            e.marker = existsIn(dir, base + ".INI");
        else
            e.marker = !existingReplyPacketOf(e, reply_packet_dir).empty();
        list.push_back(std::move(e));
    }
    return list;
}

std::string existingReplyPacketOf(const SelectEntry& entry, const std::string& reply_packet_dir) {
    const uint8_t family = familyFromHostInfoByte(entry.first_byte);
    // The name is passed both as identifier and as OMEN board id, and the family decides which one
    // is used. An OMEN entry "A1" is therefore looked up as "RETURNA1.*".
    return existingReplyPacket(reply_packet_dir, family, entry.name, entry.name);
}

std::string replyPacketNameOf(const SelectEntry& entry) {
    switch (familyFromHostInfoByte(entry.first_byte)) {
        case msgbase::FAMILY_QWK: return entry.name + ".REP";
        case msgbase::FAMILY_HIPPO: return entry.name + ".HRA";
        // For OMEN this is a pattern to show, not a file name, since the extension is unknown
        // until a packet exists.
        case msgbase::FAMILY_OMEN: return "RETURN" + entry.name + ".*";
        default: return entry.name + ".NEW";
    }
}

bool deleteWhatDialog(const SelectEntry& entry, const std::string& data_dir,
                      const std::string& reply_packet_dir) {
    const std::string info = entry.name + ".INF";
    const std::string setup = entry.name + ".INI";
    // Looked up before the dialog opens, so the name shown is the name deleted.
    const std::string reply = existingReplyPacketOf(entry, reply_packet_dir);
    CheckBoxDialog dialog;
    dialog.title = "Delete what?";
    dialog.alt_letters = true;
    // Host information is marked present without a check because the entry itself was read from
    // that file.
    dialog.items.push_back({"~Host information  -", info, true, false});
    dialog.items.push_back({"~Setup information -", setup, existsIn(data_dir, setup), false});
    dialog.items.push_back(
        {"~Reply packet      -", reply.empty() ? replyPacketNameOf(entry) : reply, !reply.empty(), false});
    if (!runCheckBoxDialog(dialog)) return false;
    bool deleted = false;
    // Each checked item is tried even if an earlier one failed, and one success makes the result
    // true.
    if (dialog.items[0].checked) deleted |= removeIn(data_dir, info);
    if (dialog.items[1].checked) deleted |= removeIn(data_dir, setup);
    // Without an existing packet the dialog shows only the would-be name, so there is nothing to
    // remove.
    if (dialog.items[2].checked && !reply.empty()) deleted |= removeIn(reply_packet_dir, reply);
    return deleted;
}

std::optional<std::string> selectMailPacket(int mode) {
    const frame::ConfigRecord& cfg = frame::config();
    const std::string data_dir = fieldText(cfg.data_dir);
    const std::string reply_dir = fieldText(cfg.reply_packet_dir);
    std::vector<SelectEntry> list = buildSelectList(data_dir, reply_dir, mode);
    auto noPackets = [] {
        ui::MessageBox box;
        box.lines = {"No mail packets found"};
        ui::noticeBox(box, 2);
    };
    if (list.empty()) {
        noPackets();
        return std::nullopt;
    }
    ui::ScreenGuard guard;
    ui::drawWindow(kLeft, kTop, kRight, kBottom, ui::colour(kSlotSelectWindow), ui::colour(kSlotSelectTitle),
                   "Select mail packet");
    ui::hideCursor();
    int first = 0, bar = 0;
    for (;;) {
        // The count is taken anew on each pass because a deletion may have shortened the list. All
        // eight rows are redrawn, with those past the end blanked.
        const int count = static_cast<int>(list.size());
        for (int i = 0; i < kRows; ++i) {
            const int row = kFirstRow + i;
            if (first + i < count)
                drawEntry(row, list[static_cast<size_t>(first + i)]);
            else
                ui::fillRect(kLeft + 1, row, kRight - 1, row, ui::colour(kSlotSelectWindow));
        }
        // The bar only recolours its row, so it has to come after the entries are drawn.
        ui::setAttrRect(kLeft + 1, kFirstRow + bar, kRight - 1, kFirstRow + bar, ui::colour(kSlotSelectBar));
        const ui::KeyPress k = ui::readKeyPress();
        const int current = first + bar;
        if (!k.extended()) {
            if (k.ch == '\r') return list[static_cast<size_t>(current)].name;
            if (k.ch == 27) return std::nullopt;
            continue;
        }
        switch (k.scan) {
            case ui::scan::kUp:
                if (current > 0) {
                    // The bar moves within the window until it reaches the edge; from there the
                    // list scrolls under it. Down mirrors this at the last row.
                    if (bar == 0) --first; else --bar;
                }
                break;
            case ui::scan::kDown:
                if (current < count - 1) {
                    if (bar == kRows - 1) ++first; else ++bar;
                }
                break;
            case ui::scan::kAltJ:
                ui::runShell();
                break;
            case ui::scan::kDelete:
                if (deleteWhatDialog(list[static_cast<size_t>(current)], data_dir, reply_dir)) {
                    // Needed even if only a reply packet or setup file went, as the entry stays
                    // but its marker changes.
                    list = buildSelectList(data_dir, reply_dir, mode);
                    if (list.empty()) {
                        // The list window is taken off the screen before the notice appears.
                        guard.restore();
                        noPackets();
                        return std::nullopt;
                    }
                    const int n = static_cast<int>(list.size());
                    // Applies when the position fell off the end. With ten entries, first 2 and
                    // bar 7, deleting the last leaves n = 9, so first becomes 1 and bar 7, which
                    // is entry 8, the new last one.
                    if (first + bar >= n) {
                        first = std::max(0, n - kRows);
                        bar = n - 1 - first;
                    }
                }
                break;
            default:
                break;
        }
    }
}

}  // namespace quillon::packets
