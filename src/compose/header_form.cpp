/*
 * Draws the message header form, runs it field by field, and shows the menu after the editor and
 * the edit question. A turn of the form redraws everything from FormState, edits one field, then
 * acts on a hot key or moves to another field. Positions are worked out afresh by geometryOf, so
 * drawing and editing agree on rows and columns. From, To and Subject are edited in FormState
 * directly, while the netmail address stays a separate text that is parsed when the form is
 * accepted or the area changes. Option changes from both the form and the later menu go through
 * toggleOption, which keeps conflicting options apart.
 */
#include "compose/header_form.h"

#include <algorithm>

#include "compose/address_book.h"
#include "compose/pgp_actions.h"
#include "msgbase/reply_records.h"
#include "platform/fixed_text.h"
#include "platform/dos_files.h"
#include "ui/colour_slots.h"
#include "ui/dialogs.h"
#include "ui/language_strings.h"
#include "ui/line_editor.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::compose {

namespace {

constexpr uint8_t kCheckMark = 0xFB;
constexpr int kFirstRow = 6;
constexpr int kOptionCount = 9;
constexpr int kAttributeCount = 7;
// Options fill one column of five rows before the next begins: index 4 ends the first column and
// index 5 starts the second.
constexpr int kOptionRows = 5;
constexpr int kAddressLength = 20;

// The options in the order of their language strings 145..153.
constexpr int kOptionImport = 0, kOptionSignature = 1, kOptionNoTagline = 2, kOptionRot13 = 3,
              kOptionBlanks = 4, kOptionCrosspost = 5, kOptionCarbonList = 6, kOptionCarbonCopies = 7,
              kOptionPgp = 8;

// The netmail attributes in the order of their language strings 137..143.
constexpr uint16_t kAttributeBits[kAttributeCount] = {
    msgbase::NA_CRASH,       msgbase::NA_DIRECT,       msgbase::NA_IMMEDIATE, msgbase::NA_FILE_ATTACH,
    msgbase::NA_FILE_REQUEST, msgbase::NA_HOLD,         msgbase::NA_KILL_SENT};
// Where they stand: the first five in one column, the file ones beside.
constexpr int kAttributeColumn[kAttributeCount] = {0, 0, 0, 1, 1, 0, 0};
// Read with kAttributeColumn by the same index, which is also the index into kAttributeBits. Index
// 3 stands at column 1, row 0, and index 5 at column 0, row 3.
constexpr int kAttributeRow[kAttributeCount] = {0, 1, 2, 0, 1, 3, 4};

// Changes ASCII letters only, so accented letters from a language file pass through as they are.
char upperLetter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The hot key is the letter after "~", in upper case: "Save ~Now" gives 'N'. A label with no "~",
// or with one at its very end, gives 0.
char hotKeyOf(const std::string& label) {
    const size_t at = label.find('~');
    return at != std::string::npos && at + 1 < label.size() ? upperLetter(label[at + 1]) : 0;
}

// Turns the scan code of an Alt key into its letter by the key's place in its keyboard row: 0x20
// is 0x1E + 2 and gives 'D'. The ranges match the row lengths of ten, nine and seven letters; any
// other code gives 0.
char altLetter(int sc) {
    static const char* row1 = "QWERTYUIOP";
    static const char* row2 = "ASDFGHJKL";
    static const char* row3 = "ZXCVBNM";
    if (sc >= 0x10 && sc <= 0x19) return row1[sc - 0x10];
    if (sc >= 0x1E && sc <= 0x26) return row2[sc - 0x1E];
    if (sc >= 0x2C && sc <= 0x32) return row3[sc - 0x2C];
    return 0;
}

void shortNotice(int lang_number) {
    ui::MessageBox box;
    box.lines = {ui::lang(lang_number)};
    ui::noticeBox(box, 2);
}

// The cases follow the order of kAttributeBits. Any index outside 0 to 5 is answered as kill/sent,
// so a caller has to check the range first.
bool permitted(const msgbase::NetmailPermissions& n, int index) {
    switch (index) {
        case 0: return n.crash;
        case 1: return n.direct;
        case 2: return n.immediate;
        case 3: return n.file_attach;
        case 4: return n.file_request;
        case 5: return n.hold;
        default: return n.kill_sent;
    }
}

// PGP is a number and not a flag; any nonzero value shows the check mark.
bool optionOn(const FormState& f, int index) {
    const ComposeOptions& o = f.options;
    switch (index) {
        case kOptionImport: return o.import_file;
        case kOptionSignature: return o.signature;
        case kOptionNoTagline: return o.no_tagline;
        case kOptionRot13: return o.rot13;
        case kOptionBlanks: return o.remove_leading_blanks;
        case kOptionCrosspost: return o.crosspost;
        case kOptionCarbonList: return o.carbon_list;
        case kOptionCarbonCopies: return o.carbon_copies;
        case kOptionPgp: return o.pgp != 0;
        default: return false;
    }
}

// True for an area that is networked but not netmail. Local areas and netmail areas may have
// carbon copies.
bool carbonRefusedByArea(const FormState& f) {
    return (f.attributes & msgbase::AA_NETWORKED) && !(f.attributes & msgbase::AA_NETMAIL);
}

// Decides whether an item is drawn dimmed. toggleOption makes most of these tests again itself,
// because it answers a refusal with a notice that names the reason, so a changed rule has to be
// changed in both places.
bool optionApplies(const FormState& f, int index) {
    switch (index) {
        case kOptionImport: return !f.inSeries();
        case kOptionNoTagline: return !(f.attributes & msgbase::AA_NO_TAGLINES);
        case kOptionBlanks: return f.mode == COMPOSE_REPLY && !f.second_pass;
        case kOptionCrosspost: return !f.inSeries();
        case kOptionCarbonList:
        case kOptionCarbonCopies: return !f.inSeries() && !carbonRefusedByArea(f);
        default: return true;
    }
}

// The form's geometry on the screen now.
struct Geometry {
    int x1, x2;
    int field_col;
    int import_row, join_row, bottom_row;
    int split_col;  // the attribute box's left frame
};

// Depends on the order of FormField: Private is 0 and gives row 7, Address is 4 and gives row 11.
int rowOf(FormField field) { return kFirstRow + 1 + static_cast<int>(field); }

// For netmail the import line is on row 12, the joining line on 13 and the bottom frame on 19.
// Other areas have no address row, so the same three are on 11, 12 and 18.
Geometry geometryOf(const FormState& f) {
    Geometry g{};
    const int width = ui::screen().screen_width();
    // Centres the 80 columns: a screen 132 wide gives x1 = 27 and x2 = 106. On a narrower screen
    // the window starts at column 1.
    g.x1 = std::max(1, (width - 80) / 2 + 1);
    g.x2 = g.x1 + 79;
    // The fields start after the longest label of the loaded language, so translated labels of any
    // length stay aligned.
    int label = 0;
    for (int n = kLangLabelPrivate; n <= kLangLabelNetmailAddress; ++n)
        label = std::max(label, static_cast<int>(ui::lang(n).size()));
    g.field_col = g.x1 + 2 + label;
    g.import_row = rowOf(f.netmailForm() ? FormField::Address : FormField::Subject) + 1;
    g.join_row = g.import_row + 1;
    g.bottom_row = g.join_row + kOptionRows + 1;
    g.split_col = g.x1 + 51;
    return g;
}

// This is the visible width, not the longest text allowed. An Internet address may be longer than
// the field shows, and the right frame limits both cases.
int toWidth(const FormState& f, const Geometry& g) {
    const int room = g.x2 - 1 - g.field_col;
    return f.internet() ? std::min(72, room) : std::min(f.name_limit, room);
}

// The language string holds the yes letter and then the no letter; 'Y' and 'N' stand in where it
// is too short.
std::string privateText(bool on) {
    const std::string& letters = ui::lang(kLangPrivateYesNo);
    const char yes = letters.size() > 0 ? letters[0] : 'Y';
    const char no = letters.size() > 1 ? letters[1] : 'N';
    return std::string(1, on ? yes : no);
}

// drawLabel is given no colours, so they are put into the shared menu state for the call. The
// whole state is put back afterwards, which keeps the colours and hot keys that the running form
// or another menu has set there.
void drawItem(int col, int row, const std::string& label, bool on, bool applies) {
    ui::putChar(col, row, on ? kCheckMark : ' ', ui::colour(kSlotFormCheckMark));
    ui::MenuState& m = ui::menuState();
    const ui::MenuState kept = m;
    m.menu_text_colour = ui::colour(applies ? kSlotFormLabel : kSlotFormOptionOff);
    m.menu_hotkey_colour = ui::colour(applies ? kSlotFormHotKey : kSlotFormOptionOff);
    int column = 0;
    ui::drawLabel(col + 2, row, label, column);
    m = kept;
}

// Pads with blanks to the full width so that a shorter text wipes out what a longer one left
// behind, and the field shows as a bar of one colour.
void drawField(const Geometry& g, int row, const std::string& text, int width) {
    std::string shown = text.substr(0, static_cast<size_t>(width));
    shown.resize(static_cast<size_t>(width), ' ');
    ui::putString(g.field_col, row, shown, ui::colour(kSlotFormField));
}

}  // namespace

// To and Subject are in the list whatever the area allows, so it is never empty and runHeaderForm
// can rely on finding To. Private is left out when the area permits just one kind of message, and
// From when the name may not be chosen.
std::vector<FormField> usableFields(const FormState& f) {
    std::vector<FormField> order;
    if (!(f.attributes & (msgbase::AA_NO_PRIVATE | msgbase::AA_NO_PUBLIC))) order.push_back(FormField::Private);
    if (f.attributes & msgbase::AA_ANY_NAME) order.push_back(FormField::From);
    order.push_back(FormField::To);
    order.push_back(FormField::Subject);
    if (f.netmailForm()) order.push_back(FormField::Address);
    return order;
}

// Shows Private and From even when usableFields leaves them out; they can then be read but not
// visited. The window is drawn first because the rest is written on top of it.
void drawHeaderForm(const FormState& f) {
    const Geometry g = geometryOf(f);
    const uint8_t body = ui::colour(kSlotFormWindow);
    const uint8_t label = ui::colour(kSlotFormLabel);
    // The mode picks one of four language strings that follow each other; clamping keeps an odd
    // mode from reaching an unrelated string.
    std::string title = ui::lang(kLangFormNewMessage + std::clamp(f.mode, 0, 3));
    // The area title is put in by plain replacement and not by a format call, so a "%" in the
    // title or the language string does no harm. Only the first "%s" is replaced.
    if (const size_t at = title.find("%s"); at != std::string::npos) title.replace(at, 2, f.area_title);
    ui::drawWindow(g.x1, kFirstRow, g.x2, g.bottom_row, body, ui::colour(kSlotFormTitle), title);

    // With a file attach or file request the subject line carries file names, so it gets another
    // label.
    const bool files = f.options.netmail_attributes & (msgbase::NA_FILE_ATTACH | msgbase::NA_FILE_REQUEST);
    ui::putString(g.x1 + 2, rowOf(FormField::Private), ui::lang(kLangLabelPrivate), label);
    drawField(g, rowOf(FormField::Private), privateText(f.is_private), 1);
    ui::putString(g.x1 + 2, rowOf(FormField::From), ui::lang(kLangLabelFrom), label);
    drawField(g, rowOf(FormField::From), f.from, f.name_limit);
    ui::putString(g.x1 + 2, rowOf(FormField::To), ui::lang(kLangLabelTo), label);
    drawField(g, rowOf(FormField::To), f.to, toWidth(f, g));
    ui::putString(g.x1 + 2, rowOf(FormField::Subject),
                  ui::lang(files ? kLangLabelSubjectFiles : kLangLabelSubject), label);
    drawField(g, rowOf(FormField::Subject), f.subject, std::min(f.subject_limit, g.x2 - 1 - g.field_col));
    if (f.netmailForm()) {
        ui::putString(g.x1 + 2, rowOf(FormField::Address), ui::lang(kLangLabelNetmailAddress), label);
        // Prints the stored address. While the form runs this can be older than the text being
        // typed, which runHeaderForm then writes over it.
        drawField(g, rowOf(FormField::Address), fidoAddressText(f.address), kAddressLength);
    }
    const std::string& import_label = ui::lang(kLangImportLabel);
    ui::putString(g.x1 + 2, g.import_row, import_label, label);
    const int import_col = g.x1 + 2 + static_cast<int>(import_label.size());
    if (f.options.import_file)
        ui::putString(import_col, g.import_row, f.options.import_name.substr(0, 70), ui::colour(kSlotFormField));
    else
        ui::putString(import_col, g.import_row, ui::lang(kLangImportNoFile), ui::colour(kSlotFormOptionOff));

    // The boxes under the header, joined to the frame.
    ui::putChar(g.x1, g.join_row, 0xC3, body);
    // The line has to be drawn before the box titles and the junction of the attribute box, which
    // replace parts of it.
    ui::fillRectWith(g.x1 + 1, g.join_row, g.x2 - 1, g.join_row, 0xC4, body);
    ui::putChar(g.x2, g.join_row, 0xB4, body);
    ui::putString(g.x1 + 2, g.join_row, " " + ui::lang(kLangOptionsTitle) + " ", ui::colour(kSlotFormTitle));
    for (int i = 0; i < kOptionCount; ++i) {
        // Index 6 gives column x1 + 28 and row join_row + 2: second column, second row.
        const int col = g.x1 + 3 + (i / kOptionRows) * 25;
        const int row = g.join_row + 1 + i % kOptionRows;
        // Labels are found by adding the index to the first option's language number, so the
        // kOption constants and the language strings must keep the same order.
        drawItem(col, row, ui::lang(kLangOptionImport + i), optionOn(f, i), optionApplies(f, i));
    }
    // The attribute box shares the frame of the form: a junction on the joining line, a vertical
    // line down, and a junction on the bottom frame, both written over lines drawn earlier.
    if (f.netmailForm()) {
        ui::putChar(g.split_col, g.join_row, 0xC2, body);
        for (int row = g.join_row + 1; row < g.bottom_row; ++row) ui::putChar(g.split_col, row, 0xB3, body);
        ui::putChar(g.split_col, g.bottom_row, 0xC1, body);
        ui::putString(g.split_col + 2, g.join_row, " " + ui::lang(kLangNetmailAttributesTitle) + " ",
                      ui::colour(kSlotFormTitle));
        for (int i = 0; i < kAttributeCount; ++i) {
            // The second attribute column starts 12 columns to the right of the first, at
            // split_col + 14.
            const int col = g.split_col + 2 + kAttributeColumn[i] * 12;
            const int row = g.join_row + 1 + kAttributeRow[i];
            drawItem(col, row, ui::lang(kLangAttributeCrash + i),
                     f.options.netmail_attributes & kAttributeBits[i], permitted(f.netmail_permissions, i));
        }
    }
    const std::string& bottom = ui::lang(kLangFormBottomLine);
    const int span = g.x2 - g.x1 + 1;
    // Centres the text in the frame: 40 characters in 80 columns start at x1 + 20. A text longer
    // than the window starts at the left frame.
    const int col = g.x1 + std::max(0, (span - static_cast<int>(bottom.size())) / 2);
    ui::putString(col, g.bottom_row, bottom, ui::colour(kSlotFormTitle));
}

namespace {

// The import dialog: the name of a file to add to the message.
void chooseImportFile(FormState& f) {
    // Keeps the screen as it was before the dialog.
    ui::ScreenGuard guard;
    const int width = ui::screen().screen_width();
    const int x1 = std::max(1, width / 2 - 38), x2 = x1 + 76;
    ui::drawWindow(x1, 10, x2, 15, ui::colour(kSlotQuestionBody), ui::colour(kSlotQuestionTitle),
                   ui::lang(kLangImportTitle));
    ui::putString(x1 + 2, 11, ui::lang(kLangImportPrompt), ui::colour(kSlotQuestionBody));
    ui::putString(x1 + 2, 14, ui::lang(kLangImportHint), ui::colour(kSlotQuestionBody));
    std::string name;
    const int code = ui::editField(x1 + 3, 12, ui::kMaxEditLength, 70, name, ui::EF_UPPER,
                                   ui::colour(kSlotFormField), ui::colour(kSlotFormField),
                                   ui::colour(kSlotFormField));
    // Restored here and not at the end of the function, so that a notice about a missing file
    // appears over the form and not over the dialog.
    guard.restore();
    // The earlier choice is dropped before the new one is examined. Escape, an empty name and a
    // missing file therefore leave no import, which is also how a chosen file is taken off again.
    f.options.import_file = false;
    f.options.import_name.clear();
    if (code == ui::EDIT_ESCAPE || name.empty()) return;
    // The name is typed in upper case, while the file system may tell cases apart. The name found
    // on disk is the one stored, not the typed one.
    const std::string found = platform::resolveCaseless(name);
    if (found.empty() || !platform::fileExists(found)) {
        shortNotice(kLangImportNotFound);
        return;
    }
    f.options.import_file = true;
    f.options.import_name = found;
}

}  // namespace

// Keeps the rule that at most one of crosspost, carbon list and carbon copies is switched on. An
// option that cannot be changed is either ignored or answered with a notice.
void toggleOption(FormState& f, int index) {
    ComposeOptions& o = f.options;
    switch (index) {
        case kOptionImport:
            if (!f.inSeries()) chooseImportFile(f);
            break;
        case kOptionSignature:
            o.signature = !o.signature;
            break;
        case kOptionNoTagline:
            // Where the area forbids taglines the option is forced on, whatever it was before, and
            // cannot be switched off.
            if (f.attributes & msgbase::AA_NO_TAGLINES) {
                o.no_tagline = true;
                shortNotice(kLangTaglinesNotAllowed);
            } else {
                o.no_tagline = !o.no_tagline;
            }
            break;
        case kOptionRot13:
            o.rot13 = !o.rot13;
            break;
        case kOptionBlanks:
            if (optionApplies(f, index)) o.remove_leading_blanks = !o.remove_leading_blanks;
            break;
        case kOptionCrosspost:
            if (f.carbon_series) {
                shortNotice(kLangCrosspostInCarbonSeries);
            } else if (f.crosspost_series) {
                shortNotice(kLangCrosspostInCrosspostSeries);
            } else {
                o.crosspost = !o.crosspost;
                // Switching crosspost on clears both carbon options; switching it off changes
                // nothing else.
                if (o.crosspost) o.carbon_list = o.carbon_copies = false;
            }
            break;
        case kOptionCarbonList:
        case kOptionCarbonCopies: {
            // The series is tested before the area, so during a series the notice names the series
            // even if the area would refuse carbon copies too.
            if (f.carbon_series) {
                shortNotice(kLangCarbonInCarbonSeries);
            } else if (f.crosspost_series) {
                shortNotice(kLangCarbonInCrosspostSeries);
            } else if (carbonRefusedByArea(f)) {
                shortNotice(kLangCarbonInEchomail);
            } else {
                // The references let one piece of code serve both options. With carbon list on,
                // choosing carbon copies sets carbon copies and clears carbon list and crosspost.
                bool& self = index == kOptionCarbonList ? o.carbon_list : o.carbon_copies;
                bool& other = index == kOptionCarbonList ? o.carbon_copies : o.carbon_list;
                self = !self;
                if (self) other = o.crosspost = false;
            }
            break;
        }
        case kOptionPgp:
            // PGP is chosen in a menu of its own, which returns the new value. The second argument
            // is true just for the first pass of a reply.
            o.pgp = pgpOptionsMenu(o.pgp, f.mode == COMPOSE_REPLY && !f.second_pass, f.attributes);
            break;
        default:
            break;
    }
}

void toggleNetmailAttribute(FormState& f, int index) {
    // The range test has to come first: permitted would take a bad index for kill/sent, and
    // kAttributeBits would be read out of bounds.
    if (index < 0 || index >= kAttributeCount || !f.netmailForm() || !permitted(f.netmail_permissions, index)) return;
    uint16_t& bits = f.options.netmail_attributes;
    const uint16_t bit = kAttributeBits[index];
    // File attach and file request exclude each other. If attach is set and request is toggled,
    // both bits are set for a moment and then attach is cleared; switching a bit off leaves the
    // others alone.
    bits ^= bit;
    if (bits & bit) {
        if (bit == msgbase::NA_FILE_ATTACH) bits &= static_cast<uint16_t>(~msgbase::NA_FILE_REQUEST);
        if (bit == msgbase::NA_FILE_REQUEST) bits &= static_cast<uint16_t>(~msgbase::NA_FILE_ATTACH);
    }
}

namespace {

// A quick key of the address book typed as the addressee of netmail or
// Internet mail brings in the entry's name (its Internet address in an
// Internet area), its netmail address and, while none is typed, its subject.
void takeAddressBookEntry(FormState& f, std::string& address) {
    const std::optional<AddressBookEntry> e = findAddressBookEntry(f.to);
    if (!e) return;
    const std::string name = f.internet() ? fieldText(e->internetAddress) : fieldText(e->toName);
    if (!name.empty()) f.to = name;
    // Goes into the text being edited and not into f.address, because that text is parsed over
    // f.address when the form ends.
    if (f.netmailForm()) address = fidoAddressText(e->address);
    if (f.subject.empty()) f.subject = fieldText(e->subject);
}

}  // namespace

// The address is edited as text so that half-typed input survives a redraw. Cancelling leaves
// f.address as it was, but changes already made to the other fields and options remain in f.
FormResult runHeaderForm(FormState& f) {
    const std::vector<FormField> order = usableFields(f);
    size_t current = static_cast<size_t>(std::find(order.begin(), order.end(), FormField::To) - order.begin());
    std::string option_keys;
    // One character is added per option, 0 for a label without a hot key, so that a position in
    // the string is the option's index.
    for (int i = 0; i < kOptionCount; ++i) option_keys += hotKeyOf(ui::lang(kLangOptionImport + i));
    // Alt-A stands behind the nine options, at position 9, and so matches no option index. Within
    // a series the area cannot be changed.
    if (!f.inSeries()) option_keys += 'A';
    std::string attribute_keys;
    for (int i = 0; i < kAttributeCount; ++i) attribute_keys += hotKeyOf(ui::lang(kLangAttributeCrash + i));
    std::string address = fidoAddressText(f.address);
    ui::resetEditState();
    const uint8_t field = ui::colour(kSlotFormField);
    for (;;) {
        drawHeaderForm(f);
        // drawHeaderForm has just printed the stored address; the text typed so far goes over it.
        if (f.netmailForm()) {
            std::string shown = address;
            shown.resize(kAddressLength, ' ');
            ui::putString(geometryOf(f).field_col, rowOf(FormField::Address), shown, field);
        }
        const Geometry g = geometryOf(f);
        ui::MenuState& menu = ui::menuState();
        // Set again on each turn, so the form does not depend on what a menu opened from it left
        // in the shared state.
        menu.menu_hotkeys = option_keys;
        menu.menu_hotkey_count = static_cast<int>(option_keys.size());
        ui::EditState& edit = ui::editState();
        // Outside netmail the list is empty, so no Ctrl key reaches an attribute.
        edit.ctrl_hotkeys = f.netmailForm() ? attribute_keys : "";
        edit.ctrl_hotkey_count = static_cast<int>(edit.ctrl_hotkeys.size());
        const unsigned flags = ui::EF_NAV_EXIT | ui::EF_HOTKEYS;
        const FormField which = order[current];
        const int row = rowOf(which);
        int code = ui::EDIT_DONE;
        switch (which) {
            case FormField::Private: {
                std::string text = privateText(f.is_private);
                code = ui::editField(g.field_col, row, 1, 1, text, flags | ui::EF_UPPER | ui::EF_NO_MARKS, field,
                                     field, field);
                // The flag changes only when the letter is one of the two answers; an empty field
                // or another letter leaves it alone.
                if (!text.empty()) {
                    if (text == privateText(true)) f.is_private = true;
                    if (text == privateText(false)) f.is_private = false;
                }
                break;
            }
            case FormField::From:
                code = ui::editField(g.field_col, row, f.name_limit, f.name_limit, f.from, flags, field, field, field);
                break;
            case FormField::To:
                // An Internet address may have 99 characters, more than the visible width; a name
                // elsewhere ends at name_limit.
                code = ui::editField(g.field_col, row, f.internet() ? 99 : f.name_limit, toWidth(f, g), f.to, flags,
                                     field, field, field);
                break;
            case FormField::Subject:
                code = ui::editField(g.field_col, row, f.subject_limit,
                                     std::min(f.subject_limit, g.x2 - 1 - g.field_col), f.subject, flags, field,
                                     field, field);
                break;
            case FormField::Address:
                code = ui::editField(g.field_col, row, kAddressLength, kAddressLength, address, flags, field, field,
                                     field);
                break;
        }
        // Hot keys are handled before the exit code. Going on with the loop keeps the same field
        // current and redraws the form with the changed option.
        if (edit.alt_hotkey_hit != 0) {
            const char letter = edit.alt_hotkey_hit;
            if (letter == 'A' && !f.inSeries()) {
                const ComposerSeams& seams = composerSeams();
                // Without an area picker the answer is 0, which counts as nothing picked and
                // returns to the field.
                const int picked = seams.pick_area ? seams.pick_area(f.area) : 0;
                if (picked > 0 && picked != f.area) {
                    // Only the number changes here. Title and attributes still describe the former
                    // area, so the form cannot go on and hands control back to its caller.
                    f.area = picked;
                    f.address = parseAddress(address);
                    return FormResult::AreaChanged;
                }
                continue;
            }
            const size_t index = option_keys.find(letter);
            // The bound leaves out the extra 'A' at position 9. If two labels share a letter, the
            // first one gets the key.
            if (index != std::string::npos && index < kOptionCount) toggleOption(f, static_cast<int>(index));
            continue;
        }
        if (edit.ctrl_hotkey_hit != 0) {
            const size_t index = attribute_keys.find(edit.ctrl_hotkey_hit);
            if (index != std::string::npos) toggleNetmailAttribute(f, static_cast<int>(index));
            continue;
        }
        // Runs on leaving To by any key except Escape, and before the switch below, so that F10
        // pressed in To still accepts the form with the name and address from the book.
        if (which == FormField::To && code != ui::EDIT_ESCAPE && (f.netmailForm() || f.internet()))
            takeAddressBookEntry(f, address);
        // Reached only when no hot key was pressed. After a hot key the column is kept, so editing
        // can go on where it stopped.
        edit.edit_resume_column = 0;
        bool accept = false;
        switch (code) {
            case ui::EDIT_DONE:
                if (current + 1 == order.size())
                    accept = true;
                else
                    ++current;
                break;
            case ui::EDIT_NEXT:
                current = (current + 1) % order.size();
                break;
            case ui::EDIT_PREV:
                // Adding the size first keeps the unsigned index from going below zero: from field
                // 0 of 4, (0 + 4 - 1) % 4 gives 3.
                current = (current + order.size() - 1) % order.size();
                break;
            case ui::EDIT_F10:
                accept = true;
                break;
            case ui::EDIT_ESCAPE:
                // Within a carbon or crosspost series Escape cancels even in a second pass.
                if (f.second_pass && !f.inSeries()) accept = true;
                else return FormResult::Cancelled;
                break;
            default:
                break;  // F5 does nothing
        }
        if (accept) {
            if (f.to.size() > 99) f.to.resize(99);
            f.address = parseAddress(address);
            return FormResult::Accepted;
        }
    }
}

// Plain keys leave the menu, while Alt keys switch an option and draw the menu again. The first
// and the fourth choice both return 1, as Enter does.
int runPostEditMenu(FormState& f) {
    ui::ScreenGuard guard;
    // Wide enough for the longest choice, toggle or prompt in the loaded language; the 6 leaves
    // room for the check mark and the frame.
    const int width = std::max(ui::longestString(kLangOptionSignature, kLangOptionCarbonCopies),
                               ui::longestString(kLangAfterEditSave, kLangAfterEditPrompt)) +
                      6;
    const int x1 = std::max(1, (ui::screen().screen_width() - width) / 2);
    const int x2 = x1 + width;
    // From row 7 the choices take rows 8 to 11, the toggles 13 to 18, the prompt row 20 and the
    // bottom frame row 21. Another toggle needs a taller box.
    const int y1 = 7, y2 = y1 + 14;
    const uint8_t body = ui::colour(kSlotDialogBody);
    // The six toggles, by their option index.
    const int toggles[6] = {kOptionNoTagline, kOptionSignature, kOptionCrosspost,
                            kOptionCarbonList, kOptionCarbonCopies, kOptionRot13};
    std::string choice_keys;
    for (int i = 0; i < 4; ++i) choice_keys += hotKeyOf(ui::lang(kLangAfterEditSave + i));
    for (;;) {
        ui::drawWindow(x1, y1, x2, y2, body, ui::colour(kSlotDialogTitle));
        for (int i = 0; i < 4; ++i) drawItem(x1 + 2, y1 + 1 + i, ui::lang(kLangAfterEditSave + i), false, true);
        for (int i = 0; i < 6; ++i) {
            const int option = toggles[i];
            const bool applies = option == kOptionCarbonList ? !carbonRefusedByArea(f) : true;
            drawItem(x1 + 2, y1 + 6 + i, ui::lang(kLangOptionImport + option), optionOn(f, option), applies);
        }
        ui::putString(x1 + 2, y2 - 1, ui::lang(kLangAfterEditPrompt), ui::colour(kSlotDialogText));
        const ui::KeyPress key = ui::readKeyPress();
        if (!key.extended()) {
            if (key.ch == '\r') return 1;
            const size_t at = choice_keys.find(upperLetter(static_cast<char>(key.ch)));
            // The test against the blank keeps control keys, and a key value of 0, from matching
            // the 0 that a choice without a hot key puts into choice_keys.
            if (key.ch > ' ' && at != std::string::npos) return at == 3 ? 1 : static_cast<int>(at) + 1;
            continue;
        }
        const char letter = altLetter(key.scan);
        // The test for 0 matters: arrow and function keys give no letter and would otherwise match
        // a label that has no hot key.
        for (int option : toggles)
            if (letter != 0 && letter == hotKeyOf(ui::lang(kLangOptionImport + option))) toggleOption(f, option);
    }
}

// The answer letters come from the language string, with 'Y' and 'N' where it is too short. Other
// keys, extended ones included, are passed over and the question stays.
bool askEditQuestion() {
    ui::ScreenGuard guard;
    const std::string& question = ui::lang(kLangEditQuestion);
    const std::string& letters = ui::lang(kLangEditYesNo);
    const char yes = letters.size() > 0 ? upperLetter(letters[0]) : 'Y';
    const char no = letters.size() > 1 ? upperLetter(letters[1]) : 'N';
    const int width = static_cast<int>(question.size()) + 6;
    const int x1 = std::max(1, (ui::screen().screen_width() - width) / 2);
    ui::drawWindow(x1, 11, x1 + width, 13, ui::colour(kSlotQuestionBody), ui::colour(kSlotQuestionTitle));
    ui::putString(x1 + 3, 12, question, ui::colour(kSlotQuestionStress));
    for (;;) {
        const ui::KeyPress key = ui::readKeyPress();
        if (key.extended()) continue;
        if (key.ch == '\r') return true;
        if (key.ch == 27) return false;
        const char c = upperLetter(static_cast<char>(key.ch));
        // Yes is tested first, so it wins if a language gives both answers the same letter.
        if (c == yes) return true;
        if (c == no) return false;
    }
}

}  // namespace quillon::compose
