#pragma once
// Archives written byte by byte for the archiver tests: stored (not
// compressed) members, so that the tests can give them any name, absolute
// paths, "../" parts and symbolic links, as a stranger's packet might.
// The real archivers read them; none of them would write such names.

#include <cstdint>
#include <string>
#include <vector>

namespace quillon::testing {

struct ArchiveMember {
    std::string name;          // as stored, paths and all
    std::string data;          // contents; for a link, the link target
    bool symlink = false;
};

std::string zipArchive(const std::vector<ArchiveMember>& members);
std::string arjArchive(const std::vector<ArchiveMember>& members);
// Level-1 headers, method -lh0-; a link is a -lhd- entry "name|target".
std::string lzhArchive(const std::vector<ArchiveMember>& members);
// RAR 2.9 format, method "store"; a link has Unix host and link mode.
std::string rarArchive(const std::vector<ArchiveMember>& members);

uint32_t crc32Of(const std::string& bytes);

}  // namespace quillon::testing
