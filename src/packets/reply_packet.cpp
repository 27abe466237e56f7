/*
 * Packs the Reply work path into one reply packet and judges success by whether the packet file
 * exists afterwards, not by anything the archiver reports. buildReplyPacket() works in a fixed
 * order: refuse unusable names, clear scratch files, test whether there is anything to send, put
 * the old packet aside, run the archiver, then drop or restore the old packet. Identifier plus
 * reply extension is the name used both to find the old packet and to check for the new one, so
 * the job's extension must match what the archiver produces.
 */
#include "packets/reply_packet.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "compose/pgp_actions.h"
#include "packets/work_dirs.h"
#include "reader/omen_filter_lists.h"

namespace quillon::packets {

namespace fs = std::filesystem;

std::string replyExtension(uint8_t family, ArchiverType archiver) {
    switch (family) {
    case kFamilyHippo: return ".HRA";
    case kFamilyOmen: return archiverDefaultExtension(archiver);
    case kFamilyQwk: return ".REP";
    default: return ".NEW";
    }
}

std::string replyPacketPath(const ReplyPacketJob& job, const ArchiverSettings& settings) {
    std::string name = job.identifier + job.reply_extension;
    if (auto found = findCaseless(settings.reply_packet_dir, name)) return *found;
    return joinPath(settings.reply_packet_dir, name);
}

bool buildReplyPacket(const ReplyPacketJob& job, const ArchiverSettings& settings,
                      ProgramRunner& runner, ArchiverUi& ui) {
    if (!job.settled) return true;

    const std::string packet_name = job.identifier + job.reply_extension;
    const std::string bak_name = job.identifier + ".BAK";
    // Both names are tested before the first removal or rename, since they are joined onto
    // directory paths from here on.
    if (!isPlainFileName(packet_name) || !isPlainFileName(job.identifier)) {
        ui.notice("Packet not built!",
                  {"The packet identifier \"" + job.identifier + "\" cannot name a file.",
                   "Work directories are not erased."});
        return false;
    }
    const std::string& dir = settings.reply_packet_dir;
    const std::string& work = settings.reply_work_dir;

    // Scratch files go before packing because the archiver is given *.* and would take them into
    // the packet.
    compose::removePgpLeftovers(work);
    reader::removeFilterListScratch(work);
    // One of these is enough: with no replies and no pending changes, a lone identifier + ".REQ"
    // still gets a packet built.
    bool something_to_send = job.reply_count > 0 || job.pending_changes ||
                             plainFileExists(work, job.identifier + ".REQ") ||
                             plainFileExists(work, job.identifier + ".OLC") ||
                             plainFileExists(work, job.identifier + ".PDQ");
    if (!something_to_send) {
        removeCaseless(dir, packet_name);
        return true;
    }

    // The old reply packet steps aside while the archiver runs, so that
    // the check below sees only what the archiver made. Were it left in
    // place, an archiver that adds to an existing archive would pass the
    // check without having packed anything.
    std::error_code ec;
    std::string bak_path = joinPath(dir, bak_name);
    std::string old_path;
    if (auto old = findCaseless(dir, packet_name)) {
        removeCaseless(dir, bak_name);
        fs::rename(*old, bak_path, ec);
        if (ec) {
            ui.packetNotFound();
            return false;
        }
        old_path = *old;
    }

    // OMEN reply packets get their extension from the archiver.
    std::string target = absolutePath(joinPath(dir, job.identifier)) +
                         (job.family == kFamilyOmen ? std::string() : job.reply_extension);
    // An empty word skips the archiver. No packet then appears, so the failure path below puts the
    // old one back.
    std::string word = argumentWord(target);
    if (!word.empty())
        runArchiver(settings.packCommand(job.archiver), " " + word + " *.*", work,
                    kLangPacking, settings.display_output, runner, ui);

    if (plainFileExists(dir, packet_name)) {
        if (!old_path.empty()) fs::remove(bak_path, ec);
        return true;
    }

    // old_path is the path as found on disk, so the old packet returns with its own letter case.
    if (!old_path.empty()) fs::rename(bak_path, old_path, ec);
    ui.packetNotFound();
    return false;
}

}  // namespace quillon::packets
