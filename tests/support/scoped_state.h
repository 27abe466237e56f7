#pragma once
// Process-wide state that a test changes for its own lifetime only: the
// working directory and environment variables, put back when the object
// goes (also when an assertion ends the test early).

#include <filesystem>
#include <string>

namespace quillon::testing {

// Makes dir the working directory.
class InDirectory {
public:
    explicit InDirectory(const std::filesystem::path& dir);
    ~InDirectory();
    InDirectory(const InDirectory&) = delete;
    InDirectory& operator=(const InDirectory&) = delete;

private:
    std::filesystem::path old_;
};

// Sets an environment variable to value, or clears it when value is null.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_, old_;
    bool had_ = false;
};

}  // namespace quillon::testing
