#pragma once
// The restart prompt: when the Work path still holds the restart file of a
// packet whose processing was cut off, the packet list first offers to
// reopen that packet.

#include <optional>

#include "packets/restart_file.h"

namespace quillon::packets {

// The question box (language strings 35 and 36). Waits for Enter or one
// of the two letters of language string 37 (yes, then no; compared in
// upper case); other keys are ignored, Alt-J opens the command
// interpreter. True unless the no letter was pressed.
bool askReopenInterrupted();

// Fills packetSelection() for reopening the packet of the restart record:
// the Message packets directory, the saved file name, archiver type,
// reply-packet-settled flag and packet record.
void selectRestart(const RestartRecord& record);

// The whole step: reads the restart file of the configured Work path and,
// when it names a packet, asks; on yes makes sure "PACKETS.INF" exists,
// and reopens the packet through the open-packet handler. True when the
// packet was reopened (and has been closed again).
bool offerRestart();

}  // namespace quillon::packets
