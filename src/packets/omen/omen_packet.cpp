/*
 * Converts an OMEN packet into an area file plus header, text and index files, then serves
 * messages from those. A full open() first writes the area file from the board list, which also
 * fills area_numbers_; the message import needs that map to sort messages into areas, so the order
 * is fixed. Reading goes through a small window of headers, each of which holds the offset and
 * length of its text. An information-only open skips all conversion and reads an area file that
 * already exists; close() follows whichever mode open() recorded.
 */
#include "packets/omen/omen_packet.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <unordered_map>

#include "msgbase/bluewave_packet.h"
#include "msgbase/open_packet.h"
#include "packets/omen/omen_lines.h"
#include "packets/omen/omen_records.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"

namespace quillon::packets {

namespace {

using msgbase::AreaFileHeader;
using msgbase::AreaRecord;
using msgbase::IndexRecord;
using msgbase::MessageHeader;
using msgbase::theOpenPacket;

constexpr size_t kWriteBlock = 65536;
constexpr int kBoardChunk = 512;
constexpr uint32_t kHeaderWindow = 64;
// Boards past this count get no area record, so their messages are imported like those of a board
// the list does not name.
constexpr int64_t kAreaLimit = 65535;

// The leading decimal digits of a text as a number (saturated); 0 without
// any.
uint64_t leadingNumber(std::string_view s) {
    uint64_t value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') break;
        // The value is capped after each digit, so the next multiplication by ten cannot overflow
        // 64 bits. "12a" gives 12, and "4294967296" gives 4294967295.
        value = std::min<uint64_t>(value * 10 + uint64_t(c - '0'), UINT32_MAX);
    }
    return value;
}

// One reply link: "-" (or nothing) for none, else the number.
uint32_t linkNumber(const std::string& s) {
    const std::string t = trimBlanks(s);
    return t.empty() || t == "-" ? 0 : static_cast<uint32_t>(leadingNumber(t));
}

// Writes in large blocks; remembers a failed write.
class BlockWriter {
public:
    // There is no flush on destruction: the owner must call flush() at the end, or the last
    // partial block is lost. The file must outlive the writer.
    explicit BlockWriter(platform::DosFile& file) : file_(file) {}
    void put(std::string_view bytes) {
        pending_.append(bytes);
        // Counts bytes handed in, whether or not they have reached the file, so the import can use
        // it as the offset of the next text while blocks are still pending.
        written_ += bytes.size();
        if (pending_.size() >= kWriteBlock) flush();
    }
    void put(const void* data, size_t count) { put(std::string_view(static_cast<const char*>(data), count)); }
    bool flush() {
        // A failed write is remembered for good while the pending bytes are dropped, so memory
        // stays bounded and the final flush() still reports the failure.
        if (!pending_.empty() && !file_.write(pending_)) ok_ = false;
        pending_.clear();
        return ok_;
    }
    uint64_t written() const { return written_; }

private:
    platform::DosFile& file_;
    std::string pending_;
    uint64_t written_ = 0;
    bool ok_ = true;
};

// The parts of a header line after 0x01 "#" (false when it does not follow
// the layout): six fields, the first five each ended by two spaces.
struct HeaderLine {
    uint32_t number = 0;
    std::string board;   // the text before ":"
    std::string date;    // date, a space, time
    uint32_t reply_to = 0;
    uint32_t reply_at = 0;
    bool is_private = false;
};

// For example "12  5:General  01/02/95  10:30  3/-  (P)" gives number 12, board "5", date
// "01/02/95 10:30", reply_to 3, reply_at 0 and a private message. On false, out may be partly
// filled and must not be used.
bool parseHeaderLine(std::string_view s, HeaderLine& out) {
    std::string fields[6];
    size_t pos = 0;
    for (int i = 0; i < 5; ++i) {
        const size_t end = s.find("  ", pos);
        if (end == std::string_view::npos) return false;
        fields[i] = std::string(s.substr(pos, end - pos));
        pos = end + 2;
        // Wider padding belongs to no field.
        while (pos < s.size() && s[pos] == ' ') ++pos;
    }
    fields[5] = std::string(s.substr(pos));
    out.number = static_cast<uint32_t>(leadingNumber(trimBlanks(fields[0])));
    const size_t colon = fields[1].find(':');
    if (colon == std::string::npos) return false;
    out.board = fields[1].substr(0, colon);
    out.date = cutText(fields[2] + " " + fields[3], 19);
    const size_t slash = fields[4].find('/');
    // Without a slash the whole field is the reply_to link, because substr with npos takes
    // everything, and reply_at stays 0.
    out.reply_to = linkNumber(fields[4].substr(0, slash));
    out.reply_at = slash == std::string::npos ? 0 : linkNumber(fields[4].substr(slash + 1));
    std::string attributes = fields[5];
    while (!attributes.empty() && attributes.back() == ' ') attributes.pop_back();
    // The parentheses are required but may be empty: "()" is accepted and means a public message.
    if (attributes.size() < 2 || attributes.front() != '(' || attributes.back() != ')') return false;
    out.is_private = attributes.size() > 2 && attributes[1] == 'P';
    return true;
}

}  // namespace

OmenPacket::OmenPacket(OmenSettings settings) : MailPacket(msgbase::FAMILY_OMEN), settings_(std::move(settings)) {}
OmenPacket::~OmenPacket() = default;

int OmenPacket::open(const std::string& base_path) {
    // Kept in a member because close() must undo the same kind of open, whatever the open packet's
    // mode is by then.
    info_only_ = theOpenPacket().informationOnly();
    base_path_ = base_path;
    bulletins_.clear();
    info.reply_count = 0;
    header_count_ = 0;
    index_records_ = 0;
    emptyHeaderWindow();
    work_dir_ = platform::dirName(base_path);
    if (work_dir_.empty()) work_dir_ = ".";
    if (info_only_) return openInformationOnly(base_path);
    const std::string& id = settings_.board_id;
    // Checked before the id is used, since it becomes part of several file names and is copied
    // into the area file header by its own length.
    if (!usableOmenBoardId(id)) return msgbase::OPEN_FILE_ERROR;

    // What every OMEN packet starts with.
    info.offline_area_changes = 1;
    // Area changes are allowed by default, but a SELECT line in the info file can turn them off.
    // The configuration flag is therefore cleared here and copied from the area flag after that
    // file is read.
    info.offline_config_allowed = 0;
    info.user_name = cutText(settings_.user_name, 35);
    info.alias = cutText(settings_.alias, 35);
    info.sysop_name.clear();
    info.name_limit = 35;
    info.subject_limit = 71;
    current_area_ = -1;

    platform::DosFile message_file;
    platform::DosFile board_list;
    // Both inputs are opened before any output file is created, so a packet that lacks one of them
    // fails without touching the MSGS files or the area file.
    if (!message_file.open(platform::findCaseless(work_dir_, omenMessageFileName(id)), platform::OpenMode::Read) ||
        !board_list.open(platform::findCaseless(work_dir_, omenBoardListName(id)), platform::OpenMode::Read))
        return msgbase::OPEN_FILE_ERROR;
    const int64_t board_list_size = std::max<int64_t>(0, board_list.size());

    readInfoFile();
    info.offline_config_allowed = info.offline_area_changes;

    if (!header_file_.open(platform::caselessPath(work_dir_, "MSGS.IDX"), platform::OpenMode::Create) ||
        !text_file_.open(platform::caselessPath(work_dir_, "MSGS.DAT"), platform::OpenMode::Create) ||
        !index_file_.open(platform::caselessPath(work_dir_, "MSGS.MIX"), platform::OpenMode::Create))
        return msgbase::OPEN_STATUS_CREATE;
    try {
        // Allocated once here so that a shortage is reported as an open error; readHeaderAt later
        // relies on the window having its full size unless it is empty.
        header_window_.assign(kHeaderWindow, MessageHeader{});
    } catch (const std::bad_alloc&) {
        return msgbase::OPEN_NO_MEMORY;
    }

    // Must come before the area header is read back and before the import: it writes the one and
    // fills the board map used by the other.
    if (int r = writeHostInformation(board_list, board_list_size); r != msgbase::OPEN_OK) return r;
    board_list.close();
    if (!readAreaFileHeader()) return msgbase::OPEN_STATUS_CREATE;
    if (!allocateAreaWindow()) return msgbase::OPEN_NO_MEMORY;

    if (int r = importMessages(message_file); r != msgbase::OPEN_OK) return r;
    message_file.close();
    listBulletin();
    return MailPacket::open(base_path);
}

int OmenPacket::openInformationOnly(const std::string& base_path) {
    if (!allocateTextBuffer()) return msgbase::OPEN_NO_MEMORY;
    host_path_ = base_path + "INF";
    if (!area_file_.open(host_path_, platform::OpenMode::Read)) return msgbase::OPEN_NO_MEMORY;
    if (!readAreaFileHeader()) return msgbase::OPEN_NO_MEMORY;
    // The names come from the stored header, not from the settings as in a full open.
    const AreaFileHeader& h = area_header_;
    info.user_name = cutText(fieldText(h.login_name), 35);
    info.alias = cutText(fieldText(h.alias_name), 35);
    info.sysop_name = cutText(fieldText(h.sysop_name), 35);
    info.bbs_name = cutText(fieldText(h.system_name), 40);
    current_area_ = -1;
    if (!allocateAreaWindow()) return msgbase::OPEN_NO_MEMORY;
    reply_store_open = false;
    offline_config_changed = false;
    return msgbase::OPEN_OK;
}

// A missing info file is no error and leaves the defaults set by open(). If a keyword occurs more
// than once, the last line counts.
void OmenPacket::readInfoFile() {
    platform::DosFile f;
    const std::string path = platform::findCaseless(work_dir_, omenInfoFileName(settings_.board_id));
    if (path.empty() || !f.open(path, platform::OpenMode::Read)) return;
    OmenLineReader reader(f);
    while (std::optional<std::string> line = reader.next()) {
        const std::string upper = platform::upperAscii(*line);
        if (upper.rfind("SYSOP", 0) == 0) {
            // The keyword is matched in the upper-case copy, but the name is cut from the original
            // line to keep its case. Five letters and one separator, whatever it is, are skipped.
            info.sysop_name = line->size() > 6 ? cutText(trimBlanks(line->substr(6)), 35) : std::string();
        } else if (upper.rfind("SELECT", 0) == 0) {
            // Two characters are compared from position 7, after one separator: "Select ON" gives
            // 1, while "Select OFF" yields "OF" there and gives 0.
            info.offline_area_changes = upper.size() >= 9 && upper.compare(7, 2, "ON") == 0 ? 1 : 0;
        }
    }
}

int OmenPacket::writeHostInformation(platform::DosFile& board_list, int64_t board_list_size) {
    const std::string& id = settings_.board_id;
    // Derived from the file size alone: a trailing partial record is dropped by the division, and
    // a file no longer than its header has no boards.
    const int64_t boards =
        board_list_size > int64_t(OMEN_BOARD_LIST_HEADER)
            ? std::min<int64_t>((board_list_size - int64_t(OMEN_BOARD_LIST_HEADER)) / int64_t(OMEN_BOARD_RECORD_SIZE),
                                kAreaLimit)
            : 0;

    // The BBS name.
    uint8_t head[OMEN_BOARD_LIST_HEADER] = {};
    const size_t got = board_list.read(head, sizeof head);
    // The first byte is the length of the name. It is limited by the field and by the bytes
    // actually read after it, so a short file or a large length byte cannot reach past them.
    const size_t name_length = got > 0 ? std::min<size_t>({head[0], OMEN_BBS_NAME_FIELD, got - 1}) : 0;
    info.bbs_name = fieldText(reinterpret_cast<const char*>(head + 1), name_length);

    host_path_ = platform::caselessPath(settings_.data_dir, omenHostInfoName(id));
    if (host_path_.empty() || !area_file_.open(host_path_, platform::OpenMode::Create))
        return msgbase::OPEN_STATUS_CREATE;

    AreaFileHeader h{};
    h.version = OMEN_HOST_MARKER;
    h.archiver = theOpenPacket().archiverType();
    setFieldText(h.login_name, info.user_name);
    setFieldText(h.alias_name, info.alias);
    setFieldText(h.sysop_name, info.sysop_name);
    setFieldText(h.system_name, info.bbs_name);
    h.header_length = msgbase::AREA_FILE_HEADER_SIZE;
    h.area_record_length = msgbase::AREA_RECORD_SIZE;
    h.index_record_length = msgbase::INDEX_RECORD_SIZE;
    h.header_record_length = msgbase::HEADER_RECORD_SIZE;
    h.uses_reply_store = 1;
    h.from_to_length = 35;
    h.subject_length = 71;
    std::memcpy(h.packet_id, id.data(), id.size());
    BlockWriter out(area_file_);
    out.put(&h, sizeof h);

    // The long board names count only when every board has its line with
    // a ":"; otherwise every board keeps its board-list name.
    platform::DosFile names;
    const std::string names_path = platform::findCaseless(work_dir_, omenLongNamesFileName(id));
    bool with_names = !names_path.empty() && names.open(names_path, platform::OpenMode::Read);
    if (with_names) {
        // This first pass only checks the lines; the names are taken in the second pass below.
        OmenLineReader check(names);
        for (int64_t k = 0; k < boards && with_names; ++k) {
            const std::optional<std::string> line = check.next();
            with_names = line && line->find(':') != std::string::npos;
        }
        // Back to the start for the second pass; if that fails, the board-list names are used.
        with_names = with_names && names.seek(0);
    }
    // A new reader is needed after the seek, because the first one still holds text it had read
    // ahead.
    OmenLineReader name_lines(names);

    std::vector<OmenBoardRecord> chunk(kBoardChunk);
    bool board_list_ok = board_list.seek(int64_t(OMEN_BOARD_LIST_HEADER));
    area_numbers_.clear();
    for (int64_t k = 0; k < boards;) {
        const size_t wanted = static_cast<size_t>(std::min<int64_t>(boards - k, kBoardChunk));
        size_t records = 0;
        if (board_list_ok) records = board_list.read(chunk.data(), wanted * OMEN_BOARD_RECORD_SIZE) / OMEN_BOARD_RECORD_SIZE;
        // A board list that cannot be read to its end gives empty boards.
        std::fill(chunk.begin() + long(records), chunk.begin() + long(wanted), OmenBoardRecord{});
        // After one short read the remaining chunks are not read at all, yet the number of area
        // records still matches the board count.
        if (records < wanted) board_list_ok = false;
        for (size_t i = 0; i < wanted; ++i, ++k) {
            const OmenBoardRecord& b = chunk[i];
            AreaRecord r{};
            std::string number;
            std::string title;
            if (with_names) {
                const std::string line = name_lines.next().value_or(std::string(":"));
                const size_t colon = line.find(':');
                number = cutText(trimBlanks(line.substr(0, colon)), 5);
                title = cutText(trimBlanks(line.substr(colon + 1)), 49);
            } else {
                // The number is stored as two bytes, low byte first: 44 and 1 give 44 + 256 = 300.
                number = std::to_string(unsigned(b.number_low) + 256u * unsigned(b.number_high));
                title = std::string(b.name, std::min<size_t>(b.name_length, OMEN_BOARD_NAME_FIELD));
                title = fieldText(title.data(), title.size());
            }
            setFieldText(r.area_number, number);
            setFieldText(r.area_tag, number);
            setFieldText(r.area_title, title);
            r.area_flags = omenAreaFlags(b.flags);
            r.network_type = 0;
            out.put(&r, sizeof r);
            // Areas count from 1, which leaves 0 free to mean "no group" in the import. When two
            // boards share a number, the first keeps it.
            area_numbers_.try_emplace(number, int(k + 1));
        }
    }
    return out.flush() ? msgbase::OPEN_OK : msgbase::OPEN_STATUS_CREATE;
}

// A message is a header line, a "from => to" line, a subject line that also carries the first text
// line, and text lines up to the end mark. What follows the mark on the same line is the next
// message's header line, so the loop hands it on. Each exit from the loop passes the common end,
// which closes the group, flushes the files and ends the progress display.
int OmenPacket::importMessages(platform::DosFile& message_file) {
    if (settings_.progress) settings_.progress->begin();
    OmenLineReader in(message_file);
    BlockWriter headers(header_file_);
    BlockWriter texts(text_file_);
    BlockWriter index(index_file_);
    int result = msgbase::OPEN_OK;

    // The open group: a run of messages of one area.
    int group_area = 0;
    IndexRecord group{};
    // An index record describes one unbroken run, not a whole area. Messages for areas 3, 3, 5, 3
    // give three records: area 3 from header 0 with two, area 5 from header 2 with one, and area 3
    // again from header 3 with one.
    auto closeGroup = [&] {
        if (group_area != 0) {
            index.put(&group, sizeof group);
            ++index_records_;
        }
        group_area = 0;
    };
    const std::string user = platform::upperAscii(info.user_name);
    const std::string alias = platform::upperAscii(info.alias);

    // An empty message file holds no messages.
    std::optional<std::string> line = in.next();
    while (line) {
        if (line->size() < 2 || (*line)[0] != OMEN_HEADER_START || (*line)[1] != '#') {
            result = msgbase::OPEN_FILE_ERROR;
            break;
        }
        HeaderLine parsed;
        if (!parseHeaderLine(std::string_view(*line).substr(2), parsed)) {
            result = msgbase::OPEN_FILE_ERROR;
            break;
        }
        MessageHeader h{};
        h.number = parsed.number;
        h.family_word = static_cast<uint16_t>(leadingNumber(parsed.board));
        setFieldText(h.date, parsed.date);
        h.reply_to = parsed.reply_to;
        h.reply_at = parsed.reply_at;
        h.is_private = parsed.is_private ? 1 : 0;

        const std::optional<std::string> names = in.next();
        const size_t arrow = names ? names->find(" => ") : std::string::npos;
        if (arrow == std::string::npos) {
            result = msgbase::OPEN_FILE_ERROR;
            break;
        }
        setFieldText(h.from, cutText(names->substr(0, arrow), 35));
        setFieldText(h.to, cutText(names->substr(arrow + 4), 35));

        const std::optional<std::string> subject_line = in.next();
        const size_t stx = subject_line ? subject_line->find(OMEN_SUBJECT_END) : std::string::npos;
        if (stx == std::string::npos) {
            result = msgbase::OPEN_FILE_ERROR;
            break;
        }
        std::string subject = subject_line->substr(0, stx);
        if (subject.rfind("Subj: ", 0) == 0) subject.erase(0, 6);
        setFieldText(h.subject, cutText(subject, 71));
        // Offsets are 32-bit: a text file that would grow past them ends
        // the import with what it has.
        if (texts.written() > UINT32_MAX - 2 * kWriteBlock) break;
        h.text_offset = static_cast<uint32_t>(texts.written());
        const std::string first = subject_line->substr(stx + 1);
        texts.put(first);
        texts.put("\r");
        // Each line is stored with a carriage return that counts in the length: "Hi" followed by
        // "Bye" gives 3 + 4 = 7.
        uint64_t length = first.size() + 1;

        // The area.
        const auto found = area_numbers_.find(parsed.board);
        // The lookup compares text, not values, so "05" and "5" are different boards.
        if (found != area_numbers_.end()) {
            if (group_area != found->second) {
                closeGroup();
                group_area = found->second;
                group = IndexRecord{};
                setFieldText(group.area_number, parsed.board);
                // header_count_ grows only after the header is written, so here it is still this
                // message's own position, counted from 0.
                group.header_start = header_count_;
            }
            // The counter has 16 bits and stops at 65535 instead of wrapping to 0.
            if (group.total_messages < UINT16_MAX) {
                ++group.total_messages;
                const std::string to = platform::upperAscii(fieldText(h.to));
                // The empty checks matter: without them a message with no addressee would count as
                // personal for a user who has no alias.
                if ((to == user && !user.empty()) || (to == alias && !alias.empty()))
                    group.personal_messages = static_cast<uint16_t>(group.personal_messages + 1);
            }
        } else {
            // A board the board list does not name: the message is kept
            // but counted in no area, and it ends the run before it, whose
            // messages must stay one after another.
            closeGroup();
        }

        // The text, up to the line that begins with 0x03.
        std::optional<std::string> rest;
        // rest stays unset when the file ends without an end mark, while a mark with nothing after
        // it sets an empty string; both end the loop below.
        while (std::optional<std::string> t = in.next()) {
            if (!t->empty() && (*t)[0] == OMEN_MESSAGE_END) {
                rest = t->substr(1);
                break;
            }
            texts.put(*t);
            texts.put("\r");
            length += t->size() + 1;
        }
        h.text_length = static_cast<uint32_t>(std::min<uint64_t>(length, UINT32_MAX));
        // Written only when the text is complete, so a message that fails the layout checks above
        // leaves no header behind.
        headers.put(&h, sizeof h);
        ++header_count_;
        if (settings_.progress) settings_.progress->message(header_count_);
        // A file that ends inside a text ends the import; the message is
        // kept. Nothing after 0x03 ends it too.
        if (!rest || rest->empty()) break;
        line = std::move(rest);
    }
    closeGroup();
    const bool written = headers.flush() && texts.flush() && index.flush();
    if (settings_.progress) settings_.progress->end();
    // A layout error takes precedence over a failed write. The index is rewound below so that
    // reading can begin at its first record.
    if (result != msgbase::OPEN_OK) return result;
    if (!written || !index_file_.seek(0)) return msgbase::OPEN_STATUS_CREATE;
    return msgbase::OPEN_OK;
}

void OmenPacket::listBulletin() {
    const std::string path = platform::findCaseless(work_dir_, omenBulletinName(settings_.board_id));
    if (path.empty() || !platform::fileExists(path)) return;
    // A bulletin whose file time cannot be read is still listed, with the date text for time 0.
    const auto t = platform::fileTime(path);
    bulletins_.push_back(msgbase::Bulletin{platform::baseName(path), msgbase::bulletinDateText(t ? *t : 0)});
}

std::string OmenPacket::newFilesListPath() {
    const std::string path = platform::findCaseless(work_dir_, "NFILE" + settings_.board_id + ".BBS");
    return !path.empty() && platform::fileExists(path) ? path : std::string();
}

void OmenPacket::close() {
    area_file_.close();
    freeAreaWindow();
    // Only a full open went through MailPacket::open, so only that one is closed through the base
    // class; the information-only open has just its text buffer to free.
    if (!info_only_) {
        text_file_.close();
        header_file_.close();
        index_file_.close();
        header_window_.clear();
        header_window_.shrink_to_fit();
        area_numbers_.clear();
        emptyHeaderWindow();
        MailPacket::close();
    } else {
        freeTextBuffer();
    }
}

int OmenPacket::indexRecordLimit() const { return static_cast<int>(std::min<uint32_t>(index_records_, INT32_MAX)); }

uint32_t OmenPacket::availableMessages(uint32_t first, uint32_t counted) {
    // The first test also keeps the unsigned subtraction from wrapping. With 10 headers, first 8
    // and counted 5 give 2, and first 10 gives 0.
    return first >= header_count_ ? 0 : std::min(counted, header_count_ - first);
}

// --- reading ------------------------------------------------------------------

bool OmenPacket::readHeaderAt(uint32_t i, MessageHeader& out) {
    if (i >= header_count_ || header_window_.empty()) return false;
    // A miss reloads the window starting at the wanted header, which suits reading forwards. With
    // 120 headers, asking for 100 loads 100 to 119, and 119 is then found in slot 19.
    if (i < header_first_ || i >= header_first_ + header_loaded_) {
        header_first_ = i;
        // Cleared before the seek, so that a failure leaves an empty window and not old headers
        // under a new starting position.
        header_loaded_ = 0;
        const uint32_t wanted = std::min<uint32_t>(kHeaderWindow, header_count_ - i);
        if (!header_file_.seek(int64_t(i) * int64_t(sizeof(MessageHeader)))) return false;
        header_loaded_ =
            static_cast<uint32_t>(header_file_.read(header_window_.data(), wanted * sizeof(MessageHeader)) /
                                  sizeof(MessageHeader));
        // A short read may not have reached even the first wanted header.
        if (i >= header_first_ + header_loaded_) return false;
    }
    out = header_window_[i - header_first_];
    return true;
}

bool OmenPacket::readHeader(int n, MessageHeader& out) {
    if (n < 1 || current_area_ < 1) return false;
    // Only the area's own run: the messages after it are another area's.
    const IndexRecord* rec = indexRecord(current_area_);
    // Message n counts from 1 within the run, so n = 1 is the header at first_message_ itself.
    if (!rec || uint32_t(n) > rec->total_messages) return false;
    return readHeaderAt(first_message_ + uint32_t(n - 1), out);
}

const MessageHeader* OmenPacket::listRecord(int n, MessageHeader& h) {
    const MessageHeader* rec = theOpenPacket().headerListRecord(n);
    // On failure h keeps its former content, so callers must test the result before using it.
    if (rec) h = *rec;
    return rec;
}

std::string OmenPacket::statusAddressee(uint64_t, int area, int n) {
    const msgbase::AreaRef ref = areaRecord(area);
    // readHeader works on the current area, hence the selection first, which is not undone. The
    // local header leaves currentHeader() as it was.
    MessageHeader h;
    if (!selectArea(ref) || !readHeader(n, h)) return {};
    return fieldText(h.to);
}

bool OmenPacket::loadMessage(int n) {
    MessageHeader& h = msgbase::currentHeader();
    if (theOpenPacket().headerListMode()) {
        // In header list mode the message may lie in any area, so its header comes from the list
        // and its text is found by offset alone, without the base class.
        if (!listRecord(n, h)) {
            h = MessageHeader{};
            setCurrentText(0, 0);
            return false;
        }
        setCurrentText(h.text_offset, h.text_length);
        return true;
    }
    if (!readHeader(n, h)) {
        // Header and text are cleared together, so that a failed load does not leave the previous
        // message on show.
        h = MessageHeader{};
        setCurrentText(0, 0);
        return false;
    }
    setCurrentText(h.text_offset, h.text_length);
    return MailPacket::loadMessage(n);
}

uint32_t OmenPacket::messageNumber(int n) {
    // This and the accessors below read into the shared current header, so asking about another
    // message replaces what loadMessage put there.
    MessageHeader& h = msgbase::currentHeader();
    if (theOpenPacket().headerListMode()) return listRecord(n, h) ? h.number : 0;
    if (!readHeader(n, h)) return 0;
    return h.number;
}

std::string OmenPacket::messageFrom(int n) {
    MessageHeader& h = msgbase::currentHeader();
    if (theOpenPacket().headerListMode()) return listRecord(n, h) ? fieldText(h.from) : std::string();
    if (!readHeader(n, h)) return {};
    return fieldText(h.from);
}

std::string OmenPacket::messageTo(int n) {
    MessageHeader& h = msgbase::currentHeader();
    if (!readHeader(n, h)) return {};
    return fieldText(h.to);
}

std::string OmenPacket::messageSubject(int n) {
    MessageHeader& h = msgbase::currentHeader();
    if (theOpenPacket().headerListMode()) return listRecord(n, h) ? fieldText(h.subject) : std::string();
    if (!readHeader(n, h)) return {};
    // The header is read first, so the current header already belongs to message n when the base
    // class takes over.
    return MailPacket::messageSubject(n);
}

std::string OmenPacket::extractText(const std::string& directory) { return copyCurrentText(directory); }

}  // namespace quillon::packets
