#include "packets/unpack.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "packets/work_dirs.h"
#include "platform/dos_files.h"

namespace quillon::packets {

namespace {

// True when dir exists (it is made when missing) and a file can be made in
// it: a probe file is created and removed again.
bool isWritableDirectory(const std::string& dir) {
    if (!ensureDirectory(dir)) return false;
    const std::string probe = joinPath(dir, "~QLNPROBE.$$$");
    // Made anew ("x"), so that a link of that name is never followed.
    std::error_code ec;
    std::filesystem::remove(probe, ec);
    std::FILE* f = std::fopen(probe.c_str(), "wbx");
    if (!f) return false;
    std::fclose(f);
    std::filesystem::remove(probe, ec);
    return true;
}

}  // namespace

bool prepareWorkDirectories(const ArchiverSettings& settings, ArchiverUi& ui) {
    ensureDirectory(settings.work_dir);
    ensureDirectory(settings.reply_work_dir);
    std::vector<std::string> unsent = unsentReplyFiles(settings.reply_work_dir);
    if (!unsent.empty() && !ui.confirmEraseUnsentReplies(unsent)) return false;
    eraseWorkDirectory(settings.work_dir, ui);
    eraseWorkDirectory(settings.reply_work_dir, ui);
    return true;
}

bool unpackPacket(const std::string& packet_path, ArchiverType type,
                  const ArchiverSettings& settings, ProgramRunner& runner, ArchiverUi& ui) {
    if (!prepareWorkDirectories(settings, ui)) return false;
    std::vector<std::string> dirs_before = subdirectoryNames(settings.work_dir);
    // The archiver runs in the Work path: a relative path would name a
    // file below it.
    std::string word = argumentWord(absolutePath(packet_path));
    if (!word.empty())
        runArchiver(settings.unpackCommand(type), " " + word, settings.work_dir,
                    kLangUnpacking, settings.display_output, runner, ui);
    sweepWorkDirectory(settings.work_dir, dirs_before);
    return true;
}

bool unpackReplyPacket(const std::string& reply_packet_path, const std::string& identifier,
                       const ArchiverSettings& settings, const ReplyStoreHooks& hooks,
                       ProgramRunner& runner, ArchiverUi& ui) {
    if (hooks.close_replies) hooks.close_replies();
    removeCaseless(settings.reply_work_dir, identifier + ".UPL");
    const std::string base = joinPath(settings.reply_work_dir, identifier + ".");

    // Nothing can come out of the reply packet into a Reply work path that
    // cannot be made or written; settling it anyway would let the next
    // close take it for an emptied reply packet and remove it.
    if (!isWritableDirectory(settings.reply_work_dir)) {
        ui.notice("Reply packet not loaded",
                  {"The reply work directory", hostPath(settings.reply_work_dir),
                   "cannot be written. The old reply packet is kept."});
        if (hooks.open_replies) hooks.open_replies(base);
        return false;
    }
    ArchiverType type = detectArchiverTypeOfFile(hostPath(reply_packet_path));
    std::vector<std::string> dirs_before = subdirectoryNames(settings.reply_work_dir);
    const size_t files_before = platform::findFiles(settings.reply_work_dir, "*.*").size();
    std::string word = argumentWord(absolutePath(reply_packet_path));
    if (!word.empty())
        runArchiver(settings.unpackCommand(type), " " + word, settings.reply_work_dir,
                    kLangUnpacking, settings.display_output, runner, ui);
    sweepWorkDirectory(settings.reply_work_dir, dirs_before);

    // The reply packet counts as loaded only when something came out of it:
    // settled, an emptied reply packet is removed at the next close, which
    // for a packet the archiver could not read (missing or failing, a
    // damaged file) would lose the user's replies.
    const bool loaded = platform::findFiles(settings.reply_work_dir, "*.*").size() > files_before;
    if (!loaded) {
        ui.notice("Reply packet not loaded",
                  {"Nothing could be unpacked from", hostPath(reply_packet_path),
                   "The old reply packet is kept."});
    } else if (hooks.mark_settled) {
        hooks.mark_settled();
    }
    if (hooks.open_replies) hooks.open_replies(base);
    return loaded;
}

}  // namespace quillon::packets
