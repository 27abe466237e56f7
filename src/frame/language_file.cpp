/*
 * Turns the bytes of the language file into the program's strings and its month table.
 * loadLanguageFile() reads the file, has parseLanguageText() collect the strings, takes the month
 * names out with splitMonthNames() and then passes the strings to the ui layer; loadLanguage()
 * wraps this for start-up and ends the program on failure. The months are kept here in g_months,
 * while the strings are looked up through ui::lang(). Nothing is stored before the string count
 * has been checked.
 */
#include "frame/language_file.h"

#include "frame/text_file_lines.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/data_files.h"
#include "platform/dos_files.h"
#include "ui/dialogs.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::frame {

namespace {

// January is entry 0. The entries are empty until a load succeeds.
std::array<std::string, 12> g_months;
// monthAbbreviation() returns a reference, so its empty answer needs an object that outlives the
// call.
const std::string kEmpty;

bool hasHighBytes(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

void fatalBox(int x1, int x2, const std::string& message) {
    ui::ScreenGuard guard;
    ui::drawWindow(x1, 10, x2, 14, ui::colour(kSlotDialogBody), ui::colour(kSlotDialogTitle));
    // Centres by byte count, one byte being one screen cell: 39 characters on an 80-column screen
    // start at (80 - 39) / 2 + 1 = 21.
    int col = (ui::screen().screen_width() - static_cast<int>(message.size())) / 2 + 1;
    ui::putString(col, 12, message, ui::colour(kSlotDialogStress));
    ui::waitAnyKey();
}

// The file's lines in the screen character set. A UTF-8 file is split on
// its own bytes first and converted line by line: converted glyphs such as
// "→" (0x1A) and "◙" (0x0A) are text, not an end of file or of a line.
std::vector<std::string> screenLines(std::string_view bytes) {
    // Ctrl-Z ends the text, as in DOS text files. The cut comes before any conversion, which can
    // itself produce that byte as a glyph.
    if (size_t eof = bytes.find('\x1a'); eof != std::string_view::npos) bytes = bytes.substr(0, eof);
    const std::string text(bytes);
    // Pure ASCII reads the same in both encodings, so it needs no conversion.
    if (!hasHighBytes(text) || !platform::isValidUtf8(text)) return textFileLines(text);
    std::vector<std::string> lines = textFileLines(text);
    for (std::string& line : lines) {
        // A last line without a newline lost its last byte; the rest of a
        // multi-byte character goes with it, so that it loses one character.
        while (!line.empty() && static_cast<unsigned char>(line.back()) >= 0x80 &&
               !platform::isValidUtf8(line))
            line.pop_back();
        line = platform::utf8ToCp437(line);
    }
    return lines;
}

}  // namespace

std::vector<std::string> parseLanguageText(std::string_view bytes) {
    std::vector<std::string> strings;
    for (std::string& line : screenLines(bytes)) {
        if (line.empty() || line[0] == ';') continue;
        // The lines are already converted here, so the limit counts screen characters and not
        // UTF-8 bytes.
        if (line.size() > kLanguageStringWidth) line.resize(kLanguageStringWidth);
        strings.push_back(std::move(line));
        if (strings.size() == static_cast<size_t>(kLanguageStrings)) break;
    }
    return strings;
}

// Eats the string from the front, one word per month. "Jan Feb Mar" fills three entries and leaves
// nine empty; two blanks in a row produce an empty entry between them.
std::array<std::string, 12> splitMonthNames(std::string& string8) {
    std::array<std::string, 12> months;
    for (int m = 0; m < 12; ++m) {
        std::string word;
        if (m < 11) {
            size_t blank = string8.find(' ');
            if (blank == std::string::npos) {
                word = string8;
                string8.clear();
            } else {
                word = string8.substr(0, blank);
                string8.erase(0, blank + 1);
            }
        } else {
            word = string8;
            string8.clear();
        }
        if (word.size() > 3) word.resize(3);
        months[m] = word;
    }
    return months;
}

LanguageLoad loadLanguageFile(const std::string& path) {
    if (path.empty()) return LanguageLoad::Missing;
    std::optional<std::string> bytes = platform::readWholeFile(path);
    if (!bytes) return LanguageLoad::Missing;
    std::vector<std::string> strings = parseLanguageText(*bytes);
    if (strings.size() < static_cast<size_t>(kLanguageStrings)) return LanguageLoad::Short;
    // Has to run before the strings are moved away. It also empties the month string in place, so
    // the ui layer receives it blank.
    g_months = splitMonthNames(strings[kLangMonthNames]);
    ui::setLanguageStrings(std::move(strings));
    return LanguageLoad::Loaded;
}

void loadLanguage() {
    switch (loadLanguageFile(platform::findDataFile("LANGUAGE.DAT"))) {
        case LanguageLoad::Loaded:
            return;
        case LanguageLoad::Missing:
            showLanguageMissingBox();
            break;
        case LanguageLoad::Short:
            showLanguageShortBox();
            break;
    }
    // Reached only after one of the two boxes; a successful load has returned already.
    platform::exitProgram(1);
}

void showLanguageMissingBox() {
    int half = ui::screen().screen_width() / 2;
    fatalBox(half - 21, half + 21, "Language file \"LANGUAGE.DAT\" not found!");
}

void showLanguageShortBox() {
    int half = ui::screen().screen_width() / 2;
    // One column wider than the other box because its message is one character longer.
    fatalBox(half - 21, half + 22, "Corrupted language file (lines missing)!");
}

const std::string& languageString(int k) { return ui::lang(k); }

const std::string& monthAbbreviation(int month) {
    if (month < 1 || month > 12) return kEmpty;
    return g_months[month - 1];
}

}  // namespace quillon::frame
