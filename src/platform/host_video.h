#pragma once
// What the host reports for the video BIOS queries: the terminal is the
// colour text mode 3 with the terminal's own size, at least 80 columns and
// 25 rows (a smaller terminal shows a notice instead of the screen) and at
// most 255 of each (the screen state keeps them in bytes); its character
// cell is 16 scan lines high.

namespace quillon::platform {

struct VideoModeInfo {
    int mode = 3;
    int columns = 80;
    int rows = 25;
};

constexpr int kMinColumns = 80;
constexpr int kMinRows = 25;
constexpr int kMaxColumns = 255;
constexpr int kMaxRows = 255;

// The text mode of the terminal now (80 x 25 without a console).
VideoModeInfo terminalVideoMode();
// The mode the program starts in: the terminal's at the time of asking.
inline VideoModeInfo startVideoMode() { return terminalVideoMode(); }
inline int characterCellHeight() { return 16; }

}  // namespace quillon::platform
