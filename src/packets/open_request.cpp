#include "packets/open_request.h"

namespace quillon::packets {

namespace {
OpenPacketHandler g_open_handler;
ReplyOnlyHandler g_reply_only_handler;
}  // namespace

PacketSelection& packetSelection() {
    static PacketSelection selection;
    return selection;
}

std::string identifierFromFileName(const std::string& file_name) {
    std::string id = file_name.substr(0, file_name.rfind('.'));
    if (id.size() > 8) id.resize(8);
    return id;
}

void setOpenPacketHandler(OpenPacketHandler handler) { g_open_handler = std::move(handler); }

void openSelectedPacket() {
    if (g_open_handler) g_open_handler(packetSelection());
}

void setReplyOnlyHandler(ReplyOnlyHandler handler) { g_reply_only_handler = std::move(handler); }

void runReplyOnlyMode(const std::string& identifier) {
    if (g_reply_only_handler) g_reply_only_handler(identifier);
}

}  // namespace quillon::packets
