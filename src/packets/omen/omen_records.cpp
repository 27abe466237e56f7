/*
 * Turns a board's two-character id into the packet's and reply files' names, and a board record's
 * flag bits into the message base's area flags. The id is found by scanning the work directory for
 * a message file, and the name builders then put it between a fixed prefix and suffix. They do not
 * check it, so callers must pass an id that usableOmenBoardId accepts.
 */
#include "packets/omen/omen_records.h"

#include <cstdio>

#include "msgbase/bluewave_records.h"
#include "platform/dos_files.h"

namespace quillon::packets {

namespace {

bool boardIdCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string named(std::string_view prefix, std::string_view id, std::string_view suffix) {
    std::string name(prefix);
    name += id;
    name += suffix;
    return name;
}

}  // namespace

// The length test comes first, so id[0] and id[1] are read only when both exist.
bool usableOmenBoardId(std::string_view id) {
    return id.size() == 2 && boardIdCharacter(id[0]) && boardIdCharacter(id[1]);
}

std::string omenBoardIdIn(const std::string& work_dir) {
    for (const platform::DirEntry& e : platform::findFiles(work_dir, "NEWMSG??.TXT")) {
        // "?" also matches nothing: only names of exactly that shape count.
        if (e.name.size() != 12) continue;
        // In "NEWMSGAB.TXT" the prefix fills positions 0 to 5, so "AB" starts at 6. A file with an
        // unusable id is passed over and the search goes on.
        const std::string id = e.name.substr(6, 2);
        if (usableOmenBoardId(id)) return id;
    }
    return {};
}

std::string omenMessageFileName(std::string_view id) { return named("NEWMSG", id, ".TXT"); }
std::string omenBoardListName(std::string_view id) { return named("SYSTEM", id, ".BBS"); }
std::string omenInfoFileName(std::string_view id) { return named("INFO", id, ".BBS"); }
std::string omenLongNamesFileName(std::string_view id) { return named("BNAMES", id, ".BBS"); }
std::string omenBulletinName(std::string_view id) { return named("BULLET", id, ".BBS"); }
std::string omenReplyStoreName(std::string_view id) { return named("OMEN", id, ".UPL"); }
std::string omenReplyHeaderName(std::string_view id) { return named("HEADER", id, ".BBS"); }
std::string omenSelectionName(std::string_view id) { return named("SELECT", id, ".CNF"); }
std::string omenHostInfoName(std::string_view id) { return named("", id, ".INF"); }
std::string omenReturnIdentifier(std::string_view id) { return named("RETURN", id, ""); }

std::string omenReplyTextName(std::string_view id, int k) {
    char number[16];
    // Pads to two digits but never cuts: 7 gives "07", 100 gives "100".
    std::snprintf(number, sizeof number, "%02i", k);
    return named("MSG", id, std::string(number) + ".TXT");
}

// Bits without a test here are dropped. For example 0x31 (post, netmail, alias) gives AF_POST,
// AF_NETWORKED, AF_NETMAIL, AF_ALIAS and AF_ANY_NAME.
uint16_t omenAreaFlags(uint8_t board_flags) {
    uint16_t f = 0;
    if (board_flags & OB_POST) f |= msgbase::AF_POST;
    if (board_flags & OB_NO_PUBLIC) f |= msgbase::AF_NO_PUBLIC;
    if (board_flags & OB_NO_PRIVATE) f |= msgbase::AF_NO_PRIVATE;
    if (board_flags & OB_NETMAIL) f |= msgbase::AF_NETWORKED | msgbase::AF_NETMAIL;
    if (board_flags & OB_ALIAS) f |= msgbase::AF_ALIAS | msgbase::AF_ANY_NAME;
    if (board_flags & OB_SCANNED) f |= msgbase::AF_SCANNED;
    return f;
}

}  // namespace quillon::packets
