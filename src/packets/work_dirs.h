#pragma once
// The two work directories (the Work path with the unpacked mail packet,
// the Reply work path with everything that goes into the reply packet)
// and the path helpers the archiver operations share.
//
// Invariant kept here: after sweepWorkDirectory() the files of a work
// directory are plain files with a single link each, and it has no
// subdirectory an archiver made, so that nothing the reader opens there
// can lead outside it.

#include <optional>
#include <string>
#include <vector>

namespace quillon::packets {

class ArchiverUi;

// A configured path as the host spells it: "\" becomes "/", a drive
// prefix "X:" is dropped.
std::string hostPath(const std::string& configured);
// dir (with or without a trailing separator) + name.
std::string joinPath(const std::string& dir, const std::string& name);
// The absolute form of a host path (relative paths are taken from the
// current directory at the time of the call).
std::string absolutePath(const std::string& path);

// True for a name that stays inside the directory it is joined to: not
// empty, not "." or "..", no "/" or "\" or ":", no character the runner
// would take as a wildcard, quote or redirection, no blank, no control
// character.
bool isPlainFileName(const std::string& name);

// The entry of dir whose name equals name ignoring case (the exact name
// first), as a full path; nothing when there is none.
std::optional<std::string> findCaseless(const std::string& dir, const std::string& name);
// True when dir holds a plain file of that name in any case.
bool plainFileExists(const std::string& dir, const std::string& name);
// Removes every file of dir named name in any case; true when one went.
bool removeCaseless(const std::string& dir, const std::string& name);

// Creates every missing directory along path, silently; true when the
// directory exists afterwards.
bool ensureDirectory(const std::string& path);

// Empties a work directory of files: every entry but a subdirectory goes
// (plain files, and links, pipes or devices; a link is removed, never
// followed). Subdirectories are left: the reader never puts one there,
// and the user may have pointed the setting at a directory of their own.
// The restart file is removed before anything else.
// A file that cannot be removed ends the program: "Sorry, file '%s'
// couldn't be erased!\n" through ui.fatalMessage(), then exit status 1.
// A missing directory is empty.
void eraseWorkDirectory(const std::string& path, ArchiverUi& ui);

// The names of the subdirectories of dir.
std::vector<std::string> subdirectoryNames(const std::string& dir);

// Run after every unpacking, before anything opens a file in dir: removes
// every entry that is not a plain file (symbolic links, devices, pipes,
// sockets, and subdirectories with their contents unless they are among
// dirs_before, those that were there before the archiver ran) and every
// plain file with more than one link (a hard link could lead to a file
// elsewhere). Returns the names removed, sorted.
std::vector<std::string> sweepWorkDirectory(const std::string& dir,
                                            const std::vector<std::string>& dirs_before = {});

// The files of the Reply work path that carry replies never packed into a
// reply packet: every plain file except empty ones and a reply store
// ("*.UPL") that holds no reply record (its 256-byte header at most).
std::vector<std::string> unsentReplyFiles(const std::string& reply_work_dir);

}  // namespace quillon::packets
