#include "packets/packet_steps.h"

namespace quillon::packets {

// Weak, so that a definition linked in beside this one takes its place.
[[gnu::weak]] void packetStepReached(const char*) {}

}  // namespace quillon::packets
