// libFuzzer target: the packet database "PACKETS.INF". It is read record
// by record, searched by name, used by the packet list scan of a packet
// directory (kept-unpacked packets listed from their records, records
// synchronised with the files found), its rows drawn on the headless
// screen, and its marked records removed.
//
// Input: byte 0 flags (bit 0 list directories, bits 1-2 sort order),
// three names with a length byte each (files made in the packet directory
// when they are plain names; the first is also searched for), three size
// bytes for those files, the rest the database.
//
// Checks: only whole records count; a search finds the first record of
// that name, or none; listed entries refer to records that exist; the
// screen keeps its size; removing marked records leaves exactly the others,
// in order, and a file of whole records.

#include <cstring>
#include <vector>

#include "fuzz_harness.h"
#include "packets/packet_list.h"
#include "packets/packet_scan.h"
#include "packets/packets_inf.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/headless_console.h"
#include "ui/screen.h"

namespace quillon::fuzzkit::packets_inf {

using packets::PacketRecord;

inline void runOne(const uint8_t* data, size_t size) {
    Input in(data, size);
    const uint8_t flags = in.byte();
    std::string names[3];
    for (std::string& n : names) n = std::string(in.shortText());
    uint8_t sizes[3];
    for (uint8_t& s : sizes) s = in.byte();
    const std::string_view database = in.rest();

    const std::string data_dir = freshDirectory("pinf-data");
    const std::string packet_dir = freshDirectory("pinf-packets");
    const std::string unpacked_dir = freshDirectory("pinf-unpacked");
    writeFile(packets::packetsInfPath(data_dir), database);
    for (int i = 0; i < 3; ++i)
        if (platform::isPlainFileName(names[i]) && names[i].size() <= 40 && names[i].find('\0') == std::string::npos)
            writeFile(packet_dir + "/" + names[i], std::string(sizes[i] * 7u, 'P'));

    packets::PacketsInf inf;
    FUZZ_CHECK(inf.openExisting(data_dir));
    const int count = inf.recordCount();
    FUZZ_CHECK(static_cast<size_t>(count) == database.size() / 128);
    const std::vector<PacketRecord> all = inf.readAll();
    FUZZ_CHECK(all.size() == static_cast<size_t>(count));
    if (count > 0) FUZZ_CHECK(std::memcmp(all.data(), database.data(), all.size() * 128) == 0);
    FUZZ_CHECK(!inf.read(0) && !inf.read(count + 1));

    const int found = inf.find(names[0]);
    FUZZ_CHECK(found >= 0 && found <= count);
    for (int k = 1; k <= (found ? found - 1 : count); ++k)
        FUZZ_CHECK(!platform::equalsCaseless(packets::recordFileName(all[k - 1]), names[0]));
    if (found) FUZZ_CHECK(platform::equalsCaseless(packets::recordFileName(all[found - 1]), names[0]));

    // The packet list over the packet directory, with this database.
    platform::installHeadless();
    ui::resetScreenState();
    ui::screen().idle_enabled = false;
    packets::ScanSettings settings;
    settings.browse_dir = packets::browsePath(packet_dir);
    settings.packet_dir = settings.browse_dir;
    settings.unpacked_dir = packets::browsePath(unpacked_dir);
    settings.masks = "*.*";
    settings.show_directories = (flags & 1) != 0;
    settings.sort = static_cast<uint8_t>((flags >> 1) & 3);
    const std::vector<packets::PacketEntry> entries = packets::scanPacketDirectory(settings, &inf);
    FUZZ_CHECK(entries.size() <= static_cast<size_t>(packets::kMaxPacketListEntries));
    const int synced = inf.recordCount();
    packets::drawPacketListFrame();
    int row = 5;
    for (const packets::PacketEntry& e : entries) {
        FUZZ_CHECK(e.record == packets::kKeptUnpackedEntry || (e.record >= 0 && e.record <= synced));
        packets::drawPacketListRow(row, e, packet_dir);
        if (++row > 20) row = 5;
    }
    const platform::VideoMemory& v = platform::video();
    FUZZ_CHECK(v.width == 80 && v.height == 25 && v.cells.size() == 80u * 25u);

    // Removing the marked records keeps the others in order.
    const std::vector<PacketRecord> before = inf.readAll();
    std::vector<PacketRecord> expected;
    for (const PacketRecord& r : before)
        if (r.file_name[0] != 0) expected.push_back(r);
    const int removed = inf.removeMarkedRecords();
    FUZZ_CHECK(static_cast<size_t>(removed) == before.size() - expected.size());
    const std::vector<PacketRecord> after = inf.readAll();
    FUZZ_CHECK(after.size() == expected.size());
    if (!after.empty()) FUZZ_CHECK(std::memcmp(after.data(), expected.data(), after.size() * 128) == 0);
    inf.close();
    FUZZ_CHECK(platform::fileSize(packets::packetsInfPath(data_dir)) == static_cast<int64_t>(after.size()) * 128);
}

}  // namespace quillon::fuzzkit::packets_inf

#ifndef QUILLON_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quillon::fuzzkit::packets_inf::runOne(data, size);
    return 0;
}
#endif
