#pragma once
// DOS-style file access on a POSIX file system.
//
// Paths the program reads from its settings or the keyboard may use "\" or
// "/" and may start with a drive ("C:"); normalizePath() turns them into
// host paths. File names are case-insensitive as on DOS: every operation on
// an existing file finds it whatever the case of its name on disk, and a
// file created under a name that exists in another case reuses that file.
//
// Names that come from a packet go through findCaseless()/caselessPath()
// with a directory: those refuse anything but one plain name (no separator,
// no "." or ".."), so a packet can never point outside its directory.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::platform {

// DOS file attribute bits, as a directory search takes and reports them.
constexpr unsigned FA_RDONLY = 0x01;
constexpr unsigned FA_HIDDEN = 0x02;
constexpr unsigned FA_SYSTEM = 0x04;
constexpr unsigned FA_DIREC = 0x10;
constexpr unsigned FA_ARCH = 0x20;

// "\" becomes "/", a leading drive "X:" is dropped, doubled separators are
// folded into one. Everything else is kept as it is.
std::string normalizePath(std::string_view path);
// dir + "/" + name (no separator added when dir is empty or ends in one).
std::string joinPath(std::string_view dir, std::string_view name);
// The last component of a path (after normalising).
std::string baseName(std::string_view path);
// The part before the last component, without the separator ("" if none).
std::string dirName(std::string_view path);
// True for one plain file name: not empty, no "/" "\" ":" or NUL, not "."
// or "..".
bool isPlainFileName(std::string_view name);

// DOS names compare without regard to ASCII case.
bool equalsCaseless(std::string_view a, std::string_view b);
std::string upperAscii(std::string_view s);

// DOS wildcard matching of one file name against a mask, as findfirst does
// it for 8.3 names, carried over to long names: name and mask are split at
// their last dot into base and extension, and each half is matched on its
// own. "?" matches one character or nothing at the end of the half; "*"
// matches the rest of the half (characters after it in the same half are
// ignored, as on DOS). A mask without a dot matches names without an
// extension only, so "*" is every name without a dot, and "*.*" is every
// name. Case-insensitive.
bool dosMatch(std::string_view mask, std::string_view name);

// The real path of the entry called name (any case) in dir, or "" when
// there is none or name is not a plain file name. An exact match wins over
// other spellings; among several other spellings the first in byte order.
std::string findCaseless(const std::string& dir, const std::string& name);
// The path to use for creating name in dir: the existing file in another
// case when there is one, else dir/name. "" when name is not plain.
std::string caselessPath(const std::string& dir, const std::string& name);
// A normalised path whose every existing component is matched without
// regard to case; components that do not exist are kept as given.
std::string resolveCaseless(const std::string& path);

// --- directory search ---------------------------------------------------
struct DirEntry {
    std::string name;  // the name as it is on disk
    int64_t size = 0;
    int64_t mtime = 0;  // seconds since 1970
    unsigned attributes = 0;  // FA_* bits
    bool isDirectory() const { return (attributes & FA_DIREC) != 0; }
    bool isHidden() const { return (attributes & FA_HIDDEN) != 0; }
    bool isSystem() const { return (attributes & FA_SYSTEM) != 0; }
};

// Entries of dir whose names match mask, sorted by name (upper-cased,
// then as on disk). As on DOS, normal files (read-only and archive
// included) are always reported; directories, hidden entries (a name
// starting with ".") and system entries (anything that is neither a
// regular file nor a directory) only when their bit is in attributes.
// "." and ".." are never reported.
std::vector<DirEntry> findFiles(const std::string& dir, const std::string& mask,
                                unsigned attributes = 0);
// The same with a DOS pattern: directory and mask in one ("WORK\*.DAT").
std::vector<DirEntry> findFiles(const std::string& pattern, unsigned attributes = 0);

// --- single files ---------------------------------------------------------
// All of these take paths as the program writes or reads them (normalised
// and resolved without regard to case).
bool fileExists(const std::string& path);  // exists and is not a directory
bool isDirectory(const std::string& path);
bool pathExists(const std::string& path);
// Size in bytes, -1 when the file does not exist.
int64_t fileSize(const std::string& path);
// Modification time in seconds since 1970.
std::optional<int64_t> fileTime(const std::string& path);
bool setFileTime(const std::string& path, int64_t seconds);
// DOS packed date and time (date in the high word), local time; and back.
uint32_t toDosDateTime(int64_t seconds);
int64_t fromDosDateTime(uint32_t dos);
// Fails, as on DOS, when the target exists (in any case) and is not the
// source itself (a rename that only changes the case is allowed).
bool renameFile(const std::string& from, const std::string& to);
bool deleteFile(const std::string& path);
// True when the directory exists afterwards (also in another case).
bool makeDirectory(const std::string& path);
bool removeDirectory(const std::string& path);
bool changeDirectory(const std::string& path);
std::string currentDirectory();
// Copies a file's bytes; the target is created or replaced. A copy onto
// the source itself (in any spelling) fails and leaves the file alone.
bool copyFile(const std::string& from, const std::string& to);

// --- open files -----------------------------------------------------------
// How DosFile::open treats the file.
enum class OpenMode {
    Read,             // existing file, read only
    ReadWrite,        // existing file, read and write
    Create,           // create or truncate, read and write
    ReadWriteCreate,  // existing file or a new empty one, read and write
    Append,           // existing or new, writes go to the end
    CreateNew,        // a new file only (fails when the name exists in any
                      // case), readable and writable by the owner alone
};

// Whether opening for writing may go through a symbolic link that the
// last component of the path names. Packet files and everything made next
// to them never do: a link a stranger's archive (or anyone sharing the
// directory) left would make the reader write or create the file it points
// at. Only the user's own settings files in the start directory may be
// links to files kept elsewhere.
enum class Links {
    Refuse,
    Follow,
};

// An open file without buffering or text translation (the way the work
// files are used). Opening resolves the name without regard to case, and
// creating reuses a file of the same name in another case. Opening for
// reading follows links; opening for writing (every mode but Read) fails
// on a link, dangling or not, unless links is Follow.
class DosFile {
public:
    DosFile() = default;
    ~DosFile();
    DosFile(DosFile&& other) noexcept;
    DosFile& operator=(DosFile&& other) noexcept;
    DosFile(const DosFile&) = delete;
    DosFile& operator=(const DosFile&) = delete;

    bool open(const std::string& path, OpenMode mode, Links links = Links::Refuse);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }

    // Bytes read (short at the end of the file, 0 on error).
    size_t read(void* buffer, size_t count);
    // True when every byte was written.
    bool write(const void* buffer, size_t count);
    bool write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }
    bool seek(int64_t offset);
    bool seekEnd();
    int64_t tell() const;
    int64_t size() const;
    bool truncate(int64_t length);
    // Reads the whole file from offset 0.
    std::optional<std::string> readAll();

private:
    int fd_ = -1;
    std::string path_;
};

// std::fopen with the name resolved without regard to case; for "w" and
// "a" modes an existing file in another case is reused.
std::FILE* openFile(const std::string& path, const char* mode);
// Whole-file helpers.
std::optional<std::string> readWholeFile(const std::string& path);
bool writeWholeFile(const std::string& path, std::string_view bytes, Links links = Links::Refuse);

}  // namespace quillon::platform
