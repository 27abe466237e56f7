#pragma once
// The areas of a known packet without opening it: a Blue Wave packet
// object over the packet's host information file (identifier + ".INF" in
// the Data files directory), of which only the area operations are used.
// Every family keeps its areas in that file in the Blue Wave layout.

#include <string>

#include "msgbase/packet.h"

namespace quillon::msgbase {

class HostAreas : public MailPacket {
public:
    HostAreas() : MailPacket(FAMILY_BLUEWAVE) {}

    // Opens the host information file for reading, with its header and an
    // area window. False when it is missing, its header cannot be read or
    // the window cannot be allocated.
    bool openHostFile(const std::string& path);

    // The family whose packet the file was written for, from its first byte.
    uint8_t hostFamily() const;
};

}  // namespace quillon::msgbase
