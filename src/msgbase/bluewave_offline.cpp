/*
 * Turns an offline configuration into change marks and back, by way of two files: a text file, and
 * a binary record followed by area tags. Loading prefers the text and then writes its record to
 * the binary file, so that the calls that read or alter the record find the same settings. Both
 * forms list the areas to scan, not the changes; so when area changes are on, loading first marks
 * every scanned area as dropped and then corrects the mark of each named one. Saving works out
 * that list again from the marks and the packet.
 */
#include "msgbase/bluewave_offline.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "msgbase/bluewave_packet.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "platform/fixed_text.h"

namespace quillon::msgbase {

namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view trimmed(std::string_view s) {
    const size_t a = s.find_first_not_of(kBlanks);
    if (a == std::string_view::npos) return {};
    const size_t b = s.find_last_not_of(kBlanks);
    return s.substr(a, b - a + 1);
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool startsNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && equalsNoCase(s.substr(0, prefix.size()), prefix);
}

bool yesValue(std::string_view v) { return equalsNoCase(v, "YES") || equalsNoCase(v, "ON") || equalsNoCase(v, "TRUE"); }

std::string cut(std::string_view s, size_t n) { return std::string(s.substr(0, std::min(s.size(), n))); }

std::string replyWorkFile(const char* extension) {
    const OpenPacket& owner = theOpenPacket();
    const std::string& dir = owner.settings().reply_work_dir;
    if (dir.empty() || owner.identifier().empty()) return "";
    return platform::caselessPath(dir, owner.identifier() + extension);
}

// Area tag -> the first area carrying it, made in one pass so that a
// configuration naming every area costs no search per name.
class TagLookup {
public:
    explicit TagLookup(MailPacket& packet) {
        // Counting down lets the lowest number win: with one tag on areas 3 and 7, 7 is stored
        // first and 3 overwrites it.
        for (int a = packet.info.area_count; a >= 1; --a) areas_[fieldText(packet.areaRecord(a).area_tag)] = a;
    }
    int find(const std::string& tag) const {
        auto it = areas_.find(tag);
        return it == areas_.end() ? 0 : it->second;
    }

private:
    std::unordered_map<std::string, int> areas_;
};

// An area the configuration names is scanned from now on: unchanged when
// the board scans it already, added otherwise.
void markNamedArea(MailPacket& packet, AreaChanges& changes, int area) {
    // Unchanged is written too, since it must replace a drop mark: after dropEveryScannedArea a
    // scanned area goes from AREA_DROP to AREA_UNCHANGED when named, and an unscanned one from
    // AREA_UNCHANGED to AREA_ADD.
    if (area > 0) changes.set(area, packet.areaIsScanned(area) ? AREA_UNCHANGED : AREA_ADD);
}

// Every scanned area dropped, the others unchanged: what a configuration
// that sends area changes starts from before it names the areas to keep.
void dropEveryScannedArea(MailPacket& packet, AreaChanges& changes) {
    changes.rewrite([&](int area) { return packet.areaIsScanned(area) ? AREA_DROP : AREA_UNCHANGED; });
}

// Fails on a file shorter than one record. On success the position is just past the record, where
// the area tags begin; loadBlueWaveOfflineConfig reads on from there.
bool readRecord(platform::DosFile& file, OfflineConfigRecord& record) {
    return file.seek(0) && file.read(&record, sizeof record) == sizeof record;
}

// Lines of a text file of up to kOfflineLineLength characters; a longer
// line comes in pieces. The line end (LF, or CR LF) is not part of it.
class LineReader {
public:
    explicit LineReader(platform::DosFile& file) : file_(file) {}
    bool next(std::string& line) {
        line.clear();
        for (;;) {
            if (pos_ == count_) {
                count_ = file_.read(buffer_, sizeof buffer_);
                pos_ = 0;
                // At the end of the file a last line without LF is still handed out; the call
                // after it returns false.
                if (count_ == 0) return !line.empty();
            }
            const char c = buffer_[pos_++];
            if (c == '\n') {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                return true;
            }
            line += c;
            // Returns before a following line end is read, so a line of exactly this length is
            // followed by an empty one, which readOfflineConfigText passes over.
            if (line.size() == kOfflineLineLength) return true;
        }
    }

private:
    platform::DosFile& file_;
    char buffer_[4096];
    size_t pos_ = 0;
    size_t count_ = 0;
};

// Applies one key and its value. The three counters belong to the caller and name the next free
// slot; entries past the limit are dropped, as are unknown keys. Flags are only set here, so a
// later OFF does not clear an earlier ON.
void applyKey(OfflineConfigRead& out, std::string_view key, std::string_view value, MailPacket& packet,
              AreaChanges& changes, int& filters, int& keywords, int& macros) {
    OfflineConfigRecord& r = out.record;
    const auto flagIf = [&](bool on, uint16_t flag) {
        if (on) r.door_flags |= flag;
    };
    if (equalsNoCase(key, "FILTER")) {
        if (filters < kOfflineWords) setFieldText(r.filters[filters++], cut(value, kOfflineWordLength));
    } else if (equalsNoCase(key, "KEYWORD")) {
        if (keywords < kOfflineWords) setFieldText(r.keywords[keywords++], cut(value, kOfflineWordLength));
    } else if (equalsNoCase(key, "MACRO")) {
        if (macros < kOfflineMacros) {
            // The mark must be set before macros moves on: as the first macro, "Auto,Hello" sets
            // auto_macro[0] and stores "Hello" in slot 0.
            if (startsNoCase(value, "AUTO,")) {
                out.door.auto_macro[size_t(macros)] = 1;
                value.remove_prefix(5);
            }
            setFieldText(r.macros[macros++], cut(value, kOfflineMacroLength));
        }
    } else if (equalsNoCase(key, "MENUHOTKEYS")) {
        flagIf(yesValue(value), DF_MENU_HOT_KEYS);
    } else if (equalsNoCase(key, "EXPERTMENUS")) {
        flagIf(yesValue(value), DF_EXPERT_MENUS);
    } else if (equalsNoCase(key, "AREACHANGES")) {
        if (yesValue(value)) {
            r.door_flags |= DF_AREA_CHANGES;
            out.area_changes = true;
            // Overwrites every mark, so this key must stand above the area sections;
            // offlineConfigText writes it there.
            dropEveryScannedArea(packet, changes);
        }
    } else if (equalsNoCase(key, "SKIPUSERMSGS")) {
        // The flag is the reverse of the key: OFF, or any other value that is not a yes, sets it.
        flagIf(!yesValue(value), DF_OWN_MESSAGES);
    } else if (equalsNoCase(key, "EXTENDEDINFO")) {
        flagIf(yesValue(value), DF_EXTENDED_INFO);
    } else if (equalsNoCase(key, "NUMERICEXTENSIONS")) {
        flagIf(yesValue(value), DF_NUMERIC_EXTENSIONS);
    } else if (equalsNoCase(key, "NEWFILELIST")) {
        // "ANSI" is the word some writers use for the colour list.
        out.door.new_file_list_type = (yesValue(value) || equalsNoCase(value, "TEXT")) ? 1
                                      : (equalsNoCase(value, "COLOR") || equalsNoCase(value, "ANSI")) ? 2
                                                                                                     : 0;
    } else if (equalsNoCase(key, "MAXPACKETSIZE")) {
        if (!value.empty()) {
            value.remove_suffix(1);  // the unit letter
            unsigned long n = 0;
            for (char c : value) {
                if (c < '0' || c > '9') break;
                // Held to 65535 at each digit, so a long number cannot overflow: "500K" gives 500,
                // "99999K" gives 65535.
                n = std::min<unsigned long>(n * 10 + unsigned(c - '0'), 0xFFFF);
            }
            out.door.max_packet_size = uint16_t(n);
        }
    } else if (equalsNoCase(key, "DOORGRAPHICS")) {
        flagIf(yesValue(value), DF_DOOR_GRAPHICS);
    } else if (equalsNoCase(key, "PASSWORD")) {
        std::string_view type = value;
        const size_t comma = value.find(',');
        // "BOTH,abc" stores "abc" through storePassword. Without a comma the area file's password
        // is copied as it stands, because it is already in the stored form.
        if (comma != std::string_view::npos) {
            type = value.substr(0, comma);
            storePassword(r.password, std::string(value.substr(comma + 1)));
        } else {
            std::memcpy(r.password, packet.areaFileHeader().password, sizeof r.password);
        }
        r.password_type = equalsNoCase(type, "DOOR")     ? PW_DOOR
                          : equalsNoCase(type, "READER") ? PW_READER
                          : equalsNoCase(type, "BOTH")   ? PW_BOTH
                                                         : PW_NONE;
    }
}

const char* onOff(bool on) { return on ? "ON" : "OFF"; }

// The areas the configuration asks to be scanned: marked for adding, or
// scanned and not marked for dropping.
bool scannedAfterChanges(MailPacket& packet, AreaChanges& changes, int area) {
    // Turns a mark into the wanted state: AREA_ADD gives true, AREA_DROP false, and no change
    // falls back on what the board already scans.
    const uint8_t v = changes.get(area);
    return v == AREA_ADD || (v == AREA_UNCHANGED && packet.areaIsScanned(area));
}

}  // namespace

OfflineConfigRecord offlineRecordFromAreaFile(const AreaFileHeader& h) {
    OfflineConfigRecord r{};
    // Copied as raw bytes, so both structures must lay out these fields alike; macros go through
    // text and are cut to the record's length.
    std::memcpy(r.keywords, h.keywords, sizeof r.keywords);
    std::memcpy(r.filters, h.filters, sizeof r.filters);
    for (int m = 0; m < kOfflineMacros; ++m)
        setFieldText(r.macros[m], cut(fieldText(h.macros[m]), kOfflineMacroLength));
    std::memcpy(r.password, h.password, sizeof r.password);
    r.password_type = h.password_type;
    r.door_flags = h.door_flags;
    return r;
}

std::string plainPassword(const char (&stored)[21]) {
    std::string s = fieldText(stored);
    // Undoes storePassword, which adds 10 to each byte: 'A' (65) is stored as 'K' (75) and comes
    // back as 65.
    for (char& c : s) c = char(uint8_t(c) - 10);
    return s;
}

void storePassword(char (&stored)[21], const std::string& plain) {
    std::string s = cut(plain, kOfflinePasswordLength);
    for (char& c : s) c = char(uint8_t(c) + 10);
    setFieldText(stored, s);
}

std::string offlineConfigPath() { return replyWorkFile(".OLC"); }
std::string offlineRecordPath() { return replyWorkFile(".PDQ"); }

OfflineConfigRecord currentOfflineRecord(const MailPacket& packet) {
    OfflineConfigRecord r{};
    platform::DosFile file;
    const std::string path = offlineRecordPath();
    if (!path.empty() && file.open(path, platform::OpenMode::Read) && readRecord(file, r)) return r;
    return offlineRecordFromAreaFile(packet.areaFileHeader());
}

bool updateOfflineRecord(const MailPacket& packet, const std::function<void(OfflineConfigRecord&)>& change) {
    const std::string path = offlineRecordPath();
    if (path.empty()) return false;
    platform::DosFile file;
    OfflineConfigRecord r{};
    // Opened for reading and writing first, since Create would empty an existing file and lose the
    // area tags behind its record.
    if (!file.open(path, platform::OpenMode::ReadWrite)) {
        if (!file.open(path, platform::OpenMode::Create)) return false;
        r = offlineRecordFromAreaFile(packet.areaFileHeader());
    } else if (!readRecord(file, r)) {
        r = offlineRecordFromAreaFile(packet.areaFileHeader());
    }
    change(r);
    return file.seek(0) && file.write(&r, sizeof r);
}

// Writes what readOfflineConfigText reads. Empty slots are skipped, so filters in slots 1 and 3
// come back in slots 1 and 2; a macro's auto mark travels in its own line and stays with it.
std::string offlineConfigText(const OfflineConfigRecord& r, const OfflineDoorSettings& door, bool area_changes,
                              MailPacket& packet, AreaChanges& changes) {
    std::string out;
    const auto line = [&](const std::string& s) { out += s + "\r\n"; };
    const auto flag = [&](uint16_t f) { return onOff((r.door_flags & f) != 0); };
    line("[Global Mail Host Configuration]");
    line(std::string("MenuHotKeys = ") + flag(DF_MENU_HOT_KEYS));
    line(std::string("ExpertMenus = ") + flag(DF_EXPERT_MENUS));
    line(std::string("AreaChanges = ") + onOff(area_changes));
    line(std::string("SkipUserMsgs = ") + onOff((r.door_flags & DF_OWN_MESSAGES) == 0));
    line(std::string("ExtendedInfo = ") + flag(DF_EXTENDED_INFO));
    line(std::string("NumericExtensions = ") + flag(DF_NUMERIC_EXTENSIONS));
    const char* list = door.new_file_list_type == 1 ? "TEXT" : door.new_file_list_type == 2 ? "COLOR" : "NO";
    line(std::string("NewFileList = ") + list);
    line("MaxPacketSize = " + std::to_string(door.max_packet_size) + "K");
    line(std::string("DoorGraphics = ") + flag(DF_DOOR_GRAPHICS));
    static const char* const kTypes[] = {"DOOR", "READER", "BOTH"};
    // The range test guards the table index: the three types must be consecutive from 1, in the
    // order of kTypes. Any other type is written as OFF.
    if (r.password_type >= PW_DOOR && r.password_type <= PW_BOTH)
        line(std::string("Password = ") + kTypes[r.password_type - 1] + "," + plainPassword(r.password));
    else
        line("Password = OFF");
    for (const auto& f : r.filters)
        if (f[0]) line("Filter = " + fieldText(f));
    for (const auto& k : r.keywords)
        if (k[0]) line("Keyword = " + fieldText(k));
    for (int m = 0; m < kOfflineMacros; ++m)
        if (r.macros[m][0]) line((door.auto_macro[size_t(m)] ? "Macro = Auto," : "Macro = ") + fieldText(r.macros[m]));
    if (area_changes) {
        for (int a = 1; a <= packet.info.area_count; ++a) {
            if (!scannedAfterChanges(packet, changes, a)) continue;
            line("");
            // The bracketed tag alone marks the area on reading; applyKey knows no Scan key and
            // ignores that line.
            line("[" + packet.areaTag(a) + "]");
            line("Scan = ALL");
        }
    }
    return out;
}

// Text before the global heading is skipped; from there on a bracketed line names an area and
// other lines are split at the first "=". Lines without one, blank ones included, are passed over.
OfflineConfigRead readOfflineConfigText(platform::DosFile& file, MailPacket& packet, AreaChanges& changes) {
    OfflineConfigRead out;
    LineReader reader(file);
    std::string raw;
    bool in_config = false;
    int filters = 0, keywords = 0, macros = 0;
    std::unique_ptr<TagLookup> tags;
    while (reader.next(raw)) {
        const std::string_view line = trimmed(raw);
        if (!in_config) {
            in_config = equalsNoCase(line, "[Global Mail Host Information]") ||
                        equalsNoCase(line, "[Global Mail Host Configuration]");
            continue;
        }
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            if (!tags) tags = std::make_unique<TagLookup>(packet);
            markNamedArea(packet, changes, tags->find(std::string(line.substr(1, line.size() - 2))));
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        std::string_view key = line.substr(0, eq);
        // With nothing before the "=", find_last_not_of gives npos, and adding 1 wraps it to 0: an
        // empty key, which applyKey ignores. "ExpertMenus = ON" gives "ExpertMenus" and "ON".
        key = key.substr(0, key.find_last_not_of(kBlanks) + 1);
        std::string_view value = line.substr(eq + 1);
        const size_t v = value.find_first_not_of(kBlanks);
        value = v == std::string_view::npos ? std::string_view() : value.substr(v);
        applyKey(out, key, value, packet, changes, filters, keywords, macros);
    }
    return out;
}

void loadBlueWaveOfflineConfig(MailPacket& packet, OfflineDoorSettings& door, AreaChanges& changes) {
    packet.offline_config_changed = false;
    door = OfflineDoorSettings{};
    const std::string olc = offlineConfigPath();
    const std::string pdq = offlineRecordPath();
    if (olc.empty() || pdq.empty()) return;

    platform::DosFile text;
    if (text.open(olc, platform::OpenMode::Read)) {
        OfflineConfigRead read = readOfflineConfigText(text, packet, changes);
        text.close();
        door = read.door;
        packet.offline_config_changed = read.area_changes;
        platform::DosFile out;
        // Create empties the file, so area tags from an earlier record do not stay behind the new
        // one; the marks are already set from the text.
        if (out.open(pdq, platform::OpenMode::Create)) out.write(&read.record, sizeof read.record);
        return;
    }

    platform::DosFile file;
    if (!file.open(pdq, platform::OpenMode::Read)) return;
    OfflineConfigRecord r{};
    if (!readRecord(file, r)) return;
    packet.offline_config_changed = (r.door_flags & DF_AREA_CHANGES) != 0;
    // Must come before the tags are read: the areas they name are then taken back out of the drop
    // marks.
    if (packet.offline_config_changed) dropEveryScannedArea(packet, changes);
    const TagLookup tags(packet);
    char record[OFFLINE_AREA_RECORD_SIZE];
    while (file.read(record, sizeof record) == sizeof record)
        markNamedArea(packet, changes, tags.find(fieldText(record, sizeof record)));
}

void saveBlueWaveOfflineConfig(MailPacket& packet, OfflineDoorSettings& door, AreaChanges& changes) {
    const std::string olc = offlineConfigPath();
    const std::string pdq = offlineRecordPath();
    if (olc.empty() || pdq.empty()) return;
    platform::DosFile file;
    OfflineConfigRecord r{};
    bool have_record = false;
    if (file.open(pdq, platform::OpenMode::ReadWrite))
        have_record = readRecord(file, r);
    else if (!file.open(pdq, platform::OpenMode::Create))
        return;
    // Without a full record the door settings are reset from the header too, so that record and
    // door come from one source; otherwise the caller's door stands.
    if (!have_record) {
        const AreaFileHeader& h = packet.areaFileHeader();
        r = offlineRecordFromAreaFile(h);
        door.new_file_list_type = h.new_file_list_type;
        door.max_packet_size = h.max_packet_size;
        std::copy(std::begin(h.auto_macro), std::end(h.auto_macro), door.auto_macro.begin());
    }

    platform::DosFile text;
    if (text.open(olc, platform::OpenMode::Create))
        text.write(offlineConfigText(r, door, packet.offline_config_changed, packet, changes));
    text.close();

    // From version 3 the text file alone is kept: the record file, perhaps just created above, is
    // closed and removed.
    if (packet.areaFileHeader().version >= 3) {
        file.close();
        platform::deleteFile(pdq);
        return;
    }
    // Set whatever the packet says, because the full list of areas to scan follows, and the loader
    // takes scanned areas missing from it as dropped.
    r.door_flags |= DF_AREA_CHANGES;
    if (!file.seek(0) || !file.write(&r, sizeof r)) return;
    bool ok = true;
    for (int a = 1; ok && a <= packet.info.area_count; ++a) {
        if (!scannedAfterChanges(packet, changes, a)) continue;
        char record[OFFLINE_AREA_RECORD_SIZE] = {};
        setFieldText(record, sizeof record, packet.areaTag(a));
        ok = file.write(record, sizeof record);
    }
    // Cuts off tags left from a longer list: with ten before and four now, six old ones would
    // otherwise be read as areas to scan. After a failed write nothing is cut.
    if (ok) file.truncate(file.tell());
}

void BlueWavePacket::loadOfflineConfig(AreaChanges& changes) {
    loadBlueWaveOfflineConfig(*this, offline_door, changes);
}

void BlueWavePacket::saveOfflineConfig(AreaChanges& changes) {
    saveBlueWaveOfflineConfig(*this, offline_door, changes);
}

}  // namespace quillon::msgbase
