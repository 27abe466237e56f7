/*
 * Saves the old working directory or variable on construction and restores it on destruction, so
 * nested objects unwind in reverse order.
 */
#include "support/scoped_state.h"

#include <cstdlib>

namespace quillon::testing {

InDirectory::InDirectory(const std::filesystem::path& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
}

InDirectory::~InDirectory() {
    // With an error code, a failed return is ignored; an exception leaving a destructor would end
    // the program.
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
        old_ = old;
        // Tells a variable that was set but empty from one that was not set.
        had_ = true;
    }
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (had_)
        setenv(name_.c_str(), old_.c_str(), 1);
    else
        unsetenv(name_.c_str());
}

}  // namespace quillon::testing
