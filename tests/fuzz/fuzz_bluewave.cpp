// libFuzzer target: the fuzzed bytes become a Blue Wave packet's files
// (area, index, header, text and status file; see bluewave_fuzz_input.h),
// which are opened and every message formatted and read back.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "bluewave_fuzz_input.h"

namespace {

const std::string& workDirectory() {
    static const std::string dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quillon-fuzz-XXXXXX";
        char* made = mkdtemp(pattern.data());
        if (!made) std::abort();
        return std::string(made);
    }();
    static const bool cleanup_registered = [] {
        std::atexit([] {
            for (const char* ext : {"INF", "MIX", "FTI", "DAT", "XTI"})
                std::remove((workDirectory() + "/FUZZ." + ext).c_str());
            rmdir(workDirectory().c_str());
        });
        return true;
    }();
    (void)cleanup_registered;
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string base = quillon::fuzzing::writeFuzzPacket(data, size, workDirectory());
    quillon::fuzzing::FuzzRun run = quillon::fuzzing::exercisePacket(base);
    if (run.invariant_broken) __builtin_trap();
    return 0;
}
