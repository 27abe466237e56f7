#pragma once
// What the reader screen hands over to other parts of the program: the
// composing commands, saving, taglines, PGP, the outbound-mail list, the
// address book, translation-table choice, setup screens, the search filter,
// the ANSI viewer, the bell and the check that an old reply packet is
// settled. Every slot starts empty; the program's wiring (src/app) plugs
// in what is built, tests plug in recorders. A command whose slot is empty
// shows "Not available yet" (ui/hooks.h).
//
// The reader calls a hook with the current message loaded (currentHeader()
// and the packet's current area are that message's) and redraws afterwards.

#include <functional>
#include <string>

#include "ui/hooks.h"

namespace quillon::reader {

struct ReaderHooks {
    // Composing (the reader's message-entry commands).
    std::function<void()> reply_to_sender;
    std::function<void(bool to_addressee)> reply_in_other_area;
    std::function<void()> netmail_reply;
    std::function<void()> reply_to_addressee;
    std::function<void(int area)> new_message_in_area;
    std::function<void()> new_message_in_chosen_area;
    std::function<void()> forward_message;
    // True when it found the user's reply to this message and showed it
    // (the reader then redraws keeping its place).
    std::function<bool()> show_own_reply;
    // Translation tables: the table list on the active inbound/outbound table.
    std::function<void()> select_inbound_table;
    std::function<void()> select_outbound_table;
    std::function<void()> save_to_file;
    std::function<void(bool edit)> adopt_tagline;
    std::function<void()> outbound_mail;
    std::function<void()> address_book;
    std::function<void()> setup_screens;
    std::function<void()> pgp_add_keys;
    // The search filter on the list shown: marks every message that matches
    // none of the search texts with status bit 0x8000 and returns true when
    // at least one message matched (the filter is then active).
    //   first_message: the message the search starts from (from-here);
    //   personal_view: the list is a gathered list.
    std::function<bool(int first_message, bool personal_view)> search_filter;
    // Shows a message text written out by extractText in the ANSI viewer
    // (viewAnsiMessage).
    std::function<void(const std::string& path)> view_ansi_file;
    // Sounds the bell (personal mail).
    std::function<void()> beep;
    // Whether replies may change now (the old reply packet is settled);
    // the packet opening's. Without one the answer is yes.
    std::function<bool()> reply_packet_settled;

    // Every slot by name, in the order above.
    ui::HookSlots slots() const;
};

// The program-wide hooks, all empty until the wiring fills them.
ReaderHooks& readerHooks();

// The message the reader's commands work on while a hook runs: the area it
// lies in and its number within that area; 0 when no message is shown.
struct ReaderPlace {
    int area = 0;
    int message = 0;
};
ReaderPlace& readerPlace();
// Every slot empty again.
void resetReaderHooks();

// What the wiring plugs into the bell and the two table commands: the
// terminal bell, and the table list of "TABLES.DAT" working on the active
// inbound / outbound table.
void terminalBeep();
void selectActiveInboundTable();
void selectActiveOutboundTable();

}  // namespace quillon::reader
