/*
 * Turns the colour file's text into a full table of screen attributes and installs it only when
 * every slot was filled. At start-up loadColours finds the file, loadColourFile parses it into a
 * local table, and only a complete table reaches the ui module. Any other outcome shows a box in
 * fixed attributes, waits for a key and ends the program.
 */
#include "frame/colour_file.h"

#include <cerrno>
#include <cstdlib>

#include "frame/text_file_lines.h"
#include "platform/console.h"
#include "platform/data_files.h"
#include "platform/dos_files.h"
#include "ui/dialogs.h"
#include "ui/screen.h"

namespace quillon::frame {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// One number in "%i" notation at the start of s; advances s past it.
std::optional<long long> takeNumber(std::string_view& s) {
    // strtoll needs a terminated string, which a view does not promise, so up to 64 characters are
    // copied.
    std::string digits(s.substr(0, 64));
    const char* begin = digits.c_str();
    char* end = nullptr;
    errno = 0;
    // Base 0 lets the prefix choose the notation: "12" is 12, "0x1F" is 31 and "010" is 8.
    long long value = std::strtoll(begin, &end, 0);
    // No digits were found, as with a lone "+", and s is left unmoved.
    if (end == begin) return std::nullopt;
    s.remove_prefix(static_cast<size_t>(end - begin));
    return value;
}

void skipBlanks(std::string_view& s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
}

// Colour boxes come before any slot exists: fixed red attributes.
constexpr uint8_t kFatalBody = 0x4C;
constexpr uint8_t kFatalText = 0x4F;

void fatalBox(int x1, int x2, const std::string& message) {
    ui::ScreenGuard guard;
    ui::drawWindow(x1, 10, x2, 14, kFatalBody, kFatalText);
    // Centres the text in 1-based columns: 48 characters on an 80-column screen start at (80 - 48)
    // / 2 + 1 = 17.
    int col = (ui::screen().screen_width() - static_cast<int>(message.size())) / 2 + 1;
    ui::putString(col, 12, message, kFatalText);
    ui::waitAnyKey();
}

}  // namespace

std::optional<uint8_t> parseColourLine(std::string_view line) {
    skipBlanks(line);
    if (line.empty() || line.front() == ';') return std::nullopt;
    // strtoll would skip other white space and a sign's blanks on its own;
    // the number has to start right here.
    if (line.front() != '+' && line.front() != '-' && (line.front() < '0' || line.front() > '9'))
        return std::nullopt;
    std::optional<long long> fg = takeNumber(line);
    // The first number has to end at a blank, so "7,1" fills no slot. Text after the second number
    // is not looked at.
    if (!fg || line.empty() || !isBlank(line.front())) return std::nullopt;
    skipBlanks(line);
    if (line.empty() || (line.front() != '+' && line.front() != '-' &&
                         (line.front() < '0' || line.front() > '9')))
        return std::nullopt;
    std::optional<long long> bg = takeNumber(line);
    if (!bg) return std::nullopt;
    // For "7 1" this gives 1 * 16 + 7 = 23 (0x17). Unsigned arithmetic makes negative or huge
    // numbers wrap instead of overflowing, so "-1 0" gives 255.
    unsigned long long attr = static_cast<unsigned long long>(*bg) * 16u + static_cast<unsigned long long>(*fg);
    return static_cast<uint8_t>(attr & 0xFF);
}

size_t parseColourText(std::string_view bytes, ColourTable& slots) {
    size_t filled = 0;
    for (const std::string& line : textFileLines(bytes)) {
        std::optional<uint8_t> attr = parseColourLine(line);
        if (!attr) continue;
        slots[filled++] = *attr;
        // Stops before an index past the table could be written; further lines are ignored.
        if (filled == slots.size()) break;
    }
    return filled;
}

ColourLoad loadColourFile(const std::string& path) {
    if (path.empty()) return ColourLoad::Missing;
    std::optional<std::string> bytes = platform::readWholeFile(path);
    if (!bytes) return ColourLoad::Missing;
    // Parsing into a local table keeps a short file from changing the colours in use.
    ColourTable slots{};
    if (parseColourText(*bytes, slots) < slots.size()) return ColourLoad::Short;
    ui::setColourSlots(slots);
    return ColourLoad::Loaded;
}

// Returning means that the colours are loaded; both failure cases leave the switch and reach
// exitProgram.
void loadColours() {
    switch (loadColourFile(platform::findDataFile("COLORS.CFG"))) {
        case ColourLoad::Loaded:
            return;
        case ColourLoad::Missing:
            showColourMissingBox();
            break;
        case ColourLoad::Short:
            showColourShortBox();
            break;
    }
    platform::exitProgram(1);
}

void showColourMissingBox() {
    int half = ui::screen().screen_width() / 2;
    fatalBox(half - 25, half + 26, "Color configuration file \"COLORS.CFG\" not found!");
}

void showColourShortBox() {
    int half = ui::screen().screen_width() / 2;
    fatalBox(half - 27, half + 27, "Corrupted color configuration file (lines missing)!");
}

uint8_t colourSlot(int n) { return ui::colour(n); }

}  // namespace quillon::frame
