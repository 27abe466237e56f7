// libFuzzer target: the Blue Wave offline configuration files ".OLC" and
// ".PDQ" as another program may have left them in an old reply packet
// (any bytes: cut short, overlong lines, unknown keys, names of no area),
// loaded into a change list and saved again.
//
// Input: byte 0 the area file's version (bit 7: an ".OLC" is there), byte 1
// the number of areas (at most 64; the odd ones scanned), then the ".OLC"
// and the ".PDQ" as pieces of a 16-bit length each.
//
// Checks: the change list keeps its length; the record file read from a
// text holds the record alone; the text written has CR LF line ends and
// reads back into the same areas to be scanned; saving what was read back
// gives the same text again; no file outside the two work directories is
// touched.

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_harness.h"
#include "msgbase/area_changes.h"
#include "msgbase/bluewave_offline.h"
#include "msgbase/bluewave_packet.h"
#include "msgbase/open_packet.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"

namespace quillon::fuzzkit::offline_config {

using namespace msgbase;

constexpr char kId[] = "FUZZOLC";

inline std::string fileText(const std::string& path) {
    auto bytes = platform::readWholeFile(path);
    return bytes ? *bytes : std::string();
}

// The areas the list asks to be scanned, one character per area.
inline std::string scannedAfter(MailPacket& p, AreaChanges& c) {
    std::string s;
    for (int a = 1; a <= p.info.area_count; ++a) {
        const uint8_t v = c.get(a);
        s += (v == AREA_ADD || (v == AREA_UNCHANGED && p.areaIsScanned(a))) ? 'S' : '.';
    }
    return s;
}

inline void runOne(const uint8_t* data, size_t size) {
    Input in(data, size);
    const uint8_t version_byte = in.byte();
    const int areas = in.byte() % 65;
    const std::string top = freshDirectory("offline");
    const std::string work = top + "/WORK/";
    const std::string replies = top + "/REPLY/";
    std::filesystem::create_directories(work);
    std::filesystem::create_directories(replies);

    AreaFileHeader h{};
    h.version = version_byte & 0x7F;
    std::string inf(reinterpret_cast<const char*>(&h), sizeof h);
    for (int a = 1; a <= areas; ++a) {
        AreaRecord r{};
        setFieldText(r.area_number, std::to_string(a));
        setFieldText(r.area_tag, "AREA" + std::to_string(a));
        r.area_flags = (a % 2) ? AF_SCANNED : 0;
        inf.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
    writeFile(work + kId + ".INF", inf);
    for (const char* ext : {".FTI", ".DAT", ".MIX"}) writeFile(work + kId + ext, "");
    const std::string outside = top + "/outside.txt";
    writeFile(outside, "keep");

    const std::string olc = replies + kId + ".OLC";
    const std::string pdq = replies + kId + ".PDQ";
    const std::string_view olc_bytes = in.piece();
    if (version_byte & 0x80) writeFile(olc, olc_bytes);
    writeFile(pdq, in.piece());

    PacketSettings settings;
    settings.reply_work_dir = replies;
    settings.work_dir = work;
    OpenPacket& owner = theOpenPacket();
    owner.end();
    owner.setSettings(settings);
    FUZZ_CHECK(owner.open(OpenRequest{work + kId + ".", FAMILY_BLUEWAVE, kId, 0, false}) == OPEN_OK);
    MailPacket& p = *owner.packet();
    FUZZ_CHECK(p.info.area_count == areas);

    AreaChanges changes;
    FUZZ_CHECK(changes.create(work + AreaChanges::kFileName, areas));
    p.loadOfflineConfig(changes);
    FUZZ_CHECK(fileText(work + AreaChanges::kFileName).size() == size_t(areas));
    if (version_byte & 0x80) FUZZ_CHECK(fileText(pdq).size() == sizeof(OfflineConfigRecord));

    // Written, read back, written again: the same areas, the same text.
    p.saveOfflineConfig(changes);
    const std::string first = fileText(olc);
    FUZZ_CHECK(first.size() >= 2 && first.compare(first.size() - 2, 2, "\r\n") == 0);
    for (size_t at = first.find('\n'); at != std::string::npos; at = first.find('\n', at + 1))
        FUZZ_CHECK(at > 0 && first[at - 1] == '\r');
    const bool sent = p.offline_config_changed;
    const std::string wanted = scannedAfter(p, changes);

    FUZZ_CHECK(changes.create(work + AreaChanges::kFileName, areas));
    p.loadOfflineConfig(changes);
    FUZZ_CHECK(p.offline_config_changed == sent);
    if (sent) FUZZ_CHECK(scannedAfter(p, changes) == wanted);
    p.saveOfflineConfig(changes);
    const std::string second = fileText(olc);
    FUZZ_CHECK(changes.create(work + AreaChanges::kFileName, areas));
    p.loadOfflineConfig(changes);
    p.saveOfflineConfig(changes);
    FUZZ_CHECK(fileText(olc) == second);
    if (h.version >= 3) FUZZ_CHECK(!exists(pdq));

    FUZZ_CHECK(fileText(outside) == "keep");
    changes.close();
    owner.end();
}

}  // namespace quillon::fuzzkit::offline_config

#ifndef QUILLON_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quillon::fuzzkit::offline_config::runOne(data, size);
    return 0;
}
#endif
