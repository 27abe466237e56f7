#pragma once
// A reader home for the packet list tests: the seven configured
// directories under a scratch directory, the configuration record pointing
// at them, a small language file with the packet list's texts, UTC as the
// local time zone, and builders for packet records, "PACKETS.INF" and
// unpacked-packet indexes.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "packets/packet_record.h"
#include "packets/unpacked_index.h"
#include "support/test_paths.h"

namespace quillon::testing {

// The texts the packet list screens take from the language file.
inline constexpr const char* kListTitle = "Mail packets";
inline constexpr const char* kListHeader =
    "Name     Ext   Date/time           Size   Msgs  Pers  Read  Type  Reply";

// Loads a language file of 275 strings: string k is "S<k>" except the
// month names (string 8, "Jan" .. "Dec") and the packet list's strings
// 9, 10 and 29 to 38.
void loadPacketListLanguage();

class PacketListHome {
public:
    PacketListHome();
    std::filesystem::path data, packets, replies, work, reply_work, unpacked, old_packets;
    std::filesystem::path root() const { return tmp_.path(); }

    // A file of size bytes with the modification time seconds.
    std::filesystem::path addFile(const std::filesystem::path& dir, const std::string& name, size_t size,
                                  int64_t seconds);
    void writeRecords(const std::vector<packets::PacketRecord>& records);
    std::vector<packets::PacketRecord> readRecords() const;
    void writeIndex(const std::string& identifier, const std::vector<packets::UnpackedIndexRecord>& records);

private:
    TempDir tmp_;
};

// A packet record with the fields the lists show.
packets::PacketRecord packetRecord(const std::string& file_name, uint32_t size, uint8_t family = 0,
                                   const std::string& identifier = "", uint16_t messages = 0,
                                   uint16_t personal = 0, uint8_t percent = 0,
                                   const std::string& description = "");
packets::UnpackedIndexRecord indexRecord(const std::string& logical, const std::string& stored,
                                         uint16_t number);

// Seconds since 1970 of a UTC date and time.
int64_t utcSeconds(int year, int month, int day, int hour, int minute);

}  // namespace quillon::testing
