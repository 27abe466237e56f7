/*
 * Keeps the program's one set of reader hooks and one record of the reader's place, each made on
 * first use and handed out by reference, so that wiring and reader work on the same object. The
 * default bell and table commands for the wiring are here too.
 */
#include "reader/reader_hooks.h"

#include "compose/table_editor.h"
#include "compose/translation_tables.h"
#include "platform/console.h"

namespace quillon::reader {

void selectActiveInboundTable() { compose::selectTable(nullptr, &compose::inboundTable()); }
void selectActiveOutboundTable() { compose::selectTable(nullptr, &compose::outboundTable()); }
void terminalBeep() {
    // Without a console the bell is silently skipped.
    if (platform::hasConsole()) platform::console().writeStdout("\a");
}

ui::HookSlots ReaderHooks::slots() const {
    // A snapshot of which slots are filled at the time of the call; a slot added to ReaderHooks
    // has to be listed here too.
    return {
        {"reply_to_sender", bool(reply_to_sender)},
        {"reply_in_other_area", bool(reply_in_other_area)},
        {"netmail_reply", bool(netmail_reply)},
        {"reply_to_addressee", bool(reply_to_addressee)},
        {"new_message_in_area", bool(new_message_in_area)},
        {"new_message_in_chosen_area", bool(new_message_in_chosen_area)},
        {"forward_message", bool(forward_message)},
        {"show_own_reply", bool(show_own_reply)},
        {"select_inbound_table", bool(select_inbound_table)},
        {"select_outbound_table", bool(select_outbound_table)},
        {"save_to_file", bool(save_to_file)},
        {"adopt_tagline", bool(adopt_tagline)},
        {"outbound_mail", bool(outbound_mail)},
        {"address_book", bool(address_book)},
        {"setup_screens", bool(setup_screens)},
        {"pgp_add_keys", bool(pgp_add_keys)},
        {"search_filter", bool(search_filter)},
        {"view_ansi_file", bool(view_ansi_file)},
        {"beep", bool(beep)},
        {"reply_packet_settled", bool(reply_packet_settled)},
    };
}

ReaderPlace& readerPlace() {
    static ReaderPlace place;
    return place;
}

ReaderHooks& readerHooks() {
    static ReaderHooks hooks;
    return hooks;
}

// Overwrites the object in place, so references already handed out stay valid; readerPlace() is
// left alone.
void resetReaderHooks() { readerHooks() = ReaderHooks{}; }

}  // namespace quillon::reader
