#pragma once
// Preferences per packet and per message area.
//
// Four levels, each filling in what the one above leaves inherited: an area
// record, the packet record (record 0 of the packet's setup information
// file, identifier + ".INI" in the data directory), "DEFAULT.INI" in the
// data directory, and the built-in values. The program reads only the
// effective preferences; selectPreferences() builds them for an area.
//
// Invariant: after selectPreferences() no field of effectivePreferences()
// is marked as inherited. The preference files are opened and closed within
// each call; nothing of them is cached besides the four program-wide records
// and names below.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::frame {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "preference files are little-endian");

#pragma pack(push, 1)
struct PreferenceRecord {
    char record_name[51];          // area tag of an area record
    uint16_t text_inherit;         // TI_* bits
    uint16_t reserved_all_inherit; // 0xFFFF in a record marked all-inherit
    uint16_t read_flags;           // RF_* flag pairs
    uint8_t read_sort;             // 0 none, 1 subject, 2 from, 3 to; 4 inherit
    uint8_t entry_flags;           // EN_* flag pairs
    uint8_t reply_sort;            // 0 none, 1 to, 2 area, 3 subject; 4 inherit
    uint8_t tagline_usage;         // 0 none .. 4 external; 5 inherit
    uint8_t quote_style;           // 0..2; 3 inherit
    uint16_t split_lines;
    char inbound_table[21];
    char outbound_table[21];
    char tagline_file[81];
    char tagline_adopt_file[81];
    char signature_file[81];
    char message_save_file[81];
    char reply_save_file[81];
    char reserved_text[81];        // has its own inherit bit; unused
    char alias_name[36];
    char quote_header[71];
    char editor_command[81];
    uint8_t utf8_answers;          // UTF8_ANSWERS_*; 0 (inherit) in older files
    uint8_t reserved[243];
};
#pragma pack(pop)

static_assert(sizeof(PreferenceRecord) == 1024);
static_assert(offsetof(PreferenceRecord, record_name) == 0);
static_assert(offsetof(PreferenceRecord, text_inherit) == 51);
static_assert(offsetof(PreferenceRecord, reserved_all_inherit) == 53);
static_assert(offsetof(PreferenceRecord, read_flags) == 55);
static_assert(offsetof(PreferenceRecord, read_sort) == 57);
static_assert(offsetof(PreferenceRecord, entry_flags) == 58);
static_assert(offsetof(PreferenceRecord, reply_sort) == 59);
static_assert(offsetof(PreferenceRecord, tagline_usage) == 60);
static_assert(offsetof(PreferenceRecord, quote_style) == 61);
static_assert(offsetof(PreferenceRecord, split_lines) == 62);
static_assert(offsetof(PreferenceRecord, inbound_table) == 64);
static_assert(offsetof(PreferenceRecord, outbound_table) == 85);
static_assert(offsetof(PreferenceRecord, tagline_file) == 106);
static_assert(offsetof(PreferenceRecord, tagline_adopt_file) == 187);
static_assert(offsetof(PreferenceRecord, signature_file) == 268);
static_assert(offsetof(PreferenceRecord, message_save_file) == 349);
static_assert(offsetof(PreferenceRecord, reply_save_file) == 430);
static_assert(offsetof(PreferenceRecord, reserved_text) == 511);
static_assert(offsetof(PreferenceRecord, alias_name) == 592);
static_assert(offsetof(PreferenceRecord, quote_header) == 628);
static_assert(offsetof(PreferenceRecord, editor_command) == 699);
static_assert(offsetof(PreferenceRecord, utf8_answers) == 780);
static_assert(offsetof(PreferenceRecord, reserved) == 781);

constexpr size_t PREFERENCE_RECORD_SIZE = sizeof(PreferenceRecord);

// read_flags: value bit, and the inherit bit directly above it.
constexpr uint16_t RF_TITLE_SCAN = 0x0001;
constexpr uint16_t RF_TITLE_SCAN_INHERIT = 0x0002;
constexpr uint16_t RF_PERSONAL_SCAN = 0x0004;
constexpr uint16_t RF_PERSONAL_SCAN_INHERIT = 0x0008;
constexpr uint16_t RF_BEEP_PERSONAL = 0x0010;
constexpr uint16_t RF_BEEP_PERSONAL_INHERIT = 0x0020;
constexpr uint16_t RF_AREA_ADVANCE = 0x0040;
constexpr uint16_t RF_AREA_ADVANCE_INHERIT = 0x0080;
constexpr uint16_t RF_ONLY_AREAS_WITH_MSGS = 0x0100;
constexpr uint16_t RF_ONLY_AREAS_WITH_MSGS_INHERIT = 0x0200;
constexpr uint16_t RF_SOFT_CR_NORMAL = 0x0400;  // treat 0x8D as a character
constexpr uint16_t RF_SOFT_CR_NORMAL_INHERIT = 0x0800;
constexpr uint16_t RF_STRIP_RE = 0x1000;
constexpr uint16_t RF_STRIP_RE_INHERIT = 0x2000;
constexpr int READ_FLAG_PAIRS = 7;

// entry_flags.
constexpr uint8_t EN_QUOTE_HEADER = 0x01;
constexpr uint8_t EN_QUOTE_HEADER_INHERIT = 0x02;
constexpr uint8_t EN_HEADER_ONLY_NOT_TO_YOU = 0x04;
constexpr uint8_t EN_HEADER_ONLY_NOT_TO_YOU_INHERIT = 0x08;
constexpr uint8_t EN_AUTO_SAVE = 0x10;
constexpr uint8_t EN_AUTO_SAVE_INHERIT = 0x20;
constexpr uint8_t EN_REMOVE_SPACES = 0x40;
constexpr uint8_t EN_REMOVE_SPACES_INHERIT = 0x80;
constexpr int ENTRY_FLAG_PAIRS = 4;

// text_inherit.
constexpr uint16_t TI_SPLIT_LINES = 0x0001;
constexpr uint16_t TI_INBOUND_TABLE = 0x0002;
constexpr uint16_t TI_OUTBOUND_TABLE = 0x0004;
constexpr uint16_t TI_TAGLINE_FILE = 0x0008;
constexpr uint16_t TI_TAGLINE_ADOPT_FILE = 0x0010;
constexpr uint16_t TI_SIGNATURE_FILE = 0x0020;
constexpr uint16_t TI_MESSAGE_SAVE_FILE = 0x0040;
constexpr uint16_t TI_REPLY_SAVE_FILE = 0x0080;
constexpr uint16_t TI_RESERVED_TEXT = 0x0100;
constexpr uint16_t TI_ALIAS_NAME = 0x0200;
constexpr uint16_t TI_QUOTE_HEADER = 0x0400;
constexpr uint16_t TI_EDITOR_COMMAND = 0x0800;

// The inherit codes of the choice fields.
constexpr uint8_t READ_SORT_INHERIT = 4;
constexpr uint8_t REPLY_SORT_INHERIT = 4;
constexpr uint8_t TAGLINE_USAGE_INHERIT = 5;
constexpr uint8_t QUOTE_STYLE_INHERIT = 3;

// utf8_answers: whether replies to UTF-8 messages (and new messages in
// areas whose messages are UTF-8) are written in UTF-8. The byte was zero
// in every record before it had a meaning, so zero is its inherit code:
// older files inherit the built-in "yes".
constexpr uint8_t UTF8_ANSWERS_INHERIT = 0;
constexpr uint8_t UTF8_ANSWERS_YES = 1;
constexpr uint8_t UTF8_ANSWERS_NO = 2;

// Levels as readPreferenceLevel() and savePreferenceLevel() number them.
constexpr int PREF_LEVEL_DEFAULT = 1;
constexpr int PREF_LEVEL_PACKET = 2;
constexpr int PREF_LEVEL_AREA = 3;

// True when a yes/no preference (value bit `value`) says yes; for a
// resolved record only.
inline bool prefYes(uint16_t flags, uint16_t value) { return (flags & value) != 0; }
// Whether a resolved record answers UTF-8 messages in UTF-8 (anything but
// an explicit "no" counts as yes).
inline bool utf8AnswersOn(const PreferenceRecord& record) { return record.utf8_answers != UTF8_ANSWERS_NO; }

// --- the program-wide state ---------------------------------------------
PreferenceRecord& effectivePreferences();
PreferenceRecord& lowerLevelPreferences();
// The area tag effectivePreferences() was last built for ("" for none).
const std::string& currentPreferenceArea();
// The packet identifier whose setup information file is used.
const std::string& preferencePacket();
void setPreferencePacket(std::string_view identifier);

// The data directory ("Data files") the preference files live in: the
// configuration's data_dir, unless another one was set (tests).
void setPreferenceDataDirectory(std::string_view dir);
std::string preferenceDataDirectory();

// Saving to several areas at once, for the area picker of the preference
// editor: while active, savePreferenceLevel() at the area level writes the
// record under every name in `names` (the tagged areas, in area order)
// when there is at least one.
struct AreaOverrideTargets {
    bool active = false;
    std::vector<std::string> names;
};
AreaOverrideTargets& areaOverrideTargets();

// --- operations ------------------------------------------------------------
void setBuiltinPreferences(PreferenceRecord& record);
void markAllInherited(PreferenceRecord& record);
// Resolves the inherited fields of upper from lower.
void inheritFrom(PreferenceRecord& upper, const PreferenceRecord& lower);

// Loads the record of level 1 (default file), 2 (packet) or 3 (area `name`)
// into effectivePreferences(), with the fallbacks for missing and short
// files.
void readPreferenceLevel(int level, std::string_view name = {});
// Builds effectivePreferences() for no packet and no area.
void selectPreferences();
// Builds effectivePreferences() for an area of the packet with this
// identifier (its setup information file becomes preferencePacket());
// returns at once when packet and tag are the ones it was last built for.
void selectPreferences(std::string_view packet_identifier, std::string_view area_tag);
// Writes effectivePreferences() as the record of a level; a file that
// cannot be opened or created means nothing is saved, silently.
void savePreferenceLevel(int level, std::string_view name = {});

// Builds effectivePreferences() again for the packet and area it was last
// built for (or for none), with `packet` as preferencePacket() again: the
// preference editor works on effectivePreferences() and leaves it holding
// the last level it edited.
void rebuildPreferences(std::string_view packet);

// The area records of preferencePacket()'s setup information file: the
// names of records 1, 2, ... in file order (entry i is record i + 1).
std::vector<std::string> preferenceAreaRecordNames();
// Opens the setup information file for update, or creates it empty; false
// when neither works.
bool ensurePreferenceFile();
// Removes area record `index` (from 1): the records after it move up by
// one and the file is one record shorter. False when there is no such
// record or the file cannot be rewritten.
bool removePreferenceRecord(int64_t index);

// The file a level is kept in ("" when the packet identifier cannot name a
// file in the data directory).
std::string preferenceFilePath(int level);

// How many times a preference file has been opened for reading (tests
// use it to see that nothing was read).
uint64_t preferenceFileReads();

// Back to the start state: records zeroed, names empty, reads counted
// from 0, area override off. For tests.
void resetPreferenceState();

}  // namespace quillon::frame
