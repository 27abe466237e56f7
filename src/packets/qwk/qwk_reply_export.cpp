/*
 * Carries replies between the open packet's reply store and a QWK reply file. When a packet is
 * opened without a store, an old reply file is read in two passes: the first walks the header
 * blocks and can refuse the file, the second writes a text file and a store record for each reply.
 * Closing goes the other way: each store record and its text file become a header block and padded
 * text blocks in a scratch file, which is then renamed into place. The store and the text files
 * may be deleted only after that rename, since until then they hold the replies.
 */
#include "packets/qwk/qwk_reply_export.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "msgbase/open_packet.h"
#include "msgbase/packet_names.h"
#include "msgbase/reply_records.h"
#include "msgbase/reply_store.h"
#include "packets/qwk/qwk_packet.h"
#include "packets/qwk/qwk_records.h"
#include "platform/fixed_text.h"

namespace quillon::packets {

namespace {

using msgbase::ReplyRecord;

// Signed, so that products and remainders with int64_t file sizes and block numbers are not
// converted to unsigned.
constexpr int64_t kBlock = int64_t(QWK_BLOCK_SIZE);
// Width of the to, from and subject fields; a text of exactly 25 characters still fits and gets no
// long line.
constexpr size_t kFieldWidth = 25;
constexpr uint32_t kMostBlocks = 999999;  // what the 6-digit count holds

// Written by writeQwkReplyFile and matched by readQwkReplyFile, case and trailing space included,
// so both directions depend on the same spelling.
constexpr std::string_view kLongTo = "To: ";
constexpr std::string_view kLongFrom = "From: ";
constexpr std::string_view kLongSubject = "Subject: ";

// Records count from 1: with a 256-byte header and 320-byte records, record 3 starts at 256 + 2 *
// 320 = 896. n must not be 0, because n - 1 is unsigned and would wrap.
int64_t recordOffset(uint32_t n) {
    return int64_t(msgbase::UPL_HEADER_SIZE) + int64_t(n - 1) * msgbase::UPL_RECORD_SIZE;
}

// Left-aligned into a space-filled field, cut at its width.
void putField(char* field, size_t width, std::string_view text) {
    // No NUL is written; a text as wide as the field fills it to the last byte.
    std::memset(field, ' ', width);
    std::memcpy(field, text.data(), std::min(width, text.size()));
}
template <size_t N>
void putField(char (&field)[N], std::string_view text) {
    putField(field, N, text);
}

// Changes ASCII letters only, whatever the locale; bytes above 127 stay as they are.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// A file of the Reply work path that is read into a reply packet: never
// through a link, which a stranger's archive could have left pointing at
// any file of the user's.
std::optional<std::string> readPlainFile(const std::string& path) {
    // symlink_status looks at the path itself, not at what it points to, and with the error code a
    // missing file does not throw but goes on to readWholeFile.
    std::error_code ec;
    if (path.empty() || std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) return std::nullopt;
    return platform::readWholeFile(path);
}

// substr stops at the end of s, so a text shorter than the prefix simply compares unequal.
bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before. For 1970-01-01 y becomes 1969, era 4, yoe 369, doy 306 and doe 135080, and
    // 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

// The inverse of daysFromCivil, again with years starting in March: day 0 gives era 4, doe 135080,
// yoe 369, doy 306 and mp 10, hence January 1, and the year moves up from 1969 to 1970 because m
// <= 2.
void civilFromDays(int64_t z, int& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The leap days are taken out before dividing: for doe 1460, the leap day ending the fourth
    // year, (1460 - 1) / 365 is 3, where 1460 / 365 would already give 4.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int>(int64_t(yoe) + era * 400 + (m <= 2));
}

// Two digits at text[0..1]; -1 when they are not digits.
int twoDigits(const char* text) {
    // Reads exactly two bytes, as the header fields have no terminator. A space-padded " 5" gives
    // -1 too, and qwkDateSeconds then returns 0.
    if (text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') return -1;
    return (text[0] - '0') * 10 + (text[1] - '0');
}

// The reply's text converted to the reply file's form: every line end
// (CR LF, a CR, a lone LF) 0xE3; the long-field lines first.
std::string replyFileText(std::string_view stored, const std::vector<std::string>& long_lines) {
    std::string out;
    out.reserve(stored.size() + 160);
    for (const std::string& line : long_lines) {
        out += line;
        out += char(QWK_LINE_END);
    }
    // A CR LF pair gives its one mark at the CR, and the LF is dropped because the byte before it
    // was a CR. "A", CR LF, "B", LF, LF, "C" becomes A, 0xE3, B, 0xE3, 0xE3, C.
    for (size_t i = 0; i < stored.size(); ++i) {
        const char c = stored[i];
        if (c == '\r')
            out += char(QWK_LINE_END);
        else if (c == '\n') {
            if (i == 0 || stored[i - 1] != '\r') out += char(QWK_LINE_END);
        } else
            out += c;
    }
    return out;
}

// The texts at full length, in the case they are sent in; both the long-field lines and the cut
// header fields are made from them.
struct OutgoingFields {
    std::string to, from, subject;
};

// The header block of one reply; blocks is the count with this header.
QwkHeader replyHeader(const ReplyRecord& r, const OutgoingFields& f, uint32_t blocks) {
    // Filling with spaces first leaves password and unused blank, as nothing below sets them.
    QwkHeader h;
    std::memset(&h, ' ', sizeof h);
    h.status = (r.message_flags & msgbase::UF_PRIVATE) ? '*' : ' ';
    // In a reply the number field carries the area tag, and the same tag, read as a number, goes
    // into the binary conference field below.
    const std::string tag = fieldText(r.area_tag);
    putField(h.number, tag);
    qwkDateFields(r.date, h.date, h.time);
    putField(h.to, f.to);
    putField(h.from, f.from);
    putField(h.subject, f.subject);
    char number[16];
    // A number the 8-digit field cannot hold is left out rather than cut
    // into another one.
    if (r.reply_to != 0 && r.reply_to <= 99999999u) {
        std::snprintf(number, sizeof number, "%lu", static_cast<unsigned long>(r.reply_to));
        putField(h.reference, number);
    } else {
        putField(h.reference, "0");
    }
    // The caller has kept blocks within kMostBlocks, so the digits fit the six-character field
    // uncut.
    std::snprintf(number, sizeof number, "%lu", static_cast<unsigned long>(blocks));
    putField(h.blocks, number);
    // An inactive reply travels marked as such, so that it comes back
    // inactive with the old reply packet instead of being lost at close.
    h.active = (r.message_flags & msgbase::UF_INACTIVE) ? QWK_INACTIVE : QWK_ACTIVE;
    // Limited before the cast, which would otherwise turn 65536 into conference 0. A tag without
    // leading digits gives 0.
    h.conference = static_cast<uint16_t>(std::min<uint32_t>(qwkFieldNumber(tag.data(), tag.size()), 65535));
    return h;
}

}  // namespace

std::string qwkReplyFileName(const std::string& identifier) { return identifier + ".MSG"; }
// In the same directory as the reply file, so that the rename stays within one file system.
std::string qwkReplyScratchName(const std::string& identifier) { return identifier + ".MS$"; }

uint32_t qwkDateSeconds(const char (&date)[8], const char (&time)[5]) {
    // The separators are skipped unchecked, so "07/04/95" reads like "07-04-95".
    const int month = twoDigits(date), day = twoDigits(date + 3), year = twoDigits(date + 6);
    const int hour = twoDigits(time), minute = twoDigits(time + 3);
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < 0 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59)
        return 0;
    // 69 becomes 2069 and 70 becomes 1970, so no accepted date lies before 1970; 01-01-70 00:00
    // gives 0, the same value as no date.
    const int full_year = year < 70 ? 2000 + year : 1900 + year;
    const int64_t s = daysFromCivil(full_year, unsigned(month), unsigned(day)) * 86400 + hour * 3600 + minute * 60;
    return s < 0 || s > int64_t(UINT32_MAX) ? 0 : static_cast<uint32_t>(s);
}

// snprintf ends its text with a NUL that the 8- and 5-byte fields have no room for, so the text is
// built in a larger buffer and copied without it. Odd seconds are dropped: 3661 gives "01-01-70"
// and "01:01".
void qwkDateFields(uint32_t seconds, char (&date)[8], char (&time)[5]) {
    int y;
    unsigned m, d;
    civilFromDays(int64_t(seconds / 86400), y, m, d);
    const unsigned rest = seconds % 86400;
    char text[32];
    std::snprintf(text, sizeof text, "%02u-%02u-%02d", m, d, y % 100);
    std::memcpy(date, text, sizeof date);
    std::snprintf(text, sizeof text, "%02u:%02u", rest / 3600, rest / 60 % 60);
    std::memcpy(time, text, sizeof time);
}

// One pass over the store. A reply whose text has an unusable name, cannot be read or needs too
// many blocks is counted in left_out and the pass goes on; a failed store read or file write ends
// it and discards the scratch file.
QwkReplyWritten writeQwkReplyFile(platform::DosFile& store, uint32_t count, const std::string& reply_dir,
                                  const QwkReplyWriting& writing) {
    QwkReplyWritten result;
    const std::string scratch = platform::caselessPath(reply_dir, qwkReplyScratchName(writing.identifier));
    const std::string target = platform::caselessPath(reply_dir, qwkReplyFileName(writing.identifier));
    if (scratch.empty() || target.empty()) return result;
    platform::DosFile out;
    if (!out.open(scratch, platform::OpenMode::Create)) return result;

    char first[QWK_BLOCK_SIZE];
    putField(first, sizeof first, writing.identifier);
    bool ok = out.write(first, sizeof first);
    std::vector<std::string> texts;  // the text files to remove afterwards
    for (uint32_t n = 1; ok && n <= count; ++n) {
        ReplyRecord r;
        ok = store.seek(recordOffset(n)) && store.read(&r, sizeof r) == sizeof r;
        if (!ok) break;
        const std::string name = fieldText(r.text_file);
        // The name comes from a store record and is checked before it is joined to the directory,
        // because the resulting path is read here and deleted at the end.
        const bool usable = msgbase::usableReplyTextName(name, writing.identifier);
        if (usable) texts.push_back(platform::caselessPath(reply_dir, name));
        std::optional<std::string> stored;
        if (usable) stored = readPlainFile(texts.back());
        if (!stored) {
            ++result.left_out;
            continue;
        }
        OutgoingFields f{fieldText(r.to), fieldText(r.from), fieldText(r.subject)};
        // The subject keeps its case either way.
        if (!writing.mixed_case) {
            f.to = upper(f.to);
            f.from = upper(f.from);
        }
        std::vector<std::string> long_lines;
        // A To of 30 characters gives a 34-character line here, while putField cuts the header's
        // copy to 25.
        if (f.to.size() > kFieldWidth) long_lines.push_back(std::string(kLongTo) + f.to);
        if (f.from.size() > kFieldWidth) long_lines.push_back(std::string(kLongFrom) + f.from);
        if (f.subject.size() > kFieldWidth) long_lines.push_back(std::string(kLongSubject) + f.subject);
        std::string text = replyFileText(*stored, long_lines);
        // Rounded up: 128 bytes take one block, 129 take two, an empty text none. The header block
        // is added to that, so a text may fill at most 999998 blocks.
        const uint64_t text_blocks = (text.size() + QWK_BLOCK_SIZE - 1) / QWK_BLOCK_SIZE;
        if (text_blocks + 1 > kMostBlocks) {
            ++result.left_out;
            continue;
        }
        // Padding to a whole block puts the next header on a block boundary, where the reader
        // looks for it by block count alone.
        text.resize(size_t(text_blocks) * QWK_BLOCK_SIZE, ' ');
        const QwkHeader h = replyHeader(r, f, static_cast<uint32_t>(text_blocks + 1));
        ok = out.write(&h, sizeof h) && out.write(text);
        // Counted even when the write above has failed; the failure path sets the count back to 0.
        ++result.replies;
    }
    out.close();
    // Replaces a reply file left by an earlier closing.
    if (!ok || std::rename(scratch.c_str(), target.c_str()) != 0) {
        // The list of text files is dropped unused here, so the store and its texts remain for
        // another try.
        platform::deleteFile(scratch);
        result.replies = 0;
        return result;
    }
    result.created = true;
    for (const std::string& t : texts)
        if (!t.empty()) platform::deleteFile(t);
    return result;
}

// count is a local copy that grows with each appended record; the caller sees the new records by
// reopening the store.
QwkReplyRead readQwkReplyFile(platform::DosFile& store, uint32_t count, const std::string& reply_dir,
                              const std::string& identifier,
                              const std::function<bool(unsigned)>& known_conference) {
    QwkReplyRead result;
    const std::string path = platform::findCaseless(reply_dir, qwkReplyFileName(identifier));
    if (path.empty()) return result;
    result.found = true;
    const std::string shown = qwkReplyFileName(identifier);
    platform::DosFile in;
    std::error_code ec;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec)) ||
        !in.open(path, platform::OpenMode::Read)) {
        result.problem = "The old reply file " + shown + " cannot be read; no reply was loaded from it.";
        return result;
    }
    const int64_t size = in.size();
    if (size < kBlock) {
        result.problem = "The old reply file " + shown + " is shorter than one block; no reply was loaded from it.";
        return result;
    }
    // A file of just 128 bytes passes and holds no replies; the smallest reply, a header without
    // text, adds one block.
    if (size % kBlock != 0) {
        result.problem = "The old reply file " + shown + " ends in a partial block; no reply was loaded from it.";
        return result;
    }
    const int64_t blocks = size / kBlock;

    // First the whole file is checked: where each reply starts and ends.
    struct Reply {
        int64_t block;      // its header, from 0
        uint32_t blocks;    // with the header
    };
    std::vector<Reply> replies;
    // Steps from header to header by block count. In a file of 6 blocks, a reply of 3 at block 1
    // leads to block 4, where a count of 2 ends exactly at 6 and a count of 3 is refused.
    for (int64_t b = 1; b < blocks;) {
        QwkHeader h;
        if (!in.seek(b * kBlock) || in.read(&h, sizeof h) != sizeof h) {
            result.problem = "The old reply file " + shown + " cannot be read; no reply was loaded from it.";
            return result;
        }
        const uint32_t n = qwkFieldNumber(h.blocks);
        // A count of 0, also the result of a field without digits, would keep b in place forever.
        // The upper limit also bounds the body allocated in the second pass.
        if (n == 0 || int64_t(n) > blocks - b) {
            result.problem = "The old reply file " + shown + " is damaged: reply " +
                             std::to_string(replies.size() + 1) +
                             " has a block count past the end of the file; no reply was loaded from it.";
            return result;
        }
        if (known_conference && !known_conference(h.conference)) {
            result.problem = "The old reply file " + shown + " holds a reply to conference " +
                             std::to_string(h.conference) +
                             ", which this packet does not have; no reply was loaded from it.";
            return result;
        }
        // The current reply is not in the list yet, hence >= rather than >.
        if (count + replies.size() >= msgbase::kMaxReplies) {
            result.problem = "The old reply file " + shown + " holds more replies than the reply store can count; "
                             "no reply was loaded from it.";
            return result;
        }
        replies.push_back({b, n});
        b += n;
    }

    // Unlike the checks above, a failure from here on only ends the loop: replies already appended
    // stay, loaded counts them and problem remains empty.
    for (const Reply& reply : replies) {
        QwkHeader h;
        // blocks is at least 1 after the first pass; a reply that is only a header gives an empty
        // body.
        std::string body(size_t(reply.blocks - 1) * QWK_BLOCK_SIZE, '\0');
        if (!in.seek(reply.block * kBlock) || in.read(&h, sizeof h) != sizeof h ||
            in.read(body.data(), body.size()) != body.size())
            break;
        // The last block loses its padding (but never its first byte).
        size_t end = body.size();
        // Spaces at the end of earlier blocks belong to the text. For a body of 256 bytes the
        // floor is 129, so trimming stops after the first byte of the second block.
        const size_t floor = end >= QWK_BLOCK_SIZE ? end - QWK_BLOCK_SIZE + 1 : 0;
        while (end > floor && (body[end - 1] == ' ' || body[end - 1] == '\0')) --end;
        body.resize(end);

        std::string from = qwkFieldText(h.from), to = qwkFieldText(h.to), subject = qwkFieldText(h.subject);
        // The long-field lines at the top.
        size_t at = 0;
        // The prefixed lines may come in any order, and a repeated one overrides the earlier. The
        // first line without a prefix ends the loop, leaving at on its first character.
        for (;;) {
            const size_t eol = body.find(char(QWK_LINE_END), at);
            const std::string_view line =
                std::string_view(body).substr(at, eol == std::string::npos ? std::string::npos : eol - at);
            if (startsWith(line, kLongTo))
                to = line.substr(kLongTo.size());
            else if (startsWith(line, kLongFrom))
                from = line.substr(kLongFrom.size());
            else if (startsWith(line, kLongSubject))
                subject = line.substr(kLongSubject.size());
            else
                break;
            if (eol == std::string::npos) {
                at = body.size();
                break;
            }
            // at may now equal body.size(); substr accepts that, and the empty line ends the loop
            // on the next round.
            at = eol + 1;
        }
        std::string text;
        text.reserve(body.size() - at + 64);
        for (size_t i = at; i < body.size(); ++i) {
            // Without the cast a signed char holding 0xE3 would be negative and never match.
            // replyFileText turns the CR LF back into one mark.
            if (uint8_t(body[i]) == QWK_LINE_END)
                text += "\r\n";
            else
                text += body[i];
        }

        // The number of the record about to be appended also names its text file: with 4 records
        // in the store, the next text is 000005.MSG.
        const uint32_t number = count + 1;
        char name[16];
        std::snprintf(name, sizeof name, "%06u.MSG", number);
        // The reply file being read is itself identifier + ".MSG", so the identifier is passed
        // along to keep a text file from taking that name.
        if (!msgbase::usableReplyTextName(name, identifier)) break;
        const std::string text_path = platform::caselessPath(reply_dir, name);
        // The text goes first, so that no record is appended whose text file could not be written.
        if (text_path.empty() || !platform::writeWholeFile(text_path, text)) break;

        ReplyRecord r{};
        setFieldText(r.from, from);
        setFieldText(r.to, to);
        setFieldText(r.subject, subject);
        r.date = qwkDateSeconds(h.date, h.time);
        r.reply_to = qwkFieldNumber(h.reference);
        setFieldText(r.text_file, name);
        // The tag is the binary conference number in decimal, the form openReplies looks up and
        // replyHeader converts back.
        setFieldText(r.area_tag, std::to_string(h.conference));
        if (h.status == '*' || h.status == '+') r.message_flags |= msgbase::UF_PRIVATE;
        if (h.active == QWK_INACTIVE) r.message_flags |= msgbase::UF_INACTIVE;
        if (!store.seek(recordOffset(number)) || !store.write(&r, sizeof r)) {
            // Cuts off a partly written record, so that the store again ends after its last whole
            // one.
            store.truncate(recordOffset(number));
            platform::deleteFile(text_path);
            break;
        }
        ++count;
        ++result.loaded;
    }
    return result;
}

// --- the QWK family's reply store ----------------------------------------------

void QwkPacket::openReplies() {
    if (reply_store_open) return;
    const msgbase::OpenPacket& owner = msgbase::theOpenPacket();
    const std::string& dir = owner.settings().reply_work_dir;
    const std::string& id = owner.identifier();
    // Set only by a refusal further down; closeReplies reads it to decide whether an old reply
    // file may be deleted.
    reply_file_refused_ = false;
    if (dir.empty() || !msgbase::usablePacketIdentifier(id)) {
        closeReplyText();
        info.reply_count = 0;
        return;
    }
    // What a kill in the middle of writing left.
    for (const std::string& name : {msgbase::replyStoreScratchName(id), qwkReplyScratchName(id)})
        if (std::string left = platform::findCaseless(dir, name); !left.empty()) platform::deleteFile(left);
    const std::string store = platform::caselessPath(dir, msgbase::replyStoreName(id));
    // Asked before the store is opened, since afterwards the file may exist either way. A store
    // that was already there takes precedence, and the reply file is not read.
    const bool had_store = !store.empty() && platform::pathExists(store);
    if (!openReplyStore(store) || had_store) return;

    // A new store takes the replies of an old reply file.
    std::map<unsigned, bool> known;
    // The answers are kept in known, so each conference is looked up once however many replies it
    // has.
    const QwkReplyRead read = readQwkReplyFile(reply_store_file, info.reply_count, dir, id, [&](unsigned c) {
        auto [it, added] = known.try_emplace(c, false);
        if (added) it->second = findAreaByTag(std::to_string(c)) != 0;
        return it->second;
    });
    if (!read.problem.empty()) {
        reply_file_refused_ = true;
        reply_store_damage = read.problem;
    }
    // The records were appended directly to the store file, so it is opened again to take them in.
    if (read.loaded > 0) reopenReplyStore();
}

void QwkPacket::closeReplies() {
    if (!reply_store_open) return;
    // Taken from the store's own path rather than the settings, so the reply file lands beside the
    // store it comes from.
    const std::string dir = platform::dirName(reply_store_path);
    const std::string& id = msgbase::theOpenPacket().identifier();
    const std::string reply_file = platform::caselessPath(dir, qwkReplyFileName(id));
    if (info.reply_count == 0) {
        closeReplyStore();
        platform::deleteFile(reply_store_path);
        // No replies, no reply file; one refused at the opening stays.
        if (!reply_file_refused_ && !reply_file.empty()) platform::deleteFile(reply_file);
        return;
    }
    // The store must still be open here, as its records are read from it; it is closed before it
    // is deleted.
    const QwkReplyWritten written =
        writeQwkReplyFile(reply_store_file, info.reply_count, dir, QwkReplyWriting{id, info.mixed_case != 0});
    closeReplyStore();
    // The next openReplies finds that store and goes on from it.
    if (!written.created) return;  // the store stays for the next try
    platform::deleteFile(reply_store_path);
    if (written.replies == 0) platform::deleteFile(reply_file);  // no reply could be read
    // The reply file refused at the opening has been replaced by now.
    reply_file_refused_ = false;
}

}  // namespace quillon::packets
