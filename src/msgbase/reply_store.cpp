/*
 * Keeps the replies of an open packet in one file, a header followed by fixed-size records, and
 * converts between a record and the editable view. The packet methods share one record buffer, one
 * view and a reply count worked out from the file size at opening, so adding or removing a record
 * takes effect through reopenReplyStore. Appending and rewriting turn the current view into a
 * record, while deletion builds a second file and renames it over the first. The store must be
 * open before records can be reached, and closeReplies writes the index while the store can still
 * be read.
 */
#include "msgbase/reply_store.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "msgbase/bluewave_packet.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "msgbase/packet_names.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"

namespace quillon::msgbase {

namespace {

// Bytes moved at a time when deleteReply copies the store, so its memory use doesn't grow with the
// number of replies.
constexpr size_t kMoveChunk = 16384;
constexpr int64_t kRecordSize = UPL_RECORD_SIZE;
constexpr int64_t kHeaderSize = UPL_HEADER_SIZE;
constexpr char kReplyPrefix[] = "REPLY: ";

// Records count from 1, so record 1 starts right after the header. The offset of record count + 1
// is the end of the last whole record, which is where appendReply writes.
int64_t recordOffset(int64_t n) { return kHeaderSize + (n - 1) * kRecordSize; }

// The netmail attributes of the ReplyView and the netmail flags of a
// record, bit for bit.
struct NetmailBit {
    uint16_t view;
    uint16_t record;
};
constexpr NetmailBit kNetmailBits[] = {
    {NA_CRASH, NF_CRASH},         {NA_DIRECT, NF_DIRECT},         {NA_IMMEDIATE, NF_IMMEDIATE},
    {NA_HOLD, NF_HOLD},           {NA_KILL_SENT, NF_KILL_SENT},   {NA_FILE_ATTACH, NF_FILE_ATTACH},
    {NA_FILE_REQUEST, NF_FILE_REQUEST},
};

// A version text as the format stores it: every byte + 10.
template <size_t N>
void setShiftedVersion(char (&field)[N]) {
    // Clearing first and stopping at N - 1 keeps a zero byte at the end even when the version text
    // is too long. With the shift of 10 a '3' (51) is stored as 61; the closing zero is not
    // shifted.
    std::memset(field, 0, N);
    for (size_t i = 0; kReplyReaderVersion[i] != 0 && i + 1 < N; ++i)
        field[i] = static_cast<char>(kReplyReaderVersion[i] + kReplyVersionShift);
}

// Goes through the text rather than the raw bytes because the two fields may differ in length.
template <size_t N, size_t M>
void copyField(char (&to)[N], const char (&from)[M]) {
    setFieldText(to, fieldText(from));
}

// The clock lives in a function-local static, made on first use. The returned reference lets
// setReplyClock replace it; an empty function means the real clock.
std::function<int64_t()>& replyClock() {
    static std::function<int64_t()> clock;
    return clock;
}

// Splits the time into local calendar fields, then reads those fields back as if they were
// universal time. Two hours ahead of UTC, at 14:30 local time, the result is the count for 14:30
// UTC and not 12:30. replyDateText undoes this with gmtime_r, so the zone must not be applied a
// second time there.
int64_t localWallClockSeconds() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return static_cast<int64_t>(timegm(&tm));
}

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// --- names ----------------------------------------------------------------------

std::string replyStoreName(std::string_view identifier) { return std::string(identifier) + ".UPL"; }
std::string replyIndexName(std::string_view identifier) { return std::string(identifier) + ".UPI"; }
std::string replyStoreScratchName(std::string_view identifier) { return std::string(identifier) + ".UP$"; }
std::string replyIndexScratchName(std::string_view identifier) { return std::string(identifier) + ".UI$"; }

// Compares in upper case, so a name that differs from a reserved one only in case is refused too.
// The dot belongs to the identifier test: for the identifier "DEMO", "demo.upl" is refused but
// "DEMO1.TXT" passes.
bool usableReplyTextName(std::string_view name, std::string_view identifier) {
    if (!platform::isPlainFileName(name) || name.front() == '-') return false;
    // Read as unsigned so that bytes above 127, letters in the DOS character sets, don't turn
    // negative and fail as control characters.
    for (unsigned char c : name)
        if (c < 32 || c == 127) return false;
    const std::string upper = platform::upperAscii(name);
    for (size_t i = 0; i < kReaderOwnFileNameCount; ++i)
        if (upper == platform::upperAscii(kReaderOwnFileNames[i])) return false;
    // The packet's own reply files (the store, its index, file requests,
    // offline configuration) are identifier + "." + something.
    if (!identifier.empty() && startsWith(upper, platform::upperAscii(identifier) + ".")) return false;
    return true;
}

// Works from the shared view, not from a record, so the wanted reply has to be loaded first, as
// deleteReply does.
std::string replyTextPath() {
    const OpenPacket& owner = theOpenPacket();
    const std::string& dir = owner.settings().reply_work_dir;
    const std::string name = fieldText(replyView().text_file);
    if (dir.empty() || !usableReplyTextName(name, owner.identifier())) return "";
    // The OMEN store carries another name than identifier + ".UPL".
    if (const MailPacket* p = owner.packet();
        p && !p->reply_store_path.empty() && platform::equalsCaseless(platform::baseName(p->reply_store_path), name))
        return "";
    return platform::caselessPath(dir, name);
}

// --- records ----------------------------------------------------------------------

UplHeader newReplyStoreHeader(const AreaFileHeader& area_header) {
    // Value initialisation zeroes the whole header, so fields not set below reach the disk as 0
    // and not as stray memory.
    UplHeader h{};
    setShiftedVersion(h.reader_version);
    h.major_version = kReplyReaderMajor;
    h.minor_version = kReplyReaderMinor;
    setFieldText(h.reader_name, kReplyReaderName);
    h.header_length = UPL_HEADER_SIZE;
    h.record_length = UPL_RECORD_SIZE;
    copyField(h.login_name, area_header.login_name);
    copyField(h.alias_name, area_header.alias_name);
    setFieldText(h.reader_tear, kReplyReaderName);
    return h;
}

UpiHeader newReplyIndexHeader() {
    UpiHeader h{};
    setShiftedVersion(h.reader_version);
    return h;
}

// Takes its texts from the stored record, so the index agrees with the store and not with a view
// that is still being edited. Of the message flags it carries over just the private one.
UpiRecord replyIndexRecord(const ReplyRecord& r) {
    UpiRecord u{};
    copyField(u.from, r.from);
    copyField(u.to, r.to);
    copyField(u.subject, r.subject);
    u.date = r.date;
    copyField(u.text_file, r.text_file);
    copyField(u.area_tag, r.area_tag);
    u.flags = (r.message_flags & UF_PRIVATE) ? UPI_PRIVATE : 0;
    return u;
}

std::string replyDateText(uint32_t date) {
    if (date == 0) return "<unknown>";
    // The value counts the wall-clock time as universal time.
    std::time_t t = static_cast<std::time_t>(date);
    // gmtime_r gives back the wall-clock fields that localWallClockSeconds counted; localtime_r
    // would add the zone offset again.
    std::tm tm{};
    gmtime_r(&t, &tm);
    // tm_mon counts from 0 and monthAbbreviation is asked with 1 for January. The name comes from
    // settings, so it is cut to three bytes to keep the text's width.
    std::string month = theOpenPacket().monthAbbreviation(tm.tm_mon + 1);
    if (month.size() > 3) month.resize(3);
    char buf[40];
    // tm_year counts from 1900, so 2024 is 124 and prints as 24. Clearing the lowest bit makes the
    // second even: 37 becomes 36.
    std::snprintf(buf, sizeof buf, "%02d %s %02d %02d:%02d:%02d", tm.tm_mday, month.c_str(), tm.tm_year % 100,
                  tm.tm_hour, tm.tm_min, tm.tm_sec & ~1);
    return buf;
}

uint32_t replyDateNow() {
    // A clock set through setReplyClock wins over the system time.
    const int64_t seconds = replyClock() ? replyClock()() : localWallClockSeconds();
    // The record holds 32 unsigned bits, so the value is held at the ends of that range instead of
    // wrapping. A time before 1970 becomes 0, which replyDateText shows as "<unknown>".
    return static_cast<uint32_t>(std::clamp<int64_t>(seconds, 0, UINT32_MAX));
}

void setReplyClock(std::function<int64_t()> local_seconds) { replyClock() = std::move(local_seconds); }

// Used for new and for edited replies. With as_append false the is-reply flag and the "REPLY: "
// line are not set here; rewriteReply carries them over from the stored record.
void fillReplyRecord(ReplyRecord& r, const ReplyView& v, const AreaRecord* area, uint32_t date, bool as_append,
                     std::string_view msgid) {
    // Clears the caller's record, so anything to be kept from its former content must be copied
    // beforehand.
    r = ReplyRecord{};
    copyField(r.from, v.from);
    // Internet mail has its addressee in net_dest and leaves the to field empty; other replies use
    // the to field, which frees net_dest for the "REPLY: " line.
    const bool internet = (v.replyFlags & RV_INTERNET) != 0;
    if (internet)
        copyField(r.net_dest, v.addressee);
    else
        copyField(r.to, v.addressee);
    copyField(r.subject, v.subject);
    r.dest_zone = v.dest_zone;
    r.dest_net = v.dest_net;
    r.dest_node = v.dest_node;
    r.dest_point = v.dest_point;
    if (v.replyFlags & RV_PRIVATE) r.message_flags |= UF_PRIVATE;
    // Netmail attributes are carried over only together with the netmail flag; without it the
    // view's attributes are dropped.
    if (v.replyFlags & RV_NETMAIL) {
        r.message_flags |= UF_NETMAIL;
        for (const NetmailBit& b : kNetmailBits)
            if (v.netmailAttributes & b.view) r.netmail_flags |= b.record;
    }
    r.date = date;
    r.reply_to = v.reply_to;
    // reply_to is stored either way, but 0 means that the reply answers no message and so gets no
    // flag.
    if (as_append && v.reply_to != 0) {
        r.message_flags |= UF_IS_REPLY;
        if (!msgid.empty() && !internet) setFieldText(r.net_dest, std::string(kReplyPrefix) + std::string(msgid));
    }
    copyField(r.text_file, v.text_file);
    copyField(r.area_tag, v.area_tag);
    // With no area found, the area flags and the network type stay 0 from the clearing above.
    if (area) {
        r.area_flags = area->area_flags;
        r.network_type = area->network_type;
    }
}

// The reverse of fillReplyRecord. The stored network type, not a view flag, decides here which
// field holds the addressee, so a record written without its area is read by its to field unless
// NET_INTERNET is 0.
void fillReplyView(ReplyView& v, const ReplyRecord& r) {
    v = ReplyView{};
    copyField(v.from, r.from);
    if (r.network_type == NET_INTERNET)
        copyField(v.addressee, r.net_dest);
    else
        copyField(v.addressee, r.to);
    copyField(v.subject, r.subject);
    setFieldText(v.date, replyDateText(r.date));
    v.reply_to = r.reply_to;
    v.dest_zone = r.dest_zone;
    v.dest_net = r.dest_net;
    v.dest_node = r.dest_node;
    v.dest_point = r.dest_point;
    copyField(v.area_tag, r.area_tag);
    if (r.message_flags & UF_INACTIVE) v.replyFlags |= RV_INACTIVE;
    if (r.message_flags & UF_PRIVATE) v.replyFlags |= RV_PRIVATE;
    // As in the other direction, the attributes count only when the record is marked as netmail.
    if (r.message_flags & UF_NETMAIL) {
        v.replyFlags |= RV_NETMAIL;
        for (const NetmailBit& b : kNetmailBits)
            if (r.netmail_flags & b.record) v.netmailAttributes |= b.view;
    }
    copyField(v.text_file, r.text_file);
}

// --- the store file -------------------------------------------------------------------

bool MailPacket::openReplyStore(const std::string& path) {
    // Everything from a former store is reset before the first step that can fail, so a false
    // return leaves the store marked closed with a count of 0.
    closeReplyText();
    reply_store_file.close();
    reply_store_open = false;
    reply_store_damage.clear();
    info.reply_count = 0;
    reply_store_path = path;
    platform::DosFile& f = reply_store_file;
    if (f.open(path, platform::OpenMode::ReadWrite)) {
        const int64_t size = f.size();
        if (size >= kHeaderSize) {
            // A file long enough for a header that can't be read is closed unchanged. Going on
            // would lead to the truncation below and lose its replies.
            if (!f.seek(0) || f.read(&reply_store_header, sizeof reply_store_header) != kHeaderSize) {
                f.close();  // unreadable: left as it is
                return false;
            }
            // The division rounds down, so a file with three and a half records counts 3. The half
            // record stays on disk until the next append writes over it.
            int64_t records = (size - kHeaderSize) / kRecordSize;
            if ((size - kHeaderSize) % kRecordSize != 0)
                reply_store_damage = "The reply store ends in a partial record; it is left out.";
            // Checked before the cast below: 65536 records would turn into 0 in the 16-bit count.
            if (records > int64_t(kMaxReplies)) {
                records = kMaxReplies;
                reply_store_damage = "The reply store holds more replies than can be counted; the rest are left out.";
            }
            info.reply_count = static_cast<uint16_t>(records);
            reply_store_open = true;
            return true;
        }
        // Empty, or too short to hold a header (and so no reply): it gets a
        // new header.
        if (size > 0) reply_store_damage = "The reply store had a damaged header; it was made new.";
        // Removes the remains of a short header before the new one is written at offset 0.
        if (!f.truncate(0)) {
            f.close();
            return false;
        }
    } else if (platform::pathExists(path) || !f.open(path, platform::OpenMode::Create)) {
        // One that is there but cannot be written (a link, a directory, no
        // permission) is never replaced.
        return false;
    }
    reply_store_header = newReplyStoreHeader(area_header_);
    if (!f.seek(0) || !f.write(&reply_store_header, sizeof reply_store_header)) {
        // An empty file is left behind rather than part of a header; the next opening finds size 0
        // and tries again without reporting damage.
        f.truncate(0);
        f.close();
        return false;
    }
    reply_store_open = true;
    return true;
}

// Leaves reply_store_path and the reply count as they are; the index and the operations can't use
// the file until it is opened again.
void MailPacket::closeReplyStore() {
    reply_store_file.close();
    reply_store_open = false;
}

// Fills the shared reply_record, replacing what was there. The range check keeps a number outside
// 1 to the count from reaching the header or a partial record at the end.
bool MailPacket::readReplyRecord(int n) {
    if (!reply_store_open || n < 1 || n > info.reply_count) return false;
    return reply_store_file.seek(recordOffset(n)) &&
           reply_store_file.read(&reply_record, sizeof reply_record) == sizeof reply_record;
}

// Writes the shared reply_record at a byte offset, not at a record number, and leaves the count
// alone; appendReply depends on reopening for that.
bool MailPacket::writeReplyRecord(int64_t offset) {
    return reply_store_file.seek(offset) && reply_store_file.write(&reply_record, sizeof reply_record);
}

// Closing the file and opening it again puts what was written on disk, as
// the format's readers expect of a store that another program may read.
void MailPacket::reopenReplyStore() {
    // openReplyStore clears the damage text, so it is copied here and put back; otherwise the
    // user's first append would wipe a message from the original opening. The new opening also
    // takes the count from the file size again, which is how an appended or deleted record shows
    // up in info.reply_count.
    const std::string path = reply_store_path;
    const std::string damage = reply_store_damage;
    closeReplyStore();
    openReplyStore(path);
    reply_store_damage = damage;
}

// --- the operations -------------------------------------------------------------------

bool MailPacket::loadReply(int n) {
    if (!readReplyRecord(n)) return false;
    fillReplyView(replyView(), reply_record);
    return true;
}

// Returns a pointer to a member, so the result holds only until the next call overwrites it. Null
// means that no area carries the view's tag.
const AreaRecord* MailPacket::replyArea(const ReplyView& view) {
    const int area = findAreaByTag(fieldText(view.area_tag));
    if (area == 0) return nullptr;
    reply_area_ = areaRecord(area);
    return &reply_area_;
}

// Turns the current view into a new last record. Success needs both the write and the reopening,
// since a store that didn't open again can't be used further.
bool MailPacket::appendReply() {
    if (!reply_store_open || info.reply_count >= kMaxReplies) return false;
    const ReplyView& view = replyView();
    fillReplyRecord(reply_record, view, replyArea(view), replyDateNow(), true, facts.msgid);
    // At the end of the last whole record: a partial one after it goes.
    const int64_t offset = recordOffset(int64_t(info.reply_count) + 1);
    const bool written = writeReplyRecord(offset);
    // Cutting at the offset where the record began brings the file back to its whole records, so
    // the recount in reopenReplyStore finds the old number.
    if (!written) reply_store_file.truncate(offset);  // no half record stays
    reopenReplyStore();
    return written && reply_store_open;
}

// Replaces record n in place with the current view and today's date; its size and number don't
// change.
bool MailPacket::rewriteReply(int n) {
    if (!readReplyRecord(n)) return false;
    // fillReplyRecord clears reply_record, so the stored version is copied first. It serves for
    // the carried-over fields and for undoing a failed write.
    const ReplyRecord old = reply_record;
    const ReplyView& view = replyView();
    fillReplyRecord(reply_record, view, replyArea(view), replyDateNow(), false, {});
    // Editing a reply again changes neither whether it is sent nor what it
    // answers: the inactive and is-reply flags and the "REPLY: " line of
    // the stored record stay.
    reply_record.message_flags |= old.message_flags & (UF_INACTIVE | UF_IS_REPLY);
    // Internet mail is left out because its net_dest holds the address just taken from the view.
    // The copy is of the raw bytes, so the line stays exactly as stored.
    if (!(view.replyFlags & RV_INTERNET) && startsWith(fieldText(old.net_dest), kReplyPrefix))
        std::memcpy(reply_record.net_dest, old.net_dest, sizeof old.net_dest);
    const bool written = writeReplyRecord(recordOffset(n));
    if (!written) {
        // writeReplyRecord always writes the shared buffer, so the old record is swapped in to put
        // it back over a half-written one. Afterwards the buffer holds the user's version again.
        const ReplyRecord mine = reply_record;
        reply_record = old;
        writeReplyRecord(recordOffset(n));
        reply_record = mine;
    }
    reopenReplyStore();
    return written && reply_store_open;
}

// Reads the record first so that the other message flags keep their stored values when the word is
// written back.
bool MailPacket::setReplyInactive(int n, bool on) {
    if (!readReplyRecord(n)) return false;
    if (on)
        reply_record.message_flags |= UF_INACTIVE;
    else
        reply_record.message_flags &= static_cast<uint16_t>(~UF_INACTIVE);
    // Only the flag word changes on disk.
    return reply_store_file.seek(recordOffset(n) + offsetof(ReplyRecord, message_flags)) &&
           reply_store_file.write(&reply_record.message_flags, sizeof reply_record.message_flags);
}

// Removes record n by copying all the others to a scratch file that then takes the store's place.
// Later replies move down by one, so numbers above n held by a caller are out of date afterwards.
bool MailPacket::deleteReply(int n) {
    if (!loadReply(n)) return false;
    // Worked out while the view still holds reply n, as loadReply has just left it.
    const std::string text_path = replyTextPath();
    const std::string dir = platform::dirName(reply_store_path);
    const std::string scratch = platform::caselessPath(dir, replyStoreScratchName(theOpenPacket().identifier()));
    if (scratch.empty()) return false;

    // The store without record n, under a scratch name first.
    platform::DosFile out;
    bool ok = out.open(scratch, platform::OpenMode::Create);
    std::vector<char> chunk(kMoveChunk);
    // Copies a byte range in chunks. Both calls share ok, so after a failure the second one does
    // nothing and the rename is skipped.
    auto copyRange = [&](int64_t from, int64_t length) {
        while (ok && length > 0) {
            const size_t take = static_cast<size_t>(std::min<int64_t>(length, int64_t(chunk.size())));
            ok = reply_store_file.seek(from) && reply_store_file.read(chunk.data(), take) == take &&
                 out.write(chunk.data(), take);
            from += int64_t(take);
            length -= int64_t(take);
        }
    };
    // For n = 2 of 5 this copies the header and record 1, and the next call copies three records
    // from record 3 on. When n is the last reply, that second length is 0. A partial record at the
    // end is not copied, since the length comes from the count.
    copyRange(0, recordOffset(n));
    copyRange(recordOffset(n + 1), (int64_t(info.reply_count) - n) * kRecordSize);
    out.close();
    // Up to here the old store is untouched, so a failure only costs the scratch file.
    ok = ok && std::rename(scratch.c_str(), reply_store_path.c_str()) == 0;
    if (!ok) {
        platform::deleteFile(scratch);
        return false;
    }
    // The open handle still belongs to the file that was replaced; reopening moves to the new one
    // and takes the lower count.
    reopenReplyStore();
    // The text goes last: a stop before this point leaves an unused text file, not a reply whose
    // text is gone.
    if (!text_path.empty()) platform::deleteFile(text_path);
    return true;
}

// --- Blue Wave ---------------------------------------------------------------------------

void BlueWavePacket::openReplies() {
    // A second call keeps the open store and its count instead of reading them again.
    if (reply_store_open) return;
    const OpenPacket& owner = theOpenPacket();
    const std::string& dir = owner.settings().reply_work_dir;
    const std::string& id = owner.identifier();
    // Without a work path or a usable identifier no store name can be formed, so the packet simply
    // has no replies.
    if (dir.empty() || !usablePacketIdentifier(id)) {
        closeReplyText();
        info.reply_count = 0;
        return;
    }
    // What a kill in the middle of a rewrite left.
    for (const std::string& name : {replyStoreScratchName(id), replyIndexScratchName(id)})
        if (std::string left = platform::findCaseless(dir, name); !left.empty()) platform::deleteFile(left);
    openReplyStore(platform::caselessPath(dir, replyStoreName(id)));
}

// The index has to come first because writeReplyIndex reads the records through the store file
// that closeReplyStore closes.
void BlueWavePacket::closeReplies() {
    if (!reply_store_open) return;
    if (area_header_.version < 3 && area_header_.uses_reply_store == 0) writeReplyIndex();
    closeReplyStore();
}

// The ".UPI" of the store's replies, beside the store; when it cannot be
// written there is none.
void BlueWavePacket::writeReplyIndex() {
    const std::string dir = platform::dirName(reply_store_path);
    const std::string& id = theOpenPacket().identifier();
    const std::string scratch = platform::caselessPath(dir, replyIndexScratchName(id));
    const std::string target = platform::caselessPath(dir, replyIndexName(id));
    // caselessPath gives an empty path when no name can be used; nothing has been created yet at
    // this point.
    if (scratch.empty() || target.empty()) return;
    platform::DosFile out;
    if (!out.open(scratch, platform::OpenMode::Create)) return;
    const UpiHeader header = newReplyIndexHeader();
    bool ok = out.write(&header, sizeof header);
    constexpr int kBatch = 64;
    std::vector<ReplyRecord> records(kBatch);
    std::vector<UpiRecord> index(kBatch);
    // Reads up to 64 records at a time: 100 replies make batches of 64 and 36, starting at records
    // 1 and 65. With no replies the loop is skipped and the index is just its header.
    for (int first = 1; ok && first <= info.reply_count; first += kBatch) {
        const int count = std::min(kBatch, info.reply_count - first + 1);
        const size_t bytes = size_t(count) * sizeof(ReplyRecord);
        ok = reply_store_file.seek(recordOffset(first)) && reply_store_file.read(records.data(), bytes) == bytes;
        for (int i = 0; ok && i < count; ++i) index[size_t(i)] = replyIndexRecord(records[size_t(i)]);
        ok = ok && out.write(index.data(), size_t(count) * sizeof(UpiRecord));
    }
    out.close();
    // The scratch file takes the index's name only after every batch was written, so a
    // half-written index never gets that name.
    if (!ok || std::rename(scratch.c_str(), target.c_str()) != 0) platform::deleteFile(scratch);
}

}  // namespace quillon::msgbase
