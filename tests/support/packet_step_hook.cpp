/*
 * Keeps one watcher for the whole process and hands it the name of each step reported; with none
 * set, a step does nothing.
 */
#include "support/packet_step_hook.h"

#include "packets/packet_steps.h"

namespace quillon::testing {

namespace {
PacketStepWatcher& watcher() {
    static PacketStepWatcher w;
    return w;
}
}  // namespace

void watchPacketSteps(PacketStepWatcher w) { watcher() = std::move(w); }

}  // namespace quillon::testing

namespace quillon::packets {

void packetStepReached(const char* point) {
    if (auto& w = quillon::testing::watcher(); w) w(point);
}

}  // namespace quillon::packets
