/*
 * Looks a data file up in two directories in turn and returns the first hit as a path, or an empty
 * string. Both directories sit in function-local statics filled on first use, so the start
 * directory must be asked for or set before anything changes the working directory. While the
 * override is non-empty it hides the directory computed from the program's own path.
 */
#include "platform/data_files.h"

#include <unistd.h>

#include <filesystem>

#include "platform/dos_files.h"

// The way from the installed program's directory to its data directory.
#ifndef QUILLON_DATA_RELATIVE_DIR
#define QUILLON_DATA_RELATIVE_DIR "../share/quillon"
#endif

namespace quillon::platform {

namespace {

std::string& startDir() {
    static std::string dir = currentDirectory();
    return dir;
}

std::string& dataDirOverride() {
    static std::string dir;
    return dir;
}

std::string findFileIn(const std::string& dir, const std::string& name) {
    if (dir.empty()) return "";
    std::string found = findCaseless(dir, name);
    // findCaseless also matches directories, so they have to be turned down here.
    return !found.empty() && fileExists(found) ? found : "";
}

}  // namespace

const std::string& startDirectory() { return startDir(); }

void setStartDirectory(const std::string& dir) { startDir() = normalizePath(dir); }

std::string dataDirectoryBeside(const std::string& executable_path, const std::string& relative_dir) {
    if (executable_path.empty()) return "";
    const std::filesystem::path relative(relative_dir);
    if (relative.is_absolute()) return relative.lexically_normal().string();
    // "/opt/q/bin/app" with "../share/quillon" gives "/opt/q/bin/../share/quillon", folded to
    // "/opt/q/share/quillon" as text alone, without reading the disk.
    std::string dir = (std::filesystem::path(executable_path).parent_path() / relative).lexically_normal().string();
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

std::string executablePath() {
    char buf[4096];
    // readlink writes no terminating NUL, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    return std::string(buf, static_cast<size_t>(n));
}

std::string installedDataDirectory() {
    if (!dataDirOverride().empty()) return dataDirOverride();
    static const std::string beside = dataDirectoryBeside(executablePath(), QUILLON_DATA_RELATIVE_DIR);
    return beside;
}

void setInstalledDataDirectory(const std::string& dir) { dataDirOverride() = normalizePath(dir); }

std::string findDataFile(const std::string& name) {
    if (!isPlainFileName(name)) return "";
    std::string here = findFileIn(startDirectory(), name);
    if (!here.empty()) return here;
    return findFileIn(installedDataDirectory(), name);
}

}  // namespace quillon::platform
