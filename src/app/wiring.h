#pragma once
// The program's wiring: one function that plugs every packet family,
// screen and command into the hook tables of the directories below, read
// top to bottom. The reader program and the developer tools that show the
// reading screens call it once, after the console is installed and before
// anything runs.

namespace quillon::app {

void wireProgram();

}  // namespace quillon::app
