#include "frame/programs.h"

#include "frame/frame_state.h"
#include "frame/configured_video_mode.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/program_runner.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::frame {

using namespace quillon::ui;

namespace {
constexpr uint8_t kShellLineAttr = 0x0E;  // yellow on black
}

int runProgram(const std::string& program, const std::string& argument) {
    uint8_t start = 0, end = 0;
    getCursorShape(start, end);
    const int result = platform::runProgram(program, argument);
    if (!frameState().keep_video_mode) applyConfiguredVideoMode();
    setCursorShape(start, end);
    return result;
}

int runProgramArgs(const std::string& program, const std::vector<std::string>& words,
                   const platform::RunOptions& options) {
    uint8_t start = 0, end = 0;
    getCursorShape(start, end);
    const int result = platform::runProgramArgs(program, words, options);
    if (!frameState().keep_video_mode) applyConfiguredVideoMode();
    setCursorShape(start, end);
    return result;
}

void dosShell() { dosShell(lang(kLangCommandTopLine)); }

void dosShell(const std::string& top_line) {
    uint8_t start = 0, end = 0;
    getCursorShape(start, end);
    ScreenGuard guard;
    clearScreen();
    putString(1, 1, top_line, kShellLineAttr);
    gotoXY(1, 2);
    const uint8_t line = static_cast<uint8_t>(screen().char_height - 3);
    setCursorShape(line, line);
    // The terminal leaves the reader's screen for its normal one while the
    // interpreter runs; the line telling how to come back goes there too.
    platform::console().present(platform::video());
    // The interpreter starts on a cleared screen with that line at its top,
    // the second time too, not below the output of an earlier one.
    platform::console().suspend();
    platform::console().clearSuspendedScreen();
    platform::console().writeStdout(platform::cp437ToUtf8(top_line) + "\n");
    const std::string directory = platform::currentDirectory();
    platform::runShell();
    platform::console().resume();
    if (!frameState().keep_video_mode) applyConfiguredVideoMode();
    platform::changeDirectory(directory);
    setCursorShape(start, end);
    guard.restore();
}

void installShellHandler() {
    setShellHandler([] { dosShell(); });
}

}  // namespace quillon::frame
