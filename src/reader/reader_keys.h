#pragma once
// The key table of the message view: the bindings of "READMSG.KBD" (up to
// 512 records of character, scan code and command code), read when the
// view is entered, and the lookup from a key press to a command.

#include <optional>
#include <string>
#include <vector>

#include "frame/keyboard_config.h"
#include "frame/reader_commands.h"
#include "ui/screen.h"

namespace quillon::reader {

class KeyTable {
public:
    // Takes the whole records of the bytes of a key file.
    static KeyTable fromBytes(const std::string& bytes);
    // The table of frame::loadReaderBindings: the start directory's
    // "READMSG.KBD", or the shipped one when that file is missing, cannot
    // be read or gives no way out of the view. No table when neither can
    // be used.
    struct Loaded;
    static Loaded load();

    // The command of a key: for an extended key the entry with character 0
    // and that scan code; otherwise the first entry whose character equals
    // the key ignoring case. None when no entry matches. A number that
    // names no command comes back as it is.
    frame::ReaderCommand command(const ui::KeyPress& key) const;

    const std::vector<frame::KeyBinding>& bindings() const { return bindings_; }

private:
    std::vector<frame::KeyBinding> bindings_;
};

struct KeyTable::Loaded {
    std::optional<KeyTable> table;
    // The start directory's file was passed over.
    bool start_file_unusable = false;
};

}  // namespace quillon::reader
