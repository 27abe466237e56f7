/*
 * Prepares what packet list tests find on disk: a language file, a tree of scratch directories
 * with the configuration pointing at it, and binary record files. Constructing the home changes
 * the shared configuration record and the time zone of the process; its methods then put files
 * into the directories. The record builders make the values that writeRecords() and writeIndex()
 * store as plain memory images, and utcSeconds() gives times that suit addFile(). The constructor
 * does not load the language file, so a test calls loadPacketListLanguage() separately.
 */
#include "support/packet_list_fixture.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include "frame/config_record.h"
#include "frame/language_file.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"

namespace quillon::testing {

namespace fs = std::filesystem;

void loadPacketListLanguage() {
    std::string text;
    for (int k = 0; k < 275; ++k) {
        // Strings without a case keep their number, so string 40 reads "S40" and a text taken from
        // the wrong place can be recognised.
        std::string s = "S" + std::to_string(k);
        switch (k) {
            case 8: s = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec"; break;
            case 9: s = kListTitle; break;
            case 10: s = kListHeader; break;
            case 29: s = "Delete packet"; break;
            case 30: s = "~Packet:"; break;
            case 31: s = "~Reply packet:"; break;
            case 32: s = "Press any key"; break;
            case 33: s = "The Work path is used by another copy!"; break;
            case 34: s = "The Reply work path is used by another copy!"; break;
            case 35: s = "A packet was left open."; break;
            case 36: s = "Open it again? (Y/n)"; break;
            case 37: s = "yn"; break;
            case 38: s = "No packets found"; break;
            default: break;
        }
        text += s + "\n";
    }
    TempDir tmp;
    const fs::path file = tmp / "LANGUAGE.DAT";
    writeFile(file, text);
    if (frame::loadLanguageFile(file.string()) != frame::LanguageLoad::Loaded)
        throw std::runtime_error("test language file not loaded");
}

// tmp_ is constructed before this body runs although it is declared last. The public paths are
// therefore assigned here; member initializers for them would run before tmp_ exists.
PacketListHome::PacketListHome() {
    setenv("TZ", "UTC", 1);
    // The C library takes up the new TZ value here, for the local time conversions that follow.
    tzset();
    data = tmp_ / "DATA";
    packets = tmp_ / "PACKETS";
    replies = tmp_ / "REPLIES";
    work = tmp_ / "WORK";
    reply_work = tmp_ / "REPWORK";
    unpacked = tmp_ / "UNPACKED";
    old_packets = tmp_ / "OLD";
    for (const auto* d : {&data, &packets, &replies, &work, &reply_work, &unpacked, &old_packets})
        fs::create_directories(*d);
    frame::ConfigRecord& cfg = frame::config();
    // The defaults go in first, so that the paths and packet settings below have the last word.
    frame::setConfigDefaults(cfg);
    setFieldText(cfg.data_dir, data.string() + "/");
    setFieldText(cfg.packet_dir, packets.string() + "/");
    setFieldText(cfg.reply_packet_dir, replies.string() + "/");
    setFieldText(cfg.work_dir, work.string() + "/");
    setFieldText(cfg.reply_work_dir, reply_work.string());
    setFieldText(cfg.unpacked_dir, unpacked.string() + "/");
    setFieldText(cfg.old_packet_dir, old_packets.string() + "/");
    cfg.packet_sort = 1;
    cfg.packet_flags = 0;
}

fs::path PacketListHome::addFile(const fs::path& dir, const std::string& name, size_t size, int64_t seconds) {
    const fs::path p = dir / name;
    writeFile(p, std::string(size, 'x'));
    // The time is set after the write, because writing stamps the file with the current time.
    platform::setFileTime(p.string(), seconds);
    return p;
}

void PacketListHome::writeRecords(const std::vector<packets::PacketRecord>& records) {
    std::string bytes(records.size() * sizeof(packets::PacketRecord), '\0');
    // An empty list gives an empty file. The copy is skipped then, since data() of an empty vector
    // may be null and memcpy must not be given that.
    if (!records.empty()) std::memcpy(bytes.data(), records.data(), bytes.size());
    writeFile(data / "PACKETS.INF", bytes);
}

std::vector<packets::PacketRecord> PacketListHome::readRecords() const {
    const std::string bytes = readFile(data / "PACKETS.INF");
    // The division drops an incomplete record at the end: a file of two records and 5 more bytes
    // gives 2.
    std::vector<packets::PacketRecord> records(bytes.size() / sizeof(packets::PacketRecord));
    if (!records.empty()) std::memcpy(records.data(), bytes.data(), records.size() * sizeof(packets::PacketRecord));
    return records;
}

void PacketListHome::writeIndex(const std::string& identifier,
                            const std::vector<packets::UnpackedIndexRecord>& records) {
    std::string bytes(records.size() * sizeof(packets::UnpackedIndexRecord), '\0');
    if (!records.empty()) std::memcpy(bytes.data(), records.data(), bytes.size());
    writeFile(unpacked / (identifier + ".___"), bytes);
}

packets::PacketRecord packetRecord(const std::string& file_name, uint32_t size, uint8_t family,
                                   const std::string& identifier, uint16_t messages, uint16_t personal,
                                   uint8_t percent, const std::string& description) {
    packets::PacketRecord r{};
    setFieldText(r.file_name, file_name);
    r.file_size = size;
    r.family = family;
    setFieldText(r.identifier, identifier);
    r.message_count = messages;
    r.personal_count = personal;
    r.read_percent = percent;
    setFieldText(r.description, description);
    return r;
}

packets::UnpackedIndexRecord indexRecord(const std::string& logical, const std::string& stored,
                                         uint16_t number) {
    packets::UnpackedIndexRecord r{};
    setFieldText(r.logical_name, logical);
    setFieldText(r.stored_name, stored);
    r.stored_number = number;
    return r;
}

// A tm counts years from 1900 and months from 0, and timegm() reads it as UTC whatever TZ says.
// For 1970, 1, 2, 0, 0 the fields are year 70, month 0, day 2, and the result is 86400.
int64_t utcSeconds(int year, int month, int day, int hour, int minute) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    return static_cast<int64_t>(timegm(&tm));
}

}  // namespace quillon::testing
