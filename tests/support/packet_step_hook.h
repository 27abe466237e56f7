#pragma once
// The tests' definition of the named points of a packet's closing
// (packets/packet_steps.h): while a watcher is set it is told every point
// reached, so that a test can stop the process at one of them.

#include <functional>
#include <string>

namespace quillon::testing {

using PacketStepWatcher = std::function<void(const std::string& point)>;
// nullptr: nobody watches.
void watchPacketSteps(PacketStepWatcher watcher);

}  // namespace quillon::testing
