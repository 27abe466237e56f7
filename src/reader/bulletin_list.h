#pragma once
// The packet menu's bulletin item: a small three-row list of the bulletins
// the open packet offers (file name, extension and date); Enter shows the
// highlighted one with the ANSI viewer.

#include <string>
#include <vector>

#include "msgbase/packet.h"

namespace quillon::reader {

// The bulletins of the open packet, the files taken from the Work path.
// Without an open packet or without bulletins: a short notice.
void bulletinList();

// The same list for the bulletins given, the files taken from directory.
// A name that is not one plain file name of that directory shows nothing.
void bulletinList(const std::vector<msgbase::Bulletin>& bulletins, const std::string& directory);

}  // namespace quillon::reader
