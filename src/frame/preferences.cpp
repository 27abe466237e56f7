/*
 * Stores preference levels as fixed-size records and merges them into one effective record. The
 * default file uses its first record; a packet's file holds the packet level in record 0 and its
 * areas from record 1 on. Merging starts at the most specific level and calls inheritFrom with
 * each lower one in turn, ending with the built-in values, which inherit nothing. Reads always
 * land in the effective record, so the merge collects in the lower record and is copied back at
 * the end. All of this lives in one static state object, including the packet identifier that file
 * names are made from.
 */
#include "frame/preferences.h"

#include <cstring>

#include "frame/config_record.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"

namespace quillon::frame {

namespace {

using platform::DosFile;
using platform::OpenMode;

struct PreferenceState {
    // Also the buffer readPreferenceLevel loads into, so during a build it holds one raw level at
    // a time.
    PreferenceRecord effective{};
    // Collects the merged values during a build; the editor uses it for the level below the one
    // being edited.
    PreferenceRecord lower{};
    std::string current_area;
    std::string packet;
    std::string built_for_packet;  // the identifier current_area belongs to
    bool built_for_area = false;   // built by the packet-and-area overload
    std::optional<std::string> data_dir;  // set for tests; else the configuration's
    AreaOverrideTargets override_targets;
    // Counts attempts to open a preference file for reading, whether or not they succeed.
    uint64_t reads = 0;

    // Gives both records usable values before any file has been read.
    PreferenceState() {
        setBuiltinPreferences(effective);
        setBuiltinPreferences(lower);
    }
};

PreferenceState& state() {
    static PreferenceState s;
    return s;
}

constexpr size_t kRecord = PREFERENCE_RECORD_SIZE;

// The text fields with their inherit bits; split_lines is handled apart.
struct TextField {
    size_t offset;
    size_t width;
    uint16_t bit;
};
// inheritFrom walks this table, so a text field left out of it would never receive a lower level's
// value.
constexpr TextField kTextFields[] = {
    {offsetof(PreferenceRecord, inbound_table), sizeof(PreferenceRecord::inbound_table), TI_INBOUND_TABLE},
    {offsetof(PreferenceRecord, outbound_table), sizeof(PreferenceRecord::outbound_table), TI_OUTBOUND_TABLE},
    {offsetof(PreferenceRecord, tagline_file), sizeof(PreferenceRecord::tagline_file), TI_TAGLINE_FILE},
    {offsetof(PreferenceRecord, tagline_adopt_file), sizeof(PreferenceRecord::tagline_adopt_file),
     TI_TAGLINE_ADOPT_FILE},
    {offsetof(PreferenceRecord, signature_file), sizeof(PreferenceRecord::signature_file), TI_SIGNATURE_FILE},
    {offsetof(PreferenceRecord, message_save_file), sizeof(PreferenceRecord::message_save_file),
     TI_MESSAGE_SAVE_FILE},
    {offsetof(PreferenceRecord, reply_save_file), sizeof(PreferenceRecord::reply_save_file), TI_REPLY_SAVE_FILE},
    {offsetof(PreferenceRecord, reserved_text), sizeof(PreferenceRecord::reserved_text), TI_RESERVED_TEXT},
    {offsetof(PreferenceRecord, alias_name), sizeof(PreferenceRecord::alias_name), TI_ALIAS_NAME},
    {offsetof(PreferenceRecord, quote_header), sizeof(PreferenceRecord::quote_header), TI_QUOTE_HEADER},
    {offsetof(PreferenceRecord, editor_command), sizeof(PreferenceRecord::editor_command), TI_EDITOR_COMMAND},
};

char* fieldAt(PreferenceRecord& r, const TextField& f) { return reinterpret_cast<char*>(&r) + f.offset; }
const char* fieldAt(const PreferenceRecord& r, const TextField& f) {
    return reinterpret_cast<const char*>(&r) + f.offset;
}

// Takes the value of a text (or number) field and its inherit bit from lower.
void takeText(PreferenceRecord& upper, const PreferenceRecord& lower, const TextField& f) {
    std::memcpy(fieldAt(upper, f), fieldAt(lower, f), f.width);
    // When lower inherits the field too, the upper bit stays set, so the next level down
    // overwrites the copied text. Once a level with its own value is reached, the bit is cleared
    // and later levels are ignored.
    if ((lower.text_inherit & f.bit) == 0) upper.text_inherit &= static_cast<uint16_t>(~f.bit);
}

// The name a record is stored under for an area: the tag cut to the field.
std::string storedName(std::string_view name) {
    PreferenceRecord probe{};
    setFieldText(probe.record_name, name);
    return fieldText(probe.record_name);
}

// Reads record `index` of an open file; false when the file does not hold
// that whole record.
bool readRecord(DosFile& file, int64_t size, int64_t index, PreferenceRecord& out) {
    int64_t offset = index * static_cast<int64_t>(kRecord);
    // A record counts only if it fits completely. With 1024-byte records and 2500 bytes, index 1
    // ends at 2048 and is read; index 2 would end at 3072 and is refused.
    if (index < 0 || offset + static_cast<int64_t>(kRecord) > size) return false;
    if (!file.seek(offset)) return false;
    return file.read(&out, kRecord) == kRecord;
}

// Opens a preference file for reading and tells its size; counts the read.
bool openForReading(const std::string& path, DosFile& file, int64_t& size) {
    // An empty path means there is no usable file name; it is refused before the read is counted.
    if (path.empty()) return false;
    ++state().reads;
    if (!file.open(path, OpenMode::Read)) return false;
    size = file.size();
    return size >= 0;
}

// Level 1 into `out`: the default file's first record, or the built-in
// values when the file is missing or short.
void readDefaultLevel(PreferenceRecord& out) {
    DosFile file;
    int64_t size = 0;
    if (!openForReading(preferenceFilePath(PREF_LEVEL_DEFAULT), file, size) ||
        !readRecord(file, size, 0, out)) {
        setBuiltinPreferences(out);
    }
}

// The record number (from 1) of the area record called `name`, or -1.
// Record 0 is the packet level and is never taken for an area.
int64_t findAreaRecord(DosFile& file, int64_t size, const std::string& name) {
    PreferenceRecord r;
    int64_t count = size / static_cast<int64_t>(kRecord);
    for (int64_t i = 1; i < count; ++i) {
        if (!readRecord(file, size, i, r)) return -1;
        if (fieldText(r.record_name) == name) return i;
    }
    return -1;
}

bool writeRecordAt(DosFile& file, int64_t index, const PreferenceRecord& r) {
    return file.seek(index * static_cast<int64_t>(kRecord)) && file.write(&r, kRecord);
}

// Overwrites the area record of that name, or adds it after the last whole
// record (a torn tail left by another program is overwritten, so the
// records stay on their 1024-byte boundaries).
void storeAreaRecord(DosFile& file, const PreferenceRecord& r) {
    int64_t size = file.size();
    if (size < 0) return;
    int64_t index = findAreaRecord(file, size, fieldText(r.record_name));
    if (index < 0) {
        // Division drops a torn tail: 2500 bytes give index 2, so the new record starts at byte
        // 2048 and covers the 452 odd bytes.
        index = size / static_cast<int64_t>(kRecord);
        if (index == 0) index = 1;  // record 0 belongs to the packet level
    }
    writeRecordAt(file, index, r);
}

}  // namespace

// --- state ------------------------------------------------------------------

PreferenceRecord& effectivePreferences() { return state().effective; }
PreferenceRecord& lowerLevelPreferences() { return state().lower; }
const std::string& currentPreferenceArea() { return state().current_area; }
const std::string& preferencePacket() { return state().packet; }
// Keeps at most 13 characters of the identifier.
void setPreferencePacket(std::string_view identifier) { state().packet = std::string(identifier.substr(0, 13)); }

void setPreferenceDataDirectory(std::string_view dir) { state().data_dir = std::string(dir); }

std::string preferenceDataDirectory() {
    const PreferenceState& s = state();
    // A directory that was set explicitly wins even if it is empty, because the optional is tested
    // and not the text.
    return s.data_dir ? *s.data_dir : fieldText(config().data_dir);
}

AreaOverrideTargets& areaOverrideTargets() { return state().override_targets; }

uint64_t preferenceFileReads() { return state().reads; }

void resetPreferenceState() {
    PreferenceState& s = state();
    // Assigns into the existing object, so references handed out earlier by the accessors stay
    // valid and see the reset values.
    s = PreferenceState();
}

// Packet and area levels share one file, named after the current packet, so setPreferencePacket
// must be called first. An empty result stands for no file, and the callers check for it.
std::string preferenceFilePath(int level) {
    const std::string dir = platform::normalizePath(preferenceDataDirectory());
    if (level == PREF_LEVEL_DEFAULT) return platform::joinPath(dir, "DEFAULT.INI");
    // The identifier comes from a packet: it must name one file in the
    // data directory and nothing else.
    const std::string name = state().packet + ".INI";
    if (state().packet.empty() || !platform::isPlainFileName(name)) return "";
    return platform::joinPath(dir, name);
}

// --- records ----------------------------------------------------------------

void setBuiltinPreferences(PreferenceRecord& r) {
    // Zeroing also clears the inherit bits of the text fields, which is what lets these values end
    // every chain of inheritance.
    std::memset(&r, 0, sizeof r);
    r.read_flags = RF_TITLE_SCAN | RF_PERSONAL_SCAN | RF_AREA_ADVANCE | RF_ONLY_AREAS_WITH_MSGS | RF_STRIP_RE;
    r.read_sort = 1;
    r.entry_flags = EN_QUOTE_HEADER | EN_HEADER_ONLY_NOT_TO_YOU;
    r.reply_sort = 2;
    r.tagline_usage = 2;
    r.quote_style = 2;
    r.split_lines = 1000;
    r.utf8_answers = UTF8_ANSWERS_YES;
    setFieldText(r.tagline_file, "DEFAULT.TAG");
    setFieldText(r.tagline_adopt_file, "DEFAULT.TAG");
    setFieldText(r.signature_file, "QLNSIG.TXT");
    setFieldText(r.message_save_file, "@AT@");
    setFieldText(r.reply_save_file, "@AT@");
    setFieldText(r.quote_header, " * Original msg was to @TO@@CR@@CR@");
}
// Value bits lie on even positions. 0x1145 is bits 0, 2, 6, 8 and 12, so the built-in flags
// contain no inherit bit.
static_assert((RF_TITLE_SCAN | RF_PERSONAL_SCAN | RF_AREA_ADVANCE | RF_ONLY_AREAS_WITH_MSGS | RF_STRIP_RE) ==
              0x1145);
static_assert((EN_QUOTE_HEADER | EN_HEADER_ONLY_NOT_TO_YOU) == 0x05);

// Sets the odd, inheriting bit of each flag pair and clears the value bits: 0x2AAA covers seven
// pairs, 0xAA four. Texts, split_lines and the record name keep their contents; only the marks on
// them change.
void markAllInherited(PreferenceRecord& r) {
    r.text_inherit = 0xFFFF;
    r.reserved_all_inherit = 0xFFFF;
    r.read_flags = 0x2AAA;
    r.entry_flags = 0xAA;
    r.read_sort = READ_SORT_INHERIT;
    r.reply_sort = REPLY_SORT_INHERIT;
    r.tagline_usage = TAGLINE_USAGE_INHERIT;
    r.quote_style = QUOTE_STYLE_INHERIT;
    r.utf8_answers = UTF8_ANSWERS_INHERIT;
}

// Fills what upper still inherits from the next level down, so calls must go from the nearest
// level to the farthest. Whatever upper holds as its own is kept, apart from an empty editor
// command.
void inheritFrom(PreferenceRecord& upper, const PreferenceRecord& lower) {
    for (int i = 0; i < READ_FLAG_PAIRS; ++i) {
        const uint16_t value = static_cast<uint16_t>(1u << (2 * i));
        const uint16_t inherit = static_cast<uint16_t>(value << 1);
        if (upper.read_flags & inherit) {
            const uint16_t pair = value | inherit;
            // Both bits of the pair are copied. For pair 1 (value 4, inherit 8), lower 4 makes
            // upper Yes, while lower 8 leaves it inheriting for the next call.
            upper.read_flags = static_cast<uint16_t>((upper.read_flags & ~pair) | (lower.read_flags & pair));
        }
    }
    for (int i = 0; i < ENTRY_FLAG_PAIRS; ++i) {
        const uint8_t value = static_cast<uint8_t>(1u << (2 * i));
        const uint8_t inherit = static_cast<uint8_t>(value << 1);
        if (upper.entry_flags & inherit) {
            const uint8_t pair = value | inherit;
            upper.entry_flags = static_cast<uint8_t>((upper.entry_flags & ~pair) | (lower.entry_flags & pair));
        }
    }

    // Copying a lower inherit code works the same way: the field remains open for the level after
    // that.
    if (upper.read_sort == READ_SORT_INHERIT) upper.read_sort = lower.read_sort;
    if (upper.reply_sort == REPLY_SORT_INHERIT) upper.reply_sort = lower.reply_sort;
    if (upper.tagline_usage == TAGLINE_USAGE_INHERIT) upper.tagline_usage = lower.tagline_usage;
    if (upper.quote_style == QUOTE_STYLE_INHERIT) upper.quote_style = lower.quote_style;
    if (upper.utf8_answers == UTF8_ANSWERS_INHERIT) upper.utf8_answers = lower.utf8_answers;

    if (upper.text_inherit & TI_SPLIT_LINES) {
        upper.split_lines = lower.split_lines;
        if ((lower.text_inherit & TI_SPLIT_LINES) == 0) upper.text_inherit &= static_cast<uint16_t>(~TI_SPLIT_LINES);
    }
    for (const TextField& f : kTextFields) {
        bool take = (upper.text_inherit & f.bit) != 0;
        // An empty editor command always means "the one below". When that
        // one is marked inherited itself, its text is a leftover: the bit
        // goes along, so that the levels further down decide.
        if (f.bit == TI_EDITOR_COMMAND && upper.editor_command[0] == '\0') {
            take = true;
            upper.text_inherit = static_cast<uint16_t>(upper.text_inherit | (lower.text_inherit & f.bit));
        }
        if (take) takeText(upper, lower, f);
    }
}

// --- files ------------------------------------------------------------------

void readPreferenceLevel(int level, std::string_view name) {
    PreferenceRecord& out = state().effective;
    if (level == PREF_LEVEL_DEFAULT) {
        readDefaultLevel(out);
        return;
    }

    DosFile file;
    int64_t size = 0;
    // Record 0 is the answer for a packet and at the same time proof, for an area, that the file
    // has a packet level to fall back on.
    if (openForReading(preferenceFilePath(level), file, size) && readRecord(file, size, 0, out)) {
        if (level != PREF_LEVEL_AREA) return;
        const int64_t index = findAreaRecord(file, size, storedName(name));
        if (index > 0 && readRecord(file, size, index, out)) return;
        // No record of its own: everything comes from the packet level.
        if (!readRecord(file, size, 0, out)) setBuiltinPreferences(out);
        markAllInherited(out);
        return;
    }
    file.close();
    // Without a usable packet file the default level's contents are taken and marked inherited, so
    // merging gives the same result as if this level did not exist.
    readDefaultLevel(out);
    markAllInherited(out);
}

void selectPreferences() {
    PreferenceState& s = state();
    s.current_area.clear();
    // Makes the next call with a packet and area build afresh, whatever was built before.
    s.built_for_area = false;
    readPreferenceLevel(PREF_LEVEL_DEFAULT);
    // Moved aside before the built-in values overwrite the effective record, which serves as the
    // lower side of the merge.
    s.lower = s.effective;
    setBuiltinPreferences(s.effective);
    inheritFrom(s.lower, s.effective);
    s.effective = s.lower;
}

namespace {

void buildForArea(std::string_view packet_identifier, std::string_view area_tag) {
    PreferenceState& s = state();
    s.built_for_area = true;
    s.current_area = std::string(area_tag);
    // Holds the full identifier, while setPreferencePacket cuts its copy; comparing against the
    // full one lets a long identifier match again.
    s.built_for_packet = std::string(packet_identifier);
    // Has to precede the reads, since both the area and the packet level find their file through
    // it.
    setPreferencePacket(packet_identifier);

    readPreferenceLevel(PREF_LEVEL_AREA, area_tag);
    s.lower = s.effective;
    readPreferenceLevel(PREF_LEVEL_PACKET);
    // The order area, packet, default, built-in decides precedence. A flag inherited by area and
    // packet but off in the default file ends up off, and the built-in value no longer matters.
    inheritFrom(s.lower, s.effective);
    readPreferenceLevel(PREF_LEVEL_DEFAULT);
    inheritFrom(s.lower, s.effective);
    setBuiltinPreferences(s.effective);
    inheritFrom(s.lower, s.effective);
    s.effective = s.lower;
}

}  // namespace

void selectPreferences(std::string_view packet_identifier, std::string_view area_tag) {
    const PreferenceState& s = state();
    // The same packet and area again cost no file access. Changes saved meanwhile are therefore
    // not noticed here; rebuildPreferences is the way to force a new build.
    if (s.built_for_area && area_tag == s.current_area && packet_identifier == s.built_for_packet) return;
    buildForArea(packet_identifier, area_tag);
}

void rebuildPreferences(std::string_view packet) {
    PreferenceState& s = state();
    if (s.built_for_area) {
        // Copies are needed because buildForArea assigns to these very strings, and its
        // string_view arguments would otherwise point into them.
        const std::string built_packet = s.built_for_packet;
        const std::string area = s.current_area;
        buildForArea(built_packet, area);
    } else {
        selectPreferences();
    }
    // Last, because buildForArea sets the identifier to the packet it builds for.
    setPreferencePacket(packet);
}

std::vector<std::string> preferenceAreaRecordNames() {
    std::vector<std::string> names;
    DosFile file;
    int64_t size = 0;
    if (!openForReading(preferenceFilePath(PREF_LEVEL_PACKET), file, size)) return names;
    PreferenceRecord r;
    const int64_t count = size / static_cast<int64_t>(kRecord);
    // The name at position 0 belongs to record 1, so position plus one is the number
    // removePreferenceRecord expects. The list ends at the first record that cannot be read.
    for (int64_t i = 1; i < count && readRecord(file, size, i, r); ++i) names.push_back(fieldText(r.record_name));
    return names;
}

bool ensurePreferenceFile() {
    const std::string path = preferenceFilePath(PREF_LEVEL_PACKET);
    DosFile file;
    // Writes nothing, so a newly created file is empty; readers treat it as lacking a packet level
    // and savePreferenceLevel treats it as new.
    return !path.empty() && file.open(path, OpenMode::ReadWriteCreate);
}

bool removePreferenceRecord(int64_t index) {
    const std::string path = preferenceFilePath(PREF_LEVEL_PACKET);
    DosFile file;
    // Index 0 is refused because that record is the packet level.
    if (index < 1 || path.empty() || !file.open(path, OpenMode::ReadWrite)) return false;
    const int64_t size = file.size();
    // Start of the record after the one removed. Removing record 1 from 4096 bytes moves the 2048
    // bytes at 2048 down to 1024 and leaves 3072.
    const int64_t from = (index + 1) * static_cast<int64_t>(kRecord);
    if (size < from) return false;
    // What follows the record, a torn tail included, moves up by one record.
    std::string rest(static_cast<size_t>(size - from), '\0');
    // Everything is in memory before the first write, so a failed read leaves the file unchanged.
    if (!file.seek(from) || file.read(rest.data(), rest.size()) != rest.size()) return false;
    if (!file.seek(from - static_cast<int64_t>(kRecord)) || !file.write(rest)) return false;
    // Without the cut the last record would remain at the end a second time.
    return file.truncate(size - static_cast<int64_t>(kRecord));
}

void savePreferenceLevel(int level, std::string_view name) {
    PreferenceState& s = state();
    PreferenceRecord& r = s.effective;
    // Changes the effective record itself; with an empty name the one already there is kept.
    if (!name.empty()) setFieldText(r.record_name, name);

    const std::string path = preferenceFilePath(level);
    if (path.empty()) return;
    // Must be asked before opening, as opening creates the file.
    const bool existed = platform::fileExists(path);
    DosFile file;
    if (!file.open(path, OpenMode::ReadWriteCreate)) return;
    const int64_t size = file.size();
    // A file shorter than one record has no packet level, so it is handled like one just created.
    const bool is_new = !existed || size < static_cast<int64_t>(kRecord);

    if (level != PREF_LEVEL_AREA) {
        // Only record 0 is replaced; area records behind it stay as they are.
        writeRecordAt(file, 0, r);
        return;
    }

    const AreaOverrideTargets& targets = s.override_targets;
    if (targets.active && !targets.names.empty()) {
        // A new file needs a packet record before the area records; one
        // that inherits everything leaves the packet as it was without a
        // file, so only the tagged areas change.
        if (is_new) {
            // A copy, because r still has to be written with its own values for the tagged areas.
            PreferenceRecord packet_level = r;
            std::memset(packet_level.record_name, 0, sizeof packet_level.record_name);
            markAllInherited(packet_level);
            writeRecordAt(file, 0, packet_level);
        }
        for (const std::string& target : targets.names) {
            // The same preferences go to each target under its own name, and the effective record
            // keeps the last of these names.
            setFieldText(r.record_name, target);
            storeAreaRecord(file, r);
        }
        return;
    }

    if (is_new) {
        writeRecordAt(file, 0, r);
        writeRecordAt(file, 1, r);
    } else {
        storeAreaRecord(file, r);
    }
}

}  // namespace quillon::frame
