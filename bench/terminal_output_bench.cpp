// Bytes the terminal console sends: one highlight-bar move on a menu-like
// screen (a 20-cell attribute change in two rows) against a full repaint.
// Runs the real console on a pseudo-terminal; run by hand.

#include <cstdio>
#include <string>

#include "platform/pty_pair.h"
#include "platform/terminal_console.h"

using namespace quillon::platform;

namespace {

// Rows and columns count from 1. A cell has the attribute in its high byte and the character in
// its low byte, so 0x17B1 is character B1 with attribute 17.
void drawMenuScreen(VideoMemory& v) {
    v.resize(80, 25);
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col) v.at(col, row) = 0x17B1;  // desktop pattern
    for (int col = 1; col <= 80; ++col) v.at(col, 1) = 0x3020;        // top line
    const char* title = " Quillon/DOS v0.60b ";
    for (int i = 0; title[i]; ++i) v.at(2 + i, 1) = static_cast<uint16_t>(0x3000 | static_cast<uint8_t>(title[i]));
    // A framed window with eight entries.
    for (int row = 6; row <= 16; ++row)
        for (int col = 30; col <= 51; ++col) {
            // The order of these tests matters: a corner also matches the edge tests, so the
            // corner characters have to be set last.
            uint8_t ch = ' ';
            if (row == 6 || row == 16) ch = 0xC4;
            if (col == 30 || col == 51) ch = 0xB3;
            if (row == 6 && col == 30) ch = 0xDA;
            if (row == 6 && col == 51) ch = 0xBF;
            if (row == 16 && col == 30) ch = 0xC0;
            if (row == 16 && col == 51) ch = 0xD9;
            v.at(col, row) = static_cast<uint16_t>(0x1F00 | ch);
        }
    // The entries fill rows 7 to 14 and are cut at 20 characters, the same columns 31 to 50 that
    // setBar recolours.
    for (int e = 0; e < 8; ++e) {
        std::string text = "Menu entry number " + std::to_string(e + 1);
        for (size_t i = 0; i < text.size() && i < 20; ++i)
            v.at(31 + static_cast<int>(i), 7 + e) = static_cast<uint16_t>(0x1E00 | static_cast<uint8_t>(text[i]));
    }
    v.cursor_start = 0x20;
}

// Replaces the attribute and keeps the character: 0x1E4D with attribute 0x70 becomes 0x704D.
void setBar(VideoMemory& v, int row, uint8_t attr) {
    for (int col = 31; col <= 50; ++col)
        v.at(col, row) = static_cast<uint16_t>(attr << 8 | (v.at(col, row) & 0xFF));
}

}  // namespace

int main() {
    PtyPair pty(80, 25);
    if (!pty.ok()) {
        std::fprintf(stderr, "openpty failed\n");
        return 1;
    }
    TerminalConsole::Options o;
    o.in_fd = o.out_fd = pty.slave();
    o.term = "xterm-256color";
    o.install_handlers = false;
    std::string error;
    auto console = TerminalConsole::open(o, &error);
    if (!console) {
        std::fprintf(stderr, "cannot open the console: %s\n", error.c_str());
        return 1;
    }
    // Drops what opening the console sent, so that the first presentation is counted alone.
    pty.take();

    VideoMemory v;
    drawMenuScreen(v);
    setBar(v, 7, 0x70);
    console->present(v);
    size_t first = pty.take().size();

    const int moves = 50;
    size_t move_bytes = 0, max_move = 0;
    int row = 7;
    for (int i = 0; i < moves; ++i) {
        // The bar wraps from row 14 to row 7, so 6 of the 50 moves change two rows that are far
        // apart.
        int next = row == 14 ? 7 : row + 1;
        // Gives the old row back the attribute drawMenuScreen used for the entries; without it the
        // bar would leave a trail.
        setBar(v, row, 0x1E);
        setBar(v, next, 0x70);
        row = next;
        console->present(v);
        size_t n = pty.take(15).size();
        move_bytes += n;
        if (n > max_move) max_move = n;
    }

    console->suspend();
    // The output of suspend is discarded, but nothing is taken between resume and present, so the
    // repaint figure includes what resume sends.
    pty.take();
    console->resume();
    console->present(v);
    size_t repaint = pty.take().size();

    std::printf("terminal output (xterm-256color, 80x25)\n");
    std::printf("  first presentation        %6zu bytes\n", first);
    std::printf("  highlight-bar move (avg)  %6zu bytes  (max %zu, %d moves)\n", move_bytes / moves, max_move,
                moves);
    std::printf("  full repaint after resume %6zu bytes\n", repaint);
    // The largest move is judged, not the average, so a single costly move is enough to miss the
    // target.
    std::printf("  target: under 1024 bytes per move: %s\n", max_move < 1024 ? "met" : "NOT met");
    return 0;
}
