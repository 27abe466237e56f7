#include "platform/data_files.h"

#include "platform/dos_files.h"

#ifndef QUILLON_DATA_DIR
#define QUILLON_DATA_DIR "/usr/local/share/quillon"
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
    return !found.empty() && fileExists(found) ? found : "";
}

}  // namespace

const std::string& startDirectory() { return startDir(); }

void setStartDirectory(const std::string& dir) { startDir() = normalizePath(dir); }

std::string installedDataDirectory() {
    return dataDirOverride().empty() ? std::string(QUILLON_DATA_DIR) : dataDirOverride();
}

void setInstalledDataDirectory(const std::string& dir) { dataDirOverride() = normalizePath(dir); }

std::string findDataFile(const std::string& name) {
    if (!isPlainFileName(name)) return "";
    std::string here = findFileIn(startDirectory(), name);
    if (!here.empty()) return here;
    return findFileIn(installedDataDirectory(), name);
}

}  // namespace quillon::platform
