#pragma once
// What the fuzz targets of the outside-file readers share: a private
// directory per process for the files they write, a cursor over the input
// bytes, and the invariant check.
//
// Every target file defines its work as runOne(data, size) in a namespace
// of its own and adds the libFuzzer entry point unless QUILLON_FUZZ_REPLAY
// is defined; the regression test defines it, includes the target files
// and replays the kept inputs through runOne. A broken invariant aborts
// under libFuzzer (so the input is saved) and throws InvariantBroken under
// the test.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace quillon::fuzzkit {

struct InvariantBroken : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void fail(const char* what) {
#ifdef QUILLON_FUZZ_REPLAY
    throw InvariantBroken(what);
#else
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
#endif
}

#define QFUZZ_STR2(x) #x
#define QFUZZ_STR(x) QFUZZ_STR2(x)
#define FUZZ_CHECK(cond) \
    ((cond) ? (void)0 : ::quillon::fuzzkit::fail(#cond " (" __FILE__ ":" QFUZZ_STR(__LINE__) ")"))

// The process's own directory under $TMPDIR (or /tmp), made on first use
// and removed with everything in it when the process ends.
inline const std::string& processDirectory() {
    static const std::string dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quillon-fuzzkit-XXXXXX";
        char* made = mkdtemp(pattern.data());
        if (!made) {
            std::perror("mkdtemp");
            std::abort();
        }
        std::string path(made);
        static std::string for_exit = path;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(for_exit, ec);
        });
        return path;
    }();
    return dir;
}

// processDirectory()/name, emptied (or made) for this run.
inline std::string freshDirectory(const std::string& name) {
    std::filesystem::path p = std::filesystem::path(processDirectory()) / name;
    std::error_code ec;
    std::filesystem::remove_all(p, ec);
    std::filesystem::create_directories(p, ec);
    return p.string();
}

inline void writeFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline bool exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// Reads fields off the front of the input; past its end every field is 0
// or empty.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    uint16_t u16() {
        uint16_t lo = byte();
        return static_cast<uint16_t>(lo | (byte() << 8));
    }
    // Up to n bytes.
    std::string_view bytes(size_t n) {
        size_t take = n < size_ - pos_ ? n : size_ - pos_;
        std::string_view s(reinterpret_cast<const char*>(data_) + pos_, take);
        pos_ += take;
        return s;
    }
    // A piece whose length is the next byte.
    std::string_view shortText() { return bytes(byte()); }
    // A piece whose length is the next 16 bits.
    std::string_view piece() { return bytes(u16()); }
    std::string_view rest() { return bytes(size_ - pos_); }
    bool empty() const { return pos_ >= size_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

}  // namespace quillon::fuzzkit
