#pragma once
// The ready home that the end-to-end runs start the built program in: the
// shipped data files, the default directories and the demo packets
// (scripts/make-demo-home), and the menu labels of its language file.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_paths.h"

namespace quillon::testing {

// Lays out the demo home in dir; false when the script failed.
bool makeDemoHome(const std::filesystem::path& dir);
// The strings of the home's LANGUAGE.DAT, in file order.
std::vector<std::string> demoLanguage(const std::filesystem::path& dir);

// A menu label as shown: without its "~" hotkey mark.
std::string withoutHotkeyMark(std::string label);
// The hotkey of a label: the letter after its "~" ("" when it has none).
std::string hotkeyOf(const std::string& label);

// A test that runs the built program in a real terminal on a fresh demo
// home: skipped without tmux, failed without the program or the home.
class DemoHomeTest : public ::testing::Test {
protected:
    void SetUp() override;

    std::filesystem::path program;     // the built quillon
    TempDir home;
    std::vector<std::string> strings;  // of the home's LANGUAGE.DAT
};

}  // namespace quillon::testing
