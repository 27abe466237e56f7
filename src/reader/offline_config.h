#pragma once
// The offline configuration screens: what the user sends back to the
// board, in the reply packet, to change the door's settings without
// calling in.
//
// offlineConfiguration() is the entry of the packet menu and the
// reply-only menu. After the old reply packet is settled it opens, by
// family: the Blue Wave menu (area selection, keywords, filters, macros,
// door settings and password, written as ".OLC" and ".PDQ" by the Blue
// Wave family), the area selection alone (QWK, Hippo), or the OMEN filter
// menu the OMEN family installs (the area selection until it does).
//
// The area selection marks areas to add ("+") or drop ("-") in the area
// change list (msgbase/area_changes.h, "OFFLINE.TMP" in the Work path),
// which the open packet's loadOfflineConfig fills before and
// saveOfflineConfig turns into the family's own requests after. The Blue
// Wave menu keeps the list open across its items; elsewhere each area
// selection makes it afresh and closes it again.
//
// The door password is shown as "*" only and goes only into the door's
// files, through the Blue Wave family.

#include <functional>
#include <string>

#include "msgbase/area_changes.h"

namespace quillon::reader {

void offlineConfiguration();

// The Blue Wave offline configuration menu.
void offlineConfigMenu();
// The area selection list of every family (also item 4 of the OMEN
// filter menu).
void areaSelection();
// The ten keywords (which = 0) or the ten filters (which = 1), the three
// macros, the door settings: each edits the offline record file.
void editWordList(int which);
void editMacros();
void editDoorSettings();
// Asks for the old password (when there is one), the new one and the new
// one again; password changes only when both agree (an empty new one
// clears it).
void changePassword(std::string& password);
// A one-line question in a box, answered by the two letters of language
// string 243 (Enter: yes, Escape: no). True for yes.
bool confirmChoice(const std::string& text);

// The OMEN filter menu, which the OMEN family installs.
void setOmenFilterMenu(std::function<void()> menu);

// The change list while a screen holds it open (closed otherwise).
msgbase::AreaChanges& offlineAreaChanges();
// Makes it afresh, all zero, for the open packet in the Work path; false
// when there is no packet or the file cannot be made.
bool openAreaChanges(msgbase::AreaChanges& changes);

}  // namespace quillon::reader
