#pragma once
// The data file look-up (start directory first, then the installed data
// directory) pointed at two fresh directories for one test.

#include <string>

#include "support/test_paths.h"

namespace quillon::testing {

// While it lives, the start directory is `start` and the installed data
// directory `installed`, both empty at first; afterwards the start
// directory is the one before and the installed directory the built-in one.
class DataDirectories {
public:
    DataDirectories();
    ~DataDirectories();
    DataDirectories(const DataDirectories&) = delete;
    DataDirectories& operator=(const DataDirectories&) = delete;

    TempDir start, installed;

private:
    std::string old_start_;
};

}  // namespace quillon::testing
