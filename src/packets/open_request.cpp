/*
 * Joins the packet list to the opening and closing code through one shared selection and two
 * replaceable handlers, which the setters must fill before either can run.
 */
#include "packets/open_request.h"

namespace quillon::packets {

PacketSelection& packetSelection() {
    // Lives for the whole run, so values from the last packet stay until overwritten.
    static PacketSelection selection;
    return selection;
}

std::string identifierFromFileName(const std::string& file_name) {
    // Without a dot, rfind gives npos and the whole name stays; "MAIL.A.ZIP" gives "MAIL.A".
    std::string id = file_name.substr(0, file_name.rfind('.'));
    if (id.size() > 8) id.resize(8);
    return id;
}

ui::HookSlots PacketListHandlers::slots() const {
    // True means a handler is plugged in.
    return {
        {"open_packet", bool(open_packet)},
        {"reply_only", bool(reply_only)},
    };
}

PacketListHandlers& packetListHandlers() {
    static PacketListHandlers handlers;
    return handlers;
}

void setOpenPacketHandler(OpenPacketHandler handler) { packetListHandlers().open_packet = std::move(handler); }
void setReplyOnlyHandler(ReplyOnlyHandler handler) { packetListHandlers().reply_only = std::move(handler); }

void openSelectedPacket() { ui::callHook(packetListHandlers().open_packet, packetSelection()); }

void runReplyOnlyMode(const std::string& identifier) { ui::callHook(packetListHandlers().reply_only, identifier); }

}  // namespace quillon::packets
