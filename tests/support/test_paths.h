#pragma once
// Where the tests find the source tree, the build tree and the shared
// sample packets, and a scratch directory that removes itself.

#include <filesystem>
#include <string>

namespace quillon::testing {

std::filesystem::path sourceDir();
std::filesystem::path binaryDir();
std::filesystem::path samplesDir();
// The shipped data files as the build gathers them (build/<dir>/data).
std::filesystem::path dataBuildDir();

// A fresh empty directory under the system temp directory, removed with
// everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// The text as one single-quoted shell word.
std::string shellWord(const std::string& text);

// Writes bytes to a file, creating its directory; reads a whole file.
void writeFile(const std::filesystem::path& p, const std::string& bytes);
std::string readFile(const std::filesystem::path& p);

}  // namespace quillon::testing
