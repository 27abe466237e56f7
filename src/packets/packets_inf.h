#pragma once
// The packet database "PACKETS.INF" in the Data files directory: one
// 128-byte PacketRecord per known packet, no header; record k (from 1)
// lies at offset (k - 1) * 128.
//
// Invariant: records are only ever read and written whole at multiples of
// 128. A torn last record (fewer than 128 bytes at the end) is not counted;
// appending writes over it and removing records cuts it off.

#include <optional>
#include <string>
#include <vector>

#include "packets/packet_record.h"
#include "platform/dos_files.h"

namespace quillon::packets {

inline constexpr const char* kPacketsInfName = "PACKETS.INF";
inline constexpr int kPacketRecordSize = 128;
static_assert(sizeof(PacketRecord) == kPacketRecordSize);

// data_dir + "PACKETS.INF".
std::string packetsInfPath(const std::string& data_dir);

// The record's file name field as text.
std::string recordFileName(const PacketRecord& record);
// The record's packet identifier field as text.
std::string recordIdentifier(const PacketRecord& record);

class PacketsInf {
public:
    // Opens the file for reading and writing ("r+b"); when it does not
    // exist it is created ("w+b"). False when neither works.
    bool open(const std::string& data_dir);
    // Opens an existing file only; false when it is missing.
    bool openExisting(const std::string& data_dir);
    void close() { file_.close(); }
    bool isOpen() const { return file_.isOpen(); }

    // Whole records in the file.
    int recordCount() const;
    // Record k, 1 <= k <= recordCount().
    std::optional<PacketRecord> read(int k);
    // Writes record k, 1 <= k <= recordCount() + 1 (k = count + 1 appends).
    bool write(int k, const PacketRecord& record);
    bool append(const PacketRecord& record) { return write(recordCount() + 1, record); }
    std::vector<PacketRecord> readAll();
    // The first record whose file name equals file_name ignoring case:
    // its number, or 0.
    int find(const std::string& file_name);
    // Removes every record whose first byte is 0 by moving the rest of the
    // file down and shortening it. Returns the number removed.
    int removeMarkedRecords();

private:
    platform::DosFile file_;
};

}  // namespace quillon::packets
