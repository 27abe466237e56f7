#pragma once
// The Hippo reply file (identifier + ".HR" in the Reply work path, carried
// by the reply packet identifier + ".HRA"): blocks like the command
// file's. Each reply is a "Command: Post" block naming its area by title;
// the area changes follow as "Command: Join" and "Command: Resign" blocks.
//
// While the packet is open its replies live in the reply store
// (reply_store.h) and the area changes in "AREAS.DAT" in the Work path,
// one byte per area in area order: 0 unchanged, 1 join, 2 resign. Closing
// writes both out as the reply file; opening a packet whose store is gone
// reads an old reply file back into them.
//
// The reply file is written under a scratch name and renamed into place;
// the reply texts go only once it is there, so a failure or a kill leaves
// the store and its texts for the next try.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos_files.h"

namespace quillon::packets {

// identifier + ".HR", and the scratch name it is written under.
std::string hippoReplyFileName(const std::string& identifier);
std::string hippoReplyScratchName(const std::string& identifier);

// The area list as the reply file names it: titles by position (from 1).
struct HippoAreaTitles {
    std::function<int()> count;
    std::function<std::string(int)> title;
    // The position of the area with this tag, 0 for none.
    std::function<int(const std::string&)> by_tag;
};

struct HippoReplyWritten {
    bool created = false;   // the reply file is in place
    int replies = 0;        // replies written
    int left_out = 0;       // replies whose text could not be read
    bool changes = false;   // "AREAS.DAT" was there (Join and Resign written)
};

// Writes the `count` records of the open store as reply_dir +
// identifier + ".HR", then the Join and Resign commands of the area change
// file `changes_path` (none when it does not exist). Once the file is in
// place the reply texts are removed.
HippoReplyWritten writeHippoReplyFile(platform::DosFile& store, uint32_t count, const std::string& reply_dir,
                                      const std::string& identifier, const HippoAreaTitles& areas,
                                      const std::string& changes_path);

struct HippoReplyRead {
    bool found = false;     // there was an old reply file
    int loaded = 0;         // replies appended to the store
    bool changes = false;   // it held Join or Resign commands
};

// Reads the old reply file reply_dir + identifier + ".HR" into the open
// store (holding `count` records): each reply gets the text file
// "%05i.MSG" in reply_dir, from = your_name; the Join and Resign commands
// go into `changes_path` (one byte per area; removed again when there
// were none). The reply file is removed once read. When the change file
// cannot be made, nothing is read and the reply file stays.
HippoReplyRead readHippoReplyFile(platform::DosFile& store, uint32_t count, const std::string& reply_dir,
                                  const std::string& identifier, const HippoAreaTitles& areas,
                                  const std::string& your_name, const std::string& changes_path);

// The area change file as bytes (empty when it does not exist), and
// written back (under a scratch name).
std::vector<uint8_t> readHippoAreaChanges(const std::string& changes_path);
bool writeHippoAreaChanges(const std::string& changes_path, const std::vector<uint8_t>& changes);

}  // namespace quillon::packets
