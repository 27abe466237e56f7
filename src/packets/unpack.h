#pragma once
// Unpacking: a mail packet into the Work path, an old reply packet into
// the Reply work path. Both leave the directory swept (see
// sweepWorkDirectory) before the caller opens anything in it.

#include <functional>
#include <string>

#include "packets/archiver.h"

namespace quillon::packets {

// Creates both work directories where missing and empties them, for a
// packet opened afresh. Replies in the Reply work path that never went
// into a reply packet (a packet whose reply packet could not be built,
// or whose processing was cut off and not resumed) are not erased
// silently: ui.confirmEraseUnsentReplies() decides, and when it keeps them
// nothing is changed and the result is false.
bool prepareWorkDirectories(const ArchiverSettings& settings, ArchiverUi& ui);

// Prepares the work directories as above, then runs the decompression
// command of type with " " + the packet's full path in the Work path
// (box: language string 19) and sweeps the Work path. False when the user
// kept unsent replies; nothing was unpacked then. Whether the archiver
// succeeded shows in the files it left.
bool unpackPacket(const std::string& packet_path, ArchiverType type,
                  const ArchiverSettings& settings, ProgramRunner& runner, ArchiverUi& ui);

// What unpacking an old reply packet does with the open packet's reply
// store.
struct ReplyStoreHooks {
    std::function<void()> close_replies;       // closeReplies of the open packet
    std::function<void()> mark_settled;        // set the reply-packet-settled flag
    std::function<void(const std::string& base_path)> open_replies;
};

// The user chose to load the old reply packet: closes the reply store,
// removes identifier + ".UPL" from the Reply work path, unpacks the reply
// packet (its own archiver type, from its first bytes) into the Reply work
// path (box: language string 19), sweeps it, marks the reply packet
// settled, and opens the reply store again with Reply work path +
// identifier + ".". A Reply work path that cannot be made or written, or an
// unpacking that brings out no file (archiver missing or failing, a
// damaged packet), takes nothing: a notice says so, the reply packet is not
// marked settled and the result is false (the reply store is opened again
// all the same).
bool unpackReplyPacket(const std::string& reply_packet_path, const std::string& identifier,
                       const ArchiverSettings& settings, const ReplyStoreHooks& hooks,
                       ProgramRunner& runner, ArchiverUi& ui);

}  // namespace quillon::packets
