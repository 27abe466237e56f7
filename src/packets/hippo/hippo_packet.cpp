/*
 * Turns a Hippo command file into header, index, text and area files and then serves messages from
 * them. open() leads to openFiles(), which either reopens files kept by an earlier open or creates
 * them and runs Import over the command file. Import writes one header record per stored message,
 * one index record per run of messages with the same area title, and all text as one stream; its
 * finish() decides which area list the packet uses. Reading then goes through header(), which maps
 * a message number in the current area to a record of the header file.
 */
#include "packets/hippo/hippo_packet.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <unordered_map>

#include "compose/macros.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet_names.h"
#include "packets/hippo/hippo_lines.h"
#include "packets/unpacked_index.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"

namespace quillon::packets {

namespace {

using msgbase::AreaFileHeader;
using msgbase::AreaRecord;
using msgbase::IndexRecord;
using msgbase::MessageHeader;
using msgbase::theOpenPacket;

constexpr int64_t kAreaHeader = msgbase::AREA_FILE_HEADER_SIZE;  // 1230
constexpr int64_t kAreaRecord = msgbase::AREA_RECORD_SIZE;       // 80
constexpr int64_t kIndexRecord = msgbase::INDEX_RECORD_SIZE;     // 14
constexpr int64_t kHeaderRecord = sizeof(MessageHeader);         // 194
constexpr size_t kHeaderBuffer = 64;
// At 194 bytes a record, statusAddressee() reads at most 99328 bytes at a time.
constexpr size_t kScanBlockRecords = 512;
// Stored numbers run from 0 to 65535; chooseStoredNumber() looks for a gap once the next number
// would reach this value.
constexpr uint32_t kStoredNumbers = 65536;

// What an area of the packet's own list starts with; "MAIL" and "PRIVATE" on its Status line clear
// this bit again.
constexpr uint16_t kInfoAreaFlags = 0x0040;
// The same two bits that "MEMBER" and "WRITE" set on an Access line, given to areas known only by
// the title in a message.
constexpr uint16_t kProvisionalAreaFlags = 0x0021;

std::string cut(std::string_view s, size_t n) { return std::string(s.substr(0, n)); }

std::string numberText(uint32_t n) { return std::to_string(n); }

// The date text of a "Date" line: month-day-year and hour:minute from a
// value of year (4), month, day, hour and minute.
std::string hippoDateText(std::string_view line) {
    // The moves count from the start of the whole line, key included, so callers pass the line and
    // not its value: "Date: 19960315142500" gives "03-15-96 14:25".
    std::string date = "00-00-00 00:00";
    // Template position (from 1) <- line character (from 1).
    constexpr std::pair<int, int> kMoves[] = {{1, 11}, {2, 12}, {4, 13}, {5, 14}, {7, 9},
                                              {8, 10}, {10, 15}, {11, 16}, {13, 17}, {14, 18}};
    // A position past the end of the line keeps its template zero: "Date: 19960315" gives
    // "03-15-96 00:00".
    for (const auto& [to, from] : kMoves)
        if (size_t(from) <= line.size()) date[size_t(to - 1)] = line[size_t(from - 1)];
    return date;
}

// "2:221/1.0, 2:221/0" -> "2:221/1.0": up to the first space, less the
// list separator before it.
std::string firstAddress(std::string_view value) {
    const size_t space = value.find(' ');
    if (space == std::string_view::npos) return std::string(value);
    // With a space in first place there is nothing before it to drop, and the length stays 0
    // instead of wrapping around.
    return std::string(value.substr(0, space > 0 ? space - 1 : 0));
}

bool writeAt(platform::DosFile& f, int64_t offset, const void* data, size_t size) {
    return f.seek(offset) && f.write(data, size);
}

bool writeZeroHeader(platform::DosFile& f) {
    // Area records are written at fixed offsets behind the header, so its room is taken up at once
    // and its fields can follow at the end of the import.
    const std::string zeros(size_t(kAreaHeader), '\0');
    return f.seek(0) && f.write(zeros);
}

// The file a name of the Unpacked packets directory or the Work path
// leads to; "" for a name that could lead elsewhere.
std::string plainPath(const std::string& dir, const std::string& name) {
    if (!msgbase::usablePacketFileName(name)) return "";
    return platform::caselessPath(dir, name);
}

}  // namespace

// --- the import of the command file ----------------------------------------------

class HippoPacket::Import {
public:
    // The reader keeps a reference to the command file, which must therefore stay open and outlive
    // the Import.
    Import(HippoPacket& p, platform::DosFile& command, const std::string& identifier)
        : p_(p), reader_(command, kHippoLineLimit), identifier_(identifier) {}

    // Reads the command file to its end; OPEN_OK or the failure.
    int run();

private:
    // StartOver makes run() reset everything and read the command file again without the kept
    // list; Failed ends the import.
    enum class Pass { Done, StartOver, Failed };
    Pass readAll();
    void resetPass();
    // The next line: one handed back by a block cut short, or the file's.
    std::optional<std::string> nextLine();
    void block(std::string_view command);
    Pass message();
    void info();
    void bulletin();
    void newFiles();
    // Copies n lines into a file (each with a line end), or skips them when
    // the file is not open.
    void copyLines(uint32_t n, platform::DosFile* out);
    bool flushText();
    bool flushHeaders();
    bool closeGroup();
    // False with pass set to StartOver means the kept list lacks the title; false with pass
    // untouched means a write failed.
    bool startGroup(const std::string& title, const std::string& area_line, Pass& pass);
    bool writeInfoArea();
    int finish();
    bool mapProvisionalGroups();
    bool writeHostHeader();
    bool loadKnownTitles();

    HippoPacket& p_;
    HippoLineReader reader_;
    std::string identifier_;
    // Holds at most one line: the "Command:" line that ended a block early, which readAll() must
    // see as the start of the next block.
    std::optional<std::string> pending_;
    // The way for functions without a result, such as info() and resetPass(), to report a failure;
    // readAll() looks at it after each command it has handled.
    bool failed_ = false;

    // The area list.
    bool ignore_kept_ = false;      // started over without the kept list
    bool known_ = false;            // messages are matched against titles_
    bool own_list_ = false;         // titles_ came from this packet's "Info"
    // Area title to area number, counted from 1. Where a title occurs twice the first area keeps
    // it, because the map is filled with try_emplace.
    std::unordered_map<std::string, uint32_t> titles_;
    platform::DosFile provisional_;  // Work path + identifier + ".INF"
    std::string provisional_path_;
    platform::DosFile host_;         // Data files directory + identifier + ".INF"
    std::string host_path_;
    bool host_open_ = false;         // host_ holds the board's list (kept or made by "Info")
    bool info_seen_ = false;
    // How many areas the last "Info" block with an area brought; writeHostHeader() cuts the list
    // to this length.
    uint32_t info_areas_ = 0;
    bool address_seen_ = false;
    compose::FidoAddress address_{};
    AreaRecord area_{};             // the "Info" area being read
    // Number of the area in area_, from 1; 0 until the block has its first "Area" line, which also
    // means there is nothing to write.
    uint32_t area_position_ = 0;

    // The messages.
    uint32_t message_count_ = 0;
    // Messages stored so far, hence the header record number, from 0, of the next one. Blocks that
    // are dropped count in message_count_ but not here.
    uint32_t stored_ = 0;
    uint32_t groups_ = 0;
    // Groups started while no list was known. Once known_ is set it stays set for the pass, so
    // these groups are the first records of the index file, which mapProvisionalGroups() relies
    // on.
    uint32_t provisional_groups_ = 0;
    bool group_open_ = false;
    std::string group_title_;
    // Index record of the open group; it stays in memory while its counts grow and reaches the
    // file in closeGroup().
    IndexRecord group_{};
    std::string text_;
    std::vector<MessageHeader> headers_;
    // Length of the text stream including what still waits in text_, so it is the offset of the
    // next message whether or not the buffer has been flushed.
    uint32_t text_size_ = 0;
    std::string user_upper_, alias_upper_;
};

// A moved-from optional still counts as holding a value, so pending_ is reset explicitly;
// otherwise the same slot would be handed out again as a line.
std::optional<std::string> HippoPacket::Import::nextLine() {
    if (pending_) {
        std::optional<std::string> line = std::move(pending_);
        pending_.reset();
        return line;
    }
    return reader_.next();
}

// Reads the titles of the list open in host_. The count comes from the file size, less any partial
// record: 1470 bytes are (1470 - 1230) / 80 = 3 areas. A file with no records is a valid, empty
// list, for which a failed seek does not matter.
bool HippoPacket::Import::loadKnownTitles() {
    titles_.clear();
    const int64_t size = host_.size();
    const int64_t areas = size > kAreaHeader ? (size - kAreaHeader) / kAreaRecord : 0;
    if (!host_.seek(kAreaHeader)) return areas == 0;
    std::vector<AreaRecord> chunk(256);
    for (int64_t a = 0; a < areas && a < 65535;) {
        const size_t wanted = size_t(std::min<int64_t>(areas - a, int64_t(chunk.size())));
        const size_t got = host_.read(chunk.data(), wanted * sizeof(AreaRecord)) / sizeof(AreaRecord);
        // Both i and a advance here, so a + 1 is the area's number in the whole list, not in the
        // chunk.
        for (size_t i = 0; i < got; ++i, ++a) titles_.try_emplace(fieldText(chunk[i].area_title), uint32_t(a + 1));
        if (got < wanted) break;
    }
    return true;
}

int HippoPacket::Import::run() {
    HippoSettings& s = p_.settings_;
    user_upper_ = platform::upperAscii(s.your_name);
    alias_upper_ = platform::upperAscii(s.alias);
    provisional_path_ = p_.base_path_ + "INF";
    host_path_ = plainPath(s.data_dir, identifier_ + ".INF");
    // The Data files directory may be the Work path itself (the developer
    // tools): the provisional areas then take a name of their own.
    if (platform::equalsCaseless(platform::normalizePath(host_path_), platform::normalizePath(provisional_path_)))
        provisional_path_ = p_.base_path_ + "PRV";
    try {
        // Both buffers get their full size before anything is read, so a lack of memory shows up
        // here with a result of its own.
        headers_.reserve(kHeaderBuffer);
        text_.reserve(msgbase::TEXT_BUFFER_SIZE);
    } catch (const std::bad_alloc&) {
        return msgbase::OPEN_NO_MEMORY;
    }
    if (s.ui) s.ui->begin();
    // Runs at most twice. StartOver needs titles taken from the kept list, and once ignore_kept_
    // is set only the packet's own "Info" can supply titles.
    for (;;) {
        resetPass();
        if (failed_) break;
        const Pass pass = readAll();
        if (pass == Pass::StartOver) {
            // The kept list does not fit this packet: provisional areas
            // from the start, the kept file as it was.
            ignore_kept_ = true;
            if (!reader_.rewind()) failed_ = true;
            continue;
        }
        if (pass == Pass::Failed) failed_ = true;
        break;
    }
    // finish() runs only after a pass that read the file to its end; the failure result skips it,
    // but the progress display is ended in both cases.
    const int result = failed_ ? msgbase::OPEN_STATUS_CREATE : finish();
    if (s.ui) s.ui->end();
    return result;
}

// Puts the import back to its first line, files included, since an abandoned pass may already have
// written records. ignore_kept_ and failed_ are left alone: they carry the reason for the new pass
// and any failure so far.
void HippoPacket::Import::resetPass() {
    pending_.reset();
    message_count_ = stored_ = groups_ = provisional_groups_ = 0;
    group_open_ = false;
    group_title_.clear();
    text_.clear();
    headers_.clear();
    text_size_ = 0;
    info_seen_ = false;
    info_areas_ = 0;
    address_seen_ = false;
    address_ = {};
    p_.bulletins_.clear();
    own_list_ = false;
    // What the abandoned pass wrote has to go and the position must return to 0, because the
    // import appends to these three files from where they stand.
    for (platform::DosFile* f : {&p_.header_file_, &p_.index_file_, &p_.text_file_})
        if (!f->truncate(0) || !f->seek(0)) failed_ = true;
    host_.close();
    host_open_ = false;
    known_ = false;
    // Opened for writing as well, because an "Info" block of the packet writes its areas over the
    // kept ones in place.
    if (!ignore_kept_ && !host_path_.empty() && host_.open(host_path_, platform::OpenMode::ReadWrite)) {
        host_open_ = true;
        AreaFileHeader h{};
        if (host_.seek(0) && host_.read(&h, sizeof h) == sizeof h) {
            // Names from the kept header stand in until "System" and "SysOp" lines of the packet
            // replace them.
            p_.info.bbs_name = cut(fieldText(h.system_name), 40);
            p_.info.sysop_name = cut(fieldText(h.sysop_name), 35);
        }
        known_ = loadKnownTitles();
    }
    // Made in every pass, even with a known list, because only startGroup() finds out whether
    // areas must be provisional. finish() deletes it when it is not needed.
    provisional_.close();
    if (!provisional_.open(provisional_path_, platform::OpenMode::Create) || !writeZeroHeader(provisional_))
        failed_ = true;
}

// Lines between blocks are skipped until one names a command. message() has a result of its own
// because only a message can ask to start over.
HippoPacket::Import::Pass HippoPacket::Import::readAll() {
    while (std::optional<std::string> line = nextLine()) {
        const std::optional<std::string_view> command = hippoCommandName(*line);
        if (!command) continue;
        if (*command == "Message") {
            const Pass pass = message();
            if (pass != Pass::Done) return pass;
        } else {
            block(*command);
        }
        if (failed_) return Pass::Failed;
    }
    return Pass::Done;
}

void HippoPacket::Import::block(std::string_view command) {
    if (command == "Info")
        info();
    else if (command == "Bulletin")
        bulletin();
    else if (command == "NewFiles")
        newFiles();
    // Any other command is read on as lines outside a block.
}

bool HippoPacket::Import::flushText() {
    if (text_.empty()) return true;
    const bool ok = p_.text_file_.write(text_);
    text_.clear();
    return ok;
}

bool HippoPacket::Import::flushHeaders() {
    if (headers_.empty()) return true;
    const bool ok = p_.header_file_.write(headers_.data(), headers_.size() * sizeof(MessageHeader));
    headers_.clear();
    return ok;
}

// Writes the index record of the open group, whose counts are final by now. Without an open group
// it succeeds and does nothing, so startGroup() and finish() can call it unconditionally.
bool HippoPacket::Import::closeGroup() {
    if (!group_open_) return true;
    group_open_ = false;
    return p_.index_file_.write(&group_, sizeof group_);
}

// Makes sure the open group has this title. Only the group just before is compared, so titles A,
// B, A give three groups, and thus three index records, two of them for area A.
bool HippoPacket::Import::startGroup(const std::string& title, const std::string& area_line, Pass& pass) {
    if (group_open_ && title == group_title_) return true;
    uint32_t area_number = 0;
    // The lookup comes before closeGroup(), so a start over is decided before anything of the new
    // group has been counted or written.
    if (known_) {
        auto found = titles_.find(title);
        if (found == titles_.end() && !own_list_) {
            // The kept list is out of date.
            if (p_.settings_.ui) p_.settings_.ui->areaNotFound(area_line);
            pass = Pass::StartOver;
            return false;
        }
        // A title this packet's own list lacks leads to no area.
        area_number = found == titles_.end() ? 0 : found->second;
    }
    if (!closeGroup()) return false;
    ++groups_;
    group_open_ = true;
    group_title_ = title;
    group_ = IndexRecord{};
    // No header of this group is stored yet, so the count so far is the record number of its first
    // message.
    group_.header_start = stored_;
    if (!known_) {
        // While no list is known every group gets an area of its own, so group number and area
        // number agree: group 3 goes to offset 1230 + 2 * 80 = 1390.
        area_number = groups_;
        ++provisional_groups_;
        AreaRecord r{};
        setFieldText(r.area_number, numberText(groups_));
        setFieldText(r.area_tag, numberText(groups_));
        setFieldText(r.area_title, cut(title, 49));
        r.area_flags = kProvisionalAreaFlags;
        if (!writeAt(provisional_, kAreaHeader + int64_t(groups_ - 1) * kAreaRecord, &r, sizeof r)) return false;
    }
    setFieldText(group_.area_number, area_number ? numberText(area_number) : std::string("0"));
    return true;
}

// Reads the keys up to "Lines", then that many lines of text. A header record is pushed only at
// the very end, so a block that is cut short or has no area leaves none.
HippoPacket::Import::Pass HippoPacket::Import::message() {
    ++message_count_;
    MessageHeader h{};
    setFieldText(h.to, "All");
    bool has_area = false;
    std::optional<uint32_t> lines;
    while (std::optional<std::string> line = nextLine()) {
        if (hippoCommandName(*line)) {
            // A block cut short: the message goes, the next block starts.
            pending_ = std::move(line);
            return Pass::Done;
        }
        const HippoKeyLine k = splitHippoKeyLine(*line);
        if (!k.has_colon) continue;
        if (k.key == "To") {
            setFieldText(h.to, cut(k.value, 35));
        } else if (k.key == "From") {
            setFieldText(h.from, cut(k.value, 35));
        } else if (k.key == "Area") {
            // The group starts here, before the block is known to be complete. A block cut short
            // after this line can therefore leave a group whose total is 0.
            Pass pass = Pass::Done;
            if (!startGroup(std::string(k.value), *line, pass)) return pass == Pass::StartOver ? pass : Pass::Failed;
            has_area = true;
            // Ties the message to its index record by the group's number, counted from 1.
            h.family_word = static_cast<uint16_t>(groups_);
        } else if (k.key == "Date") {
            setFieldText(h.date, hippoDateText(*line));
        } else if (k.key == "Next") {
            h.reply_at = hippoNumber(k.value);
        } else if (k.key == "Reply") {
            h.reply_to = hippoNumber(k.value);
        } else if (k.key == "Status") {
            forEachHippoWord(k.value, [&h](const std::string& w) {
                if (w == "PRIVATE") h.is_private = 1;
            });
        } else if (k.key == "Number") {
            h.number = hippoNumber(k.value);
        } else if (k.key == "Subject") {
            setFieldText(h.subject, cut(k.value, 71));
        } else if (k.key == "Lines") {
            // Text starts on the next line, so keys are looked for only before "Lines"; what
            // follows is text even when it looks like a key.
            lines = hippoNumber(k.value);
            break;
        }
    }
    if (!lines) return Pass::Done;  // the file ended inside the keys
    // A message without an area is not stored; its lines are read on as
    // lines outside a block.
    if (!has_area) return Pass::Done;
    // The counts have 16 bits and stop at 65535 instead of wrapping to 0.
    group_.total_messages = static_cast<uint16_t>(std::min<uint32_t>(group_.total_messages + 1u, 65535));
    const std::string to = platform::upperAscii(fieldText(h.to));
    // An empty name or alias is skipped, or messages with an empty "To" would count as personal.
    if ((!user_upper_.empty() && to == user_upper_) || (!alias_upper_.empty() && to == alias_upper_))
        group_.personal_messages = static_cast<uint16_t>(std::min<uint32_t>(group_.personal_messages + 1u, 65535));

    h.text_offset = text_size_;
    h.text_length = 0;
    for (uint32_t i = 0; i < *lines; ++i) {
        // Reads past nextLine() on purpose: nothing is pending after the "Lines" line, and a text
        // line starting with "Command: " must not end the message. When the file ends early, the
        // message is stored with the lines it has.
        std::optional<std::string> line = reader_.next();
        if (!line) break;
        // Flushing before the line is added keeps text_ within the size reserved in run().
        if (text_.size() + line->size() + 1 > msgbase::TEXT_BUFFER_SIZE && !flushText()) return Pass::Failed;
        const uint64_t grown = uint64_t(text_size_) + line->size() + 1;
        // Skips only the storing: the remaining lines are still read, or the next block would
        // begin in the middle of this text.
        if (grown > UINT32_MAX) continue;  // the text file is as long as it can be
        text_ += *line;
        // A stored line ends with a lone carriage return, which counts in the length: lines of 10
        // and 0 characters take 11 + 1 = 12 bytes.
        text_ += '\r';
        text_size_ = static_cast<uint32_t>(grown);
        h.text_length += static_cast<uint32_t>(line->size() + 1);
    }
    headers_.push_back(h);
    ++stored_;
    if (headers_.size() == kHeaderBuffer && !flushHeaders()) return Pass::Failed;
    if (message_count_ % 16 == 0 && p_.settings_.ui) p_.settings_.ui->messages(message_count_);
    return Pass::Done;
}

// Writes area_ to the place its number gives it. Position 0 means no area has been read, and
// nothing is written.
bool HippoPacket::Import::writeInfoArea() {
    if (area_position_ == 0) return true;
    return writeAt(host_, kAreaHeader + int64_t(area_position_ - 1) * kAreaRecord, &area_, sizeof area_);
}

// Reads one area list into the host file, one area at a time: each "Area" line writes the area
// before it and starts a fresh record, to which the following Status and Access lines apply. The
// last area has no successor and is written by endBlock.
void HippoPacket::Import::info() {
    info_seen_ = true;
    if (p_.settings_.ui) p_.settings_.ui->areaInformation();
    area_position_ = 0;
    area_ = AreaRecord{};
    // Gathered apart from titles_, so that a block without any "Area" line leaves the list in
    // force as it was.
    std::unordered_map<std::string, uint32_t> titles;
    // Makes the list just read the one that startGroup() uses from here on; groups started earlier
    // keep provisional numbers until finish(). Each way out of a finished block runs it once.
    auto endBlock = [&] {
        if (area_position_ == 0) return;
        if (!writeInfoArea()) failed_ = true;
        info_areas_ = area_position_;
        titles_ = std::move(titles);
        known_ = true;
        own_list_ = true;
    };
    while (std::optional<std::string> line = nextLine()) {
        if (hippoCommandName(*line)) {
            pending_ = std::move(line);
            endBlock();
            return;
        }
        const HippoKeyLine k = splitHippoKeyLine(*line);
        if (!k.has_colon) continue;
        if (k.key == "System") {
            p_.info.bbs_name = cut(k.value, 40);
        } else if (k.key == "SysOp") {
            p_.info.sysop_name = cut(k.value, 35);
        } else if (k.key == "UserName") {
            p_.info.user_name = cut(k.value, 35);
        } else if (k.key == "Area") {
            if (area_position_ == 0) {
                // The packet brings its own list: it becomes the board's.
                if (!host_open_) {
                    host_.close();
                    if (host_path_.empty() || !host_.open(host_path_, platform::OpenMode::Create) ||
                        !writeZeroHeader(host_)) {
                        failed_ = true;
                        return;
                    }
                    host_open_ = true;
                }
            } else if (!writeInfoArea()) {
                failed_ = true;
                return;
            }
            if (area_position_ == 65535) continue;  // no more areas can be counted
            ++area_position_;
            area_ = AreaRecord{};
            setFieldText(area_.area_number, numberText(area_position_));
            setFieldText(area_.area_tag, numberText(area_position_));
            const std::string title = cut(k.value, 49);
            setFieldText(area_.area_title, title);
            area_.area_flags = kInfoAreaFlags;
            // When a title comes twice, both areas are written but messages go to the first.
            titles.try_emplace(title, area_position_);
            if (area_position_ % 16 == 0 && p_.settings_.ui) p_.settings_.ui->areas(area_position_);
        } else if (k.key == "Status") {
            if (area_position_ == 0) continue;
            // The words act in their order on the bits already set: "NET, MAIL" takes 0x0040 to
            // 0x0048, then to 0x00D8 and, with 0x0040 cleared, to 0x0098.
            forEachHippoWord(k.value, [this](const std::string& w) {
                if (w == "NET") area_.area_flags |= 0x0008;
                if (w == "MAIL") area_.area_flags = static_cast<uint16_t>((area_.area_flags | 0x0090) & ~0x0040);
                if (w == "PRIVATE") area_.area_flags = static_cast<uint16_t>(area_.area_flags & ~0x0040);
            });
        } else if (k.key == "Address") {
            // The first address of the pass counts, even when a later "Info" block has one too.
            if (address_seen_) continue;
            address_seen_ = true;
            address_ = compose::parseAddress(firstAddress(k.value));
        } else if (k.key == "Access") {
            if (area_position_ == 0) continue;
            forEachHippoWord(k.value, [this](const std::string& w) {
                if (w == "MEMBER") area_.area_flags |= 0x0001;
                if (w == "WRITE") area_.area_flags |= 0x0020;
            });
        } else if (k.key == "Lines") {
            // The list is complete before the lines are skipped. They are skipped by count, so
            // none of them can be taken for a key or a command.
            endBlock();
            copyLines(hippoNumber(k.value), nullptr);
            return;
        }
    }
    endBlock();
}

// Takes the lines straight from the reader, so their content is never examined. It stops at the
// end of the file, which bounds the loop even for a count of UINT32_MAX.
void HippoPacket::Import::copyLines(uint32_t n, platform::DosFile* out) {
    std::string block;
    for (uint32_t i = 0; i < n; ++i) {
        std::optional<std::string> line = reader_.next();
        if (!line) break;
        if (!out) continue;
        block += *line;
        block += "\r\n";
        // Writing in blocks keeps memory bounded however many lines the block announces.
        if (block.size() >= msgbase::TEXT_BUFFER_SIZE) {
            out->write(block);
            block.clear();
        }
    }
    if (out && !block.empty()) out->write(block);
}

// Writes the text of one bulletin to a file of its own and lists it in bulletins_. Without a
// "Lines" key there is no text, and the bulletin is dropped.
void HippoPacket::Import::bulletin() {
    std::optional<uint32_t> number;
    while (std::optional<std::string> line = nextLine()) {
        if (hippoCommandName(*line)) {
            pending_ = std::move(line);
            return;
        }
        const HippoKeyLine k = splitHippoKeyLine(*line);
        if (k.key == "Number") {
            number = hippoNumber(k.value);
        } else if (k.key == "Lines") {
            const uint32_t n = hippoNumber(k.value);
            // Without a "Number" line the bulletin takes the place after those listed: with 3
            // listed it becomes "4.BUL".
            const uint32_t which = number ? *number : uint32_t(p_.bulletins_.size() + 1);
            // The remainder keeps names between 0.BUL and 255.BUL, so number 258 shares "2.BUL"
            // with number 2.
            const std::string name = std::to_string(which % 256) + ".BUL";
            platform::DosFile out;
            const std::string path = platform::caselessPath(p_.work_dir_, name);
            if (!out.open(path, platform::OpenMode::Create)) return;  // its lines are read on outside a block
            copyLines(n, &out);
            out.close();
            const std::string listed = platform::baseName(path);
            const bool already = std::any_of(p_.bulletins_.begin(), p_.bulletins_.end(),
                                             [&](const msgbase::Bulletin& b) { return b.name == listed; });
            // A second bulletin of the same name shares the entry of the first, and one beyond the
            // limit has its file written but is not listed.
            if (!already && p_.bulletins_.size() < size_t(msgbase::BULLETIN_LIMIT))
                p_.bulletins_.push_back(msgbase::Bulletin{listed, "<unknown>"});
            return;
        }
    }
}

// Puts the lines of the block where newFilesPath() looks for them; other keys are passed over.
void HippoPacket::Import::newFiles() {
    while (std::optional<std::string> line = nextLine()) {
        if (hippoCommandName(*line)) {
            pending_ = std::move(line);
            return;
        }
        const HippoKeyLine k = splitHippoKeyLine(*line);
        if (k.key == "Lines") {
            platform::DosFile out;
            if (!out.open(platform::caselessPath(p_.work_dir_, "NEWFILES.DAT"), platform::OpenMode::Create)) return;
            copyLines(hippoNumber(k.value), &out);
            return;
        }
    }
}

bool HippoPacket::Import::mapProvisionalGroups() {
    // The first provisional_groups_ index records name provisional areas
    // by their group number; each gets the number of the area of the
    // packet's list with its title (none: "0").
    std::vector<IndexRecord> chunk(256);
    // Works through the index file in chunks of up to 256 records, each read, changed and written
    // back in place.
    for (uint32_t done = 0; done < provisional_groups_;) {
        const size_t wanted = std::min<size_t>(provisional_groups_ - done, chunk.size());
        const int64_t offset = int64_t(done) * kIndexRecord;
        if (!p_.index_file_.seek(offset)) return false;
        const size_t got = p_.index_file_.read(chunk.data(), wanted * sizeof(IndexRecord)) / sizeof(IndexRecord);
        for (size_t i = 0; i < got; ++i) {
            // The record still holds the group number that startGroup() gave it: if group 2 was
            // for a title that is area 7 of the list, "2" becomes "7".
            const uint32_t group = hippoNumber(fieldText(chunk[i].area_number));
            AreaRecord r{};
            std::string title;
            if (group > 0 && provisional_.seek(kAreaHeader + int64_t(group - 1) * kAreaRecord) &&
                provisional_.read(&r, sizeof r) == sizeof r)
                title = fieldText(r.area_title);
            auto found = titles_.find(title);
            setFieldText(chunk[i].area_number, found == titles_.end() ? std::string("0") : numberText(found->second));
        }
        // Reading moved the position behind the chunk, so it is set back for the records to land
        // on themselves.
        if (!p_.index_file_.seek(offset) || !p_.index_file_.write(chunk.data(), got * sizeof(IndexRecord)))
            return false;
        if (got < wanted) break;
        done += uint32_t(got);
    }
    // Leaves the index file at its end again, where appending would continue.
    return p_.index_file_.seek(p_.index_file_.size());
}

// Replaces the whole header of the board's list with the names and the address this packet
// brought. It comes last because those values, and the number of areas, are complete only after
// the whole file has been read.
bool HippoPacket::Import::writeHostHeader() {
    AreaFileHeader h{};
    h.version = 0xFE;
    h.archiver = theOpenPacket().archiverType();
    setFieldText(h.login_name, p_.settings_.your_name);
    setFieldText(h.alias_name, p_.settings_.alias);
    const uint16_t address[4] = {address_.zone, address_.net, address_.node, address_.point};
    // Zone, net, node and point go in as four 16-bit numbers in this order.
    std::memcpy(h.reserved_184, address, sizeof address);
    setFieldText(h.sysop_name, p_.info.sysop_name);
    setFieldText(h.system_name, p_.info.bbs_name);
    h.header_length = uint16_t(kAreaHeader);
    h.area_record_length = uint16_t(kAreaRecord);
    h.index_record_length = uint16_t(kIndexRecord);
    h.header_record_length = 186;
    h.uses_reply_store = 1;
    h.from_to_length = 35;
    h.subject_length = 71;
    // At most the field size less one is copied into the zeroed header, so the identifier always
    // ends in a zero byte.
    std::memcpy(h.packet_id, identifier_.data(), std::min(identifier_.size(), sizeof h.packet_id - 1));
    return writeAt(host_, 0, &h, sizeof h) &&
           // A shorter list than the kept one leaves none of the old areas behind.
           host_.truncate(kAreaHeader + int64_t(info_areas_) * kAreaRecord);
}

// Writes out what is still buffered and settles the area list: the packet's own if it had areas,
// else the kept one, else the provisional areas. The last group must be closed first, because
// mapProvisionalGroups() reads the index records back from the file.
int HippoPacket::Import::finish() {
    if (!closeGroup() || !flushText() || !flushHeaders()) return msgbase::OPEN_STATUS_CREATE;
    if (!info_seen_ || info_areas_ == 0) {
        // After starting over, the kept list is known not to fit, so the provisional areas are
        // used even though the board has a list.
        if (host_open_ && !ignore_kept_) {
            provisional_.close();
            platform::deleteFile(provisional_path_);
            p_.areas_known_ = true;
            p_.area_path_ = host_path_;
        } else {
            p_.area_path_ = provisional_path_;
        }
    } else {
        // The provisional titles are needed for the mapping, so the file may be closed and deleted
        // only after it.
        if (provisional_groups_ > 0 && !mapProvisionalGroups()) return msgbase::OPEN_STATUS_CREATE;
        provisional_.close();
        platform::deleteFile(provisional_path_);
        if (!writeHostHeader()) return msgbase::OPEN_STATUS_CREATE;
        p_.areas_known_ = true;
        p_.area_path_ = host_path_;
    }
    // Closed here because openFiles() opens whichever file area_path_ names for itself.
    host_.close();
    provisional_.close();
    if (p_.areas_known_) p_.info.offline_area_changes = 1;
    return msgbase::OPEN_OK;
}

// --- HippoPacket ------------------------------------------------------------------

HippoPacket::HippoPacket(HippoSettings settings) : MailPacket(msgbase::FAMILY_HIPPO), settings_(std::move(settings)) {}
HippoPacket::~HippoPacket() = default;

// A packet with kept files has its marks beside them; otherwise they are in the Work path under
// the base path.
std::string HippoPacket::statusFilePath() const { return status_path_.empty() ? base_path_ + "XTI" : status_path_; }

std::string HippoPacket::newFilesPath() const {
    const std::string path = platform::findCaseless(work_dir_, "NEWFILES.DAT");
    return !path.empty() && platform::fileExists(path) ? path : std::string();
}

// In the Work path also in reply-only mode, where the base path is the
// Data files directory.
std::string HippoPacket::areaChangesPath() const {
    const std::string& work = theOpenPacket().settings().work_dir;
    return platform::caselessPath(work.empty() ? work_dir_ : work, "AREAS.DAT");
}

// Opens just the area file, for its header and area list: no command file is read and no message
// files are opened, and close() treats this mode separately for that reason.
int HippoPacket::openInformationOnly(const std::string& base_path) {
    areas_known_ = true;
    reply_store_open = false;
    offline_config_changed = false;
    if (!allocateTextBuffer()) return msgbase::OPEN_NO_MEMORY;
    area_path_ = base_path + "INF";
    if (!area_file_.open(area_path_, platform::OpenMode::Read) || !readAreaFileHeader()) {
        freeTextBuffer();
        return msgbase::OPEN_FILE_ERROR;
    }
    info.user_name = cut(fieldText(area_header_.login_name), 35);
    info.alias = cut(fieldText(area_header_.alias_name), 35);
    info.bbs_name = cut(fieldText(area_header_.system_name), 40);
    info.sysop_name = cut(fieldText(area_header_.sysop_name), 35);
    current_area_ = -1;
    if (!allocateAreaWindow()) return msgbase::OPEN_NO_MEMORY;
    return msgbase::OPEN_OK;
}

// Picks the number that binds the stored files of one packet: one above the highest in use, so 0,
// 1 and 5 give 6, and 0 when nothing is stored.
int HippoPacket::chooseStoredNumber(const std::string& identifier) {
    const auto records = readUnpackedIndex(settings_.unpacked_dir, identifier);
    uint32_t number = 0;
    if (records && !records->empty()) {
        uint32_t highest = 0;
        for (const auto& r : *records) highest = std::max<uint32_t>(highest, r.stored_number);
        number = highest + 1;
    }
    if (number >= kStoredNumbers) {
        // Reached only after a highest number of 65535, which also means records holds a list
        // here. The lowest unused number is then taken.
        std::vector<bool> used(kStoredNumbers, false);
        for (const auto& r : *records) used[r.stored_number] = true;
        auto free = std::find(used.begin(), used.end(), false);
        if (free == used.end()) {
            if (settings_.ui) settings_.ui->tooManyOpenPackets();
            return HIPPO_TOO_MANY_PACKETS;
        }
        number = uint32_t(free - used.begin());
    }
    info.hippo_value = number;
    return msgbase::OPEN_OK;
}

// Finds a free name, records it under the packet's number and creates the file.
// chooseStoredNumber() must have run first, since the record carries that number.
bool HippoPacket::storeLogicalFile(const std::string& identifier, const std::string& extension,
                                   platform::DosFile& file, std::string* stored_path) {
    std::string name;
    if (settings_.fatal_ui) {
        name = storedFileNameOrExit(settings_.unpacked_dir, identifier, *settings_.fatal_ui);
    } else if (auto free = firstFreeStoredName(settings_.unpacked_dir, identifier)) {
        name = *free;
    } else {
        return false;
    }
    UnpackedIndexRecord r{};
    setFieldText(r.logical_name, identifier + extension);
    setFieldText(r.stored_name, name);
    r.stored_number = storedNumber();
    // The record precedes the file, so when creating the file fails, open() can still clear away
    // the packet by its number.
    if (!appendUnpackedIndexRecord(settings_.unpacked_dir, identifier, r)) return false;
    const std::string path = platform::joinPath(platform::normalizePath(settings_.unpacked_dir), name);
    if (stored_path) *stored_path = path;
    return file.open(path, platform::OpenMode::Create);
}

int HippoPacket::createWorkFiles(const std::string& identifier) {
    if (settings_.keep_unpacked) {
        if (int r = chooseStoredNumber(identifier); r != msgbase::OPEN_OK) return r;
        // Set before the first file is stored, so a failure halfway through makes open() remove
        // those already made.
        kept_ = true;
        if (!storeLogicalFile(identifier, ".IDX", header_file_, nullptr) ||
            !storeLogicalFile(identifier, ".MIX", index_file_, nullptr) ||
            !storeLogicalFile(identifier, ".DAT", text_file_, nullptr))
            return msgbase::OPEN_STATUS_CREATE;
        return msgbase::OPEN_OK;
    }
    if (!header_file_.open(base_path_ + "IDX", platform::OpenMode::Create) ||
        !index_file_.open(base_path_ + "MIX", platform::OpenMode::Create) ||
        !text_file_.open(base_path_ + "DAT", platform::OpenMode::Create))
        return msgbase::OPEN_STATUS_CREATE;
    return msgbase::OPEN_OK;
}

// Finds the files of a kept packet by its number and opens them. Headers, index and text are
// required; the marks and provisional areas are optional, and their absence selects other paths
// below.
int HippoPacket::openStoredFiles(const std::string& identifier) {
    const auto records = readUnpackedIndex(settings_.unpacked_dir, identifier);
    if (!records) return msgbase::OPEN_FILE_ERROR;
    const std::string dir = platform::normalizePath(settings_.unpacked_dir);
    std::string idx, mix, dat, xti, inf;
    for (const auto& r : *records) {
        if (r.stored_number != settings_.stored_number) continue;
        const std::string logical = fieldText(r.logical_name);
        const std::string stored = fieldText(r.stored_name);
        // The first record with a logical name wins; later ones with the same name are passed
        // over.
        for (auto [ext, target] : {std::pair{".IDX", &idx}, {".MIX", &mix}, {".DAT", &dat}, {".XTI", &xti},
                                   {".INF", &inf}})
            if (platform::equalsCaseless(logical, identifier + ext) && target->empty()) *target = stored;
    }
    auto openStored = [&](const std::string& name, platform::DosFile& f) {
        const std::string path = plainPath(dir, name);
        return !path.empty() && f.open(path, platform::OpenMode::ReadWrite);
    };
    if (!openStored(idx, header_file_) || !openStored(mix, index_file_) || !openStored(dat, text_file_))
        return msgbase::OPEN_FILE_ERROR;
    info.hippo_value = settings_.stored_number;
    kept_ = true;
    info.status_storage_name = xti;
    if (!xti.empty()) {
        // The marks as they were go into the Work path: a close without
        // saving the marks puts them back.
        const std::string stored = plainPath(dir, xti);
        if (stored.empty()) return msgbase::OPEN_FILE_ERROR;
        status_path_ = stored;
        if (platform::fileExists(stored)) platform::copyFile(stored, base_path_ + "XTI");
    }
    // Provisional areas kept with the packet; else the board's list.
    if (!inf.empty()) {
        area_path_ = plainPath(dir, inf);
        if (area_path_.empty() || !area_file_.open(area_path_, platform::OpenMode::ReadWrite))
            return msgbase::OPEN_FILE_ERROR;
        // The list is provisional, so openFiles() neither takes board names from it nor allows
        // area changes.
        areas_known_ = false;
        return msgbase::OPEN_OK;
    }
    return openAreaFile(identifier);
}

// For a kept packet without areas of its own: takes the board's list when it can be opened.
// Otherwise it makes one of only a zeroed header, and areas_known_ stays false as open() set it.
int HippoPacket::openAreaFile(const std::string& identifier) {
    const std::string host = plainPath(settings_.data_dir, identifier + ".INF");
    if (!host.empty() && area_file_.open(host, platform::OpenMode::ReadWrite)) {
        area_path_ = host;
        areas_known_ = true;
        return msgbase::OPEN_OK;
    }
    area_path_ = base_path_ + "INF";
    if (!area_file_.open(area_path_, platform::OpenMode::Create) || !writeZeroHeader(area_file_))
        return msgbase::OPEN_STATUS_CREATE;
    return msgbase::OPEN_OK;
}

// Resets the state of an earlier packet and then opens the files. The information-only mode
// branches off early, because it needs neither an identifier nor the message files.
int HippoPacket::open(const std::string& base_path) {
    info_only_ = theOpenPacket().informationOnly();
    base_path_ = base_path;
    bulletins_.clear();
    info.reply_count = 0;
    work_dir_ = platform::dirName(base_path);
    if (work_dir_.empty()) work_dir_ = ".";
    if (info_only_) return openInformationOnly(base_path);

    std::string identifier = platform::baseName(base_path);
    // The base path ends in a dot so that extensions can be added to it; for the base name
    // "BOARD." the identifier is "BOARD".
    if (!identifier.empty() && identifier.back() == '.') identifier.pop_back();
    if (!msgbase::usablePacketIdentifier(identifier)) return msgbase::OPEN_FILE_ERROR;

    info.offline_area_changes = 0;
    info.offline_config_allowed = 1;
    info.name_limit = 35;
    info.subject_limit = 71;
    info.hippo_value = 0;
    current_area_ = -1;
    areas_known_ = false;
    kept_ = false;
    status_path_.clear();
    info.status_storage_name.clear();
    info.user_name = cut(settings_.your_name, 35);
    info.alias = cut(settings_.alias, 35);
    // Stands until a kept area list or the packet's "Info" block supplies the names.
    info.bbs_name = "<unknown>";
    info.sysop_name = "<unknown>";

    const int result = openFiles(identifier);
    // A new kept-unpacked packet that cannot be opened leaves no stored
    // files behind.
    if (result != msgbase::OPEN_OK && kept_ && !settings_.reopen_kept) {
        // The files are closed before they are removed. A reopened packet is excluded above: its
        // stored files were there before this call and must survive a failure.
        header_file_.close();
        index_file_.close();
        text_file_.close();
        area_file_.close();
        removeStoredPacket(settings_.unpacked_dir, identifier, storedNumber());
        kept_ = false;
    }
    return result;
}

// Gets the three message files and the area file open, by reopening or by importing, and then sets
// up the windows that both ways share.
int HippoPacket::openFiles(const std::string& identifier) {
    if (settings_.reopen_kept) {
        if (int r = openStoredFiles(identifier); r != msgbase::OPEN_OK) return r;
        if (areas_known_) {
            AreaFileHeader h{};
            if (area_file_.seek(0) && area_file_.read(&h, sizeof h) == sizeof h) {
                info.bbs_name = cut(fieldText(h.system_name), 40);
                info.sysop_name = cut(fieldText(h.sysop_name), 35);
            }
            info.offline_area_changes = 1;
        }
    } else {
        platform::DosFile command;
        const std::string command_path = platform::findCaseless(work_dir_, identifier + ".HD");
        // The command file is opened before any work file is made, so a packet without one leaves
        // nothing behind.
        if (command_path.empty() || !command.open(command_path, platform::OpenMode::Read))
            return msgbase::OPEN_FILE_ERROR;
        if (int r = createWorkFiles(identifier); r != msgbase::OPEN_OK) return r;
        Import import(*this, command, identifier);
        if (int r = import.run(); r != msgbase::OPEN_OK) return r;
        // run() has closed the area file and chosen area_path_, so it is opened only now.
        if (!area_file_.open(area_path_, platform::OpenMode::ReadWrite)) return msgbase::OPEN_FILE_ERROR;
        if (kept_) {
            // Provisional areas go with the kept files: the Work path is
            // emptied at close.
            if (!areas_known_) {
                // The area file has to be closed before it is copied and deleted, and is opened
                // again under its stored name.
                area_file_.close();
                platform::DosFile stored;
                std::string stored_path;
                // Creating the file reserves its name in the index and in the directory; the copy
                // then fills it.
                if (!storeLogicalFile(identifier, ".INF", stored, &stored_path)) return msgbase::OPEN_STATUS_CREATE;
                stored.close();
                if (!platform::copyFile(area_path_, stored_path)) return msgbase::OPEN_STATUS_CREATE;
                platform::deleteFile(area_path_);
                area_path_ = stored_path;
                if (!area_file_.open(area_path_, platform::OpenMode::ReadWrite)) return msgbase::OPEN_FILE_ERROR;
            }
            platform::DosFile status;
            // Stores the name only: the index record and status_path_ remain after the empty file
            // is deleted.
            if (!storeLogicalFile(identifier, ".XTI", status, &status_path_)) return msgbase::OPEN_STATUS_CREATE;
            status.close();
            // An empty file would be taken for the marks of a packet without
            // messages: the status file makes its words itself.
            platform::deleteFile(status_path_);
            info.status_storage_name = platform::baseName(status_path_);
        }
    }
    if (!readAreaFileHeader()) return msgbase::OPEN_FILE_ERROR;
    if (!allocateAreaWindow()) return msgbase::OPEN_NO_MEMORY;
    // The size is taken once, after the import has written its last header; header() and
    // statusAddressee() measure against it. A negative size counts as an empty file.
    header_file_size_ = std::max<int64_t>(0, header_file_.size());
    try {
        header_window_.assign(size_t(msgbase::HEADER_WINDOW_RECORDS), MessageHeader{});
    } catch (const std::bad_alloc&) {
        return msgbase::OPEN_NO_MEMORY;
    }
    emptyHeaderWindow();
    // Records left from an earlier packet would otherwise answer statusAddressee() for this one.
    scan_block_.clear();
    return MailPacket::open(base_path_);
}

// Undoes what the mode opened: information-only has just the area file, its window and the text
// buffer, while a full open also has the message files and two record buffers.
void HippoPacket::close() {
    area_file_.close();
    freeAreaWindow();
    if (!info_only_) {
        header_file_.close();
        index_file_.close();
        text_file_.close();
        header_window_.clear();
        // clear() alone keeps the capacity, so the memory is handed back with a separate request.
        header_window_.shrink_to_fit();
        scan_block_.clear();
        scan_block_.shrink_to_fit();
        MailPacket::close();
    } else {
        freeTextBuffer();
    }
}

// --- reading ----------------------------------------------------------------------

uint32_t HippoPacket::availableMessages(uint32_t first, uint32_t counted) {
    // Limits a group's count to the headers really in the file: with 1000 records, a group
    // starting at record 990 that claims 50 messages has 10.
    const uint64_t records = uint64_t(header_file_size_) / uint64_t(kHeaderRecord);
    if (first >= records) return 0;
    return uint32_t(std::min<uint64_t>(counted, records - first));
}

// A first position above the last makes every lookup in header() miss, so the next one reads from
// the file.
void HippoPacket::emptyHeaderWindow() {
    header_first_ = 1;
    header_last_ = 0;
}

// Returns the n-th message of the current area, from 1, or null. The pointer leads into
// header_window_ and holds only until another call refills it. Window positions count from
// first_message_, so they mean nothing for another area until the window is emptied.
const MessageHeader* HippoPacket::header(int n) {
    if (n < 1 || current_area_ < 1 || header_window_.empty()) return nullptr;
    // The headers of the next group follow this area's: they are not its.
    const IndexRecord* area = indexRecord(current_area_);
    if (!area || uint32_t(n) > availableMessages(first_message_, area->total_messages)) return nullptr;
    if (n >= header_first_ && n <= header_last_) return &header_window_[size_t(n - header_first_)];
    // Placing n in the middle of the window serves steps in both directions without a new read;
    // near the start of the area the window begins at 1.
    const int start = std::max(1, n - msgbase::HEADER_WINDOW_RECORDS / 2);
    // first_message_ counts records from 0 and start counts from 1: with first_message_ 100 and
    // start 1 the offset is 100 * 194 = 19400.
    const int64_t offset = (int64_t(first_message_) + start - 1) * kHeaderRecord;
    size_t got = 0;
    if (offset < header_file_size_ && header_file_.seek(offset)) {
        const int64_t whole = (header_file_size_ - offset) / kHeaderRecord;
        const size_t wanted = size_t(std::min<int64_t>(whole, msgbase::HEADER_WINDOW_RECORDS));
        if (wanted > 0) got = header_file_.read(header_window_.data(), wanted * sizeof(MessageHeader)) / sizeof(MessageHeader);
    }
    header_first_ = start;
    // With nothing read this gives start - 1, an empty window, and the check below returns null.
    header_last_ = start + int(got) - 1;
    if (n > header_last_) return nullptr;
    return &header_window_[size_t(n - header_first_)];
}

// In header list mode the number counts entries of the list instead of messages of the current
// area. The functions below use this, so they work in both modes and must expect null.
const MessageHeader* HippoPacket::headerOrListed(int n) {
    return theOpenPacket().headerListMode() ? theOpenPacket().headerListRecord(n) : header(n);
}

// Header record k - 1 is the packet's k-th message; read forwards in
// blocks.
std::string HippoPacket::statusAddressee(uint64_t k, int, int) {
    if (k < 1) return {};
    const uint64_t record = k - 1;
    // The first test keeps the unsigned difference from wrapping. After records 0 to 511, k = 513
    // asks for record 512 and loads the next block; a step back before the block reloads it from
    // that record.
    if (record < scan_first_ || record - scan_first_ >= scan_block_.size()) {
        scan_block_.clear();
        scan_first_ = record;
        const int64_t offset = int64_t(record) * kHeaderRecord;
        if (offset >= header_file_size_ || !header_file_.seek(offset)) return {};
        const size_t wanted =
            size_t(std::min<int64_t>((header_file_size_ - offset) / kHeaderRecord, int64_t(kScanBlockRecords)));
        if (wanted == 0) return {};
        scan_block_.resize(wanted);
        // The block shrinks to the records actually read, so its size tells the next call exactly
        // which ones it holds.
        scan_block_.resize(header_file_.read(scan_block_.data(), wanted * sizeof(MessageHeader)) / sizeof(MessageHeader));
        if (scan_block_.empty()) return {};
    }
    return fieldText(scan_block_[size_t(record - scan_first_)].to);
}

// Makes message n the current one. When it does not exist, the current header and text are
// emptied, so nothing of the previous message remains visible.
bool HippoPacket::loadMessage(int n) {
    MessageHeader& h = msgbase::currentHeader();
    const MessageHeader* rec = headerOrListed(n);
    if (!rec) {
        h = MessageHeader{};
        setCurrentText(0, 0);
        return false;
    }
    // Copied because the record belongs to a window that a later header() call may overwrite.
    h = *rec;
    // A stranger's fields may lack their NUL.
    h.from[sizeof h.from - 1] = h.to[sizeof h.to - 1] = h.subject[sizeof h.subject - 1] = h.date[sizeof h.date - 1] = 0;
    setCurrentText(h.text_offset, h.text_length);
    // The header takes over the values that setCurrentText() left, so header and current text
    // agree on the range.
    h.text_offset = text_offset_;
    h.text_length = text_length_;
    // A list entry needs no more than header and text range; the base class handles the message
    // only when it comes from the current area.
    if (theOpenPacket().headerListMode()) return true;
    return MailPacket::loadMessage(n);
}

// Also updates the number in the current header; a missing message gives 0 in both places.
uint32_t HippoPacket::messageNumber(int n) {
    const MessageHeader* rec = headerOrListed(n);
    msgbase::currentHeader().number = rec ? rec->number : 0;
    return msgbase::currentHeader().number;
}

// Passes the name through the current header, so both hold the same text. For a missing message
// the result is empty and the current header stays as it was.
std::string HippoPacket::messageFrom(int n) {
    const MessageHeader* rec = headerOrListed(n);
    if (!rec) return {};
    setFieldText(msgbase::currentHeader().from, fieldText(rec->from));
    return fieldText(msgbase::currentHeader().from);
}

std::string HippoPacket::messageTo(int n) {
    const MessageHeader* rec = headerOrListed(n);
    if (!rec) return {};
    setFieldText(msgbase::currentHeader().to, fieldText(rec->to));
    return fieldText(msgbase::currentHeader().to);
}

std::string HippoPacket::messageSubject(int n) {
    const MessageHeader* rec = headerOrListed(n);
    if (!rec) return {};
    // The base class gets no record, so the subject must be in the current header before it is
    // called.
    setFieldText(msgbase::currentHeader().subject, fieldText(rec->subject));
    return MailPacket::messageSubject(n);
}

std::string HippoPacket::extractText(const std::string& directory) { return copyCurrentText(directory); }

}  // namespace quillon::packets
