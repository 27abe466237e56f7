#pragma once
// Scanning a browsed directory for the packet list: the files the masks
// and numbered extensions admit, subdirectories when asked for, the
// kept-unpacked packets listed from their packet records, the three sort
// orders, and the synchronisation of "PACKETS.INF" with what is found in
// the Message packets directory.

#include <cstdint>
#include <string>
#include <vector>

#include "packets/packet_record.h"

namespace quillon::packets {

class PacketsInf;

inline constexpr int kMaxPacketListEntries = 1024;
inline constexpr uint32_t kDirectorySize = 0xFFFFFFFFu;

// Record number of an entry listed from a kept-unpacked packet's record
// (before the synchronisation gives it its record number).
inline constexpr int kKeptUnpackedEntry = -1;

// One line of the packet list.
struct PacketEntry {
    std::string file_name;  // as on disk (a kept-unpacked packet: the record's name)
    std::string name;       // file_name before its last dot
    std::string extension;  // after it; empty for ".." and names without a dot
    int64_t time = 0;       // seconds since 1970
    uint32_t size = 0;      // kDirectorySize for a directory
    // 0 no packet record, k >= 1 record k of "PACKETS.INF",
    // kKeptUnpackedEntry a kept-unpacked packet listed from its record.
    int record = 0;
    bool kept_unpacked = false;  // listed from a packet record
    PacketRecord data{};         // the packet record when there is one

    bool isDirectory() const { return size == kDirectorySize; }
    bool hasRecord() const { return record != 0; }
    bool isParent() const { return file_name == ".."; }
};

enum class PacketSort : uint8_t { Date = 1, Name = 2, Ext = 3 };

struct ScanSettings {
    std::string browse_dir;    // the directory to scan
    std::string packet_dir;    // Message packets
    std::string unpacked_dir;  // Unpacked packets
    std::string masks;         // "Show files in list"
    bool show_directories = false;
    uint8_t sort = 1;          // "Sort packets by": PacketSort, other values sort by date
};

// The settings of the configuration for browsing browse_dir.
ScanSettings scanSettingsFromConfig(const std::string& browse_dir);

// A directory path as the list keeps it: host separators, absolute, one
// trailing "/".
std::string browsePath(const std::string& dir);
// True when two directory paths name the same directory (ignoring case).
bool sameDirectory(const std::string& a, const std::string& b);
// The browse path one level up ("/a/b/" gives "/a/"); the root stays.
std::string parentDirectory(const std::string& dir);

// Steps 1 to 5 of a scan: the entries of the directory, then the
// kept-unpacked packets of the records in inf (when open). At most
// kMaxPacketListEntries; unsorted.
std::vector<PacketEntry> collectPacketEntries(const ScanSettings& settings, PacketsInf* inf);

// Files before directories; then by date (newest first), by name or by
// extension (ignoring case, equal ones newest first).
void sortPacketEntries(std::vector<PacketEntry>& entries, uint8_t sort);

// Brings "PACKETS.INF" in line with the entries of the Message packets
// directory: entries take the numbers (and copies) of their records, a
// record whose file is gone or has another size is removed, a record that
// says kept-unpacked for what is now a real file loses the flag.
void synchronisePacketsInf(std::vector<PacketEntry>& entries, PacketsInf& inf);

// A whole scan: collect, sort, and synchronise when the browse directory
// is the Message packets directory and inf is open.
std::vector<PacketEntry> scanPacketDirectory(const ScanSettings& settings, PacketsInf* inf);

}  // namespace quillon::packets
