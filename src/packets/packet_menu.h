#pragma once
// The packet menu (columns 40 to 72, rows 4 to 12) from which everything
// done with an open packet starts, and the reply-only menu. The screens
// behind its items belong to other modules, which the program's wiring
// plugs into packetMenuHooks(); an item whose slot is empty shows "Not
// available yet".
//
// Colours: kSlotInfoBody window, kSlotInfoTitle title, kSlotInfoLabel item
// text, kSlotInfoValue hot keys, kSlotChoiceBar bar.

#include <functional>

#include "ui/hooks.h"

namespace quillon::packets {

struct PacketMenuHooks {
    std::function<void()> reading_area_list;           // item 1
    std::function<void()> outbound_mail;               // item 2; reply-only 1
    std::function<void()> new_message_in_chosen_area;  // item 3; reply-only 2
    std::function<void()> bulletin_list;               // item 4
    std::function<void()> new_files;                   // item 5
    std::function<void()> offline_configuration;       // item 6; reply-only 3
    std::function<void()> file_requests;               // reply-only 4

    // Every slot by name, in the order above.
    ui::HookSlots slots() const;
};

// The program-wide hooks, all empty until the wiring fills them.
PacketMenuHooks& packetMenuHooks();
// Every slot empty again.
void resetPacketMenuHooks();

// The menu of the open packet until its close dialog ends with Enter.
// Before each drawing the packet's preferences and translation tables are
// selected again and the reply count row is redrawn.
void runPacketMenu();

// The reply-only menu until its last item or Esc.
void runReplyOnlyMenu();

}  // namespace quillon::packets
