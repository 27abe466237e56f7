#include "frame/keyboard_config.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "platform/data_files.h"
#include "platform/dos_files.h"

namespace quillon::frame {

namespace {

// Reader command names, by number 1..51.
constexpr std::array<const char*, KEY_COMMAND_COUNT> kCommandNames = {
    "Line up",
    "Line down",
    "Page up",
    "Page down",
    "To the start of the message",
    "To the end of the message",
    "Next message",
    "Previous message",
    "See next message in thread",
    "See previous message in thread",
    "Go to next thread",
    "Go to previous thread",
    "Go to first message",
    "Go to last message",
    "Jump to message #xxxx",
    "Quit",
    "Reply message",
    "Reply to another area",
    "Reply to e-mail/netmail",
    "Reply to original sender",
    "Reply to original sender in another area",
    "Enter message",
    "Enter message to another area",
    "Forward message",
    "Select inbound translation table",
    "Select outbound translation table",
    "Save message",
    "Jump to title scan",
    "Steal tagline",
    "Steal and edit tagline",
    "Display hidden message information",
    "Zip to reply",
    "View and manage outbound mail",
    "Display ANSI message",
    "Show address book (DOESN'T WORK YET!)",
    "Adopt info to address book (DOESN'T WORK YET!)",
    "Toggle 'Reply' mark",
    "Toggle 'Save' mark",
    "Toggle 'Print' mark",
    "Toggle 'Del' mark",
    "Toggle 'Read' flag",
    "Toggle 'Replied' flag",
    "Toggle 'Saved' flag",
    "Toggle 'Printed' flag",
    "Jump to OS-shell",
    "Jump to configuration",
    "Display online help (DOESN'T WORK YET!)",
    "ROT13 crypting on/off",
    "Keyword search message",
    "PGP: Add new key to keyring",
    "Toggle message reformatting on/off",
};

struct ScanName {
    uint8_t scan;
    const char* name;
};

// Extended keys with a name of their own (PC keyboard scan codes).
constexpr ScanName kScanNames[] = {
    {0x0E, "Alt-Backspace"}, {0x0F, "Shift-Tab"},  {0x1C, "Alt-Enter"},
    {0x47, "Home"},          {0x48, "Up"},         {0x49, "PgUp"},
    {0x4B, "Left"},          {0x4D, "Right"},      {0x4F, "End"},
    {0x50, "Down"},          {0x51, "PgDn"},       {0x52, "Insert"},
    {0x53, "Delete"},        {0x73, "Ctrl-Left"},  {0x74, "Ctrl-Right"},
    {0x75, "Ctrl-End"},      {0x76, "Ctrl-PgDn"},  {0x77, "Ctrl-Home"},
    {0x81, "Alt-0"},         {0x84, "Ctrl-PgUp"},  {0x85, "F11"},
    {0x86, "F12"},           {0x87, "Shift-F11"},  {0x88, "Shift-F12"},
    {0x89, "Ctrl-F11"},      {0x8A, "Ctrl-F12"},   {0x8B, "Alt-F11"},
    {0x8C, "Alt-F12"},       {0x8D, "Ctrl-Up"},    {0x91, "Ctrl-Down"},
    {0x92, "Ctrl-Insert"},   {0x93, "Ctrl-Delete"}, {0x94, "Ctrl-Tab"},
    {0x98, "Alt-Up"},        {0x99, "Alt-PgUp"},   {0x9B, "Alt-Left"},
    {0x9D, "Alt-Right"},     {0x9F, "Alt-End"},    {0xA0, "Alt-Down"},
    {0xA1, "Alt-PgDn"},      {0xA2, "Alt-Insert"}, {0xA3, "Alt-Delete"},
    {0xA5, "Alt-Tab"},       {0xA6, "Alt-Enter"},
};

// The letter rows of the keyboard, as the Alt-letter scan codes run.
struct LetterRow {
    uint8_t first_scan;
    const char* letters;
};
constexpr LetterRow kLetterRows[] = {
    {0x10, "QWERTYUIOP"},
    {0x1E, "ASDFGHJKL"},
    {0x2C, "ZXCVBNM"},
};

std::string format(const char* pattern, int value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, pattern, value);
    return buf;
}

uint8_t upperAscii(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c; }

std::string extendedKeyName(uint8_t scan) {
    for (const LetterRow& r : kLetterRows) {
        const int len = static_cast<int>(std::strlen(r.letters));
        if (scan >= r.first_scan && scan < r.first_scan + len)
            return std::string("Alt-") + r.letters[scan - r.first_scan];
    }
    if (scan >= 0x3B && scan <= 0x44) return format("F%i", scan - 0x3B + 1);
    if (scan >= 0x54 && scan <= 0x5D) return format("Shift-F%i", scan - 0x54 + 1);
    if (scan >= 0x5E && scan <= 0x67) return format("Ctrl-F%i", scan - 0x5E + 1);
    if (scan >= 0x68 && scan <= 0x71) return format("Alt-F%i", scan - 0x68 + 1);
    if (scan >= 0x78 && scan <= 0x80) return format("Alt-%i", scan - 0x78 + 1);
    for (const ScanName& n : kScanNames)
        if (n.scan == scan) return n.name;
    return format("#0#%i", scan);
}

}  // namespace

std::string keyName(uint8_t key_char, uint8_t key_scan) {
    if (key_char == 0) return extendedKeyName(key_scan);
    switch (key_char) {
        case 8: return "Backspace";
        case 9: return "Tab";
        case 13: return "Enter";
        case 27: return "ESC";
        default: break;
    }
    if (key_char < 27) return std::string("Ctrl-") + static_cast<char>(key_char + 64);
    return std::string(1, static_cast<char>(upperAscii(key_char)));
}

std::string commandName(int command) {
    if (command >= 1 && command <= KEY_COMMAND_COUNT) return kCommandNames[command - 1];
    return format("Unknown type %i", command);
}

std::optional<KeyBinding> parseKeyName(std::string_view name) {
    if (name.empty()) return std::nullopt;
    if (name == "Space") return KeyBinding{' ', 0, 0};
    if (name.size() == 1) {
        const uint8_t c = static_cast<uint8_t>(name[0]);
        if (c == 0) return std::nullopt;
        return KeyBinding{c, 0, 0};
    }
    for (int scan = 0; scan < 256; ++scan)
        if (extendedKeyName(static_cast<uint8_t>(scan)) == name)
            return KeyBinding{0, static_cast<uint8_t>(scan), 0};
    for (int c = 1; c < 256; ++c)
        if (keyName(static_cast<uint8_t>(c), 0) == name) return KeyBinding{static_cast<uint8_t>(c), 0, 0};
    return std::nullopt;
}

std::vector<KeyBinding> parseKeyBindings(std::string_view bytes) {
    std::vector<KeyBinding> out;
    const size_t count = std::min(bytes.size() / sizeof(KeyBinding), static_cast<size_t>(KEY_BINDING_LIMIT));
    out.resize(count);
    if (count != 0) std::memcpy(out.data(), bytes.data(), count * sizeof(KeyBinding));
    return out;
}

std::string serializeKeyBindings(const std::vector<KeyBinding>& bindings) {
    std::string out(bindings.size() * sizeof(KeyBinding), '\0');
    if (!bindings.empty()) std::memcpy(out.data(), bindings.data(), out.size());
    return out;
}

std::optional<std::vector<KeyBinding>> loadKeyBindings(const std::string& path) {
    platform::DosFile f;
    if (path.empty() || !f.open(path, platform::OpenMode::Read)) return std::nullopt;
    // Only the first KEY_BINDING_LIMIT records are read, whatever the size.
    std::string bytes(KEY_BINDING_LIMIT * sizeof(KeyBinding), '\0');
    size_t got = 0;
    while (got < bytes.size()) {
        const size_t n = f.read(bytes.data() + got, bytes.size() - got);
        if (n == 0) break;
        got += n;
    }
    bytes.resize(got);
    return parseKeyBindings(bytes);
}

bool saveKeyBindings(const std::string& path, const std::vector<KeyBinding>& bindings) {
    return platform::writeWholeFile(path, serializeKeyBindings(bindings));
}

std::string findKeyboardFile() { return platform::findDataFile("READMSG.KBD"); }

int commandForKey(const std::vector<KeyBinding>& bindings, uint8_t key_char, uint8_t key_scan) {
    for (const KeyBinding& b : bindings) {
        if (key_char == 0) {
            if (b.key_char == 0 && b.key_scan == key_scan) return b.command;
        } else if (b.key_char != 0 && upperAscii(b.key_char) == upperAscii(key_char)) {
            return b.command;
        }
    }
    return 0;
}

}  // namespace quillon::frame
