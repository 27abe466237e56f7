/*
 * Stores the state needed to resume an open packet and reads it back at the next start.
 * RestartFile holds the record and the optional previous name in memory; its setters change that
 * copy and then have rewrite() put the whole of it on disk. create() must come first, because the
 * setters do nothing without an open file. The two free functions work from the directory alone
 * and read the two parts of the file separately, so a missing second part does not spoil the
 * record.
 */
#include "packets/restart_file.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/fixed_text.h"
#include "packets/work_dirs.h"
#include "platform/console.h"
#include "platform/dos_files.h"

namespace quillon::packets {

RestartFile::~RestartFile() { close(); }

void RestartFile::create(const std::string& work_dir, const RestartRecord& record, ArchiverUi& ui) {
    close();
    path_ = joinPath(work_dir, kRestartFileName);
    record_ = record;
    previous_name_.clear();
    // On a full disk the restart file of a resumed packet stays as it was,
    // and no half record is left behind.
    if (!rewrite()) {
        close();
        ui.fatalMessage("Could not create file " + path_ + "!\n");
        platform::exitProgram(1);
    }
    // A packet may carry a file of this name in another case; the reader's
    // own file takes its place.
    std::error_code ec;
    for (std::filesystem::directory_iterator it(hostPath(work_dir), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code rm;
        if (name != kRestartFileName && platform::equalsCaseless(name, kRestartFileName))
            std::filesystem::remove(it->path(), rm);
    }
}

bool RestartFile::rewrite() {
    // The handle is closed first because some systems refuse to rename a file over one that is
    // open.
    if (file_) std::fclose(file_);
    file_ = nullptr;
    const std::string scratch = path_ + ".$$$";
    // Made anew ("x": it must not exist), so that a link of that name left
    // in the Work path is removed rather than followed.
    std::error_code gone;
    std::filesystem::remove(scratch, gone);
    std::FILE* f = std::fopen(scratch.c_str(), "w+bx");
    // The record takes 143 bytes. During a rename the old name follows in 13 more, 156 in all.
    bool written = f && std::fwrite(&record_, sizeof record_, 1, f) == 1;
    if (written && !previous_name_.empty()) {
        char field[kRestartNameSize] = {};
        previous_name_.copy(field, sizeof field - 1);
        written = std::fwrite(field, sizeof field, 1, f) == 1;
    }
    // fclose() comes first in the expression so that the file is closed even after a failed write.
    // Its result counts too, since buffered data may reach the disk only here.
    if (f) written = std::fclose(f) == 0 && written;
    written = written && std::rename(scratch.c_str(), path_.c_str()) == 0;
    if (!written) {
        std::error_code ec;
        std::filesystem::remove(scratch, ec);
    }
    // Reopened after a failure as well: the old file is still in place, and later changes need a
    // handle to be accepted.
    file_ = std::fopen(path_.c_str(), "r+b");
    return written && file_ != nullptr;
}

void RestartFile::setReplyPacketSettled(bool settled) {
    if (!file_) return;
    record_.reply_packet_settled = settled ? 1 : 0;
    rewrite();
}

void RestartFile::setPacketFileName(const std::string& file_name, const std::string& previous_name) {
    // Twelve characters are the limit, as in "ABCDEFGH.ZIP", because the thirteenth byte holds the
    // NUL.
    if (!file_ || file_name.size() >= kRestartNameSize || previous_name.size() >= kRestartNameSize) return;
    // Clearing the field keeps the tail of a longer old name from showing behind a shorter new
    // one.
    std::memset(record_.packet_file_name, 0, sizeof record_.packet_file_name);
    file_name.copy(record_.packet_file_name, file_name.size());
    // A call without a previous name empties this, so the next file written ends after the record
    // and no rename counts as under way.
    previous_name_ = previous_name;
    rewrite();
}

void RestartFile::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

void RestartFile::remove() {
    close();
    previous_name_.clear();
    if (!path_.empty()) {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
}

std::optional<RestartRecord> readRestartFile(const std::string& work_dir) {
    auto path = findCaseless(work_dir, kRestartFileName);
    if (!path) return std::nullopt;
    std::FILE* f = std::fopen(path->c_str(), "rb");
    if (!f) return std::nullopt;
    RestartRecord record;
    size_t got = std::fread(&record, sizeof record, 1, f);
    std::fclose(f);
    if (got != 1) return std::nullopt;
    std::string name = fieldText(record.packet_file_name);
    if (name.empty() || name.size() >= sizeof record.packet_file_name || !isPlainFileName(name))
        return std::nullopt;
    return record;
}

std::string interruptedRenameSource(const std::string& work_dir) {
    auto path = findCaseless(work_dir, kRestartFileName);
    if (!path) return "";
    std::FILE* f = std::fopen(path->c_str(), "rb");
    if (!f) return "";
    char field[kRestartNameSize] = {};
    // The name starts right behind the record, at offset 143. A file that ends there makes the
    // read fall short, which means no rename was under way.
    const bool got = std::fseek(f, sizeof(RestartRecord), SEEK_SET) == 0 && std::fread(field, sizeof field, 1, f) == 1;
    std::fclose(f);
    // The last byte must be NUL, or building the string below would read past the field.
    if (!got || field[sizeof field - 1] != '\0') return "";
    const std::string name = field;
    return isPlainFileName(name) ? name : "";
}

}  // namespace quillon::packets
