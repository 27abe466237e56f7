#pragma once
// The restart file "~RESTART.QLN" in the Work path. It exists from the
// opening of a packet until the packet is closed with a reply packet built,
// so that the next start can resume a packet whose processing was cut off.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "packets/archiver.h"
#include "packets/packet_record.h"

namespace quillon::packets {

inline constexpr const char* kRestartFileName = "~RESTART.QLN";

#pragma pack(push, 1)
struct RestartRecord {
    char packet_file_name[13];
    uint8_t archiver_type;
    uint8_t reply_packet_settled;  // see ReplyPacketJob::settled
    PacketRecord packet_record;     // as it was when the packet was opened
};
#pragma pack(pop)

static_assert(sizeof(RestartRecord) == 143);
static_assert(offsetof(RestartRecord, packet_file_name) == 0);
static_assert(offsetof(RestartRecord, archiver_type) == 13);
static_assert(offsetof(RestartRecord, reply_packet_settled) == 14);
static_assert(offsetof(RestartRecord, packet_record) == 15);

// The restart file of the open packet. Invariant: while isOpen(), the file
// is open for reading and writing and its contents are on disk.
class RestartFile {
public:
    RestartFile() = default;
    ~RestartFile();
    RestartFile(const RestartFile&) = delete;
    RestartFile& operator=(const RestartFile&) = delete;

    // Writes the record into work_dir and keeps the file open. A restart
    // file already there is replaced only by a whole record. A file that
    // cannot be created ends the program ("Could not create file %s!\n"
    // with its full path, through ui.fatalMessage(), exit status 1).
    void create(const std::string& work_dir, const RestartRecord& record, ArchiverUi& ui);
    // Rewrites the reply-packet-settled byte and closes and reopens the
    // file so that the change reaches the disk. Does nothing while closed.
    void setReplyPacketSettled(bool settled);
    // Rewrites the packet file name (the packet was renamed while it was
    // open) in the same way. Does nothing while closed or for a name that
    // does not fit the field.
    void setPacketFileName(const std::string& file_name);
    void close();
    // Closes the file and removes it (the opening failed).
    void remove();

    bool isOpen() const { return file_ != nullptr; }
    const std::string& path() const { return path_; }

private:
    std::FILE* file_ = nullptr;
    std::string path_;
};

// Reads the restart file of work_dir. Nothing when it is missing, shorter
// than a whole record, or names no packet file; a packet file name that is
// not a plain file name (it could point elsewhere) counts as none too.
std::optional<RestartRecord> readRestartFile(const std::string& work_dir);

}  // namespace quillon::packets
