// quillon-readpkt: reads one unpacked Blue Wave packet in the terminal,
// for end-to-end tests and for trying the reading screens on a packet.
//
//   quillon-readpkt DIRECTORY
//
// Starts as the reader does (terminal console, colours, language,
// preferences and configuration from the current directory, the configured
// screen, the desktop), opens the packet whose area file ("*.INF") lies in
// DIRECTORY, and runs the reading area list. When the list is left the
// status file is flushed, the packet is closed and the terminal is put
// back. Exit status 0; 1 with a one-line reason on the standard error when
// the packet does not open; 2 for a wrong command line.

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "compose/translation_tables.h"
#include "frame/colour_file.h"
#include "frame/config_record.h"
#include "frame/desktop.h"
#include "frame/directories.h"
#include "frame/frame_state.h"
#include "frame/language_file.h"
#include "frame/preferences.h"
#include "frame/programs.h"
#include "frame/video_mode.h"
#include "msgbase/packet.h"
#include "platform/console.h"
#include "platform/data_files.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"
#include "platform/terminal_console.h"
#include "platform/video_mode.h"
#include "reader/area_list.h"
#include "reader/new_message_area.h"
#include "reader/personal_index.h"
#include "reader/text_renderer.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/texts.h"

using namespace quillon;

namespace {

constexpr const char* kProgram = "quillon-readpkt";

const char* openFailureReason(int result) {
    switch (result) {
        case msgbase::OPEN_FILE_ERROR: return "a packet file is missing or unreadable";
        case msgbase::OPEN_NO_MEMORY: return "out of memory";
        case msgbase::OPEN_STATUS_CREATE: return "the status file cannot be created";
        case msgbase::OPEN_STATUS_WRITE: return "the status file cannot be written";
        default: return "the packet cannot be opened";
    }
}

// The packet's base path (directory + "/" + name of the area file without
// "INF"), or a reason in `error`.
std::string packetBase(const std::string& directory, std::string& error) {
    if (!platform::pathExists(directory)) {
        error = "no such directory";
        return "";
    }
    const std::vector<platform::DirEntry> inf = platform::findFiles(directory, "*.INF");
    if (inf.empty()) {
        error = "no area file (*.INF) found";
        return "";
    }
    if (inf.size() > 1) {
        error = "more than one area file (*.INF)";
        return "";
    }
    const std::string& name = inf.front().name;
    return platform::joinPath(directory, name.substr(0, name.size() - 3));
}

// The reader's start-up, up to the point where it would show its menu.
struct StartShape {
    uint8_t cursor_start = 14;
    uint8_t cursor_end = 15;
};

StartShape startLikeTheReader() {
    frame::FrameState& st = frame::frameState();
    st = frame::FrameState{};
    platform::setStartDirectory(platform::currentDirectory());
    ui::screen().idle_enabled = false;

    frame::loadColours();
    ui::menuState().menu_hotkey_colour = ui::colour(7);
    ui::menuState().menu_text_colour = ui::colour(5);
    ui::screen().clock_colour = ui::colour(1);

    ui::detectMultitasker();
    ui::setScreenSize(platform::startVideoMode().columns, 25);

    frame::loadLanguage();
    std::array<std::string, 12> months;
    for (int m = 1; m <= 12; ++m) months[m - 1] = frame::monthAbbreviation(m);
    msgbase::setMonthAbbreviations(months);
    frame::selectPreferences();
    frame::loadConfig(st.config_file_name);
    frame::addBackslashToDirectories(frame::config());
    ui::screen().saver_seconds = frame::config().saver_seconds;

    frame::applyConfiguredVideoMode();
    ui::screen().char_height = static_cast<uint8_t>(platform::characterCellHeight());

    StartShape shape;
    ui::getCursorShape(shape.cursor_start, shape.cursor_end);
    platform::console().setWindowTitle(frame::kInitialTitle);
    ui::hideCursor();
    ui::clearScreen();
    frame::drawDesktop();

    // The work directories the reading screens use (the personal index
    // lives in the Work path).
    const frame::ConfigRecord& cfg = frame::config();
    for (const char* dir : {cfg.data_dir, cfg.packet_dir, cfg.reply_packet_dir, cfg.work_dir,
                            cfg.reply_work_dir, cfg.unpacked_dir, cfg.old_packet_dir}) {
        const std::string path = fieldText(dir, 256);
        if (!path.empty() && !frame::directoryExists(path)) frame::createPath(path);
    }
    frame::installShellHandler();
    reader::installTextRenderer();
    reader::installNewMessageInChosenArea();
    return shape;
}

void endLikeTheReader(const StartShape& shape) {
    frame::restoreStartVideoMode();
    ui::clearScreen();
    ui::setCursorShape(shape.cursor_start, shape.cursor_end);
    platform::console().present(platform::video());
    platform::console().shutdown();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", kProgram);
        return 2;
    }
    const std::string directory = platform::normalizePath(argv[1]);
    std::string error;
    const std::string base = packetBase(directory, error);
    if (base.empty()) {
        std::fprintf(stderr, "%s: %s: %s\n", kProgram, directory.c_str(), error.c_str());
        return 1;
    }

    auto terminal = platform::TerminalConsole::open({}, &error);
    if (!terminal) {
        std::fprintf(stderr, "%s: cannot use the terminal: %s\n", kProgram, error.c_str());
        return 1;
    }
    platform::setConsole(std::move(terminal));
    const StartShape shape = startLikeTheReader();

    // Opening, as the packet opening does it for a Blue Wave packet; the
    // family takes the identifier its area file carries.
    msgbase::setInformationOnly(false);
    msgbase::setPacketIdentifier(platform::baseName(base.substr(0, base.size() - 1)));
    const int result = msgbase::openPacket(base, msgbase::FAMILY_BLUEWAVE);
    if (result != msgbase::OPEN_OK) {
        endLikeTheReader(shape);
        std::fprintf(stderr, "%s: cannot open %s: %s (result %d)\n", kProgram, directory.c_str(),
                     openFailureReason(result), result);
        return 1;
    }
    frame::setOpenPacketIdentifier(msgbase::packetIdentifier());
    reader::setPersonalScanDone(false);
    frame::selectPreferences();
    compose::loadPreferenceTables();

    reader::readingAreaList();

    if (msgbase::MailPacket* p = msgbase::openedPacket()) p->flushStatus();
    msgbase::closePacket();
    frame::setOpenPacketIdentifier("");
    endLikeTheReader(shape);
    return 0;
}
