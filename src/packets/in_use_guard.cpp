/*
 * Decides whether the Work path and the Reply work path can be worked in, and holds their locks if
 * so. claimWorkPaths passes the configured directories to WorkPathsClaim::take, which runs the
 * rename test and then the lock on each in turn; the resulting state picks the box to show. The
 * locks last as long as the claim object keeps them, so a caller must keep it alive while it works
 * there.
 */
#include "packets/in_use_guard.h"

#include "frame/config_record.h"
#include "packets/work_dirs.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"
#include "ui/dialogs.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::packets {

namespace {

// Renames path to probe_name in the same directory and back. False when
// either rename is refused.
bool renameAndBack(const std::string& path, const std::string& probe_name) {
    // The probe name lies in the same directory, so both renames change a name and move no data.
    const std::string probe = platform::joinPath(platform::dirName(path), probe_name);
    if (!platform::renameFile(path, probe)) return false;
    return platform::renameFile(probe, path);
}

void showInUseBox(int first_text) {
    ui::MessageBox box;
    box.lines = {ui::lang(first_text), ui::lang(kLangInUseSecondLine)};
    box.stress_line = 1;
    ui::ScreenGuard guard;
    ui::drawMessageBox(box, false);
    ui::waitAnyKey();
}

}  // namespace

bool workPathInUse(const std::string& work_dir) {
    const std::string path = platform::findCaseless(platform::normalizePath(work_dir), "~RESTART.QLN");
    if (path.empty()) return false;
    return !renameAndBack(path, kRestartProbeName);
}

bool replyWorkPathInUse(const std::string& reply_work_dir) {
    const std::string dir = platform::normalizePath(reply_work_dir);
    const auto stores = platform::findFiles(dir, "*.UPL");
    if (stores.empty()) return false;
    return !renameAndBack(platform::joinPath(dir, stores.front().name), kReplyStoreProbeName);
}

bool WorkPathsClaim::lock(const std::string& dir) {
    // When both paths name one directory, the second call finds it covered by the lock just taken
    // and adds none.
    for (const platform::DirectoryLock& held : locks_)
        if (held.covers(dir)) return true;
    ensureDirectory(dir);
    platform::DirectoryLock lock;
    switch (lock.tryLock(dir)) {
        case platform::DirectoryLock::Result::Taken:
            locks_.push_back(std::move(lock));
            return true;
        case platform::DirectoryLock::Result::HeldElsewhere:
            return false;
        case platform::DirectoryLock::Result::NoDirectory:
            // Nothing there to work in, nor to protect.
            return true;
    }
    return false;
}

WorkPathsState WorkPathsClaim::take(const std::string& work_dir, const std::string& reply_work_dir) {
    release();
    WorkPathsState state = WorkPathsState::Free;
    // The tests stop at the first failure, so the Work path is the one reported even when both are
    // in use. A busy Reply work path gives up the Work path lock again below.
    if (workPathInUse(work_dir) || !lock(work_dir))
        state = WorkPathsState::WorkPathInUse;
    else if (replyWorkPathInUse(reply_work_dir) || !lock(reply_work_dir))
        state = WorkPathsState::ReplyWorkPathInUse;
    if (state != WorkPathsState::Free) release();
    return state;
}

WorkPathsState checkWorkPaths(const std::string& work_dir, const std::string& reply_work_dir) {
    // The local claim drops its locks on return, but directories that take() had to create stay.
    WorkPathsClaim claim;
    return claim.take(work_dir, reply_work_dir);
}

bool claimWorkPaths(WorkPathsClaim& claim) {
    const auto& cfg = frame::config();
    switch (claim.take(fieldText(cfg.work_dir), fieldText(cfg.reply_work_dir))) {
        case WorkPathsState::Free:
            return true;
        case WorkPathsState::WorkPathInUse:
            showInUseBox(kLangInUseWorkPath);
            return false;
        case WorkPathsState::ReplyWorkPathInUse:
            showInUseBox(kLangInUseReplyWorkPath);
            return false;
    }
    return false;
}

}  // namespace quillon::packets
