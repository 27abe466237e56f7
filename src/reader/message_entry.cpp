/*
 * Turns the message on screen into a composer request and records the outcome in its status word.
 * The answering commands get their place from shownMessage, fill a request from the current
 * header, set area, addressee and private flag for their own case, run the composer and pass its
 * result to markReplied. The status word is read before composing and written back afterwards with
 * the replied bit added. Commands that can go to a different area also set the composer's
 * other-area mark, and put the mark and the reading area's tables back when they end.
 */
#include "reader/message_entry.h"

#include <optional>
#include <string>
#include <vector>

#include "compose/composer.h"
#include "compose/translation_tables.h"
#include "msgbase/open_packet.h"
#include "msgbase/status_file.h"
#include "platform/fixed_text.h"
#include "reader/area_pick_list.h"
#include "reader/message_view.h"
#include "reader/new_message_area.h"
#include "reader/reader_hooks.h"
#include "reader/text_renderer.h"
#include "ui/colour_slots.h"
#include "ui/dialogs.h"
#include "ui/language_strings.h"
#include "ui/pick_list.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::reader {

namespace {

void notice(int lang_number, int seconds) {
    ui::MessageBox box;
    box.lines = {ui::lang(lang_number)};
    ui::noticeBox(box, seconds);
}

// The answered message's hidden lines are not quoted: the renderer's
// switch is off while the composer runs.
int composeWithoutHiddenLines(const compose::ComposeRequest& request) {
    // The old value is saved and put back, so a user who already had hidden lines off does not
    // find them on after a reply.
    const bool shown = renderOptions().show_kludges;
    renderOptions().show_kludges = false;
    const int result = compose::composeMessage(request);
    renderOptions().show_kludges = shown;
    return result;
}

// A request answering the message the reader shows.
compose::ComposeRequest answering(const ReaderPlace& place, int mode) {
    const msgbase::MessageHeader& h = msgbase::currentHeader();
    // The area tag and the addressee are left empty here. They differ between a reply, a netmail
    // reply and a forward, so each caller fills them in.
    compose::ComposeRequest r;
    r.answered_number = h.number;
    r.subject = fieldText(h.subject);
    r.is_private = h.is_private != 0;
    r.mode = mode;
    r.rot13 = renderOptions().rot13;
    r.answered_origin_point = currentOriginPoint();
    r.reading_area = place.area;
    return r;
}

// The replied mark of the answered message, after a result that stored.
void markReplied(msgbase::MailPacket& p, const ReaderPlace& place, uint16_t status, int result) {
    // Both outcomes mean that nothing was stored, and the message then keeps the status it had.
    if (result == compose::COMPOSE_NOT_SAVED || compose::composeFailedForNumber(result)) return;
    // writeStatus takes only a message number, so the area of the answered message has to be
    // selected first.
    p.selectArea(p.areaRecord(place.area));
    p.writeStatus(place.message, static_cast<uint16_t>(status | msgbase::ST_REPLIED));
}

// The place of the shown message when there is one, with the packet open.
msgbase::MailPacket* shownMessage(ReaderPlace& place) {
    msgbase::MailPacket* p = msgbase::openedPacket();
    place = readerPlace();
    // Areas and messages count from 1. The place is filled in even when the result is null, so
    // callers must test the pointer before they use it.
    if (!p || place.area < 1 || place.area > p->info.area_count || place.message < 1) return nullptr;
    return p;
}

void replyHere(bool to_addressee) {
    ReaderPlace place;
    msgbase::MailPacket* p = shownMessage(place);
    // The reply packet is checked last, so the check does not run when there is no message to
    // answer.
    if (!p || !replyPacketSettled()) return;
    compose::otherAreaMark() = false;
    const uint16_t status = p->readStatus(place.message);
    compose::ComposeRequest r = answering(place, compose::COMPOSE_REPLY);
    const msgbase::MessageHeader& h = msgbase::currentHeader();
    r.area_tag = p->areaTag(place.area);
    r.to = fieldText(to_addressee ? h.to : h.from);
    // The flag is set only for a reply to the sender. With to_addressee it stays false even when
    // ST_PERSONAL is set.
    r.answered_is_personal = !to_addressee && (status & msgbase::ST_PERSONAL);
    markReplied(*p, place, status, composeWithoutHiddenLines(r));
}

// The names and the subject handed on to another area are screen text.
void translateForAnotherArea(compose::ComposeRequest& r) {
    msgbase::MessageHeader& h = msgbase::currentHeader();
    // This changes the loaded header in place, up to the length of its text. The message view
    // loads the message again after these commands, which brings the untranslated subject back.
    compose::translateBytes(h.subject, fieldText(h.subject).size(), compose::inboundTable());
    r.subject = fieldText(h.subject);
    // The addressee was copied into the request earlier, so the copy is translated and the
    // header's name field is left alone.
    if (r.to) compose::translateString(*r.to, compose::inboundTable());
}

// Composing into an area picked from the list (replies, forwards).
void composeInPickedArea(int mode, bool to_addressee) {
    ReaderPlace place;
    msgbase::MailPacket* p = shownMessage(place);
    if (!p) return;
    // The mark is set before the list opens and is cleared again below when the picked area is the
    // one being read.
    compose::otherAreaMark() = true;
    {
        ui::ScreenGuard guard;
        std::optional<PickedArea> picked = pickAreaFrom(place.area, 0);
        if (picked && replyPacketSettled()) {
            if (picked->area == place.area) compose::otherAreaMark() = false;
            const uint16_t status = p->readStatus(place.message);
            compose::ComposeRequest r = answering(place, mode);
            const msgbase::MessageHeader& h = msgbase::currentHeader();
            r.area_tag = picked->tag;
            // A forward ignores the names in the header and goes to "All"; to_addressee matters
            // only for a reply.
            r.to = mode == compose::COMPOSE_FORWARD ? std::string("All") : fieldText(to_addressee ? h.to : h.from);
            r.is_private = privateForArea(picked->area, h.is_private != 0);
            r.answered_is_personal = status & msgbase::ST_PERSONAL;
            translateForAnotherArea(r);
            markReplied(*p, place, status, composeWithoutHiddenLines(r));
        }
    }
    // A cancelled pick comes through here too, so neither the mark nor another area's tables
    // outlast the command.
    compose::otherAreaMark() = false;
    selectAreaTables(place.area);
}

// The areas a netmail reply may go to.
std::vector<int> netmailAreas(msgbase::MailPacket& p) {
    std::vector<int> areas;
    for (int a = 1; a <= p.info.area_count; ++a) {
        const uint16_t attributes = p.areaAttributes(a);
        // Both bits are needed: a networked echo area without the netmail bit is left out, and so
        // is a netmail area without the networked bit.
        if ((attributes & msgbase::AA_NETWORKED) && (attributes & msgbase::AA_NETMAIL)) areas.push_back(a);
    }
    return areas;
}

// "Select Netmail/E-Mail area": the chosen area or 0.
int chooseNetmailArea(msgbase::MailPacket& p, const std::vector<int>& areas) {
    ui::ScreenGuard guard;
    const int w = ui::screen().screen_width(), h = ui::screen().screen_height();
    // The window is 75 columns wide around the middle: on an 80-column screen it runs from 3 to
    // 77, with the list rows inside from 4 to 76.
    const int x1 = w / 2 - 37, x2 = w / 2 + 37;
    ui::drawWindow(x1, 5, x2, h - 2, ui::colour(kSlotPickWindow), ui::colour(kSlotPickTitle),
                   "Select Netmail/E-Mail area");
    ui::putString(x1 + 2, 6, ui::lang(kLangNetmailAreaHeading), ui::colour(kSlotPickCaption));
    ui::fillRectWith(x1 + 1, 7, x1 + 73, 7, 0xC4, ui::colour(kSlotPickWindow));
    ui::PickList list;
    list.left = x1 + 1;
    list.right = x2 - 1;
    list.top = 8;
    list.bottom = h - 3;
    list.count = static_cast<int>(areas.size());
    list.bar_attr = ui::colour(kSlotPickBar);
    list.blank_attr = ui::colour(kSlotPickWindow);
    list.draw_item = [&](int row, int item) {
        // List items count from 1 and the vector from 0.
        const int area = areas[static_cast<size_t>(item - 1)];
        const msgbase::AreaRef& ref = p.areaRecord(area);
        const std::string number = fieldText(ref.area_number);
        ui::fillRect(x1 + 1, row, x2 - 1, row, ui::colour(kSlotPickWindow));
        // The number is right-aligned before the type column. At width 80 a 3-digit number starts
        // at 7 and ends at 9, and the type starts at 11; a very long one is held at the window's
        // first inner column.
        ui::putString(std::max(x1 + 1, w / 2 - 30 - static_cast<int>(number.size())), row, number,
                      ui::colour(kSlotPickNumber));
        const bool internet = p.areaAttributes(area) & msgbase::AA_INTERNET;
        ui::putString(w / 2 - 29, row, internet ? "E-Mail" : "Net", ui::colour(kSlotPickType));
        ui::putString(w / 2 - 22, row, p.areaTitle(area).substr(0, 41), ui::colour(kSlotPickAreaTitle));
        ui::putString(w / 2 + 20, row, p.areaTag(area).substr(0, 16), ui::colour(kSlotPickAreaTag));
    };
    const int chosen = ui::pickList(list);
    return chosen > 0 ? areas[static_cast<size_t>(chosen - 1)] : 0;
}

}  // namespace

// A ban on private mail is tested first, so it wins if an area carries both bits. Without an open
// packet the message's own flag is returned.
bool privateForArea(int area, bool message_private) {
    msgbase::MailPacket* p = msgbase::openedPacket();
    if (!p) return message_private;
    const uint16_t attributes = p->areaAttributes(area);
    if (attributes & msgbase::AA_NO_PRIVATE) return false;
    if (attributes & msgbase::AA_NO_PUBLIC) return true;
    return message_private;
}

void replyToSender() { replyHere(false); }
void replyToAddressee() { replyHere(true); }

void replyInOtherArea(bool to_addressee) { composeInPickedArea(compose::COMPOSE_REPLY, to_addressee); }

void forwardMessage() {
    msgbase::MailPacket* p = msgbase::openedPacket();
    if (!p) return;
    if (!p->info.can_forward) {
        notice(kLangForwardNotAllowed, 2);
        return;
    }
    composeInPickedArea(compose::COMPOSE_FORWARD, false);
}

void netmailReply() {
    ReaderPlace place;
    msgbase::MailPacket* p = shownMessage(place);
    if (!p) return;
    const std::vector<int> areas = netmailAreas(*p);
    if (areas.empty()) {
        notice(kLangNoNetmailArea, 3);
        return;
    }
    // A single netmail area is taken without asking. The list returns 0 when nothing was chosen,
    // which ends the command below.
    const int area = areas.size() == 1 ? areas.front() : chooseNetmailArea(*p, areas);
    if (area == 0 || !replyPacketSettled()) return;
    compose::otherAreaMark() = area != place.area;
    // The composer runs with the tables of the target area; those of the reading area are selected
    // again once it returns.
    selectAreaTables(area);
    const uint16_t status = p->readStatus(place.message);
    compose::ComposeRequest r = answering(place, compose::COMPOSE_REPLY);
    const msgbase::MessageHeader& h = msgbase::currentHeader();
    r.area_tag = p->areaTag(area);
    r.to = fieldText(h.from);
    r.is_private = privateForArea(area, h.is_private != 0);
    r.answered_is_personal = status & msgbase::ST_PERSONAL;
    translateForAnotherArea(r);
    markReplied(*p, place, status, composeWithoutHiddenLines(r));
    selectAreaTables(place.area);
    compose::otherAreaMark() = false;
}

void newMessageInArea(int area) {
    msgbase::MailPacket* p = msgbase::openedPacket();
    if (!p || area < 1 || area > p->info.area_count || !replyPacketSettled()) return;
    compose::otherAreaMark() = false;
    compose::ComposeRequest r;
    r.area_tag = p->areaTag(area);
    r.to = std::string("All");
    // The message starts private only where the area refuses public mail; everywhere else it
    // starts public.
    r.is_private = p->areaAttributes(area) & msgbase::AA_NO_PUBLIC;
    r.mode = compose::COMPOSE_NEW;
    r.rot13 = renderOptions().rot13;
    // This is the area the reader stands in, which can differ from the area the message is written
    // to.
    r.reading_area = readerPlace().area;
    // Nothing is answered here, so the composer is called directly, with no switch for hidden
    // lines and no replied mark.
    compose::composeMessage(r);
}

}  // namespace quillon::reader
