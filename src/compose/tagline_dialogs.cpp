/*
 * Gets a tagline from outside the tagline file, by a dialog or by an external program, and reports
 * failure with a short notice. The typing dialog loops around one edit field, because its switch
 * is worked by a hot key that leaves the field and comes back. The manager path runs the program,
 * then reads, deletes and converts the answer file. Both give an empty string when there is no
 * tagline.
 */
#include "compose/tagline_dialogs.h"

#include "compose/tagline_file.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/program_runner.h"
#include "ui/line_editor.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::compose {

namespace {

constexpr uint8_t kCheckMark = 251;  // "√"

}  // namespace

void taglineNotice(const std::string& text) {
    ui::MessageBox box;
    box.lines = {text};
    ui::noticeBox(box, 2);
}

std::string typeTagline(const std::string& file_in_use) {
    const int w = ui::screen().screen_width();
    ui::ScreenGuard guard;
    ui::MenuStateGuard kept;
    ui::drawWindow(w / 2 - 37, 10, w / 2 + 38, 15, ui::colour(kSlotQuestionBody), ui::colour(kSlotQuestionTitle),
                   ui::lang(kLangTypeTaglineTitle));

    // The switch: a labelled item whose Alt hot key leaves the field,
    // toggles, and goes back to it.
    const std::string label = ui::lang(kLangTypeTaglineAdd);
    const int label_col = ui::centredColumn(ui::labelWidth(label));
    const int mark_col = label_col - 2;
    ui::MenuState& menu = ui::menuState();
    menu.menu_hotkey_colour = ui::colour(kSlotDialogStress);
    menu.menu_text_colour = ui::colour(kSlotQuestionBody);
    int hot_col = 0;
    const char hotkey = ui::drawLabel(label_col, 14, label, hot_col);
    // drawLabel gives 0 for a label without a hot key; the menu state then gets no key, and the
    // switch cannot be toggled.
    menu.menu_hotkeys = hotkey != 0 ? std::string(1, hotkey) : std::string();
    menu.menu_hotkey_count = hotkey != 0 ? 1 : 0;

    bool add = false;
    std::string text;
    ui::editState().edit_resume_column = 0;
    int rc;
    for (;;) {
        ui::putChar(mark_col, 14, add ? kCheckMark : ' ', ui::colour(kSlotQuestionBody));
        rc = ui::editField(w / 2 - 35, 12, static_cast<int>(TAGLINE_TEXT_MAX), 73, text, ui::EF_HOTKEYS,
                           ui::colour(kSlotMainText), ui::colour(kSlotMainHotKey), ui::colour(kSlotFieldScrollMark));
        // EDIT_DONE ends the field both for Enter and for the hot key, and alt_hotkey_hit tells
        // them apart. The text and edit_resume_column are kept across the toggle.
        if (rc == ui::EDIT_DONE && ui::editState().alt_hotkey_hit != 0) {
            add = !add;
            continue;
        }
        break;
    }
    ui::editState().edit_resume_column = 0;
    guard.restore();
    if (rc == ui::EDIT_ESCAPE) return "";
    // The typed text is returned even when it could not be added to the file.
    if (add && !text.empty()) appendTaglineLine(file_in_use, text);
    return text;
}

std::string askTaglineManager(const std::string& command) {
    {
        ui::ScreenGuard guard;
        ui::clearScreen();
        // The first blank splits the command: "TM.EXE /A /B" runs "TM.EXE" with "/A /B". Without a
        // blank the whole command is the program.
        const size_t blank = command.find(' ');
        const std::string program = command.substr(0, blank);
        const std::string arguments = blank == std::string::npos ? "" : command.substr(blank + 1);
        if (!program.empty()) platform::runProgram(program, arguments);
    }
    // The guard's block has ended by now, so the notice appears on the restored screen. When
    // several files match, the first one is read and deleted.
    const std::vector<platform::DirEntry> answers = platform::findFiles(".", TAGLINE_MANAGER_ANSWER);
    if (answers.empty()) {
        taglineNotice(ui::lang(kLangTaglineManagerLeftNone));
        return "";
    }
    const std::string path = platform::joinPath(".", answers.front().name);
    std::string line = platform::readWholeFile(path).value_or("");
    platform::deleteFile(path);
    line = line.substr(0, line.find_first_of("\r\n"));
    // The manager is the user's own program: UTF-8 when it is valid UTF-8.
    if (platform::isValidUtf8(line)) line = platform::utf8ToCp437(line);
    // Cut after the conversion, since a UTF-8 character can take several bytes but only one in
    // code page 437.
    if (line.size() > TAGLINE_TEXT_MAX) line.resize(TAGLINE_TEXT_MAX);
    return line;
}

}  // namespace quillon::compose
