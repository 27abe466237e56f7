#pragma once
// The viewer of the board's new-files list (packet menu item 5): the list
// file the open packet names (MailPacket::newFilesListPath) shown full
// screen, scrolled by line and by page, shifted sideways when it is plain
// text, drawn through the ANSI line painter when the packet marks it as
// coloured; Alt-R opens the file request form.
//
// The list is indexed once when the viewer opens: for every display line
// its start in the file and its length, read in blocks, so the cost
// follows the file and only the lines on screen are read again.
//
// Display lines: a carriage return or a line feed ends a line (a line feed
// right after a carriage return belongs to that line end); trailing blanks
// and NUL bytes do not count; a line longer than 255 characters is broken
// (at the 256th character when it is a blank, which is dropped; else after
// the last blank, which is dropped; else cut after 255); empty lines at the
// end of the file are not counted.
//
// Invariant: every indexed line lies inside the file as it was indexed and
// holds at most NEW_FILES_LINE_LIMIT bytes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::reader {

constexpr int NEW_FILES_LINE_LIMIT = 255;
// Lines the index holds; a longer list shows its first lines only.
constexpr size_t NEW_FILES_INDEX_LIMIT = size_t(1) << 22;
// The block size in which the list is read for indexing.
constexpr size_t NEW_FILES_BLOCK = 2048;

struct NewFilesIndex {
    std::vector<uint32_t> offsets;
    std::vector<uint8_t> lengths;
    size_t count() const { return offsets.size(); }
};

// Indexes a list file; false when it cannot be opened.
bool indexNewFilesList(const std::string& path, NewFilesIndex& index);
// The same over bytes in memory (the tests, the fuzz target).
NewFilesIndex indexNewFilesText(std::string_view text);

// ANSI line painter: draws one stored line at column 1 of a row, starting
// with attribute attr (7 for the first line), stopping at the screen
// width; gives back the attribute at its end. Understands ESC [ ... C
// (move right) and ESC [ ... m (colours); other sequences are dropped.
uint8_t paintAnsiLine(int row, std::string_view line, uint8_t attr);

// The viewer for the open packet's list; without a list, a short notice
// and then the file request form.
void showNewFiles();

}  // namespace quillon::reader
