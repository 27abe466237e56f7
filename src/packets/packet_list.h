#pragma once
// The packet list (main menu entry 1): the in-use guards, the restart
// prompt, a packet named on the command line, and the browsable list of
// packet archives with their remembered statistics. Choosing a file hands
// it to the open-packet handler (open_request.h) and returns when the
// packet has been closed.
//
// Main menu entry 2 (packet information) asks for a known packet with
// "Select mail packet" and hands it to the reply-only handler.

#include <cstdint>
#include <string>
#include <vector>

#include "packets/packet_scan.h"

namespace quillon::packets {

// Main menu entry 1. command_line_packet: a packet file name in the
// Message packets directory to open at once, or "".
void runPacketList(const std::string& command_line_packet);

// Main menu entry 2.
void runPacketInformation();

// "dd Mon yy  hh:mm" of a time in seconds since 1970 (local time), with
// the month abbreviation of the language file.
std::string packetTimeText(int64_t seconds);

// Draws one row of the list (columns 4 to 77) unhighlighted.
void drawPacketListRow(int row, const PacketEntry& entry, const std::string& reply_packet_dir);

// The list window's frame, title, column header and rule.
void drawPacketListFrame();

}  // namespace quillon::packets
