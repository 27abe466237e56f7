#pragma once
// The signature file: a text file whose lines the composer appends to an
// outgoing message, each after macro expansion.
//
// Rules: lines are taken up to 255 characters (a longer line goes on as
// the next line); reading stops at the end of the file or at a line that
// starts with 0x1A; a leading 0x01 becomes "@"; every other 0x1A becomes a
// space. The file is the user's own: it is read as UTF-8 when it is valid
// UTF-8 and as code page 437 otherwise, and the lines come out in code
// page 437.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::compose {

constexpr size_t SIGNATURE_LINE_MAX = 255;

// The signature lines of a file's bytes, without line ends.
std::vector<std::string> signatureLines(std::string_view file_bytes);
// The same read from a file (name in any case); empty when it is missing.
std::vector<std::string> readSignatureLines(const std::string& path);
// The lines each passed through expand (the composer's macro expansion).
std::vector<std::string> expandedSignatureLines(const std::string& path,
                                                const std::function<std::string(const std::string&)>& expand);

}  // namespace quillon::compose
