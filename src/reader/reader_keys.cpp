#include "reader/reader_keys.h"

namespace quillon::reader {

KeyTable KeyTable::fromBytes(const std::string& bytes) {
    KeyTable table;
    table.bindings_ = frame::parseKeyBindings(bytes);
    return table;
}

std::optional<KeyTable> KeyTable::load() {
    std::string path = frame::findKeyboardFile();
    if (path.empty()) return std::nullopt;
    std::optional<std::vector<frame::KeyBinding>> bindings = frame::loadKeyBindings(path);
    if (!bindings) return std::nullopt;
    KeyTable table;
    table.bindings_ = std::move(*bindings);
    return table;
}

frame::ReaderCommand KeyTable::command(const ui::KeyPress& key) const {
    return static_cast<frame::ReaderCommand>(frame::commandForKey(bindings_, static_cast<uint8_t>(key.ch),
                                                                  static_cast<uint8_t>(key.scan)));
}

}  // namespace quillon::reader
