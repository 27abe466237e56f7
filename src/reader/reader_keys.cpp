/*
 * Keeps the key bindings of the message view and turns a key press into a command, leaving both
 * the parsing of the records and the matching of keys to the frame functions.
 */
#include "reader/reader_keys.h"

namespace quillon::reader {

KeyTable KeyTable::fromBytes(const std::string& bytes) {
    KeyTable table;
    table.bindings_ = frame::parseKeyBindings(bytes);
    return table;
}

KeyTable::Loaded KeyTable::load() {
    frame::ReaderBindings found = frame::loadReaderBindings();
    Loaded loaded;
    // Copied even when no table results, so the caller can still tell that the file was passed
    // over.
    loaded.start_file_unusable = found.start_file_unusable;
    if (found.bindings) {
        loaded.table.emplace();
        loaded.table->bindings_ = std::move(*found.bindings);
    }
    return loaded;
}

frame::ReaderCommand KeyTable::command(const ui::KeyPress& key) const {
    return static_cast<frame::ReaderCommand>(frame::commandForKey(bindings_, static_cast<uint8_t>(key.ch),
                                                                  static_cast<uint8_t>(key.scan)));
}

}  // namespace quillon::reader
