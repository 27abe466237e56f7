#include "reader/reader_hooks.h"

#include "compose/table_editor.h"
#include "compose/translation_tables.h"
#include "platform/console.h"
#include "reader/ansi_viewer.h"

namespace quillon::reader {

void replyToSenderNotWired() {}
void replyInOtherAreaNotWired(bool) {}
void netmailReplyNotWired() {}
void replyToAddresseeNotWired() {}
void newMessageInAreaNotWired(int) {}
void newMessageInChosenAreaNotWired() {}
void forwardMessageNotWired() {}
bool showOwnReplyNotWired() { return false; }
void selectInboundTableNotWired() {}
void selectOutboundTableNotWired() {}
void saveToFileNotWired() {}
void adoptTaglineNotWired(bool) {}
void outboundMailNotWired() {}
void addressBookNotWired() {}
void setupScreensNotWired() {}
void pgpAddKeysNotWired() {}
bool searchFilterNotWired(int, bool) { return false; }
void selectActiveInboundTable() { compose::selectTable(nullptr, &compose::inboundTable()); }
void selectActiveOutboundTable() { compose::selectTable(nullptr, &compose::outboundTable()); }
void terminalBeep() {
    if (platform::hasConsole()) platform::console().writeStdout("\a");
}

namespace {

ReaderHooks startHooks() {
    ReaderHooks h;
    h.reply_to_sender = replyToSenderNotWired;
    h.reply_in_other_area = replyInOtherAreaNotWired;
    h.netmail_reply = netmailReplyNotWired;
    h.reply_to_addressee = replyToAddresseeNotWired;
    h.new_message_in_area = newMessageInAreaNotWired;
    h.new_message_in_chosen_area = newMessageInChosenAreaNotWired;
    h.forward_message = forwardMessageNotWired;
    h.show_own_reply = showOwnReplyNotWired;
    h.select_inbound_table = selectActiveInboundTable;
    h.select_outbound_table = selectActiveOutboundTable;
    h.save_to_file = saveToFileNotWired;
    h.adopt_tagline = adoptTaglineNotWired;
    h.outbound_mail = outboundMailNotWired;
    h.address_book = addressBookNotWired;
    h.setup_screens = setupScreensNotWired;
    h.pgp_add_keys = pgpAddKeysNotWired;
    h.search_filter = searchFilterNotWired;
    h.view_ansi_file = viewAnsiMessage;
    h.beep = terminalBeep;
    return h;
}

}  // namespace

ReaderHooks& readerHooks() {
    static ReaderHooks hooks = startHooks();
    return hooks;
}

void resetReaderHooks() { readerHooks() = startHooks(); }

}  // namespace quillon::reader
