// The command interpreter behind Alt-J, on the headless console: the
// terminal's normal screen is cleared before the line telling how to come
// back is written, every time.

#include "frame/programs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/screen_fixture.h"
#include "support/test_paths.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::frame {
namespace {

TEST(DosShell, EveryShellStartsOnAClearedScreenWithItsTopLine) {
    platform::HeadlessConsole& con = quillon::testing::resetHeadlessScreen();
    ui::screen().idle_enabled = false;
    std::vector<std::string> strings(ui::kLanguageStringCount);
    strings[kLangCommandTopLine] = "Type EXIT to return.";
    ui::setLanguageStrings(strings);
    setenv("COMSPEC", "true", 1);
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        const size_t before = con.stdoutText().size();
        dosShell();
        EXPECT_EQ(con.clearCount(), n);
        // The clear came after everything written before, and the line
        // right after it.
        EXPECT_EQ(con.stdoutAtLastClear(), before);
        EXPECT_EQ(con.stdoutText().substr(before), "Type EXIT to return.\n");
    }
    unsetenv("COMSPEC");
    ui::setLanguageStrings({});
}

}  // namespace
}  // namespace quillon::frame
