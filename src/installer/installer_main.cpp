// The installer program: puts the terminal console in place, runs the
// installation and says so when it went well.

#include <cstdio>
#include <string>

#include "installer/installer.h"
#include "platform/console.h"
#include "platform/terminal_console.h"

int main() {
    using namespace quillon;
    std::string error;
    auto terminal = platform::TerminalConsole::open({}, &error);
    if (!terminal) {
        std::fprintf(stderr, "quillon-install: cannot use the terminal: %s\n", error.c_str());
        return 1;
    }
    platform::setConsole(std::move(terminal));
    const int status = installer::runInstaller();
    platform::console().shutdown();
    if (status != 0) {
        std::fputs("Installation failed.\n", stderr);
        return status;
    }
    std::fputs("Installation successful.\n", stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
