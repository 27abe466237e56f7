/*
 * Turns a description of areas and messages into the four files of a packet, and resets the
 * message base's shared state between tests. BlueWaveBuilder::write() passes its areas to a
 * BlueWaveStreamWriter, so both ways of building a packet run the same code. The writer needs
 * beginArea() before the messages of an area, and finish() last. Its running byte counts for the
 * FTI and DAT files become the offsets stored in the index and header records, so they must grow
 * with exactly what is written.
 */
#include "support/bluewave_builder.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>

#include "frame/preferences.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "platform/fixed_text.h"

namespace quillon::testing {

namespace fs = std::filesystem;
using msgbase::AreaFileHeader;
using msgbase::AreaRecord;
using msgbase::HeaderRecord;
using msgbase::IndexRecord;

namespace {

std::string upper(std::string s) {
    // The cast to unsigned char matters for letters above 127: toupper() is undefined for negative
    // values, which a plain char can hold.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Decides what counts towards an area's personal total: the addressee equals the user name or the
// alias, ignoring case, so "JOHN DOE" matches "John Doe". An empty name or alias is left out of
// the comparison, otherwise a message without an addressee would count as personal.
bool isPersonal(const BlueWaveBuilder& b, const std::string& to) {
    std::string t = upper(to);
    return (!b.user_name.empty() && t == upper(b.user_name)) || (!b.alias.empty() && t == upper(b.alias));
}

// N is deduced from the field itself, so the size passed on cannot differ from the record's.
template <size_t N>
void setText(char (&field)[N], const std::string& text) {
    setFieldText(field, N, text);
}

// A count of zero writes nothing, so callers pass empty texts and padding without a check.
void writeAll(std::ofstream& out, const void* data, size_t n) {
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(n));
    if (!out) throw std::runtime_error("bluewave builder: write failed");
}

}  // namespace

// These are only starting values: header is public, and a test may change its lengths before
// writing. finalHeader() replaces just the names and the packet identifier.
BlueWaveBuilder::BlueWaveBuilder(std::string id) : identifier(std::move(id)) {
    header.version = 3;
    header.header_length = msgbase::AREA_FILE_HEADER_SIZE;
    header.area_record_length = msgbase::AREA_RECORD_SIZE;
    header.index_record_length = msgbase::INDEX_RECORD_SIZE;
    header.header_record_length = msgbase::HEADER_RECORD_SIZE;
    header.from_to_length = 35;
    header.subject_length = 71;
    header.max_file_requests = 5;
}

// The reference points into the areas vector, so the next call may invalidate it when the vector
// grows. Finish adding messages to one area before making another.
BwArea& BlueWaveBuilder::area(std::string number, std::string tag, std::string title, uint16_t flags) {
    BwArea a;
    a.number = std::move(number);
    a.tag = std::move(tag);
    a.title = std::move(title);
    a.flags = flags;
    areas.push_back(std::move(a));
    return areas.back();
}

AreaFileHeader BlueWaveBuilder::finalHeader() const {
    AreaFileHeader h = header;
    setText(h.login_name, user_name);
    setText(h.alias_name, alias);
    setText(h.sysop_name, sysop_name);
    setText(h.system_name, bbs_name);
    // The identifier is stored with its length in front: "TESTBBS" gives the byte 7 and then the
    // seven letters. The field is zeroed first so that a short identifier leaves no old bytes
    // behind it. A raw identifier is copied without a length byte and cut to the field's size.
    std::memset(h.packet_id, 0, sizeof h.packet_id);
    if (raw_packet_id) {
        std::memcpy(h.packet_id, raw_packet_id->data(), std::min(raw_packet_id->size(), sizeof h.packet_id));
    } else {
        size_t n = std::min<size_t>(identifier.size(), 8);
        h.packet_id[0] = static_cast<uint8_t>(n);
        std::memcpy(h.packet_id + 1, identifier.data(), n);
    }
    return h;
}

std::string BlueWaveBuilder::fileName(const std::string& extension) const {
    std::string name = identifier + "." + extension;
    if (lower_case_names)
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

std::string BlueWaveBuilder::write(const fs::path& dir) const {
    BlueWaveStreamWriter w(dir, *this);
    for (const BwArea& a : areas) {
        w.beginArea(a);
        for (const BwMessage& m : a.messages) w.addMessage(m);
    }
    // Called here and not left to the destructor, which would swallow an exception from writing
    // the area and index files.
    return w.finish();
}

// --- streaming ----------------------------------------------------------------

namespace {

// Everything of a builder but its areas (which may be large).
BlueWaveBuilder withoutAreas(const BlueWaveBuilder& b) {
    // Copied field by field, so a new setting of BlueWaveBuilder must be added here too, or the
    // stream writer will use its default.
    BlueWaveBuilder copy(b.identifier);
    copy.user_name = b.user_name;
    copy.alias = b.alias;
    copy.sysop_name = b.sysop_name;
    copy.bbs_name = b.bbs_name;
    copy.header = b.header;
    copy.raw_packet_id = b.raw_packet_id;
    copy.lower_case_names = b.lower_case_names;
    return copy;
}

}  // namespace

BlueWaveStreamWriter::BlueWaveStreamWriter(const fs::path& dir, const BlueWaveBuilder& settings)
    : dir_(dir), settings_(withoutAreas(settings)) {
    fs::create_directories(dir_);
    // The buffers are handed over before open(), because a file stream may ignore a buffer set
    // later. They are declared after the streams and so destroyed before them; finish() has closed
    // both streams by then.
    fti_buffer_.resize(1 << 20);
    dat_buffer_.resize(1 << 20);
    fti_.rdbuf()->pubsetbuf(fti_buffer_.data(), static_cast<std::streamsize>(fti_buffer_.size()));
    dat_.rdbuf()->pubsetbuf(dat_buffer_.data(), static_cast<std::streamsize>(dat_buffer_.size()));
    fti_.open(dir_ / settings_.fileName("FTI"), std::ios::binary | std::ios::trunc);
    dat_.open(dir_ / settings_.fileName("DAT"), std::ios::binary | std::ios::trunc);
    if (!fti_ || !dat_) throw std::runtime_error("bluewave builder: cannot create packet files");
}

BlueWaveStreamWriter::~BlueWaveStreamWriter() {
    if (!finished_) {
        // A destructor must not let an exception out, so callers who need to know of a failure
        // call finish() themselves.
        try {
            finish();
        } catch (...) {
        }
    }
}

void BlueWaveStreamWriter::beginArea(const BwArea& area) {
    AreaEntry e;
    e.area = area;
    e.area.messages.clear();
    // The area's header records start where the FTI file ends now; an area after three messages
    // starts at three times the record size.
    e.header_start = static_cast<uint32_t>(fti_size_);
    areas_.push_back(std::move(e));
}

void BlueWaveStreamWriter::addMessage(const BwMessage& m) {
    if (areas_.empty()) throw std::logic_error("bluewave builder: message before the first area");
    AreaEntry& area = areas_.back();
    ++area.total;
    if (isPersonal(settings_, m.to)) ++area.personal;

    HeaderRecord r{};
    setText(r.from, m.from);
    setText(r.to, m.to);
    setText(r.subject, m.subject);
    setText(r.date, m.date);
    // The total was raised above, so the first message of an area gets number 1.
    r.message_number = m.number ? m.number : static_cast<uint16_t>(area.total);
    r.reply_to = m.reply_to;
    r.reply_at = m.reply_at;
    r.flags = m.flags;
    r.orig_zone = m.orig_zone;
    r.orig_net = m.orig_net;
    r.orig_node = m.orig_node;

    uint32_t offset = static_cast<uint32_t>(text_size_);
    // The added leading space is part of the stored length: "Hi Ann" takes 7 bytes, and the next
    // text starts 7 bytes further on.
    uint32_t length = static_cast<uint32_t>(m.text.size() + (m.raw_text ? 0 : 1));
    if (!m.raw_text) writeAll(dat_, " ", 1);
    writeAll(dat_, m.text.data(), m.text.size());
    text_size_ += length;
    // The overrides change only the record. text_size_ has already moved on by the true length, so
    // the messages that follow keep correct offsets.
    r.text_offset = m.text_offset.value_or(offset);
    r.text_length = m.text_length.value_or(length);
    writeAll(fti_, &r, sizeof r);
    fti_size_ += sizeof r;
    ++messages_;
}

std::string BlueWaveStreamWriter::finish() {
    std::string base = (dir_ / settings_.identifier).string() + ".";
    if (finished_) return base;
    // Set before the writing, so that after a failure here the destructor does not try again.
    finished_ = true;
    fti_.close();
    dat_.close();

    AreaFileHeader h = settings_.finalHeader();
    // The larger of the two lengths is the stride. A header length of 1300 after a 1230-byte
    // header adds 70 zero bytes, while a smaller length is stored as given and adds none. The
    // maximum also keeps the subtractions below from wrapping.
    size_t header_length = std::max<size_t>(h.header_length, msgbase::AREA_FILE_HEADER_SIZE);
    size_t record_length = std::max<size_t>(h.area_record_length, msgbase::AREA_RECORD_SIZE);
    std::ofstream inf(dir_ / settings_.fileName("INF"), std::ios::binary | std::ios::trunc);
    writeAll(inf, &h, sizeof h);
    std::string pad(header_length - sizeof h, '\0');
    writeAll(inf, pad.data(), pad.size());
    std::string record_pad(record_length - sizeof(AreaRecord), '\0');
    for (const AreaEntry& e : areas_) {
        AreaRecord r{};
        setText(r.area_number, e.area.number);
        setText(r.area_tag, e.area.tag);
        setText(r.area_title, e.area.title);
        r.area_flags = e.area.flags;
        r.network_type = e.area.network_type;
        writeAll(inf, &r, sizeof r);
        writeAll(inf, record_pad.data(), record_pad.size());
    }
    inf.close();

    std::ofstream mix(dir_ / settings_.fileName("MIX"), std::ios::binary | std::ios::trunc);
    for (const AreaEntry& e : areas_) {
        // The area is still listed in the INF file; only its index record is left out.
        if (!e.area.indexed) continue;
        IndexRecord r{};
        setText(r.area_number, e.area.number);
        r.total_messages = e.area.total_messages.value_or(static_cast<uint16_t>(e.total));
        r.personal_messages = e.area.personal_messages.value_or(static_cast<uint16_t>(e.personal));
        r.header_start = e.area.header_start.value_or(e.header_start);
        writeAll(mix, &r, sizeof r);
    }
    mix.close();
    return base;
}

// --- program-wide state ------------------------------------------------------------

MessageBaseState::MessageBaseState() { reset(); }
MessageBaseState::~MessageBaseState() { reset(); }

// The order matters: setStripRe() also writes into the open packet's settings, so it has to follow
// setSettings(), which replaces them whole.
void MessageBaseState::reset() {
    msgbase::OpenPacket& owner = msgbase::theOpenPacket();
    owner.end();
    owner.setTextFormatter(nullptr);
    owner.setSettings(msgbase::PacketSettings{});
    setStripRe(false);
}

void MessageBaseState::setStripRe(bool on) {
    frame::PreferenceRecord& prefs = frame::effectivePreferences();
    // The flag lives in two places, the preference record and the packet settings, and both are
    // changed here so that they agree. The other read flags keep their values.
    uint16_t flags = prefs.read_flags;
    if (on)
        flags |= frame::RF_STRIP_RE;
    else
        flags &= static_cast<uint16_t>(~frame::RF_STRIP_RE);
    prefs.read_flags = flags;
    msgbase::theOpenPacket().settings().strip_re = on;
}

}  // namespace quillon::testing
