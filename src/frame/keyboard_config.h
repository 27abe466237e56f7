#pragma once
// The reader's key bindings, file "readmsg.kbd": a sequence of 3-byte
// records, each tying one key to one of the 51 reader commands. This module
// knows the record, the names of keys and commands as the keyboard editor
// shows them, reading and writing the file, and the lookup from a key to
// its command that the reader screen makes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/reader_commands.h"

namespace quillon::frame {

// The name the program writes; the reader looks for it whatever the case.
constexpr const char* KEYBOARD_FILE_NAME = "readmsg.kbd";
// At most this many records are read from the file.
constexpr int KEY_BINDING_LIMIT = 512;
// Reader commands are numbered 1..KEY_COMMAND_COUNT.
constexpr int KEY_COMMAND_COUNT = commandNumber(kLastReaderCommand);

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);

#pragma pack(push, 1)
struct KeyBinding {
    uint8_t key_char;  // character code of the key; 0 for an extended key
    uint8_t key_scan;  // scan code of an extended key (only when key_char is 0)
    uint8_t command;   // reader command number, 1..51
};
#pragma pack(pop)
static_assert(sizeof(KeyBinding) == 3);
static_assert(offsetof(KeyBinding, key_char) == 0);
static_assert(offsetof(KeyBinding, key_scan) == 1);
static_assert(offsetof(KeyBinding, command) == 2);

// The name of a key as the editor shows it ("Enter", "Ctrl-A", "Alt-X",
// "F1", "Ctrl-PgUp", "#0#200" for an unnamed scan code, or the character
// itself upper-cased). Texts are code page 437 bytes.
std::string keyName(uint8_t key_char, uint8_t key_scan);

// The name of reader command 1..51; "Unknown type %i" for another number.
std::string commandName(int command);

// The key a name stands for: the inverse of keyName for every name it
// gives, plus "Space" for the blank. A name of one character stands for
// that character as written ("r" is the lower-case key). Where two keys
// share a name (Alt-Enter) the lower scan code is taken.
std::optional<KeyBinding> parseKeyName(std::string_view name);

// The records in the bytes of a file: whole records only (a partial last
// record is ignored), at most KEY_BINDING_LIMIT of them. Command numbers
// are kept as they are, also when they are not 1..51.
std::vector<KeyBinding> parseKeyBindings(std::string_view bytes);
// The file bytes of the records.
std::string serializeKeyBindings(const std::vector<KeyBinding>& bindings);

// Reads the records of a file; nullopt when it cannot be opened.
std::optional<std::vector<KeyBinding>> loadKeyBindings(const std::string& path);
// Writes the records to a file, replacing it; false on failure.
bool saveKeyBindings(const std::string& path, const std::vector<KeyBinding>& bindings);

// The key bindings file the reader uses: "READMSG.KBD" (any case) in the
// start directory, else the shipped one in the installed data directory;
// "" when there is none.
std::string findKeyboardFile();

// True when one of the bindings leaves the message view ("Quit" or
// "Jump to title scan"): with none the view could never be left.
bool leavesMessageView(const std::vector<KeyBinding>& bindings);

// The bindings the message view uses: those of "READMSG.KBD" in the start
// directory when that file can be read and leaves the view; otherwise
// (no such file, an empty one, or one without a way out) those of the
// shipped file in the installed data directory, on the same condition.
struct ReaderBindings {
    std::optional<std::vector<KeyBinding>> bindings;  // nullopt: no usable file
    // The start directory holds a file that could not be used.
    bool start_file_unusable = false;
};
ReaderBindings loadReaderBindings();

// The command bound to a key, 0 when none. An extended key (key_char 0)
// matches the record with character 0 and that scan code; an ordinary key
// matches the first record whose character is the key's, ignoring case.
int commandForKey(const std::vector<KeyBinding>& bindings, uint8_t key_char, uint8_t key_scan);

}  // namespace quillon::frame
