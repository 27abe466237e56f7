#pragma once
// Headless screen helpers for screen tests: a fixture that installs the
// headless console, blanks the 80 x 25 screen model, puts the toolkit state
// back to its start values and gives every colour slot its own attribute
// (slot n = n, so attribute dumps show which slot drew a cell).
//
// Waiting code runs on scripted keys: con().type("abc").extended(0x48);
// a notice that pauses needs a scripted pause (con().pause(5000)), or the
// wait ends with platform::KeyScriptExhausted.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/headless_console.h"

namespace quillon::testing {

// Installs the headless console and resets screen, toolkit and colours.
// Returns the console for scripting keys and moving the clock.
platform::HeadlessConsole& resetHeadlessScreen();

// The whole screen, or rows first..last, as text (see HeadlessConsole).
std::string screenText();
std::string screenRows(int first, int last);
// The console now installed, as the headless one (fails the test when
// another console is installed).
platform::HeadlessConsole& headlessConsole();
// Attributes of columns first_col..last_col of one row, two hex digits each.
std::string screenAttributes(int row, int first_col, int last_col);

// A headless console that keeps the screen text of every presentation
// (the screen is presented whenever the program waits for a key), for
// looking at what a box showed while it waited.
class RecordingConsole : public platform::HeadlessConsole {
public:
    void present(const platform::VideoMemory& v) override;
    std::vector<std::string> shots;
    // The last presentation that differs from the screen now, or "".
    std::string lastShotBefore(const std::string& now) const;
};

// Like resetHeadlessScreen, with a recording console.
RecordingConsole& resetRecordingScreen();

// A headless console that keeps the screen (text and attributes) of the
// first and of the last presentation: what a box showed while the program
// first waited for a key, and what was left at the end.
class ShotConsole : public platform::HeadlessConsole {
public:
    void present(const platform::VideoMemory& v) override;
    std::string first_text, first_attributes, last_text, last_attributes;
};

// Like resetHeadlessScreen, with a ShotConsole and the idle work off (no
// clock in the shots).
ShotConsole& resetShotScreen();

// Lines first..last (1-based) of a screen dump, each with its '\n'.
std::string dumpLines(const std::string& dump, int first, int last);
// The first line of a dump that holds text, without its '\n'; "" when none.
std::string lineWith(const std::string& dump, const std::string& text);

// The status fn ended the program with (exitProgram throws ProgramExit
// under the headless console), or -1 when fn returned.
int exitStatusOf(const std::function<void()>& fn);

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override { resetHeadlessScreen(); }
    // Always the console installed now, also after a test resets the
    // screen again.
    platform::HeadlessConsole& con() { return headlessConsole(); }
};

}  // namespace quillon::testing
