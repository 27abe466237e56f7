#include "packets/unpack.h"

#include "packets/work_dirs.h"

namespace quillon::packets {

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
                    kUnpackingBoxText, settings.display_output, runner, ui);
    sweepWorkDirectory(settings.work_dir, dirs_before);
    return true;
}

void unpackReplyPacket(const std::string& reply_packet_path, const std::string& identifier,
                       const ArchiverSettings& settings, const ReplyStoreHooks& hooks,
                       ProgramRunner& runner, ArchiverUi& ui) {
    if (hooks.close_replies) hooks.close_replies();
    removeCaseless(settings.reply_work_dir, identifier + ".UPL");
    if (hooks.mark_settled) hooks.mark_settled();

    ArchiverType type = detectArchiverTypeOfFile(hostPath(reply_packet_path));
    std::vector<std::string> dirs_before = subdirectoryNames(settings.reply_work_dir);
    std::string word = argumentWord(absolutePath(reply_packet_path));
    if (!word.empty())
        runArchiver(settings.unpackCommand(type), " " + word, settings.reply_work_dir,
                    kUnpackingBoxText, settings.display_output, runner, ui);
    sweepWorkDirectory(settings.reply_work_dir, dirs_before);

    if (hooks.open_replies) hooks.open_replies(joinPath(settings.reply_work_dir, identifier + "."));
}

}  // namespace quillon::packets
