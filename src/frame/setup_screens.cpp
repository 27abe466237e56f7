/*
 * Lets the user edit the program's configuration in full-screen text windows. runSetup shows a bar
 * of six entries, and each opens a form, a menu or a hook that another part of the program has
 * installed. Forms and option lists hold pointers and references into the one record that config()
 * returns, so a change is in force in memory as soon as it is made, with no separate apply step.
 * For that reason runSetup copies the record before anything is edited, and on leaving compares
 * the two to decide whether to ask about saving. The forms share runForm, the on/off and number
 * lists share runOptionList, and the video and global screens run key loops of their own.
 */
#include "frame/setup_screens.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frame/config_record.h"
#include "frame/directories.h"
#include "frame/frame_state.h"
#include "frame/keyboard_editor.h"
#include "platform/fixed_text.h"
#include "ui/colour_slots.h"
#include "ui/dialogs.h"
#include "ui/line_editor.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::frame {

namespace {

using ui::colour;

// Character codes, compared with KeyPress::ch once extended() has said no. The arrows and Alt-J
// are told apart by their scan codes instead.
constexpr uint8_t kEnter = 13;
constexpr uint8_t kEscape = 27;
constexpr uint8_t kTab = 9;
constexpr uint8_t kSpace = ' ';
constexpr uint8_t kDesktopPatternChar = 0xB1;

// --- the bar ---------------------------------------------------------------

constexpr const char* kBarText = "Preferences  Global  Archivers  External  Directories  Quit";
// The single inner row of the window that drawSetupBackground frames on rows 3 to 5.
constexpr int kBarRow = 4;
struct BarSpan {
    int from, to;
};
// Screen columns of the highlight, one column wider than the word on either side. They follow from
// kBarText being written at column 11: "Preferences" covers 11 to 21, so its span is 10 to 22, and
// "Global" covers 24 to 29, so 23 to 30. A change to the text or its column must be carried over
// here.
constexpr BarSpan kBarSpans[6] = {{10, 22}, {23, 30}, {31, 41}, {42, 51}, {52, 64}, {65, 70}};
constexpr int kBarQuit = 6;

// Paints everything behind the setup windows. runSetup also calls it after an Escape from the save
// question, because that window is drawn straight over the background and has to be painted away.
void drawSetupBackground() {
    const int w = ui::screen().screen_width();
    const int h = ui::screen().screen_height();
    ui::fillRect(1, 1, w, 1, colour(kSlotDesktopTop));
    ui::putCentred(1, kTopLine, colour(kSlotDesktopTop));
    ui::redrawClock();
    ui::fillRectWith(1, 2, w, h, kDesktopPatternChar, colour(kSlotDesktopPattern));
    ui::drawWindow(8, 3, 72, 5, colour(kSlotMainWindow), colour(kSlotMainTitle));
}

// Repainting the whole row first takes the highlight off the entry selected before. Entries count
// from 1, so entry n has its span at index n - 1.
void drawBar(int selected) {
    ui::fillRect(9, kBarRow, 71, kBarRow, colour(kSlotMainWindow));
    ui::putString(11, kBarRow, kBarText, colour(kSlotMainText));
    const BarSpan& s = kBarSpans[selected - 1];
    ui::setAttrRect(s.from, kBarRow, s.to, kBarRow, colour(kSlotMainBar));
}

// Moves a 1-based selection by step among count entries, wrapping round.
int wrapStep(int selected, int step, int count) {
    // Adding count keeps the left side of % from going negative. With six entries, Left from 1
    // gives (0 - 1 + 6) % 6 + 1 = 6, and Right from 6 gives (5 + 1 + 6) % 6 + 1 = 1.
    return (selected - 1 + step + count) % count + 1;
}

// The question of step 5: true when the setup ends (written, read back),
// false for Escape (back to the bar).
bool askSaveSettings() {
    const int w = ui::screen().screen_width();
    ui::drawWindow(w / 2 - 11, 10, w / 2 + 12, 14, colour(kSlotQuestionBody),
                   colour(kSlotQuestionTitle));
    ui::putCentred(12, "Save settings? (Y/n)", colour(kSlotQuestionStress));
    switch (ui::waitYesNo(true)) {
    case ui::Answer::Yes:
        // A failed write is reported, but the setup still ends and the changed settings stay in
        // force in memory.
        if (!saveConfig(frameState().config_file_name)) {
            ui::MessageBox box;
            box.lines = {"Could not write " + frameState().config_file_name + "!"};
            box.stress_line = 0;
            ui::informBox(box);
        }
        return true;
    case ui::Answer::No:
        // Without a readable file the changes stay in memory.
        reloadConfig(frameState().config_file_name, config());
        return true;
    case ui::Answer::Escape:
        break;
    }
    // Reached by Escape: the record is neither written nor read back, so the edits are still there
    // when the bar returns.
    return false;
}

// --- forms -----------------------------------------------------------------

// One field of a form: a text of the record, or a choice among names kept
// as a number.
struct FormField {
    // A field with choice set is a choice, otherwise it is a text. Both pointers lead into memory
    // the form does not own, so the record must outlive the form. size counts the bytes of the
    // buffer and max_length the characters that may be typed, which the callers keep at least one
    // lower to leave room for the closing zero.
    std::string label;
    char* text = nullptr;
    size_t size = 0;
    int max_length = 0;
    int width = 41;
    uint8_t* choice = nullptr;
    std::vector<std::string> choice_names;
};

FormField textField(std::string label, char* text, size_t size, int max_length, int width = 41) {
    FormField f;
    f.label = std::move(label);
    f.text = text;
    f.size = size;
    f.max_length = max_length;
    f.width = width;
    return f;
}

// Field i stands on row first_row + i, so the window must be high enough for its fields. Labels
// start at column 10 and values at value_col; with 30 there, a label has 20 columns.
struct Form {
    std::string title;
    int x1, y1, x2, y2;
    int first_row;
    int value_col = 30;
    std::vector<FormField> fields;
};

constexpr int kShownValueWidth = 41;

std::string choiceName(const FormField& f) {
    // A number beyond the list is shown as the first name, matching what editChoice counts from.
    // choice_names must therefore hold at least one name.
    const size_t n = *f.choice < f.choice_names.size() ? *f.choice : 0;
    return f.choice_names[n];
}

void drawFieldValue(const Form& form, const FormField& f, int row) {
    // A value longer than the field would run out of the window; it is
    // shown as far as the field reaches.
    ui::fillRect(form.value_col, row, form.value_col + kShownValueWidth - 1, row,
                 colour(kSlotMainWindow));
    const std::string value = f.choice ? choiceName(f) : fieldText(f.text, f.size);
    ui::putString(form.value_col, row, value.substr(0, kShownValueWidth), colour(kSlotMainHotKey));
}

// A choice field's own edit: Space, Left and Right step through the
// names; Enter, Tab and Down go on, Up goes back, Escape leaves.
int editChoice(const Form& form, FormField& f, int row) {
    // Each step is written to the record at once, so Escape leaves the field but does not bring
    // the old choice back.
    const int count = static_cast<int>(f.choice_names.size());
    for (;;) {
        drawFieldValue(form, f, row);
        ui::setAttrRect(form.value_col, row, form.value_col + 5, row, colour(kSlotMainBar));
        const ui::KeyPress k = ui::readKeyPress();
        int step = 0;
        if (!k.extended()) {
            if (k.ch == kSpace) step = 1;
            else if (k.ch == kEnter || k.ch == kTab) return ui::EDIT_NEXT;
            else if (k.ch == kEscape) return ui::EDIT_ESCAPE;
        } else if (k.scan == ui::scan::kRight) {
            step = 1;
        } else if (k.scan == ui::scan::kLeft) {
            step = -1;
        } else if (k.scan == ui::scan::kDown) {
            return ui::EDIT_NEXT;
        } else if (k.scan == ui::scan::kUp) {
            return ui::EDIT_PREV;
        } else if (k.scan == ui::scan::kAltJ) {
            ui::runShell();
        }
        if (step != 0) {
            // Adding count lets Left go below the first name. With three names, Left from 0 stores
            // (0 - 1 + 3) % 3 = 2; an unknown 7 counts as 0, so Right stores 1.
            const int now = *f.choice < count ? *f.choice : 0;  // an unknown value reads as the first
            *f.choice = static_cast<uint8_t>((now + step + count) % count);
        }
    }
}

// Runs the form from field `start` until Escape.
void runForm(Form& form, int start = 0) {
    ui::ScreenGuard guard;
    ui::drawWindow(form.x1, form.y1, form.x2, form.y2, colour(kSlotMainWindow),
                   colour(kSlotMainTitle), form.title);
    const int count = static_cast<int>(form.fields.size());
    for (int i = 0; i < count; ++i) {
        ui::putString(10, form.first_row + i, form.fields[i].label, colour(kSlotMainText));
        drawFieldValue(form, form.fields[i], form.first_row + i);
    }
    // start lets a caller reopen the form on a given field, as runDirectoryForm does for a
    // directory left empty. It must be a valid index, and the form needs at least one field for
    // the wrapping below.
    int k = start;
    for (;;) {
        FormField& f = form.fields[k];
        const int row = form.first_row + k;
        int code;
        if (f.choice) {
            code = editChoice(form, f, row);
        } else {
            // The line editor keeps its resume position in shared state. Clearing it before each
            // edit makes a field start at its beginning and not at the position of the field
            // edited before.
            ui::editState().edit_resume_column = 0;
            ui::editState().edit_resume_offset = 0;
            code = ui::editField(form.value_col, row, f.max_length, f.width, f.text, f.size,
                                 ui::EF_HOTKEYS | ui::EF_NAV_EXIT, colour(kSlotMainText),
                                 colour(kSlotMainHotKey), colour(kSlotFieldScrollMark));
        }
        // The editor may leave a scrolled part of a long text on the screen; this shows the value
        // from its first character again, in the colour of a resting field.
        drawFieldValue(form, f, row);
        if (code == ui::EDIT_ESCAPE) break;
        // Going on from the last field leads to the first, and back from the first to the last. An
        // exit code not named here edits the same field again.
        if (code == ui::EDIT_DONE || code == ui::EDIT_NEXT) k = (k + 1) % count;
        else if (code == ui::EDIT_PREV) k = (k + count - 1) % count;
    }
}

// --- option lists ----------------------------------------------------------

// One row of a list of options: how its value reads and what Enter does.
struct Option {
    // value is asked again after each enter, so enter need only change the setting. It gets the
    // place of the value so that it can edit right there.
    std::string label;
    std::function<std::string()> value;
    std::function<void(int col, int row)> enter;
};

// Initialised by position, so the order of these members matters. The bar covers columns bar_from
// to bar_to and ends before value_col, which lets drawOptionRow move the highlight without
// touching the value.
struct OptionList {
    int x1, y1, x2, y2;
    int label_col, first_row, value_col;
    int bar_from, bar_to;
    std::vector<Option> options;
};

void drawOptionValue(const OptionList& list, int i) {
    const int row = list.first_row + i;
    // Nothing is cleared first. The texts one option can show must therefore be equally long, or
    // its enter function must blank the place, as the number and file mask options do.
    ui::putString(list.value_col, row, list.options[i].value(), colour(kSlotMainHotKey));
}

void drawOptionRow(const OptionList& list, int i, bool selected) {
    const int row = list.first_row + i;
    // Resets the colours over the full width of the bar, including the columns beside the label,
    // which putString does not reach.
    ui::setAttrRect(list.bar_from, row, list.bar_to, row, colour(kSlotMainWindow));
    ui::putString(list.label_col, row, list.options[i].label, colour(kSlotMainText));
    if (selected) ui::setAttrRect(list.bar_from, row, list.bar_to, row, colour(kSlotMainBar));
}

void runOptionList(const OptionList& list, const std::string& title) {
    ui::ScreenGuard guard;
    ui::drawWindow(list.x1, list.y1, list.x2, list.y2, colour(kSlotMainWindow),
                   colour(kSlotMainTitle), title);
    const int count = static_cast<int>(list.options.size());
    for (int i = 0; i < count; ++i) {
        drawOptionRow(list, i, i == 0);
        drawOptionValue(list, i);
    }
    int selected = 0;
    for (;;) {
        const ui::KeyPress k = ui::readKeyPress();
        int next = selected;
        if (!k.extended()) {
            if (k.ch == kEscape) return;
            if (k.ch == kEnter) {
                // Enter acts on the option and stays on its row. The value is then drawn again
                // from the record, so the screen shows what was really stored.
                list.options[selected].enter(list.value_col, list.first_row + selected);
                drawOptionValue(list, selected);
            }
        } else if (k.scan == ui::scan::kDown) {
            next = (selected + 1) % count;
        } else if (k.scan == ui::scan::kUp) {
            next = (selected + count - 1) % count;
        } else if (k.scan == ui::scan::kAltJ) {
            ui::runShell();
        }
        if (next != selected) {
            drawOptionRow(list, selected, false);
            selected = next;
            drawOptionRow(list, selected, true);
        }
    }
}

// "No " has a trailing blank to cover the last letter of "Yes", since drawOptionValue does not
// clear the old text.
std::string yesNo(bool on) { return on ? "Yes" : "No "; }

// Edits a number in place at (col, row): up to five digits (hexadecimal
// with hex), typed over the old value. A number above max is refused with
// a message and the old value kept. Returns the editor's exit code.
int editNumber(int col, int row, unsigned& value, unsigned max, bool hex) {
    // The number is edited as text, in the same base as it will be read back.
    char shown[16];
    std::snprintf(shown, sizeof shown, hex ? "%X" : "%u", value);
    std::string text = shown;
    ui::editState().edit_resume_column = 0;
    ui::editState().edit_resume_offset = 0;
    const int code = ui::editField(col, row, 5, 5, text, ui::EF_HOTKEYS | (hex ? ui::EF_HEX : ui::EF_DIGITS),
                                   colour(kSlotMainText), colour(kSlotMainHotKey),
                                   colour(kSlotFieldScrollMark));
    // An emptied field reads as 0 and is accepted. Five digits can exceed a 16-bit limit, as 99999
    // or hexadecimal FFFFF do, so the range is checked before value changes. The text is read
    // whatever the exit code was.
    const unsigned long typed = std::strtoul(text.c_str(), nullptr, hex ? 16 : 10);
    if (typed > max) {
        char range[48];
        std::snprintf(range, sizeof range, hex ? "Allowed: 0 to %X" : "Allowed: 0 to %u", max);
        ui::MessageBox box;
        box.lines = {"Number out of range!", range};
        box.stress_line = 0;
        ui::informBox(box);
    } else {
        value = static_cast<unsigned>(typed);
    }
    return code;
}

// editNumber for a decimal option of a list; the old value's place is
// cleared for the new one.
unsigned editOptionNumber(int col, int row, unsigned value, unsigned max) {
    // value is this function's own copy: editNumber changes it or, for a number out of range,
    // leaves it, and either way the caller gets back something it can store.
    editNumber(col, row, value, max, false);
    ui::fillRect(col, row, col + 5, row, colour(kSlotMainWindow));
    return value;
}

std::string decimal(unsigned v) { return std::to_string(v); }

// Both functions keep a reference to bits and are called long after this returns, so bits must be
// a byte of the record and never a local variable. Enter flips just the bits of mask and leaves
// the other settings in the byte alone.
Option toggle8(const char* label, uint8_t& bits, uint8_t mask) {
    return {label, [&bits, mask] { return yesNo(bits & mask); },
            [&bits, mask](int, int) { bits ^= mask; }};
}

// The record is packed: its 16-bit flags are reached through the record,
// never bound to a reference of their own.
Option packetFlag(const char* label, ConfigRecord& c, uint16_t mask, bool always_detect = false) {
    // always_detect changes only the wording: a set bit reads "Always" and a clear one "Detect",
    // both six letters long so that one covers the other. Enter flips the bit in either case.
    return {label,
            [&c, mask, always_detect] {
                if (always_detect) return std::string((c.packet_flags & mask) ? "Always" : "Detect");
                return yesNo(c.packet_flags & mask);
            },
            [&c, mask](int, int) { c.packet_flags = static_cast<uint16_t>(c.packet_flags ^ mask); }};
}

}  // namespace

// Reports for each hook, under its name, whether a function is installed in it, without calling
// any of them.
ui::HookSlots SetupHooks::slots() const {
    return {{"preferences", static_cast<bool>(preferences)},
            {"translation_tables", static_cast<bool>(translation_tables)},
            {"preference_packet", static_cast<bool>(preference_packet)},
            {"area_override_picker", static_cast<bool>(area_override_picker)},
            {"table_name", static_cast<bool>(table_name)}};
}

// The one shared set of hooks, made on first use. The menus look a hook up at the moment its entry
// is opened, so it may be installed at any time before that.
SetupHooks& setupHooks() {
    static SetupHooks hooks;
    return hooks;
}

// --- the screens -----------------------------------------------------------

void runArchiverForm() {
    ConfigRecord& c = config();
    // Six archivers with two commands each make twelve fields on rows 11 to 22, just inside the
    // frame on rows 10 and 23.
    Form form{"Archivers", 8, 10, 72, 23, 11, 30, {}};
    const char* const names[6] = {"RAR", "ZIP", "ARJ", "LHA", "UC2", "AUX"};
    char* const commands[6][2] = {{c.rar_pack_cmd, c.rar_unpack_cmd}, {c.zip_pack_cmd, c.zip_unpack_cmd},
                                  {c.arj_pack_cmd, c.arj_unpack_cmd}, {c.lha_pack_cmd, c.lha_unpack_cmd},
                                  {c.uc2_pack_cmd, c.uc2_unpack_cmd}, {c.aux_pack_cmd, c.aux_unpack_cmd}};
    // The pack command comes before the unpack command, so RAR takes rows 11 and 12 and AUX rows
    // 21 and 22.
    for (int i = 0; i < 6; ++i) {
        const std::string n = names[i];
        form.fields.push_back(textField(n + " Comperession  : ", commands[i][0], 256, 255));
        form.fields.push_back(textField(n + " Decomperession: ", commands[i][1], 256, 255));
    }
    runForm(form);
}

void runExternalProgramForm() {
    ConfigRecord& c = config();
    // Three fixed fields stand on rows 11 to 13 and the numbered programs follow from row 14; the
    // frame closes on row 23.
    Form form{"External programs", 8, 10, 72, 23, 11, 30, {}};
    form.fields.push_back(textField("Message editor    : ", c.editor_cmd, 256, 255));
    form.fields.push_back(textField("Spell checker     : ", c.spell_checker_cmd, 256, 255));
    form.fields.push_back(textField("Tagline manager   : ", c.tagline_manager_cmd, 256, 255));
    for (int i = 0; i < kExternalProgramCount; ++i)
        form.fields.push_back(textField("External program " + std::to_string(i + 1) + ": ",
                                        c.external_cmd[i], 256, 255));
    runForm(form);
}

void runDirectoryForm() {
    ConfigRecord& c = config();
    // Below the eight directories, the program PGP runs as and how it is
    // driven.
    Form form{"Directories", 8, 10, 72, 21, 11, 30, {}};
    // In the same order as labels below, since both are read with one index. pgp_path must stay
    // last: the check for empty entries covers the first seven only.
    char* const dirs[] = {c.data_dir,     c.packet_dir,   c.reply_packet_dir, c.work_dir,
                          c.reply_work_dir, c.unpacked_dir, c.old_packet_dir,  c.pgp_path};
    const char* const labels[] = {"Data files        : ", "Message packets   : ",
                                  "Reply packets     : ", "Work path         : ",
                                  "Reply work path   : ", "Unpacked packets  : ",
                                  "Old msg packets   : ", "PGP.EXE path      : "};
    for (int i = 0; i < 8; ++i) form.fields.push_back(textField(labels[i], dirs[i], 256, 255));
    form.fields.push_back(
        textField("PGP program       : ", c.pgp_program, sizeof c.pgp_program, sizeof c.pgp_program - 1));
    FormField dialect;
    dialect.label = "PGP dialect       : ";
    dialect.choice = &c.pgp_dialect;
    // The position of a name is the number stored in pgp_dialect, so 0 is "auto". Reordering the
    // names would change the meaning of settings already saved.
    dialect.choice_names = {"auto", pgpDialectName(PgpDialect::Pgp2), pgpDialectName(PgpDialect::GnuPG)};
    form.fields.push_back(dialect);
    // The seven work directories cannot be left empty: an empty one would
    // name the start directory itself, which the reader fills and empties.
    // The form comes back at the first empty one.
    for (int start = 0;;) {
        runForm(form, start);
        // -1 stands for "none empty" and also ends the search below at the first hit, so start is
        // the field the form reopens on.
        start = -1;
        for (int i = 0; i < 7 && start < 0; ++i)
            if (fieldText(dirs[i], 256).empty()) start = i;
        if (start < 0) break;
        // The label doubles as the name in the message, without its padding and colon: an empty
        // fourth field has start 3, and "Work path         : " becomes "Work path".
        std::string name = labels[start];
        name.erase(name.find_last_not_of(" :") + 1);
        ui::MessageBox box;
        box.lines = {name + " must not be empty!"};
        box.stress_line = 0;
        ui::informBox(box);
    }
    // Done after the form has closed, once the seven required entries are filled in. Each of the
    // eight paths that does not exist leads to an offer to create it.
    for (char* dir : dirs) {
        const std::string path = fieldText(dir, 256);
        if (!directoryExists(path)) askCreatePath(path);
    }
}

void runStringForm() {
    ConfigRecord& c = config();
    Form form{"String settings", 8, 6, 72, 24, 7, 30, {}};
    form.fields.push_back(textField("Your name         :", c.user_name, sizeof c.user_name, 35, 35));
    form.fields.push_back(textField("PGP USER ID       :", c.pgp_user_id, sizeof c.pgp_user_id, 50));
    form.fields.push_back(textField("Title Name        :", c.title_name, sizeof c.title_name, 60));
    // The 129-byte texts take 128 characters and a closing zero.
    form.fields.push_back(textField("Reply another area:", c.reply_other_area_text, 129, 128));
    form.fields.push_back(textField("Crosspost text    : ", c.crosspost_text, 129, 128));
    form.fields.push_back(textField("Carbon text #1    : ", c.carbon_text1, 129, 128));
    form.fields.push_back(textField("Carbon text #2    : ", c.carbon_text2, 129, 128));
    for (int i = 0; i < kForwardTextCount; ++i) {
        // Two digits need one more column, so the tenth label shortens "text" to "txt". Both forms
        // are 20 characters long and end right before the value at column 30.
        const std::string label = i < 9 ? "Forward msg text " + std::to_string(i + 1) + ": "
                                        : std::string("Forward msg txt 10: ");
        form.fields.push_back(textField(label, c.forward_text[i], 129, 128));
    }
    runForm(form);
}

void runMiscSettings() {
    ConfigRecord& c = config();
    // Eight options on rows 13 to 20, inside a frame on rows 12 and 21.
    OptionList list{10, 12, 38, 21, 12, 13, 32, 11, 29, {}};
    list.options.push_back(toggle8("Display date/time :", c.display_flags, DF_DATE_TIME));
    list.options.push_back({"Screen saver secs :", [&c] { return decimal(c.saver_seconds); },
                            [&c](int col, int row) {
                                // The 16-bit member is passed by value and assigned back, not
                                // bound to a reference. 65535 is the largest number it holds, so
                                // the cast loses nothing. The screen takes the new delay over when
                                // runSetup ends.
                                c.saver_seconds = static_cast<uint16_t>(editOptionNumber(col, row, c.saver_seconds, 65535));
                            }});
    list.options.push_back({"Append to savefile:",
                            [&c] {
                                // Two bits make three states, and the "ask" bit wins over the
                                // "save" bit.
                                if (c.display_flags & DF_APPEND_ASK) return std::string("Ask");
                                return yesNo(c.display_flags & DF_APPEND_SAVE);
                            },
                            [&c](int, int) {
                                // Enter goes from No to Yes to Ask and back to No. Leaving Ask
                                // clears both bits, so a record that had both set also ends at a
                                // plain No.
                                if (c.display_flags & DF_APPEND_ASK) {
                                    c.display_flags &= static_cast<uint8_t>(~(DF_APPEND_ASK | DF_APPEND_SAVE));
                                } else if (c.display_flags & DF_APPEND_SAVE) {
                                    c.display_flags &= static_cast<uint8_t>(~DF_APPEND_SAVE);
                                    c.display_flags |= DF_APPEND_ASK;
                                } else {
                                    c.display_flags |= DF_APPEND_SAVE;
                                }
                            }});
    list.options.push_back(toggle8("Scroll bar in msgs:", c.display_flags, DF_SCROLL_BAR));
    list.options.push_back(toggle8("Tagline after sig :", c.display_flags, DF_TAGLINE_AFTER_SIG));
    list.options.push_back({"Left marginal     :", [&c] { return decimal(c.left_margin); },
                            [&c](int col, int row) {
                                c.left_margin = static_cast<uint8_t>(editOptionNumber(col, row, c.left_margin, 255));
                                // The left margin is at least 1: a typed 0, or an emptied field,
                                // which reads as 0, becomes 1.
                                if (c.left_margin == 0) c.left_margin = 1;
                            }});
    list.options.push_back({"Right marginal    :", [&c] { return decimal(c.right_margin); },
                            [&c](int col, int row) {
                                c.right_margin = static_cast<uint8_t>(editOptionNumber(col, row, c.right_margin, 255));
                            }});
    list.options.push_back({"Text justifying   :",
                            [&c] {
                                // An unknown mode is shown as "None", and Enter then sets it to 0.
                                // From there Enter steps through 1 and 2 and back to 0.
                                static const char* const names[] = {"None", "Left", "Both"};
                                return std::string(names[c.justify_mode < 3 ? c.justify_mode : 0]);
                            },
                            [&c](int, int) { c.justify_mode = static_cast<uint8_t>(c.justify_mode < 2 ? c.justify_mode + 1 : 0); }});
    runOptionList(list, "Misc settings");
}

void runMailPacketOptions() {
    ConfigRecord& c = config();
    // Eleven options on rows 13 to 23, inside a frame on rows 12 and 24.
    OptionList list{10, 12, 53, 24, 12, 13, 38, 11, 36, {}};
    list.options.push_back({"Show files in list      :",
                            [&c] { return fieldText(c.packet_masks).substr(0, 14); },
                            [&c](int col, int row) {
                                // Starts the edit at the beginning of the masks and not where an
                                // earlier edit stopped.
                                ui::editState().edit_resume_column = 0;
                                ui::editState().edit_resume_offset = 0;
                                ui::editField(col, row, 255, 14, c.packet_masks, 0, colour(kSlotMainText),
                                              colour(kSlotMainHotKey), colour(kSlotFieldScrollMark));
                                // The field covers columns 38 to 51; this blanks it together with
                                // one column on either side. drawOptionValue then writes back the
                                // first 14 characters.
                                ui::fillRect(37, row, 52, row, colour(kSlotMainHotKey));
                            }});
    list.options.push_back({"Sort packets by         :",
                            [&c] {
                                static const char* const names[] = {"Date", "Name", "Ext "};
                                // packet_sort counts from 1, and a number outside 1 to 3 is shown
                                // as 1, "Date".
                                const int n = c.packet_sort >= 1 && c.packet_sort <= 3 ? c.packet_sort : 1;
                                return std::string(names[n - 1]);
                            },
                            [&c](int, int) {
                                const int n = c.packet_sort >= 1 && c.packet_sort <= 3 ? c.packet_sort : 1;
                                // Gives 1, 2, 3 and then 1 again. An unknown number counts as 1,
                                // so Enter moves it on to 2, "Name".
                                c.packet_sort = static_cast<uint8_t>(n % 3 + 1);
                            }});
    list.options.push_back(toggle8("Display archiver output :", c.display_flags, DF_ARCHIVER_OUTPUT));
    list.options.push_back(packetFlag("Automatic packet rename :", c, PF_AUTO_RENAME));
    list.options.push_back(packetFlag("Auto save bookmarks     :", c, PF_AUTO_BOOKMARKS));
    list.options.push_back(packetFlag("Keep packets unpacked   :", c, PF_KEEP_UNPACKED));
    // The indented label only suggests a dependence: Enter flips this bit whatever "Keep packets
    // unpacked" says.
    list.options.push_back(packetFlag(" - Keep packed packets  :", c, PF_KEEP_PACKED));
    list.options.push_back(packetFlag("Create QWK indexes      :", c, PF_QWK_INDEXES, true));
    list.options.push_back(packetFlag("Mixed case in QWK msgs  :", c, PF_QWK_MIXED_CASE, true));
    list.options.push_back(packetFlag("Auto move msg packet    :", c, PF_AUTO_MOVE));
    list.options.push_back(packetFlag("Display directories     :", c, PF_SHOW_DIRECTORIES));
    runOptionList(list, "Mail packet options");
}

void runVideoConfiguration() {
    ConfigRecord& c = config();
    ui::ScreenGuard guard;
    ui::drawWindow(10, 12, 49, 19, colour(kSlotMainWindow), colour(kSlotMainTitle),
                   "Video Configuration");
    // Mode n is entry n - 1 of the table and stands on row 13 + n, below the "Use mode" row.
    auto drawMode = [&c](int n) {
        const VideoModeEntry& m = c.video_modes[n - 1];
        char text[64];
        // Each number takes five columns and a blank, so they start at columns 25, 31, 37 and 43.
        // The columns used for editing further down must agree with this.
        std::snprintf(text, sizeof text, "%-5i %-5i %-5X %-5X", m.columns, m.rows, m.mode_ax, m.mode_bx);
        ui::fillRect(25, 13 + n, 48, 13 + n, colour(kSlotMainWindow));
        ui::putString(25, 13 + n, text, colour(kSlotMainHotKey));
    };
    auto drawRow = [&c](int i, bool selected) {
        const int row = 13 + i;
        ui::setAttrRect(11, row, 20, row, colour(kSlotMainWindow));
        if (i == 0) {
            ui::putString(12, row, "Use mode:    Cols  Rows  AX     BX", colour(kSlotMainText));
            // Drawn after the row's text, whose blanks would otherwise wipe the digit out. There
            // is room for one digit, hence the % 10.
            ui::putChar(22, row, static_cast<uint8_t>('0' + c.video_mode % 10), colour(kSlotMainHotKey));
        } else {
            ui::putString(12, row, "Mode #" + std::to_string(i) + " :", colour(kSlotMainText));
        }
        if (selected) ui::setAttrRect(11, row, 20, row, colour(kSlotMainBar));
    };
    for (int i = 0; i < 6; ++i) drawRow(i, i == 0);
    for (int n = 1; n <= kVideoModeCount; ++n) drawMode(n);
    int selected = 0;
    for (;;) {
        const ui::KeyPress k = ui::readKeyPress();
        int next = selected;
        if (!k.extended()) {
            if (k.ch == kEscape) return;
            if (k.ch == kEnter && selected == 0) {
                // Counts up to kVideoModeCount and then starts again at 1; 0 or a number above the
                // last mode also becomes 1. Only the record changes, the screen is not switched
                // here.
                c.video_mode = static_cast<uint8_t>(c.video_mode >= 1 && c.video_mode < kVideoModeCount
                                                        ? c.video_mode + 1
                                                        : 1);
                drawRow(0, true);
            } else if (k.ch == kEnter) {
                VideoModeEntry& m = c.video_modes[selected - 1];
                const int row = 13 + selected;
                // The packed 16-bit members are copied out, because editNumber needs references to
                // unsigned, and are stored back after the edits.
                unsigned v[4] = {m.columns, m.rows, m.mode_ax, m.mode_bx};
                const int cols[4] = {25, 31, 37, 43};
                // The four numbers are asked one after another, and the exit code is not looked
                // at, so leaving one field leads on to the next. Columns and rows are decimal, AX
                // and BX hexadecimal; the limit of 0xFFFF makes the casts below lossless.
                for (int i = 0; i < 4; ++i) editNumber(cols[i], row, v[i], 0xFFFF, i >= 2);
                m.columns = static_cast<uint16_t>(v[0]);
                m.rows = static_cast<uint16_t>(v[1]);
                m.mode_ax = static_cast<uint16_t>(v[2]);
                m.mode_bx = static_cast<uint16_t>(v[3]);
                drawMode(selected);
            }
        } else if (k.scan == ui::scan::kDown) {
            next = (selected + 1) % 6;
        } else if (k.scan == ui::scan::kUp) {
            // Adding 5 is one step back among six rows: from row 0 it gives 5.
            next = (selected + 5) % 6;
        } else if (k.scan == ui::scan::kAltJ) {
            ui::runShell();
        }
        if (next != selected) {
            drawRow(selected, false);
            selected = next;
            drawRow(selected, true);
        }
    }
}

void runGlobalMenu() {
    static const char* const entries[7] = {"Misc Settings",       "Mail Packet Options",
                                           "Keyboard Configuration", "Color Configuration",
                                           "Video Configuration", "Translation Table Setup",
                                           "String Settings"};
    ui::ScreenGuard guard;
    ui::drawWindow(8, 10, 35, 18, colour(kSlotMainWindow), colour(kSlotMainTitle), "Global");
    // Entry i, counted from 1, stands on row 10 + i, so the seven entries fill rows 11 to 17
    // inside the frame. Clearing the row also removes an old highlight.
    auto drawEntry = [](int i, bool selected) {
        const int row = 10 + i;
        ui::fillRect(9, row, 34, row, colour(kSlotMainWindow));
        ui::putString(10, row, entries[i - 1], colour(kSlotMainText));
        if (selected) ui::setAttrRect(9, row, 34, row, colour(kSlotMainBar));
    };
    for (int i = 1; i <= 7; ++i) drawEntry(i, i == 1);
    int selected = 1;
    for (;;) {
        const ui::KeyPress k = ui::readKeyPress();
        int next = selected;
        if (!k.extended()) {
            if (k.ch == kEscape) return;
            if (k.ch == kEnter) {
                // The numbers follow the order of entries above, so a new or moved entry needs its
                // case changed too. After the chosen screen closes, the menu carries on with the
                // same selection.
                switch (selected) {
                case 1: runMiscSettings(); break;
                case 2: runMailPacketOptions(); break;
                case 3: editKeyboard(); break;
                case 4: break;  // colours are set in the colour file
                case 5: runVideoConfiguration(); break;
                case 6: ui::callHook(setupHooks().translation_tables); break;
                case 7: runStringForm(); break;
                }
            }
        } else if (k.scan == ui::scan::kDown) {
            next = wrapStep(selected, 1, 7);
        } else if (k.scan == ui::scan::kUp) {
            next = wrapStep(selected, -1, 7);
        } else if (k.scan == ui::scan::kAltJ) {
            ui::runShell();
        }
        if (next != selected) {
            drawEntry(selected, false);
            selected = next;
            drawEntry(selected, true);
        }
    }
}

namespace {

// Opens entry n of the bar; true for Quit.
bool openBarEntry(int n) {
    // Quit has no case of its own: it opens nothing and just makes the comparison below true.
    // After any other entry the bar stays active.
    switch (n) {
    case 1: ui::callHook(setupHooks().preferences); break;
    case 2: runGlobalMenu(); break;
    case 3: runArchiverForm(); break;
    case 4: runExternalProgramForm(); break;
    case 5: runDirectoryForm(); break;
    }
    return n == kBarQuit;
}

}  // namespace

void runSetup() {
    // The state to compare with at the end; it must be copied before a screen can change the
    // record.
    const auto before = std::make_unique<ConfigRecord>(config());
    ui::ScreenGuard guard;
    const uint8_t clock_colour = ui::screen().clock_colour;
    // The clock has its own colour during the setup; the old one is put back at the end.
    ui::screen().clock_colour = colour(kSlotClock);
    int selected = 1;
    bool done = false;
    while (!done) {
        // Each pass of the outer loop starts here, so an Escape from the save question gives a
        // fresh screen with the same entry selected.
        drawSetupBackground();
        drawBar(selected);
        bool quit = false;
        while (!quit) {
            const ui::KeyPress k = ui::readKeyPress();
            if (!k.extended()) {
                if (k.ch == kEscape) {
                    quit = true;
                } else if (k.ch == kEnter) {
                    quit = openBarEntry(selected);
                }
            } else if (k.scan == ui::scan::kDown) {
                // Down opens the entry just as Enter does, and on Quit it ends the setup in the
                // same way.
                quit = openBarEntry(selected);
            } else if (k.scan == ui::scan::kLeft || k.scan == ui::scan::kRight) {
                selected = wrapStep(selected, k.scan == ui::scan::kRight ? 1 : -1, 6);
                drawBar(selected);
            } else if (k.scan == ui::scan::kAltJ) {
                ui::runShell();
            }
        }
        // An unchanged record ends the setup without a question. Otherwise the answer decides: Yes
        // and No end it, while Escape gives false and returns to the bar.
        done = std::memcmp(before.get(), &config(), sizeof(ConfigRecord)) == 0 || askSaveSettings();
    }
    // Taken over after the question has been settled, so a delay that was changed and then
    // discarded by reading the file back does not reach the screen.
    ui::screen().saver_seconds = config().saver_seconds;
    ui::screen().clock_colour = clock_colour;
}

}  // namespace quillon::frame
