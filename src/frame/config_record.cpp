/*
 * Keeps the program-wide settings record and moves it between memory and disk as one raw image of
 * the struct, so its layout is the file format. loadConfig falls back to the defaults when no
 * whole record can be read, while reloadConfig then leaves the record alone. saveConfig completes
 * the directory names first and replaces the file by a rename. The remaining functions work out
 * the video mode and the PGP dialect and program from a record without storing the result.
 */
#include "frame/config_record.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "frame/config_defaults.h"
#include "frame/directories.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"
#include "platform/program_runner.h"

namespace quillon::frame {

namespace {

ConfigRecord g_config{};

// The position is the index into forward_text, so the two empty entries must stay to keep the
// closing line in the last slot.
constexpr const char* kForwardDefaults[kForwardTextCount] = {
    "@CR@=== Forwarded Message Follows ================================@CR@@CR@",
    " * Originally By: @FROM@@CR@",
    " * Originally To: @TO@@CR@",
    " * Original Subj: @SUBJ@@CR@",
    " * Original Date: @DATE@@CR@",
    " * Original Area: @AREA@@CR@",
    " * Forwarded by : Quillon/@OS@ v@VER@@CR@@CR@",
    "",
    "",
    "==============================================================@CR@@CR@",
};

// The order matters, because video_mode stores a 1-based position in this list: 2 means 80 by 50.
constexpr VideoModeEntry kVideoModeDefaults[kVideoModeCount] = {
    {80, 25, 0x0003, 0x0000},  {80, 50, 0x1112, 0x0000},  {80, 60, 0x4F02, 0x0108},
    {132, 43, 0x4F02, 0x010A}, {132, 60, 0x4F02, 0x010C},
};

void setArchiver(char (&pack)[256], char (&unpack)[256], ArchiverDefault which) {
    const ArchiverCommandDefaults& row = archiverDefault(which);
    setFieldText(pack, row.pack);
    setFieldText(unpack, row.unpack);
}

bool readRecord(const std::string& file_name, ConfigRecord& out) {
    platform::DosFile file;
    if (!file.open(file_name, platform::OpenMode::Read)) return false;
    // Reading into a local buffer keeps out unchanged when the file turns out too short. Bytes
    // beyond one record are ignored.
    ConfigRecord buffer;
    size_t got = 0;
    // A read may return fewer bytes than asked for, so the loop goes on until the record is full
    // or a read gives nothing.
    while (got < sizeof buffer) {
        size_t n = file.read(reinterpret_cast<char*>(&buffer) + got, sizeof buffer - got);
        if (n == 0) break;
        got += n;
    }
    if (got < sizeof buffer) return false;
    std::memcpy(&out, &buffer, sizeof out);
    return true;
}

}  // namespace

ConfigRecord& config() { return g_config; }

void setConfigDefaults() { setConfigDefaults(g_config); }

void setConfigDefaults(ConfigRecord& r) {
    // Has to come first: it empties every field not set below, pgp_program and pgp_dialect among
    // them, and would wipe out values set earlier.
    std::memset(&r, 0, sizeof r);

    setArchiver(r.zip_pack_cmd, r.zip_unpack_cmd, ArchiverDefault::Zip);
    setArchiver(r.arj_pack_cmd, r.arj_unpack_cmd, ArchiverDefault::Arj);
    setArchiver(r.rar_pack_cmd, r.rar_unpack_cmd, ArchiverDefault::Rar);
    setArchiver(r.uc2_pack_cmd, r.uc2_unpack_cmd, ArchiverDefault::Uc2);
    setArchiver(r.lha_pack_cmd, r.lha_unpack_cmd, ArchiverDefault::Lha);
    setArchiver(r.aux_pack_cmd, r.aux_unpack_cmd, ArchiverDefault::Aux);
    setFieldText(r.editor_cmd, defaultEditorCommand());
    // Without PGPPATH the field stays empty from the memset.
    if (const char* pgp = std::getenv("PGPPATH")) setFieldText(r.pgp_path, pgp);

    std::string base = platform::currentDirectory();
    // The separator goes on first so that the directory names can simply be appended.
    addBackslash(base);
    setFieldText(r.data_dir, base + "DATA");
    setFieldText(r.packet_dir, base + "DOWNLOAD");
    setFieldText(r.reply_packet_dir, base + "UPLOAD");
    setFieldText(r.work_dir, base + "WORK");
    setFieldText(r.reply_work_dir, base + "REPLY");
    setFieldText(r.unpacked_dir, base + "PACKETS");
    setFieldText(r.old_packet_dir, base + "OLDPKTS");

    r.display_flags = 0x1B;
    r.saver_seconds = 300;
    r.packet_sort = 1;
    r.packet_flags = 0x000B;
    setFieldText(r.reply_other_area_text,
                 " * Replying to a message originally in area @AREA@@CR@@CR@");
    setFieldText(r.crosspost_text, " * Crossposted from: @AREA@@CR@");
    setFieldText(r.carbon_text1, " * Carbon copies sent to : @RTO@@CR@");
    // The 27 blanks equal the length of the text before "@RTO@" in carbon_text1, so further names
    // line up below the first.
    setFieldText(r.carbon_text2, std::string(27, ' ') + "@RTO@@CR@");
    for (int i = 0; i < kForwardTextCount; ++i) setFieldText(r.forward_text[i], kForwardDefaults[i]);

    r.video_mode = 1;
    for (int i = 0; i < kVideoModeCount; ++i) r.video_modes[i] = kVideoModeDefaults[i];
    setFieldText(r.packet_masks, "*.QW? OMEN*.* *.MO? *.TU? *.WE? *.TH? *.FR? *.SA? *.SU?");
    setFieldText(r.title_name, "Quillon/@OS@ - @BBS@");
    r.justify_mode = 0;
    r.left_margin = 1;
    r.right_margin = 0;
}

bool loadConfig(const std::string& file_name) { return loadConfig(file_name, g_config); }

bool loadConfig(const std::string& file_name, ConfigRecord& record) {
    if (readRecord(file_name, record)) return true;
    // The result is false, yet the record is usable: it holds a full set of defaults.
    setConfigDefaults(record);
    return false;
}

bool reloadConfig(const std::string& file_name, ConfigRecord& record) {
    return readRecord(file_name, record);
}

bool saveConfig(const std::string& file_name) { return saveConfig(file_name, g_config); }

// Works on the caller's record itself: the completed directories and the marker stay changed in
// memory even when writing fails.
bool saveConfig(const std::string& file_name, ConfigRecord& r) {
    addBackslash(r.data_dir);
    addBackslash(r.packet_dir);
    addBackslash(r.reply_packet_dir);
    addBackslash(r.work_dir);
    addBackslash(r.unpacked_dir);
    addBackslash(r.old_packet_dir);
    addBackslash(r.pgp_path);
    r.saved_marker = 1;

    // The record goes to a scratch file beside the real one and is renamed
    // over it only when it is whole: a full disk or a kill leaves the old
    // file as it was. The user's own settings file may be a link to one kept
    // elsewhere: the file it leads to is the one replaced.
    std::error_code ec;
    std::string target = platform::resolveCaseless(file_name);
    // Renaming onto a link would replace the link with a plain file, so the scratch file has to be
    // made beside the file it leads to.
    if (std::filesystem::is_symlink(target, ec)) {
        const std::filesystem::path real = std::filesystem::weakly_canonical(target, ec);
        if (ec) return false;
        target = real.string();
    }
    // It stays in the target's directory because a rename cannot cross file systems.
    const std::string scratch = target + ".$$$";
    platform::DosFile file;
    if (!file.open(scratch, platform::OpenMode::Create)) return false;
    const bool written = file.write(&r, sizeof r);
    // Closed before the rename, so the file is finished when it takes the real name.
    file.close();
    // rename sets ec afresh, so an error is_symlink may have left for a target that does not exist
    // yet does not count as a failure.
    if (written) std::filesystem::rename(scratch, target, ec);
    if (!written || ec) {
        // Either the write or the rename failed; the old file is still in place and only the
        // scratch file has to go.
        platform::deleteFile(scratch);
        return false;
    }
    return true;
}

// Changes the record in memory only: nothing is written and saved_marker is not set.
void addBackslashToDirectories(ConfigRecord& r) {
    addBackslash(r.data_dir);
    addBackslash(r.packet_dir);
    addBackslash(r.reply_packet_dir);
    addBackslash(r.work_dir);
    addBackslash(r.reply_work_dir);
    addBackslash(r.unpacked_dir);
    addBackslash(r.old_packet_dir);
}

const VideoModeEntry& currentVideoMode(const ConfigRecord& record) {
    int n = record.video_mode;
    // A number outside the list, such as 0, selects the first mode instead of indexing outside the
    // array. The result refers into record and lives only as long as it does.
    if (n < 1 || n > kVideoModeCount) n = 1;
    return record.video_modes[n - 1];
}

// An entry left all zero fails both tests, and a 40-column mode fails the second.
bool videoModeUsable(const VideoModeEntry& mode) { return mode.mode_ax > 1 && mode.columns >= 80; }

PgpDialect effectivePgpDialect(const ConfigRecord& record) {
    // An explicit setting wins over everything else; any other stored value falls through to the
    // guesses below.
    switch (static_cast<PgpDialect>(record.pgp_dialect)) {
        case PgpDialect::Pgp2:
            return PgpDialect::Pgp2;
        case PgpDialect::GnuPG:
            return PgpDialect::GnuPG;
        default:
            break;
    }
    std::string program = fieldText(record.pgp_program);
    // Only the start of the bare file name counts: "/usr/bin/gpg2" gives "gpg2" and so GnuPG,
    // while any other program name means the Pgp2 dialect.
    if (!program.empty())
        return platform::baseName(program).rfind("gpg", 0) == 0 ? PgpDialect::GnuPG : PgpDialect::Pgp2;
    // With nothing configured, finding "pgp" on this host decides. GnuPG is the answer otherwise,
    // without checking that "gpg" exists.
    return platform::findProgram("pgp").empty() ? PgpDialect::GnuPG : PgpDialect::Pgp2;
}

// A configured program is returned as it stands. Otherwise the name follows the dialect, so
// program and dialect agree for the same record.
std::string effectivePgpProgram(const ConfigRecord& record) {
    std::string program = fieldText(record.pgp_program);
    if (!program.empty()) return program;
    return effectivePgpDialect(record) == PgpDialect::Pgp2 ? "pgp" : "gpg";
}

const char* pgpDialectName(PgpDialect dialect) {
    return dialect == PgpDialect::Pgp2 ? "pgp2" : "gnupg";
}

}  // namespace quillon::frame
