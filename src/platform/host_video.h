#pragma once
// What the host reports for the video BIOS queries: the terminal always
// starts in the colour text mode 3 with 80 columns and 25 rows, and its
// character cell is 16 scan lines high.

namespace quillon::platform {

struct VideoModeInfo {
    int mode = 3;
    int columns = 80;
    int rows = 25;
};

inline VideoModeInfo startVideoMode() { return VideoModeInfo{}; }
inline int characterCellHeight() { return 16; }

}  // namespace quillon::platform
