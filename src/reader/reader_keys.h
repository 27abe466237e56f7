#pragma once
// The key table of the message view: the bindings of "READMSG.KBD" (up to
// 512 three-byte records: character, 0 for an extended key; scan code;
// command code) and the lookup from a key press to a command.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/screen.h"

namespace quillon::reader {

constexpr int kMaxKeyBindings = 512;
constexpr const char* kKeyFileName = "READMSG.KBD";

struct KeyBinding {
    uint8_t key_char = 0;
    uint8_t key_scan = 0;
    uint8_t command = 0;
};

class KeyTable {
public:
    // Takes the whole records of bytes, at most kMaxKeyBindings.
    static KeyTable fromBytes(const std::string& bytes);
    // Reads "READMSG.KBD" where the data files are found; nothing when it
    // cannot be opened.
    static std::optional<KeyTable> load();

    // The command of a key: for an extended key the entry with character 0
    // and that scan code; otherwise the first entry whose character equals
    // the key ignoring case. 0 when no entry matches.
    int command(const ui::KeyPress& key) const;

    const std::vector<KeyBinding>& bindings() const { return bindings_; }

private:
    std::vector<KeyBinding> bindings_;
};

}  // namespace quillon::reader
