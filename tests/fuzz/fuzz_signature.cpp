// libFuzzer target: the signature file. The input is the whole file; its
// lines are taken from the bytes, from the file (by a name in another
// case) and through an expansion step.
//
// Checks: no line is longer than 255 characters or holds a line end or a
// Ctrl-Z; no line starts with Ctrl-A; reading the file gives what the
// bytes give; the expansion sees every line once, in order.

#include <vector>

#include "compose/signature.h"
#include "fuzz_harness.h"

namespace quillon::fuzzkit::signature_file {

inline void runOne(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = compose::signatureLines(bytes);
    FUZZ_CHECK(lines.size() <= size + 1);
    for (const std::string& line : lines) {
        FUZZ_CHECK(line.size() <= compose::SIGNATURE_LINE_MAX);
        FUZZ_CHECK(line.find('\n') == std::string::npos);
        FUZZ_CHECK(line.find('\x1a') == std::string::npos);
        FUZZ_CHECK(line.empty() || line[0] != '\x01');
    }

    const std::string dir = freshDirectory("signature");
    writeFile(dir + "/QLNSIG.TXT", bytes);
    FUZZ_CHECK(compose::readSignatureLines(dir + "/qlnsig.txt") == lines);

    std::vector<std::string> seen;
    const std::vector<std::string> expanded =
        compose::expandedSignatureLines(dir + "/QLNSIG.TXT", [&](const std::string& line) {
            seen.push_back(line);
            return "<" + line + ">";
        });
    FUZZ_CHECK(seen == lines);
    FUZZ_CHECK(expanded.size() == lines.size());
    for (size_t i = 0; i < expanded.size(); ++i) FUZZ_CHECK(expanded[i] == "<" + lines[i] + ">");
}

}  // namespace quillon::fuzzkit::signature_file

#ifndef QUILLON_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quillon::fuzzkit::signature_file::runOne(data, size);
    return 0;
}
#endif
