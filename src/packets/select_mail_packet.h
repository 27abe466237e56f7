#pragma once
// "Select mail packet": the list of every packet ever opened, built from
// the host information files (identifier + ".INF") in the Data files
// directory, with a marker column and the "Delete what?" dialog. Used by
// the reply-only mode (mode 0: the marker shows a waiting reply packet)
// and by the packet preference screens (mode 1: the marker shows a setup
// information file).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillon::packets {

inline constexpr int kMaxSelectEntries = 256;
inline constexpr int kSelectModeReplyPacket = 0;
inline constexpr int kSelectModeSetupFile = 1;

struct SelectEntry {
    bool marker = false;
    uint8_t first_byte = 0;   // of the host information file: the family marker
    std::string name;         // file name without extension, upper case
    std::string system_name;  // at most 30 characters
};

// The entries for the list, in the order of the file names. Files shorter
// than the 1230-byte header, "PACKETS.INF" and names that cannot be a
// packet identifier (more than 8 characters) are left out.
std::vector<SelectEntry> buildSelectList(const std::string& data_dir, const std::string& reply_packet_dir,
                                         int mode);

// The reply packet of a listed packet, as it exists in reply_packet_dir
// ("" when it does not), and the name it would have.
std::string existingReplyPacketOf(const SelectEntry& entry, const std::string& reply_packet_dir);
std::string replyPacketNameOf(const SelectEntry& entry);

// The dialog for one entry: host information, setup information and reply
// packet, each deleted when checked. True when anything was deleted.
bool deleteWhatDialog(const SelectEntry& entry, const std::string& data_dir,
                      const std::string& reply_packet_dir);

// The list on screen with the configured directories. The chosen entry's
// name, or nothing (Escape, or no packets: "No mail packets found" for 2
// seconds).
std::optional<std::string> selectMailPacket(int mode);

}  // namespace quillon::packets
