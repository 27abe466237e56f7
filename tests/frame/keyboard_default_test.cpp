// The shipped key bindings (made at build time from data/readmsg.kbd.txt)
// and the generator that makes them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "frame/keyboard_config.h"
#include "frame/reader_commands.h"
#include "support/test_paths.h"

namespace quillon::frame {
namespace {

using quillon::testing::TempDir;

// Loads the bindings made by the build. gtest's ASSERT macros need a function returning void, so a
// missing file is recorded with ADD_FAILURE and an empty list is returned; the calling test then
// fails even if its own loop has nothing to check.
std::vector<KeyBinding> shipped() {
    auto b = loadKeyBindings((quillon::testing::dataBuildDir() / "readmsg.kbd").string());
    if (!b) ADD_FAILURE() << "the build made no readmsg.kbd";
    return b.value_or(std::vector<KeyBinding>{});
}

// A key as the lookup sees it: letters folded to upper case.
std::pair<int, int> keyId(const KeyBinding& b) {
    int ch = b.key_char;
    // Lower-case letters lie 32 above the upper-case ones: 'r' (114) becomes 'R' (82), so bindings
    // for r and R get the same id and count as a clash.
    if (ch >= 'a' && ch <= 'z') ch -= 32;
    // The scan code counts only for extended keys. {'1', 0x48} and {'1', 0} have the same id,
    // while {0, 0x48} and {0, 0x50} stay different.
    return {ch, ch == 0 ? b.key_scan : 0};
}

TEST(ShippedBindings, EveryCommandHasAKeyAndNoKeyIsBoundTwice) {
    const std::vector<KeyBinding> b = shipped();
    ASSERT_FALSE(b.empty());
    EXPECT_LE(b.size(), static_cast<size_t>(KEY_BINDING_LIMIT));
    std::set<int> commands;
    std::map<std::pair<int, int>, int> seen;
    for (const KeyBinding& k : b) {
        SCOPED_TRACE(keyName(k.key_char, k.key_scan));
        EXPECT_GE(k.command, 1);
        EXPECT_LE(k.command, KEY_COMMAND_COUNT);
        commands.insert(k.command);
        // emplace inserts nothing when the id is already present and then returns false, which is
        // how a second binding of the same key is caught.
        EXPECT_TRUE(seen.emplace(keyId(k), k.command).second) << "bound twice";
        // Every key has a proper name (no "#0#" code).
        EXPECT_EQ(keyName(k.key_char, k.key_scan).find("#0#"), std::string::npos);
        // Every key reaches its own binding through the reader's lookup.
        EXPECT_EQ(commandForKey(b, k.key_char, k.key_scan), k.command);
    }
    // Commands outside 1..KEY_COMMAND_COUNT have failed above, so a set of that size can only mean
    // that no command was left out. Several keys for one command are fine, because the set holds
    // it once.
    EXPECT_EQ(commands.size(), static_cast<size_t>(KEY_COMMAND_COUNT));
}

// Goes through the lookup and not through the raw records, so r and R both have to reach the reply
// command, whichever case the file holds. Characters 16, 18 and 19 are Ctrl-P, Ctrl-R and Ctrl-S.
TEST(ShippedBindings, KeysAReaderExpects) {
    const std::vector<KeyBinding> b = shipped();
    struct Case {
        uint8_t ch, scan;
        ReaderCommand command;
    };
    const std::vector<Case> cases = {
        {0, 0x48, ReaderCommand::LineUp},
        {0, 0x50, ReaderCommand::LineDown},
        {0, 0x49, ReaderCommand::PageUp},
        {0, 0x51, ReaderCommand::PageDown},
        {0, 0x47, ReaderCommand::TextStart},
        {0, 0x4F, ReaderCommand::TextEnd},
        {0, 0x4D, ReaderCommand::NextMessage},
        {13, 0, ReaderCommand::NextMessage},
        {0, 0x4B, ReaderCommand::PreviousMessage},
        {27, 0, ReaderCommand::Quit},
        {'r', 0, ReaderCommand::ReplyToSender},
        {'R', 0, ReaderCommand::ReplyToSender},
        {0, 0x24, ReaderCommand::DosShell},
        {0, 0x53, ReaderCommand::ToggleDeleteMark},
        {'*', 0, ReaderCommand::ToggleRead},
        {'~', 0, ReaderCommand::ToggleReplied},
        {18, 0, ReaderCommand::ToggleReplyMark},
        {19, 0, ReaderCommand::ToggleSaveMark},
        {16, 0, ReaderCommand::TogglePrintMark},
        {9, 0, ReaderCommand::NextGroup},
        {0, 0x0F, ReaderCommand::PreviousGroup},
        {'e', 0, ReaderCommand::NewMessageInArea},
        {'d', 0, ReaderCommand::ViewAnsi},
        {' ', 0, ReaderCommand::PageDown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(keyName(c.ch, c.scan));
        // The lookup returns a plain number, so the enumerator is converted with commandNumber
        // before the two are compared.
        EXPECT_EQ(commandForKey(b, c.ch, c.scan), commandNumber(c.command));
    }
}

TEST(ShippedBindings, ReadmeListsEveryBinding) {
    const std::string readme = quillon::testing::readFile(quillon::testing::sourceDir() / "README.md");
    // The search for rows starts at this heading, so a matching row earlier in the README does not
    // count.
    const size_t section = readme.find("## Reader keys");
    ASSERT_NE(section, std::string::npos);
    for (const KeyBinding& k : shipped()) {
        std::string name = keyName(k.key_char, k.key_scan);
        // keyName gives a single blank for this key, which could not be read in a table; "Space"
        // is the form that parseKeyName accepts.
        if (k.key_char == ' ') name = "Space";
        // The row must match to the character: Up with command 1 needs "| `Up` | Line up |". A
        // table padded to line up its columns would fail.
        const std::string row = "| `" + name + "` | " + commandName(k.command) + " |";
        EXPECT_NE(readme.find(row, section), std::string::npos) << row;
    }
}

// The generator, run as the build runs it.
class Generator : public ::testing::Test {
protected:
    TempDir dir;
    // Writes the text, runs the generator on it and returns its exit code. Fixed file names are
    // reused, so errors() tells about the latest run only.
    int make(const std::string& text) {
        quillon::testing::writeFile(dir / "in.txt", text);
        // The single quotes keep the shell from splitting paths at blanks, and standard error goes
        // to a file because system() returns no output.
        const std::string cmd = "'" + (quillon::testing::binaryDir() / "data_tools" / "quillon_make_kbd").string() +
                                "' make '" + (dir / "in.txt").string() + "' '" + (dir / "out.kbd").string() +
                                "' 2>'" + (dir / "err.txt").string() + "'";
        const int status = std::system(cmd.c_str());
        // system() gives a wait status, not an exit code, so it has to be unpacked. A run ended by
        // a signal gives -1, which no exit code can equal.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string errors() { return quillon::testing::readFile(dir / "err.txt"); }
    // A text binding every command to a key: arrows and the like, the
    // letters A..Z, F1..F10, Shift-F1..Shift-F7.
    static std::string complete(int skip = 0) {
        // Commands start at 1, so the default skip of 0 leaves none out.
        std::string s = "; every command\n";
        const std::vector<std::string> keys = {"Up", "Down", "PgUp", "PgDn", "Home", "End", "Left", "Right"};
        for (int c = 1; c <= KEY_COMMAND_COUNT; ++c) {
            if (c == skip) continue;
            // Gives each command a key of its own: 1 to 8 take the list above, 9 is A and 34 is Z,
            // 35 is F1 and 44 is F10, 45 is Shift-F1 and 51 is Shift-F7. Tests that add a line
            // rely on this layout to know which keys are taken.
            std::string key = c <= 8    ? keys[c - 1]
                              : c <= 34 ? std::string(1, static_cast<char>('A' + c - 9))
                              : c <= 44 ? "F" + std::to_string(c - 34)
                                        : "Shift-F" + std::to_string(c - 44);
            // The carriage return and the trailing comment are there on purpose: the generator has
            // to drop both and keep the key name alone.
            s += std::to_string(c) + "  " + key + "   ; comment\r\n";
        }
        return s;
    }
};

TEST_F(Generator, MakesTheRecordsInOrder) {
    // The added blank line and indented comment must give no record, while Space is a second key
    // for command 17, which is allowed. That makes 51 + 1 = 52 records.
    ASSERT_EQ(make(complete() + "\n  ; indented comment\n17 Space\n"), 0) << errors();
    auto b = loadKeyBindings((dir / "out.kbd").string());
    ASSERT_TRUE(b.has_value());
    ASSERT_EQ(b->size(), 52u);
    EXPECT_EQ((*b)[0].key_char, 0);
    EXPECT_EQ((*b)[0].key_scan, 0x48);
    EXPECT_EQ((*b)[0].command, 1);
    EXPECT_EQ((*b)[8].key_char, 'A');
    EXPECT_EQ((*b)[8].command, 9);
    EXPECT_EQ((*b)[34].key_char, 0);  // F1
    EXPECT_EQ((*b)[34].key_scan, 0x3B);
    // Record 50 belongs to command 51, Shift-F7: 0x54 for Shift-F1 plus 6 is 0x5A.
    EXPECT_EQ((*b)[50].key_scan, 0x5A);  // Shift-F7
    EXPECT_EQ((*b)[51].key_char, ' ');
    EXPECT_EQ((*b)[51].command, 17);
}

TEST_F(Generator, RefusesBadTexts) {
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    // Each text is complete except for a single fault, so the message can come from nothing else.
    // Up already belongs to command 1 and A to command 9, which makes "20 Up" and "20 a" clashes;
    // complete(33) leaves out the line for Y.
    const std::vector<Case> cases = {
        {"a key bound twice", complete() + "20 Up\n", "already bound"},
        {"a letter in both cases", complete() + "20 a\n", "already bound"},
        {"unknown key name", complete() + "20 Hyper-Q\n", "unknown key name"},
        {"command out of range", complete() + "52 F5\n", "no such command"},
        {"command zero", complete() + "0 F5\n", "no such command"},
        {"not a number", complete() + "x F5\n", "not a command number"},
        {"no key", complete() + "20\n", "no key for command"},
        {"a command left without a key", complete(33), "command 33"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Exactly 1 is expected, so a crash (-1) or a program the shell could not start (127) does
        // not pass for a refusal.
        EXPECT_EQ(make(c.text), 1);
        EXPECT_NE(errors().find(c.message), std::string::npos) << errors();
    }
}

}  // namespace
}  // namespace quillon::frame
