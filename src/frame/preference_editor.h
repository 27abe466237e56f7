#pragma once
// The preference editor: the default file, the packet level of a chosen
// packet and the area level of chosen areas, each edited on three screens
// of options. Every option holds a value of its own or "Default", which
// inherits from the level below; the screens show what would be inherited.
//
// The screens work on effectivePreferences(): each loads its level when it
// opens and saves it when closed with Escape (there is no cancel), and
// lowerLevelPreferences() holds the resolved values of the level below
// while a level's Options menu is open. Leaving the editor builds the
// effective preferences again for what they were built for before.
//
// The packet chooser, the area picker and the translation-table list come
// through setupHooks() (frame/setup_screens.h).

#include <string_view>

namespace quillon::frame {

// The "Global" menu of the three levels; entered from the setup bar.
void preferenceMenu();

// The Options menu of one level (PREF_LEVEL_DEFAULT, PREF_LEVEL_PACKET,
// PREF_LEVEL_AREA with the area's record name).
void preferenceOptions(int level, std::string_view name = {});

// The three option screens of a level.
void readModeScreen(int level, std::string_view name = {});
void entryModeScreen(int level, std::string_view name = {});
void fileNameScreen(int level, std::string_view name = {});

}  // namespace quillon::frame
