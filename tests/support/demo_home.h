#pragma once
// The ready home that the end-to-end runs start the built program in: the
// shipped data files, the default directories and the demo packets
// (scripts/make-demo-home), and the menu labels of its language file; and
// the steps that every run in it goes through (the start-up notice, the
// packet list, writing a reply, closing, quitting).

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/config_record.h"
#include "support/test_paths.h"
#include "support/tmux_session.h"

namespace quillon::testing {

// Opening and closing run real archivers under the sanitizers: a patient
// deadline that only catches a hang.
inline constexpr std::chrono::seconds kPatience{20};

// Lays out the demo home in dir; false when the script failed.
bool makeDemoHome(const std::filesystem::path& dir);
// The strings of the home's LANGUAGE.DAT, in file order.
std::vector<std::string> demoLanguage(const std::filesystem::path& dir);

// The configuration defaults with the seven directories of the home in
// dir; writeDemoConfig stores a configuration as the home's "QlnDOS.CFG".
frame::ConfigRecord demoConfig(const std::filesystem::path& dir);
void writeDemoConfig(const std::filesystem::path& dir, const frame::ConfigRecord& cfg);

// A menu label as shown: without its "~" hotkey mark.
std::string withoutHotkeyMark(std::string label);
// The hotkey of a label: the letter after its "~" ("" when it has none).
std::string hotkeyOf(const std::string& label);

// The pane polled for text (or an ECMAScript pattern) with kPatience.
bool waitFor(TmuxSession& t, const std::string& text);
bool waitForRegex(TmuxSession& t, const std::string& pattern);

// Unzips archive into dir; false when unzip failed.
bool unzipInto(const std::filesystem::path& archive, const std::filesystem::path& dir);

// A test that runs the built program in a real terminal on a fresh demo
// home: skipped without tmux, failed without the program or the home.
class DemoHomeTest : public ::testing::Test {
protected:
    void SetUp() override;

    // A stand-in editor in the home that appends the lines to the file it
    // is given; the programs started by readerScript use it.
    void useStandInEditor(const std::vector<std::string>& lines);
    // The shell line that starts the program in the home (with the
    // stand-in editor, if any, and more_env, " NAME=value" words, added to
    // its environment); the trailing sleep only holds the pane open.
    std::string readerScript(const std::string& more_env = "") const;

    // The start-up notice passed: the main menu.
    void toMainMenu(TmuxSession& t);
    // The bar onto the row holding `text` (rows from `first`), Enter.
    void choose(TmuxSession& t, const std::string& text, int first);
    // From the packet list: the packet of the row holding name opened (the
    // bar put on the first row first when from_top), its packet menu.
    void openFromPacketList(TmuxSession& t, const std::string& name, bool from_top = false);
    // Packet menu item 1, past the personal-mail result: the area list;
    // toTitleScan goes on into the title scan of its first area.
    void toAreaList(TmuxSession& t);
    void toTitleScan(TmuxSession& t);
    // The composer from the form on: accepted, the editor run, saved from
    // the post-edit menu; the tagline list. saveWithoutTagline goes on
    // without a tagline and waits for back_text (the message answered).
    void saveToTaglineList(TmuxSession& t);
    void saveWithoutTagline(TmuxSession& t, const std::string& back_text);
    // From a message of a title scan back to the packet menu.
    void backToPacketMenu(TmuxSession& t);
    // From the packet menu through the close dialog (with "Move to old
    // packets" ticked when move) to the main menu.
    void closePacket(TmuxSession& t, bool move = false);
    // From the main menu through the quit question to the end.
    void quit(TmuxSession& t);

    std::filesystem::path program;     // the built quillon
    TempDir home;
    std::vector<std::string> strings;  // of the home's LANGUAGE.DAT
    std::filesystem::path stand_in_editor;  // set by useStandInEditor
};

}  // namespace quillon::testing
