/*
 * Resolves the directories compiled in by the build, and gives tests scratch space and whole-file
 * reads and writes. Failures to make, write or read throw, so a test stops there; only the
 * clean-up stays silent.
 */
#include "support/test_paths.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quillon::testing {

std::filesystem::path sourceDir() { return QUILLON_SOURCE_DIR; }
std::filesystem::path binaryDir() { return QUILLON_BINARY_DIR; }
std::filesystem::path samplesDir() {
    // Beside the source tree; a worktree elsewhere finds them beside one
    // of its parent directories.
    const std::filesystem::path beside = QUILLON_SAMPLES_DIR;
    if (std::filesystem::exists(beside)) return beside;
    // Ends at the root, which has no relative part left.
    for (std::filesystem::path p = sourceDir(); p.has_relative_path(); p = p.parent_path())
        if (std::filesystem::exists(p / "shared" / "samples")) return p / "shared" / "samples";
    // Nothing found: the caller gets the usual path, which does not exist.
    return beside;
}
std::filesystem::path dataBuildDir() { return QUILLON_DATA_BUILD_DIR; }

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "quillon-test-XXXXXX").string();
    // mkdtemp replaces the X's in tmpl itself, so tmpl is the real name afterwards.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

std::string shellWord(const std::string& text) {
    std::string q = "'";
    // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
    for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

void writeFile(const std::filesystem::path& p, const std::string& bytes) {
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + p.string());
}

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace quillon::testing
