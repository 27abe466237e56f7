#include "frame/configured_video_mode.h"

#include "frame/config_record.h"
#include "frame/frame_state.h"
#include "platform/host_video.h"
#include "ui/screen.h"

namespace quillon::frame {

bool isTerminalMode(const VideoModeEntry& mode) {
    return mode.mode_ax == 3 && mode.columns == 80 && mode.rows == 25;
}

void applyConfiguredVideoMode() {
    const VideoModeEntry& mode = currentVideoMode(config());
    // Beyond the stated rule (AX above 1, at least 80 columns), a mode must
    // fit the screen state's byte-sized width and height and leave room
    // for the 25-row layouts; anything else would break every screen.
    if (!videoModeUsable(mode) || mode.columns > 255 || mode.rows < 25 || mode.rows > 255) {
        frameState().keep_video_mode = true;
        ui::setFollowTerminal(true);
        return;
    }
    frameState().start_video_mode = static_cast<uint8_t>(platform::startVideoMode().mode & 0x7F);
    frameState().start_char_height = static_cast<uint8_t>(platform::characterCellHeight());
    if (isTerminalMode(mode)) {
        ui::setFollowTerminal(true);
        return;
    }
    ui::setFollowTerminal(false);
    if (mode.columns != ui::screen().screen_width() || mode.rows != ui::screen().screen_height())
        ui::setScreenSize(mode.columns, mode.rows);
}

void restoreStartVideoMode() {
    const platform::VideoModeInfo start = platform::startVideoMode();
    if (start.columns != ui::screen().screen_width() || start.rows != ui::screen().screen_height())
        ui::setScreenSize(start.columns, start.rows);
}

}  // namespace quillon::frame
