/*
 * Asks which files of a packet list entry to delete, then deletes them. The dialog only gathers
 * two ticks and leaves the disk alone; carrying the deletion out is a second call, which works the
 * reply packet's name out again from the entry instead of getting it from the dialog. Both steps
 * therefore need the same entry and the same directories.
 */
#include "packets/packet_delete.h"

#include "frame/config_record.h"
#include "packets/check_box_dialog.h"
#include "packets/packets_inf.h"
#include "packets/reply_packet_name.h"
#include "packets/unpacked_index.h"
#include "packets/work_dirs.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"
#include "ui/texts.h"

namespace quillon::packets {

namespace {

void removeIn(const std::string& dir, const std::string& name) {
    // A refused name ends the call silently, and so does a file that isn't found: the caller is
    // told of neither.
    if (!isPlainFileName(name)) return;
    const std::string path = platform::findCaseless(platform::normalizePath(dir), name);
    if (!path.empty() && platform::fileExists(path)) platform::deleteFile(path);
}

}  // namespace

PacketDirs packetDirsFromConfig(const std::string& browse_dir) {
    const frame::ConfigRecord& cfg = frame::config();
    return PacketDirs{browse_dir, fieldText(cfg.reply_packet_dir), fieldText(cfg.unpacked_dir)};
}

std::string deletionFileName(const PacketEntry& entry) {
    if (entry.hasRecord()) {
        const std::string name = recordFileName(entry.data);
        if (!name.empty()) return name;
    }
    return entry.file_name;
}

std::string deletableReplyPacket(const PacketEntry& entry, const std::string& reply_packet_dir) {
    if (!entry.hasRecord()) return "";
    return existingReplyPacket(reply_packet_dir, entry.data);
}

std::optional<PacketDeletion> packetDeleteDialog(const PacketEntry& entry, const PacketDirs& dirs) {
    const std::string reply = deletableReplyPacket(entry, dirs.reply_packet_dir);
    CheckBoxDialog dialog;
    dialog.title = ui::lang(kLangDeleteTitle);
    dialog.items.push_back({ui::lang(kLangDeletePacket), deletionFileName(entry), true, true});
    // Without a reply packet the row stays and shows "(none)", so items[1] below is the reply box
    // in either case.
    dialog.items.push_back({ui::lang(kLangDeleteReplyPacket), reply.empty() ? "(none)" : reply,
                           !reply.empty(), false});
    if (!runCheckBoxDialog(dialog)) return std::nullopt;
    return PacketDeletion{dialog.items[0].checked, dialog.items[1].checked};
}

void carryOutPacketDeletion(const PacketEntry& entry, const PacketDeletion& what, const PacketDirs& dirs) {
    // The reply packet goes first because both ways of removing the packet below end the function.
    if (what.reply) {
        const std::string reply = deletableReplyPacket(entry, dirs.reply_packet_dir);
        if (!reply.empty()) removeIn(dirs.reply_packet_dir, reply);
    }
    if (!what.packet) return;
    // A kept-unpacked packet is found by its record's identifier and stored number, not by a file
    // name, and nothing is removed from the browse directory for it.
    if (entry.hasRecord() && entry.data.kept_unpacked != 0) {
        removeStoredPacket(dirs.unpacked_dir, recordIdentifier(entry.data), entry.data.stored_number);
        return;
    }
    removeIn(dirs.browse_dir, entry.file_name);
}

}  // namespace quillon::packets
