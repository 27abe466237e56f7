#pragma once
// Reply-only mode (main menu entry 2): the replies, file requests and
// offline configuration of a known packet, opened from its host
// information file in the Data files directory without its mail packet.

#include <string>

namespace quillon::packets {

// Runs the mode for the packet whose host information file is identifier +
// ".INF" (the name chosen in "Select mail packet"). Returns when the user
// leaves; the reply packet is built then.
void runReplyOnly(const std::string& identifier);

}  // namespace quillon::packets
