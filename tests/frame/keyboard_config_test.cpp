/*
 * Checks the three-byte key binding format and what rests on it: key names, command names, loading
 * and saving, the lookup from key to command, and the choice between the user's file and the
 * shipped one. A key is a pair of bytes: with a non-zero character the scan code is ignored, and
 * with a zero character the scan code alone identifies the key. The file tests build records with
 * rec(), write them to a temporary directory and read them back. The last two tests also depend on
 * process-wide directory settings, which must be in place before the search runs.
 */
#include "frame/keyboard_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/data_files.h"
#include "platform/dos_files.h"
#include "support/data_directories.h"
#include "support/test_paths.h"

namespace quillon::frame {
namespace {

using quillon::testing::TempDir;
using quillon::testing::writeFile;

// Builds one record as it lies in the file: character, scan code, command. The braces make a
// string of exactly three bytes, so zero bytes survive; rec(0, 0x48, 1) is 00 48 01, where a C
// string would have ended at once.
std::string rec(uint8_t ch, uint8_t scan, uint8_t command) {
    return std::string{static_cast<char>(ch), static_cast<char>(scan), static_cast<char>(command)};
}

// The table holds the first and last code of the function key ranges and the codes just outside
// the named ones, because an off-by-one in a range shows up there. An unnamed scan code falls back
// to "#0#" and its decimal value: 0x1A gives "#0#26".
TEST(KeyName, NamesOfEveryKind) {
    struct Case {
        uint8_t ch, scan;
        const char* name;
    };
    const std::vector<Case> cases = {
        // ordinary keys
        {8, 0, "Backspace"},
        {9, 0, "Tab"},
        {13, 0, "Enter"},
        {27, 0, "ESC"},
        {1, 0, "Ctrl-A"},
        {2, 0, "Ctrl-B"},
        {10, 0, "Ctrl-J"},
        {26, 0, "Ctrl-Z"},
        {'a', 0, "A"},
        {'z', 0, "Z"},
        {'A', 0x1E, "A"},  // the scan code of an ordinary key is not looked at
        {'*', 0, "*"},
        {' ', 0, " "},
        {'~', 0, "~"},
        {'1', 0, "1"},
        {28, 0, "\x1c"},
        {0x84, 0, "\x84"},  // code page 437 letters keep their case
        // Alt and letter rows
        {0, 0x10, "Alt-Q"},
        {0, 0x19, "Alt-P"},
        {0, 0x1E, "Alt-A"},
        {0, 0x24, "Alt-J"},
        {0, 0x26, "Alt-L"},
        {0, 0x2C, "Alt-Z"},
        {0, 0x2D, "Alt-X"},
        {0, 0x32, "Alt-M"},
        // function keys
        {0, 0x3B, "F1"},
        {0, 0x44, "F10"},
        {0, 0x54, "Shift-F1"},
        {0, 0x5D, "Shift-F10"},
        {0, 0x5E, "Ctrl-F1"},
        {0, 0x67, "Ctrl-F10"},
        {0, 0x68, "Alt-F1"},
        {0, 0x71, "Alt-F10"},
        {0, 0x78, "Alt-1"},
        {0, 0x80, "Alt-9"},
        {0, 0x81, "Alt-0"},
        // the single codes
        {0, 0x0E, "Alt-Backspace"},
        {0, 0x0F, "Shift-Tab"},
        {0, 0x1C, "Alt-Enter"},
        {0, 0x47, "Home"},
        {0, 0x48, "Up"},
        {0, 0x49, "PgUp"},
        {0, 0x4B, "Left"},
        {0, 0x4D, "Right"},
        {0, 0x4F, "End"},
        {0, 0x50, "Down"},
        {0, 0x51, "PgDn"},
        {0, 0x52, "Insert"},
        {0, 0x53, "Delete"},
        {0, 0x73, "Ctrl-Left"},
        {0, 0x74, "Ctrl-Right"},
        {0, 0x75, "Ctrl-End"},
        {0, 0x76, "Ctrl-PgDn"},
        {0, 0x77, "Ctrl-Home"},
        {0, 0x84, "Ctrl-PgUp"},
        {0, 0x85, "F11"},
        {0, 0x86, "F12"},
        {0, 0x87, "Shift-F11"},
        {0, 0x88, "Shift-F12"},
        {0, 0x89, "Ctrl-F11"},
        {0, 0x8A, "Ctrl-F12"},
        {0, 0x8B, "Alt-F11"},
        {0, 0x8C, "Alt-F12"},
        {0, 0x8D, "Ctrl-Up"},
        {0, 0x91, "Ctrl-Down"},
        {0, 0x92, "Ctrl-Insert"},
        {0, 0x93, "Ctrl-Delete"},
        {0, 0x94, "Ctrl-Tab"},
        {0, 0x98, "Alt-Up"},
        {0, 0x99, "Alt-PgUp"},
        {0, 0x9B, "Alt-Left"},
        {0, 0x9D, "Alt-Right"},
        {0, 0x9F, "Alt-End"},
        {0, 0xA0, "Alt-Down"},
        {0, 0xA1, "Alt-PgDn"},
        {0, 0xA2, "Alt-Insert"},
        {0, 0xA3, "Alt-Delete"},
        {0, 0xA5, "Alt-Tab"},
        {0, 0xA6, "Alt-Enter"},
        // scan codes without a name
        {0, 0x00, "#0#0"},
        {0, 0x01, "#0#1"},
        {0, 0x1A, "#0#26"},
        {0, 0x1D, "#0#29"},
        {0, 0x27, "#0#39"},
        {0, 0x2B, "#0#43"},
        {0, 0x33, "#0#51"},
        {0, 0x3A, "#0#58"},
        {0, 0x45, "#0#69"},
        {0, 0x4A, "#0#74"},
        {0, 0x72, "#0#114"},
        {0, 0x82, "#0#130"},
        {0, 0x8E, "#0#142"},
        {0, 0x97, "#0#151"},
        {0, 0xA4, "#0#164"},
        {0, 0xA7, "#0#167"},
        {0, 0xFF, "#0#255"},
    };
    for (const Case& c : cases) {
        // to_string prints the two bytes as numbers; streamed directly, a uint8_t would appear as
        // a raw character and could be unreadable in the failure message.
        SCOPED_TRACE(std::to_string(c.ch) + "/" + std::to_string(c.scan));
        EXPECT_EQ(keyName(c.ch, c.scan), c.name);
    }
}

// Names are what a key binding text is written with, so a name that did not parse back would leave
// its key impossible to bind. This includes the "#0#n" fallback names.
TEST(KeyName, EveryNameParsesBackToAKeyOfTheSameName) {
    for (int scan = 0; scan < 256; ++scan) {
        const std::string name = keyName(0, static_cast<uint8_t>(scan));
        SCOPED_TRACE(name);
        auto k = parseKeyName(name);
        ASSERT_TRUE(k.has_value());
        // Comparing names and not codes lets this check hold for Alt-Enter too: 0xA6 gives
        // "Alt-Enter", which parses to 0x1C, whose name is again "Alt-Enter".
        EXPECT_EQ(keyName(k->key_char, k->key_scan), name);
        // Only Alt-Enter has two codes; the lower one is taken.
        if (scan != 0xA6) {
            EXPECT_EQ(k->key_char, 0);
            EXPECT_EQ(k->key_scan, scan);
        }
    }
    // Starts at 1 because character 0 marks an extended key, covered by the loop above. Only the
    // name is compared here, since letters lose their case in it: 'r' (114) is named "R", and "R"
    // parses to 'R' (82).
    for (int ch = 1; ch < 256; ++ch) {
        const std::string name = keyName(static_cast<uint8_t>(ch), 0);
        SCOPED_TRACE(ch);
        auto k = parseKeyName(name);
        ASSERT_TRUE(k.has_value());
        EXPECT_EQ(keyName(k->key_char, k->key_scan), name);
    }
}

// Single letters keep the case they are given, while longer names must match exactly, so "Up" is a
// key and "up" is not. "Ctrl-R" becomes 18 because R is the 18th letter. "Space" is accepted
// although keyName itself gives " " for that key.
TEST(KeyName, ParsingNames) {
    struct Case {
        const char* name;
        bool ok;
        uint8_t ch, scan;
    };
    const std::vector<Case> cases = {
        {"Space", true, ' ', 0},  {"r", true, 'r', 0},        {"R", true, 'R', 0},
        {"Enter", true, 13, 0},   {"ESC", true, 27, 0},        {"Ctrl-R", true, 18, 0},
        {"Up", true, 0, 0x48},    {"Alt-Enter", true, 0, 0x1C}, {"#0#200", true, 0, 200},
        {"", false, 0, 0},        {"Ctrl-", false, 0, 0},      {"Hyper-Q", false, 0, 0},
        {"up", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto k = parseKeyName(c.name);
        // Must be an ASSERT: if a name that should parse gave no value, the lines below would
        // dereference an empty optional.
        ASSERT_EQ(k.has_value(), c.ok);
        // For a rejected name there is no key to look at, and the zeros in its row are only
        // fillers.
        if (!c.ok) continue;
        EXPECT_EQ(k->key_char, c.ch);
        EXPECT_EQ(k->key_scan, c.scan);
    }
}

// Numbers outside the known range still get a printable name, because a loaded file may contain
// any command byte. The rows 0, 52 and 255 lie just below, just above and at the far end of what a
// byte can hold.
TEST(CommandName, NamesAndUnknownNumbers) {
    struct Case {
        int command;
        const char* name;
    };
    const std::vector<Case> cases = {
        {1, "Line up"},
        {15, "Jump to message #xxxx"},
        {21, "Reply to original sender in another area"},
        {34, "Display ANSI message"},
        {35, "Show address book (DOESN'T WORK YET!)"},
        {37, "Toggle 'Reply' mark"},
        {47, "Display online help (DOESN'T WORK YET!)"},
        {50, "PGP: Add new key to keyring"},
        {51, "Toggle message reformatting on/off"},
        {0, "Unknown type 0"},
        {52, "Unknown type 52"},
        {255, "Unknown type 255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(commandName(c.command), c.name);
    }
    // Known commands must have names that differ from each other, or two entries in the editor's
    // list could not be told apart. Comparing with smaller numbers only tests each pair once.
    for (int i = 1; i <= KEY_COMMAND_COUNT; ++i) {
        EXPECT_FALSE(commandName(i).empty());
        EXPECT_EQ(commandName(i).find("Unknown"), std::string::npos);
        for (int j = 1; j < i; ++j) EXPECT_NE(commandName(i), commandName(j));
    }
}

TEST(KeyBindingFile, WholeRecordsOnly) {
    struct Case {
        const char* name;
        std::string bytes;
        size_t records;
    };
    // The count is the number of bytes divided by three, rounded down and capped at 512. The last
    // row has 600 * 3 + 2 = 1802 bytes, which is 600 whole records and a partial one, and gives
    // 512.
    const std::vector<Case> cases = {
        {"empty", "", 0},
        {"less than a record", "ab", 0},
        {"one record", rec(0, 0x48, 1), 1},
        {"partial last record", rec(0, 0x48, 1) + rec('r', 0, 17) + "x", 2},
        {"two bytes over", rec(0, 0x48, 1) + "xy", 1},
        {"exactly the limit", std::string(512 * 3, '\x01'), 512},
        {"more than the limit", std::string(600 * 3 + 2, '\x01'), 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseKeyBindings(c.bytes).size(), c.records);
    }
}

// Parsing does not judge commands: 200 and 0 have no meaning to the reader, yet they have to stay
// in the list at their own positions.
TEST(KeyBindingFile, FieldsAndUnknownCommandsAreKept) {
    const std::string bytes = rec(0, 0x3B, 47) + rec('r', 0x13, 17) + rec(0, 0x2D, 200) + rec(1, 0, 0);
    const std::vector<KeyBinding> b = parseKeyBindings(bytes);
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ(b[0].key_char, 0);
    EXPECT_EQ(b[0].key_scan, 0x3B);
    EXPECT_EQ(b[0].command, 47);
    EXPECT_EQ(b[1].key_char, 'r');
    EXPECT_EQ(b[1].key_scan, 0x13);
    EXPECT_EQ(b[2].command, 200);
    EXPECT_EQ(b[3].command, 0);
    // Writing the parsed records gives the same bytes again, so a load and save cannot alter
    // bindings that this program does not know.
    EXPECT_EQ(serializeKeyBindings(b), bytes);
    EXPECT_EQ(keyName(b[0].key_char, b[0].key_scan), "F1");
    EXPECT_EQ(keyName(b[2].key_char, b[2].key_scan), "Alt-X");
    EXPECT_EQ(commandName(b[2].command), "Unknown type 200");
}

// A missing file and an empty path both give no value, which differs from a file that exists but
// holds no whole record: that one gives an empty list.
TEST(KeyBindingFile, LoadAndSave) {
    TempDir dir;
    EXPECT_FALSE(loadKeyBindings((dir / "readmsg.kbd").string()).has_value());
    EXPECT_FALSE(loadKeyBindings("").has_value());

    // The file is written in upper case and loaded in lower case, so the name has to be found
    // whatever its case. Its 7 bytes are two records and one stray byte.
    writeFile(dir / "READMSG.KBD", rec(0, 0x50, 2) + rec('q', 0, 16) + "\x05");
    auto loaded = loadKeyBindings((dir / "readmsg.kbd").string());
    ASSERT_TRUE(loaded.has_value());
    ASSERT_EQ(loaded->size(), 2u);
    EXPECT_EQ((*loaded)[1].command, 16);

    (*loaded)[1].command = 28;
    ASSERT_TRUE(saveKeyBindings((dir / "readmsg.kbd").string(), *loaded));
    // Saving goes to the existing upper-case file and writes records only, so the stray 05 is gone
    // and 7 bytes have become 6.
    EXPECT_EQ(quillon::testing::readFile(dir / "READMSG.KBD"), rec(0, 0x50, 2) + rec('q', 0, 28));

    // A big file: only the first 512 records are read.
    std::string big;
    // The casts wrap the scan code at 256, so record 511 has scan code 511 - 256 = 255. That lets
    // the check below confirm that the last record read is the right one.
    for (int i = 0; i < 2000; ++i) big += rec(0, static_cast<uint8_t>(i), static_cast<uint8_t>(i % 60));
    writeFile(dir / "big.kbd", big);
    loaded = loadKeyBindings((dir / "big.kbd").string());
    ASSERT_TRUE(loaded.has_value());
    ASSERT_EQ(loaded->size(), 512u);
    EXPECT_EQ((*loaded)[511].key_scan, 511 & 0xFF);
}

// Whatever bytes a file holds, loading must succeed and each key and command must have a text to
// show. The seed is fixed, so a failure repeats with the same bytes.
TEST(KeyBindingFile, AnyContentLoads) {
    TempDir dir;
    uint32_t x = 99;
    // Steps of 7 leave a different remainder by 3 each time, so whole files and files with one or
    // two bytes over all occur. The lengths run past the limit: 1533 bytes give 511 records, and
    // 1540 bytes would give 513 but are capped at 512.
    for (int len = 0; len < 1600; len += 7) {
        std::string bytes;
        for (int i = 0; i < len; ++i) {
            // A linear congruential step; unsigned arithmetic wraps by definition. The top byte is
            // used because the low bits of such a sequence repeat after a short period.
            x = x * 1664525u + 1013904223u;
            bytes += static_cast<char>(x >> 24);
        }
        writeFile(dir / "noise.kbd", bytes);
        auto loaded = loadKeyBindings((dir / "noise.kbd").string());
        ASSERT_TRUE(loaded.has_value());
        ASSERT_EQ(loaded->size(), std::min<size_t>(len / 3, 512));
        for (const KeyBinding& b : *loaded) {
            EXPECT_FALSE(keyName(b.key_char, b.key_scan).empty());
            EXPECT_FALSE(commandName(b.command).empty());
        }
    }
}

// The lookup takes the first matching row, folds letter case on both sides and returns 0 when
// nothing matches. The table's later rows for r and Up carry 99 and 98, so a search that ran on to
// the last match would be noticed.
TEST(KeyLookup, KeysToCommands) {
    const std::vector<KeyBinding> table = {
        {'r', 0, 17},    // lower-case binding
        {'S', 0, 27},    // upper-case binding
        {0, 0x48, 1},    // Up
        {18, 0, 37},     // Ctrl-R
        {0, 0x13, 18},   // Alt-R
        {'r', 0, 99},    // a later binding of the same key is never reached
        {0, 0x48, 98},
        {'1', 0x48, 5},  // an ordinary key's scan code plays no part
    };
    struct Case {
        const char* name;
        uint8_t ch, scan;
        int command;
    };
    // Several rows guard the split between the two kinds of key. 'x' with scan code 0x48 is not
    // Up, because its character is not zero, and an extended key whose scan code equals the letter
    // r (0x72) does not match the binding for r.
    const std::vector<Case> cases = {
        {"lower-case binding, upper-case key", 'R', 0, 17},
        {"lower-case binding, lower-case key", 'r', 0, 17},
        {"upper-case binding, lower-case key", 's', 0, 27},
        {"extended key", 0, 0x48, 1},
        {"Ctrl-R is not R", 18, 0, 37},
        {"Alt-R is its own key", 0, 0x13, 18},
        {"character with the scan code of Up", 'x', 0x48, 0},
        {"digit", '1', 0, 5},
        {"unbound ordinary key", 'q', 0, 0},
        {"unbound extended key", 0, 0x50, 0},
        {"extended key with the code of a character", 0, 'r', 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(commandForKey(table, c.ch, c.scan), c.command);
    }
    EXPECT_EQ(commandForKey({}, 'r', 0), 0);
}

TEST(KeyLookup, FileFoundInTheStartDirectoryFirst) {
    quillon::testing::DataDirectories dirs;
    const TempDir& start = dirs.start;
    const TempDir& data = dirs.installed;
    // With no file in either directory the result is an empty path, for which loadKeyBindings
    // gives no value, so the two calls can be chained.
    EXPECT_EQ(findKeyboardFile(), "");

    writeFile(data / "readmsg.kbd", rec(0, 0x48, 1));
    EXPECT_EQ(findKeyboardFile(), (data / "readmsg.kbd").string());

    // The start directory wins although the installed file is still there. The path comes back
    // spelled as on disk, in upper case.
    writeFile(start / "READMSG.KBD", rec(0, 0x50, 2));
    EXPECT_EQ(findKeyboardFile(), (start / "READMSG.KBD").string());
    auto loaded = loadKeyBindings(findKeyboardFile());
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ((*loaded)[0].command, 2);
}

// The message view takes the start directory's file only when a binding
// leaves the view (Quit 16 or title scan 28); otherwise the shipped one.
TEST(KeyLookup, ReaderBindingsPassOverAFileWithoutAWayOut) {
    TempDir start, data;
    // Both directories are process-wide settings, and loadReaderBindings takes no path, so they
    // must point at the temporary directories before the first case.
    platform::setStartDirectory(start.path().string());
    platform::setInstalledDataDirectory(data.path().string());
    const std::string shipped = rec(0, 0x48, 1) + rec(27, 0, 16);
    struct Case {
        const char* name;
        // An absent file and an empty one are kept apart: both lead to the shipped bindings, but
        // only the empty file is reported as unusable.
        std::optional<std::string> own;  // nullopt: no file
        bool shipped_exists;
        int first_command;  // of the bindings taken; 0 for none
        bool own_unusable;
    };
    // For example, with q bound to 17 the own file has no 16 or 28, so it is passed over, the flag
    // is set, and the first binding is Line up (1) from the shipped file. The partial record is
    // given with its length of 2, as the literal would otherwise end at its zero byte.
    const Case cases[] = {
        {"own file with Quit", rec(0, 0x50, 2) + rec('q', 0, 16), true, 2, false},
        {"own file with title scan", rec('t', 0, 28), true, 28, false},
        {"no own file", std::nullopt, true, 1, false},
        {"empty own file", std::string(), true, 1, true},
        {"a partial record", std::string("q\0", 2), true, 1, true},
        {"no binding leaves", rec(0, 0x50, 2) + rec('q', 0, 17), true, 1, true},
        {"empty own file, no shipped one", std::string(), false, 0, true},
        {"nothing at all", std::nullopt, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left; remove() reports a missing file by its return value
        // and not as an error.
        std::filesystem::remove(start / "READMSG.KBD");
        std::filesystem::remove(data / "readmsg.kbd");
        if (c.own) writeFile(start / "READMSG.KBD", *c.own);
        if (c.shipped_exists) writeFile(data / "readmsg.kbd", shipped);
        const ReaderBindings got = loadReaderBindings();
        EXPECT_EQ(got.start_file_unusable, c.own_unusable);
        if (c.first_command == 0) {
            EXPECT_FALSE(got.bindings.has_value());
        } else {
            ASSERT_TRUE(got.bindings.has_value());
            // front() on an empty vector is undefined, so this has to stop the test before the
            // next line.
            ASSERT_FALSE(got.bindings->empty());
            EXPECT_EQ(got.bindings->front().command, c.first_command);
        }
    }
    // A shipped file without a way out is no use either.
    std::filesystem::remove(start / "READMSG.KBD");
    // Line up alone does not leave the view, so the same rule turns down the last candidate and no
    // bindings are returned.
    writeFile(data / "readmsg.kbd", rec(0, 0x48, 1));
    EXPECT_FALSE(loadReaderBindings().bindings.has_value());

    // Puts the process-wide settings back, so that tests running later in this process do not
    // search this test's temporary directories.
    platform::setInstalledDataDirectory("");
    platform::setStartDirectory(platform::currentDirectory());
}

}  // namespace
}  // namespace quillon::frame
