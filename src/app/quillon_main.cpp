// The reader program: answers --help and --version, puts the terminal
// console in place, wires the program together and runs the reader on it.

#include <cstdio>
#include <string>
#include <vector>

#include "app/wiring.h"
#include "frame/command_line.h"
#include "frame/startup.h"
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
    app::wireProgram();
    int status = frame::runQuillon(args);
    platform::console().shutdown();
    return status;
}
