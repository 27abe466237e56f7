/*
 * Prepares, empties and checks the work directories and supplies the path helpers for that.
 * Directory scans take the full list of names from entryNames() first, so deleting entries cannot
 * disturb a running iterator. The kind of an entry is judged with symlink_status(), which
 * describes a link itself and not its target. To spare directories that were there before an
 * unpacking, subdirectoryNames() has to run before the archiver and its result go to
 * sweepWorkDirectory() afterwards.
 */
#include "packets/work_dirs.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "packets/archiver.h"
#include "packets/packet_steps.h"
#include "packets/restart_file.h"
#include "platform/console.h"
#include "platform/dos_files.h"

namespace quillon::packets {

namespace fs = std::filesystem;

namespace {

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // toupper() is defined only for unsigned char values and EOF; a byte above 0x7F can be
        // negative as a plain char, hence the casts.
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

bool endsWithIgnoringCase(const std::string& s, const std::string& tail) {
    // The size test comes first because the subtraction would wrap around for an s shorter than
    // tail.
    return s.size() >= tail.size() && equalsIgnoringCase(s.substr(s.size() - tail.size()), tail);
}

// Entries of dir (names only), in directory order; none when it cannot be
// read.
std::vector<std::string> entryNames(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(hostPath(dir), ec);
    // An error in the middle of a scan ends the loop, and the names collected so far are still
    // returned.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec))
        names.push_back(it->path().filename().string());
    return names;
}

}  // namespace

std::string hostPath(const std::string& configured) { return platform::normalizePath(configured); }

std::string joinPath(const std::string& dir, const std::string& name) {
    std::string d = hostPath(dir);
    // An empty directory means the current one and gets no separator: "/" + name would point to
    // the root instead.
    if (!d.empty() && d.back() != '/') d += '/';
    return d + name;
}

std::string absolutePath(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::absolute(hostPath(path), ec);
    // lexically_normal() resolves "." and ".." in the text alone, without asking the file system:
    // "/a/../b" becomes "/b".
    return ec ? hostPath(path) : p.lexically_normal().string();
}

bool isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // Read as unsigned char so that bytes from 0x80 up pass; as negative values they would fall
    // under the control character test.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F) return false;
        if (std::string_view("/\\:*?\"<>| ").find(static_cast<char>(c)) != std::string_view::npos)
            return false;
    }
    return true;
}

std::optional<std::string> findCaseless(const std::string& dir, const std::string& name) {
    if (!isPlainFileName(name)) return std::nullopt;
    std::string found = platform::findCaseless(hostPath(dir), name);
    if (found.empty()) return std::nullopt;
    return found;
}

bool plainFileExists(const std::string& dir, const std::string& name) {
    auto found = findCaseless(dir, name);
    std::error_code ec;
    // A link to a plain file does not count, and neither does an entry whose status cannot be
    // read.
    return found && fs::is_regular_file(fs::symlink_status(*found, ec));
}

bool removeCaseless(const std::string& dir, const std::string& name) {
    if (!isPlainFileName(name)) return false;
    bool removed = false;
    // Goes through all entries, since a case-sensitive file system can hold both "A.UPL" and
    // "a.upl"; both are removed.
    for (const std::string& entry : entryNames(dir)) {
        if (!equalsIgnoringCase(entry, name)) continue;
        std::error_code ec;
        fs::path p = joinPath(dir, entry);
        // fs::remove() would also delete an empty directory, so directories are passed over.
        if (fs::is_directory(fs::symlink_status(p, ec))) continue;
        if (fs::remove(p, ec)) removed = true;
    }
    return removed;
}

bool ensureDirectory(const std::string& path) {
    std::string p = hostPath(path);
    if (p.empty()) return true;  // the current directory
    std::error_code ec;
    fs::create_directories(p, ec);
    // create_directories() returns false for a directory that was already there, so the answer
    // comes from looking at the path afterwards.
    return fs::is_directory(p, ec);
}

void eraseWorkDirectory(const std::string& path, ArchiverUi& ui) {
    std::vector<std::string> entries = entryNames(path);
    // The restart file goes first: a work directory cut short while it is
    // emptied is then never resumed without the files the restart needs.
    std::stable_partition(entries.begin(), entries.end(),
                          [](const std::string& e) { return equalsIgnoringCase(e, kRestartFileName); });
    for (const std::string& entry : entries) {
        std::string full = joinPath(path, entry);
        std::error_code ec;
        fs::file_status st = fs::symlink_status(full, ec);
        if (ec || fs::is_directory(st)) continue;
        fs::remove(full, ec);
        // The error of the removal must be tested before symlink_status() overwrites ec. The
        // second look catches a name that is still there although no error was reported.
        if (ec || fs::exists(fs::symlink_status(full, ec))) {
            ui.fatalMessage("Sorry, file '" + full + "' couldn't be erased!\n");
            platform::exitProgram(1);
        }
        packetStepReached("a work file erased");
    }
}

std::vector<std::string> subdirectoryNames(const std::string& dir) {
    std::vector<std::string> dirs;
    for (const std::string& entry : entryNames(dir)) {
        std::error_code ec;
        // A link to a directory is not listed, so the sweep removes such a link even if it was
        // there before.
        if (fs::is_directory(fs::symlink_status(joinPath(dir, entry), ec))) dirs.push_back(entry);
    }
    return dirs;
}

std::vector<std::string> sweepWorkDirectory(const std::string& dir,
                                            const std::vector<std::string>& dirs_before) {
    std::vector<std::string> removed;
    for (const std::string& entry : entryNames(dir)) {
        fs::path full = joinPath(dir, entry);
        std::error_code ec;
        fs::file_status st = fs::symlink_status(full, ec);
        if (ec) continue;
        // Names are compared exactly, case included. With dirs_before holding "KEEP" and the
        // entries "KEEP", "SUB" and a plain file "A.MSG", only "SUB" goes.
        if (fs::is_directory(st) &&
            std::find(dirs_before.begin(), dirs_before.end(), entry) != dirs_before.end())
            continue;
        // A link count that cannot be read sets ec and so fails the test: the file is removed, not
        // kept unchecked.
        bool keep = fs::is_regular_file(st) && fs::hard_link_count(full, ec) == 1 && !ec;
        if (keep) continue;
        // remove_all removes a link itself, never what it points to.
        fs::remove_all(full, ec);
        removed.push_back(entry);
    }
    std::sort(removed.begin(), removed.end());
    return removed;
}

std::vector<std::string> unsentReplyFiles(const std::string& reply_work_dir) {
    constexpr uintmax_t kReplyStoreHeader = 256;
    std::vector<std::string> files;
    for (const std::string& entry : entryNames(reply_work_dir)) {
        fs::path full = joinPath(reply_work_dir, entry);
        std::error_code ec;
        if (!fs::is_regular_file(fs::symlink_status(full, ec))) continue;
        uintmax_t size = fs::file_size(full, ec);
        if (ec || size == 0) continue;
        // A "A.UPL" of 256 bytes is passed over and one of 257 is listed; a file with another
        // ending is listed from 1 byte on.
        if (endsWithIgnoringCase(entry, ".UPL") && size <= kReplyStoreHeader) continue;
        files.push_back(entry);
    }
    // Directory order is unspecified; sorting gives the user the same list each time.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace quillon::packets
