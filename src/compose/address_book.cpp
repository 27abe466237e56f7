/*
 * Runs the dialog that fills in one address book entry and keeps the entries in a tab-separated
 * text file. In memory the texts are code page 437 in fixed buffers; entryLine and parseEntryLine
 * convert them to and from the UTF-8 lines of the file. The dialog and both line functions address
 * the fields by number, 0 to 6, through fieldBuffer, with the Fidonet address handled apart as a
 * parsed value. Nothing is cached: a lookup or a save reads the file again, and a save writes all
 * of it anew.
 */
#include "compose/address_book.h"

#include <algorithm>
#include <filesystem>

#include "compose/composer.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/data_files.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"
#include "ui/colour_slots.h"
#include "ui/dialogs.h"
#include "ui/line_editor.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::compose {

namespace {

// The field number fixes the column in the file, the order of editing and, for fields 0 to 5, the
// row on the screen. Reordering the fields would make existing files read wrongly.
constexpr int kFields = 7;
constexpr int kAddressField = 3;
constexpr int kFirstLineField = 6;
// Room for four five-digit numbers and their three separators, 4 * 5 + 3.
constexpr int kAddressWidth = 23;
// Longest text of each field in order; the address has its own rule.
constexpr int kFieldLengths[kFields] = {35, 70, 35, 0, 99, 71, 78};

// Null for the address, which has no text buffer, so callers must branch on kAddressField first.
char* fieldBuffer(AddressBookEntry& e, int field) {
    switch (field) {
        case 0: return e.quickKey;
        case 1: return e.comment;
        case 2: return e.toName;
        case 4: return e.internetAddress;
        case 5: return e.subject;
        case 6: return e.firstLine;
        default: return nullptr;
    }
}

// Must equal the array sizes in AddressBookEntry, since writes are bounded by it: the quick key
// has limit 35 and a buffer of 36.
size_t bufferSize(int field) { return static_cast<size_t>(kFieldLengths[field]) + 1; }

// The const_cast only lets the one field switch serve const entries too; the buffer is just read.
std::string fieldOf(const AddressBookEntry& e, int field) {
    return fieldText(fieldBuffer(const_cast<AddressBookEntry&>(e), field), bufferSize(field));
}

// Folds a to z only. Accented code page 437 letters stay as they are, so quick keys differing in
// the case of such a letter count as different.
std::string upperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

std::string bookPath() {
    return (std::filesystem::path(platform::startDirectory()) / kAddressBookFile).string();
}

std::string entryLine(const AddressBookEntry& e) {
    std::string line;
    for (int f = 0; f < kFields; ++f) {
        if (f > 0) line += '\t';
        line += platform::cp437ToUtf8(f == kAddressField ? fidoAddressText(e.address) : fieldOf(e, f));
    }
    return line + "\n";
}

std::optional<AddressBookEntry> parseEntryLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<std::string> parts;
    size_t at = 0;
    // Empty parts are kept, so "JD", two tabs and "John" give "JD", "" and "John", and an unfilled
    // field doesn't shift those after it.
    for (;;) {
        const size_t tab = line.find('\t', at);
        parts.emplace_back(line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at));
        if (tab == std::string_view::npos) break;
        at = tab + 1;
    }
    // An entry needs exactly seven parts and a quick key; anything else is passed over by
    // loadAddressBook.
    if (parts.size() != kFields || parts[0].empty()) return std::nullopt;
    AddressBookEntry e{};
    for (int f = 0; f < kFields; ++f) {
        // A part that is not valid UTF-8 is taken to be code page 437 already. Each part is judged
        // by itself, so one such field doesn't affect the others.
        std::string text = platform::isValidUtf8(parts[static_cast<size_t>(f)])
                               ? platform::utf8ToCp437(parts[static_cast<size_t>(f)])
                               : parts[static_cast<size_t>(f)];
        if (f == kAddressField) {
            e.address = parseAddress(text);
        } else {
            setFieldText(fieldBuffer(e, f), bufferSize(f), text);
        }
    }
    return e;
}

// --- the dialog ---------------------------------------------------------------

void drawEntry(const AddressBookEntry& e, int w) {
    const uint8_t text = ui::colour(kSlotHelpText);
    // On an 80-column screen this spans columns 1 to 80, with labels from column 3 and values from
    // column 13. editEntryField repeats these positions, so both must change together.
    ui::drawWindow(w / 2 - 39, 8, w / 2 + 40, 21, ui::colour(kSlotQuestionBody), ui::colour(kSlotQuestionTitle),
                   "Edit address book entry");
    const char* labels[] = {"Quickkey:", "Comment :", "To field:", "Fidonet :", "Internet:", "Subject :"};
    for (int i = 0; i < 6; ++i) ui::putString(w / 2 - 37, 10 + i, labels[i], text);
    ui::putString(w / 2 - 37, 17, "First line of message text:", text);
    // The quick key, field 0, is left out; the dialog opens with the editor on it.
    for (int f = 1; f <= 5; ++f)
        ui::putString(w / 2 - 27, 10 + f, f == kAddressField ? fidoAddressText(e.address) : fieldOf(e, f), text);
    ui::putString(w / 2 - 37, 18, fieldOf(e, kFirstLineField), text);
}

// Edits one field; the editor's exit code.
int editEntryField(AddressBookEntry& e, int field, int w) {
    const uint8_t text = ui::colour(kSlotHelpText);
    const uint8_t empty = ui::colour(kSlotQuestionStress);
    const unsigned flags = ui::EF_NO_MARKS | ui::EF_NAV_EXIT | ui::EF_HOTKEYS;
    if (field == kAddressField) {
        std::string shown = fidoAddressText(e.address);
        const int code = ui::editField(w / 2 - 27, 13, kAddressWidth, kAddressWidth, shown, flags, text, empty, empty);
        // The typed text is parsed and then shown again from the parsed value, so the user sees
        // the address that will be kept.
        e.address = parseAddress(shown);
        ui::fillRect(w / 2 - 17, 13, w / 2 + 6, 13, text);
        ui::putString(w / 2 - 27, 13, fidoAddressText(e.address), text);
        return code;
    }
    if (field == kFirstLineField)
        return ui::editField(w / 2 - 37, 18, kFieldLengths[field], 76, fieldBuffer(e, field), bufferSize(field), flags,
                             text, empty, empty);
    // At most 66 columns are used, which keeps the longer fields inside the window: from column 13
    // they end at column 78 of 80.
    return ui::editField(w / 2 - 27, 10 + field, kFieldLengths[field], std::min(kFieldLengths[field], 66),
                         fieldBuffer(e, field), bufferSize(field), flags, text, empty, empty);
}

}  // namespace

bool editAddressBookEntry() {
    AddressBookEntry entry{};
    const int w = platform::video().width;
    ui::SavedScreen saved = ui::saveScreen();
    ui::MenuStateGuard keep_menu;
    ui::menuState().menu_hotkeys.clear();
    ui::menuState().menu_hotkey_count = 0;
    ui::resetEditState();
    drawEntry(entry, w);
    int field = 0;
    for (;;) {
        const int code = editEntryField(entry, field, w);
        // These belong to the shared edit state and are cleared after each field, so that nothing
        // left by one field reaches the next.
        ui::editState().alt_hotkey_hit = 0;
        ui::editState().ctrl_hotkey_hit = 0;
        ui::editState().edit_resume_column = 0;
        // Escape is the only way out and does not discard: an entry with a quick key is still kept
        // below.
        if (code == ui::EDIT_ESCAPE) break;
        if (code == ui::EDIT_PREV) {
            // Movement stops at the first and last field instead of wrapping round. F5 and F10
            // stay on the same field, and any remaining code moves forward.
            field = std::max(0, field - 1);
        } else if (code != ui::EDIT_F5 && code != ui::EDIT_F10) {
            field = std::min(kFields - 1, field + 1);
        }
    }
    ui::restoreScreen(saved);
    // An entry without its quick key could never be found again.
    if (fieldText(entry.quickKey).empty()) return true;
    if (keepAddressBookEntry(entry)) return true;
    ui::MessageBox box;
    box.lines = {"The entry could not be written to " + std::string(kAddressBookFile) + "."};
    ui::informBox(box);
    return false;
}

std::vector<AddressBookEntry> loadAddressBook() {
    std::vector<AddressBookEntry> out;
    const std::optional<std::string> bytes = platform::readWholeFile(bookPath());
    if (!bytes) return out;
    // The views point into bytes, which must outlive the loop; parseEntryLine copies what it
    // keeps.
    std::string_view rest(*bytes);
    while (!rest.empty()) {
        const size_t nl = rest.find('\n');
        const std::string_view line = rest.substr(0, nl);
        if (std::optional<AddressBookEntry> e = parseEntryLine(line)) out.push_back(*e);
        // A last line without a line end has already been parsed at this point.
        if (nl == std::string_view::npos) break;
        rest.remove_prefix(nl + 1);
    }
    return out;
}

// The entry must have a quick key, because a line without one is dropped at the next load. A
// replaced entry moves to the end of the file.
bool keepAddressBookEntry(const AddressBookEntry& entry) {
    std::vector<AddressBookEntry> book = loadAddressBook();
    const std::string key = upperAscii(fieldText(entry.quickKey));
    std::erase_if(book, [&](const AddressBookEntry& e) { return upperAscii(fieldText(e.quickKey)) == key; });
    book.push_back(entry);
    std::string bytes;
    for (const AddressBookEntry& e : book) bytes += entryLine(e);
    const std::string path = bookPath();
    // Beside the book itself, so the rename stays within one file system and replaces the old file
    // in one step.
    const std::string scratch = path + ".new";
    if (!platform::writeWholeFile(scratch, bytes)) {
        platform::deleteFile(scratch);
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(scratch, path, ec);
    if (ec) platform::deleteFile(scratch);
    return !ec;
}

std::optional<AddressBookEntry> findAddressBookEntry(std::string_view key) {
    const std::string wanted = upperAscii(key);
    // An empty To field must not match anything.
    if (wanted.empty()) return std::nullopt;
    for (const AddressBookEntry& e : loadAddressBook())
        if (upperAscii(fieldText(e.quickKey)) == wanted) return e;
    return std::nullopt;
}

}  // namespace quillon::compose
