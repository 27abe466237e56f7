#pragma once
// The message status file (".XTI"): one little-endian 16-bit status word
// per message of the packet, in packet order, no header. Record k (from 1)
// is at offset (k - 1) * 2. The reader keeps a window of 256 words.
//
// Invariant: the window holds the words first..last of the file as they
// were read or since written; a word beyond the end of the file reads as 0.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos_files.h"

namespace quillon::msgbase {

// Status word bits.
constexpr uint16_t ST_READ = 0x0001;
constexpr uint16_t ST_REPLIED = 0x0002;
constexpr uint16_t ST_PERSONAL = 0x0004;
constexpr uint16_t ST_SAVED = 0x0010;
constexpr uint16_t ST_PRINTED = 0x0020;
constexpr uint16_t ST_MARK_SAVE = 0x0100;
constexpr uint16_t ST_MARK_REPLY = 0x0200;
constexpr uint16_t ST_MARK_PRINT = 0x0400;
constexpr uint16_t ST_MARK_DELETE = 0x0800;
constexpr uint16_t ST_SEARCH_EXCLUDED = 0x8000;

constexpr int STATUS_WINDOW_WORDS = 256;

class MailPacket;

class StatusFile {
public:
    // Opens the file for reading and writing; when it does not exist,
    // creates it with one word per message of the packet (ST_PERSONAL for
    // messages to the user name or alias, any case). 0, or 4 when it
    // cannot be created, 5 when the words cannot be written.
    int open(const std::string& path, MailPacket& packet);
    void close();
    bool isOpen() const { return file_.isOpen(); }
    const std::string& path() const { return path_; }

    // Word k (packet-wide, from 1); 0 beyond the end of the file.
    uint16_t read(uint64_t k);
    // Writes word k at once (extending the file when it is shorter).
    bool write(uint64_t k, uint16_t word);
    // Closes and reopens the file so that everything written is on disk.
    bool flush();
    // Words first+1 .. first+count without ST_READ; words past the end of
    // the file read as 0 and count as unread.
    int countUnread(uint64_t first, uint32_t count);

    // How the window stands (for tests and diagnostics).
    uint64_t windowFirst() const { return first_; }
    uint64_t windowLast() const { return last_; }

private:
    bool fill(uint64_t k);
    platform::DosFile file_;
    std::string path_;
    std::vector<uint16_t> window_;
    uint64_t first_ = 1;
    uint64_t last_ = 0;
};

}  // namespace quillon::msgbase
