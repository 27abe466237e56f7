/*
 * Takes the header rows from the screen, settles a file name with the user, formats the text again
 * at file width and then appends to or replaces the file. saveToFile() runs these steps for
 * messages and replies alike; saveShownMessage() adds the saved mark once it reports success. The
 * packet's formatted lines and the render options are shared with the screen, so savedTextLines()
 * copies the lines out and then puts both back before the file is touched.
 */
#include "reader/save_to_file.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "compose/macros.h"
#include "compose/translation_tables.h"
#include "frame/config_record.h"
#include "frame/preferences.h"
#include "msgbase/open_packet.h"
#include "msgbase/status_file.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"
#include "reader/message_view.h"
#include "reader/reader_hooks.h"
#include "reader/text_renderer.h"
#include "ui/colour_slots.h"
#include "ui/language_strings.h"
#include "ui/line_editor.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::reader {

namespace {

constexpr uint8_t kCheckMark = 0xFB;
constexpr int kSavedLineWidth = 79;


int width() { return ui::screen().screen_width(); }

enum class Existing { Append, Overwrite, OtherName };

// The six header rows as the screen shows them now, columns 1 to W - 1;
// for a message the words of status bits that are clear are blanked.
std::vector<std::string> headerRows(SaveWhat what, uint16_t status) {
    const int w = width();
    std::vector<std::string> rows(6);
    for (int r = 1; r <= 6; ++r)
        for (int c = 1; c < w; ++c) rows[size_t(r - 1)] += static_cast<char>(ui::cellAt(c, r) & 0xFF);
    if (what == SaveWhat::Message) {
        for (const HeaderWord& word : headerWords()) {
            // The screen shows the words of clear bits too, perhaps just in another colour; a text
            // file has no colours, so they must go.
            if (status & word.bit) continue;
            std::string& row = rows[size_t(word.row - 1)];
            // Columns count from 1, the string from 0. A word beyond the row is skipped and one
            // that overruns it is cut: in a row of 79 characters, a word at column 78 has two
            // places left to blank.
            const size_t at = size_t(word.col - 1);
            if (at >= row.size()) continue;
            const size_t length = std::min(std::string(word.text).size(), row.size() - at);
            row.replace(at, length, length, ' ');
        }
    }
    return rows;
}

std::string defaultName(msgbase::MailPacket& p, SaveWhat what) {
    const frame::PreferenceRecord& prefs = frame::effectivePreferences();
    compose::MacroSources sources = compose::currentMacroSources();
    if (what == SaveWhat::Message) {
        const ReaderPlace place = readerPlace();
        // For a place outside the packet's areas the macros keep the area that
        // currentMacroSources() gave.
        if (place.area >= 1 && place.area <= p.info.area_count) {
            sources.area_tag = p.areaTag(place.area);
            sources.area_title = p.areaTitle(place.area);
        }
        return compose::expandMacros(fieldText(prefs.message_save_file), sources);
    }
    const msgbase::ReplyView& v = msgbase::replyView();
    // A reply brings its own area tag and header fields from the outbound view; the reader's place
    // plays no part.
    sources.area_tag = fieldText(v.area_tag);
    sources.reply = {fieldText(v.from), fieldText(v.addressee), fieldText(v.subject), fieldText(v.date)};
    return compose::expandMacros(fieldText(prefs.reply_save_file), sources);
}

// The name dialog; false on Escape or an empty name.
bool askName(std::string& name, bool& text_only) {
    const int w = width();
    ui::ScreenGuard guard;
    ui::MenuStateGuard kept;
    ui::drawWindow(5, 10, w - 4, 16, ui::colour(kSlotQuestionBody), ui::colour(kSlotQuestionTitle),
                   ui::lang(kLangSaveTitle));
    ui::putCentred(12, ui::lang(kLangSavePrompt), ui::colour(kSlotHelpText));
    // The switch: "[ ]" and its labelled item; its Alt hot key leaves the
    // field, toggles, and goes back to it.
    const int box = w / 2 - 14;
    ui::putString(box, 14, "[ ]", ui::colour(kSlotQuestionBody));
    ui::MenuState& menu = ui::menuState();
    menu.menu_hotkey_colour = ui::colour(kSlotQuestionStress);
    menu.menu_text_colour = ui::colour(kSlotQuestionBody);
    int hot_col = 0;
    const char hotkey = ui::drawLabel(box + 4, 14, ui::lang(kLangSaveTextOnly), hot_col);
    menu.menu_hotkeys = hotkey != 0 ? std::string(1, hotkey) : std::string();
    menu.menu_hotkey_count = hotkey != 0 ? 1 : 0;
    // Cleared before the first pass and after the last, but not on a toggle, so the editor comes
    // back to the field with the column it left.
    ui::editState().edit_resume_column = 0;
    int rc;
    for (;;) {
        ui::putChar(box + 1, 14, text_only ? kCheckMark : ' ', ui::colour(kSlotQuestionBody));
        rc = ui::editField(7, 13, ui::kMaxEditLength, w - 12, name, ui::EF_UPPER | ui::EF_HOTKEYS,
                           ui::colour(kSlotMainText), ui::colour(kSlotMainHotKey), ui::colour(kSlotFieldScrollMark));
        // The hot key also comes back as EDIT_DONE; alt_hotkey_hit tells it apart from an accepted
        // name.
        if (rc == ui::EDIT_DONE && ui::editState().alt_hotkey_hit != 0) {
            text_only = !text_only;
            continue;
        }
        break;
    }
    ui::editState().edit_resume_column = 0;
    return rc == ui::EDIT_DONE && !name.empty();
}

Existing askExisting() {
    const int w = width();
    // The window fits the longest of its strings. With 80 columns and a longest string of 20,
    // inner is 24, the frame runs from 28 to 53, the bar from 29 to 52, and labels start at 31
    // with two blanks on either side.
    const int inner = ui::longestString(kLangFileExistsTitle, kLangFileExistsOtherName) + 4;
    const int x1 = (w - inner) / 2;
    const int x2 = x1 + inner + 1;
    ui::ScreenGuard guard;
    ui::drawWindow(x1, 18, x2, 22, ui::colour(kSlotQuestionBody), ui::colour(kSlotQuestionTitle),
                   ui::lang(kLangFileExistsTitle));
    ui::Menu menu;
    menu.text_attr = ui::colour(kSlotHelpText);
    menu.hotkey_attr = ui::colour(kSlotHelpText);
    menu.bar_attr = ui::colour(kSlotChoiceBar);
    // Escape counts as the third entry, so it leads back to the name dialog and overwrites
    // nothing.
    menu.escape_entry = 3;
    for (int i = 0; i < 3; ++i) {
        ui::MenuEntry e;
        // The three labels must have consecutive string numbers, in the order the switch below
        // expects.
        e.label = ui::lang(kLangFileExistsAppend + i);
        e.col = x1 + 3;
        e.row = 19 + i;
        e.bar_x1 = x1 + 1;
        e.bar_x2 = x2 - 1;
        menu.entries.push_back(e);
    }
    ui::drawMenu(menu);
    switch (ui::runMenu(menu)) {
        case 1: return Existing::Append;
        case 2: return Existing::Overwrite;
        default: return Existing::OtherName;
    }
}

void refused(const std::string& text) {
    ui::MessageBox box;
    box.lines = {text, "Nothing was saved."};
    ui::informBox(box);
}

// The display lines of the message or reply, formatted for the file: no
// hidden lines, 79 columns; afterwards formatted again for the screen. A
// message read as UTF-8 gives its lines as its text holds them (utf8).
std::vector<std::string> savedTextLines(msgbase::MailPacket& p, SaveWhat what, bool& utf8) {
    // Both settings belong to the screen as well; they are kept here and restored before the
    // second formatting, which would otherwise use the file's layout.
    const bool kludges = renderOptions().show_kludges;
    const uint8_t text_width = p.info.text_width;
    renderOptions().show_kludges = false;
    p.info.text_width = kSavedLineWidth;
    std::vector<std::string> lines;
    const bool formatted = what == SaveWhat::Message ? p.formatText() : p.formatReplyText();
    // A reply is not marked as UTF-8 here, whatever the packet's line record says.
    utf8 = formatted && what == SaveWhat::Message && p.lines.utf8;
    if (formatted) {
        for (int i = 1; i <= p.lines.count; ++i)
            lines.push_back(utf8 ? p.writtenTextLine(i) : what == SaveWhat::Message ? p.textLine(i) : p.replyTextLine(i));
    }
    renderOptions().show_kludges = kludges;
    p.info.text_width = text_width;
    // The packet's line record now holds the 79-column form, so the text is formatted anew even if
    // the first pass failed. The lines for the file were copied before this.
    if (what == SaveWhat::Message)
        p.formatText();
    else
        p.formatReplyText();
    return lines;
}

// A screen line as the file holds it: code page 437 to UTF-8.
std::string savedLine(const std::string& cp437_line) { return platform::cp437ToUtf8(cp437_line); }

std::string savedText(msgbase::MailPacket& p, SaveWhat what, const std::vector<std::string>& header) {
    std::string out;
    for (const std::string& row : header) out += savedLine(row) + "\n";
    bool utf8 = false;
    // The line is a copy because translateString() changes it in place.
    for (std::string line : savedTextLines(p, what, utf8)) {
        // The table and the code page conversion work byte by byte and would break multi-byte
        // characters, so UTF-8 lines bypass both.
        if (utf8) {
            out += line + "\n";
            continue;
        }
        compose::translateString(line, compose::inboundTable());
        out += savedLine(line) + "\n";
    }
    // Separates this text from the next one appended to the same file.
    out += "\n";
    return out;
}

// Also serves for a new file: its old end is then 0, so a failed write cuts it back to nothing.
bool appendTo(const std::string& path, const std::string& text) {
    platform::DosFile f;
    if (!f.open(path, platform::OpenMode::ReadWriteCreate, platform::Links::Follow)) return false;
    const int64_t end = f.size();
    if (end < 0 || !f.seek(end)) return false;
    if (f.write(text)) return true;
    f.truncate(end);
    return false;
}

// The new text under a scratch name beside the file, renamed into place.
bool overwrite(const std::string& path, const std::string& text) {
    // The scratch file lies in the same directory because a rename cannot cross file systems.
    const std::string scratch = path + ".$$$";
    // A file that already has the scratch name is not ours to replace, so the save is refused.
    if (platform::pathExists(scratch)) return false;
    platform::DosFile f;
    if (!f.open(scratch, platform::OpenMode::Create)) return false;
    const bool written = f.write(text);
    // Closed before the rename, so the file is finished when it takes the final name.
    f.close();
    // rename replaces the old file in one step (renameFile, as DOS's, would
    // refuse an existing target).
    if (!written || std::rename(scratch.c_str(), path.c_str()) != 0) {
        // Reached after a failed write or a failed rename; the old file still stands under its own
        // name.
        platform::deleteFile(scratch);
        return false;
    }
    return true;
}

}  // namespace


bool saveToFile(SaveWhat what, uint16_t status) {
    msgbase::MailPacket* p = msgbase::openedPacket();
    if (!p) return false;
    // Read first, before any box is drawn and before the text is formatted again.
    const std::vector<std::string> header = headerRows(what, status);
    std::string name = defaultName(*p, what);
    bool text_only = false;
    const uint8_t flags = frame::config().display_flags;
    const bool ask = flags & frame::DF_APPEND_ASK;
    // When the user is to be asked, DF_APPEND_SAVE has no say and the loop below decides.
    bool append = !ask && (flags & frame::DF_APPEND_SAVE);
    std::string path;
    for (;;) {
        if (!askName(name, text_only)) return false;
        path = platform::resolveCaseless(platform::normalizePath(name));
        if (platform::isDirectory(path)) {
            refused(name + " is a directory.");
            return false;
        }
        if (!ask || !platform::fileExists(path)) {
            // There is no file yet, so there is nothing to ask about.
            if (ask) append = true;
            break;
        }
        const Existing choice = askExisting();
        // name and text_only keep their values, so the dialog reopens with what was entered.
        if (choice == Existing::OtherName) continue;
        append = choice == Existing::Append;
        break;
    }
    const std::string text = savedText(*p, what, text_only ? std::vector<std::string>{} : header);
    // A missing file goes through appendTo() whatever the setting, which leaves overwrite() for
    // files that exist.
    const bool written = append || !platform::fileExists(path) ? appendTo(path, text) : overwrite(path, text);
    if (!written) {
        refused("The file " + name + " cannot be written.");
        return false;
    }
    return true;
}

void saveShownMessage() {
    msgbase::MailPacket* p = msgbase::openedPacket();
    const ReaderPlace place = readerPlace();
    // Areas and messages count from 1, so a smaller number means no message is shown.
    if (!p || place.area < 1 || place.message < 1) return;
    const uint16_t status = p->readStatus(place.message);
    // The word is written back just when the mark is new, with its other bits as they were read
    // before the save.
    if (saveToFile(SaveWhat::Message, status) && !(status & msgbase::ST_SAVED))
        p->writeStatus(place.message, static_cast<uint16_t>(status | msgbase::ST_SAVED));
}

}  // namespace quillon::reader
