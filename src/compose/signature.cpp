#include "compose/signature.h"

#include "platform/cp437.h"
#include "platform/dos_files.h"

namespace quillon::compose {

namespace {

// One line as the composer writes it; false for the line that ends the
// signature.
bool cleanLine(std::string& line) {
    if (!line.empty() && line[0] == '\x1a') return false;
    if (!line.empty() && line[0] == '\x01') line[0] = '@';
    for (char& ch : line) {
        if (ch == '\x1a') ch = ' ';
    }
    return true;
}

}  // namespace

std::vector<std::string> signatureLines(std::string_view file_bytes) {
    std::string text(file_bytes);
    if (platform::isValidUtf8(text)) text = platform::utf8ToCp437(text);

    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        const bool has_newline = end != std::string::npos;
        if (!has_newline) end = text.size();
        size_t len = end - pos;
        bool cut = false;
        if (len > SIGNATURE_LINE_MAX) {
            len = SIGNATURE_LINE_MAX;
            cut = true;
        }
        std::string line = text.substr(pos, len);
        pos += len;
        if (!cut) {
            if (has_newline) ++pos;  // past the '\n'
            if (!line.empty() && line.back() == '\r') line.pop_back();
        }
        if (!cleanLine(line)) break;
        lines.push_back(std::move(line));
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
