/*
 * Keeps the text screen as a grid of cells in memory; drawing changes only those cells, and the
 * terminal sees them when keyWaiting() or idle() presents the model. Key reading drives the rest:
 * while getKey() waits, it polls for a key, lets the model take a new terminal size, and runs the
 * clock and screen saver. Saved copies of the screen are counted, and each redraw layer notes that
 * count when it registers. Comparing the two tells whether the registered screens can rebuild the
 * whole picture, which a resize needs. The state is shared by the whole program and has no
 * locking.
 */
#include "ui/screen.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "platform/host_video.h"
#include "ui/texts.h"

namespace quillon::ui {

using platform::video;
using platform::VideoMemory;

namespace {

ScreenState g_screen;
std::function<void()> g_shell;

// The redraw layers, bottom first, and the saved copies still held. The
// epoch changes with resetScreenState(), so copies made before it do not
// count afterwards.
struct Layer {
    uint64_t id;
    std::function<void()> draw;
    int saves;  // saved copies held when it was registered
    bool over_saved_screen;
};
std::vector<Layer> g_layers;
// Not set back by resetScreenState(), so a RedrawLayer that outlives a reset cannot remove a newer
// layer with the same id.
uint64_t g_next_layer_id = 1;
// Id of the layer now inside wait(), or 0 for none; real ids start at 1.
uint64_t g_waiting_layer = 0;
// Valid SavedScreen objects of the current epoch. Every change of a copy's valid flag must keep
// this in step, or resizes are held back or wipe a box.
int g_live_saves = 0;
uint64_t g_epoch = 1;
bool g_follow = false;
bool g_redrawing = false;

constexpr uint8_t kBlank = ' ';
// How long idle() gives the time slice away for.
constexpr int kIdleSliceMs = 30;

// Attribute in the high byte, character in the low one: a blank with attribute 7 is 0x0720.
uint16_t cell(uint8_t ch, uint8_t attr) { return static_cast<uint16_t>(ch | (attr << 8)); }

// Clips a rectangle to the model; false when nothing of it is on screen.
bool clip(int& x1, int& y1, int& x2, int& y2) {
    const VideoMemory& v = video();
    x1 = std::max(x1, 1);
    y1 = std::max(y1, 1);
    x2 = std::min(x2, v.width);
    y2 = std::min(y2, v.height);
    return x1 <= x2 && y1 <= y2;
}

[[noreturn]] void fatal(const char* text) {
    platform::console().writeStdout(text);
    platform::exitProgram(1);
}

void drawClockText(const platform::LocalTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, " %02d:%02d:%02d ", t.hour, t.minute, t.second);
    // The text is 10 characters long, so on 80 columns it fills columns 70 to 79 and leaves the
    // last one alone.
    putString(g_screen.screen_width() - 10, 1, buf, g_screen.clock_colour);
}

void drawDateText(const platform::LocalTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, " %02d-%02d-%02d ", t.month, t.day, t.year % 100);
    putString(2, 1, buf, g_screen.clock_colour);
}

// The screen saver: a blank screen until a key, which is swallowed.
void runSaver() {
    SavedScreen saved = saveScreen();
    fillRect(1, 1, g_screen.screen_width(), g_screen.screen_height(), kBlankAttr);
    // Off during the wait, because getKey() itself runs idle(), which would paint the clock on the
    // blank screen and count towards another saver.
    g_screen.idle_enabled = false;
    // An extended key comes in two halves; the second call takes its scan code, which would
    // otherwise reach the interrupted input loop as a character.
    if (getKey() == 0) getKey();
    // Switched on before the restore, so that restoreScreen() also replaces the old clock held in
    // the saved cells.
    g_screen.idle_enabled = true;
    restoreScreen(saved);
}

}  // namespace

ScreenState& screen() { return g_screen; }

void resetScreenState() {
    g_screen = ScreenState{};
    g_screen.clock_colour = colour(kSlotClock);
    g_layers.clear();
    g_waiting_layer = 0;
    g_live_saves = 0;
    // Copies made earlier carry the old epoch, so their destructors leave the new count alone
    // instead of pushing it below zero.
    ++g_epoch;
    g_follow = false;
}

void setScreenSize(int columns, int rows) { video().resize(columns, rows); }

// --- drawing ---------------------------------------------------------------

void putString(int col, int row, const std::string& text, uint8_t attr) {
    VideoMemory& v = video();
    const long size = static_cast<long>(v.cells.size());
    // A linear cell index, which is what makes text run on into the next row: on 80 columns, four
    // characters from column 79 of row 1 take indexes 78 to 81, ending in column 2 of row 2.
    long index = static_cast<long>(row - 1) * v.width + (col - 1);
    // A start left of column 1 would run in from the row above; such cells
    // are outside what the caller asked for and are dropped.
    for (unsigned char ch : text) {
        if (index >= size) break;
        if (index >= 0 && col >= 1) v.cells[index] = cell(ch, attr);
        ++index;
        ++col;
    }
}

void putChar(int col, int row, uint8_t ch, uint8_t attr) {
    VideoMemory& v = video();
    if (v.contains(col, row)) v.at(col, row) = cell(ch, attr);
}

// An odd remainder goes to the right: length 11 on 80 columns gives 35, with 34 columns free
// before the text and 35 after it. Text wider than the screen can give a column below 1, whose
// cells putString() drops.
int centredColumn(int length) { return (g_screen.screen_width() - length) / 2 + 1; }

void putCentred(int row, const std::string& text, uint8_t attr) {
    putString(centredColumn(static_cast<int>(text.size())), row, text, attr);
}

void fillRectWith(int x1, int y1, int x2, int y2, uint8_t ch, uint8_t attr) {
    if (!clip(x1, y1, x2, y2)) return;
    VideoMemory& v = video();
    for (int r = y1; r <= y2; ++r)
        for (int c = x1; c <= x2; ++c) v.at(c, r) = cell(ch, attr);
}

void fillRect(int x1, int y1, int x2, int y2, uint8_t attr) { fillRectWith(x1, y1, x2, y2, kBlank, attr); }

void setAttr(int col, int row, uint8_t attr) {
    VideoMemory& v = video();
    if (!v.contains(col, row)) return;
    uint16_t& c = v.at(col, row);
    c = static_cast<uint16_t>((c & 0xFF) | (attr << 8));
}

void setAttrRect(int x1, int y1, int x2, int y2, uint8_t attr) {
    if (!clip(x1, y1, x2, y2)) return;
    for (int r = y1; r <= y2; ++r)
        for (int c = x1; c <= x2; ++c) setAttr(c, r, attr);
}

std::vector<uint8_t> readAttributes(int x1, int x2, int row) {
    std::vector<uint8_t> out;
    const VideoMemory& v = video();
    // Cells off the screen still add an entry, so entry i always belongs to column x1 + i.
    for (int c = x1; c <= x2; ++c)
        out.push_back(v.contains(c, row) ? static_cast<uint8_t>(v.at(c, row) >> 8) : kBlankAttr);
    return out;
}

uint16_t cellAt(int col, int row) {
    const VideoMemory& v = video();
    return v.contains(col, row) ? v.at(col, row) : cell(kBlank, kBlankAttr);
}

void drawWindow(int x1, int y1, int x2, int y2, uint8_t body_attr, uint8_t title_attr) {
    putChar(x1, y1, 0xDA, body_attr);
    putChar(x1, y2, 0xC0, body_attr);
    putChar(x2, y1, 0xBF, body_attr);
    putChar(x2, y2, 0xD9, body_attr);
    for (int c = x1 + 1; c < x2; ++c) {
        putChar(c, y1, 0xC4, body_attr);
        putChar(c, y2, 0xC4, body_attr);
    }
    for (int r = y1 + 1; r < y2; ++r) {
        putChar(x1, r, 0xB3, body_attr);
        putChar(x2, r, 0xB3, body_attr);
    }
    fillRect(x1 + 1, y1 + 1, x2 - 1, y2 - 1, body_attr);
    const int width = g_screen.screen_width();
    // The shadow is two columns wide and one row deep, and only recolours, so the text under it
    // stays readable. A window from (10, 5) to (30, 12) shades row 13 in columns 12 to 32, and
    // columns 31 and 32 in rows 6 to 12.
    setAttrRect(x1 + 2, y2 + 1, std::min(x2 + 2, width), y2 + 1, kShadowAttr);
    if (x2 + 1 <= width) setAttrRect(x2 + 1, y1 + 1, std::min(x2 + 2, width), y2, kShadowAttr);
}

void drawWindow(int x1, int y1, int x2, int y2, uint8_t body_attr, uint8_t title_attr,
                const std::string& title) {
    drawWindow(x1, y1, x2, y2, body_attr, title_attr);
    const std::string shown = " " + title + " ";
    const int n = static_cast<int>(shown.size());
    // Signed halving: a title wider than the window starts left of x1.
    putString(x1 + (x2 - x1 - n) / 2 + 1, y1, shown, title_attr);
}

void clearScreen() {
    VideoMemory& v = video();
    std::fill(v.cells.begin(), v.cells.end(), cell(kBlank, kBlankAttr));
    gotoXY(1, 1);
}

void scrollRectDown(int x1, int y1, int x2, int y2) {
    if (!clip(x1, y1, x2, y2)) return;
    VideoMemory& v = video();
    // Runs from the bottom up, so each row is read before it is overwritten; the other direction
    // would repeat row y1 all the way down.
    for (int r = y2; r > y1; --r)
        for (int c = x1; c <= x2; ++c) v.at(c, r) = v.at(c, r - 1);
}

void scrollRectUp(int x1, int y1, int x2, int y2) {
    if (!clip(x1, y1, x2, y2)) return;
    VideoMemory& v = video();
    // Top down for the same reason: the row below must be copied before it changes.
    for (int r = y1; r < y2; ++r)
        for (int c = x1; c <= x2; ++c) v.at(c, r) = v.at(c, r + 1);
}

// --- save and restore ------------------------------------------------------

SavedScreen::SavedScreen(SavedScreen&& other) noexcept
    : col(other.col), row(other.row), width(other.width), height(other.height),
      cells(std::move(other.cells)), valid(other.valid), layers(other.layers), epoch(other.epoch) {
    // The count stays as it is: the held copy has only changed owner, and the emptied source must
    // not be subtracted when it is destroyed.
    other.valid = false;
}

SavedScreen& SavedScreen::operator=(SavedScreen&& other) noexcept {
    if (this != &other) {
        // The copy held here until now is dropped unrestored, so it leaves the count.
        if (valid && epoch == g_epoch) --g_live_saves;
        col = other.col;
        row = other.row;
        width = other.width;
        height = other.height;
        cells = std::move(other.cells);
        valid = other.valid;
        layers = other.layers;
        epoch = other.epoch;
        other.valid = false;
    }
    return *this;
}

SavedScreen::SavedScreen(const SavedScreen& other)
    : col(other.col), row(other.row), width(other.width), height(other.height), cells(other.cells),
      valid(other.valid), layers(other.layers), epoch(other.epoch) {
    if (valid && epoch == g_epoch) ++g_live_saves;
}

SavedScreen& SavedScreen::operator=(const SavedScreen& other) {
    // The temporary adds one to the count and the move assignment drops the old copy: with two
    // live copies the count goes from 2 to 3 and back to 2.
    if (this != &other) *this = SavedScreen(other);
    return *this;
}

SavedScreen::~SavedScreen() {
    if (valid && epoch == g_epoch) --g_live_saves;
}

namespace {

// Blank model, then layers 0..count-1 draw themselves.
void redrawLayers(size_t count) {
    // Keeps a key poll inside a draw function from starting a second redraw through
    // followTerminalSize().
    g_redrawing = true;
    VideoMemory& v = video();
    std::fill(v.cells.begin(), v.cells.end(), cell(kBlank, kBlankAttr));
    // A layer that goes away while drawing ends the loop at the stack's size.
    for (size_t i = 0; i < count && i < g_layers.size(); ++i) {
        // Called through a copy, because drawing may add or remove layers and so move or destroy
        // the stored function.
        std::function<void()> draw = g_layers[i].draw;
        draw();
    }
    g_redrawing = false;
    if (g_screen.idle_enabled) redrawClock();
}

// Layers 0..count-1 own every saved copy held besides `others`.
bool layersOwnTheSaves(size_t count, int others) {
    if (count == 0 || count > g_layers.size()) return false;
    int below = 0;
    for (size_t i = 0; i < count; ++i) {
        const Layer& l = g_layers[i];
        if (l.saves - below != (l.over_saved_screen ? 1 : 0)) return false;
        below = l.saves;
    }
    return g_live_saves - others == below;
}

// Every held copy is a registered screen's own, and the top one waits.
bool screensAllowRedraw() {
    if (g_layers.empty() || g_redrawing || g_waiting_layer != g_layers.back().id) return false;
    return layersOwnTheSaves(g_layers.size(), 0);
}

}  // namespace

RedrawLayer::RedrawLayer(std::function<void()> draw, bool over_saved_screen) : id_(g_next_layer_id++) {
    // Records the count as it is now, so a screen that saves what lies below it must do so before
    // it registers.
    g_layers.push_back(Layer{id_, std::move(draw), g_live_saves, over_saved_screen});
}

RedrawLayer::~RedrawLayer() {
    for (auto it = g_layers.begin(); it != g_layers.end(); ++it)
        if (it->id == id_) {
            g_layers.erase(it);
            break;
        }
}

// The previous id is kept so that a wait nested inside another hands the role back when it ends.
RedrawLayer::WaitScope::WaitScope(uint64_t id) : previous(g_waiting_layer) { g_waiting_layer = id; }
RedrawLayer::WaitScope::~WaitScope() { g_waiting_layer = previous; }

void setFollowTerminal(bool follow) {
    g_follow = follow;
    if (!follow) return;
    const platform::VideoModeInfo t = platform::terminalVideoMode();
    // Resizes without asking the layers and draws nothing, so the picture has to be drawn after
    // this call.
    if (t.columns != g_screen.screen_width() || t.rows != g_screen.screen_height())
        setScreenSize(t.columns, t.rows);
}

bool followsTerminal() { return g_follow; }

bool followTerminalSize() {
    if (!g_follow) return false;
    const platform::VideoModeInfo t = platform::terminalVideoMode();
    if (t.columns == g_screen.screen_width() && t.rows == g_screen.screen_height()) return false;
    // Nothing is remembered on refusal: the sizes still differ, so the next poll tries again until
    // the covering box has gone.
    if (!screensAllowRedraw()) return false;
    int col = 1, row = 1;
    // Read before the resize and the redraw, both of which may move the cursor; gotoXY() then
    // clamps it to the new size.
    getCursorPosition(col, row);
    setScreenSize(t.columns, t.rows);
    redrawLayers(g_layers.size());
    gotoXY(col, row);
    return true;
}

SavedScreen saveScreen() {
    const VideoMemory& v = video();
    SavedScreen s;
    try {
        s.cells = v.cells;
    } catch (const std::bad_alloc&) {
        fatal("\nNot enough memory!\n");
    }
    s.col = v.cursor_col;
    s.row = v.cursor_row;
    s.width = v.width;
    s.height = v.height;
    // Set only once the cells are copied, together with the count, so a copy that is valid is also
    // counted.
    s.valid = true;
    s.layers = g_layers.size();
    s.epoch = g_epoch;
    ++g_live_saves;
    return s;
}

void restoreScreen(SavedScreen& saved) {
    if (!saved.valid) fatal("\nWhy did I got NULL!?!?!\n");
    VideoMemory& v = video();
    gotoXY(saved.col, saved.row);
    if (saved.width == v.width && saved.height == v.height &&
        saved.cells.size() == v.cells.size()) {
        // The cells are moved rather than copied, which is why a saved copy can be restored only
        // once.
        v.cells = std::move(saved.cells);
    } else if (layersOwnTheSaves(saved.layers, saved.epoch == g_epoch ? 1 : 0)) {
        // Taken before the model changed size: the screens that were below
        // it draw themselves again at the new size.
        redrawLayers(saved.layers);
        gotoXY(saved.col, saved.row);
    } else {
        // The screen changed size in between: copy only what both share.
        const int w = std::min(saved.width, v.width);
        const int h = std::min(saved.height, v.height);
        for (int r = 1; r <= h; ++r)
            for (int c = 1; c <= w; ++c) {
                // The index uses the width at the time of saving, since the saved rows are laid
                // out by it. Cells outside the shared part keep what is on the screen now.
                size_t i = static_cast<size_t>(r - 1) * saved.width + (c - 1);
                if (i < saved.cells.size()) v.at(c, r) = saved.cells[i];
            }
    }
    saved.cells.clear();
    saved.cells.shrink_to_fit();
    // Cleared along with the count below, so the destructor does not subtract this copy a second
    // time.
    saved.valid = false;
    if (saved.epoch == g_epoch) --g_live_saves;
    if (g_screen.idle_enabled) redrawClock();
}

// --- cursor ----------------------------------------------------------------

void gotoXY(int col, int row) {
    VideoMemory& v = video();
    // The inner max keeps the upper bound at 1 or more, as std::clamp is undefined when its bounds
    // cross.
    v.cursor_col = std::clamp(col, 1, std::max(1, v.width));
    v.cursor_row = std::clamp(row, 1, std::max(1, v.height));
}

void getCursorPosition(int& col, int& row) {
    col = video().cursor_col;
    row = video().cursor_row;
}

void hideCursor() { video().cursor_start = 0x20; }

void setCursorShape(uint8_t start, uint8_t end) {
    video().cursor_start = start;
    video().cursor_end = end;
}

void getCursorShape(uint8_t& start, uint8_t& end) {
    start = video().cursor_start;
    end = video().cursor_end;
}

// --- keyboard --------------------------------------------------------------

bool keyWaiting() {
    platform::Console& con = platform::console();
    con.present(video());
    // A resize has just redrawn the model, so it is presented again before the wait goes on.
    if (followTerminalSize()) con.present(video());
    return con.keyWaiting();
}

namespace {
platform::RawKey waitRawKey() {
    while (!keyWaiting()) idle();
    return platform::console().readKey();
}
}  // namespace

// Delivers the scan code left by the previous call, if there is one, before reading anything new.
// An Up key with character 0 and scan 0x48 thus gives 0 now and 0x48 on the next call, so a caller
// that gets 0 must call again.
int getKey() {
    g_screen.saver_countdown = g_screen.saver_seconds;
    if (g_screen.pending_scan != 0) {
        int s = g_screen.pending_scan;
        g_screen.pending_scan = 0;
        return s;
    }
    platform::RawKey k = waitRawKey();
    uint8_t ch = k.ch;
    uint8_t sc = k.scan;
    // Keyboards with a second cursor block send 0xE0 as a prefix.
    if ((ch == 0xE0 && sc == 0) || (sc == 0xE0 && ch == 0)) {
        platform::RawKey next = waitRawKey();
        // The second record may carry the code in either field: scan 0x48, or character 0x48 with
        // scan 0, both give 0x48.
        sc = next.scan != 0 ? next.scan : next.ch;
        ch = 0;
    } else if (ch == 0xE0) {
        ch = 0;
    }
    // An ordinary key's own scan code is dropped, or the next call would deliver it as another
    // key.
    if (ch != 0) sc = 0;
    g_screen.ctrl_held = platform::console().ctrlHeld();
    g_screen.pending_scan = sc;
    return ch;
}

KeyPress readKeyPress() {
    KeyPress k;
    k.ch = getKey();
    if (k.ch == 0) k.scan = getKey();
    return k;
}

void setShellHandler(std::function<void()> handler) { g_shell = std::move(handler); }

void runShell() {
    if (g_shell) g_shell();
}

// --- idle work -------------------------------------------------------------

void idle() {
    if (g_screen.idle_enabled) {
        const platform::LocalTime t = platform::console().now();
        // idle() runs many times a second, so this test makes the clock and the saver countdown
        // advance once per change of second.
        if (t.second != g_screen.last_second) {
            g_screen.last_second = t.second;
            drawClockText(t);
            if (t.hour != g_screen.last_hour) {
                g_screen.last_hour = t.hour;
                if (t.day != g_screen.last_day) {
                    drawDateText(t);
                    g_screen.last_day = t.day;
                }
            }
            --g_screen.saver_countdown;
            // Tested after the decrement: a countdown already at 0 wraps to 65535 and does not
            // start the saver. getKey() sets it back to saver_seconds on every call, also on the
            // one inside runSaver().
            if (g_screen.saver_countdown == 0) runSaver();
        }
    }
    platform::Console& con = platform::console();
    con.present(video());
    // Waits for at most a short slice, so that the loop in waitRawKey() does not spin and the
    // clock still keeps time.
    con.waitForInput(kIdleSliceMs);
}

void redrawClock() {
    const platform::LocalTime t = platform::console().now();
    drawClockText(t);
    drawDateText(t);
}

void detectMultitasker() { g_screen.multitasker = 0; }

}  // namespace quillon::ui
