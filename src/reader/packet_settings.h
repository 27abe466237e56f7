#pragma once
// What the message base is told of the program around it: the settings of
// msgbase::PacketSettings filled from the configuration, the screen, the
// language file and the effective preferences, and the selection of the
// preferences for the open packet, which keeps the preference values the
// message base uses in step with the level in use.

#include <string_view>

#include "msgbase/open_packet.h"

namespace quillon::reader {

// The settings as the program stands now (language months only when a
// language file has given them).
msgbase::PacketSettings packetSettings();

// Preferences for the open packet and no area.
void selectPacketPreferences();
// Preferences for an area of the open packet (frame::selectPreferences with
// the open packet's identifier).
void selectAreaPreferences(std::string_view area_tag);
// Copies the values the message base uses from the effective preferences
// into the open packet's settings (after the preferences changed otherwise).
void notePreferencesInUse();

}  // namespace quillon::reader
