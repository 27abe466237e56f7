/*
 * Starts a new message in a given area or in one picked from a list. Composing and the check
 * before replies change are callbacks kept in readerHooks(); this code validates the area and
 * passes it on.
 */
#include "reader/new_message_area.h"

#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "reader/area_pick_list.h"
#include "reader/reader_hooks.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::reader {

void setReplyPacketSettledCheck(ReplyPacketCheck check) { readerHooks().reply_packet_settled = std::move(check); }

bool replyPacketSettled() {
    const ReplyPacketCheck& check = readerHooks().reply_packet_settled;
    return !check || check();
}

void newMessageToAll(int area) {
    msgbase::MailPacket* p = msgbase::openedPacket();
    if (!p || area < 1 || area > p->info.area_count) return;
    ui::callHook(readerHooks().new_message_in_area, area);
}

void newMessageInChosenArea(bool from_reader) {
    msgbase::MailPacket* p = msgbase::openedPacket();
    if (!p || p->info.area_count == 0) return;
    // Saved because each pick overwrites the current write area, which also places the cursor when
    // the list opens again; after a refusal below, the list therefore reopens on the refused area.
    const int remembered = currentWriteArea();
    for (;;) {
        int area;
        {
            ui::ScreenGuard guard;
            drawAreaPickWindow(ui::lang(kLangAreaListTitle));
            AreaCursor cursor = cursorAtArea(currentWriteArea());
            area = pickArea(nullptr, cursor);
        }
        if (area == 0) break;
        setCurrentWriteArea(area);
        selectAreaTables(area);
        if (!replyPacketSettled()) continue;
        newMessageToAll(area);
        if (from_reader) break;
    }
    setCurrentWriteArea(remembered);
}

}  // namespace quillon::reader
