/*
 * Swaps both look-up directories for a test's lifetime; the old start directory is read before the
 * constructor replaces it, for the destructor.
 */
#include "support/data_directories.h"

#include "platform/data_files.h"

namespace quillon::testing {

DataDirectories::DataDirectories() : old_start_(platform::startDirectory()) {
    platform::setStartDirectory(start.path().string());
    platform::setInstalledDataDirectory(installed.path().string());
}

DataDirectories::~DataDirectories() {
    platform::setStartDirectory(old_start_);
    platform::setInstalledDataDirectory("");
}

}  // namespace quillon::testing
