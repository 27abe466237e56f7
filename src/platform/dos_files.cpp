/*
 * Lets DOS-style names work on a case-sensitive file system. A path is first normalised as text,
 * then resolveCaseless() replaces each component by its spelling on disk, and the result goes to
 * the POSIX call. resolveCaseless() and findCaseless() call each other, one walking the path and
 * the other scanning a single directory. The file operations and DosFile build on that pair, so
 * callers can pass paths as typed. DosFile owns one descriptor, with -1 meaning closed.
 */
#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

namespace quillon::platform {

namespace {

// Works on a to z alone and ignores the locale, so bytes of UTF-8 or code page 437 letters stay as
// they are and compare exactly.
char upperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Follows links, so a dangling link counts as absent here although findCaseless() still finds its
// name.
bool statPath(const std::string& path, struct stat& st) {
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

// One half (base or extension) of a DOS match.
bool matchHalf(std::string_view mask, std::string_view name) {
    size_t i = 0;
    for (; i < mask.size(); ++i) {
        char m = mask[i];
        if (m == '*') return true;
        if (i >= name.size()) {
            if (m == '?') continue;  // '?' also matches the blank padding
            return false;
        }
        if (m == '?') continue;
        if (upperChar(m) != upperChar(name[i])) return false;
    }
    return i >= name.size();
}

// "README" and "README." both get an empty extension and so match alike, while ".profile" has an
// empty base and the extension "profile".
void splitAtLastDot(std::string_view s, std::string_view& base, std::string_view& ext) {
    size_t dot = s.rfind('.');
    if (dot == std::string_view::npos) {
        base = s;
        ext = {};
    } else {
        base = s.substr(0, dot);
        ext = s.substr(dot + 1);
    }
}

std::vector<std::string> splitComponents(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        // Skipping empty pieces means leading, doubled and trailing slashes leave no trace:
        // "/a//b/" gives "a" and "b". Callers that care about the outer slashes must remember
        // them.
        if (slash > start) parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

unsigned attributesOf(const std::string& name, const struct stat& st) {
    unsigned a = 0;
    if (S_ISDIR(st.st_mode))
        a |= FA_DIREC;
    else if (!S_ISREG(st.st_mode))
        a |= FA_SYSTEM;
    if (!name.empty() && name[0] == '.') a |= FA_HIDDEN;
    // Looks at the owner's write bit alone, not at whether this process may write the file.
    if ((st.st_mode & S_IWUSR) == 0) a |= FA_RDONLY;
    return a;
}

}  // namespace

std::string normalizePath(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    size_t i = 0;
    // Only the drive goes: "C:\WORK\A.DAT" becomes "/WORK/A.DAT", but "C:A.DAT" becomes the
    // relative "A.DAT".
    if (path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
        i = 2;
    for (; i < path.size(); ++i) {
        char c = path[i] == '\\' ? '/' : path[i];
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out += c;
    }
    return out;
}

std::string joinPath(std::string_view dir, std::string_view name) {
    std::string out(dir);
    // dir need not be normalised yet, so a closing backslash counts as a separator too.
    if (!out.empty() && out.back() != '/' && out.back() != '\\') out += '/';
    out += name;
    return out;
}

std::string baseName(std::string_view path) {
    std::string p = normalizePath(path);
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string dirName(std::string_view path) {
    std::string p = normalizePath(path);
    size_t slash = p.rfind('/');
    if (slash == std::string::npos) return "";
    // The root keeps its slash, since "" already means that the path has no directory part.
    if (slash == 0) return "/";
    return p.substr(0, slash);
}

bool isPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // A NUL would cut the name short once it reaches a system call through c_str(), so the checked
    // name and the used name would differ.
    for (char c : name)
        if (c == '/' || c == '\\' || c == ':' || c == '\0') return false;
    return true;
}

bool equalsCaseless(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upperChar(a[i]) != upperChar(b[i])) return false;
    return true;
}

std::string upperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = upperChar(c);
    return out;
}

bool dosMatch(std::string_view mask, std::string_view name) {
    if (mask.empty() || name.empty()) return false;
    std::string_view mask_base, mask_ext, name_base, name_ext;
    splitAtLastDot(mask, mask_base, mask_ext);
    splitAtLastDot(name, name_base, name_ext);
    return matchHalf(mask_base, name_base) && matchHalf(mask_ext, name_ext);
}

// Resolving dir may call back into this function for its components, each time with a shorter
// directory, so the recursion ends at "." or "/".
std::string findCaseless(const std::string& dir, const std::string& name) {
    if (!isPlainFileName(name)) return "";
    std::string d = resolveCaseless(dir);
    std::string exact = joinPath(d, name);
    struct stat st;
    // lstat rather than stat, so that a dangling link still counts as an existing entry.
    if (::lstat(exact.c_str(), &st) == 0) return exact;
    DIR* dp = ::opendir(d.empty() ? "." : d.c_str());
    if (!dp) return "";
    std::string best;
    while (dirent* e = ::readdir(dp)) {
        std::string_view n = e->d_name;
        if (n == "." || n == "..") continue;
        // readdir returns entries in no fixed order; keeping the smallest name makes the choice
        // the same on each run.
        if (equalsCaseless(n, name) && (best.empty() || n < best)) best = std::string(n);
    }
    ::closedir(dp);
    return best.empty() ? "" : joinPath(d, best);
}

std::string caselessPath(const std::string& dir, const std::string& name) {
    if (!isPlainFileName(name)) return "";
    std::string found = findCaseless(dir, name);
    // When nothing is found, dir keeps the spelling it was given; the open functions resolve it
    // again later.
    return found.empty() ? joinPath(normalizePath(dir), name) : found;
}

std::string resolveCaseless(const std::string& path) {
    std::string p = normalizePath(path);
    if (p.empty()) return p;
    struct stat st;
    // A path that exists as spelled needs no directory scan, and this is also what stops the
    // recursion through findCaseless().
    if (::lstat(p.c_str(), &st) == 0) return p;
    bool absolute = p[0] == '/';
    bool trailing = p.size() > 1 && p.back() == '/';
    std::vector<std::string> parts = splitComponents(p);
    std::string current = absolute ? "/" : "";
    // Turns false at the first missing component, since nothing below it can exist. With only
    // "WORK" on disk, "work/new/a.dat" becomes "WORK/new/a.dat".
    bool resolving = true;
    for (const std::string& part : parts) {
        std::string next;
        // "." and ".." are copied through because findCaseless() refuses them as names.
        if (resolving && part != "." && part != "..") {
            std::string found = findCaseless(current.empty() ? "." : current, part);
            if (found.empty()) {
                resolving = false;
            } else if (current.empty()) {
                // findCaseless joined with "."; keep the path relative.
                next = found.substr(2);
            } else {
                next = found;
            }
        }
        if (next.empty()) next = current.empty() ? part : joinPath(current, part);
        current = next;
    }
    // splitComponents() lost the closing slash, so it is put back here.
    if (trailing && (current.empty() || current.back() != '/')) current += '/';
    return current;
}

std::vector<DirEntry> findFiles(const std::string& dir, const std::string& mask,
                                unsigned attributes) {
    std::vector<DirEntry> out;
    std::string d = resolveCaseless(dir);
    DIR* dp = ::opendir(d.empty() ? "." : d.c_str());
    if (!dp) return out;
    const unsigned special = FA_HIDDEN | FA_SYSTEM | FA_DIREC;
    while (dirent* e = ::readdir(dp)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        if (!dosMatch(mask, name)) continue;
        struct stat st;
        std::string full = joinPath(d, name);
        DirEntry entry;
        entry.name = name;
        // Follows links, so a link to a directory is reported as a directory and a link to a file
        // with the size and time of its target.
        if (::stat(full.c_str(), &st) == 0) {
            entry.attributes = attributesOf(name, st);
            entry.size = S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : 0;
            entry.mtime = static_cast<int64_t>(st.st_mtime);
        } else {
            entry.attributes = FA_SYSTEM;  // a dangling link or the like
        }
        // Rejects an entry with any special bit the caller did not ask for. With FA_DIREC
        // requested, the mask left is 0x06, so directories pass while hidden and system entries
        // are dropped; FA_RDONLY is not in the mask and never excludes.
        if ((entry.attributes & special & ~attributes) != 0) continue;
        out.push_back(std::move(entry));
    }
    ::closedir(dp);
    // Names that differ only in case tie on the upper-cased form; comparing the disk names then
    // gives them a fixed order.
    std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) {
        std::string ua = upperAscii(a.name), ub = upperAscii(b.name);
        if (ua != ub) return ua < ub;
        return a.name < b.name;
    });
    return out;
}

std::vector<DirEntry> findFiles(const std::string& pattern, unsigned attributes) {
    std::string p = normalizePath(pattern);
    size_t slash = p.rfind('/');
    // Without a slash the whole pattern is the mask. A pattern that ends in a slash has an empty
    // mask, which dosMatch() refuses, so it finds nothing.
    if (slash == std::string::npos) return findFiles(".", p, attributes);
    std::string dir = slash == 0 ? "/" : p.substr(0, slash);
    return findFiles(dir, p.substr(slash + 1), attributes);
}

bool fileExists(const std::string& path) {
    struct stat st;
    return statPath(resolveCaseless(path), st) && !S_ISDIR(st.st_mode);
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return statPath(resolveCaseless(path), st) && S_ISDIR(st.st_mode);
}

bool pathExists(const std::string& path) {
    struct stat st;
    return statPath(resolveCaseless(path), st);
}

int64_t fileSize(const std::string& path) {
    struct stat st;
    if (!statPath(resolveCaseless(path), st)) return -1;
    return static_cast<int64_t>(st.st_size);
}

std::optional<int64_t> fileTime(const std::string& path) {
    struct stat st;
    if (!statPath(resolveCaseless(path), st)) return std::nullopt;
    return static_cast<int64_t>(st.st_mtime);
}

bool setFileTime(const std::string& path, int64_t seconds) {
    std::string p = resolveCaseless(path);
    if (p.empty()) return false;
    // utimensat takes access time and modification time in that order; both get the same whole
    // second.
    struct timespec times[2];
    times[0].tv_sec = static_cast<time_t>(seconds);
    times[0].tv_nsec = 0;
    times[1] = times[0];
    return ::utimensat(AT_FDCWD, p.c_str(), times, 0) == 0;
}

// Packs the date as year, month, day in 7, 4 and 5 bits and the time as hour, minute, half seconds
// in 5, 6 and 5. 1995-03-12 14:30:45 gives 0x1E6C and 0x73D6, so 0x1E6C73D6; the odd second is
// lost and reads back as 44.
uint32_t toDosDateTime(int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return (1u << 5 | 1u) << 16;
    int year = tm.tm_year + 1900;
    // Seven bits hold 1980 to 2107; years outside are clamped to the nearest end so they cannot
    // spill out of the field.
    if (year < 1980) return (1u << 5 | 1u) << 16;  // 1980-01-01 00:00:00
    if (year > 2107) return 0xFF9FBF7Du;           // 2107-12-31 23:59:58
    uint32_t date = static_cast<uint32_t>((year - 1980) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
    uint32_t time = static_cast<uint32_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
    return date << 16 | time;
}

int64_t fromDosDateTime(uint32_t dos) {
    uint32_t date = dos >> 16, time = dos & 0xFFFF;
    std::tm tm{};
    // The DOS year counts from 1980 and tm_year from 1900, hence 80; DOS months start at 1 and
    // tm_mon at 0.
    tm.tm_year = static_cast<int>((date >> 9) & 0x7F) + 80;
    tm.tm_mon = static_cast<int>((date >> 5) & 0x0F) - 1;
    tm.tm_mday = static_cast<int>(date & 0x1F);
    tm.tm_hour = static_cast<int>((time >> 11) & 0x1F);
    tm.tm_min = static_cast<int>((time >> 5) & 0x3F);
    tm.tm_sec = static_cast<int>(time & 0x1F) * 2;
    // A negative value makes mktime work out itself whether summer time applied on that date.
    tm.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&tm));
}

bool renameFile(const std::string& from, const std::string& to) {
    std::string src = resolveCaseless(from);
    struct stat src_st;
    if (::lstat(src.c_str(), &src_st) != 0) return false;
    std::string target_dir = dirName(to);
    // Only the directory is resolved. The last component keeps the spelling asked for, or a rename
    // that changes just the case would have no effect.
    std::string target = target_dir.empty() ? baseName(to)
                                            : joinPath(resolveCaseless(target_dir), baseName(to));
    std::string existing = resolveCaseless(target);
    struct stat dst_st;
    if (::lstat(existing.c_str(), &dst_st) == 0) {
        // For "readme.txt" to "README.TXT", existing resolves to "readme.txt": the same inode but
        // a different spelling from target, so the rename goes ahead. Another file under that name
        // in any case stops it.
        bool same = dst_st.st_dev == src_st.st_dev && dst_st.st_ino == src_st.st_ino;
        if (!same) return false;
        if (existing == target) return true;  // nothing to change
    }
    return ::rename(src.c_str(), target.c_str()) == 0;
}

bool deleteFile(const std::string& path) {
    std::string p = resolveCaseless(path);
    struct stat st;
    // lstat looks at the link itself, so a link to a directory can be deleted and its target is
    // left alone.
    if (::lstat(p.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return ::unlink(p.c_str()) == 0;
}

bool makeDirectory(const std::string& path) {
    if (isDirectory(path)) return true;
    std::string p = resolveCaseless(path);
    if (p.empty()) return false;
    // Creates one level only, so the parent must exist. The process umask narrows the mode.
    return ::mkdir(p.c_str(), 0777) == 0;
}

bool removeDirectory(const std::string& path) {
    std::string p = resolveCaseless(path);
    return !p.empty() && ::rmdir(p.c_str()) == 0;
}

bool changeDirectory(const std::string& path) {
    std::string p = resolveCaseless(path);
    return !p.empty() && ::chdir(p.c_str()) == 0;
}

std::string currentDirectory() {
    std::vector<char> buf(PATH_MAX);
    // ERANGE means the buffer is too small, so it doubles and tries again; any other error gives
    // an empty string.
    while (!::getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE) return "";
        buf.resize(buf.size() * 2);
    }
    return std::string(buf.data());
}

bool copyFile(const std::string& from, const std::string& to) {
    DosFile in;
    if (!in.open(from, OpenMode::Read)) return false;
    // Opening the target truncates it: a copy onto the source itself (the
    // same name in another case, or another path to it) would empty it.
    struct stat src_st, dst_st;
    std::string target = resolveCaseless(to);
    if (::stat(in.path().c_str(), &src_st) == 0 && ::stat(target.c_str(), &dst_st) == 0 &&
        src_st.st_dev == dst_st.st_dev && src_st.st_ino == dst_st.st_ino)
        return false;
    DosFile out;
    // Uses the default Links::Refuse, so a target that is a symbolic link makes the copy fail.
    if (!out.open(to, OpenMode::Create)) return false;
    char buf[65536];
    int64_t copied = 0;
    for (;;) {
        size_t n = in.read(buf, sizeof buf);
        if (n == 0) break;
        if (!out.write(buf, n)) return false;
        copied += static_cast<int64_t>(n);
    }
    // A read error also ends the loop: only a copy of every byte counts.
    return copied == fileSize(from);
}

// --- DosFile -------------------------------------------------------------

DosFile::~DosFile() { close(); }

DosFile::DosFile(DosFile&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) {
    // Without this both objects would close the same descriptor.
    other.fd_ = -1;
}

DosFile& DosFile::operator=(DosFile&& other) noexcept {
    if (this != &other) {
        // The file held so far is closed before its descriptor is overwritten; the self check
        // above keeps an object assigned to itself from losing its file.
        close();
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        other.fd_ = -1;
    }
    return *this;
}

bool DosFile::open(const std::string& path, OpenMode mode, Links links) {
    // A file opened earlier is closed even when the new open then fails.
    close();
    int flags = O_CLOEXEC;
    // O_NOFOLLOW tests the last component alone, so linked directories earlier in the path still
    // work.
    if (mode != OpenMode::Read && links == Links::Refuse) flags |= O_NOFOLLOW;
    switch (mode) {
    case OpenMode::Read: flags |= O_RDONLY; break;
    case OpenMode::ReadWrite: flags |= O_RDWR; break;
    case OpenMode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case OpenMode::ReadWriteCreate: flags |= O_RDWR | O_CREAT; break;
    case OpenMode::Append: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
    case OpenMode::CreateNew: flags |= O_RDWR | O_CREAT | O_EXCL; break;
    }
    // Resolving before the open is what makes the create modes ignore case: with "MAIL.DAT" on
    // disk, "mail.dat" turns into that name, so Create reuses the file and O_EXCL makes CreateNew
    // fail.
    std::string p = resolveCaseless(path);
    if (p.empty()) return false;
    int fd;
    do {
        fd = ::open(p.c_str(), flags, mode == OpenMode::CreateNew ? 0600 : 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    struct stat st;
    // A read-only open of a directory succeeds on POSIX, so directories are turned away
    // afterwards, on the descriptor itself.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    // Keeps the resolved path rather than the caller's spelling; copyFile() passes it straight to
    // stat.
    path_ = p;
    return true;
}

// May be called repeatedly: the descriptor is -1 after the first call, so later calls, including
// the destructor's, close nothing.
void DosFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    path_.clear();
}

size_t DosFile::read(void* buffer, size_t count) {
    if (fd_ < 0) return 0;
    size_t done = 0;
    char* p = static_cast<char*>(buffer);
    // One read may return less than asked, so it repeats until the count is met, the file ends or
    // an error occurs. Bytes read before an error are still returned, so a short count does not
    // tell the two apart.
    while (done < count) {
        ssize_t n = ::read(fd_, p + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

bool DosFile::write(const void* buffer, size_t count) {
    if (fd_ < 0) return false;
    size_t done = 0;
    const char* p = static_cast<const char*>(buffer);
    // Continues after a partial write from where it stopped. On false some bytes may already be in
    // the file; a count of 0 succeeds at once.
    while (done < count) {
        ssize_t n = ::write(fd_, p + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool DosFile::seek(int64_t offset) {
    // An offset past the end is accepted; a later write there leaves a gap that reads as zeros.
    return fd_ >= 0 && offset >= 0 && ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

bool DosFile::seekEnd() { return fd_ >= 0 && ::lseek(fd_, 0, SEEK_END) >= 0; }

int64_t DosFile::tell() const {
    if (fd_ < 0) return -1;
    return static_cast<int64_t>(::lseek(fd_, 0, SEEK_CUR));
}

int64_t DosFile::size() const {
    struct stat st;
    // Asks the descriptor instead of seeking to the end, so the file position stays put.
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

bool DosFile::truncate(int64_t length) {
    // The file position does not move, and a length beyond the end extends the file with zeros.
    return fd_ >= 0 && length >= 0 && ::ftruncate(fd_, static_cast<off_t>(length)) == 0;
}

std::optional<std::string> DosFile::readAll() {
    int64_t n = size();
    if (n < 0 || !seek(0)) return std::nullopt;
    std::string out(static_cast<size_t>(n), '\0');
    size_t got = read(out.data(), out.size());
    // Cuts the string to what really arrived, in case the file shrank after its size was taken or
    // a read failed. The position is left after the last byte read.
    out.resize(got);
    return out;
}

std::FILE* openFile(const std::string& path, const char* mode) {
    std::string p = resolveCaseless(path);
    if (p.empty()) return nullptr;
    struct stat st;
    // fopen can open a directory for reading and fail only at the first read, so directories are
    // refused up front.
    if (::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return nullptr;
    std::string m = mode;
    // "rb" becomes "rbe", which keeps programs started later from inheriting the stream's
    // descriptor, as O_CLOEXEC does in DosFile::open().
    if (m.find('e') == std::string::npos) m += 'e';  // close on exec
    return std::fopen(p.c_str(), m.c_str());
}

std::optional<std::string> readWholeFile(const std::string& path) {
    DosFile f;
    if (!f.open(path, OpenMode::Read)) return std::nullopt;
    return f.readAll();
}

bool writeWholeFile(const std::string& path, std::string_view bytes, Links links) {
    DosFile f;
    // A failed open skips the write; either way the destructor of f closes the file.
    return f.open(path, OpenMode::Create, links) && f.write(bytes);
}

}  // namespace quillon::platform
