#pragma once
// The packet delete dialog of the packet list (Del on a file entry): the
// packet itself, checked at start, and its reply packet, offered only when
// the entry has a packet record and the reply packet exists.

#include <optional>
#include <string>

#include "packets/packet_scan.h"

namespace quillon::packets {

struct PacketDeletion {
    bool packet = false;
    bool reply = false;
};

// The directories a deletion works in.
struct PacketDirs {
    std::string browse_dir;
    std::string reply_packet_dir;
    std::string unpacked_dir;
};
PacketDirs packetDirsFromConfig(const std::string& browse_dir);

// The file name the dialog shows for an entry: the record's file name, or
// the entry's own without a record.
std::string deletionFileName(const PacketEntry& entry);
// The reply packet the dialog offers ("" when there is none to offer).
std::string deletableReplyPacket(const PacketEntry& entry, const std::string& reply_packet_dir);

// The dialog (titled language string 29; labels 30 and 31). Nothing for
// Escape.
std::optional<PacketDeletion> packetDeleteDialog(const PacketEntry& entry, const PacketDirs& dirs);

// Carries a deletion out: the reply packet from the Reply packets
// directory; the packet file from the browse directory, or for a
// kept-unpacked packet its stored files and index records.
void carryOutPacketDeletion(const PacketEntry& entry, const PacketDeletion& what, const PacketDirs& dirs);

}  // namespace quillon::packets
