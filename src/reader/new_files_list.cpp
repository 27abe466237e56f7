/*
 * Shows a list file as a full-screen, scrollable text. LineIndexer turns the file's bytes into a
 * table of line offsets and lengths; blocks may end anywhere, but finish() has to follow the last
 * one, as it stores a last line that has no line end. Viewer owns that table and an open file, and
 * at each redraw reads again just the lines on screen. Coloured lists go through paintAnsiLine,
 * whose returned attribute starts the next row; plain ones can be shifted sideways instead.
 * showNewFiles runs these steps in order.
 */
#include "reader/new_files_list.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "platform/dos_files.h"
#include "reader/file_requests.h"
#include "ui/colour_slots.h"
#include "ui/dialogs.h"
#include "ui/language_strings.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::reader {

namespace {

constexpr uint8_t kBarAttr = 0x1F;
constexpr uint8_t kBarTextAttr = 0x17;
constexpr uint8_t kTextAttr = 0x07;
constexpr char kEscape = 27;
constexpr int kAnsiParameterLimit = 50;
// PC colour of ANSI colour number k.
constexpr uint8_t kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Builds the line index from the file's bytes, block by block.
class LineIndexer {
public:
    explicit LineIndexer(NewFilesIndex& out) : out_(out) {}

    // False once the index is full (the rest of the file is not listed).
    bool feed(std::string_view block) {
        for (char c : block) {
            if (full_) return false;
            take(c);
        }
        // Tested again here because the block's last byte may have filled the index.
        return !full_;
    }

    // Stores a last line without a line end, then drops empty lines from the back. Both vectors
    // are popped together, since entry i of one belongs to entry i of the other.
    void finish() {
        if (n_ > 0) emit(trimmed(n_));
        while (!out_.lengths.empty() && out_.lengths.back() == 0) {
            out_.lengths.pop_back();
            out_.offsets.pop_back();
        }
    }

private:
    void take(char c) {
        // The flag is a member so that a CR ending one block and the LF opening the next still
        // count as one line end. The line was stored at the CR; here just the start moves past the
        // LF.
        if (after_cr_ && c == '\n') {
            after_cr_ = false;
            start_ = ++pos_;
            return;
        }
        after_cr_ = false;
        if (c == '\r' || c == '\n') {
            emit(trimmed(n_));
            n_ = 0;
            start_ = ++pos_;
            after_cr_ = c == '\r';
            return;
        }
        // Line ends are handled above, so a line of exactly 255 bytes followed by CR is stored
        // whole and not broken.
        if (n_ == NEW_FILES_LINE_LIMIT) {
            if (c == ' ') {
                // Broken at the blank itself, which is dropped.
                emit(trimmed(n_));
                n_ = 0;
                start_ = ++pos_;
                return;
            }
            // Leaves fewer than 255 bytes in the buffer, which keeps the store below inside line_.
            breakLine();
        }
        line_[n_++] = c;
        ++pos_;
        if (pos_ > std::numeric_limits<uint32_t>::max()) full_ = true;
    }

    // The line holds 255 characters and one more that is no blank comes:
    // broken after the last blank (dropped), else cut.
    void breakLine() {
        int blank = n_ - 1;
        while (blank >= 0 && line_[blank] != ' ') --blank;
        if (blank < 0) {
            emit(trimmed(n_));
            n_ = 0;
            start_ = pos_;
            return;
        }
        emit(trimmed(blank));
        // The tail after the blank becomes the start of the next line. With 255 bytes and the last
        // blank at index 250, bytes 251 to 254 move to the front, n_ becomes 4 and start_ advances
        // by 251.
        std::copy(line_ + blank + 1, line_ + n_, line_);
        n_ -= blank + 1;
        start_ += static_cast<uint64_t>(blank) + 1;
    }

    int trimmed(int length) const {
        while (length > 0 && (line_[length - 1] == ' ' || line_[length - 1] == '\0')) --length;
        return length;
    }

    // Length is at most 255 and so fits the byte it is stored in. At the limit the line is dropped
    // and full_ makes feed() stop.
    void emit(int length) {
        if (out_.count() >= NEW_FILES_INDEX_LIMIT) {
            full_ = true;
            return;
        }
        out_.offsets.push_back(static_cast<uint32_t>(start_));
        out_.lengths.push_back(static_cast<uint8_t>(length));
    }

    NewFilesIndex& out_;
    uint64_t pos_ = 0;    // file offset of the next byte
    uint64_t start_ = 0;  // file offset of the current line
    char line_[NEW_FILES_LINE_LIMIT]{};
    int n_ = 0;  // bytes of the current line
    bool after_cr_ = false;
    bool full_ = false;
};

void noListBox() {
    const std::string& text = ui::lang(kLangNoNewFilesList);
    const int half = ui::screen().screen_width() / 2;
    const int len = static_cast<int>(text.size());
    ui::ScreenGuard guard;
    // The box follows the text's length: 20 characters on an 80-column screen give columns 28 to
    // 52, which leaves a margin on both sides.
    ui::drawWindow(half - len / 2 - 2, 7, half + len / 2 + 2, 11, ui::colour(kSlotQuestionBody),
                   ui::colour(kSlotQuestionTitle));
    ui::putCentred(9, text, ui::colour(kSlotQuestionStress));
    ui::pauseSeconds(2);
}

std::string numberText(const char* format, int value) {
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The viewer's state and drawing.
class Viewer {
public:
    // The file must be open already and be the one that was indexed, because line() seeks in it by
    // the stored offsets.
    Viewer(std::string path, NewFilesIndex index, platform::DosFile file, bool coloured)
        : path_(std::move(path)), index_(std::move(index)), file_(std::move(file)), coloured_(coloured) {}

    void run() {
        ui::clearScreen();
        const int width = ui::screen().screen_width();
        ui::fillRect(1, 1, width, 1, kBarAttr);
        ui::putString(1, 1, path_.substr(0, static_cast<size_t>(width)), kBarAttr);
        // The top bar and the fixed parts of the bottom bar are drawn once; redraw() touches just
        // the two numbers and the text rows between the bars.
        drawBottomBar();
        redraw();
        for (;;) {
            const ui::KeyPress k = ui::readKeyPress();
            if (!k.extended()) {
                if (k.ch == kEscape) return;
                continue;
            }
            if (!key(k.scan)) continue;
            redraw();
        }
    }

private:
    int rows() const { return ui::screen().screen_height(); }
    int count() const { return static_cast<int>(index_.count()); }
    bool exists(int line) const { return line >= 1 && line <= count(); }

    // True when the key moved the view.
    bool key(int scan) {
        // Text fills rows() - 2 rows, so a page is one line less and one line stays visible as
        // overlap: 25 rows show 23 lines and page by 22.
        const int page = rows() - 3;
        const int width = ui::screen().screen_width();
        switch (scan) {
            case ui::scan::kUp:
                if (top_ <= 1) return false;
                --top_;
                return true;
            case ui::scan::kDown:
                if (top_ >= count()) return false;
                ++top_;
                return true;
            case ui::scan::kPgUp:
                if (top_ <= 1) return false;
                top_ = std::max(1, top_ - page);
                return true;
            case ui::scan::kPgDn:
                if (!exists(top_ + page)) return false;
                top_ += page;
                return true;
            case ui::scan::kHome:
                if (top_ <= 1) return false;
                top_ = 1;
                return true;
            case ui::scan::kEnd:
                if (!exists(top_ + page)) return false;
                // Puts the last line on the last text row: 100 lines on a 25-row screen give top_
                // = 78, showing 78 to 100.
                top_ = std::max(1, count() - (rows() - 2) + 1);
                return true;
            case ui::scan::kLeft:
                if (coloured_ || offset_ <= 0) return false;
                offset_ -= 8;
                return true;
            case ui::scan::kRight:
                // At 80 columns the shift grows from 168 to 176 and then stops, which brings
                // column 255 into view.
                if (coloured_ || offset_ >= NEW_FILES_LINE_LIMIT - width) return false;
                offset_ += 8;
                return true;
            case kAltR:
                editFileRequests();
                return false;
            case ui::scan::kAltJ:
                ui::runShell();
                return false;
            default:
                return false;
        }
    }

    // Takes a 1-based line number that must exist. A failed seek gives an empty line, and a short
    // read shortens the text to the bytes really read.
    std::string line(int n) {
        const size_t i = static_cast<size_t>(n - 1);
        std::string text(index_.lengths[i], '\0');
        if (!file_.seek(index_.offsets[i])) return {};
        text.resize(file_.read(text.data(), text.size()));
        return text;
    }

    void drawBottomBar() {
        const int width = ui::screen().screen_width();
        const int row = rows();
        ui::fillRect(1, row, width, row, kBarAttr);
        ui::putString(1, row, "Row:       Col:", kBarTextAttr);
        ui::putString(width - 22, row, "<     > Request files", kBarTextAttr);
        ui::putString(width - 21, row, "Alt-R", kBarAttr);
    }

    void redraw() {
        const int width = ui::screen().screen_width();
        const int row = rows();
        ui::putString(6, row, numberText("%4i", top_), kBarAttr);
        ui::putString(17, row, numberText("%3i", offset_ + 1), kBarAttr);
        // Cleared first, since lines may be shorter than the ones they replace and rows past the
        // end of the list must be blank.
        ui::fillRect(1, 2, width, row - 1, kTextAttr);
        uint8_t attr = kTextAttr;
        for (int r = 2, n = top_; r <= row - 1 && exists(n); ++r, ++n) {
            const std::string text = line(n);
            if (coloured_)
                attr = paintAnsiLine(r, text, attr);
            else if (static_cast<int>(text.size()) > offset_)
                ui::putString(1, r, text.substr(static_cast<size_t>(offset_), static_cast<size_t>(width)), kTextAttr);
        }
    }

    static constexpr int kAltR = 0x13;

    std::string path_;
    NewFilesIndex index_;
    platform::DosFile file_;
    bool coloured_;
    int top_ = 1;
    int offset_ = 0;
};

}  // namespace

// The result of feed() is not needed: a full index still goes through finish() to lose its empty
// last lines.
NewFilesIndex indexNewFilesText(std::string_view text) {
    NewFilesIndex index;
    LineIndexer indexer(index);
    indexer.feed(text);
    indexer.finish();
    return index;
}

// An old index is emptied before the open, so a failure leaves no stale lines. An empty file
// counts as success with no lines.
bool indexNewFilesList(const std::string& path, NewFilesIndex& index) {
    index = NewFilesIndex{};
    platform::DosFile file;
    if (!file.open(path, platform::OpenMode::Read)) return false;
    LineIndexer indexer(index);
    char block[NEW_FILES_BLOCK];
    for (;;) {
        const size_t got = file.read(block, sizeof block);
        if (got == 0 || !indexer.feed(std::string_view(block, got))) break;
    }
    indexer.finish();
    return true;
}

uint8_t paintAnsiLine(int row, std::string_view line, uint8_t attr) {
    const int width = ui::screen().screen_width();
    int col = 1;
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i++];
        if (c != kEscape) {
            if (col <= width) ui::putChar(col, row, static_cast<uint8_t>(c), attr);
            // Counts on past the right edge without drawing, so that later colour sequences still
            // reach the returned attribute.
            ++col;
            continue;
        }
        if (i >= line.size() || line[i] != '[') continue;  // a lone escape is dropped
        ++i;
        if (i < line.size() && (line[i] == '=' || line[i] == '?')) ++i;
        int params[kAnsiParameterLimit];
        int count = 0;
        long value = 0;
        bool digits = false;
        // Stays 0 when the line ends inside a sequence, which then has no effect.
        char final = 0;
        while (i < line.size()) {
            const char p = line[i++];
            if (p >= '0' && p <= '9') {
                // Capped so that a long run of digits cannot overflow.
                value = std::min<long>(value * 10 + (p - '0'), std::numeric_limits<short>::max());
                digits = true;
            } else if (p == ';' || p == '?' || p == '=') {
                // An empty parameter before a semicolon counts as 0; parameters beyond the array's
                // size are dropped.
                if (p == ';' && count < kAnsiParameterLimit) params[count++] = static_cast<int>(value);
                value = 0;
                digits = false;
            } else {
                final = p;
                break;
            }
        }
        if (digits && count < kAnsiParameterLimit) params[count++] = static_cast<int>(value);
        if (final == 'C') {
            const int step = count > 0 && params[0] > 0 ? params[0] : 1;
            // Without the test, a column already past the edge would be pulled back and the last
            // column overwritten.
            if (col < width) col = std::min(col + step, width);
        } else if (final == 'm') {
            if (count == 0) params[count++] = 0;
            // Parameters apply from left to right. From attribute 7, "1;33" first sets the bright
            // bit (0x0F), then swaps the low three bits for 6, giving 0x0E; a following 44 makes
            // it 0x1E.
            for (int k = 0; k < count; ++k) {
                const int p = params[k];
                if (p == 0) attr = 7;
                else if (p == 1) attr |= 0x08;
                else if (p == 5) attr |= 0x80;
                else if (p == 7) attr = 0x70;
                else if (p == 8) attr = 0;
                else if (p >= 30 && p <= 37) attr = static_cast<uint8_t>((attr & 0xF8) | kAnsiColour[p - 30]);
                else if (p >= 40 && p <= 47) attr = static_cast<uint8_t>((attr & 0x8F) | (kAnsiColour[p - 40] << 4));
            }
        }
    }
    return attr;
}

void showNewFiles() {
    msgbase::MailPacket* packet = msgbase::openedPacket();
    if (!packet) return;
    const std::string path = packet->newFilesListPath();
    NewFilesIndex index;
    platform::DosFile file;
    // Indexing uses a file object of its own, so the list is opened a second time for the viewer
    // to read from.
    if (path.empty() || !indexNewFilesList(path, index) || !file.open(path, platform::OpenMode::Read)) {
        noListBox();
        editFileRequests();
        return;
    }
    ui::ScreenGuard guard;
    ui::IdleWorkOff no_clock;
    Viewer viewer(path, std::move(index), std::move(file), packet->info.colour_new_files != 0);
    viewer.run();
}

}  // namespace quillon::reader
