#pragma once
// The area picker of the preference editor: the areas of the packet named
// by frame::preferencePacket(), read from its host information file, with
// a mark on every area that has a record of its own in the packet's setup
// information file. Areas are tagged with Space, "*" (invert), "+" (all)
// and "-" (none); Enter opens the Options menu of the highlighted area,
// and while areas are tagged what its screens save goes to every tagged
// area instead. Delete removes the highlighted area's own record.
//
// Records are named by the area tag; for Hippo packets, whose tags are
// only the areas' positions, by the area title.

namespace quillon::reader {

void areaOverridePicker();

}  // namespace quillon::reader
