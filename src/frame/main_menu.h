#pragma once
// The main menu: open a mail packet, packet information, setup, quit.

#include <functional>
#include <string>

#include "ui/hooks.h"

namespace quillon::frame {

// What the first three entries lead to. The screens live in other
// subsystems, which the program's wiring plugs in here; an entry whose slot
// is empty shows "Not available yet".
struct MainMenuActions {
    std::function<void(const std::string& command_line_packet)> packet_list;
    std::function<void()> packet_information;
    std::function<void()> setup;

    // Every slot by name, in the order above.
    ui::HookSlots slots() const;
};
MainMenuActions& mainMenuActions();

// Runs the menu until the user quits (answering yes to the quit
// question). With a packet named on the command line the menu is not
// shown: the packet list opens it, and leaving the list ends the program.
void runMainMenu();

// The quit question; true for yes.
bool askQuit();

}  // namespace quillon::frame
