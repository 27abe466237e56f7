#pragma once
// The OMEN door's three filter lists: the skip list, the word-skip list
// and the trash list. The door applies them when it builds packets; the
// user edits them offline here, and they go back to the door as reply
// files in the Reply work path:
//
//   skip       100 entries of 72 characters  "SKIP" + board + ".PST"  73-byte records
//   word skip  100 entries of 72 characters  "WORDSKIP.PST"           one line per entry
//   trash       50 entries of 40 characters  "TRASH" + board + ".PST" one line per entry
//
// The reader keeps its own copy of the three lists in the board data file,
// Data files directory + board + ".DAT": three blocks of 73-byte entries
// at offsets 0, 7300 and 14600, the filled entries first and zero entries
// filling each block up. A list is loaded from its reply file when there
// is one (an edit not sent yet), else from its block. A reply file exists
// only while its list has a filled entry; writing a filled list marks the
// packet's offline configuration as changed, so that a reply packet is
// built.
//
// The board id is the two characters that name the board in every OMEN
// file name; an open OMEN packet is known as "RETURN" + board id.
//
// Every file is written under a scratch name ("FILTLIST.$$$" in its
// directory) and renamed into place, so that a crash leaves the old file
// whole. A reply file that cannot be made leaves the board data file as it
// was and is reported in a box; the edit is dropped.

#include <array>
#include <string>
#include <vector>

namespace quillon::reader {

// One list entry as the files hold it: at most 72 characters,
// NUL-terminated, zero-filled.
struct FilterEntry {
    std::array<char, 73> text{};
};
static_assert(sizeof(FilterEntry) == 73, "a list entry is 73 bytes in the files");

enum class FilterList { Skip, WordSkip, Trash };

// What tells the lists apart.
struct FilterListLayout {
    int entries;         // entries in memory and in the block
    int longest;         // characters of an entry
    long block_offset;   // of the block in the board data file
    bool binary;         // reply file of 73-byte records (else lines)
    int title;           // language string of the editor's title
};
const FilterListLayout& filterListLayout(FilterList list);

// The board id of the open packet ("RETURN" + id); "" when the open
// packet is known by another name.
std::string omenBoardId();
// The reply file of a list and the board data file, by name; "" when the
// board id cannot be part of a file name (two characters, none of them a
// separator, a dot or a wildcard, not starting with "-").
std::string filterReplyFileName(FilterList list, const std::string& board_id);
std::string boardDataFileName(const std::string& board_id);

// The directories the lists live in: the Data files directory of the
// configuration and the Reply work path of the packet settings.
struct FilterListPlaces {
    std::string data_dir;
    std::string reply_dir;
};
FilterListPlaces filterListPlaces();

// The list as the editor starts it: from the reply file, else from the
// board data file's block, else empty. Always the list's entry count.
std::vector<FilterEntry> loadFilterList(FilterList list, const std::string& board_id,
                                        const FilterListPlaces& places);

enum class FilterSave {
    Written,           // reply file and block hold the filled entries
    Emptied,           // no filled entry: reply file gone, block zero
    ReplyFileFailed,   // the reply file cannot be made: nothing changed
    BoardFileFailed,   // the reply file is written, the board data file not
    NoBoard,           // no usable board id: nothing written
};
// Saves the filled entries of entries (in order, gaps dropped) to the
// reply file and the block. Does not touch the changed flag or the screen.
FilterSave saveFilterList(FilterList list, const std::string& board_id, const FilterListPlaces& places,
                          const std::vector<FilterEntry>& entries);

// Removes the scratch file a save cut short left in a directory.
void removeFilterListScratch(const std::string& directory);

// The OMEN filter menu: the three lists and the area selection. The
// offline configuration entry opens it for OMEN packets.
void omenFilterMenu();
// Load, edit and save one list of the given board; a written list sets
// the open packet's changed flag, a failed save is told in a box.
void editSkipList(const std::string& board_id);
void editWordSkipList(const std::string& board_id);
void editTrashList(const std::string& board_id);
// The editor of the three lists: every entry of entries (the list's entry
// count) in a window titled with language string title, each of at most
// longest characters. Escape ends it.
void editFilterList(int title, std::vector<FilterEntry>& entries, int longest);

}  // namespace quillon::reader
