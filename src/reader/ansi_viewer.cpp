/*
 * Turns a stream of bytes into screen cells. view() resets g_ansi and saves the screen, then
 * showFile() passes the file byte by byte to ansiPutByte(), which handles a control code, extends
 * an escape sequence or draws a character. Sequence bytes gather in g_ansi.seq until a final byte
 * makes finishSequence() act on them. All steps share the one g_ansi, so two texts cannot be fed
 * alternately, and resetAnsiState() has to come before the first byte to fit the limits to the
 * screen. A false from pagePrompt() travels back through drawCharacter() and ansiPutByte() and
 * ends the file.
 */
#include "reader/ansi_viewer.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/console.h"
#include "platform/dos_files.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::reader {

namespace {

constexpr uint8_t kPromptRowAttr = 0x10;
constexpr uint8_t kPromptTextAttr = 0x1F;
constexpr uint8_t kEscape = 27;
constexpr size_t kBlockSize = 512;

AnsiState g_ansi;

int screenWidth() { return platform::video().width; }
int screenHeight() { return platform::video().height; }

int clampInt(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }

// Blanks the bottom row and shows a prompt text centred on it.
void showPrompt(int text) {
    const int h = screenHeight();
    ui::fillRect(1, h, screenWidth(), h, kPromptRowAttr);
    ui::putCentred(h, ui::lang(text), kPromptTextAttr);
}

// A line feed: the next row, or the screen (columns 1..limit) scrolls up
// at the last row.
void lineFeed() {
    // The feed only marks line_pending; drawCharacter() decides about the prompt when something is
    // really to be drawn. A text that ends in a line feed therefore reaches the end prompt without
    // a page prompt just before it.
    AnsiState& s = g_ansi;
    const int h = screenHeight();
    if (s.row < h) {
        ++s.row;
    } else {
        ui::scrollRectUp(1, 1, s.limit, h);
        ui::fillRect(1, h, s.limit, h, s.attr);
    }
    s.line_pending = true;
}

// The page prompt; false when the user stopped with Escape.
bool pagePrompt() {
    AnsiState& s = g_ansi;
    const int w = screenWidth();
    const int h = screenHeight();
    showPrompt(kLangAnsiPagePrompt);
    const ui::KeyPress k = ui::readKeyPress();
    if (k.ch == kEscape) return false;
    // The prompt covered the whole row, so the text columns get the current attribute back and the
    // columns right of the limit the blank one. The counter restarts at 1 because the line about
    // to be drawn is the first of the new page.
    ui::fillRect(1, h, s.limit, h, s.attr);
    if (w > s.limit) ui::fillRect(s.limit + 1, h, w, h, ui::kBlankAttr);
    s.page_lines = 1;
    return true;
}

bool drawCharacter(uint8_t ch) {
    AnsiState& s = g_ansi;
    const int h = screenHeight();
    if (s.line_pending) {
        s.line_pending = false;
        if (s.row >= h) {
            // With 25 rows the counter starts at 24, so the first character after a feed onto row
            // 25 prompts at once, with 24 lines above it. After that prompt it runs from 1 to 24,
            // which gives 24 new lines before the next one.
            if (s.page_lines < h - 1) {
                ++s.page_lines;
            } else if (!pagePrompt()) {
                return false;
            }
        }
    }
    ui::putChar(s.col, s.row, ch, s.attr);
    // With wrap off the cursor stays in the last column and later characters overwrite each other
    // there. With wrap on the feed happens as soon as that column is filled, not when the next
    // character comes.
    if (s.col < s.limit) {
        ++s.col;
    } else if (s.wrap) {
        s.col = 1;
        lineFeed();
    }
    return true;
}

// The parameters between "[" and the final byte: pieces separated by ";",
// each a decimal number after an optional leading "=" or "?"; pieces that
// are not numbers are left out. Values saturate at the 16-bit maximum.
std::vector<int> parseParameters(const AnsiState& s) {
    // For "[1;;31" the pieces are "1", an empty one and "31", and the result is {1, 31}.
    std::vector<int> params;
    int i = 1;  // seq[0] is the "["
    while (i <= s.seq_len) {
        int end = i;
        while (end < s.seq_len && s.seq[end] != ';') ++end;
        int p = i;
        if (p < end && (s.seq[p] == '=' || s.seq[p] == '?')) ++p;
        if (p < end && s.seq[p] >= '0' && s.seq[p] <= '9') {
            int value = 0;
            while (p < end && s.seq[p] >= '0' && s.seq[p] <= '9') {
                // The cap is applied after every digit, so the product never exceeds 327679 and
                // cannot overflow an int, however many digits come. It also keeps the row and
                // column sums in finishSequence() small.
                value = std::min(value * 10 + (s.seq[p] - '0'), 32767);
                ++p;
            }
            if (params.size() < static_cast<size_t>(ANSI_PARAMETER_LIMIT)) params.push_back(value);
        }
        i = end + 1;
    }
    return params;
}

// The numbers act from left to right on one attribute byte, so their order matters. From
// "0;1;33;44" the attribute becomes 0x07, 0x0F, 0x0E and finally 0x1E. Numbers without a branch
// here change nothing.
void setGraphicRendition(const std::vector<int>& params) {
    AnsiState& s = g_ansi;
    // No parameter at all means 0, as on every ANSI terminal.
    if (params.empty()) s.attr = 7;
    for (int p : params) {
        if (p == 0) {
            s.attr = 7;
        } else if (p == 1) {
            s.attr |= 0x08;
        } else if (p == 5) {
            s.attr |= 0x80;
        } else if (p == 7) {
            s.attr = 0x70;
        } else if (p == 8) {
            s.attr = 0;
        } else if (p >= 30 && p <= 37) {
            s.attr = static_cast<uint8_t>((s.attr & ~0x07) | ansiToPcColour(p - 30));
        } else if (p >= 40 && p <= 47) {
            s.attr = static_cast<uint8_t>((s.attr & ~0x70) | (ansiToPcColour(p - 40) << 4));
        }
    }
}

void finishSequence(uint8_t final_byte) {
    AnsiState& s = g_ansi;
    s.in_sequence = false;
    if (s.seq_overflow) return;  // cut parameters would act wrongly
    const std::vector<int> params = parseParameters(s);
    // A movement without a parameter goes one step.
    const int n = params.empty() ? 1 : params[0];
    const int h = screenHeight();
    const int w = screenWidth();
    // parseParameters() skips a leading "?" or "=", so "[?7h", "[=7h" and "[7h" all switch the
    // wrap.
    const bool only7 = params.size() == 1 && params[0] == 7;
    switch (final_byte) {
        case 'A':
            s.row = static_cast<uint16_t>(clampInt(s.row - n, 1, h));
            break;
        case 'B':
            // On the last row a cursor down does nothing and, unlike a line feed, never scrolls.
            // Elsewhere it sets line_pending, so a text that moves to the bottom this way is paged
            // too.
            if (s.row < h) {
                s.row = static_cast<uint16_t>(clampInt(s.row + n, 1, h));
                s.line_pending = true;
            }
            break;
        case 'C':
            s.col = static_cast<uint16_t>(clampInt(s.col + n, 1, s.limit));
            break;
        case 'D':
            s.col = static_cast<uint16_t>(clampInt(s.col - n, 1, s.limit));
            break;
        case 'H':
        case 'f': {
            int row = params.empty() ? 1 : params[0];
            int col = params.size() >= 2 ? params[1] : 1;
            s.col = static_cast<uint16_t>(clampInt(col, 1, s.limit));
            s.row = static_cast<uint16_t>(clampInt(row, 1, h));
            break;
        }
        case 'J':
            if (params.size() == 1 && params[0] == 2) {
                ui::fillRect(1, 1, w, h, ui::kBlankAttr);
                s.col = 1;
                s.row = 1;
            }
            break;
        case 'K':
            if (s.col < s.limit) ui::fillRect(s.col, s.row, s.limit, s.row, s.attr);
            break;
        case 'h':
            if (only7) s.wrap = true;
            break;
        case 'l':
            if (only7) s.wrap = false;
            break;
        case 'm':
            setGraphicRendition(params);
            break;
        case 's':
            s.saved_col = s.col;
            s.saved_row = s.row;
            break;
        case 'u':
            // The screen cannot have changed size meanwhile, but the saved
            // place is kept inside it all the same.
            s.col = static_cast<uint16_t>(clampInt(s.saved_col, 1, s.limit));
            s.row = static_cast<uint16_t>(clampInt(s.saved_row, 1, h));
            break;
        default:
            break;
    }
}

bool collectible(uint8_t b) { return (b >= '0' && b <= '9') || b == ';' || b == '=' || b == '?'; }

// The "[" takes seq[0], which is why parseParameters() starts at index 1. The first byte after it
// that is not collectible is the final byte and is consumed even when finishSequence() has no case
// for it.
void sequenceByte(uint8_t b) {
    AnsiState& s = g_ansi;
    if (s.seq_len == 0) {
        if (b != '[') {
            s.in_sequence = false;  // not a control sequence: swallowed
            return;
        }
        s.seq[s.seq_len++] = b;
        return;
    }
    if (collectible(b)) {
        if (s.seq_len < ANSI_SEQUENCE_LIMIT) {
            s.seq[s.seq_len++] = b;
        } else {
            // Collecting goes on after the overflow so that the rest of the sequence is swallowed
            // up to its final byte instead of being drawn as text.
            s.seq_overflow = true;
        }
        return;
    }
    finishSequence(b);
}

}  // namespace

AnsiState& ansiState() { return g_ansi; }

uint8_t ansiToPcColour(int ansi) {
    // The two numberings have the red and blue bits swapped: 1 becomes 4, 3 becomes 6, while 2 and
    // 5 stay. The mask keeps the index inside the table.
    static constexpr uint8_t kTable[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return kTable[ansi & 7];
}

void resetAnsiState(bool message_text) {
    g_ansi = AnsiState{};
    g_ansi.message_text = message_text;
    g_ansi.limit = static_cast<uint16_t>(std::min(ANSI_COLUMN_LIMIT, std::max(1, screenWidth())));
    g_ansi.page_lines = static_cast<uint16_t>(std::max(0, screenHeight() - 1));
}

bool ansiPutByte(uint8_t byte) {
    AnsiState& s = g_ansi;
    if (s.in_sequence) {
        sequenceByte(byte);
        return true;
    }
    // The flag is taken and cleared before the switch, so it only affects the byte directly after
    // the carriage return. In a message text CR LF feeds one line, while CR LF LF feeds two.
    const bool after_cr = s.after_cr;
    s.after_cr = false;
    switch (byte) {
        case 8:
            // A backspace moves the cursor without erasing and stops at column 1.
            if (s.col > 1) --s.col;
            return true;
        case 10:
            if (!after_cr) lineFeed();
            return true;
        case 13:
            s.col = 1;
            if (s.message_text) {
                lineFeed();
                s.after_cr = true;
            }
            return true;
        case kEscape:
            s.in_sequence = true;
            s.seq_len = 0;
            s.seq_overflow = false;
            return true;
        default:
            return drawCharacter(byte);
    }
}

namespace {

// Feeds the file through the viewer; false when the user stopped it.
bool showFile(std::FILE* file) {
    std::vector<uint8_t> block(kBlockSize);
    for (;;) {
        const size_t got = std::fread(block.data(), 1, block.size(), file);
        for (size_t i = 0; i < got; ++i)
            if (!ansiPutByte(block[i])) return false;
        // A short block means the end of the file or a read error, and both count as the end. A
        // file of exactly 512 bytes ends on a second, empty read.
        if (got < block.size()) return true;
    }
}

void view(const std::string& path, bool message_text) {
    // A directory opens for reading on this host but is not a text to show.
    if (!platform::fileExists(path)) return;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(platform::openFile(path, "rb"),
                                                          &std::fclose);
    if (!file) return;
    resetAnsiState(message_text);
    ui::SavedScreen saved = ui::saveScreen();
    {
        // The viewer owns the whole screen, row 1 too: no clock over it.
        // The clock comes back with the restored screen.
        ui::IdleWorkOff no_clock;
        ui::clearScreen();
        if (showFile(file.get())) {
            // Closed here so the file is not held open while the end prompt waits for a key. After
            // Escape this branch is skipped and the reset() below closes it.
            file.reset();
            showPrompt(kLangAnsiEnd);
            ui::readKeyPress();
        }
    }
    file.reset();
    ui::restoreScreen(saved);
}

}  // namespace

void viewAnsiFile(const std::string& path) { view(path, false); }

void viewAnsiMessage(const std::string& path) { view(path, true); }

}  // namespace quillon::reader
