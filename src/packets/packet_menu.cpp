/*
 * Runs the two menus shown while a packet is open. Each loop selects the packet's preferences,
 * redraws the window, waits for a choice and calls the matching slot of the shared hooks, so that
 * the screens behind the items stay unknown here. The full menu ends only through its close
 * dialog, the reply-only menu directly on its last item. A redraw layer around the wait repaints
 * everything after a change of screen size.
 */
#include "packets/packet_menu.h"

#include <functional>

#include "compose/translation_tables.h"
#include "frame/desktop.h"
#include "frame/preferences.h"
#include "packets/close_dialog.h"
#include "packets/packet_info_window.h"
#include "packets/packet_open.h"
#include "reader/packet_settings.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::packets {

ui::HookSlots PacketMenuHooks::slots() const {
    // Only tells whether each slot is filled; nothing is called. A slot added to the struct has to
    // be added here by hand.
    return {
        {"reading_area_list", bool(reading_area_list)},
        {"outbound_mail", bool(outbound_mail)},
        {"new_message_in_chosen_area", bool(new_message_in_chosen_area)},
        {"bulletin_list", bool(bulletin_list)},
        {"new_files", bool(new_files)},
        {"offline_configuration", bool(offline_configuration)},
        {"file_requests", bool(file_requests)},
    };
}

namespace {

// Takes the labels from consecutive language strings starting at first_string, so their numbering
// must follow the order of the items.
ui::Menu buildMenu(int first_string, int items) {
    ui::Menu menu;
    menu.text_attr = ui::colour(kSlotInfoLabel);
    menu.hotkey_attr = ui::colour(kSlotInfoValue);
    menu.bar_attr = ui::colour(kSlotChoiceBar);
    // Esc counts as choosing the last item, which is the closing one in both menus.
    menu.escape_entry = items;
    for (int i = 0; i < items; ++i) {
        ui::MenuEntry e;
        e.label = ui::lang(first_string + i);
        e.col = 42;
        e.row = 5 + i;
        e.bar_x1 = 41;
        e.bar_x2 = 71;
        menu.entries.push_back(e);
    }
    return menu;
}

void drawMenuWindow(int title, int items) {
    // The bottom edge follows the number of items: row 12 for seven, row 10 for five.
    ui::drawWindow(40, 4, 72, 5 + items, ui::colour(kSlotInfoBody), ui::colour(kSlotInfoTitle),
                   ui::lang(title));
}

// The desktop and the banner, as behind the main menu: the reply-only
// screen's information window is shorter than the main menu, which would
// otherwise show below it.
void drawPacketBackdrop() {
    frame::drawDesktop();
    frame::drawBanner();
}

// The preferences of the packet, for no area, with their tables.
void selectPacketPreferences() {
    // The order matters: the tables are loaded for the preferences selected just before.
    reader::selectPacketPreferences();
    compose::loadPreferenceTables();
}

// The menu with the packet information below it, drawn again at a new
// screen size.
std::function<void()> menuRedraw(ui::Menu& menu, int title, int items) {
    // The menu is captured by reference, so it must outlive the layer holding this callback. Both
    // callers declare it before the layer, which is therefore destroyed first.
    return [&menu, title, items] {
        drawPacketInformation();
        drawReplyCountRow();
        drawMenuWindow(title, items);
        ui::drawMenu(menu);
    };
}

}  // namespace

PacketMenuHooks& packetMenuHooks() {
    // Created on the first call and shared from then on, so filling a slot through the returned
    // reference takes effect everywhere.
    static PacketMenuHooks hooks;
    return hooks;
}

void resetPacketMenuHooks() { packetMenuHooks() = PacketMenuHooks{}; }

void runPacketMenu() {
    constexpr int kItems = 7;
    drawPacketInformation();
    ui::Menu menu = buildMenu(kLangPacketMenuRead, kItems);
    ui::RedrawLayer layer(menuRedraw(menu, kLangPacketMenuTitle, kItems), false);
    for (;;) {
        // Repeated on every round, because the screen just left may have selected other
        // preferences.
        selectPacketPreferences();
        drawReplyCountRow();
        drawMenuWindow(kLangPacketMenuTitle, kItems);
        ui::drawMenu(menu);
        const int item = layer.wait([&menu] { return ui::runMenu(menu); });
        // Fetched after the choice, so a slot changed in the meantime is called in its new form.
        PacketMenuHooks& h = packetMenuHooks();
        switch (item) {
            case 1: ui::callHook(h.reading_area_list); break;
            case 2: ui::callHook(h.outbound_mail); break;
            case 3: ui::callHook(h.new_message_in_chosen_area); break;
            case 4: ui::callHook(h.bulletin_list); break;
            case 5: ui::callHook(h.new_files); break;
            case 6: ui::callHook(h.offline_configuration); break;
            case kItems:
                // A false result means the packet stays open, and the menu is drawn again.
                if (runCloseDialog()) return;
                break;
            default: break;
        }
    }
}

void runReplyOnlyMenu() {
    constexpr int kItems = 5;
    // Needed here and not in runPacketMenu, whose information window is the taller one.
    drawPacketBackdrop();
    drawPacketInformation();
    ui::Menu menu = buildMenu(kLangReplyOnlyOutbound, kItems);
    ui::RedrawLayer layer(menuRedraw(menu, kLangReplyOnlyMenuTitle, kItems), false);
    for (;;) {
        selectPacketPreferences();
        drawReplyCountRow();
        drawMenuWindow(kLangReplyOnlyMenuTitle, kItems);
        ui::drawMenu(menu);
        const int item = layer.wait([&menu] { return ui::runMenu(menu); });
        PacketMenuHooks& h = packetMenuHooks();
        switch (item) {
            case 1: ui::callHook(h.outbound_mail); break;
            case 2: ui::callHook(h.new_message_in_chosen_area); break;
            case 3: ui::callHook(h.offline_configuration); break;
            case 4: ui::callHook(h.file_requests); break;
            // Item 5 and Esc both end here, without a close dialog.
            default: return;
        }
    }
}

}  // namespace quillon::packets
