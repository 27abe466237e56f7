#pragma once
// The named points of a packet's closing: before each closing step, and
// after each file the emptying of a work directory removes. The program's
// own definition does nothing; a test build links one of its own that can
// stop the process at a chosen point, to see what a kill there leaves.

namespace quillon::packets {

void packetStepReached(const char* point);

}  // namespace quillon::packets
