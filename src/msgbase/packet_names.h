#pragma once
// Which packet identifiers the reader may use. The identifier names the
// packet's files in the Data files directory, the work directories, the
// Reply packets and the Unpacked packets directories (identifier + ".INF",
// ".INI", ".XTI", ".NEW", ...), and it comes from a stranger: the packet's
// file name or its area file.

#include <string_view>

namespace quillon::msgbase {

// The reader's own files in the directories that also hold packet-named
// files. An identifier that would give one of these names (identifier +
// "." + something) is never used: "PACKETS" would make the packet's host
// information file "PACKETS.INF", the packet database.
extern const std::string_view kReaderOwnFileNames[];
extern const size_t kReaderOwnFileNameCount;

// True for an identifier that names only the packet's own files: not
// empty, one plain name part (no separator, control character, "." or
// ".."), not starting with "-" (it goes to archivers as part of file
// names), and not the stem of one of the reader's own files, whatever the
// case.
bool usablePacketIdentifier(std::string_view identifier);

// True for a file name a packet names inside itself (a bulletin, an index
// file) that may be opened in the packet's directory: one plain name part
// without control characters, not starting with "-", and none of the
// reader's own files, whatever the case.
bool usablePacketFileName(std::string_view name);

}  // namespace quillon::msgbase
