/*
 * Turns keys and reader commands into names and back, and moves key bindings between memory and
 * the keyboard file. A key is a character byte plus a scan code, and character 0 marks an extended
 * key known by its scan code alone; naming, parsing and lookup all rest on this rule. The file is
 * a plain run of KeyBinding records, so loading and saving copy bytes. For the reader,
 * loadReaderBindings chooses a file and rejects sets with no way out of the message view, and
 * commandForKey then searches the result for each key.
 */
#include "frame/keyboard_config.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "frame/reader_commands.h"
#include "platform/data_files.h"
#include "platform/dos_files.h"

namespace quillon::frame {

namespace {

// The name the keyboard editor shows for each reader command, in the
// order of the command numbers.
struct CommandName {
    // Not needed for the lookup, which goes by position; it lets the compiler check that the row
    // stands in the right place.
    ReaderCommand command;
    const char* name;
};
// commandName indexes this table with the command number minus 1, so a new command needs its row
// at exactly that position.
constexpr std::array<CommandName, KEY_COMMAND_COUNT> kCommandNames = {{
    {ReaderCommand::LineUp, "Line up"},
    {ReaderCommand::LineDown, "Line down"},
    {ReaderCommand::PageUp, "Page up"},
    {ReaderCommand::PageDown, "Page down"},
    {ReaderCommand::TextStart, "To the start of the message"},
    {ReaderCommand::TextEnd, "To the end of the message"},
    {ReaderCommand::NextMessage, "Next message"},
    {ReaderCommand::PreviousMessage, "Previous message"},
    {ReaderCommand::NextInThread, "See next message in thread"},
    {ReaderCommand::PreviousInThread, "See previous message in thread"},
    {ReaderCommand::NextGroup, "Go to next thread"},
    {ReaderCommand::PreviousGroup, "Go to previous thread"},
    {ReaderCommand::FirstMessage, "Go to first message"},
    {ReaderCommand::LastMessage, "Go to last message"},
    {ReaderCommand::JumpToMessage, "Jump to message #xxxx"},
    {ReaderCommand::Quit, "Quit"},
    {ReaderCommand::ReplyToSender, "Reply message"},
    {ReaderCommand::ReplyInOtherArea, "Reply to another area"},
    {ReaderCommand::NetmailReply, "Reply to e-mail/netmail"},
    {ReaderCommand::ReplyToAddressee, "Reply to original sender"},
    {ReaderCommand::ReplyToAddresseeInOtherArea, "Reply to original sender in another area"},
    {ReaderCommand::NewMessageInArea, "Enter message"},
    {ReaderCommand::NewMessageInChosenArea, "Enter message to another area"},
    {ReaderCommand::ForwardMessage, "Forward message"},
    {ReaderCommand::SelectInboundTable, "Select inbound translation table"},
    {ReaderCommand::SelectOutboundTable, "Select outbound translation table"},
    {ReaderCommand::SaveToFile, "Save message"},
    {ReaderCommand::TitleScan, "Jump to title scan"},
    {ReaderCommand::StealTagline, "Steal tagline"},
    {ReaderCommand::StealAndEditTagline, "Steal and edit tagline"},
    {ReaderCommand::ToggleHiddenLines, "Display hidden message information"},
    {ReaderCommand::ZipToReply, "Zip to reply"},
    {ReaderCommand::OutboundMail, "View and manage outbound mail"},
    {ReaderCommand::ViewAnsi, "Display ANSI message"},
    {ReaderCommand::ShowAddressBook, "Show address book (DOESN'T WORK YET!)"},
    {ReaderCommand::AdoptToAddressBook, "Adopt info to address book (DOESN'T WORK YET!)"},
    {ReaderCommand::ToggleReplyMark, "Toggle 'Reply' mark"},
    {ReaderCommand::ToggleSaveMark, "Toggle 'Save' mark"},
    {ReaderCommand::TogglePrintMark, "Toggle 'Print' mark"},
    {ReaderCommand::ToggleDeleteMark, "Toggle 'Del' mark"},
    {ReaderCommand::ToggleRead, "Toggle 'Read' flag"},
    {ReaderCommand::ToggleReplied, "Toggle 'Replied' flag"},
    {ReaderCommand::ToggleSaved, "Toggle 'Saved' flag"},
    {ReaderCommand::TogglePrinted, "Toggle 'Printed' flag"},
    {ReaderCommand::DosShell, "Jump to OS-shell"},
    {ReaderCommand::SetupScreens, "Jump to configuration"},
    {ReaderCommand::OnlineHelp, "Display online help (DOESN'T WORK YET!)"},
    {ReaderCommand::ToggleRot13, "ROT13 crypting on/off"},
    {ReaderCommand::KeywordSearch, "Keyword search message"},
    {ReaderCommand::PgpAddKeys, "PGP: Add new key to keyring"},
    {ReaderCommand::ToggleReformat, "Toggle message reformatting on/off"},
}};

// Evaluated at compile time: a swapped or skipped row stops the build instead of showing wrong
// names in the editor.
constexpr bool commandNamesInOrder() {
    for (int i = 0; i < KEY_COMMAND_COUNT; ++i)
        if (commandNumber(kCommandNames[i].command) != i + 1) return false;
    return true;
}
static_assert(commandNamesInOrder());

// Holds the keys that the ranges in extendedKeyName don't cover. Alt-0 is here because its code
// follows Alt-9, where the digit formula would give "Alt-10". "Alt-Enter" stands twice, for two
// scan codes.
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
    // Scan code of the first letter; the others follow without gaps, so a letter's position is its
    // distance from this code.
    uint8_t first_scan;
    const char* letters;
};
constexpr LetterRow kLetterRows[] = {
    {0x10, "QWERTYUIOP"},
    {0x1E, "ASDFGHJKL"},
    {0x2C, "ZXCVBNM"},
};

std::string format(const char* pattern, int value) {
    // 32 bytes hold the longest result used here, "Unknown type " with an 11-character number;
    // snprintf would cut anything longer.
    char buf[32];
    std::snprintf(buf, sizeof buf, pattern, value);
    return buf;
}

// Changes ASCII letters only, so bytes from 128 up compare and show as they are, whatever the
// locale.
uint8_t upperAscii(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c; }

// Gives every scan code a non-empty name, which parseKeyName relies on to find the code again. The
// computed ranges and the table don't overlap, so their order doesn't affect the result.
std::string extendedKeyName(uint8_t scan) {
    for (const LetterRow& r : kLetterRows) {
        const int len = static_cast<int>(std::strlen(r.letters));
        // For example, scan 0x20 lies in the row starting at 0x1E, at position 2 of "ASDFGHJKL":
        // "Alt-D".
        if (scan >= r.first_scan && scan < r.first_scan + len)
            return std::string("Alt-") + r.letters[scan - r.first_scan];
    }
    // F1 to F10 only: 0x44 gives 0x44 - 0x3B + 1 = 10. F11 and F12 have codes elsewhere and come
    // from kScanNames.
    if (scan >= 0x3B && scan <= 0x44) return format("F%i", scan - 0x3B + 1);
    if (scan >= 0x54 && scan <= 0x5D) return format("Shift-F%i", scan - 0x54 + 1);
    if (scan >= 0x5E && scan <= 0x67) return format("Ctrl-F%i", scan - 0x5E + 1);
    if (scan >= 0x68 && scan <= 0x71) return format("Alt-F%i", scan - 0x68 + 1);
    if (scan >= 0x78 && scan <= 0x80) return format("Alt-%i", scan - 0x78 + 1);
    for (const ScanName& n : kScanNames)
        if (n.scan == scan) return n.name;
    // Keeps an unnamed key distinct and readable back: scan 3 becomes "#0#3".
    return format("#0#%i", scan);
}

}  // namespace

std::string keyName(uint8_t key_char, uint8_t key_scan) {
    if (key_char == 0) return extendedKeyName(key_scan);
    // These control characters have keys of their own and must be caught before the Ctrl rule,
    // which would call 8 "Ctrl-H".
    switch (key_char) {
        case 8: return "Backspace";
        case 9: return "Tab";
        case 13: return "Enter";
        case 27: return "ESC";
        default: break;
    }
    // Control characters lie 64 below their letters: 17 + 64 = 81 gives "Ctrl-Q".
    if (key_char < 27) return std::string("Ctrl-") + static_cast<char>(key_char + 64);
    // Upper case for show only: "q" and "Q" are one key to commandForKey as well.
    return std::string(1, static_cast<char>(upperAscii(key_char)));
}

std::string commandName(int command) {
    // The test must precede the index, since a command number read from a file can be any byte.
    if (isReaderCommand(command)) return kCommandNames[command - 1].name;
    return format("Unknown type %i", command);
}

// Reverses keyName by trying the naming functions on every code, so a key renamed there is
// recognised here without a change. The comparison is case-sensitive, and the command in the
// result is 0, for the caller to fill in.
std::optional<KeyBinding> parseKeyName(std::string_view name) {
    if (name.empty()) return std::nullopt;
    if (name == "Space") return KeyBinding{' ', 0, 0};
    if (name.size() == 1) {
        const uint8_t c = static_cast<uint8_t>(name[0]);
        if (c == 0) return std::nullopt;
        // The character is kept as typed; "q" isn't raised to "Q", as the lookup ignores case.
        return KeyBinding{c, 0, 0};
    }
    // The lowest matching code wins: "Alt-Enter" gives 0x1C, never 0xA6. The counter is an int
    // because a uint8_t could not reach 256 to end the loop.
    for (int scan = 0; scan < 256; ++scan)
        if (extendedKeyName(static_cast<uint8_t>(scan)) == name)
            return KeyBinding{0, static_cast<uint8_t>(scan), 0};
    // Starts at 1, as character 0 means an extended key. "Ctrl-H", "Ctrl-I" and "Ctrl-M" match
    // nothing, because keyName calls those codes Backspace, Tab and Enter.
    for (int c = 1; c < 256; ++c)
        if (keyName(static_cast<uint8_t>(c), 0) == name) return KeyBinding{static_cast<uint8_t>(c), 0, 0};
    return std::nullopt;
}

std::vector<KeyBinding> parseKeyBindings(std::string_view bytes) {
    std::vector<KeyBinding> out;
    // The division drops an incomplete record at the end, and records beyond the limit are
    // ignored. Keys and command numbers are taken over unchecked.
    const size_t count = std::min(bytes.size() / sizeof(KeyBinding), static_cast<size_t>(KEY_BINDING_LIMIT));
    out.resize(count);
    if (count != 0) std::memcpy(out.data(), bytes.data(), count * sizeof(KeyBinding));
    return out;
}

// The memory layout of KeyBinding is the file format: changing its fields or packing makes
// existing keyboard files unreadable.
std::string serializeKeyBindings(const std::vector<KeyBinding>& bindings) {
    std::string out(bindings.size() * sizeof(KeyBinding), '\0');
    if (!bindings.empty()) std::memcpy(out.data(), bindings.data(), out.size());
    return out;
}

std::optional<std::vector<KeyBinding>> loadKeyBindings(const std::string& path) {
    platform::DosFile f;
    // No value means no file could be opened; an empty file gives an empty list instead.
    if (path.empty() || !f.open(path, platform::OpenMode::Read)) return std::nullopt;
    // Only the first KEY_BINDING_LIMIT records are read, whatever the size.
    std::string bytes(KEY_BINDING_LIMIT * sizeof(KeyBinding), '\0');
    size_t got = 0;
    // A read may return fewer bytes than asked for, so reading goes on until the buffer is full or
    // nothing more comes.
    while (got < bytes.size()) {
        const size_t n = f.read(bytes.data() + got, bytes.size() - got);
        if (n == 0) break;
        got += n;
    }
    // Cuts off the unread zero bytes, which would otherwise be parsed as bindings.
    bytes.resize(got);
    return parseKeyBindings(bytes);
}

bool saveKeyBindings(const std::string& path, const std::vector<KeyBinding>& bindings) {
    return platform::writeWholeFile(path, serializeKeyBindings(bindings), platform::Links::Follow);
}

std::string findKeyboardFile() { return platform::findDataFile("READMSG.KBD"); }

// Without Quit or TitleScan bound to some key, the user could not get out of a message, so one
// such binding is the least a usable set must have.
bool leavesMessageView(const std::vector<KeyBinding>& bindings) {
    return std::any_of(bindings.begin(), bindings.end(), [](const KeyBinding& b) {
        return b.command == static_cast<uint8_t>(ReaderCommand::Quit) ||
               b.command == static_cast<uint8_t>(ReaderCommand::TitleScan);
    });
}

ReaderBindings loadReaderBindings() {
    ReaderBindings result;
    auto usable = [](const std::string& path) -> std::optional<std::vector<KeyBinding>> {
        auto bindings = loadKeyBindings(path);
        if (bindings && leavesMessageView(*bindings)) return bindings;
        return std::nullopt;
    };
    // A file in the start directory takes precedence over the installed one; the two are never
    // merged.
    const std::string own = platform::findCaseless(platform::startDirectory(), "READMSG.KBD");
    if (!own.empty()) {
        result.bindings = usable(own);
        if (result.bindings) return result;
        // Set only when the file exists but could not be opened or has no way out, and kept even
        // if the installed file then serves.
        result.start_file_unusable = true;
    }
    const std::string shipped = platform::findCaseless(platform::installedDataDirectory(), "READMSG.KBD");
    if (!shipped.empty()) result.bindings = usable(shipped);
    // The bindings are still empty here when neither place has a usable file; the caller must
    // handle that.
    return result;
}

// The first match wins when a key is bound twice, and 0 means that the key has no binding. For
// ordinary keys the scan code is ignored.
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
