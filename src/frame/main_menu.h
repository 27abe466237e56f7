#pragma once
// The main menu: open a mail packet, packet information, setup, quit.

#include <functional>
#include <string>

namespace quillon::frame {

// What the first three entries lead to. The screens live in other
// subsystems, which install themselves here; an entry without a handler
// goes straight back to the menu.
struct MainMenuActions {
    std::function<void(const std::string& command_line_packet)> packet_list;
    std::function<void()> packet_information;
    std::function<void()> setup;
};
MainMenuActions& mainMenuActions();

// Runs the menu until the user quits (answering yes to the quit
// question). With a packet named on the command line the menu is not
// shown: the packet list opens it, and leaving the list ends the program.
void runMainMenu();

// The quit question; true for yes.
bool askQuit();

}  // namespace quillon::frame
