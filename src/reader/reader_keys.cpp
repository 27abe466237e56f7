#include "reader/reader_keys.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/data_files.h"
#include "platform/dos_files.h"

namespace quillon::reader {

KeyTable KeyTable::fromBytes(const std::string& bytes) {
    KeyTable table;
    size_t records = std::min<size_t>(bytes.size() / 3, kMaxKeyBindings);
    table.bindings_.reserve(records);
    for (size_t i = 0; i < records; ++i) {
        KeyBinding b;
        b.key_char = static_cast<uint8_t>(bytes[i * 3]);
        b.key_scan = static_cast<uint8_t>(bytes[i * 3 + 1]);
        b.command = static_cast<uint8_t>(bytes[i * 3 + 2]);
        table.bindings_.push_back(b);
    }
    return table;
}

std::optional<KeyTable> KeyTable::load() {
    std::string path = platform::findDataFile(kKeyFileName);
    if (path.empty()) return std::nullopt;
    std::FILE* f = platform::openFile(path, "rb");
    if (!f) return std::nullopt;
    std::string bytes(kMaxKeyBindings * 3, '\0');
    size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    bytes.resize(got);
    return fromBytes(bytes);
}

int KeyTable::command(const ui::KeyPress& key) const {
    if (key.extended()) {
        for (const KeyBinding& b : bindings_)
            if (b.key_char == 0 && b.key_scan == key.scan) return b.command;
        return 0;
    }
    int wanted = std::toupper(static_cast<unsigned char>(key.ch));
    for (const KeyBinding& b : bindings_)
        if (b.key_char != 0 && std::toupper(b.key_char) == wanted) return b.command;
    return 0;
}

}  // namespace quillon::reader
