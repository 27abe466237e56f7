#pragma once
// The Blue Wave family's offline configuration files, both in the Reply
// work path and both carried by the reply packet:
//
//   identifier + ".OLC"  the offline configuration as text, read by today's
//                        doors: door options, password, filters, keywords,
//                        macros and, when area changes are sent, one
//                        section per area to be scanned;
//   identifier + ".PDQ"  the 678-byte offline record for older doors (area
//                        file version below 3), followed by one 21-byte
//                        area tag record per area to be scanned.
//
// The door password is kept in these two files only (in the record with
// every character plus 10, in the text plain, as the doors read them); it
// is never written anywhere else.
//
// Both files come back in an old reply packet and may have been written by
// another program: a record cut short counts as no record, a text line of
// more than 511 characters is read in pieces, each taken as a line.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "msgbase/area_changes.h"
#include "msgbase/bluewave_records.h"

namespace quillon::msgbase {

class MailPacket;

// Door flags of the offline record (and of the area file).
constexpr uint16_t DF_MENU_HOT_KEYS = 0x0001;       // "MenuHotKeys"
constexpr uint16_t DF_EXPERT_MENUS = 0x0002;        // "ExpertMenus"
constexpr uint16_t DF_AREA_CHANGES = 0x0004;        // "AreaChanges"
constexpr uint16_t DF_DOOR_GRAPHICS = 0x0008;       // "DoorGraphics"
constexpr uint16_t DF_OWN_MESSAGES = 0x0010;        // "SkipUserMsgs" is OFF
constexpr uint16_t DF_EXTENDED_INFO = 0x0020;       // "ExtendedInfo"
constexpr uint16_t DF_NUMERIC_EXTENSIONS = 0x0040;  // "NumericExtensions"

// Password types.
constexpr uint8_t PW_NONE = 0;
constexpr uint8_t PW_DOOR = 1;
constexpr uint8_t PW_READER = 2;
constexpr uint8_t PW_BOTH = 3;

constexpr int kOfflineWords = 10;       // keywords, filters
constexpr int kOfflineWordLength = 20;
constexpr int kOfflineMacros = 3;
constexpr int kOfflineMacroLength = 77;
constexpr int kOfflinePasswordLength = 20;
constexpr size_t OFFLINE_AREA_RECORD_SIZE = 21;
// The longest line of the text file read as one line.
constexpr size_t kOfflineLineLength = 511;

#pragma pack(push, 1)
struct OfflineConfigRecord {
    char keywords[10][21];
    char filters[10][21];
    char macros[3][78];
    char password[21];       // every character stored as its code plus 10
    uint8_t password_type;   // PW_*
    uint16_t door_flags;     // DF_*
};
#pragma pack(pop)

static_assert(sizeof(OfflineConfigRecord) == 678);
static_assert(offsetof(OfflineConfigRecord, keywords) == 0);
static_assert(offsetof(OfflineConfigRecord, filters) == 210);
static_assert(offsetof(OfflineConfigRecord, macros) == 420);
static_assert(offsetof(OfflineConfigRecord, password) == 654);
static_assert(offsetof(OfflineConfigRecord, password_type) == 675);
static_assert(offsetof(OfflineConfigRecord, door_flags) == 676);

// Door settings that live only in memory while the packet is open: filled
// from the text file or the area file, written into the text file.
struct OfflineDoorSettings {
    uint8_t new_file_list_type = 0;  // 0 none, 1 text, 2 colour
    uint16_t max_packet_size = 0;    // kilobytes
    std::array<uint8_t, 3> auto_macro{};
};

// The record as the area file gives it (used whenever no record file can
// be read): keywords and filters field for field, macros cut to 77
// characters, the password as stored there, password type and door flags.
OfflineConfigRecord offlineRecordFromAreaFile(const AreaFileHeader& header);

// The password field in plain text and back (every character minus or
// plus 10; the plain text cut to 20 characters).
std::string plainPassword(const char (&stored)[21]);
void storePassword(char (&stored)[21], const std::string& plain);

// The files of the open packet: Reply work path + identifier + ".OLC" or
// ".PDQ" (found in any case); "" without a Reply work path or identifier.
std::string offlineConfigPath();
std::string offlineRecordPath();

// The record of the record file, or the area file's when the file is
// missing or cut short.
OfflineConfigRecord currentOfflineRecord(const MailPacket& packet);
// What the editors do on leaving: the record of the record file (or the
// area file's when there is none or it is cut short) goes through change
// and is written back at offset 0; area records after it are kept. The
// file is made when missing. False when it can be neither opened nor
// made (nothing is written then).
bool updateOfflineRecord(const MailPacket& packet,
                         const std::function<void(OfflineConfigRecord&)>& change);

// The offline configuration text as it is written: the door options,
// password, filters, keywords and macros, and, when area_changes is set,
// one "[tag]" section with "Scan = ALL" for each area to be scanned (an
// area marked for adding, or an unmarked scanned one). Lines end in CR LF.
std::string offlineConfigText(const OfflineConfigRecord& record, const OfflineDoorSettings& door,
                              bool area_changes, MailPacket& packet, AreaChanges& changes);

// What reading the text file gives. Area sections are marked in changes
// as they come (unchanged for a scanned area, added for another), and an
// "AreaChanges" yes value marks every scanned area dropped from the start.
struct OfflineConfigRead {
    OfflineConfigRecord record{};
    OfflineDoorSettings door;
    bool area_changes = false;
};
// Reads the text from an open file (its lines as the door wrote them,
// with LF or CR LF ends).
OfflineConfigRead readOfflineConfigText(platform::DosFile& file, MailPacket& packet,
                                        AreaChanges& changes);

// The Blue Wave family's loadOfflineConfig and saveOfflineConfig.
void loadBlueWaveOfflineConfig(MailPacket& packet, OfflineDoorSettings& door, AreaChanges& changes);
void saveBlueWaveOfflineConfig(MailPacket& packet, OfflineDoorSettings& door, AreaChanges& changes);

}  // namespace quillon::msgbase
