#pragma once
// What the packet list hands to the opening of a packet: the browse
// directory, the packet file name, its packet record and whether it is the
// reopening of an interrupted packet. One program-wide instance, filled by
// the packet list right before it calls the open-packet handler.
//
// The opening and closing code is plugged into the handlers here, so that
// the packet list does not depend on it.

#include <functional>
#include <string>

#include "packets/archiver.h"
#include "packets/packet_record.h"
#include "ui/hooks.h"

namespace quillon::packets {

struct PacketSelection {
    std::string browse_dir;  // host path ending in "/"
    std::string file_name;   // name, dot, extension
    PacketRecord record{};   // all zero for a packet without a record
    bool restart = false;    // reopening an interrupted packet
    // Only for a restart: what the restart file saved.
    ArchiverType archiver_type = ArchiverType::Aux;
    bool reply_packet_settled = false;
    // Set by the opening: the packet was opened (and has been closed again).
    bool opened = false;
};

PacketSelection& packetSelection();

// The identifier a packet file name gives: the name cut at its last dot,
// at most 8 characters (the selection keeps only the name; the opening
// derives the identifier from it).
std::string identifierFromFileName(const std::string& file_name);

// Opens the packet of packetSelection() and returns when it has been
// closed again.
using OpenPacketHandler = std::function<void(PacketSelection&)>;
// Reply-only mode for the packet of this identifier (the name chosen in
// the "Select mail packet" list).
using ReplyOnlyHandler = std::function<void(const std::string& identifier)>;

// What the packet list hands its choice to: the opening and closing code,
// which the program's wiring plugs in. Both start empty.
struct PacketListHandlers {
    OpenPacketHandler open_packet;
    ReplyOnlyHandler reply_only;

    // Every slot by name, in the order above.
    ui::HookSlots slots() const;
};
PacketListHandlers& packetListHandlers();

void setOpenPacketHandler(OpenPacketHandler handler);
void setReplyOnlyHandler(ReplyOnlyHandler handler);
// Calls the handler with packetSelection(); "Not available yet" without one.
void openSelectedPacket();
// Calls the handler; "Not available yet" without one.
void runReplyOnlyMode(const std::string& identifier);

}  // namespace quillon::packets
