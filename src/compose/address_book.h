#pragma once
// The address book: entries of a name, a netmail and an Internet address,
// a subject and a first line, each found by its quick key.
//
// The reader's address-book command edits one entry in a dialog. An entry
// left with a quick key is kept in "ADDRBOOK.TXT" in the start directory
// (one entry a line, its seven fields separated by tabs, in UTF-8), taking
// the place of an entry with the same quick key; the netmail form then
// takes an entry's name, address and subject when its quick key is typed
// into the To field.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compose/macros.h"

namespace quillon::compose {

// Every text is NUL-terminated in a buffer one byte longer than its limit.
struct AddressBookEntry {
    char quickKey[36];
    char comment[71];
    char toName[36];
    FidoAddress address;
    char internetAddress[100];
    char subject[72];
    char firstLine[79];
};

constexpr const char* kAddressBookFile = "ADDRBOOK.TXT";

// The dialog of the reader's command: a new, empty entry edited field by
// field until Escape; kept when it has a quick key. False when it had one
// and could not be kept.
bool editAddressBookEntry();

// The kept entries (none when the file is missing or unreadable; a line
// that is not an entry is passed over).
std::vector<AddressBookEntry> loadAddressBook();
// Keeps entry, replacing the entry with the same quick key (compared
// without regard to case). The file is written under a scratch name and
// renamed into place; false when that fails (the old file stays whole).
bool keepAddressBookEntry(const AddressBookEntry& entry);
// The entry whose quick key is key (without regard to case).
std::optional<AddressBookEntry> findAddressBookEntry(std::string_view key);

}  // namespace quillon::compose
