/*
 * Presents an unpacked QWK packet through the program's common area, index and message structures.
 * Opening follows a fixed order: MESSAGES.DAT and the HEADERS.DAT sections, then DOOR.ID and
 * CONTROL.DAT, whose user name the count of personal messages needs, then the conference index
 * files, which are built when missing and rebuilt when they contradict the messages. Afterwards a
 * message number leads through the loaded conference index to a block number, and through one
 * shared read buffer to the header block and the text behind it. The information-only mode skips
 * all this and works from a stored area file.
 */
#include "packets/qwk/qwk_packet.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>

#include "msgbase/bluewave_packet.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet_names.h"
#include "platform/dos_files.h"
#include "platform/cp437.h"
#include "platform/fixed_text.h"
#include "reader/text_renderer.h"

namespace quillon::packets {

namespace {

using msgbase::AreaFileHeader;
using msgbase::AreaRecord;
using msgbase::IndexRecord;
using msgbase::theOpenPacket;

constexpr size_t kLineLimit = 255;
// Serves both as the read buffer of LineReader and as the amount of index data collected before it
// is written out.
constexpr size_t kCopyBlock = 4096;
constexpr size_t kNdxChunkRecords = 1024;
constexpr unsigned kConferenceLimit = 65536;
constexpr uint8_t kLongNameLimit = 35;
constexpr uint8_t kLongSubjectLimit = 71;

// Text lines of a stranger's file: a line ends at a line feed, loses a
// carriage return before it, and keeps at most 255 characters (the rest
// of a longer line is skipped); memory stays bounded whatever the file.
class LineReader {
public:
    // start only sets the offset that is reported; the caller must already have moved the file
    // there.
    explicit LineReader(platform::DosFile& file, int64_t start = 0) : file_(file), offset_(start) {}
    // Where the next line starts in the file.
    int64_t offset() const { return offset_; }
    // An empty line gives an empty string and only the end of the file gives nullopt; a last line
    // without a line feed is still returned. Bytes are read ahead in blocks, so the file's own
    // position lies beyond offset(), and nobody else may move the file while the reader is in use.
    std::optional<std::string> next() {
        std::string line;
        bool any = false;
        for (;;) {
            if (pos_ == count_) {
                count_ = file_.read(buffer_, sizeof buffer_);
                pos_ = 0;
                if (count_ == 0) break;
            }
            any = true;
            ++offset_;
            const char c = buffer_[pos_++];
            if (c == '\n') break;
            // One character more than the limit is kept for the carriage return: a line of 255
            // characters and a return holds 256 here, loses the return below and keeps its full
            // text.
            if (line.size() < kLineLimit + 1) line.push_back(c);
        }
        if (!any) return std::nullopt;
        while (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > kLineLimit) line.resize(kLineLimit);
        return line;
    }

private:
    platform::DosFile& file_;
    int64_t offset_;
    char buffer_[kCopyBlock];
    size_t pos_ = 0;
    size_t count_ = 0;
};

// How much of a text's top is read for its header lines.
constexpr size_t kTopLinesLimit = 1024;
// Lines of a HEADERS.DAT section that are looked at.
constexpr int kSectionLineLimit = 64;

// An empty string is no number, so a string that passes has at least one digit for std::stol or
// std::stoul to convert.
bool allDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A conference number line: digits become their decimal form ("001" is
// "1", as the index file names it); anything else is kept as written.
std::string conferenceNumberText(const std::string& line) {
    std::string t = trimBlanks(line);
    if (allDigits(t)) {
        const size_t nz = t.find_first_not_of('0');
        // A line of zeros alone has no other digit to start from and becomes "0", the number of
        // the first conference, not an empty text.
        t = nz == std::string::npos ? "0" : t.substr(nz);
    }
    return cutText(t, 5);
}

// QWK appends ", Sysop" to the sysop's name; many boards write the name
// alone, which is kept whole.
std::string sysopName(const std::string& line) {
    std::string s = cutText(line, 34);
    constexpr std::string_view kSuffix = ", Sysop";
    // The size must exceed the suffix, so a line that is nothing but the suffix stays as it is and
    // the name does not become empty.
    if (s.size() > kSuffix.size() && platform::equalsCaseless(std::string_view(s).substr(s.size() - kSuffix.size()), kSuffix))
        s.resize(s.size() - kSuffix.size());
    return s;
}

// An empty b matches nothing. Without that test a user with no alias would be taken for the
// addressee of every message whose To field is blank.
bool sameNameCaseless(const std::string& a, const std::string& b) {
    return !b.empty() && platform::equalsCaseless(a, b);
}

// The name of an index file read as a conference number: digits only,
// then ".NDX"; -1 for any other name.
long ndxConference(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || !platform::equalsCaseless(name.substr(dot), ".NDX")) return -1;
    const std::string stem = name.substr(0, dot);
    if (!allDigits(stem) || stem.size() > 10) return -1;
    const unsigned long value = std::stoul(stem);
    // writeIndexFile() uses the result as an index into a table of kConferenceLimit entries, so
    // 65535 is the highest number accepted and "65536.NDX" counts as no index file.
    return value < kConferenceLimit ? static_cast<long>(value) : -1;
}

// The next line end of a QWK text from `from`: 0xE3, which in a UTF-8
// text is also the first byte of a three-byte character (two continuation
// bytes follow it then).
size_t lineEnd(const std::string& text, size_t from, bool utf8) {
    // In UTF-8 text the bytes E3 81 82 are one character and the search goes on behind the E3,
    // while an E3 followed by a plain letter ends the line. In other text the first E3 found is
    // the line end.
    for (size_t e = from; (e = text.find(char(QWK_LINE_END), e)) != std::string::npos; ++e) {
        const auto continues = [&](size_t k) { return k < text.size() && (uint8_t(text[k]) & 0xC0) == 0x80; };
        if (!utf8 || !continues(e + 1) || !continues(e + 2)) return e;
    }
    return std::string::npos;
}

// "Key: value" of a HEADERS.DAT line: the value when the key is `key`
// (any case).
std::optional<std::string> sectionValue(const std::string& line, std::string_view key) {
    // Only the first colon divides, so "Subject: Re: Hello" gives the value "Re: Hello".
    const size_t colon = line.find(':');
    if (colon == std::string::npos || !platform::equalsCaseless(std::string_view(line).substr(0, colon), key))
        return std::nullopt;
    return trimBlanks(line.substr(colon + 1));
}

// A "[hex]" section line of HEADERS.DAT: the header offset it names; -1
// for any other line.
int64_t sectionOffset(const std::string& line) {
    const std::string t = trimBlanks(line);
    // With the brackets, 3 to 10 characters leave one to eight hex digits, so the value fits in 32
    // bits. "[1a80]" gives 6784, the start of block 54 when blocks of 128 bytes are counted from
    // 1.
    if (t.size() < 3 || t.front() != '[' || t.back() != ']' || t.size() > 2 + 8) return -1;
    int64_t value = 0;
    for (char c : std::string_view(t).substr(1, t.size() - 2)) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return -1;
        value = value * 16 + d;
    }
    return value;
}

// The index file a door names for a conference: "001.NDX", "1000.NDX".
std::string ndxFileName(unsigned conference) {
    char name[32];
    std::snprintf(name, sizeof name, "%03u.NDX", conference);
    return name;
}

}  // namespace

QwkPacket::QwkPacket(QwkSettings settings) : MailPacket(msgbase::FAMILY_QWK), settings_(std::move(settings)) {}
QwkPacket::~QwkPacket() = default;

// Returns OPEN_OK or the code of the first step that failed. A failure leaves the files opened up
// to then as they are; close() releases them.
int QwkPacket::open(const std::string& base_path) {
    info_only_ = theOpenPacket().informationOnly();
    base_path_ = base_path;
    bulletins_.clear();
    info.reply_count = 0;
    work_dir_ = platform::dirName(base_path);
    if (work_dir_.empty()) work_dir_ = ".";
    if (info_only_) return openInformationOnly(base_path);

    // The identifier names the work files and the host information file;
    // it is the base path's name.
    std::string identifier = platform::baseName(base_path);
    // The base path ends in a dot, which is why "MIX" and "INF" are appended to it directly
    // elsewhere. The identifier is the name without that dot.
    if (!identifier.empty() && identifier.back() == '.') identifier.pop_back();
    if (!msgbase::usablePacketIdentifier(identifier)) return msgbase::OPEN_FILE_ERROR;

    // The host information file keeps the name the packet came with.
    host_path_ = platform::caselessPath(settings_.data_dir, identifier + ".INF");
    if (host_path_.empty() || !area_file_.open(host_path_, platform::OpenMode::Create))
        return msgbase::OPEN_FILE_ERROR;

    // What every QWK packet allows.
    info.offline_area_changes = 0;
    info.offline_config_allowed = 0;
    info.can_forward = 1;
    // Longer than the header fields: what does not fit them goes on the
    // long-field lines of the reply's text.
    info.name_limit = kLongNameLimit;
    info.subject_limit = kLongSubjectLimit;
    info.mixed_case = settings_.always_mixed_case ? 1 : 0;
    current_area_ = -1;

    // MESSAGES.DAT is the text file.
    if (!text_file_.open(platform::findCaseless(work_dir_, "MESSAGES.DAT"), platform::OpenMode::Read))
        return msgbase::OPEN_FILE_ERROR;
    text_file_size_ = std::max<int64_t>(0, text_file_.size());
    try {
        header_buffer_.assign(msgbase::TEXT_BUFFER_SIZE, 0);
    } catch (const std::bad_alloc&) {
        return msgbase::OPEN_NO_MEMORY;
    }
    // With a count of 0 the first readBlock() has to fill the buffer, whatever offset
    // header_buffer_first_ still holds from an earlier packet.
    header_buffer_count_ = 0;
    current_utf8_ = false;
    // Needs text_file_size_ from above, which decides which section offsets can name a block of
    // MESSAGES.DAT.
    indexHeadersFile();

    // Comes after the defaults above, because DOOR.ID can switch mixed_case and
    // offline_config_allowed on but does not switch them off. In the other order the defaults
    // would wipe out what it says.
    readDoorId();
    if (int r = readControlFile(identifier); r != msgbase::OPEN_OK) return r;
    if (!readAreaFileHeader()) return msgbase::OPEN_FILE_ERROR;
    if (!allocateAreaWindow()) return msgbase::OPEN_NO_MEMORY;

    // The conference index files.
    indexes_built_ = false;
    // The old index files have to go first: buildIndexFiles() opens its files for appending, so
    // its records would otherwise land behind the old ones and every message would be listed
    // twice.
    auto rebuild = [this] {
        for (const platform::DirEntry& e : platform::findFiles(work_dir_, "*.NDX"))
            platform::deleteFile(platform::joinPath(work_dir_, e.name));
        buildIndexFiles();
    };
    if (settings_.always_build_indexes || platform::findFiles(work_dir_, "*.NDX").empty()) rebuild();
    // The index file. Index files that name a block outside
    // MESSAGES.DAT or the header of another conference were not made for
    // this MESSAGES.DAT: they are built anew.
    bool agree = true;
    if (int r = writeIndexFile(base_path, agree); r != msgbase::OPEN_OK) return r;
    // buildIndexFiles() sets indexes_built_, so files made during this call are not made a second
    // time, even when they still disagree. The index file is closed because writeIndexFile()
    // creates it anew.
    if (!agree && !indexes_built_) {
        index_file_.close();
        rebuild();
        if (int r = writeIndexFile(base_path, agree); r != msgbase::OPEN_OK) return r;
    }
    return MailPacket::open(base_path);
}

// Fills the packet information from the stored area file header, without reading MESSAGES.DAT or
// CONTROL.DAT. A stored identifier that is not usable leaves the present one in place.
int QwkPacket::openInformationOnly(const std::string& base_path) {
    if (!allocateTextBuffer()) return msgbase::OPEN_NO_MEMORY;
    host_path_ = base_path + "INF";
    if (!area_file_.open(host_path_, platform::OpenMode::ReadWrite)) return msgbase::OPEN_FILE_ERROR;
    if (!readAreaFileHeader()) return msgbase::OPEN_FILE_ERROR;
    const AreaFileHeader& h = area_header_;
    info.user_name = cutText(fieldText(h.login_name), 35);
    info.alias = cutText(fieldText(h.alias_name), 35);
    info.sysop_name = cutText(fieldText(h.sysop_name), 35);
    info.bbs_name = cutText(fieldText(h.system_name), 40);
    const std::string id = fieldText(h.packet_id);
    if (msgbase::usablePacketIdentifier(id)) theOpenPacket().setIdentifier(id);
    info.name_limit = kLongNameLimit;
    info.subject_limit = kLongSubjectLimit;
    current_area_ = -1;
    if (!allocateAreaWindow()) return msgbase::OPEN_NO_MEMORY;
    // MailPacket::open() is not called on this path. With the reply store marked as not open,
    // loadOfflineConfig() returns at once and saveOfflineConfig() changes no replies.
    reply_store_open = false;
    offline_config_changed = false;
    return msgbase::OPEN_OK;
}

// A packet without DOOR.ID is no error: it keeps an empty control name and gets no offline area
// changes. Keys and values are compared exactly, in capitals; blanks are dropped only around the
// equals sign, so a value keeps those at its end.
void QwkPacket::readDoorId() {
    control_name_.clear();
    control_types_ = 0;
    platform::DosFile f;
    const std::string path = platform::findCaseless(work_dir_, "DOOR.ID");
    if (path.empty() || !f.open(path, platform::OpenMode::Read)) return;
    LineReader reader(f);
    while (std::optional<std::string> line = reader.next()) {
        const size_t eq = line->find('=');
        if (eq == std::string::npos) continue;
        std::string key = line->substr(0, eq);
        while (!key.empty() && key.back() == ' ') key.pop_back();
        std::string value = line->substr(eq + 1);
        // For a value of blanks alone, or an empty one, find_first_not_of gives npos; the minimum
        // turns that into the whole length, so the value becomes empty.
        value.erase(0, std::min(value.find_first_not_of(' '), value.size()));
        if (key == "CONTROLNAME") {
            control_name_ = cutText(value, 35);
        } else if (key == "CONTROLTYPE") {
            if (value == "ADD" || value == "DROP") ++control_types_;
        } else if (key == "MIXEDCASE") {
            if (value == "YES") info.mixed_case = 1;
        }
    }
    // It takes two matching CONTROLTYPE lines, as a door writes them for ADD and for DROP; a door
    // that names just one of them does not get offline area changes.
    if (control_types_ >= 2) info.offline_config_allowed = 1;
}

// Writes the start of the area file as it reads: first the header, then the area records straight
// behind it, in the order of CONTROL.DAT. Only a missing control file or a failed write is an
// error; a conference list that ends early keeps the areas read so far.
int QwkPacket::readControlFile(const std::string& identifier) {
    platform::DosFile f;
    const std::string path = platform::findCaseless(work_dir_, "CONTROL.DAT");
    if (path.empty() || !f.open(path, platform::OpenMode::Read)) return msgbase::OPEN_FILE_ERROR;
    LineReader reader(f);
    // The meaning of a line depends on its position alone, so a call whose result is dropped skips
    // a line that is not used. Past the end of the file each call gives an empty string, and a
    // short file leaves the later fields empty.
    auto line = [&reader] { return reader.next().value_or(std::string()); };

    // The board, the sysop, the board's id, the user.
    info.bbs_name = cutText(line(), 39);
    line();
    line();
    info.sysop_name = sysopName(line());
    std::string id = identifier;
    {
        const std::string l5 = line();
        // The board's id follows the comma: "12345,MYBBS" gives MYBBS. Without a comma, or with
        // more than eight characters after it, the name from the base path stays.
        const size_t comma = l5.find(',');
        if (comma != std::string::npos) {
            const std::string bbs_id = trimBlanks(l5.substr(comma + 1));
            // One that names no file of its own keeps the packet's name.
            if (bbs_id.size() <= 8 && msgbase::usablePacketIdentifier(bbs_id)) id = bbs_id;
        }
    }
    theOpenPacket().setIdentifier(id);
    line();
    info.user_name = cutText(line(), 35);
    info.alias = cutText(settings_.alias, 35);
    line();
    line();
    line();
    const std::string l11 = trimBlanks(line());
    long conferences = 0;
    // The line holds the number of conferences less one, so "4" announces 5 of them. A line that
    // is not all digits, or has more than six, announces none, and the list below is then not
    // read.
    if (allDigits(l11) && l11.size() <= 6) conferences = std::stol(l11) + 1;
    conferences = std::min<long>(conferences, 65535);

    // The area file header.
    AreaFileHeader h{};
    h.version = 0;
    h.archiver = theOpenPacket().archiverType();
    setFieldText(h.login_name, info.user_name);
    setFieldText(h.sysop_name, info.sysop_name);
    setFieldText(h.system_name, info.bbs_name);
    const uint16_t one = 1;
    // memcpy is used because byte 301 is an odd offset, where storing through a uint16_t pointer
    // could be misaligned.
    std::memcpy(reinterpret_cast<char*>(&h) + 301, &one, sizeof one);
    h.header_length = msgbase::AREA_FILE_HEADER_SIZE;
    h.area_record_length = msgbase::AREA_RECORD_SIZE;
    h.index_record_length = msgbase::INDEX_RECORD_SIZE;
    h.header_record_length = msgbase::HEADER_RECORD_SIZE;
    h.uses_reply_store = 1;
    h.from_to_length = kLongNameLimit;
    h.subject_length = kLongSubjectLimit;
    setFieldText(reinterpret_cast<char*>(h.packet_id), sizeof h.packet_id, id);
    if (!area_file_.seek(0) || !area_file_.write(&h, sizeof h)) return msgbase::OPEN_FILE_ERROR;

    // One area record per conference, as far as the file has them.
    std::vector<AreaRecord> block;
    block.reserve(64);
    // Writes the collected records in one go, up to 64 of them. An empty block counts as success,
    // so the last call needs no test when the list ended on a full block.
    auto flush = [&] {
        const bool ok = block.empty() || area_file_.write(block.data(), block.size() * sizeof(AreaRecord));
        block.clear();
        return ok;
    };
    // Each conference is a number line and a name line. Some doors write
    // the names alone, one line each: then the conferences are numbered
    // from 0 in their order, as their index files and headers number them.
    long written = 0;
    bool names_only = false;
    for (; written < conferences; ++written) {
        std::optional<std::string> first = reader.next();
        if (!first) break;
        // Decided once, by the first line, for the whole list. In the names-only form that line
        // already is the name, so no second one is read: "General" and "Chat" become conferences 0
        // and 1.
        if (written == 0) names_only = !allDigits(trimBlanks(*first));
        std::optional<std::string> name = names_only ? first : reader.next();
        // A number without a name line ends the list and gets no area. written then stays below
        // conferences, so no bulletin names are looked for either.
        if (!name) break;
        AreaRecord r{};
        const std::string text = names_only ? std::to_string(written) : conferenceNumberText(*first);
        setFieldText(r.area_number, text);
        setFieldText(r.area_tag, text);
        setFieldText(r.area_title, cutText(*name, 49));
        r.area_flags = 0x0024;
        r.network_type = 0;
        block.push_back(r);
        if (block.size() == 64 && !flush()) return msgbase::OPEN_FILE_ERROR;
    }
    if (!flush()) return msgbase::OPEN_FILE_ERROR;

    // The bulletins CONTROL.DAT names (only after every conference).
    std::vector<std::string> named;
    if (written == conferences)
        for (int i = 0; i < 3; ++i)
            if (std::optional<std::string> b = reader.next()) named.push_back(cutText(trimBlanks(*b), 12));
    f.close();
    listBulletins(named);
    return msgbase::OPEN_OK;
}

// The bulletins CONTROL.DAT names come first and in its order, then whatever matches the masks.
// The limit is tested only for the masks, since the caller hands over at most three names, while
// the directory can hold any number of files. A name without a file is passed over.
void QwkPacket::listBulletins(const std::vector<std::string>& named) {
    auto add = [this](const std::string& real_path, const std::string& name) {
        auto t = platform::fileTime(real_path);
        bulletins_.push_back(msgbase::Bulletin{name, msgbase::bulletinDateText(t ? *t : 0)});
    };
    for (const std::string& name : named) {
        if (!msgbase::usablePacketFileName(name)) continue;
        const std::string real = platform::findCaseless(work_dir_, name);
        if (real.empty() || !platform::fileExists(real)) continue;
        add(real, platform::baseName(real));
    }
    for (const char* mask : {"BLT-*.*", "*.TXT"}) {
        for (const platform::DirEntry& e : platform::findFiles(work_dir_, mask)) {
            if (bulletins_.size() >= msgbase::BULLETIN_LIMIT) return;
            if (!msgbase::usablePacketFileName(e.name)) continue;
            add(platform::joinPath(work_dir_, e.name), e.name);
        }
    }
}

// Goes through MESSAGES.DAT from header to header and writes one index record for each message.
// The messages of a conference need not lie together: each change of conference writes out the
// pending records and opens the next file for appending, so a conference that returns later goes
// on where its file ended. When a file cannot be opened, its messages go unlisted but the pass
// continues.
void QwkPacket::buildIndexFiles() {
    indexes_built_ = true;
    if (settings_.progress) settings_.progress->begin();
    platform::DosFile ndx;
    long open_conference = -1;
    std::string pending;
    auto closeOpen = [&] {
        if (ndx.isOpen() && !pending.empty()) ndx.write(pending);
        pending.clear();
        ndx.close();
    };
    // One header block at a time from block 2 on; a message's text blocks
    // are skipped, and a message always takes at least its header block.
    for (int64_t block = 2;; ) {
        QwkHeader h;
        if (!readHeaderBlock(block, h)) break;
        if (long(h.conference) != open_conference) {
            closeOpen();
            open_conference = h.conference;
            if (settings_.progress) settings_.progress->conference(h.conference);
            const std::string path = platform::caselessPath(work_dir_, ndxFileName(h.conference));
            ndx.open(path, platform::OpenMode::Append);
        }
        if (ndx.isOpen()) {
            NdxRecord r{};
            // The QWK index stores the block number as a Microsoft binary format float, not as an
            // integer; readers turn it back with mbfToInteger().
            integerToMbf(static_cast<uint32_t>(block), r.block);
            // The field has one byte, so conference 300 is stored as 44. The full number is
            // carried by the file's name and by the message header, and countPersonal() compares
            // those two.
            r.conference = static_cast<uint8_t>(h.conference & 0xFF);
            pending.append(reinterpret_cast<const char*>(&r), sizeof r);
            if (pending.size() >= kCopyBlock) {
                ndx.write(pending);
                pending.clear();
            }
        }
        const uint32_t blocks = qwkFieldNumber(h.blocks);
        // The count includes the header block: 3 at block 2 means two text blocks and the next
        // header at block 5. Without the minimum of 1 a count of 0 would keep the loop on the same
        // block forever.
        block += std::max<uint32_t>(blocks, 1);
    }
    closeOpen();
    if (settings_.progress) settings_.progress->end();
}

bool QwkPacket::readHeaderBlock(int64_t block, QwkHeader& out) {
    char bytes[QWK_BLOCK_SIZE];
    if (!readBlock(block, bytes)) return false;
    std::memcpy(&out, bytes, sizeof out);
    return true;
}

// Blocks count from 1, and an incomplete block at the end of the file cannot be read. A block
// outside the buffer refills it from that block onward, so a header and the text blocks behind it
// usually need a single read.
bool QwkPacket::readBlock(int64_t block, char (&out)[QWK_BLOCK_SIZE]) {
    if (block < 1 || block > text_file_size_ / int64_t(QWK_BLOCK_SIZE)) return false;
    const int64_t offset = (block - 1) * int64_t(QWK_BLOCK_SIZE);
    if (header_buffer_.empty()) return false;
    if (offset < header_buffer_first_ ||
        offset + int64_t(QWK_BLOCK_SIZE) > header_buffer_first_ + int64_t(header_buffer_count_)) {
        header_buffer_first_ = offset;
        // Cleared before the seek, so that after a failure the buffer does not pass old bytes off
        // as those of the new offset.
        header_buffer_count_ = 0;
        if (!text_file_.seek(offset)) return false;
        const size_t wanted = static_cast<size_t>(std::min<int64_t>(text_file_size_ - offset, header_buffer_.size()));
        header_buffer_count_ = text_file_.read(header_buffer_.data(), wanted);
        if (header_buffer_count_ < QWK_BLOCK_SIZE) return false;
    }
    std::memcpy(out, header_buffer_.data() + (offset - header_buffer_first_), sizeof out);
    return true;
}

// --- the long forms -------------------------------------------------------------

void QwkPacket::indexHeadersFile() {
    // Only the place of each section, the header offset it names and its UTF-8 mark are kept in
    // memory. The values stay in the file, which is why headers_file_ remains open for
    // messageFields().
    headers_sections_.clear();
    headers_file_.close();
    const std::string path = platform::findCaseless(work_dir_, "HEADERS.DAT");
    platform::DosFile& f = headers_file_;
    if (path.empty() || !f.open(path, platform::OpenMode::Read)) return;
    // A section can only name a header block of MESSAGES.DAT, so there are
    // no more sections worth keeping than blocks, whatever the file says.
    const int64_t blocks = text_file_size_ / int64_t(QWK_BLOCK_SIZE);
    const int64_t size = f.size();
    LineReader reader(f);
    HeadersSection* open_section = nullptr;
    while (std::optional<std::string> line = reader.next()) {
        if (const int64_t offset = sectionOffset(*line); offset >= 0) {
            // Cleared before the checks, so that the lines of a section that is turned down cannot
            // set the UTF-8 mark of the one before it.
            open_section = nullptr;
            // An offset is usable only on a 128-byte boundary and inside the whole blocks of
            // MESSAGES.DAT. A HEADERS.DAT too large for 32-bit positions gets no sections at all.
            if (offset % int64_t(QWK_BLOCK_SIZE) != 0 || offset / int64_t(QWK_BLOCK_SIZE) >= blocks ||
                int64_t(headers_sections_.size()) >= blocks || size > int64_t(UINT32_MAX))
                continue;
            // The reader has just passed the section line, so its offset is the start of the
            // section's first value line.
            headers_sections_.push_back(HeadersSection{static_cast<uint32_t>(offset),
                                                       static_cast<uint32_t>(reader.offset()), false});
            // Taken anew after each push_back, because a growing vector moves its elements and an
            // older pointer would dangle.
            open_section = &headers_sections_.back();
        } else if (open_section) {
            if (std::optional<std::string> v = sectionValue(*line, "Utf8"))
                open_section->utf8 = platform::equalsCaseless(*v, "true");
        }
    }
    // The first section of an offset counts.
    std::stable_sort(headers_sections_.begin(), headers_sections_.end(),
                     [](const HeadersSection& a, const HeadersSection& b) { return a.header_offset < b.header_offset; });
    // The stable sort keeps sections of equal offset in file order, so unique() leaves the first
    // of them. headersSection() depends on the sorted order for its binary search.
    headers_sections_.erase(std::unique(headers_sections_.begin(), headers_sections_.end(),
                                        [](const HeadersSection& a, const HeadersSection& b) {
                                            return a.header_offset == b.header_offset;
                                        }),
                            headers_sections_.end());
    headers_sections_.shrink_to_fit();
}

// Looks up the section of a header block: block 54 asks for offset 53 * 128 = 6784. Gives null
// when there is none. The pointer leads into headers_sections_ and holds only until that list is
// built again or cleared.
const QwkPacket::HeadersSection* QwkPacket::headersSection(int64_t block) const {
    const int64_t offset = (block - 1) * int64_t(QWK_BLOCK_SIZE);
    auto it = std::lower_bound(headers_sections_.begin(), headers_sections_.end(), offset,
                               [](const HeadersSection& s, int64_t o) { return int64_t(s.header_offset) < o; });
    return it != headers_sections_.end() && int64_t(it->header_offset) == offset ? &*it : nullptr;
}

// Collects the names and the subject from three sources, each overriding the one before: the short
// header fields, the header lines at the top of the text, and the section of HEADERS.DAT. An empty
// value overrides nothing. For a UTF-8 message the results are converted to code page 437.
QwkPacket::Fields QwkPacket::messageFields(int64_t block, const QwkHeader& h) {
    Fields f{qwkFieldText(h.to), qwkFieldText(h.from), qwkFieldText(h.subject), false};
    const HeadersSection* section = headersSection(block);
    f.utf8 = section && section->utf8;

    // The header lines at the top of the text, as far as they are whole in
    // the text's first bytes.
    const uint32_t blocks = qwkFieldNumber(h.blocks);
    // The block count includes the header: 3 blocks leave 256 bytes of text, and 20 blocks leave
    // 2432, of which the first 1024 are looked at. A count of 0 or 1 means no text.
    const size_t text_size = blocks > 1 ? std::min<size_t>(size_t(blocks - 1) * QWK_BLOCK_SIZE, kTopLinesLimit) : 0;
    std::string top;
    // Whether the bytes read hold a whole line that is no header line:
    // nothing after it counts.
    size_t scanned = 0;
    // Lets the loop below stop reading at the first complete ordinary line, which often comes in
    // the first text block. scanned lives outside the lambda, so each call goes on from the first
    // line not yet judged.
    auto otherLineRead = [&] {
        for (size_t e; (e = lineEnd(top, scanned, f.utf8)) != std::string::npos; scanned = e + 1) {
            const std::string_view line = std::string_view(top).substr(scanned, e - scanned);
            const size_t colon = line.find(':');
            if (colon == std::string_view::npos || !reader::isQwkHeaderLineWord(line.substr(0, colon))) return true;
        }
        return false;
    };
    for (int64_t b = block + 1; top.size() < text_size && !otherLineRead(); ++b) {
        char bytes[QWK_BLOCK_SIZE];
        if (!readBlock(b, bytes)) break;
        top.append(bytes, sizeof bytes);
    }
    if (top.size() > text_size) top.resize(text_size);
    auto take = [&f](std::string value) { return f.utf8 ? platform::utf8ToCp437(value) : value; };
    for (size_t at = 0; at < top.size();) {
        size_t e = lineEnd(top, at, f.utf8);
        if (e == std::string::npos) {
            // A line the bytes read do not end counts only at the end of
            // the text.
            if (top.size() < text_size || text_size == kTopLinesLimit) break;
            e = top.size();
        }
        std::string_view line = std::string_view(top).substr(at, e - at);
        at = e + 1;
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) break;
        const std::string_view word = line.substr(0, colon);
        // The header lines must stand together at the very top; the first other line ends them, so
        // a "To:" further down in the text is not mistaken for one.
        if (!reader::isQwkHeaderLineWord(word)) break;
        std::string value = trimBlanks(std::string(line.substr(colon + 1)));
        while (!value.empty() && (value.back() == '\0' || value.back() == '\r' || value.back() == '\n')) value.pop_back();
        value = trimBlanks(value);
        // An empty "To:" is still a header line: it leaves the field as it was and the search goes
        // on with the line after it.
        if (value.empty()) continue;
        if (platform::equalsCaseless(word, "To")) f.to = take(value);
        else if (platform::equalsCaseless(word, "From")) f.from = take(value);
        else if (platform::equalsCaseless(word, "Subject")) f.subject = take(value);
    }

    // HEADERS.DAT's section.
    if (section && headers_file_.isOpen() && headers_file_.seek(section->position)) {
        LineReader reader(headers_file_, section->position);
        for (int i = 0; i < kSectionLineLimit; ++i) {
            std::optional<std::string> line = reader.next();
            // The heading of the next section ends this one, otherwise the names of another
            // message would be taken.
            if (!line || sectionOffset(*line) >= 0) break;
            for (auto [key, field] : {std::pair<std::string_view, std::string*>{"To", &f.to},
                                      {"From", &f.from}, {"Subject", &f.subject}}) {
                std::optional<std::string> v = sectionValue(*line, key);
                if (v && !v->empty()) *field = take(*v);
            }
        }
    }
    if (f.utf8) {
        // The header's own fields of a UTF-8 message are UTF-8 too.
        auto header_field = [](const std::string& value, const std::string& header) {
            return value == header ? platform::utf8ToCp437(value) : value;
        };
        // Values from header lines and from HEADERS.DAT were already converted by take(), and a
        // second conversion would garble them. Only a value still equal to the raw header field is
        // converted here.
        f.to = header_field(f.to, qwkFieldText(h.to));
        f.from = header_field(f.from, qwkFieldText(h.from));
        f.subject = header_field(f.subject, qwkFieldText(h.subject));
    }
    return f;
}

// The cheaper way to the addressee for passes over many messages: a name that does not fill its
// field is taken from the header already read, without touching the text or HEADERS.DAT.
std::string QwkPacket::addressee(int64_t block, const QwkHeader& h) {
    std::string to = qwkFieldText(h.to);
    // Only a full field can have been cut from a longer name.
    if (to.size() == sizeof h.to) to = messageFields(block, h).to;
    return to;
}

bool QwkPacket::isPersonal(int64_t block, const QwkHeader& h) {
    const std::string to = addressee(block, h);
    return sameNameCaseless(to, info.user_name) || sameNameCaseless(to, info.alias);
}

// Counts the messages addressed to the user and checks the index file on the way. agree is only
// ever cleared here, so a single record that names an unreadable block or a header of another
// conference is enough for open() to build the indexes anew. A file that cannot be opened gives 0
// and leaves agree alone.
uint16_t QwkPacket::countPersonal(const std::string& ndx_path, unsigned conference, uint32_t records,
                                  bool& agree) {
    platform::DosFile f;
    if (!f.open(ndx_path, platform::OpenMode::Read)) return 0;
    std::vector<NdxRecord> chunk(kNdxChunkRecords);
    uint32_t personal = 0;
    for (uint32_t done = 0; done < records;) {
        const size_t wanted = std::min<size_t>(records - done, kNdxChunkRecords);
        const size_t got = f.read(chunk.data(), wanted * sizeof(NdxRecord)) / sizeof(NdxRecord);
        for (size_t i = 0; i < got; ++i) {
            QwkHeader h;
            const int64_t block = mbfToInteger(chunk[i].block);
            if (!readHeaderBlock(block, h)) {
                agree = false;
                continue;
            }
            if (h.conference != conference) agree = false;
            if (isPersonal(block, h)) ++personal;
        }
        // A file that ends early stops the count. Without this, reads that return nothing would
        // leave done unchanged and the loop would not end.
        if (got < wanted) break;
        done += static_cast<uint32_t>(got);
    }
    return static_cast<uint16_t>(std::min<uint32_t>(personal, 65535));
}

// Writes one record for each conference that has an index file, and leaves the file rewound for
// reading. agree starts out true and comes back false when any conference failed the check in
// countPersonal().
int QwkPacket::writeIndexFile(const std::string& base_path, bool& agree) {
    agree = true;
    if (!index_file_.open(base_path + "MIX", platform::OpenMode::Create)) return msgbase::OPEN_STATUS_CREATE;
    ndx_files_.clear();
    std::vector<bool> seen;
    try {
        seen.assign(kConferenceLimit, false);
    } catch (const std::bad_alloc&) {
        return msgbase::OPEN_NO_MEMORY;
    }
    // In name order, so that of "1.NDX" and "001.NDX" the first listed
    // stands for conference 1.
    for (const platform::DirEntry& e : platform::findFiles(work_dir_, "*.NDX")) {
        const long conference = ndxConference(e.name);
        if (conference < 0 || seen[size_t(conference)] || !msgbase::usablePacketFileName(e.name)) continue;
        seen[size_t(conference)] = true;
        ndx_files_.emplace_back(static_cast<unsigned>(conference), e.name);
    }
    // The pairs sort by number first. In plain name order "1000.NDX" would come before "101.NDX".
    std::sort(ndx_files_.begin(), ndx_files_.end());
    uint64_t before = 0;
    std::string out;
    for (const auto& [conference, name] : ndx_files_) {
        const std::string path = platform::joinPath(work_dir_, name);
        const int64_t size = platform::fileSize(path);
        // The total has to fit a 16-bit field, so messages beyond 65535 in a conference are not
        // listed. An incomplete record at the end of the file is left out, and a negative size
        // counts as 0.
        const uint32_t total = static_cast<uint32_t>(std::clamp<int64_t>(size / int64_t(NDX_RECORD_SIZE), 0, 65535));
        IndexRecord r{};
        setFieldText(r.area_number, std::to_string(conference));
        r.total_messages = static_cast<uint16_t>(total);
        r.personal_messages = countPersonal(path, conference, total, agree);
        // The number of messages in all conferences before this one: with 10, 4 and 7 messages the
        // three records start at 0, 10 and 14.
        r.header_start = static_cast<uint32_t>(std::min<uint64_t>(before, UINT32_MAX));
        before += total;
        out.append(reinterpret_cast<const char*>(&r), sizeof r);
        if (out.size() >= kCopyBlock) {
            if (!index_file_.write(out)) return msgbase::OPEN_STATUS_CREATE;
            out.clear();
        }
    }
    if (!out.empty() && !index_file_.write(out)) return msgbase::OPEN_STATUS_CREATE;
    return index_file_.seek(0) ? msgbase::OPEN_OK : msgbase::OPEN_STATUS_CREATE;
}

// The branches mirror the two ways of opening: MailPacket::close() runs only where
// MailPacket::open() belongs to the path, and the information-only mode has just its text buffer
// to give back.
void QwkPacket::close() {
    area_file_.close();
    freeAreaWindow();
    if (!info_only_) {
        text_file_.close();
        index_file_.close();
        conference_index_.clear();
        conference_index_.shrink_to_fit();
        headers_sections_.clear();
        headers_sections_.shrink_to_fit();
        headers_file_.close();
        // Without this, the next packet's conference of the same number would be taken as already
        // loaded, with the index just emptied.
        loaded_conference_ = -1;
        header_buffer_.clear();
        header_buffer_.shrink_to_fit();
        header_buffer_count_ = 0;
        MailPacket::close();
    } else {
        freeTextBuffer();
    }
}

std::string QwkPacket::newFilesPath() const {
    const std::string path = platform::findCaseless(work_dir_, "NEWFILES.DAT");
    return !path.empty() && platform::fileExists(path) ? path : std::string();
}

// --- reading ------------------------------------------------------------------

bool QwkPacket::loadConferenceIndex() {
    // Loads the block numbers of the current area's conference unless they are loaded already.
    // True does not promise any messages: a conference without an index file, or with one that
    // cannot be opened, gets an empty list, and messageHeader() then turns down every number.
    const IndexRecord* rec = indexRecord(current_area_);
    if (!rec) return false;
    const std::string number = fieldText(rec->area_number);
    if (!allDigits(number)) return false;
    const long conference = std::stol(number);
    if (conference == loaded_conference_) return true;
    conference_index_.clear();
    // Set before the file is opened, so a failure is remembered as an empty list and not tried
    // again for each message.
    loaded_conference_ = conference;
    auto found = std::find_if(ndx_files_.begin(), ndx_files_.end(),
                              [&](const auto& e) { return long(e.first) == conference; });
    if (found == ndx_files_.end()) return true;
    platform::DosFile f;
    if (!f.open(platform::joinPath(work_dir_, found->second), platform::OpenMode::Read)) return true;
    const uint32_t wanted = static_cast<uint32_t>(
        std::min<int64_t>(rec->total_messages, std::max<int64_t>(0, f.size()) / int64_t(NDX_RECORD_SIZE)));
    std::vector<NdxRecord> records;
    try {
        records.resize(wanted);
        conference_index_.reserve(wanted);
    } catch (const std::bad_alloc&) {
        return true;
    }
    const size_t got = f.read(records.data(), wanted * sizeof(NdxRecord)) / sizeof(NdxRecord);
    for (size_t i = 0; i < got; ++i) {
        const int64_t block = mbfToInteger(records[i].block);
        // A block number out of range is stored as 0, which readBlock() refuses. Leaving the
        // record out would shift the numbers of all messages after it.
        conference_index_.push_back(block < 1 || block > UINT32_MAX ? 0 : static_cast<uint32_t>(block));
    }
    return true;
}

// n counts from 1 within the current area. Success also means that conference_index_[n - 1] exists
// and is the message's header block, which the callers rely on when they use that element
// afterwards.
bool QwkPacket::messageHeader(int n, QwkHeader& out) {
    if (n < 1 || current_area_ < 1 || !loadConferenceIndex()) return false;
    if (size_t(n) > conference_index_.size()) return false;
    return readHeaderBlock(conference_index_[size_t(n) - 1], out);
}

// Only the addressee's field is read: the status file asks for every
// message of the packet when it is made.
std::string QwkPacket::statusAddressee(uint64_t, int area, int n) {
    const msgbase::AreaRef ref = areaRecord(area);
    QwkHeader q;
    // messageHeader() looks in the current area, so the area has to be selected first. When either
    // step fails the addressee is empty.
    if (!selectArea(ref) || !messageHeader(n, q)) return {};
    return addressee(conference_index_[size_t(n) - 1], q);
}

// In header list mode the stored record already says where the text lies; otherwise the message is
// found through the conference index. On failure the header is blank and the text empty, so
// nothing of the message shown before remains.
bool QwkPacket::loadMessage(int n) {
    msgbase::MessageHeader& h = msgbase::currentHeader();
    if (theOpenPacket().headerListMode()) {
        const msgbase::MessageHeader* rec = theOpenPacket().headerListRecord(n);
        current_utf8_ = false;
        if (!rec) {
            h = msgbase::MessageHeader{};
            setCurrentText(0, 0);
            return false;
        }
        h = *rec;
        setCurrentText(h.text_offset, h.text_length);
        h.text_length = text_length_;
        // The header block is the one before the text.
        const HeadersSection* section = headersSection(int64_t(h.text_offset) / int64_t(QWK_BLOCK_SIZE));
        current_utf8_ = section && section->utf8;
        return true;
    }
    QwkHeader q;
    h = msgbase::MessageHeader{};
    current_utf8_ = false;
    if (!messageHeader(n, q)) {
        setCurrentText(0, 0);
        return false;
    }
    h.number = qwkFieldNumber(q.number);
    const int64_t block = conference_index_[size_t(n) - 1];
    const Fields f = messageFields(block, q);
    current_utf8_ = f.utf8;
    setFieldText(h.from, f.from);
    setFieldText(h.to, f.to);
    setFieldText(h.subject, f.subject);
    // The header's date and time are fixed fields without a terminator, so they are taken by their
    // size.
    const std::string date = std::string(q.date, sizeof q.date) + " " + std::string(q.time, sizeof q.time);
    setFieldText(h.date, fieldText(date.data(), date.size()));
    h.reply_to = qwkFieldNumber(q.reference);
    h.reply_at = 0;
    // As blocks count from 1, this is the first byte after the header block: block 54 starts at
    // 6784 and its text at 6912.
    const int64_t offset = block * int64_t(QWK_BLOCK_SIZE);
    const uint32_t blocks = qwkFieldNumber(q.blocks);
    const uint64_t length = blocks > 1 ? uint64_t(blocks - 1) * QWK_BLOCK_SIZE : 0;
    setCurrentText(static_cast<uint32_t>(std::min<int64_t>(offset, UINT32_MAX)),
                   static_cast<uint32_t>(std::min<uint64_t>(length, UINT32_MAX)));
    // Doors pad the last block with NUL bytes as well as with spaces; the
    // NULs are no part of the text.
    if (text_length_ > 0) {
        char tail[QWK_BLOCK_SIZE];
        // Only the last 128 bytes are examined, so at most one block of padding goes and a NUL
        // further up stays. For a shorter text the smaller size keeps the read from starting
        // before the text.
        const uint32_t want = std::min<uint32_t>(text_length_, QWK_BLOCK_SIZE);
        const size_t got = readTextFile(text_offset_ + text_length_ - want, tail, want);
        uint32_t nuls = 0;
        while (nuls < got && tail[got - 1 - nuls] == '\0') ++nuls;
        setCurrentText(text_offset_, text_length_ - nuls);
    }
    h.text_offset = text_offset_;
    h.text_length = text_length_;
    // QWK uses two marks for private messages, one for unread and one for read; both count as
    // private here.
    h.is_private = (q.status == '*' || q.status == '+') ? 1 : 0;
    return MailPacket::loadMessage(n);
}

// A light lookup that sets only the number in the current header; the other fields may still
// belong to an earlier message, so it does not replace loadMessage(). In header list mode the
// whole record is copied. An unknown message gives 0.
uint32_t QwkPacket::messageNumber(int n) {
    msgbase::MessageHeader& h = msgbase::currentHeader();
    if (theOpenPacket().headerListMode()) {
        const msgbase::MessageHeader* rec = theOpenPacket().headerListRecord(n);
        if (rec) h = *rec;
        return rec ? rec->number : 0;
    }
    QwkHeader q;
    h.number = messageHeader(n, q) ? qwkFieldNumber(q.number) : 0;
    return h.number;
}

std::string QwkPacket::messageFrom(int n) {
    msgbase::MessageHeader& h = msgbase::currentHeader();
    if (theOpenPacket().headerListMode()) {
        const msgbase::MessageHeader* rec = theOpenPacket().headerListRecord(n);
        if (rec) h = *rec;
        return rec ? fieldText(rec->from) : std::string();
    }
    QwkHeader q;
    if (!messageHeader(n, q)) return {};
    h.number = qwkFieldNumber(q.number);
    // The name goes through the header field and is read back from it, so the result is the same
    // text that loadMessage() would leave there, cut where the field cuts it.
    setFieldText(h.from, messageFields(conference_index_[size_t(n) - 1], q).from);
    return fieldText(h.from);
}

std::string QwkPacket::messageTo(int n) {
    msgbase::MessageHeader& h = msgbase::currentHeader();
    if (theOpenPacket().headerListMode()) {
        const msgbase::MessageHeader* rec = theOpenPacket().headerListRecord(n);
        if (rec) h = *rec;
        return rec ? fieldText(rec->to) : std::string();
    }
    QwkHeader q;
    if (!messageHeader(n, q)) return {};
    h.number = qwkFieldNumber(q.number);
    // Uses messageFields() and not the shorter addressee(), so a long form counts even when the
    // header's own To field is not full, just as in loadMessage().
    setFieldText(h.to, messageFields(conference_index_[size_t(n) - 1], q).to);
    return fieldText(h.to);
}

std::string QwkPacket::messageSubject(int n) {
    msgbase::MessageHeader& h = msgbase::currentHeader();
    if (theOpenPacket().headerListMode()) {
        const msgbase::MessageHeader* rec = theOpenPacket().headerListRecord(n);
        if (!rec) return {};
        h = *rec;
        return MailPacket::messageSubject(n);
    }
    QwkHeader q;
    if (!messageHeader(n, q)) return {};
    h.number = qwkFieldNumber(q.number);
    // The subject is put into the current header before MailPacket::messageSubject() is called,
    // which supplies the returned text in both modes; From and To are returned straight from their
    // fields.
    setFieldText(h.subject, messageFields(conference_index_[size_t(n) - 1], q).subject);
    return MailPacket::messageSubject(n);
}

std::string QwkPacket::newFilesListPath() { return newFilesPath(); }

std::string QwkPacket::extractText(const std::string& directory) { return copyCurrentText(directory); }

}  // namespace quillon::packets
