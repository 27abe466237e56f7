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
// is open for reading and writing and its contents are on disk. Every
// change replaces the whole file (written under a scratch name and renamed
// into place), so that a kill leaves the old contents or the new ones.
//
// While a packet is being renamed the file carries, after the record, the
// name the packet file had before (kRestartNameSize bytes, NUL-terminated):
// the record already names the new name, and a start after a kill before
// the rename finds the packet under the old one.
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
    // Rewrites the reply-packet-settled byte. Does nothing while closed.
    void setReplyPacketSettled(bool settled);
    // Rewrites the packet file name (the packet was renamed while it was
    // open). Does nothing while closed or for a name that does not fit the
    // field. With a previous name the file also keeps that one: the rename
    // is about to happen.
    void setPacketFileName(const std::string& file_name, const std::string& previous_name = "");
    void close();
    // Closes the file and removes it (the opening failed, or the packet
    // has been closed for good).
    void remove();

    bool isOpen() const { return file_ != nullptr; }
    const std::string& path() const { return path_; }

private:
    // Puts record_ and previous_name_ on disk in place of the file; false
    // when that fails (the file stays as it was).
    bool rewrite();

    std::FILE* file_ = nullptr;
    std::string path_;
    RestartRecord record_{};
    std::string previous_name_;
};

inline constexpr size_t kRestartNameSize = sizeof(RestartRecord::packet_file_name);

// Reads the restart file of work_dir. Nothing when it is missing, shorter
// than a whole record, or names no packet file; a packet file name that is
// not a plain file name (it could point elsewhere) counts as none too.
std::optional<RestartRecord> readRestartFile(const std::string& work_dir);

// The name the packet file had before a rename that the restart file of
// work_dir says was under way; "" when none was (or it is not a plain
// file name).
std::string interruptedRenameSource(const std::string& work_dir);

}  // namespace quillon::packets
