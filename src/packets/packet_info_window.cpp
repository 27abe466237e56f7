/*
 * Paints the information window of the open packet and the two board rows at the bottom of the
 * screen. drawPacketInformation draws everything, calling the other two public functions for their
 * parts, while each of those can also refresh its own rows alone. The figures come from the open
 * packet state and the names from the opened packet, which may be null. Reply-only mode is asked
 * for anew at each drawing and decides the window's height and rows.
 */
#include "packets/packet_info_window.h"

#include <algorithm>

#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "packets/packet_open.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::packets {

namespace {

constexpr int kX1 = 4, kY1 = 4, kX2 = 36, kY2 = 12;
constexpr int kLabelCol = 6;
constexpr int kValueCol = 18;
// Values stop inside the frame.
constexpr size_t kValueWidth = kX2 - kValueCol;

// Holds 18 characters (36 - 18), columns 18 to 35, so a long value can't overwrite the frame at
// column 36.
void putValue(int row, const std::string& text) {
    ui::putString(kValueCol, row, text.substr(0, kValueWidth), ui::colour(kSlotInfoValue));
}

// A label is cut to 11 characters (18 - 6 - 1), columns 6 to 16, which leaves column 17 blank
// before the value.
void putLabel(int row, int string) {
    const std::string& label = ui::lang(string);
    ui::putString(kLabelCol, row, label.substr(0, kValueCol - kLabelCol - 1), ui::colour(kSlotInfoLabel));
}

// Reply-only mode shows three rows only: family, replies, user name.
bool replyOnly() { return msgbase::theOpenPacket().informationOnly(); }
int replyRow() { return replyOnly() ? 6 : 10; }
int userRow() { return replyOnly() ? 7 : 11; }

}  // namespace

void drawReplyCountRow() {
    const OpenPacketState& st = openPacketState();
    const int row = replyRow();
    // Cleared first because this row is also redrawn alone: a shorter text would leave the tail of
    // the longer one behind.
    ui::fillRect(kValueCol, row, kX2 - 1, row, ui::colour(kSlotInfoBody));
    const msgbase::MailPacket* p = msgbase::openedPacket();
    if (st.settled)
        putValue(row, std::to_string(p ? p->info.reply_count : 0));
    else
        putValue(row, ui::lang(kLangRepliesUnsettled));
}

void drawBoardRows() {
    const msgbase::MailPacket* p = msgbase::openedPacket();
    const int h = ui::screen().screen_height();
    const int w = ui::screen().screen_width();
    ui::fillRect(1, h - 1, w, h, ui::colour(kSlotBoardRows));
    ui::putString(2, h - 1, "BBS   :", ui::colour(kSlotBoardRows));
    ui::putString(2, h, "Sysop :", ui::colour(kSlotBoardRows));
    if (!p) return;
    // The max comes before the cast: on a screen narrower than 10 columns the negative difference
    // would turn into a huge size_t and cut nothing.
    const size_t room = static_cast<size_t>(std::max(0, w - 10));
    ui::putString(10, h - 1, p->info.bbs_name.substr(0, room), ui::colour(kSlotBoardRows));
    ui::putString(10, h, p->info.sysop_name.substr(0, room), ui::colour(kSlotBoardRows));
}

void drawPacketInformation() {
    const OpenPacketState& st = openPacketState();
    const msgbase::MailPacket* p = msgbase::openedPacket();
    const bool full = !replyOnly();
    ui::drawWindow(kX1, kY1, kX2, full ? kY2 : kY1 + 4, ui::colour(kSlotInfoBody), ui::colour(kSlotInfoTitle),
                   ui::lang(kLangInfoTitle));
    if (full) {
        // Relies on the seven label strings having consecutive numbers from kLangInfoFamily on, in
        // the order of rows 5 to 11.
        for (int row = 5; row <= 11; ++row) putLabel(row, kLangInfoFamily + row - 5);
    } else {
        putLabel(5, kLangInfoFamily);
        putLabel(replyRow(), kLangInfoReplies);
        putLabel(userRow(), kLangInfoUserName);
    }
    putValue(5, familyDisplayName(msgbase::theOpenPacket().family()));
    if (full) {
        putValue(6, packetTimeString(st.packet_time));
        putValue(7, std::to_string(st.packet_size));
        putValue(8, std::to_string(st.messages));
        putValue(9, std::to_string(st.personal));
    }
    drawReplyCountRow();
    if (p) putValue(userRow(), p->info.user_name);
    drawBoardRows();
}

}  // namespace quillon::packets
