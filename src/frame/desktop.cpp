/*
 * Paints the start-up screens through the ui drawing calls, with columns and rows counted from 1.
 * The desktop and banner are handed to a redraw layer, which runs their drawing again at a new
 * screen size, so both work out their positions from the current width. The notice and the help
 * are passing windows, each under a ScreenGuard for as long as it waits.
 */
#include "frame/desktop.h"

#include <cstring>
#include <optional>
#include <string>

#include "frame/frame_state.h"
#include "ui/dialogs.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::frame {

using namespace quillon::ui;

namespace {
constexpr const char* kBannerNotice = "Your BBS mail, read at your own pace";
}

void drawDesktop() {
    const int width = screen().screen_width();
    const int height = screen().screen_height();
    fillRect(1, 1, width, 1, colour(kSlotDesktopTop));
    const int len = static_cast<int>(std::strlen(kTopLine));
    // Centres the text: its 20 characters on 80 columns start at (80 - 20) / 2 + 1 = 31.
    putString((width - len) / 2 + 1, 1, kTopLine, colour(kSlotDesktopTop));
    screen().idle_enabled = true;
    redrawClock();
    fillRectWith(1, 2, width, height, 0xB1, colour(kSlotDesktopPattern));
}

void drawBanner() {
    const int half = screen().screen_width() / 2;
    drawWindow(half - 34, 15, half + 33, 21, colour(kSlotMainWindow), colour(kSlotMainTitle), kProductName);
    putCentred(17, kBannerText, colour(kSlotMainText));
    putCentred(19, kBannerNotice, colour(kSlotMainHotKey));
}

void keepDesktopDrawn(bool with_banner) {
    static std::optional<RedrawLayer> layer;
    // The static keeps the layer alive after the return; an earlier layer is destroyed before the
    // new one is built.
    layer.reset();
    layer.emplace(
        [with_banner] {
            // The desktop must come first: its pattern fills row 2 to the bottom and would cover
            // the banner.
            drawDesktop();
            if (with_banner) drawBanner();
        },
        false);
}

void showStartupNotice() {
    ScreenGuard guard;
    const int half = screen().screen_width() / 2;
    drawWindow(half - 30, 5, half + 31, 12, colour(kSlotDialogBody), colour(kSlotDialogTitle),
               "Public beta version info");
    putCentred(7, "This is a public _beta_ version of Quillon.", colour(kSlotDialogText));
    putCentred(8, "Please report all the bugs found to the author!", colour(kSlotDialogText));
    // Date and time are those of compiling this source file, not of linking the program.
    putCentred(10, std::string("Compiled ") + __DATE__ + " " + __TIME__, colour(kSlotDialogStress));
    pauseSeconds(10);
}

void showCommandLineHelp() {
    static const char* const kLines[] = {
        "packet.000 : You can immediately open mail packet by entering",
        "             it's name to command line",
        nullptr,
        "/v : Keep startup video mode. Usable when you have messed up",
        "     Quillon's video modes.",
        "/c : Read configuration from file <fname> instead of the",
        "     default QLN???.CFG.",
    };
    ScreenGuard guard;
    // Laid out for 80 columns whatever the screen width: the window spans columns 8 to 72.
    drawWindow(80 / 2 - 32, 7, 80 / 2 + 32, 19, colour(kSlotQuestionBody), colour(kSlotQuestionTitle),
               "Quillon/DOS v0.60b - Command line help");
    putCentred(9, "QUILLON.EXE [/v] [/c<fname>] [packet.000]", colour(kSlotQuestionStress));
    int row = 11;
    for (const char* line : kLines) {
        // A null entry draws nothing but still uses up its row, which leaves a blank line.
        if (line) putString(80 / 2 - 30, row, line, colour(kSlotHelpText));
        ++row;
    }
    waitAnyKey();
}

}  // namespace quillon::frame
