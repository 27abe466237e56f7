#pragma once
// The QWK reply file (identifier + ".MSG" in the Reply work path, carried
// by the ".REP" reply packet): laid out like MESSAGES.DAT, a first block
// holding the packet identifier, then for each reply a 128-byte header
// block (qwk_records.h) and its text blocks, lines ending in 0xE3, the last
// block padded with spaces.
//
// While a QWK packet is open its replies live in the reply store
// (reply_store.h) like every family's: closing writes the store out as the
// reply file, and opening a packet whose store is gone reads an old reply
// file back into it.
//
// A To, From or Subject longer than its 25-character header field goes
// whole on a "To: ", "From: " or "Subject: " line at the top of the text
// (the extended form most doors read), the header holding the cut form;
// reading back, such lines at the top give the long forms and leave the
// text.
//
// An old reply file comes from a stranger: it is checked whole before any
// reply is taken from it (every block count inside the file, every
// conference one of the packet's), and a damaged one is refused as a whole.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/dos_files.h"

namespace quillon::packets {

// identifier + ".MSG", and the scratch name it is written under.
std::string qwkReplyFileName(const std::string& identifier);
std::string qwkReplyScratchName(const std::string& identifier);

struct QwkReplyWriting {
    std::string identifier;     // block 1, and what text file names must not be
    bool mixed_case = false;    // from and to as stored; else in upper case
};

struct QwkReplyWritten {
    bool created = false;       // the reply file is in place
    int replies = 0;            // replies written to it
    int left_out = 0;           // replies whose text could not be read
};

// Writes the `count` records of the open reply store `store` (its 256-byte
// header, then 320-byte records) as the reply file reply_dir + identifier +
// ".MSG", under a scratch name first and renamed into place. An inactive
// reply goes with the inactive mark (0xE2), so that it comes back inactive
// with the old reply packet. Once the file is in place the text files of
// the store's records are removed; when it cannot be written, nothing is
// removed and the store is kept for the next try.
QwkReplyWritten writeQwkReplyFile(platform::DosFile& store, uint32_t count, const std::string& reply_dir,
                                  const QwkReplyWriting& writing);

struct QwkReplyRead {
    bool found = false;         // there was an old reply file
    int loaded = 0;             // replies appended to the store
    std::string problem;        // why it was refused ("" when it was not)
};

// Reads the old reply file reply_dir + identifier + ".MSG" into the open
// reply store `store` holding `count` records: each reply gets the text
// file "%06i.MSG" (its number in the store) in reply_dir and a record
// appended to the store. known_conference says whether the packet has a
// conference (nullptr: any). Nothing is appended when the file is refused;
// the file itself is left as it is.
QwkReplyRead readQwkReplyFile(platform::DosFile& store, uint32_t count, const std::string& reply_dir,
                              const std::string& identifier,
                              const std::function<bool(unsigned)>& known_conference);

// The reply store's date (local wall-clock seconds since 1970) of the
// header's "mm-dd-yy" and "hh:mm"; 0 when they are no date. Two-digit
// years below 70 are 20yy.
uint32_t qwkDateSeconds(const char (&date)[8], const char (&time)[5]);
// The header's date and time of such seconds.
void qwkDateFields(uint32_t seconds, char (&date)[8], char (&time)[5]);

}  // namespace quillon::packets
