#include "support/demo_home.h"

#include <algorithm>
#include <cstdlib>

#include "frame/language_file.h"
#include "support/test_paths.h"
#include "support/tmux_session.h"

namespace quillon::testing {

bool makeDemoHome(const std::filesystem::path& dir) {
    const std::string script = (sourceDir() / "scripts" / "make-demo-home").string();
    const std::string command =
        shellWord(script) + " " + shellWord(binaryDir().string()) + " " + shellWord(dir.string()) + " >/dev/null";
    return std::system(command.c_str()) == 0;
}

std::vector<std::string> demoLanguage(const std::filesystem::path& dir) {
    return frame::parseLanguageText(readFile(dir / "LANGUAGE.DAT"));
}

void DemoHomeTest::SetUp() {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    program = binaryDir() / "quillon";
    ASSERT_TRUE(std::filesystem::exists(program));
    ASSERT_TRUE(makeDemoHome(home.path()));
    strings = demoLanguage(home.path());
    ASSERT_EQ(strings.size(), 275u);
}

std::string withoutHotkeyMark(std::string label) {
    label.erase(std::remove(label.begin(), label.end(), '~'), label.end());
    return label;
}

std::string hotkeyOf(const std::string& label) {
    const size_t at = label.find('~');
    return at == std::string::npos || at + 1 >= label.size() ? "" : label.substr(at + 1, 1);
}

}  // namespace quillon::testing
