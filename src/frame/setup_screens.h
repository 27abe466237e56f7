#pragma once
// The setup: a menu bar over the desktop leading to the preference editor,
// the Global menu (misc settings, mail-packet options, keyboard
// configuration, video modes, translation tables, strings) and the forms
// of archivers, external programs and directories. Every screen edits the
// live configuration record; leaving the bar with a changed record asks
// whether to write the configuration file or read it back.

#include <functional>
#include <optional>
#include <string>

#include "ui/hooks.h"

namespace quillon::frame {

// The screens the setup reaches in directories above this one; the
// program's wiring plugs them in. An empty slot shows "Not available yet".
struct SetupHooks {
    std::function<void()> preferences;         // the preference editor
    std::function<void()> translation_tables;  // the list of translation tables
    // For the preference editor: "Select mail packet" showing which packets
    // have a setup information file (the chosen identifier, or none), the
    // area picker of the packet named by preferencePacket(), and the list
    // of translation tables picking a name (true when one was picked).
    std::function<std::optional<std::string>()> preference_packet;
    std::function<void()> area_override_picker;
    std::function<bool(std::string& name)> table_name;

    ui::HookSlots slots() const;
};
SetupHooks& setupHooks();

// Runs the bar until the user quits it (Quit or Escape), then asks about
// saving when the record changed.
void runSetup();

// The single screens, as the bar and the Global menu open them.
void runGlobalMenu();
void runArchiverForm();
void runExternalProgramForm();
void runDirectoryForm();
void runStringForm();
void runMiscSettings();
void runMailPacketOptions();
void runVideoConfiguration();

}  // namespace quillon::frame
