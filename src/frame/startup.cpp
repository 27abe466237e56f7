/*
 * Carries a run from the command line to the main menu and back to the terminal. runQuillon calls
 * startUp, the menu and endProgram in that order, and they share the one record from frameState.
 * What startUp stores there, such as the cursor shape and the video flag, endProgram later uses to
 * put the screen back. When help is requested, startUp returns false and the run ends with 0,
 * without menu or endProgram.
 */
#include "frame/startup.h"

#include "frame/colour_file.h"
#include "frame/command_line.h"
#include "frame/config_record.h"
#include "frame/desktop.h"
#include "frame/directories.h"
#include "frame/frame_state.h"
#include "frame/language_file.h"
#include "frame/main_menu.h"
#include "frame/preferences.h"
#include "frame/programs.h"
#include "frame/configured_video_mode.h"
#include "platform/console.h"
#include "platform/data_files.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"
#include "platform/host_video.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::frame {

// The static is built on the first call, and startUp resets it by assignment, so references
// already taken stay valid.
FrameState& frameState() {
    static FrameState state;
    return state;
}

namespace {

void takeColoursFromSlots() {
    ui::menuState().menu_hotkey_colour = ui::colour(kSlotMainHotKey);
    ui::menuState().menu_text_colour = ui::colour(kSlotMainText);
    ui::screen().clock_colour = ui::colour(kSlotClock);
}

void createConfiguredDirectories() {
    const ConfigRecord& cfg = config();
    for (const char* dir : {cfg.data_dir, cfg.packet_dir, cfg.reply_packet_dir, cfg.work_dir,
                            cfg.reply_work_dir, cfg.unpacked_dir, cfg.old_packet_dir}) {
        // An empty field is skipped, so an unset directory creates nothing.
        const std::string path = fieldText(dir, 256);
        if (!path.empty() && !directoryExists(path)) createPath(path);
    }
}

}  // namespace

void endProgram(bool farewell) {
    FrameState& st = frameState();
    // The same flag guards applyConfiguredVideoMode in startUp, so a kept mode is neither changed
    // nor restored.
    if (!st.keep_video_mode) restoreStartVideoMode();
    ui::clearScreen();
    if (farewell) platform::console().writeStdout(kFarewell);
    ui::setCursorShape(st.start_cursor_start, st.start_cursor_end);
    platform::console().present(platform::video());
}

bool startUp(const std::vector<std::string>& args, bool show_banner) {
    FrameState& st = frameState();
    // Clears whatever an earlier run left, so fields of the state must be filled after this line.
    st = FrameState{};
    platform::setStartDirectory(platform::currentDirectory());

    // The open-file limit of the host is far above what the reader needs.
    ui::screen().idle_enabled = false;
    st.keep_video_mode = false;

    loadColours();
    takeColoursFromSlots();

    // Parsed before the configuration is loaded, because loadConfig needs the file name given
    // here.
    CommandLine cl = parseCommandLine(args);
    st.config_file_name = cl.config_file_name;
    st.keep_video_mode = cl.keep_video_mode;
    st.command_line_packet = cl.command_line_packet;
    st.command_line_packet_dir = cl.command_line_packet_dir;
    if (cl.show_help) {
        showCommandLineHelp();
        return false;
    }

    ui::detectMultitasker();
    // The start mode is the terminal's, with its size; the model follows
    // the terminal unless a configured mode of another size is applied.
    const platform::VideoModeInfo start = platform::startVideoMode();
    ui::setScreenSize(start.columns, start.rows);
    ui::setFollowTerminal(true);
    // Break signals are ignored by the terminal console for the whole run.

    loadLanguage();
    selectPreferences();
    loadConfig(st.config_file_name);
    // Done before createConfiguredDirectories reads these fields further down.
    addBackslashToDirectories(config());
    ui::screen().saver_seconds = config().saver_seconds;

    if (!st.keep_video_mode) applyConfiguredVideoMode();
    // Read after the configured mode is applied, since a mode change can alter the cell height.
    ui::screen().char_height = static_cast<uint8_t>(platform::characterCellHeight());

    // Saved before hideCursor, so that endProgram gets the shape found at the start.
    ui::getCursorShape(st.start_cursor_start, st.start_cursor_end);
    platform::console().setWindowTitle(kInitialTitle);
    ui::hideCursor();
    ui::clearScreen();

    drawDesktop();
    if (show_banner) drawBanner();
    keepDesktopDrawn(show_banner);
    createConfiguredDirectories();
    if (show_banner) showStartupNotice();
    st.main_menu_selection = 1;
    installShellHandler();
    return true;
}

int runQuillon(const std::vector<std::string>& args) {
    if (!startUp(args)) return 0;
    runMainMenu();
    endProgram();
    return frameState().exit_status;
}

}  // namespace quillon::frame
