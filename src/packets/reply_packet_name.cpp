/*
 * Maps a packet family and identifier to the reply packet on disk. The overload taking a
 * PacketRecord only extracts the parts and hands them to the main lookup, and replyPacketPath()
 * falls back to a composed name when that lookup finds nothing. No state is kept, so each call
 * reflects the directory as it is at that moment.
 */
#include "packets/reply_packet_name.h"

#include "msgbase/packet.h"
#include "packets/packets_inf.h"
#include "packets/work_dirs.h"
#include "platform/dos_files.h"

namespace quillon::packets {

std::string existingReplyPacket(const std::string& reply_dir, uint8_t family,
                                const std::string& identifier, const std::string& omen_board) {
    const std::string dir = platform::normalizePath(reply_dir);
    const char* ext = nullptr;
    switch (family) {
        case msgbase::FAMILY_BLUEWAVE: ext = ".NEW"; break;
        case msgbase::FAMILY_HIPPO: ext = ".HRA"; break;
        case msgbase::FAMILY_QWK: ext = ".REP"; break;
        // The OMEN extension is not fixed by the family, hence the wildcard. An empty board id is
        // refused first, as the pattern would shrink to "RETURN.*".
        case msgbase::FAMILY_OMEN: {
            const std::string base = "RETURN" + omen_board;
            if (omen_board.empty() || !isPlainFileName(base)) return "";
            const auto found = platform::findFiles(dir, base + ".*");
            return found.empty() ? "" : found.front().name;
        }
        default:
            return "";
    }
    if (!isPlainFileName(identifier)) return "";
    // The search ignores letter case and the name returned is the one on disk, so callers can open
    // or delete it directly.
    const std::string path = platform::findCaseless(dir, identifier + ext);
    if (path.empty() || !platform::fileExists(path)) return "";
    return platform::baseName(path);
}

std::string replyPacketPath(const std::string& reply_dir, uint8_t family, const std::string& identifier,
                            const std::string& omen_board, const std::string& reply_extension) {
    const std::string dir = platform::normalizePath(reply_dir);
    const std::string found = existingReplyPacket(dir, family, identifier, omen_board);
    if (!found.empty()) return platform::joinPath(dir, found);
    // The caller's extension gets its own search, which matters when it differs from the family's
    // or the family is unknown.
    const std::string name = identifier + reply_extension;
    const std::string real = platform::findCaseless(dir, name);
    return real.empty() ? platform::joinPath(dir, name) : real;
}

std::string existingReplyPacket(const std::string& reply_dir, const PacketRecord& record) {
    const std::string name = recordFileName(record);
    // "MAILA1.ZIP" gives "A1". A name under six characters gives "", which the OMEN case answers
    // with no packet; the other families ignore this value.
    const std::string board = name.size() >= 6 ? name.substr(4, 2) : "";
    return existingReplyPacket(reply_dir, record.family, recordIdentifier(record), board);
}

uint8_t familyFromHostInfoByte(uint8_t first_byte) {
    switch (first_byte) {
        case 0: return msgbase::FAMILY_QWK;
        case 253: return msgbase::FAMILY_OMEN;
        case 254: return msgbase::FAMILY_HIPPO;
        default: return msgbase::FAMILY_BLUEWAVE;
    }
}

}  // namespace quillon::packets
