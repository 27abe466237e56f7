#pragma once
// The area pick list: the small chooser used whenever an area must be
// picked for writing (a new message in a chosen area, a reply in another
// area, the composer's area choice, the outbound-mail list, the crosspost
// selection). One row per area of the open packet: number, type, title and
// area tag; with tagging on, Space tags and untags areas.
//
// Window: (3, 3) to (screen columns - 2, screen rows - 1), body slot 67,
// title slot 68; captions on row 4 (language strings 99 and 100, slot 69);
// row 5 a rule joined to the frame; one area a row on rows 6 to screen
// rows - 2; the bar (slot 74) spans columns 4 to screen columns - 3.
//
// Also here: the cursor both area lists share (AreaCursor and its moves)
// and the current area for writing, remembered across calls.

#include <cstdint>
#include <optional>
#include <string>

namespace quillon::reader {

// The square in front of a tagged area.
constexpr uint8_t kTagSquare = 254;

// Where the bar of a scrolling area list stands: `first` areas are
// scrolled off the top, the bar is on window row `bar` (from 1); the area
// under it is list entry first + bar.
// Invariant (after every move): 1 <= bar <= rows, first >= 0, and
// first + bar <= count when the list is not empty.
struct AreaCursor {
    int first = 0;
    int bar = 1;
    int position() const { return first + bar; }
};

// Moves cursor to entry pos (clamped to 1..count), scrolling only as far as
// needed to keep it inside a window of `rows` rows.
void placeCursor(AreaCursor& cursor, int pos, int count, int rows);
// Makes entry pos the first row of the window.
void cursorToTop(AreaCursor& cursor, int pos, int count);
// The movement keys both area lists share (extended scan codes Up, Down,
// PgUp, PgDn, Home, End); PgUp and PgDn move by `page` entries. True when
// the key is one of them (whether or not the cursor moved).
bool moveCursor(AreaCursor& cursor, int scan, int count, int rows, int page);

// Rows of an area list window on the screen now: rows 6 .. screen rows - 2.
int areaListRows();
constexpr int kAreaListTopRow = 6;

// The type column of an area: "QWK" for a QWK packet, "Hippo" for a Hippo
// packet without area information, otherwise by the reader's area
// attributes (AA_* of the message base).
std::string areaTypeText(uint8_t family, uint16_t attributes, bool hippo_without_area_info);

// Whether the open Hippo packet took its area list from the messages only
// (no area information). The Hippo family answers this; until it installs
// its query, a Hippo packet is taken to have area information.
using AreaInformationQuery = bool (*)();
void setHippoWithoutAreaInfoQuery(AreaInformationQuery query);
bool hippoWithoutAreaInfo();

// Tags of the tagging mode (the crosspost tag file).
class AreaTags {
public:
    virtual ~AreaTags() = default;
    virtual bool tagged(int area) = 0;
    // Flips the tag of an area; false when it could not be stored.
    virtual bool toggle(int area) = 0;
};

// Draws the pick-list window with its captions; rows are drawn by pickArea.
void drawAreaPickWindow(const std::string& title);
// Draws the row of an area on screen row `row` (plain, without the bar).
void drawAreaPickRow(int row, int area, AreaTags* tags);

// The pick-list loop over the drawn window: Up, Down, PgUp, PgDn (by screen
// rows - 8), Home, End; Enter chooses, Esc chooses nothing; with tags
// given, Space toggles the tag of the area under the bar and redraws its
// row; Alt-J runs the command interpreter. The cursor is taken in and given
// back where the bar stood. The chosen area number, or 0.
int pickArea(AreaTags* tags, AreaCursor& cursor);

// A cursor on `area` (area 1 when out of range), the list scrolled so that
// the area is as high in the window as the list allows without leaving
// rows empty at its end: a list that fits the window is not scrolled.
AreaCursor cursorAtArea(int area);

// The desktop pattern on rows 2 to the last: drawn before a list window so
// that nothing of the screen below (the packet menu's board lines, other
// windows' frames) stays beside or under it.
void drawListBackdrop();

// The current area for writing: starts the pick list's cursor; the reader
// screen sets it whenever it shows an area. 0 when none yet.
int currentWriteArea();
void setCurrentWriteArea(int area);

struct PickedArea {
    int area = 0;
    std::string tag;
    bool changed = false;  // the area differs from `current`
};

// The pick list (language string 21 as its title) starting at `current`;
// choosing `excluded` counts as no choice. On a choice the preferences and
// translation tables of the area are selected. The screen is restored.
std::optional<PickedArea> pickAreaFrom(int current, int excluded);

// Makes an area's preferences and translation tables the current ones.
void selectAreaTables(int area);

}  // namespace quillon::reader
