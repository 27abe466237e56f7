#pragma once
// Small helpers the opening and the closing of a packet share: the
// configured directories as host paths and the packet's own paths.

#include <string>

#include "packets/packet_open.h"

namespace quillon::packets {

// A configured directory as a host path ending in "/" (empty stays empty).
std::string directoryPath(const char* field_text);
std::string configuredDirectory(const char (&field)[256]);

// The browse directory + name.
std::string inBrowseDirectory(const OpenPacketState& st, const std::string& name);

// Back to no packet: every field cleared, the restart file closed.
void clearOpenPacketState(OpenPacketState& st);

}  // namespace quillon::packets
