/*
 * Holds the console and the screen model the whole program shares, and ends the program through
 * that console. setConsole() must come before console(), which throws without one.
 */
#include "platform/console.h"

#include "platform/host_video.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace quillon::platform {

namespace {
std::unique_ptr<Console> g_console;
VideoMemory g_video;
}  // namespace

void VideoMemory::resize(int columns, int rows) {
    width = columns;
    height = rows;
    // Old contents are lost: each cell becomes a blank (0x20) with attribute 0x07.
    cells.assign(static_cast<size_t>(columns) * rows, 0x0720);
    if (cursor_col > width) cursor_col = width;
    if (cursor_row > height) cursor_row = height;
}

VideoModeInfo terminalVideoMode() {
    VideoModeInfo mode;
    if (!g_console) return mode;
    const TerminalSize t = g_console->terminalSize();
    mode.columns = std::clamp(t.columns, kMinColumns, kMaxColumns);
    mode.rows = std::clamp(t.rows, kMinRows, kMaxRows);
    return mode;
}

Console& console() {
    if (!g_console) throw std::logic_error("no console installed");
    return *g_console;
}

bool hasConsole() { return g_console != nullptr; }

void setConsole(std::unique_ptr<Console> c) { g_console = std::move(c); }

VideoMemory& video() { return g_video; }

void exitProgram(int status) {
    // Tested first, so that a throwing console is not shut down.
    if (g_console && g_console->throwsOnExit()) throw ProgramExit{status};
    // std::exit() does not unwind the stack, so the terminal is restored before it.
    if (g_console) g_console->shutdown();
    std::exit(status);
}

}  // namespace quillon::platform
