#pragma once
// Which reply packet in the Reply packets directory belongs to a known
// packet: identifier + ".NEW" (Blue Wave), ".HRA" (Hippo), ".REP" (QWK);
// for OMEN the first file matching "RETURN" + board id + ".*".

#include <cstdint>
#include <string>

#include "packets/packet_record.h"

namespace quillon::packets {

// The name (as it is on disk) of the reply packet of a packet of family
// (packet family code) with this identifier, or for OMEN this board id;
// "" when it does not exist, the family is unknown or the identifier
// cannot name a file.
std::string existingReplyPacket(const std::string& reply_dir, uint8_t family,
                                const std::string& identifier, const std::string& omen_board);

// Where the reply packet of an open packet is: the existing one above
// (for OMEN identifier is "RETURN" + board id), else reply_dir + identifier
// + reply_extension, the name it will get. The packet list, the opening
// and reply-only mode all ask this one lookup.
std::string replyPacketPath(const std::string& reply_dir, uint8_t family, const std::string& identifier,
                            const std::string& omen_board, const std::string& reply_extension);

// The reply packet of a packet record: the record's identifier, for OMEN
// the board id in characters 4 and 5 of the record's file name.
std::string existingReplyPacket(const std::string& reply_dir, const PacketRecord& record);

// The packet family code a host information file's first byte gives:
// 0 QWK, 253 OMEN, 254 Hippo, anything else Blue Wave.
uint8_t familyFromHostInfoByte(uint8_t first_byte);

}  // namespace quillon::packets
