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

#include <cstdio>
#include <string>
#include <vector>

#include "app/wiring.h"
#include "compose/translation_tables.h"
#include "frame/preferences.h"
#include "frame/startup.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/terminal_console.h"
#include "reader/area_list.h"
#include "reader/packet_settings.h"
#include "reader/personal_index.h"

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
    app::wireProgram();
    frame::startUp({}, /*show_banner=*/false);

    // Opening, as the packet opening does it for a Blue Wave packet; the
    // family takes the identifier its area file carries.
    msgbase::theOpenPacket().setSettings(reader::packetSettings());
    const int result = msgbase::openPacket(msgbase::OpenRequest{
        base, msgbase::FAMILY_BLUEWAVE, platform::baseName(base.substr(0, base.size() - 1)), 0, false});
    if (result != msgbase::OPEN_OK) {
        frame::endProgram(/*farewell=*/false);
        platform::console().shutdown();
        std::fprintf(stderr, "%s: cannot open %s: %s (result %d)\n", kProgram, directory.c_str(),
                     openFailureReason(result), result);
        return 1;
    }
    reader::setPersonalScanDone(false);
    reader::selectPacketPreferences();
    compose::loadPreferenceTables();

    reader::readingAreaList();

    if (msgbase::MailPacket* p = msgbase::openedPacket()) p->flushStatus();
    msgbase::theOpenPacket().end();
    frame::endProgram(/*farewell=*/false);
    platform::console().shutdown();
    return 0;
}
