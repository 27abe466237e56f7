#pragma once
// The in-use guards of the work directories: before the packet list
// changes anything, it makes sure no other copy of the reader works in the
// same Work path or Reply work path. The test is a rename of a file the
// other copy would hold open ("~RESTART.QLN", a reply store "*.UPL") and
// back; a rename that is refused means the directory is taken.

#include <string>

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
WorkPathsState checkWorkPaths(const std::string& work_dir, const std::string& reply_work_dir);

// The guards of the configured directories with their boxes: language
// strings 33 and 32 (Work path) or 34 and 32 (Reply work path), waiting
// for a key. True when both directories are free.
bool workPathsFree();

}  // namespace quillon::packets
