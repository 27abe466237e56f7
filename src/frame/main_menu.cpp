/*
 * Runs the main menu as a loop: draw the window, wait for an entry, remember the highlight, then
 * either ask about quitting or call the function plugged into the matching slot. The slots sit in
 * one static object that the wiring code fills and this code only calls. The packet name in
 * frameState() steers everything: if it is set at the start, entry 1 runs directly or exit_status
 * becomes 1, and if it is set while an entry runs, the loop ends afterwards.
 */
#include "frame/main_menu.h"

#include <algorithm>

#include "frame/command_line.h"
#include "frame/config_record.h"
#include "frame/frame_state.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"
#include "ui/dialogs.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::frame {

using namespace quillon::ui;

ui::HookSlots MainMenuActions::slots() const {
    return {
        {"packet_list", bool(packet_list)},
        {"packet_information", bool(packet_information)},
        {"setup", bool(setup)},
    };
}

MainMenuActions& mainMenuActions() {
    static MainMenuActions actions;
    return actions;
}

namespace {

void runEntry(int entry) {
    MainMenuActions& a = mainMenuActions();
    switch (entry) {
        case 1:
            callHook(a.packet_list, frameState().command_line_packet);
            break;
        case 2:
            callHook(a.packet_information);
            break;
        case 3:
            callHook(a.setup);
            break;
        default:
            break;
    }
}

// Draws the menu window and its entries; the highlight follows
// frameState().main_menu_selection.
void drawMainMenuWindow() {
    drawWindow(8, 5, longestString(kLangMainMenuTitle, kLangMainMenuQuit) + 10, 10, colour(kSlotMainWindow),
               colour(kSlotMainTitle), lang(kLangMainMenuTitle));
}

Menu drawMainMenu() {
    const int longest = longestString(kLangMainMenuTitle, kLangMainMenuQuit);
    drawMainMenuWindow();
    Menu menu;
    useMainColours(menu);
    menu.escape_entry = 4;
    // Labels are fetched by adding i to the first text id, so the four ids must stay consecutive.
    // They land on rows 6 to 9.
    for (int i = 0; i < 4; ++i) {
        MenuEntry e;
        e.label = lang(kLangMainMenuOpenPacket + i);
        e.col = 10;
        e.row = 6 + i;
        e.bar_x1 = 9;
        e.bar_x2 = longest + 9;
        menu.entries.push_back(e);
    }
    menu.selected = frameState().main_menu_selection;
    drawMenu(menu);
    return menu;
}

// A packet named on the command line that is not in its directory (the
// message packet directory for a bare name): says so for a few seconds.
bool commandLinePacketExists() {
    const std::string& name = frameState().command_line_packet;
    const std::string dir = commandLinePacketDirectory();
    if (!platform::findCaseless(dir, name).empty()) return true;
    // w is half the width needed around the centre. A message of 30 characters and a name of 12
    // give w = 15, so on 80 columns the window spans 23 to 57.
    const int half = screen().screen_width() / 2;
    const int w = std::max(static_cast<int>(lang(kLangCommandLinePacketNotFound).size()) / 2,
                           static_cast<int>(name.size()));
    ScreenGuard guard;
    drawWindow(half - w - 2, 7, half + w + 2, 11, colour(kSlotDialogBody), colour(kSlotDialogTitle), name);
    putCentred(9, lang(kLangCommandLinePacketNotFound), colour(kSlotDialogStress));
    pauseSeconds(3);
    return false;
}

}  // namespace

bool askQuit() {
    const bool yes = yesNoMenu(lang(kLangQuitTitle), lang(kLangQuitYes), lang(kLangQuitNo), 10);
    resetMenuState();
    return yes;
}

void runMainMenu() {
    if (!frameState().command_line_packet.empty()) {
        if (commandLinePacketExists())
            runEntry(1);
        else
            frameState().exit_status = 1;
        return;
    }
    for (;;) {
        Menu menu = drawMainMenu();
        // The redraw uses the same Menu object that runMenu works on, so the highlight is drawn
        // where it stands now.
        RedrawLayer layer(
            [&menu] {
                drawMainMenuWindow();
                drawMenu(menu);
            },
            false);
        const int entry = layer.wait([&menu] { return runMenu(menu); });
        // Stored before the entry runs, because the next pass builds a new Menu and takes its
        // highlight from here.
        frameState().main_menu_selection = menu.selected;
        if (entry == 4 || entry == 0) {
            if (askQuit()) return;
            continue;
        }
        runEntry(entry);
        // An entry may itself have set the packet name; the menu then does not come back.
        if (!frameState().command_line_packet.empty()) return;
    }
}

}  // namespace quillon::frame
