#pragma once
// The bottom layer of the user interface: the text screen as cells of the
// platform's video memory, drawing primitives, framed windows, whole-screen
// save and restore, the cursor, key input in the console convention, and
// the idle work (clock, date, screen saver, time slice) that every input
// loop runs while no key is waiting.
//
// Coordinates are 1-based (column 1..width, row 1..height). Every write is
// clipped to the screen model: a cell outside it is never touched.
//
// Key input: getKey() gives an ordinary key's character; for an extended
// key it gives 0, and the next call gives the scan code. Every input loop
// of the toolkit (menus, lists, the line editor) answers Alt-J (extended
// scan 0x24) by calling runShell(), which calls the handler the frame
// installed with setShellHandler() (the command interpreter); without a
// handler Alt-J does nothing.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/console.h"

namespace quillon::ui {

// Scan codes the toolkit itself looks at.
namespace scan {
constexpr uint8_t kAltJ = 0x24;
constexpr uint8_t kF1 = 0x3B;
constexpr uint8_t kF5 = 0x3F;
constexpr uint8_t kF10 = 0x44;
constexpr uint8_t kHome = 0x47;
constexpr uint8_t kUp = 0x48;
constexpr uint8_t kPgUp = 0x49;
constexpr uint8_t kLeft = 0x4B;
constexpr uint8_t kRight = 0x4D;
constexpr uint8_t kEnd = 0x4F;
constexpr uint8_t kDown = 0x50;
constexpr uint8_t kPgDn = 0x51;
constexpr uint8_t kInsert = 0x52;
constexpr uint8_t kDelete = 0x53;
}  // namespace scan

constexpr uint8_t kBlankAttr = 7;   // blank screen, cleared cells
constexpr uint8_t kShadowAttr = 8;  // window shadows

// The program-wide screen, keyboard and idle state. The screen size is the
// size of platform::video(); everything else lives here.
struct ScreenState {
    uint8_t char_height = 16;  // scan lines per character cell
    bool idle_enabled = true;  // clock, date and screen saver active
    uint8_t clock_colour = 7;  // attribute of the clock and date
    int last_second = 0;       // what the clock last drew
    int last_hour = 0;
    int last_day = 0;
    uint16_t saver_countdown = 0;  // seconds left before the saver starts
    uint16_t saver_seconds = 300;  // the configured delay; set by the frame
    uint16_t multitasker = 0;      // 0 none, 1 OS/2, 2 Windows, 3 DESQview
    uint8_t pending_scan = 0;      // extended key's scan code still to deliver
    bool ctrl_held = false;        // Ctrl was down when the last key was read

    int screen_width() const { return platform::video().width; }
    int screen_height() const { return platform::video().height; }
};

ScreenState& screen();
// Puts the screen state back to its start values (clock colour from colour
// slot 1); the screen model itself is left alone.
void resetScreenState();
// Gives the screen model a new size (a video mode change); all cells blank.
void setScreenSize(int columns, int rows);

// --- drawing ---------------------------------------------------------------

// Writes text into consecutive cells; text that passes the right edge runs
// on into the next row. Cells beyond the model are dropped.
void putString(int col, int row, const std::string& text, uint8_t attr);
void putChar(int col, int row, uint8_t ch, uint8_t attr);
// The column that centres a text of this length on the screen:
// (width - length) / 2 + 1.
int centredColumn(int length);
// Writes text centred on the screen's row.
void putCentred(int row, const std::string& text, uint8_t attr);
// Every cell of the rectangle becomes a blank with attr.
void fillRect(int x1, int y1, int x2, int y2, uint8_t attr);
// Every cell of the rectangle becomes ch with attr.
void fillRectWith(int x1, int y1, int x2, int y2, uint8_t ch, uint8_t attr);
void setAttr(int col, int row, uint8_t attr);
// Recolours a rectangle keeping its characters (highlight bars, shadows).
void setAttrRect(int x1, int y1, int x2, int y2, uint8_t attr);
// Attributes of cells x1..x2 of row, one byte per cell (7 for a cell
// outside the model).
std::vector<uint8_t> readAttributes(int x1, int x2, int row);
// Character and attribute of one cell (0x0720 outside the model).
uint16_t cellAt(int col, int row);

// A framed window with its body filled and a shadow (attribute 8) below and
// to the right; the title, when given, is centred on the top row as
// " title ", overwriting the frame (a title longer than the window starts
// left of it).
void drawWindow(int x1, int y1, int x2, int y2, uint8_t body_attr, uint8_t title_attr);
void drawWindow(int x1, int y1, int x2, int y2, uint8_t body_attr, uint8_t title_attr,
                const std::string& title);

// Every cell blank with attribute 7; cursor to (1, 1).
void clearScreen();
// Rows y1+1..y2 take the row above; row y1 is left for the caller.
void scrollRectDown(int x1, int y1, int x2, int y2);
// Rows y1..y2-1 take the row below; row y2 is left for the caller.
void scrollRectUp(int x1, int y1, int x2, int y2);

// --- save and restore ------------------------------------------------------

// A copy of the whole screen model and the cursor position. Empty after it
// has been restored (or moved from). A copy that is still held counts as a
// box on the screen (see RedrawLayer); one dropped unrestored stops counting.
struct SavedScreen {
    int col = 1;
    int row = 1;
    int width = 0;
    int height = 0;
    std::vector<uint16_t> cells;
    bool valid = false;
    size_t layers = 0;   // redraw layers registered when it was taken
    uint64_t epoch = 0;  // the screen state it was counted in

    SavedScreen() = default;
    SavedScreen(SavedScreen&& other) noexcept;
    SavedScreen& operator=(SavedScreen&& other) noexcept;
    // A copy is one more held copy.
    SavedScreen(const SavedScreen& other);
    SavedScreen& operator=(const SavedScreen& other);
    ~SavedScreen();
};

// Copies the screen; on allocation failure writes "\nNot enough memory!\n"
// and ends the program with status 1.
SavedScreen saveScreen();
// Puts a saved copy back (cursor too) and releases it; redraws the clock at
// once while the idle work is on. An empty copy writes
// "\nWhy did I got NULL!?!?!\n" and ends the program with status 1. A copy
// of another screen size puts back the part both sizes share.
void restoreScreen(SavedScreen& saved);

// --- the model follows the terminal ---------------------------------------

// A screen that can draw itself again from its own state. While the model
// follows the terminal (setFollowTerminal), a change of the terminal's size
// gives the model the new size and draws every registered screen again,
// bottom first, so that a larger terminal gives longer lists. That happens
// only while the top registered screen waits for a key of its own (inside
// wait()) and every saved copy of the screen still held belongs to a
// registered screen: a box, or a screen that cannot draw itself again, is
// never wiped; the new size waits until it has gone. A saved copy of the
// old size that is restored later draws the screens below it again instead.
// Registrations nest like the screens: the last made goes first.
class RedrawLayer {
public:
    // draw puts the screen's whole picture back at the model's size now.
    // over_saved_screen: the screen saved the screen just before (its own
    // ScreenGuard); false for one drawn over the screens below.
    explicit RedrawLayer(std::function<void()> draw, bool over_saved_screen = true);
    ~RedrawLayer();
    RedrawLayer(const RedrawLayer&) = delete;
    RedrawLayer& operator=(const RedrawLayer&) = delete;

    // Runs one key wait of this screen (getKey, readKeyPress, runMenu)
    // during which a new terminal size may be taken.
    template <class F>
    auto wait(F&& f) -> decltype(f()) {
        WaitScope scope(id_);
        return f();
    }

private:
    struct WaitScope {
        explicit WaitScope(uint64_t id);
        ~WaitScope();
        uint64_t previous;
    };
    uint64_t id_;
};

// On: the model takes the terminal's size (at least 80 x 25) now and
// whenever the terminal is resized. Off: the model keeps its size.
void setFollowTerminal(bool follow);
bool followsTerminal();
// Takes the terminal's size when it differs and the screens allow it;
// true when the model changed. keyWaiting() calls it.
bool followTerminalSize();

// Saves the screen when made and restores it when it goes, unless
// restore() was called already. For boxes that cover the screen.
class ScreenGuard {
public:
    ScreenGuard() : saved_(saveScreen()) {}
    ~ScreenGuard() {
        if (saved_.valid) restoreScreen(saved_);
    }
    ScreenGuard(const ScreenGuard&) = delete;
    ScreenGuard& operator=(const ScreenGuard&) = delete;
    void restore() {
        if (saved_.valid) restoreScreen(saved_);
    }

private:
    SavedScreen saved_;
};

// Turns the idle work (clock, date, screen saver) off while it lives and
// puts the switch back as it was: for full-screen views whose own text
// covers row 1, where the clock would be painted over it.
class IdleWorkOff {
public:
    IdleWorkOff() : was_(screen().idle_enabled) { screen().idle_enabled = false; }
    ~IdleWorkOff() { screen().idle_enabled = was_; }
    IdleWorkOff(const IdleWorkOff&) = delete;
    IdleWorkOff& operator=(const IdleWorkOff&) = delete;

private:
    bool was_;
};

// --- cursor ----------------------------------------------------------------

void gotoXY(int col, int row);
void getCursorPosition(int& col, int& row);
// Start scan line 0x20: the cursor is not shown.
void hideCursor();
void setCursorShape(uint8_t start, uint8_t end);
void getCursorShape(uint8_t& start, uint8_t& end);

// --- keyboard --------------------------------------------------------------

// Whether a key is waiting (pending_scan is not looked at). Presents the
// screen first.
bool keyWaiting();
// The next key in the console convention (see the top of this file). Runs
// idle() while no key is waiting; resets the screen-saver countdown.
int getKey();

// Both halves of one key: ch is the character, 0 for an extended key whose
// scan code is in scan.
struct KeyPress {
    int ch = 0;
    int scan = 0;
    bool extended() const { return ch == 0; }
};
// getKey(), and a second getKey() for the scan code of an extended key.
KeyPress readKeyPress();

// The command interpreter behind Alt-J.
void setShellHandler(std::function<void()> handler);
void runShell();

// --- idle work -------------------------------------------------------------

// Once per second: the clock " hh:mm:ss " at column width-10 of row 1, the
// date " mm-dd-yy " at column 2 once the day has changed (looked at once per
// hour), and the screen-saver countdown. Then gives the time slice away.
void idle();
// Draws the clock and date now.
void redrawClock();
// Finds the multitasker to give idle time to: on this host there is none.
void detectMultitasker();

}  // namespace quillon::ui
