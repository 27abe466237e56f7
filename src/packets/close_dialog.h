#pragma once
// The close dialog of the packet menu: five check boxes (save bookmarks,
// description, rename, delete, move to the Old msg packets directory),
// the description and rename editors, and the name proposed for renaming.
//
// Invariant kept by setCloseBox: rename and delete are never both
// checked, nor delete and move.

#include <cstdint>
#include <string>

#include "packets/packet_open.h"

namespace quillon::packets {

enum class CloseBox { SaveBookmarks = 1, Description = 2, Rename = 3, Delete = 4, Move = 5 };

constexpr int kDescriptionLength = 70;
constexpr int kNewNameLength = 12;

// True when the part after the last dot is three decimal digits.
bool hasNumberedExtension(const std::string& file_name);

// The name proposed for renaming: the highest number n among the
// extensions of the files browse_dir + identifier + ".*" (for OMEN
// "OMEN" + board id + ".*"; an extension that is not a number counts as
// 0) gives identifier + "." + n + 1 in three digits.
std::string proposedPacketName(const std::string& browse_dir, const std::string& identifier,
                               bool omen, const std::string& omen_board);

// The boxes as the dialog first shows them for a packet: bookmarks from
// "Auto save bookmarks", description when there is one, rename when
// "Automatic packet rename" is on and the extension is not three digits,
// move from "Auto move msg packet"; the new name is the proposed one.
CloseChoices initialCloseChoices(uint16_t packet_flags, const std::string& description,
                                 const std::string& file_name, const std::string& proposed_name);

// Checks or unchecks a box and applies the rules between them.
void setCloseBox(CloseChoices& choices, CloseBox box, bool on);

// Shows the dialog for the open packet (openPacketState()) and runs it
// until Enter (true: close the packet) or Esc (false: back to the menu).
// The choices stay in openPacketState().choices either way.
bool runCloseDialog();

// The two editors on their own: true when the box ends up checked.
bool editDescription(const std::string& file_name, CloseChoices& choices);
bool editNewName(const std::string& file_name, CloseChoices& choices);

}  // namespace quillon::packets
