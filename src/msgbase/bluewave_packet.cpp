/*
 * Reads an unpacked packet whose files share one base path. Opening fills the packet's info from
 * the area file header, lists the bulletins and sets up a window of header records, through which
 * later calls turn a message number into a record. Message n of the current area is record
 * first_message_ + n - 1 of the header file, counted from 0, so an area must be selected first;
 * the status scan goes by packet-wide number and has its own block. In header list mode, loading a
 * message and asking for its number, sender or subject use the opener's list instead. An
 * information-only open reads just the area file, and close undoes whichever set-up open made.
 */
#include "msgbase/bluewave_packet.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

#include "msgbase/open_packet.h"
#include "msgbase/packet_names.h"
#include "platform/fixed_text.h"

namespace quillon::msgbase {

namespace {

constexpr size_t kCopyBlock = 4096;
// Header records read at a time while the status file is made.
constexpr int64_t kScanBlockRecords = 512;

}  // namespace

std::string bulletinDateText(int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm_mon counts from 0, so 1 is added for the month lookup; tm_year counts from 1900, so 124
    // is printed as 24.
    std::string month = cutText(theOpenPacket().monthAbbreviation(tm.tm_mon + 1), 3);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%02d %s %02d  %02d:%02d", tm.tm_mday, month.c_str(),
                  tm.tm_year % 100, tm.tm_hour, tm.tm_min);
    return buf;
}

BlueWavePacket::BlueWavePacket() : MailPacket(FAMILY_BLUEWAVE) {}
BlueWavePacket::~BlueWavePacket() = default;

// The order matters: the header must be read before info and the bulletin list can be filled from
// it, and the files and the header window must be ready before MailPacket::open runs.
int BlueWavePacket::open(const std::string& base_path) {
    info_only_ = theOpenPacket().informationOnly();
    base_path_ = base_path;
    bulletins_.clear();
    info.reply_count = 0;
    if (!area_file_.open(base_path + "INF", platform::OpenMode::ReadWrite)) return OPEN_FILE_ERROR;
    if (!info_only_) {
        if (!header_file_.open(base_path + "FTI", platform::OpenMode::ReadWrite)) return OPEN_FILE_ERROR;
        if (!text_file_.open(base_path + "DAT", platform::OpenMode::ReadWrite)) return OPEN_FILE_ERROR;
        if (!index_file_.open(base_path + "MIX", platform::OpenMode::ReadWrite)) return OPEN_FILE_ERROR;
        // Taken once here; the later range checks on header records go by this size and do not ask
        // the file again.
        header_file_size_ = std::max<int64_t>(0, header_file_.size());
    }
    if (!readAreaFileHeader()) return OPEN_FILE_ERROR;

    const AreaFileHeader& h = area_header_;
    info.user_name = cutText(fieldText(h.login_name), 35);
    info.alias = cutText(fieldText(h.alias_name), 35);
    info.sysop_name = cutText(fieldText(h.sysop_name), 35);
    info.bbs_name = cutText(fieldText(h.system_name), 40);
    // A limit of 0 or one above 35 becomes 35, the most a 36-byte name field holds beside its NUL.
    // The subject limit works the same way with 71 and 72 bytes.
    info.name_limit = (h.from_to_length == 0 || h.from_to_length > 35) ? 35 : h.from_to_length;
    info.subject_limit = (h.subject_length == 0 || h.subject_length > 71) ? 71 : h.subject_length;

    uint16_t nf = h.netmail_flags;
    info.netmail.crash = nf & NF_CRASH;
    info.netmail.direct = nf & NF_DIRECT;
    info.netmail.immediate = nf & NF_IMMEDIATE;
    info.netmail.hold = nf & NF_HOLD;
    info.netmail.kill_sent = nf & NF_KILL_SENT;
    info.netmail.file_attach = nf & NF_FILE_ATTACH;
    info.netmail.file_request = nf & NF_FILE_REQUEST;
    // These two control bits forbid, so a set bit gives 0 here.
    info.offline_config_allowed = (h.control_flags & CF_NO_OFFLINE_CONFIG) ? 0 : 1;
    info.file_requests_allowed = (h.control_flags & CF_NO_FILE_REQUESTS) ? 0 : 1;
    info.offline_area_changes = 1;
    info.can_forward = h.can_forward;
    info.max_file_requests = h.max_file_requests;
    info.colour_new_files = h.new_file_list_type == 2 ? 1 : 0;

    // The first byte tells the two forms apart. A value of 1 to 8 is a length: 4 followed by
    // "TEST" gives "TEST". A larger one is already a character, as 'T' is 84, so the field is read
    // as text from its start. With 0 the identifier stays as it was.
    uint8_t id_length = h.packet_id[0];
    if (id_length != 0) {
        std::string id = id_length <= 8
                             ? fieldText(reinterpret_cast<const char*>(h.packet_id) + 1, id_length)
                             : fieldText(reinterpret_cast<const char*>(h.packet_id), sizeof h.packet_id);
        // One that is no usable name keeps the identifier the opener set.
        if (usablePacketIdentifier(id)) theOpenPacket().setIdentifier(id);
    }

    if (!info_only_) buildBulletinList();

    // No area is selected yet, and headerRecord refuses to read while this is below 1.
    current_area_ = -1;
    first_message_ = 0;
    if (!allocateAreaWindow()) return OPEN_NO_MEMORY;

    if (!info_only_) {
        try {
            header_window_.assign(HEADER_WINDOW_RECORDS, HeaderRecord{});
        } catch (const std::bad_alloc&) {
            return OPEN_NO_MEMORY;
        }
        // The window's storage now holds zeroed records; the empty range keeps them from being
        // taken for records read from the file.
        emptyHeaderWindow();
        header_reads_ = 0;
        const int result = MailPacket::open(base_path);
        // The block is freed whether or not the base open succeeded.
        scan_block_.clear();
        scan_block_.shrink_to_fit();
        return result;
    }
    // MailPacket::open is not called on this path, so the text buffer and the reply state are set
    // here; close frees the buffer on its matching branch.
    if (!allocateTextBuffer()) return OPEN_NO_MEMORY;
    reply_store_open = false;
    offline_config_changed = false;
    return OPEN_OK;
}

void BlueWavePacket::close() {
    area_file_.close();
    freeAreaWindow();
    if (!info_only_) {
        header_file_.close();
        text_file_.close();
        index_file_.close();
        header_window_.clear();
        header_window_.shrink_to_fit();
        emptyHeaderWindow();
        MailPacket::close();
    } else {
        freeTextBuffer();
    }
}

// The files named in the area file header come first, in its order, then those found by mask. The
// limit is tested before each file found by mask, and reaching it ends the whole search.
void BlueWavePacket::buildBulletinList() {
    std::string dir = platform::dirName(base_path_);
    if (dir.empty()) dir = ".";
    auto add = [&](const std::string& real_path, const std::string& name) {
        auto t = platform::fileTime(real_path);
        bulletins_.push_back(Bulletin{name, bulletinDateText(t ? *t : 0)});
    };
    for (const auto& field : area_header_.reader_files) {
        std::string name = fieldText(field);
        // The name comes out of the packet, so one that is not a plain file name is passed over
        // before it is joined to the directory.
        if (!platform::isPlainFileName(name)) continue;
        std::string real = platform::findCaseless(dir, name);
        if (real.empty() || !platform::fileExists(real)) continue;
        add(real, platform::baseName(real));
    }
    for (const char* mask : {"BLT*.*", "*.TXT"}) {
        for (const auto& e : platform::findFiles(dir, mask)) {
            if (bulletins_.size() >= BULLETIN_LIMIT) return;
            add(platform::joinPath(dir, e.name), e.name);
        }
    }
}

// The header is written from memory with the opener's archiver type put in, which also stays in
// area_header_. With a declared header length of 1300, the 70 bytes after the first 1230 are
// copied too, and the areas still start at 1300.
bool BlueWavePacket::saveAreaFile(const std::string& path) {
    area_header_.archiver = theOpenPacket().archiverType();
    platform::DosFile out;
    if (!out.open(path, platform::OpenMode::Create)) return false;
    std::vector<char> block;
    try {
        block.resize(kCopyBlock);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!out.write(&area_header_, sizeof area_header_)) return false;
    // Everything after the 1230 bytes is copied as it is, including the
    // rest of a longer header region: the copy keeps the header length
    // field, so its areas must stay at that offset.
    int64_t size = area_file_.size();
    if (size > AREA_FILE_HEADER_SIZE && area_file_.seek(AREA_FILE_HEADER_SIZE)) {
        int64_t left = size - AREA_FILE_HEADER_SIZE;
        while (left > 0) {
            size_t want = static_cast<size_t>(std::min<int64_t>(left, kCopyBlock));
            size_t got = area_file_.read(block.data(), want);
            if (got == 0) break;
            if (!out.write(block.data(), got)) return false;
            left -= static_cast<int64_t>(got);
        }
    }
    out.close();
    return true;
}

// Whole records only: a file of 1000 bytes holds 5 records of 186, and the 70 bytes left over do
// not count.
uint32_t BlueWavePacket::headerFileRecords() const {
    return static_cast<uint32_t>(std::min<int64_t>(header_file_size_ / HEADER_RECORD_SIZE, UINT32_MAX));
}

// Cuts an area's message count to what the header file really holds: with 100 records, first 90
// and counted 20, the result is 10. The test before it keeps the unsigned subtraction from
// wrapping.
uint32_t BlueWavePacket::availableMessages(uint32_t first, uint32_t counted) {
    uint32_t records = headerFileRecords();
    if (first >= records) return 0;
    return std::min(counted, records - first);
}

void BlueWavePacket::emptyHeaderWindow() {
    // With first 1 and last 0 no message number can lie inside the range, so the next lookup goes
    // to the file.
    header_first_ = 1;
    header_last_ = 0;
}

// A single lookup reads just record n, even when the window already holds it, and leaves a window
// of one record. Otherwise a miss refills the window from half its size before n, so that steps
// either way stay inside it. The pointer is into the window and is good only until the next read
// replaces it.
const HeaderRecord* BlueWavePacket::headerRecord(int n, bool single) {
    if (n < 1 || current_area_ < 1 || header_window_.empty()) return nullptr;
    if (!single && n >= header_first_ && n <= header_last_) return &header_window_[n - header_first_];
    int start = single ? n : std::max(1, n - HEADER_WINDOW_RECORDS / 2);
    // With first_message_ 100 and start 1 the offset is 100 * 186 = 18600.
    int64_t offset = (int64_t(first_message_) + start - 1) * HEADER_RECORD_SIZE;
    size_t got = 0;
    if (offset < header_file_size_ && header_file_.seek(offset)) {
        int64_t whole = (header_file_size_ - offset) / HEADER_RECORD_SIZE;
        size_t wanted = static_cast<size_t>(std::min<int64_t>(whole, single ? 1 : HEADER_WINDOW_RECORDS));
        if (wanted > 0) {
            ++header_reads_;
            got = header_file_.read(header_window_.data(), wanted * HEADER_RECORD_SIZE) / HEADER_RECORD_SIZE;
        }
    }
    // Set after a failed read too: got is then 0 and last becomes start - 1, which is an empty
    // window.
    header_first_ = start;
    header_last_ = start + static_cast<int>(got) - 1;
    if (n > header_last_) return nullptr;
    return &header_window_[n - header_first_];
}

// Header record k - 1 is the packet's k-th message: no area needs to be
// selected, and the header file is read forwards, 512 records at a time.
std::string BlueWavePacket::statusAddressee(uint64_t k, int, int) {
    if (k < 1) return {};
    const uint64_t record = k - 1;
    // The first test guards the unsigned subtraction in the second. With a full block from record
    // 0, k = 513 is record 512, just past the end, so the next block starts there.
    if (record < scan_first_ || record - scan_first_ >= scan_block_.size()) {
        // Cleared before scan_first_ moves, so that a failed seek or read cannot leave old records
        // standing under the new start.
        scan_block_.clear();
        scan_first_ = record;
        const int64_t offset = int64_t(record) * HEADER_RECORD_SIZE;
        if (offset >= header_file_size_ || !header_file_.seek(offset)) return {};
        const size_t wanted = static_cast<size_t>(
            std::min<int64_t>((header_file_size_ - offset) / HEADER_RECORD_SIZE, kScanBlockRecords));
        if (wanted == 0) return {};
        scan_block_.resize(wanted);
        ++header_reads_;
        // Cut to the whole records that really arrived, since the lookup below relies on the
        // block's size.
        scan_block_.resize(header_file_.read(scan_block_.data(), wanted * HEADER_RECORD_SIZE) / HEADER_RECORD_SIZE);
        if (scan_block_.empty()) return {};
    }
    // As loadMessage gives it: the field's last byte is never part of the name.
    return fieldText(scan_block_[record - scan_first_].to, sizeof(HeaderRecord::to) - 1);
}

bool BlueWavePacket::loadMessage(int n) {
    MessageHeader& h = currentHeader();
    if (theOpenPacket().headerListMode()) {
        const MessageHeader* rec = theOpenPacket().headerListRecord(n);
        if (!rec) {
            h = MessageHeader{};
            setCurrentText(0, 0);
            return false;
        }
        // The list's record is copied whole, then its length is replaced by the one setCurrentText
        // left in text_length_. This path returns without calling MailPacket::loadMessage.
        h = *rec;
        setCurrentText(h.text_offset, h.text_length);
        h.text_length = text_length_;
        return true;
    }
    const HeaderRecord* rec = headerRecord(n, false);
    if (!rec) {
        // Counted by the index file but not in the header file.
        h = MessageHeader{};
        setCurrentText(0, 0);
        return false;
    }
    h = MessageHeader{};
    h.number = rec->message_number;
    h.reply_to = rec->reply_to;
    h.reply_at = rec->reply_at;
    setCurrentText(rec->text_offset, rec->text_length);
    h.text_offset = text_offset_;
    h.text_length = text_length_;
    // Each copy takes the size of the destination field, which must therefore be no longer than
    // the field in HeaderRecord.
    std::memcpy(h.from, rec->from, sizeof h.from);
    std::memcpy(h.to, rec->to, sizeof h.to);
    std::memcpy(h.subject, rec->subject, sizeof h.subject);
    std::memcpy(h.date, rec->date, sizeof h.date);
    // The fields may be filled to their last byte; the copy keeps a NUL.
    h.from[sizeof h.from - 1] = 0;
    h.to[sizeof h.to - 1] = 0;
    h.subject[sizeof h.subject - 1] = 0;
    h.date[sizeof h.date - 1] = 0;
    h.orig_zone = rec->orig_zone;
    h.orig_net = rec->orig_net;
    h.orig_node = rec->orig_node;
    h.is_private = (rec->flags & MF_PRIVATE) ? 1 : 0;
    return MailPacket::loadMessage(n);
}

// The number is also stored in the current header, as 0 when there is no such message; the other
// fields there are left alone.
uint32_t BlueWavePacket::messageNumber(int n) {
    uint32_t number = 0;
    if (theOpenPacket().headerListMode()) {
        if (const MessageHeader* rec = theOpenPacket().headerListRecord(n)) number = rec->number;
    } else if (const HeaderRecord* rec = headerRecord(n, true)) {
        number = rec->message_number;
    }
    currentHeader().number = number;
    return number;
}

std::string BlueWavePacket::messageFrom(int n) {
    if (theOpenPacket().headerListMode()) {
        const MessageHeader* rec = theOpenPacket().headerListRecord(n);
        return rec ? fieldText(rec->from) : std::string();
    }
    const HeaderRecord* rec = headerRecord(n, true);
    return rec ? fieldText(rec->from) : std::string();
}

std::string BlueWavePacket::messageTo(int n) {
    const HeaderRecord* rec = headerRecord(n, true);
    return rec ? fieldText(rec->to) : std::string();
}

std::string BlueWavePacket::messageSubject(int n) {
    if (theOpenPacket().headerListMode()) {
        const MessageHeader* rec = theOpenPacket().headerListRecord(n);
        return rec ? fieldText(rec->subject) : std::string();
    }
    if (!headerRecord(n, true)) return {};
    // headerRecord gives a const pointer, so the record is fetched again from the window to be
    // changed. Stripping alters this copy in memory, not the header file.
    HeaderRecord& rec = header_window_[n - header_first_];
    if (theOpenPacket().settings().strip_re) stripLeadingRe(rec.subject, sizeof rec.subject);
    return fieldText(rec.subject);
}

std::string BlueWavePacket::extractText(const std::string& directory) { return copyCurrentText(directory); }

// Takes the first match when there are several, and gives an empty string when there is none.
std::string BlueWavePacket::newFilesListPath() {
    std::string dir = platform::dirName(base_path_);
    if (dir.empty()) dir = ".";
    const std::vector<platform::DirEntry> found = platform::findFiles(dir, "NEWFILES.*");
    return found.empty() ? std::string() : platform::joinPath(dir, found.front().name);
}

}  // namespace quillon::msgbase
