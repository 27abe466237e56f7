/*
 * Treats the database as a flat array of fixed-size records, addressed by numbers from 1. The
 * record count is worked out from the file size at each call, so an append or a removal shows at
 * once. Every access seeks to its record first, because all methods share one open file and its
 * position. A closed file counts as holding no records, so reads and searches on it find nothing.
 */
#include "packets/packets_inf.h"

#include <cstring>

#include "platform/fixed_text.h"

namespace quillon::packets {

std::string packetsInfPath(const std::string& data_dir) {
    return platform::joinPath(platform::normalizePath(data_dir), kPacketsInfName);
}

std::string recordFileName(const PacketRecord& record) { return fieldText(record.file_name); }
std::string recordIdentifier(const PacketRecord& record) { return fieldText(record.identifier); }

bool PacketsInf::open(const std::string& data_dir) {
    file_.close();
    const std::string path = packetsInfPath(data_dir);
    if (file_.open(path, platform::OpenMode::ReadWrite)) return true;
    // Going on to Create would empty an existing database that merely could not be opened.
    if (platform::pathExists(path)) return false;  // there, but not usable
    return file_.open(path, platform::OpenMode::Create);
}

bool PacketsInf::openExisting(const std::string& data_dir) {
    file_.close();
    return file_.open(packetsInfPath(data_dir), platform::OpenMode::ReadWrite);
}

int PacketsInf::recordCount() const {
    if (!file_.isOpen()) return 0;
    const int64_t size = file_.size();
    if (size <= 0) return 0;
    // Integer division leaves out a torn tail: 300 bytes give 2 records, and the next append goes
    // to offset 256.
    return static_cast<int>(size / kPacketRecordSize);
}

std::optional<PacketRecord> PacketsInf::read(int k) {
    if (k < 1 || k > recordCount()) return std::nullopt;
    PacketRecord record;
    if (!file_.seek(static_cast<int64_t>(k - 1) * kPacketRecordSize)) return std::nullopt;
    if (file_.read(&record, sizeof record) != sizeof record) return std::nullopt;
    return record;
}

bool PacketsInf::write(int k, const PacketRecord& record) {
    if (k < 1 || k > recordCount() + 1) return false;
    if (!file_.seek(static_cast<int64_t>(k - 1) * kPacketRecordSize)) return false;
    return file_.write(&record, sizeof record);
}

std::vector<PacketRecord> PacketsInf::readAll() {
    std::vector<PacketRecord> all;
    const int count = recordCount();
    all.reserve(static_cast<size_t>(count));
    for (int k = 1; k <= count; ++k) {
        auto r = read(k);
        if (!r) break;
        all.push_back(*r);
    }
    return all;
}

int PacketsInf::find(const std::string& file_name) {
    const int count = recordCount();
    for (int k = 1; k <= count; ++k) {
        auto r = read(k);
        if (!r) break;
        if (platform::equalsCaseless(recordFileName(*r), file_name)) return k;
    }
    return 0;
}

int PacketsInf::removeMarkedRecords() {
    if (!file_.isOpen()) return 0;
    const int count = recordCount();
    int kept = 0;
    int removed = 0;
    for (int k = 1; k <= count; ++k) {
        auto r = read(k);
        if (!r) break;
        if (r->file_name[0] == 0) {
            ++removed;
            continue;
        }
        ++kept;
        // kept never passes k, so a record only moves into a slot already read. With record 2 of 3
        // marked, record 3 goes to slot 2 and the file is cut to 256 bytes. A failed write returns
        // before that cut.
        if (kept != k && !write(kept, *r)) return removed;
    }
    const int64_t wanted = static_cast<int64_t>(kept) * kPacketRecordSize;
    if (file_.size() != wanted) file_.truncate(wanted);
    return removed;
}

}  // namespace quillon::packets
