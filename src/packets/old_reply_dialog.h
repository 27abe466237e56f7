#pragma once
// The old reply packet dialog: a reply packet of this packet is still in
// the Reply packets directory and was neither loaded nor deleted. The box
// (dialog colours, bar slot 45) names it with its date and offers to load
// it into the reply store, to delete it, and, while the packet is being
// opened, to leave it for now.

#include <string>

namespace quillon::packets {

constexpr int kOldReplyLoad = 1;
constexpr int kOldReplyDelete = 2;
constexpr int kOldReplyNotNow = 3;

// The line of language string 57 for a reply packet of this name and
// modification time (seconds since 1970, local time).
std::string oldReplyPacketLine(const std::string& file_name, int64_t seconds);

// Shows the dialog and returns the choice: kOldReplyLoad, kOldReplyDelete,
// or kOldReplyNotNow (also for Esc) when with_not_now; without it Esc
// gives 0. Up and Down move the bar with wrap-around, Enter takes the
// choice under it, a hot key its choice at once, Alt-J opens the command
// interpreter. The screen is put back.
int oldReplyPacketDialog(const std::string& reply_packet_path, bool with_not_now);

}  // namespace quillon::packets
