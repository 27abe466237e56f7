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
    // The record is written under a name of its own first and takes the
    // restart file's name only when it is whole: on a full disk the
    // restart file of a resumed packet stays as it was, and no half record
    // is left behind.
    const std::string scratch = path_ + ".$$$";
    std::FILE* f = std::fopen(scratch.c_str(), "w+b");
    bool written = f && std::fwrite(&record, sizeof record, 1, f) == 1;
    if (f) written = std::fclose(f) == 0 && written;
    written = written && std::rename(scratch.c_str(), path_.c_str()) == 0;
    std::error_code ec;
    if (!written) std::filesystem::remove(scratch, ec);
    if (written) {
        // A packet may carry a file of this name in another case; the
        // reader's own file takes its place.
        for (std::filesystem::directory_iterator it(hostPath(work_dir), ec);
             !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
            const std::string name = it->path().filename().string();
            std::error_code rm;
            if (name != kRestartFileName && platform::equalsCaseless(name, kRestartFileName))
                std::filesystem::remove(it->path(), rm);
        }
        file_ = std::fopen(path_.c_str(), "r+b");
    }
    if (!file_) {
        ui.fatalMessage("Could not create file " + path_ + "!\n");
        platform::exitProgram(1);
    }
}

void RestartFile::setReplyPacketSettled(bool settled) {
    if (!file_) return;
    uint8_t flag = settled ? 1 : 0;
    std::fseek(file_, offsetof(RestartRecord, reply_packet_settled), SEEK_SET);
    std::fwrite(&flag, 1, 1, file_);
    std::fclose(file_);
    file_ = std::fopen(path_.c_str(), "r+b");
}

void RestartFile::setPacketFileName(const std::string& file_name) {
    char field[sizeof(RestartRecord::packet_file_name)] = {};
    if (!file_ || file_name.size() >= sizeof field) return;
    file_name.copy(field, file_name.size());
    std::fseek(file_, offsetof(RestartRecord, packet_file_name), SEEK_SET);
    std::fwrite(field, sizeof field, 1, file_);
    std::fclose(file_);
    file_ = std::fopen(path_.c_str(), "r+b");
}

void RestartFile::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

void RestartFile::remove() {
    close();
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

}  // namespace quillon::packets
