#pragma once
// Saving the message on screen, or the reply the outbound-mail viewer
// shows, to a text file: the name from the "Save msgs to file" / "Reply
// save file" template, the name dialog with its text-only switch, the
// question what to do with a file that exists ("Append to savefile": Ask),
// then the six header rows as the screen shows them (unless text only) and
// the text formatted at 79 columns, and an empty line.
//
// The file is the user's: written in the host's encoding (UTF-8) with the
// host's line ends (LF), the text as the screen shows it (after the inbound
// table). A message read as UTF-8 (its kludge or family says so) keeps its
// text bytes as they are. The file is written whole or not at all: an
// appended file that cannot take the whole text is cut back to its old
// end, an overwritten one is replaced only once the new text is complete. A name that cannot
// be written (a directory, no permission) is refused with a box.

#include <cstdint>

namespace quillon::reader {

enum class SaveWhat { Message, Reply };

// Saves the current message (status: its status word, whose flags the
// header rows show) or the current reply of the outbound list. True when
// the file was written.
bool saveToFile(SaveWhat what, uint16_t status);

// The reader's command: saves the message the reader shows and gives it
// its saved mark.
void saveShownMessage();


}  // namespace quillon::reader
