#pragma once
// The global settings record. It is at once the program's settings in
// memory and the exact image of the configuration file ("QlnDOS.CFG" or
// the file named with /c): read whole at start-up, written whole by the
// setup screens. There is no header, version or checksum.
//
// Texts are NUL-terminated and NUL-padded inside their fields, but a file
// from elsewhere may fill a field to its last byte: read text fields with
// fieldText() (platform/fixed_text.h), which never runs into the next field,
// and write them with setFieldText().

#include <cstddef>
#include <cstdint>
#include <string>

namespace quillon::frame {

constexpr size_t kConfigRecordSize = 11362;
constexpr int kVideoModeCount = 5;
constexpr int kExternalProgramCount = 9;
constexpr int kForwardTextCount = 10;

// display_flags bits
constexpr uint8_t DF_DATE_TIME = 0x01;       // "Display date/time"
constexpr uint8_t DF_APPEND_SAVE = 0x02;     // "Append to savefile" Yes
constexpr uint8_t DF_ARCHIVER_OUTPUT = 0x04; // "Display archiver output"
constexpr uint8_t DF_APPEND_ASK = 0x08;      // "Append to savefile" Ask (wins over Yes)
constexpr uint8_t DF_SCROLL_BAR = 0x10;      // "Scroll bar in msgs"
constexpr uint8_t DF_TAGLINE_AFTER_SIG = 0x20;  // "Tagline after sig"

// packet_flags bits
constexpr uint16_t PF_AUTO_BOOKMARKS = 0x01;   // "Auto save bookmarks"
constexpr uint16_t PF_AUTO_RENAME = 0x02;      // "Automatic packet rename"
constexpr uint16_t PF_KEEP_UNPACKED = 0x04;    // "Keep packets unpacked"
constexpr uint16_t PF_KEEP_PACKED = 0x08;      // " - Keep packed packets"
constexpr uint16_t PF_QWK_INDEXES = 0x10;      // "Create QWK indexes" Always
constexpr uint16_t PF_QWK_MIXED_CASE = 0x20;   // "Mixed case in QWK msgs" Always
constexpr uint16_t PF_AUTO_MOVE = 0x40;        // "Auto move msg packet"
constexpr uint16_t PF_SHOW_DIRECTORIES = 0x80; // "Display directories"

// How the PGP program is driven (pgp_dialect).
enum class PgpDialect : uint8_t {
    Auto = 0,   // "pgp2" when a program "pgp" is installed, else "gnupg"
    Pgp2 = 1,   // PGP 2.x command lines
    GnuPG = 2,  // the same five actions with GnuPG options
};

#pragma pack(push, 1)

// One entry of the video-mode table. mode_ax and mode_bx are what the video
// BIOS was given to set the mode; here they are stored and edited only.
struct VideoModeEntry {
    uint16_t columns;
    uint16_t rows;
    uint16_t mode_ax;
    uint16_t mode_bx;
};

// Invariant: sizeof == kConfigRecordSize, every field at its file offset.
struct ConfigRecord {
    uint8_t saved_marker;           // 1 once the setup screens wrote the file
    char user_name[36];
    char zip_pack_cmd[256];
    char zip_unpack_cmd[256];
    char arj_pack_cmd[256];
    char arj_unpack_cmd[256];
    char rar_pack_cmd[256];
    char rar_unpack_cmd[256];
    char uc2_pack_cmd[256];
    char uc2_unpack_cmd[256];
    char lha_pack_cmd[256];
    char lha_unpack_cmd[256];
    char aux_pack_cmd[256];
    char aux_unpack_cmd[256];
    char editor_cmd[256];
    char spell_checker_cmd[256];
    char tagline_manager_cmd[256];
    char pgp_path[256];             // directory PGP runs in (its temporary files)
    char external_cmd[kExternalProgramCount][256];  // "External program 1".."9"
    char data_dir[256];
    char packet_dir[256];
    char reply_packet_dir[256];
    char work_dir[256];
    char reply_work_dir[256];
    char unpacked_dir[256];
    char old_packet_dir[256];
    uint8_t display_flags;          // DF_* bits
    uint16_t saver_seconds;
    uint8_t packet_sort;            // 1 date, 2 name, 3 extension
    uint16_t packet_flags;          // PF_* bits
    char reply_other_area_text[129];
    char crosspost_text[129];
    char carbon_text1[129];
    char carbon_text2[129];
    char forward_text[kForwardTextCount][129];
    uint8_t video_mode;             // 1..5, entry of video_modes in use
    VideoModeEntry video_modes[kVideoModeCount];
    char packet_masks[256];
    char pgp_user_id[51];
    char title_name[61];
    uint8_t justify_mode;           // 0 none, 1 left, 2 both
    uint8_t left_margin;
    uint8_t right_margin;
    // Kept in the area that older files leave zero, so that zero means
    // "as installed": the PGP dialect (PgpDialect) and the program to run
    // ("" = "pgp" for pgp2, "gpg" for gnupg).
    uint8_t pgp_dialect;
    char pgp_program[80];
    uint8_t reserved[828];
};

#pragma pack(pop)

static_assert(sizeof(VideoModeEntry) == 8);
static_assert(offsetof(VideoModeEntry, columns) == 0);
static_assert(offsetof(VideoModeEntry, rows) == 2);
static_assert(offsetof(VideoModeEntry, mode_ax) == 4);
static_assert(offsetof(VideoModeEntry, mode_bx) == 6);

static_assert(sizeof(ConfigRecord) == kConfigRecordSize);
static_assert(offsetof(ConfigRecord, saved_marker) == 0);
static_assert(offsetof(ConfigRecord, user_name) == 1);
static_assert(offsetof(ConfigRecord, zip_pack_cmd) == 37);
static_assert(offsetof(ConfigRecord, zip_unpack_cmd) == 293);
static_assert(offsetof(ConfigRecord, arj_pack_cmd) == 549);
static_assert(offsetof(ConfigRecord, arj_unpack_cmd) == 805);
static_assert(offsetof(ConfigRecord, rar_pack_cmd) == 1061);
static_assert(offsetof(ConfigRecord, rar_unpack_cmd) == 1317);
static_assert(offsetof(ConfigRecord, uc2_pack_cmd) == 1573);
static_assert(offsetof(ConfigRecord, uc2_unpack_cmd) == 1829);
static_assert(offsetof(ConfigRecord, lha_pack_cmd) == 2085);
static_assert(offsetof(ConfigRecord, lha_unpack_cmd) == 2341);
static_assert(offsetof(ConfigRecord, aux_pack_cmd) == 2597);
static_assert(offsetof(ConfigRecord, aux_unpack_cmd) == 2853);
static_assert(offsetof(ConfigRecord, editor_cmd) == 3109);
static_assert(offsetof(ConfigRecord, spell_checker_cmd) == 3365);
static_assert(offsetof(ConfigRecord, tagline_manager_cmd) == 3621);
static_assert(offsetof(ConfigRecord, pgp_path) == 3877);
static_assert(offsetof(ConfigRecord, external_cmd) == 4133);
static_assert(sizeof(ConfigRecord::external_cmd) == 9 * 256);
static_assert(offsetof(ConfigRecord, data_dir) == 6437);
static_assert(offsetof(ConfigRecord, packet_dir) == 6693);
static_assert(offsetof(ConfigRecord, reply_packet_dir) == 6949);
static_assert(offsetof(ConfigRecord, work_dir) == 7205);
static_assert(offsetof(ConfigRecord, reply_work_dir) == 7461);
static_assert(offsetof(ConfigRecord, unpacked_dir) == 7717);
static_assert(offsetof(ConfigRecord, old_packet_dir) == 7973);
static_assert(offsetof(ConfigRecord, display_flags) == 8229);
static_assert(offsetof(ConfigRecord, saver_seconds) == 8230);
static_assert(offsetof(ConfigRecord, packet_sort) == 8232);
static_assert(offsetof(ConfigRecord, packet_flags) == 8233);
static_assert(offsetof(ConfigRecord, reply_other_area_text) == 8235);
static_assert(offsetof(ConfigRecord, crosspost_text) == 8364);
static_assert(offsetof(ConfigRecord, carbon_text1) == 8493);
static_assert(offsetof(ConfigRecord, carbon_text2) == 8622);
static_assert(offsetof(ConfigRecord, forward_text) == 8751);
static_assert(sizeof(ConfigRecord::forward_text) == 10 * 129);
static_assert(offsetof(ConfigRecord, video_mode) == 10041);
static_assert(offsetof(ConfigRecord, video_modes) == 10042);
static_assert(sizeof(ConfigRecord::video_modes) == 5 * 8);
static_assert(offsetof(ConfigRecord, packet_masks) == 10082);
static_assert(offsetof(ConfigRecord, pgp_user_id) == 10338);
static_assert(offsetof(ConfigRecord, title_name) == 10389);
static_assert(offsetof(ConfigRecord, justify_mode) == 10450);
static_assert(offsetof(ConfigRecord, left_margin) == 10451);
static_assert(offsetof(ConfigRecord, right_margin) == 10452);
static_assert(offsetof(ConfigRecord, pgp_dialect) == 10453);
static_assert(offsetof(ConfigRecord, pgp_program) == 10454);
static_assert(offsetof(ConfigRecord, reserved) == 10534);

// The one program-wide record.
ConfigRecord& config();

// Zero bytes everywhere, then the defaults of this host. The directory
// defaults are built from the current directory at this moment ("/MAIL"
// gives "/MAIL/DATA"); pgp_path comes from the environment variable
// "PGPPATH" when it is set.
void setConfigDefaults();
void setConfigDefaults(ConfigRecord& record);

// Reads the first record of the file. A file that cannot be opened or holds
// fewer than kConfigRecordSize bytes gives the defaults instead (a partly
// read record is overwritten completely); a longer file is accepted, only
// its first record counts. Nothing is written. Returns true when the file
// gave the record.
bool loadConfig(const std::string& file_name);
bool loadConfig(const std::string& file_name, ConfigRecord& record);

// Reads the record back from the file without falling back to defaults:
// false (and the record untouched) when the file cannot be opened or is
// short. The setup screens use this when their changes are thrown away.
bool reloadConfig(const std::string& file_name, ConfigRecord& record);

// Appends the directory separator to data_dir, packet_dir, reply_packet_dir,
// work_dir, unpacked_dir, old_packet_dir and pgp_path (not reply_work_dir),
// sets saved_marker to 1 and writes the record: into a scratch file
// beside it, renamed over the old file once whole (through a link, the file
// it leads to). When that fails the old file is left as it was and false is
// returned.
bool saveConfig(const std::string& file_name);
bool saveConfig(const std::string& file_name, ConfigRecord& record);

// Appends the separator to the seven directories data_dir .. old_packet_dir
// (not pgp_path), as done after loading.
void addBackslashToDirectories(ConfigRecord& record);

// The entry of video_modes that video_mode names; entry 1 when video_mode
// is outside 1..5.
const VideoModeEntry& currentVideoMode(const ConfigRecord& record);
// A mode entry can be applied only with mode_ax above 1 and at least 80
// columns.
bool videoModeUsable(const VideoModeEntry& mode);

// The PGP program and dialect in effect: the settings of the record, where
// "as installed" becomes "pgp2" with "pgp" when a program "pgp" is found on
// the path, else "gnupg" with "gpg".
PgpDialect effectivePgpDialect(const ConfigRecord& record);
std::string effectivePgpProgram(const ConfigRecord& record);
// "pgp2" or "gnupg".
const char* pgpDialectName(PgpDialect dialect);

}  // namespace quillon::frame
