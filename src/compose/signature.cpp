#include "compose/signature.h"

#include "platform/cp437.h"
#include "platform/dos_files.h"

namespace quillon::compose {

namespace {

// A line of the file starting with 0x1A (DOS end of file) ends the
// signature.
bool endsSignature(const std::string& line) { return !line.empty() && line[0] == '\x1a'; }

// One line as the composer writes it.
void cleanLine(std::string& line) {
    if (!line.empty() && line[0] == '\x01') line[0] = '@';
    for (char& ch : line) {
        if (ch == '\x1a') ch = ' ';
    }
}

}  // namespace

std::vector<std::string> signatureLines(std::string_view file_bytes) {
    const std::string text(file_bytes);
    // A UTF-8 file is split into lines on its own bytes before each line is
    // converted: glyphs such as U+25D9 and U+2192 become the line-end and
    // end-of-file bytes 0x0A and 0x1A in code page 437.
    const bool utf8 = platform::isValidUtf8(text);
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (endsSignature(line)) break;
        if (utf8) line = platform::utf8ToCp437(line);
        // A line longer than the composer takes goes on as the next line.
        size_t start = 0;
        do {
            std::string piece = line.substr(start, SIGNATURE_LINE_MAX);
            start += SIGNATURE_LINE_MAX;
            cleanLine(piece);
            lines.push_back(std::move(piece));
        } while (start < line.size());
    }
    return lines;
}

std::vector<std::string> readSignatureLines(const std::string& path) {
    if (path.empty()) return {};
    auto bytes = platform::readWholeFile(platform::normalizePath(path));
    if (!bytes) return {};
    return signatureLines(*bytes);
}

std::vector<std::string> expandedSignatureLines(const std::string& path,
                                                const std::function<std::string(const std::string&)>& expand) {
    std::vector<std::string> lines = readSignatureLines(path);
    if (expand) {
        for (std::string& line : lines) line = expand(line);
    }
    return lines;
}

}  // namespace quillon::compose
