#pragma once
// The configured video mode: applied at start-up and after every child
// program, and the start mode put back at the end. On this host a mode
// only sets the size of the screen model, drawn at the terminal's top
// left. The default entry (plain mode 3 at 80 x 25) is the terminal's own
// text mode: the model takes the terminal's size and follows it.

#include "frame/config_record.h"

namespace quillon::frame {

// The entry that stands for the terminal's own text mode.
bool isTerminalMode(const VideoModeEntry& mode);

// Applies the entry the configuration selects, unless it is unusable (AX 0
// or 1, fewer than 80 columns): then the start mode is kept for the whole
// run, as with /v.
void applyConfiguredVideoMode();
// Back to the start mode's size at the end of the program.
void restoreStartVideoMode();

}  // namespace quillon::frame
