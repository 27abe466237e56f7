#pragma once
// What the reader screen hands over to other parts of the program: the
// composing commands, saving, taglines, PGP, the outbound-mail list, the
// address book, translation-table choice, setup screens, the search filter
// and the bell. Each hook starts as a named no-op (or, for the bell, the
// terminal bell; the two table commands start as the table list on the
// active tables); the modules that implement the commands install theirs,
// and tests install recorders.
//
// The reader calls a hook with the current message loaded (currentHeader()
// and the packet's current area are that message's) and redraws afterwards.

#include <functional>
#include <string>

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
};

// The program-wide hooks, every member set (no-ops until installed).
ReaderHooks& readerHooks();
// Every hook back to its start value.
void resetReaderHooks();

// The start values, by name, so later work can see what is still unwired.
void replyToSenderNotWired();
void replyInOtherAreaNotWired(bool to_addressee);
void netmailReplyNotWired();
void replyToAddresseeNotWired();
void newMessageInAreaNotWired(int area);
void newMessageInChosenAreaNotWired();
void forwardMessageNotWired();
bool showOwnReplyNotWired();
void selectInboundTableNotWired();
void selectOutboundTableNotWired();
void saveToFileNotWired();
void adoptTaglineNotWired(bool edit);
void outboundMailNotWired();
void addressBookNotWired();
void setupScreensNotWired();
void pgpAddKeysNotWired();
bool searchFilterNotWired(int first_message, bool personal_view);
void terminalBeep();
// The start values of the two table commands: the table list of
// "TABLES.DAT" working on the active inbound / outbound table.
void selectActiveInboundTable();
void selectActiveOutboundTable();

}  // namespace quillon::reader
