#include "reader/new_message_area.h"

#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "reader/area_pick_list.h"
#include "reader/reader_hooks.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::reader {

namespace {
ReplyPacketCheck& checkHook() {
    static ReplyPacketCheck check = replyPacketCheckNotWired;
    return check;
}
}  // namespace

bool replyPacketCheckNotWired() { return true; }

void setReplyPacketSettledCheck(ReplyPacketCheck check) {
    checkHook() = check ? std::move(check) : ReplyPacketCheck(replyPacketCheckNotWired);
}

bool replyPacketSettled() { return checkHook()(); }

void newMessageToAll(int area) {
    msgbase::MailPacket* p = msgbase::openedPacket();
    if (!p || area < 1 || area > p->info.area_count) return;
    readerHooks().new_message_in_area(area);
}

void newMessageInChosenArea(bool from_reader) {
    msgbase::MailPacket* p = msgbase::openedPacket();
    if (!p || p->info.area_count == 0) return;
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

void installNewMessageInChosenArea() {
    readerHooks().new_message_in_chosen_area = [] { newMessageInChosenArea(true); };
}

}  // namespace quillon::reader
