#pragma once
// The reply store: everything the user writes in an open packet, kept until
// the reply packet is built, for every family in the Blue Wave reply layout
// (reply_records.h): the file Reply work path + identifier + ".UPL" and one
// text file per reply beside it.
//
// The store is reached through the MailPacket operations openReplies,
// closeReplies, loadReply, appendReply, rewriteReply, setReplyInactive and
// deleteReply; one reply at a time is held in memory as the ReplyView of
// the open packet's owner (theOpenPacket().replyView()).
//
// Invariants:
// - while the store is open, info.reply_count is the number of whole
//   records the file holds after its header (at most 65535); a reply is
//   counted only once its whole record is on disk, and a failed write
//   leaves the file as it was;
// - an existing header is read as it is and never rewritten;
// - a text file name taken from a record is used only when it is a plain
//   name in the Reply work path that does not start with "-" and names
//   neither one of the reader's own files nor the packet's own reply files
//   (identifier + ".*"), so a damaged or hostile store cannot make the
//   reader open or delete anything else;
// - a store whose records are removed is rewritten under a scratch name and
//   renamed into place, so a kill in the middle leaves the old store or the
//   new one, never a mixture.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "msgbase/bluewave_records.h"
#include "msgbase/packet.h"
#include "msgbase/reply_records.h"

namespace quillon::msgbase {

// The most replies a store counts (the count is 16-bit).
constexpr uint32_t kMaxReplies = 65535;

// identifier + ".UPL", identifier + ".UPI".
std::string replyStoreName(std::string_view identifier);
std::string replyIndexName(std::string_view identifier);
// The scratch names the store and the index are written under; a file of
// either name in the Reply work path is a leftover and goes when the store
// opens.
std::string replyStoreScratchName(std::string_view identifier);
std::string replyIndexScratchName(std::string_view identifier);

// A reply text file name the store may open or delete (see above).
bool usableReplyTextName(std::string_view name, std::string_view identifier);
// The current reply's text file: Reply work path + the ReplyView's text
// file name; "" when that name is not usable or no Reply work path is set.
std::string replyTextPath();

// The first line of a reply text written in UTF-8: the FidoNet character
// set kludge (level 4), led by byte 1 as the families' kludge lines are, or
// by "@" for QWK, whose kludge lines at the top of a text are "@" lines.
// The composer writes it, ended with CR LF; every family's reply writer
// carries a text's bytes unchanged, so the mark travels with the text, and
// whoever reads the stored text back knows it by this line.
constexpr std::string_view UTF8_REPLY_KLUDGE = "\x01" "CHRS: UTF-8 4";
constexpr std::string_view UTF8_REPLY_KLUDGE_QWK = "@CHRS: UTF-8 4";
inline std::string_view utf8ReplyKludge(uint8_t family) {
    return family == FAMILY_QWK ? UTF8_REPLY_KLUDGE_QWK : UTF8_REPLY_KLUDGE;
}
// Whether a reply text (or its first bytes) starts with either form of
// that line; the length of the line without its line end, 0 when not.
inline size_t utf8ReplyKludgeLength(std::string_view text) {
    for (std::string_view kludge : {UTF8_REPLY_KLUDGE, UTF8_REPLY_KLUDGE_QWK}) {
        if (text.substr(0, kludge.size()) != kludge) continue;
        if (text.size() == kludge.size() || text[kludge.size()] == '\r' || text[kludge.size()] == '\n')
            return kludge.size();
    }
    return 0;
}
inline bool replyTextIsUtf8(std::string_view text) { return utf8ReplyKludgeLength(text) != 0; }

// The header of a new store, with the login name and alias of the area
// file.
UplHeader newReplyStoreHeader(const AreaFileHeader& area_header);
UpiHeader newReplyIndexHeader();
UpiRecord replyIndexRecord(const ReplyRecord& record);

// Date texts of the ReplyView: "<unknown>" for 0, else "dd Mon yy hh:mm:ss"
// (month from the open packet's settings) with the second made even.
std::string replyDateText(uint32_t date);

// The date a reply is stored with: the local wall-clock time counted as if
// it were universal time, in seconds since 1970. Tests set their own clock
// (nullptr puts the real one back).
uint32_t replyDateNow();
void setReplyClock(std::function<int64_t()> local_seconds);

// The record a ReplyView gives (the record cleared first). as_append adds
// what only a new reply gets: the is-reply flag when it answers a message
// and, unless it is Internet mail, "REPLY: " + the answered message's
// identifier (msgid, when there is one) as its net destination.
void fillReplyRecord(ReplyRecord& record, const ReplyView& view, const AreaRecord* area,
                     uint32_t date, bool as_append, std::string_view msgid);
// The ReplyView a record gives.
void fillReplyView(ReplyView& view, const ReplyRecord& record);

}  // namespace quillon::msgbase
