/*
 * Builds the packet list for a browse directory from two sources: the files on disk, and the
 * kept-unpacked packets known from their records in the packet database. scanPacketDirectory
 * collects the entries, sorts them, and then ties them to their records with
 * synchronisePacketsInf. That last step deletes records that match no entry, so it runs only when
 * the browse directory is the configured packet directory; run on another directory it would drop
 * the records of packets that are merely elsewhere.
 */
#include "packets/packet_scan.h"

#include <algorithm>

#include "frame/config_record.h"
#include "packets/packet_mask.h"
#include "packets/packets_inf.h"
#include "packets/unpacked_index.h"
#include "packets/work_dirs.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"

namespace quillon::packets {

namespace {

int compareCaseless(const std::string& a, const std::string& b) {
    const std::string ua = platform::upperAscii(a), ub = platform::upperAscii(b);
    return ua < ub ? -1 : (ua > ub ? 1 : 0);
}

PacketEntry entryFor(const std::string& file_name, int64_t time, uint32_t size) {
    PacketEntry e;
    e.file_name = file_name;
    if (file_name == "..") {
        e.name = file_name;  // listed with an empty extension
    } else {
        splitFileName(file_name, e.name, e.extension);
    }
    e.time = time;
    e.size = size;
    return e;
}

// These entries follow the ones from disk and share their limit, so a list already full takes
// none. A record counts only while the unpacked index still holds its stored number; otherwise it
// gets no entry here, and synchronisePacketsInf removes it unless a listed file matches it.
void addKeptUnpackedEntries(const ScanSettings& settings, PacketsInf& inf,
                            std::vector<PacketEntry>& entries) {
    const int count = inf.recordCount();
    for (int k = 1; k <= count && entries.size() < static_cast<size_t>(kMaxPacketListEntries); ++k) {
        auto record = inf.read(k);
        if (!record) break;
        if (record->kept_unpacked == 0 || record->file_name[0] == 0) continue;
        auto index = readUnpackedIndex(settings.unpacked_dir, recordIdentifier(*record));
        if (!index || !indexHasStoredNumber(*index, record->stored_number)) continue;
        PacketEntry e = entryFor(recordFileName(*record), record->file_time, record->file_size);
        // A marker in place of a record number; synchronisePacketsInf puts the real number in once
        // it has matched the record.
        e.record = kKeptUnpackedEntry;
        e.kept_unpacked = true;
        e.data = *record;
        entries.push_back(std::move(e));
    }
}

}  // namespace

ScanSettings scanSettingsFromConfig(const std::string& browse_dir) {
    const frame::ConfigRecord& cfg = frame::config();
    ScanSettings s;
    s.browse_dir = browse_dir;
    s.packet_dir = fieldText(cfg.packet_dir);
    s.unpacked_dir = fieldText(cfg.unpacked_dir);
    s.masks = fieldText(cfg.packet_masks);
    s.show_directories = (cfg.packet_flags & frame::PF_SHOW_DIRECTORIES) != 0;
    s.sort = cfg.packet_sort;
    return s;
}

// Gives a directory one spelling with exactly one slash at the end, which sameDirectory needs to
// compare text: "/mail//" is stripped to "/mail" and becomes "/mail/". The size test leaves the
// root "/" whole.
std::string browsePath(const std::string& dir) {
    std::string p = absolutePath(platform::normalizePath(dir));
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    if (p.empty() || p.back() != '/') p += '/';
    return p;
}

bool sameDirectory(const std::string& a, const std::string& b) {
    return platform::equalsCaseless(browsePath(a), browsePath(b));
}

// The closing slash is dropped first so that rfind meets the one before the last name: "/mail/in/"
// becomes "/mail/in" and gives "/mail/". The root is its own parent.
std::string parentDirectory(const std::string& dir) {
    std::string p = browsePath(dir);
    if (p == "/") return p;
    p.pop_back();
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? std::string("/") : p.substr(0, slash + 1);
}

std::vector<PacketEntry> collectPacketEntries(const ScanSettings& settings, PacketsInf* inf) {
    std::vector<PacketEntry> entries;
    const std::string dir = browsePath(settings.browse_dir);
    const unsigned attributes = settings.show_directories ? platform::FA_DIREC : 0;
    // A directory that does not exist adds no files, but kept-unpacked packets can still be listed
    // below.
    if (platform::isDirectory(dir)) {
        if (settings.show_directories && dir != "/") {
            const auto t = platform::fileTime(dir + "..");
            entries.push_back(entryFor("..", t.value_or(0), kDirectorySize));
        }
        for (const platform::DirEntry& f : platform::findFiles(dir, "*.*", attributes)) {
            if (entries.size() >= static_cast<size_t>(kMaxPacketListEntries)) break;
            // Directories are taken before the mask test, so the packet masks never hide them.
            if (f.isDirectory()) {
                entries.push_back(entryFor(f.name, f.mtime, kDirectorySize));
                continue;
            }
            if (!isListedPacketFile(settings.masks, f.name)) continue;
            // The size is cut to 32 bits, the width of file_size in the packet record it is later
            // compared with.
            entries.push_back(entryFor(f.name, f.mtime, static_cast<uint32_t>(f.size)));
        }
    }
    if (inf != nullptr && inf->isOpen()) addKeptUnpackedEntries(settings, *inf, entries);
    return entries;
}

// Files come before directories whatever the order asked for. Equal names or extensions, and any
// sort value other than Name and Ext, fall through to the time, newest first; the stable sort
// leaves entries with equal times as they were collected.
void sortPacketEntries(std::vector<PacketEntry>& entries, uint8_t sort) {
    if (entries.size() < 2) return;
    const auto order = static_cast<PacketSort>(sort);
    std::stable_sort(entries.begin(), entries.end(), [order](const PacketEntry& a, const PacketEntry& b) {
        if (a.isDirectory() != b.isDirectory()) return !a.isDirectory();
        int c = 0;
        if (order == PacketSort::Name)
            c = compareCaseless(a.name, b.name);
        else if (order == PacketSort::Ext)
            c = compareCaseless(a.extension, b.extension);
        if (c != 0) return c < 0;
        return a.time > b.time;
    });
}

void synchronisePacketsInf(std::vector<PacketEntry>& entries, PacketsInf& inf) {
    if (!inf.isOpen()) return;
    // Each pass either removes at least one record or ends the loop; the
    // bound only matters for a file that refuses to shrink.
    for (int pass = inf.recordCount() + 1; pass > 0; --pass) {
        // Every pass starts afresh, because removing records can change the numbers of those that
        // remain. A kept-unpacked entry holds on to its data, which came from its record when it
        // was collected.
        for (PacketEntry& e : entries) {
            e.record = e.kept_unpacked ? kKeptUnpackedEntry : 0;
            if (!e.kept_unpacked) e.data = PacketRecord{};
        }
        const int count = inf.recordCount();
        bool marked = false;
        for (int k = 1; k <= count; ++k) {
            auto record = inf.read(k);
            if (!record) break;
            // A record already marked as being deleted matches nothing, but it still has to
            // trigger the removal after the loop.
            if (record->file_name[0] == 0) {
                marked = true;
                continue;
            }
            const std::string name = recordFileName(*record);
            auto it = std::find_if(entries.begin(), entries.end(), [&](const PacketEntry& e) {
                return !e.isDirectory() && platform::equalsCaseless(e.file_name, name);
            });
            // The name alone is not enough: with 1200 bytes on record and 1500 on disk, the file
            // is another packet under the same name, and the old description and read percentage
            // must not pass to it.
            if (it != entries.end() && it->size == record->file_size) {
                // An entry still at 0 came from disk, so the packet exists as a file and the
                // kept-unpacked flag is out of date. It is cleared before the record is copied
                // into the entry, so both agree.
                if (record->kept_unpacked != 0 && it->record == 0) {
                    record->kept_unpacked = 0;
                    inf.write(k, *record);
                }
                it->record = k;
                it->data = *record;
            } else {
                // Only marked here and removed together after the loop, so that k and count stay
                // valid while records are being read.
                record->file_name[0] = 0;
                inf.write(k, *record);
                marked = true;
            }
        }
        // With nothing marked, the numbers given out in this pass are final; after a removal
        // another pass assigns them again.
        if (!marked || inf.removeMarkedRecords() == 0) return;
    }
}

std::vector<PacketEntry> scanPacketDirectory(const ScanSettings& settings, PacketsInf* inf) {
    std::vector<PacketEntry> entries = collectPacketEntries(settings, inf);
    sortPacketEntries(entries, settings.sort);
    if (inf != nullptr && inf->isOpen() && sameDirectory(settings.browse_dir, settings.packet_dir))
        synchronisePacketsInf(entries, *inf);
    return entries;
}

}  // namespace quillon::packets
