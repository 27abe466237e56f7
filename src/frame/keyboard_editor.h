#pragma once
// The keyboard configuration screen of the Global setup menu: a full-screen
// list of the bindings in "readmsg.kbd", where every binding can take a new
// key or another reader command. Records are neither added nor removed;
// Escape writes them back to the start of the file.

#include <string>

namespace quillon::frame {

// Edits "readmsg.kbd" in the start directory. When the start directory has
// none, editing starts from a copy of the shipped bindings (or from an
// empty file when there are none), so that the reader, which prefers the
// start directory's file, keeps its keys.
void editKeyboard();

// The same screen for the bindings file at path.
void editKeyboardFile(const std::string& path);

}  // namespace quillon::frame
