/*
 * Implements the owner of the open packet and the shared behaviour of the family objects.
 * OpenPacket makes an object through its family's factory, opens it, and keeps it only when that
 * succeeds. MailPacket reads areas, index records and texts through buffered windows over their
 * files, and finds an area's index record through a sorted key table built at opening. Selecting
 * an area sets the index record and first message position that the status words depend on, so
 * selectArea must come before readStatus and writeStatus.
 */
#include "msgbase/packet.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <vector>

#include "msgbase/bluewave_packet.h"
#include "msgbase/open_packet.h"
#include "platform/fixed_text.h"

namespace quillon::msgbase {

namespace {

// Stands in for an area that cannot be read, so areaRecord can return a reference in every case;
// its texts are empty and its flags clear.
const AreaRecord kNoArea{};

}  // namespace

// Margins are columns counted from 1. With 80 columns, left 5 and right 70 give 70 - 5 + 1 = 66;
// right 0 gives 80 - 5 = 75, because the last screen column stays unused.
uint8_t computeTextWidth(int screen_columns, int left_margin, int right_margin) {
    int left = left_margin < 1 ? 1 : left_margin;
    int width;
    if (right_margin == 0 || right_margin > screen_columns - 1)
        width = screen_columns - left;
    else
        width = right_margin - left + 1;
    // A left margin right of the right margin (or of the screen) would give
    // no room at all; one column keeps the line building going.
    return static_cast<uint8_t>(std::clamp(width, 1, 255));
}

// Works in place on a fixed field that may be full and have no NUL. Removes one prefix only, and
// only with a capital R: "RE: Hello" becomes "Hello", "re: Hello" stays.
void stripLeadingRe(char* subject, size_t width) {
    size_t len = strnlen(subject, width);
    if (len < 3 || subject[0] != 'R' || (subject[1] != 'E' && subject[1] != 'e') || subject[2] != ':')
        return;
    size_t cut = (len > 3 && subject[3] == ' ') ? 4 : 3;
    std::memmove(subject, subject + cut, len - cut);
    // Zeroes everything behind the moved text. Without this, "RE: Hello" would end up as
    // "Helloello", because the move leaves the old tail in place.
    std::memset(subject + len - cut, 0, width - (len - cut));
}

// --- the owner of the open packet ---------------------------------------------------

std::unique_ptr<MailPacket> makeBlueWavePacket() { return std::make_unique<BlueWavePacket>(); }

// The instance is made on the first call, so its constructor has set the Blue Wave factory before
// anyone can use it.
OpenPacket& theOpenPacket() {
    static OpenPacket owner;
    return owner;
}

OpenPacket::OpenPacket() { factories_[FAMILY_BLUEWAVE] = makeBlueWavePacket; }

// A null list still switches the mode on, but with a count of 0, so headerListRecord then returns
// nullptr for every number.
void OpenPacket::setHeaderList(const MessageHeader* list, size_t count) {
    header_list_ = list;
    header_list_count_ = list ? count : 0;
    header_list_mode_ = true;
}

void OpenPacket::clearHeaderList() {
    header_list_ = nullptr;
    header_list_count_ = 0;
    header_list_mode_ = false;
}

const MessageHeader* OpenPacket::headerListRecord(long n) const {
    if (!header_list_mode_ || n < 1 || static_cast<size_t>(n) > header_list_count_) return nullptr;
    return &header_list_[n - 1];
}

std::string OpenPacket::monthAbbreviation(int month) const {
    if (month < 1 || month > 12) return "???";
    return settings_.months[month - 1];
}

// A family outside the table is ignored. Setting a null factory empties the slot, and open then
// answers OPEN_NOT_BUILT.
void OpenPacket::setFactory(uint8_t family, PacketFactory make) {
    if (family < factories_.size()) factories_[family] = make;
}

PacketFactory OpenPacket::factory(uint8_t family) const {
    return family < factories_.size() ? factories_[family] : nullptr;
}

// The facts are set before the object is made, so it can ask for them while opening. packet()
// stays nullptr until the open has succeeded. After a failure the facts remain until end() clears
// them.
int OpenPacket::open(const OpenRequest& request) {
    close();
    identifier_ = request.identifier;
    family_ = request.family;
    archiver_type_ = request.archiver_type;
    information_only_ = request.information_only;
    const PacketFactory make = factory(request.family);
    if (!make) return OPEN_NOT_BUILT;
    std::unique_ptr<MailPacket> made;
    try {
        made = make();
    } catch (const std::bad_alloc&) {
        return OPEN_NO_MEMORY;
    }
    // A factory that returns no object is treated like one that ran out of memory.
    if (!made) return OPEN_NO_MEMORY;
    int result;
    try {
        result = made->open(request.base_path);
    } catch (const std::bad_alloc&) {
        result = OPEN_NO_MEMORY;
    }
    if (result != OPEN_OK) {
        // The object may have failed half-way, so it is closed before it is destroyed on return.
        made->close();
        return result;
    }
    packet_ = std::move(made);
    return OPEN_OK;
}

void OpenPacket::close() {
    if (!packet_) return;
    // packet_ is still set during this call, so code reached from the object's close can still
    // find it through packet().
    packet_->close();
    packet_.reset();
}

void OpenPacket::end() {
    // Must come first: the object's closing can still ask for the identifier and family cleared
    // below.
    close();
    identifier_.clear();
    family_ = 0;
    archiver_type_ = 0;
    information_only_ = false;
    header_ = MessageHeader{};
    reply_view_ = ReplyView{};
    clearHeaderList();
}

// --- MailPacket ---------------------------------------------------------------

MailPacket::MailPacket(uint8_t family) : family_(family) {}
MailPacket::~MailPacket() = default;

// The index and text files must be open before this runs: one that is not counts as size 0, and no
// record or text is then found in it.
int MailPacket::open(const std::string& base_path) {
    base_path_ = base_path;
    // Only a QWK object keeps the value it has set itself; for the others the switch is forced on.
    info.mixed_case = family_ == FAMILY_QWK ? info.mixed_case : 1;
    text_offset_ = 0;
    text_length_ = 0;
    index_reads_ = 0;
    try {
        if (!allocateTextBuffer()) return OPEN_NO_MEMORY;
        // Allocated at full size once, since both buildIndexKeys and loadIndexWindow read straight
        // into it without checking its length against the read.
        index_window_.assign(INDEX_WINDOW_RECORDS, IndexRecord{});
    } catch (const std::bad_alloc&) {
        return OPEN_NO_MEMORY;
    }
    // First 1 with last 0 is an empty range: no record number lies in it, so the first lookup goes
    // to the file.
    index_first_ = 1;
    index_last_ = 0;
    index_file_size_ = index_file_.isOpen() ? std::max<int64_t>(0, index_file_.size()) : 0;
    // Needs the window buffer and the index file size set above.
    if (!buildIndexKeys()) return OPEN_NO_MEMORY;
    text_file_size_ = text_file_.isOpen() ? std::max<int64_t>(0, text_file_.size()) : 0;
    info.reply_count = 0;
    reply_store_open = false;
    offline_config_changed = false;
    // "No area" is -1 and not 0, because indexOfArea returns 0 for an unknown area. With 0 here,
    // selectArea would take an unknown area for the one already selected.
    current_area_ = -1;
    first_message_ = 0;
    const PacketSettings& settings = theOpenPacket().settings();
    info.text_width = computeTextWidth(settings.screen_columns, settings.left_margin, settings.right_margin);
    if (family_ != FAMILY_BLUEWAVE) {
        info.netmail = NetmailPermissions{};
        info.max_file_requests = 0;
        info.file_requests_allowed = 0;
        info.colour_new_files = 0;
    }
    // Comes after the index keys, since the walk over the areas looks them up there.
    int result = status_.open(statusFilePath(), *this);
    // Creating the status file walks every area; the reader starts with none.
    current_area_ = -1;
    first_message_ = 0;
    // Headers read during that walk belong to an area that is no longer current.
    emptyHeaderWindow();
    return result;
}

// Clearing a vector keeps its memory, hence the shrink_to_fit calls. The area window is not part
// of this; freeAreaWindow releases it.
void MailPacket::close() {
    status_.close();
    index_window_.clear();
    index_window_.shrink_to_fit();
    index_first_ = 1;
    index_last_ = 0;
    index_keys_.clear();
    index_keys_.shrink_to_fit();
    utf8_areas_.clear();
    freeTextBuffer();
}

bool MailPacket::saveAreaFile(const std::string&) { return false; }

// The base path ends with the dot, so "PACKET." gives "PACKET.XTI".
std::string MailPacket::statusFilePath() const { return base_path_ + "XTI"; }

bool MailPacket::readAreaFileHeader() {
    area_file_size_ = area_file_.size();
    if (area_file_size_ < AREA_FILE_HEADER_SIZE || !area_file_.seek(0)) return false;
    if (area_file_.read(&area_header_, sizeof area_header_) != sizeof area_header_) return false;
    // Lengths in the file below the known sizes, 0 included, are raised to them. This keeps the
    // division below from dividing by zero; larger values are kept, so longer headers and records
    // are stepped over correctly.
    header_length_ = std::max(area_header_.header_length, AREA_FILE_HEADER_SIZE);
    area_record_length_ = std::max(area_header_.area_record_length, AREA_RECORD_SIZE);
    int64_t areas = area_file_size_ > header_length_
                        ? (area_file_size_ - header_length_) / area_record_length_
                        : 0;
    // A partial record at the end is not counted: 1000 bytes of 80-byte records make 12 areas. The
    // limit is what the 16-bit count can hold.
    info.area_count = static_cast<uint16_t>(std::min<int64_t>(areas, 65535));
    return true;
}

// Needs area_count, so readAreaFileHeader must run first. A file without areas gets a window of
// capacity 0, which is still a success.
bool MailPacket::allocateAreaWindow() {
    area_capacity_ = std::min<int>(info.area_count, AREA_WINDOW_RECORDS);
    try {
        area_window_.assign(static_cast<size_t>(area_capacity_), AreaRecord{});
    } catch (const std::bad_alloc&) {
        area_capacity_ = 0;
        return false;
    }
    area_first_ = 1;
    area_last_ = 0;
    return true;
}

void MailPacket::freeAreaWindow() {
    area_window_.clear();
    area_window_.shrink_to_fit();
    area_capacity_ = 0;
    area_first_ = 1;
    area_last_ = 0;
}

bool MailPacket::allocateTextBuffer() {
    try {
        text_buffer_.assign(TEXT_BUFFER_SIZE, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    text_buf_first_ = 0;
    text_buf_count_ = 0;
    return true;
}

void MailPacket::freeTextBuffer() {
    text_buffer_.clear();
    text_buffer_.shrink_to_fit();
    text_buf_first_ = 0;
    text_buf_count_ = 0;
}

// --- areas --------------------------------------------------------------------

void MailPacket::loadAreaWindow(int area) {
    if (area >= area_first_ && area <= area_last_) return;
    // An area number out of range leaves the window as it was; areaRecord notices that the area is
    // not in it.
    if (area < 1 || area > info.area_count || area_capacity_ == 0) return;
    // Near the end fewer records remain than the window holds: with 100 areas, a capacity of 40
    // and area 90, 11 are read.
    int wanted = std::min(area_capacity_, info.area_count - area + 1);
    int64_t offset = header_length_ + int64_t(area - 1) * area_record_length_;
    int got = 0;
    // When the file's records have exactly the size of the structure, the whole window comes in
    // with one read.
    if (area_record_length_ == AREA_RECORD_SIZE) {
        if (area_file_.seek(offset))
            got = static_cast<int>(area_file_.read(area_window_.data(), size_t(wanted) * AREA_RECORD_SIZE) /
                                   AREA_RECORD_SIZE);
    } else {
        // Longer records: only their first 80 bytes are kept.
        for (; got < wanted; ++got) {
            if (!area_file_.seek(offset + int64_t(got) * area_record_length_)) break;
            if (area_file_.read(&area_window_[got], AREA_RECORD_SIZE) != AREA_RECORD_SIZE) break;
        }
    }
    area_first_ = area;
    // If nothing was read, last is one below first, for example 5 and 4, which marks the window
    // empty.
    area_last_ = area + got - 1;
}

// The reference may point into the area window, where loading another part overwrites it. Copy
// what is needed before asking for a different area.
const AreaRef& MailPacket::areaRecord(int area) {
    loadAreaWindow(area);
    if (area < area_first_ || area > area_last_) return kNoArea;
    return area_window_[area - area_first_];
}

bool MailPacket::areaIsScanned(int area) { return (areaRecord(area).area_flags & AF_SCANNED) != 0; }
std::string MailPacket::areaTitle(int area) { return fieldText(areaRecord(area).area_title); }
std::string MailPacket::areaTag(int area) { return fieldText(areaRecord(area).area_tag); }

uint16_t MailPacket::areaAttributes(int area) {
    const AreaRecord& r = areaRecord(area);
    uint16_t f = r.area_flags;
    uint16_t a = 0;
    if (f & AF_ALIAS) a |= AA_ALIAS;
    if (f & AF_ANY_NAME) a |= AA_ANY_NAME;
    if (f & AF_NETWORKED) a |= AA_NETWORKED;
    if (f & AF_NETMAIL) a |= AA_NETMAIL;
    if (f & AF_NO_PRIVATE) a |= AA_NO_PRIVATE;
    if (f & AF_NO_PUBLIC) a |= AA_NO_PUBLIC;
    // The file marks where posting is allowed, the attribute where it is not. An area that cannot
    // be read has no flags and so counts as closed to posting.
    if (!(f & AF_POST)) a |= AA_NO_POSTING;
    if (f & AF_NO_TAGLINES) a |= AA_NO_TAGLINES;
    if (r.network_type == NET_INTERNET) a |= AA_INTERNET;
    return a;
}

// Compares exactly, case included, and returns the first match, or 0 when there is none. The
// search pulls areas through the window, so earlier area references may be overwritten.
int MailPacket::findAreaByTitle(std::string_view title) {
    for (int a = 1; a <= info.area_count; ++a)
        if (fieldText(areaRecord(a).area_title) == title) return a;
    return 0;
}

int MailPacket::findAreaByTag(std::string_view tag) {
    for (int a = 1; a <= info.area_count; ++a)
        if (fieldText(areaRecord(a).area_tag) == tag) return a;
    return 0;
}

// --- the index file -------------------------------------------------------------

bool MailPacket::loadIndexWindow(int r) {
    if (index_window_.empty()) return false;
    // Puts the wanted record in the middle, so that steps back as well as forward stay inside the
    // window. With a window of 64, record 100 makes it start at 68.
    int start = std::max(1, r - INDEX_WINDOW_RECORDS / 2);
    int64_t offset = int64_t(start - 1) * INDEX_RECORD_SIZE;
    if (offset >= index_file_size_) return false;
    // Counts whole records only; a partial one at the end of the file is left out.
    int64_t whole = (index_file_size_ - offset) / INDEX_RECORD_SIZE;
    size_t wanted = static_cast<size_t>(std::min<int64_t>(whole, INDEX_WINDOW_RECORDS));
    if (wanted == 0 || !index_file_.seek(offset)) return false;
    ++index_reads_;
    size_t got = index_file_.read(index_window_.data(), wanted * INDEX_RECORD_SIZE) / INDEX_RECORD_SIZE;
    if (got == 0) {
        // The file shrank under us: what the window held is gone.
        index_first_ = 1;
        index_last_ = 0;
        return false;
    }
    index_first_ = start;
    index_last_ = start + static_cast<int>(got) - 1;
    return true;
}

const IndexRecord* MailPacket::indexRecord(int r) {
    // Catches the 0 that indexOfArea returns for an unknown area, so callers can pass its result
    // on unchecked.
    if (r < 1) return nullptr;
    if (r < index_first_ || r > index_last_) loadIndexWindow(r);
    // Tested again because a load can succeed without reaching r: the window starts before r, and
    // the file may end in between.
    if (r < index_first_ || r > index_last_) return nullptr;
    return &index_window_[r - index_first_];
}

namespace {

// An area number as a NUL-padded 6-byte key; false when the text is too
// long to be one.
bool areaNumberKey(std::string_view text, std::array<char, 6>& key) {
    // The zero padding makes keys comparable as whole arrays: "12" becomes '1', '2' and four NULs.
    key.fill(0);
    if (text.size() > key.size()) return false;
    std::copy(text.begin(), text.end(), key.begin());
    return true;
}

}  // namespace

// Fills a table of area numbers and record numbers, so indexOfArea needs no file access. It
// overwrites the window buffer without setting the window's range, so that range must be empty
// when it runs, as open ensures.
bool MailPacket::buildIndexKeys() {
    index_keys_.clear();
    const int64_t in_file = index_file_size_ / INDEX_RECORD_SIZE;
    const int records = static_cast<int>(std::min<int64_t>(in_file, std::max(0, indexRecordLimit())));
    // A missing or empty index is no error: the table stays empty and every lookup returns 0.
    if (records == 0 || !index_file_.seek(0)) return true;
    try {
        index_keys_.reserve(static_cast<size_t>(records));
        // Read through the index window's buffer, a window at a time.
        for (int r = 1; r <= records;) {
            const size_t wanted = static_cast<size_t>(std::min(records - r + 1, INDEX_WINDOW_RECORDS));
            ++index_reads_;
            const size_t got =
                index_file_.read(index_window_.data(), wanted * INDEX_RECORD_SIZE) / INDEX_RECORD_SIZE;
            for (size_t i = 0; i < got; ++i, ++r) {
                const IndexRecord& rec = index_window_[i];
                IndexKey key{};
                areaNumberKey(std::string_view(rec.area_number, strnlen(rec.area_number, sizeof rec.area_number)),
                              key.number);
                key.record = r;
                index_keys_.push_back(key);
            }
            // A short read ends the loop; the keys gathered so far are kept and sorted.
            if (got < wanted) break;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::sort(index_keys_.begin(), index_keys_.end(), [](const IndexKey& a, const IndexKey& b) {
        // Equal numbers are ordered by record, so a lookup finds the one that comes first in the
        // file.
        return a.number != b.number ? a.number < b.number : a.record < b.record;
    });
    return true;
}

int MailPacket::indexOfArea(std::string_view area_number) {
    std::array<char, 6> number;
    if (!areaNumberKey(area_number, number)) return 0;
    auto it = std::lower_bound(index_keys_.begin(), index_keys_.end(), number,
                               [](const IndexKey& k, const std::array<char, 6>& n) { return k.number < n; });
    // lower_bound gives the first key not below the number, which may be a different one, hence
    // the comparison. If "10" stands in records 3 and 7, the result is 3.
    return it != index_keys_.end() && it->number == number ? it->record : 0;
}

// Makes the given area the current one and loads the message into the current header. Empty when
// either step fails.
std::string MailPacket::statusAddressee(uint64_t, int area, int n) {
    const AreaRef ref = areaRecord(area);
    if (!selectArea(ref) || !loadMessage(n)) return {};
    return fieldText(currentHeader().to);
}

uint32_t MailPacket::availableMessages(uint32_t, uint32_t counted) { return counted; }

// The index gives the count, which availableMessages may correct from the area's first message
// position. An area without an index record has 0 messages.
int MailPacket::messageCount(const AreaRef& area) {
    int r = indexOfArea(fieldText(area.area_number));
    const IndexRecord* rec = indexRecord(r);
    if (!rec) return 0;
    uint32_t total = rec->total_messages;
    return static_cast<int>(availableMessages(rec->header_start / headerStartDivisor(), total));
}

int MailPacket::personalCount(const AreaRef& area) {
    int r = indexOfArea(fieldText(area.area_number));
    const IndexRecord* rec = indexRecord(r);
    if (!rec) return 0;
    return rec->personal_messages;
}

bool MailPacket::selectArea(const AreaRef& area) {
    int r = indexOfArea(fieldText(area.area_number));
    // Selecting the current area again keeps its header window, so repeated calls cost no
    // rereading.
    if (r == current_area_) return true;
    emptyHeaderWindow();
    const IndexRecord* rec = indexRecord(r);
    // On failure the previous area stays current, though the header window has already been
    // emptied.
    if (!rec) return false;
    current_area_ = r;
    // The number of messages before this area: with 200 here, message 3 of the area has status
    // word 203.
    first_message_ = rec->header_start / headerStartDivisor();
    return true;
}

int MailPacket::unreadCount(const AreaRef& area) {
    // The reference may point into the area window; keep what is needed.
    AreaRecord key{};
    // The area number is all that selectArea and messageCount look at, so the rest of the copy can
    // stay zero.
    std::memcpy(key.area_number, area.area_number, sizeof key.area_number);
    // Counting leaves this area selected, so a caller that was working in another must select that
    // one again.
    if (!selectArea(key)) return 0;
    int count = messageCount(key);
    if (count <= 0) return 0;
    return status_.countUnread(first_message_, static_cast<uint32_t>(count));
}

// --- messages -----------------------------------------------------------------

bool MailPacket::loadMessage(int) {
    // Reads no message itself: the current header must already be filled, and only its subject is
    // adjusted here.
    if (theOpenPacket().settings().strip_re)
        stripLeadingRe(currentHeader().subject, sizeof currentHeader().subject);
    return true;
}

uint32_t MailPacket::messageNumber(int) { return 0; }
std::string MailPacket::messageFrom(int) { return {}; }
std::string MailPacket::messageTo(int) { return {}; }

// Ignores the number and answers from the current header, whose subject is changed in place when
// stripping is on.
std::string MailPacket::messageSubject(int) {
    MessageHeader& h = currentHeader();
    if (theOpenPacket().settings().strip_re) stripLeadingRe(h.subject, sizeof h.subject);
    return fieldText(h.subject);
}

// Cuts the range to the text file: with 1000 bytes, offset 900 and length 300 leave 100. Comparing
// with the remaining size avoids adding offset and length, which could overflow 32 bits.
void MailPacket::setCurrentText(uint32_t offset, uint32_t length) {
    if (offset >= text_file_size_)
        length = 0;
    else if (length > text_file_size_ - offset)
        length = static_cast<uint32_t>(text_file_size_ - offset);
    text_offset_ = offset;
    text_length_ = length;
}

// Returns what is buffered from the offset on, which may be less than the rest of the text; the
// caller goes on at offset plus size until the view is empty. A view holds only until a call that
// refills the buffer.
std::string_view MailPacket::textAt(uint32_t offset) {
    if (text_buffer_.empty()) return {};
    // With 500 bytes buffered from offset 1000, offset 1200 gives the last 300 of them without a
    // read.
    if (offset >= text_buf_first_ && offset - text_buf_first_ < text_buf_count_)
        return std::string_view(text_buffer_.data() + (offset - text_buf_first_),
                                text_buf_count_ - (offset - text_buf_first_));
    text_buf_first_ = offset;
    // Set before the seek, so that a failure leaves an empty buffer and not old bytes filed under
    // the new offset.
    text_buf_count_ = 0;
    if (offset >= text_file_size_ || !text_file_.seek(offset)) return {};
    size_t wanted = static_cast<size_t>(std::min<int64_t>(text_file_size_ - offset, TEXT_BUFFER_SIZE));
    text_buf_count_ = text_file_.read(text_buffer_.data(), wanted);
    return std::string_view(text_buffer_.data(), text_buf_count_);
}

// Goes past the text buffer and leaves it intact. It does move the file position, which is
// harmless because textAt seeks before each read.
size_t MailPacket::readTextFile(uint32_t offset, void* out, size_t count) {
    if (offset >= text_file_size_ || !text_file_.seek(offset)) return 0;
    count = static_cast<size_t>(std::min<int64_t>(int64_t(count), text_file_size_ - offset));
    return text_file_.read(out, count);
}

// Writes the current text in blocks to a fixed file name, so each copy replaces the one before.
// Returns the path, or an empty string when the file cannot be created or written.
std::string MailPacket::copyCurrentText(const std::string& directory) {
    constexpr size_t kCopyBlock = 4096;
    const std::string path = platform::joinPath(directory, "TMP_ANSI.");
    platform::DosFile out;
    if (!out.open(path, platform::OpenMode::Create)) return {};
    std::vector<char> block;
    try {
        block.resize(kCopyBlock);
    } catch (const std::bad_alloc&) {
        return {};
    }
    uint32_t offset = text_offset_;
    uint32_t left = text_length_;
    while (left > 0) {
        const size_t got = readTextFile(offset, block.data(), std::min<size_t>(left, kCopyBlock));
        // When the text file ends early the loop stops here, and the shorter copy still counts as
        // a result.
        if (got == 0) break;
        if (!out.write(block.data(), got)) return {};
        offset += static_cast<uint32_t>(got);
        left -= static_cast<uint32_t>(got);
    }
    // Closed before the path is returned, so that the caller can open the finished file.
    out.close();
    return path;
}

bool MailPacket::formatText() {
    if (TextFormatter* f = theOpenPacket().textFormatter()) return f->formatText(*this);
    // Without a formatter the lines and facts of an earlier message would otherwise remain and
    // pass for this one's.
    lines.count = 0;
    facts.clear();
    return false;
}

std::string MailPacket::writtenTextLine(int i) {
    TextFormatter* f = theOpenPacket().textFormatter();
    return f ? f->writtenTextLine(*this, i) : std::string();
}

void MailPacket::noteUtf8Message() {
    if (current_area_ < 1) return;
    const auto r = static_cast<size_t>(current_area_);
    // The list is indexed by index record number, which starts at 1, and grows only as far as the
    // highest area marked.
    if (utf8_areas_.size() <= r) utf8_areas_.resize(r + 1, false);
    utf8_areas_[r] = true;
}

bool MailPacket::areaHoldsUtf8(int area) {
    if (area < 1) return false;
    // Turns the position in the area list into the index record number that noteUtf8Message used;
    // the two need not be equal.
    const int r = indexOfArea(fieldText(areaRecord(area).area_number));
    return r >= 1 && static_cast<size_t>(r) < utf8_areas_.size() && utf8_areas_[static_cast<size_t>(r)];
}

bool charsetIsUtf8(std::string_view charset) {
    std::string name;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char above 127 can have.
    for (char c : charset) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name == "UTF-8" || name == "UTF8";
}

std::string MailPacket::textLine(int i) {
    TextFormatter* f = theOpenPacket().textFormatter();
    return f ? f->textLine(*this, i) : std::string();
}

bool MailPacket::formatReplyText() {
    if (TextFormatter* f = theOpenPacket().textFormatter()) return f->formatReplyText(*this);
    lines.count = 0;
    return false;
}

std::string MailPacket::replyTextLine(int i) {
    TextFormatter* f = theOpenPacket().textFormatter();
    return f ? f->replyTextLine(*this, i) : std::string();
}

std::string MailPacket::extractText(const std::string&) { return {}; }

// --- status words -------------------------------------------------------------

uint16_t MailPacket::readStatus(int n) {
    if (current_area_ < 1 || n < 1) return 0;
    // Widened before adding, so that a high first message position cannot wrap around at 32 bits.
    // Since n starts at 1, so do the status words.
    return status_.read(uint64_t(first_message_) + uint64_t(n));
}

bool MailPacket::writeStatus(int n, uint16_t word) {
    // Without a selected area there is no first message position to count from, so nothing is
    // written.
    if (current_area_ < 1 || n < 1) return false;
    return status_.write(uint64_t(first_message_) + uint64_t(n), word);
}

bool MailPacket::flushStatus() { return status_.flush(); }

// --- replies (the store itself is reply_store.cpp) and offline configuration ---

void MailPacket::openReplies() {}
void MailPacket::closeReplies() {}
void MailPacket::replyStored() {}

// File and flag change together, so reply_text_open does not outlast the open file.
void MailPacket::closeReplyText() {
    reply_text_file.close();
    reply_text_open = false;
}

std::string MailPacket::newFilesListPath() { return {}; }

// The base does nothing with offline configuration, so the changes passed in come back unaltered.
void MailPacket::loadOfflineConfig(AreaChanges&) {}
void MailPacket::saveOfflineConfig(AreaChanges&) {}

}  // namespace quillon::msgbase
