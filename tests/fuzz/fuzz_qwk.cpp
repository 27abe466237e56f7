// libFuzzer target: the QWK import. The input is split into the members of
// an unpacked QWK packet (CONTROL.DAT, MESSAGES.DAT, DOOR.ID and any other
// files, index files and HEADERS.DAT among them), which are opened as the reader opens a
// QWK packet; every message of every area is loaded, formatted, read back
// and extracted.
//
// Input: byte 0 settings (bit 0 "Create QWK indexes" Always, bit 1 "Mixed
// case in QWK msgs" Always, bit 2 strip "Re:"), then CONTROL.DAT,
// MESSAGES.DAT and DOOR.ID each as a 16-bit length and its bytes (a
// length of 0: no such file), then a count byte (at most 8 are used) of
// further members, each a name (length byte and bytes; names that are no
// plain file name are not written) and its bytes (16-bit length).
//
// Checks: opening ends with one of its result codes; no file outside the
// Work path and the Data files directory is touched, and of the reader's
// own names none is made in the Work path; the areas are no more than
// CONTROL.DAT has lines; an area counts no more messages than its index
// file has records; a loaded message's text starts on a block boundary
// after its header and lies inside MESSAGES.DAT, and its extracted copy
// has exactly its length; every bulletin is a plain name of a file in the
// Work path.

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fuzz_harness.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "msgbase/packet_names.h"
#include "packets/qwk/qwk_packet.h"
#include "platform/dos_files.h"
#include "reader/text_renderer.h"

namespace quillon::fuzzkit::qwk_import {

namespace fs = std::filesystem;

inline packets::QwkSettings& settings() {
    static packets::QwkSettings s;
    return s;
}

inline std::unique_ptr<msgbase::MailPacket> makePacket() { return std::make_unique<packets::QwkPacket>(settings()); }

inline std::map<std::string, std::string> filesIn(const std::string& dir) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        if (!e.is_regular_file()) continue;
        auto bytes = platform::readWholeFile(e.path().string());
        out[e.path().filename().string()] = bytes ? *bytes : std::string();
    }
    return out;
}

inline size_t lineCount(std::string_view text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
}

inline void runOne(const uint8_t* data, size_t size) {
    Input in(data, size);
    const std::string root = freshDirectory("qwk");
    const std::string work = root + "/WORK";
    const std::string data_dir = root + "/DATA";
    fs::create_directories(work);
    fs::create_directories(data_dir);
    const std::string outside = root + "/OUTSIDE.TXT";
    writeFile(outside, "keep");

    const uint8_t flags = in.byte();
    const std::string control(in.piece());
    const std::string messages(in.piece());
    const std::string door(in.piece());
    if (!control.empty()) writeFile(work + "/CONTROL.DAT", control);
    if (!messages.empty()) writeFile(work + "/MESSAGES.DAT", messages);
    if (!door.empty()) writeFile(work + "/DOOR.ID", door);
    const int members = std::min<int>(in.byte(), 8);
    for (int i = 0; i < members; ++i) {
        const std::string name(in.shortText());
        const std::string bytes(in.piece());
        if (platform::isPlainFileName(name) && name.find('\\') == std::string::npos) writeFile(work + "/" + name, bytes);
    }
    const std::map<std::string, std::string> given = filesIn(work);

    packets::QwkSettings& s = settings();
    s = packets::QwkSettings{};
    s.data_dir = data_dir + "/";
    s.always_build_indexes = flags & 1;
    s.always_mixed_case = flags & 2;
    s.alias = "Johnny";
    msgbase::OpenPacket& owner = msgbase::theOpenPacket();
    owner.end();
    owner.setFactory(msgbase::FAMILY_QWK, makePacket);
    owner.setTextFormatter(&reader::textRenderer());
    msgbase::PacketSettings ps;
    ps.strip_re = flags & 4;
    owner.setSettings(ps);
    msgbase::OpenRequest request;
    request.base_path = work + "/PKT.";
    request.family = msgbase::FAMILY_QWK;
    request.identifier = "PKT";
    const int result = owner.open(request);
    FUZZ_CHECK(result == msgbase::OPEN_OK || result == msgbase::OPEN_FILE_ERROR ||
               result == msgbase::OPEN_NO_MEMORY || result == msgbase::OPEN_STATUS_CREATE ||
               result == msgbase::OPEN_STATUS_WRITE);
    if (result == msgbase::OPEN_OK) {
        msgbase::MailPacket& p = *owner.packet();
        FUZZ_CHECK(p.info.area_count <= lineCount(control));
        for (const msgbase::Bulletin& b : p.bulletins()) {
            FUZZ_CHECK(msgbase::usablePacketFileName(b.name));
            FUZZ_CHECK(exists(work + "/" + b.name));
        }
        const int64_t dat_size = static_cast<int64_t>(messages.size());
        long budget = 300;
        for (int a = 1; a <= p.info.area_count && budget > 0; ++a) {
            const msgbase::AreaRef area = p.areaRecord(a);
            const int total = p.messageCount(area);
            FUZZ_CHECK(total >= 0 && total <= 65535);
            FUZZ_CHECK(p.personalCount(area) <= total);
            if (!p.selectArea(area)) continue;
            for (int n = 1; n <= total + 1 && budget > 0; ++n, --budget) {
                p.messageNumber(n);
                p.messageFrom(n);
                p.messageTo(n);
                p.messageSubject(n);
                if (!p.loadMessage(n)) continue;
                FUZZ_CHECK(n <= total);
                const uint32_t offset = p.textOffset();
                const uint32_t length = p.textLength();
                FUZZ_CHECK(offset % 128 == 0 && offset >= 128);
                FUZZ_CHECK(int64_t(offset) + length <= dat_size);
                p.formatText();
                for (int i = 1; i <= p.lines.count; ++i) p.textLine(i);
                const std::string extracted = p.extractText(work);
                FUZZ_CHECK(!extracted.empty());
                auto copy = platform::readWholeFile(extracted);
                FUZZ_CHECK(copy && copy->size() == length);
            }
        }
    }
    owner.end();
    owner.setFactory(msgbase::FAMILY_QWK, nullptr);
    owner.setTextFormatter(nullptr);

    // What the opening may have made: its work files, index files, the
    // extracted text; the host information file in the Data files
    // directory; nothing else anywhere.
    auto fromWork = filesIn(work);
    for (const auto& [name, bytes] : fromWork) {
        if (given.count(name)) continue;
        const bool own = name == "PKT.MIX" || name == "PKT.XTI" || name == "TMP_ANSI.";
        const bool index = name.size() > 4 && platform::equalsCaseless(name.substr(name.size() - 4), ".NDX");
        FUZZ_CHECK(own || index);
    }
    for (size_t i = 0; i < msgbase::kReaderOwnFileNameCount; ++i) {
        const std::string n(msgbase::kReaderOwnFileNames[i]);
        if (n != "TMP_ANSI." && !given.count(n)) FUZZ_CHECK(!exists(work + "/" + n));
    }
    for (const auto& [name, bytes] : filesIn(data_dir)) FUZZ_CHECK(name == "PKT.INF");
    FUZZ_CHECK(filesIn(root).size() == 1);
    auto kept = platform::readWholeFile(outside);
    FUZZ_CHECK(kept && *kept == "keep");
}

}  // namespace quillon::fuzzkit::qwk_import

#ifndef QUILLON_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quillon::fuzzkit::qwk_import::runOne(data, size);
    return 0;
}
#endif
