#pragma once
// The reply packet: its name per packet family, building it from the Reply
// work path with the packet's archiver, and checking that the archiver
// made it. An old reply packet is kept as identifier + ".BAK" while the
// archiver runs and is back under its own name when the archiver failed.

#include <cstdint>
#include <string>

#include "packets/archiver.h"

namespace quillon::packets {

// Packet family codes as stored in the packet record.
inline constexpr uint8_t kFamilyBlueWave = 1;
inline constexpr uint8_t kFamilyHippo = 2;
inline constexpr uint8_t kFamilyOmen = 3;
inline constexpr uint8_t kFamilyQwk = 4;

// ".NEW", ".HRA", ".REP"; for OMEN the archiver's default extension.
std::string replyExtension(uint8_t family, ArchiverType archiver);

struct ReplyPacketJob {
    uint8_t family = kFamilyBlueWave;
    std::string identifier;       // for OMEN "RETURN" + the board id
    ArchiverType archiver = ArchiverType::Aux;
    std::string reply_extension;  // as replyExtension() gives it
    bool settled = true;          // the reply-packet-settled flag
    unsigned reply_count = 0;     // replies in the reply store
    bool pending_changes = false; // area or offline-configuration changes
};

// The reply packet of the job as it lies in the Reply packets directory
// (found in any case), or the name it will get.
std::string replyPacketPath(const ReplyPacketJob& job, const ArchiverSettings& settings);

// Builds the reply packet at close (or at the end of reply-only mode).
// With the flag unsettled nothing happens. With nothing to send, an
// earlier reply packet is removed. Otherwise the Reply work path is packed
// into Reply packets directory + identifier + reply extension. False when
// the archiver left no reply packet: the old one is back, the "Packet not
// found!" box was shown, and the caller keeps both work directories and
// the restart file. An identifier that is not a plain file name is never
// used to name a file: false, after a notice.
bool buildReplyPacket(const ReplyPacketJob& job, const ArchiverSettings& settings,
                      ProgramRunner& runner, ArchiverUi& ui);

}  // namespace quillon::packets
