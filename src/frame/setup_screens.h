#pragma once
// The setup: a menu bar over the desktop leading to the preference editor,
// the Global menu (misc settings, mail-packet options, keyboard
// configuration, video modes, translation tables, strings) and the forms
// of archivers, external programs and directories. Every screen edits the
// live configuration record; leaving the bar with a changed record asks
// whether to write the configuration file or read it back.

#include <functional>

#include "ui/hooks.h"

namespace quillon::frame {

// The screens the setup reaches in directories above this one; the
// program's wiring plugs them in. An empty slot shows "Not available yet".
struct SetupHooks {
    std::function<void()> preferences;         // the preference editor
    std::function<void()> translation_tables;  // the list of translation tables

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
