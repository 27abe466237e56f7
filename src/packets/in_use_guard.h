#pragma once
// The in-use guards of the work directories: before the packet list or the
// reply-only mode changes anything, it makes sure no other copy of the
// reader works in the same Work path or Reply work path, and keeps them
// for itself while it works there.
//
// A directory is taken when another process holds its lock
// (platform::DirectoryLock), or when a file the other copy would hold open
// ("~RESTART.QLN", a reply store "*.UPL") cannot be renamed and back. A
// reader that was killed holds no lock: its restart file is offered again.

#include <string>
#include <vector>

#include "platform/directory_lock.h"

namespace quillon::packets {

// The name the restart file takes during the test: its last character
// replaced by a tilde.
inline constexpr const char* kRestartProbeName = "~RESTART.QL~";
// The name the first reply store takes during the test.
inline constexpr const char* kReplyStoreProbeName = "QUILLON.$$~";

// True when work_dir holds the restart file and it cannot be renamed to
// the probe name and back. A directory without the file is free.
bool workPathInUse(const std::string& work_dir);
// True when reply_work_dir holds a file matching "*.UPL" and the first one
// cannot be renamed to the probe name and back.
bool replyWorkPathInUse(const std::string& reply_work_dir);

enum class WorkPathsState { Free, WorkPathInUse, ReplyWorkPathInUse };

// Holds the locks of both work directories while it lives (one lock when
// they are the same directory). Invariant: after take() returned Free,
// both directories exist and are locked by this object.
class WorkPathsClaim {
public:
    // Creates missing directories, runs the rename tests and takes the
    // locks. Anything but Free leaves nothing locked.
    WorkPathsState take(const std::string& work_dir, const std::string& reply_work_dir);
    void release() { locks_.clear(); }

private:
    // Free, or the directory is in use.
    bool lock(const std::string& dir);

    std::vector<platform::DirectoryLock> locks_;
};

// The guards without keeping anything: what take() would answer now.
WorkPathsState checkWorkPaths(const std::string& work_dir, const std::string& reply_work_dir);

// The guards of the configured directories with their boxes: language
// strings 33 and 32 (Work path) or 34 and 32 (Reply work path), waiting
// for a key. True when both directories are free; claim then holds them.
bool claimWorkPaths(WorkPathsClaim& claim);

}  // namespace quillon::packets
