// The reader program: puts the terminal console in place and runs the
// reader on it.

#include <cstdio>
#include <string>
#include <vector>

#include "frame/command_line.h"
#include "frame/startup.h"
#include "packets/packet_list.h"
#include "packets/packet_open.h"
#include "reader/new_message_area.h"
#include "reader/text_renderer.h"
#include "platform/console.h"
#include "platform/terminal_console.h"

int main(int argc, char** argv) {
    using namespace quillon;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (auto text = frame::unixOptionText(args)) {
        std::fputs(text->c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    std::string error;
    auto terminal = platform::TerminalConsole::open({}, &error);
    if (!terminal) {
        std::fprintf(stderr, "quillon: cannot use the terminal: %s\n", error.c_str());
        return 1;
    }
    platform::setConsole(std::move(terminal));
    // The main menu's packet entries lead to the packet list, which opens,
    // reads and closes packets.
    packets::installMainMenuEntries();
    packets::installPacketOpening();
    reader::installNewMessageInChosenArea();
    reader::installTextRenderer();
    int status = frame::runQuillon(args);
    platform::console().shutdown();
    return status;
}
