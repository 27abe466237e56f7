#pragma once
// The small check-box dialogs of the packet lists (the packet delete
// dialog and "Delete what?"): one "[ ]" box per row, "√" inside when
// checked, a label with a "~" hot key and a file name after it. Hot keys
// toggle the boxes that are available; an unavailable box is drawn greyed
// (colour slot 44) and cannot be checked.

#include <string>
#include <vector>

namespace quillon::packets {

struct CheckBoxItem {
    std::string label;  // "~" marks the hot key
    std::string file;   // shown one blank after the label
    bool available = true;
    bool checked = false;
};

struct CheckBoxDialog {
    std::string title;
    std::vector<CheckBoxItem> items;
    bool alt_letters = false;  // Alt plus a hot letter toggles too
};

// Draws the dialog centred on the screen in dialog colours and runs it:
// hot keys toggle, Alt-J opens the command interpreter, Enter returns true
// (the items keep their last state), Escape false. The screen is restored.
bool runCheckBoxDialog(CheckBoxDialog& dialog);

// The PC scan code of Alt plus a letter (0 for anything else).
int altScanOfLetter(char letter);

}  // namespace quillon::packets
