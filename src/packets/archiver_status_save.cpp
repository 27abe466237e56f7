#include "packets/archiver_status_save.h"

#include <filesystem>
#include <system_error>

#include "packets/work_dirs.h"

namespace quillon::packets {

namespace fs = std::filesystem;

std::string statusFileName(bool omen, const std::string& identifier, const std::string& omen_board_id) {
    return omen ? "OMEN" + omen_board_id + ".XTI" : identifier + ".XTI";
}

void saveStatusFileIntoPacket(const StatusSaveJob& job, const ArchiverSettings& settings,
                              ProgramRunner& runner, ArchiverUi& ui) {
    std::error_code ec;
    auto status_path = findCaseless(settings.work_dir, job.status_file_name);
    if (!status_path || !fs::is_regular_file(fs::symlink_status(*status_path, ec))) return;

    if (!job.kept_unpacked && job.save_bookmarks) {
        auto packet = findCaseless(job.browse_dir, job.packet_file_name);
        if (!packet || !fs::is_regular_file(fs::status(*packet, ec))) return;
        fs::file_time_type old_time = fs::last_write_time(*packet, ec);
        if (ec) return;
        std::string packet_word = argumentWord(absolutePath(*packet));
        std::string status_word = argumentWord(fs::path(*status_path).filename().string());
        if (packet_word.empty() || status_word.empty()) return;
        runArchiver(settings.packCommand(job.archiver), " " + packet_word + " " + status_word,
                    settings.work_dir, kLangPacking, settings.display_output, runner, ui);
        // Adding the marks is no new download: the packet keeps its date
        // and with it its place in the packet list.
        if (fs::exists(*packet, ec)) fs::last_write_time(*packet, old_time, ec);
        return;
    }

    if (job.kept_unpacked && !job.save_bookmarks) {
        if (!isPlainFileName(job.stored_status_name)) return;
        std::string stored = joinPath(settings.unpacked_dir, job.stored_status_name);
        if (auto existing = findCaseless(settings.unpacked_dir, job.stored_status_name)) stored = *existing;
        // Copied beside it first and renamed over it when whole: on a full
        // disk the stored file keeps this visit's marks instead of being cut
        // short, which would forget every mark after the cut.
        // The scratch name is cleared first: a link of that name is removed,
        // never copied through.
        const std::string scratch = stored + ".$$$";
        fs::remove(scratch, ec);
        fs::copy_file(*status_path, scratch, ec);
        if (!ec) fs::rename(scratch, stored, ec);
        if (ec) fs::remove(scratch, ec);
    }
}

}  // namespace quillon::packets
