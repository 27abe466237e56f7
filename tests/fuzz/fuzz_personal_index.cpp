// libFuzzer target: the personal index "QLN_PERS.IDX". Records from the
// input (any area and message numbers, any header) are written through the
// index, a torn tail is left in the file by another writer, the records
// are read back, the reader screen reads the list of a small open Blue
// Wave packet on the headless screen, and the unread records are kept.
//
// Input: byte 0 the keys given to the reader (bits 0-3 how many moves,
// bits 4-6 which moves), byte 1 the length of the torn tail (0-198), the
// rest the records (199 bytes each, at most 64).
//
// Checks: only whole records count; what was appended reads back, also
// after a torn tail was overwritten; entries carry their record; the
// reader keeps the screen intact whatever the records say; keeping the
// unread records keeps exactly those, in order.

#include <cstring>
#include <vector>

#include "bluewave_fuzz_input.h"
#include "frame/config_record.h"
#include "frame/preferences.h"
#include "fuzz_harness.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "platform/console.h"
#include "platform/fixed_text.h"
#include "platform/headless_console.h"
#include "reader/personal_index.h"
#include "reader/reader_screen.h"
#include "reader/text_renderer.h"
#include "ui/screen.h"

namespace quillon::fuzzkit::personal_index {

using reader::PersonalIndexRecord;

inline std::string le16(uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
inline std::string le32(uint32_t v) { return le16(static_cast<uint16_t>(v)) + le16(static_cast<uint16_t>(v >> 16)); }
inline std::string padded(const std::string& text, size_t width) {
    std::string f = text.substr(0, width);
    f.resize(width, '\0');
    return f;
}

// A packet of two areas (two messages and one) in the layout of
// bluewave_fuzz_input.h.
inline const std::string& packetInput() {
    static const std::string input = [] {
        auto area = [](const char* number, const char* tag, uint16_t flags) {
            return padded(number, 6) + padded(tag, 21) + padded(std::string("Title ") + tag, 50) + le16(flags) +
                   std::string(1, '\0');
        };
        auto header = [](uint32_t offset, uint32_t length, uint16_t number) {
            return padded("Ann", 36) + padded("John Doe", 36) + padded("Subject", 72) +
                   padded("01 Jan 24  12:00", 20) + le16(number) + le16(0) + le16(0) + le32(offset) +
                   le32(length) + le16(0) + le16(1) + le16(2) + le16(3);
        };
        const std::string t1 = " Hello\r\nThis is a test.\r\n";
        const std::string t2 = " Second\r";
        const std::string t3 = " Netmail text\r";
        const std::string dat = t1 + t2 + t3;
        const std::string fti = header(0, t1.size(), 1) + header(t1.size(), t2.size(), 2) +
                                header(t1.size() + t2.size(), t3.size(), 1);
        const std::string inf = area("1", "LOCAL", 0x29) + area("2", "NET", 0x39);
        const std::string mix = padded("1", 6) + le16(2) + le16(1) + le32(0) + padded("2", 6) + le16(1) + le16(0) +
                                le32(2 * 186);
        return std::string(1, '\0') + le16(static_cast<uint16_t>(inf.size() | 0x8000)) + le16(mix.size()) +
               le16(fti.size()) + le16(dat.size()) + inf + mix + fti + dat;
    }();
    return input;
}

inline void runOne(const uint8_t* data, size_t size) {
    Input in(data, size);
    const uint8_t keys = in.byte();
    const size_t torn = in.byte() % reader::PERSONAL_RECORD_SIZE;
    const std::string_view raw = in.rest();
    const size_t n = std::min<size_t>(raw.size() / reader::PERSONAL_RECORD_SIZE, 64);
    std::vector<PersonalIndexRecord> records(n);
    if (n) std::memcpy(records.data(), raw.data(), n * reader::PERSONAL_RECORD_SIZE);

    const std::string work = freshDirectory("pidx-work");
    const std::string path = work + "/QLN_PERS.IDX";
    reader::PersonalIndex index;
    FUZZ_CHECK(index.create(path));
    for (const PersonalIndexRecord& r : records) FUZZ_CHECK(index.append(r));
    FUZZ_CHECK(index.count() == static_cast<int>(n));

    // Another writer leaves a torn record behind; it does not count, and
    // the next record takes its place.
    {
        std::ofstream tail(path, std::ios::binary | std::ios::app);
        tail.write(raw.data(), static_cast<std::streamsize>(std::min(torn, raw.size())));
    }
    FUZZ_CHECK(index.count() == static_cast<int>(n));
    PersonalIndexRecord extra{};
    extra.area = 1;
    extra.message = 1;
    extra.unread = 1;
    records.push_back(extra);
    FUZZ_CHECK(index.append(extra) && index.flush());
    FUZZ_CHECK(index.count() == static_cast<int>(records.size()));
    for (size_t k = 1; k <= records.size(); ++k) {
        PersonalIndexRecord r;
        FUZZ_CHECK(index.read(static_cast<int>(k), r));
        FUZZ_CHECK(std::memcmp(&r, &records[k - 1], sizeof r) == 0);
        reader::GatheredMessage e;
        FUZZ_CHECK(index.entry(static_cast<int>(k), e));
        FUZZ_CHECK(e.area == r.area && e.message == r.message && e.unread == r.unread);
        FUZZ_CHECK(std::memcmp(&e.header, &r.header, sizeof e.header) == 0);
    }
    PersonalIndexRecord none;
    FUZZ_CHECK(!index.read(0, none) && !index.read(static_cast<int>(records.size()) + 1, none));

    // The reader over the list, in an open packet.
    platform::HeadlessConsole& con = platform::installHeadless();
    ui::resetScreenState();
    ui::screen().idle_enabled = false;
    frame::ConfigRecord saved_config = frame::config();
    const std::string packet_dir = freshDirectory("pidx-packet");
    const std::string& input = packetInput();
    const std::string base = fuzzing::writeFuzzPacket(reinterpret_cast<const uint8_t*>(input.data()),
                                                      input.size(), packet_dir);
    setFieldText(frame::config().work_dir, packet_dir);
    reader::installTextRenderer();
    FUZZ_CHECK(msgbase::openPacket(base, msgbase::FAMILY_BLUEWAVE) == 0);
    static const uint8_t kMoves[8] = {ui::scan::kDown, ui::scan::kUp,   ui::scan::kPgDn, ui::scan::kPgUp,
                                      ui::scan::kRight, ui::scan::kLeft, ui::scan::kHome, ui::scan::kEnd};
    for (int i = 0; i < (keys & 15); ++i) con.extended(kMoves[((keys >> 4) + i * 3) & 7]);
    con.type("\x1b\x1b\x1b\x1b");
    try {
        reader::readArea(reader::LIST_PERSONAL, &index);
    } catch (const platform::KeyScriptExhausted&) {
    }
    msgbase::closePacket();
    frame::config() = saved_config;
    const platform::VideoMemory& v = platform::video();
    FUZZ_CHECK(v.cells.size() == static_cast<size_t>(v.width) * static_cast<size_t>(v.height));

    // Keeping the unread records.
    std::vector<PersonalIndexRecord> unread;
    for (const PersonalIndexRecord& r : records)
        if (r.unread == 1) unread.push_back(r);
    FUZZ_CHECK(index.keepUnread() == static_cast<int>(unread.size()));
    FUZZ_CHECK(index.count() == static_cast<int>(unread.size()));
    for (size_t k = 1; k <= unread.size(); ++k) {
        PersonalIndexRecord r;
        FUZZ_CHECK(index.read(static_cast<int>(k), r));
        FUZZ_CHECK(std::memcmp(&r, &unread[k - 1], sizeof r) == 0);
    }
    index.remove();
    FUZZ_CHECK(!exists(path));
}

}  // namespace quillon::fuzzkit::personal_index

#ifndef QUILLON_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quillon::fuzzkit::personal_index::runOne(data, size);
    return 0;
}
#endif
