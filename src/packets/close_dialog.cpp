/*
 * Asks what should happen to the open packet when it is closed, and records the answers in the
 * choices of the shared open-packet state. runCloseDialog fills in the defaults once, then turns
 * keys into calls of setCloseBox or of the two editors, which set their own box. setCloseBox keeps
 * Delete from being combined with Rename or Move, so changes to the boxes should go through it. No
 * file is renamed, moved or deleted here; the directory is merely searched to propose a new name.
 */
#include "packets/close_dialog.h"

#include <algorithm>
#include <cctype>

#include "frame/config_record.h"
#include "frame/language_format.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "platform/dos_files.h"
#include "ui/line_editor.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::packets {

namespace {

constexpr uint8_t kCheckMark = 251;

// The empty string is refused, so a name without an extension does not count as numbered.
bool allDigits(const std::string& s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); });
}

// Takes what follows the last dot: "A.B.001" gives "001". A name without a dot and one ending in a
// dot both give an empty string.
std::string extensionOf(const std::string& file_name) {
    const size_t dot = file_name.rfind('.');
    return dot == std::string::npos ? std::string() : file_name.substr(dot + 1);
}

int upper(int ch) { return (ch >= 'a' && ch <= 'z') ? ch - 'a' + 'A' : ch; }

// Scan codes of Alt plus a letter, by the key's place on a PC keyboard.
int altScan(char letter) {
    // Each row starts at its own code and rises by one per key: "R" is at index 3 of the first
    // row, so 0x10 + 3 = 0x13. Anything but a letter falls through to 0.
    static const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static const int first[] = {0x10, 0x1E, 0x2C};
    const char up = static_cast<char>(upper(static_cast<unsigned char>(letter)));
    for (int r = 0; r < 3; ++r)
        for (int i = 0; rows[r][i]; ++i)
            if (rows[r][i] == up) return first[r] + i;
    return 0;
}

// A small box with one editing line, centred; returns the editor's exit.
int editInBox(const std::string& title, const std::string& line, int length, std::string& text) {
    const int width = ui::screen().screen_width();
    const int height = ui::screen().screen_height();
    // Room for the widest of the three parts; the editing field and the title each get two columns
    // more.
    const int inner = std::max({length + 2, static_cast<int>(line.size()), static_cast<int>(title.size()) + 2});
    const int box_width = std::min(inner + 4, width);
    const int x1 = std::max(1, (width - box_width) / 2 + 1);
    const int x2 = std::min(width, x1 + box_width - 1);
    const int y1 = std::max(1, height / 2 - 3);
    // The optional text line moves the field down by one row, so the box grows by one as well.
    const int y2 = y1 + (line.empty() ? 4 : 5);
    ui::ScreenGuard guard;
    ui::drawWindow(x1, y1, x2, y2, ui::colour(kSlotDialogBody), ui::colour(kSlotDialogTitle), title);
    int row = y1 + 2;
    if (!line.empty()) {
        ui::putString(x1 + 2, row, line, ui::colour(kSlotDialogText));
        ++row;
    }
    // The field is centred on the screen but stays inside the frame. With length 20, no line and a
    // short title on 80 columns, the box spans 28 to 53 and the field starts at 31 with its full
    // width of 20. In a narrower box only field_width shrinks; the permitted text length stays the
    // same.
    const int field_col = std::max(x1 + 2, (width - length) / 2 + 1);
    const int field_width = std::min(length, x2 - field_col - 1);
    return ui::editField(field_col, row, length, field_width, text, 0, ui::colour(kSlotMainText),
                         ui::colour(kSlotMainHotKey), ui::colour(kSlotFieldScrollMark));
}

struct DialogGeometry {
    int x1, y1, x2, y2;
    int box_col;   // column of "[ ]"
    int first_row; // row of the first box
};

// The order here is the box number used by boxChecked, by the hotkeys array and by the switch in
// runCloseDialog; all of them must change together.
const int kBoxLabels[5] = {kLangCloseBookmarks, kLangCloseDescription, kLangCloseRename, kLangCloseDelete,
                           kLangCloseMove};

bool boxChecked(const CloseChoices& c, int i) {
    switch (i) {
        case 0: return c.save_bookmarks;
        case 1: return c.description_set;
        case 2: return c.rename;
        case 3: return c.delete_packet;
        default: return c.move;
    }
}

// All five are redrawn because setting one box can clear others. Writing "[ ]" first removes an
// old mark.
void drawBoxes(const DialogGeometry& g, const CloseChoices& c) {
    for (int i = 0; i < 5; ++i) {
        const int row = g.first_row + i;
        ui::putString(g.box_col, row, "[ ]", ui::colour(kSlotDialogText));
        if (boxChecked(c, i)) ui::putChar(g.box_col + 1, row, kCheckMark, ui::colour(kSlotDialogStress));
    }
}

}  // namespace

// Exactly three digits are wanted: "NAME.001" qualifies, "NAME.1", "NAME.0001" and "NAME.QWK" do
// not.
bool hasNumberedExtension(const std::string& file_name) {
    const std::string ext = extensionOf(file_name);
    return file_name.find('.') != std::string::npos && ext.size() == 3 && allDigits(ext);
}

std::string proposedPacketName(const std::string& browse_dir, const std::string& identifier, bool omen,
                               const std::string& omen_board) {
    const std::string prefix = omen ? "OMEN" + omen_board : identifier;
    long highest = 0;
    for (const auto& e : platform::findFiles(browse_dir, prefix + ".*")) {
        const std::string ext = extensionOf(e.name);
        // Skips ordinary extensions, and numbers of more than six digits, which keeps std::stol
        // within range.
        if (!allDigits(ext) || ext.size() > 6) continue;
        highest = std::max(highest, std::stol(ext));
    }
    char buf[32];
    // One above the highest number found, padded to three digits; gaps are not filled. Beside
    // TEST.001 and TEST.007 the proposal is TEST.008, and with no numbered file it is TEST.001.
    std::snprintf(buf, sizeof buf, ".%03ld", highest + 1);
    return prefix + buf;
}

CloseChoices initialCloseChoices(uint16_t packet_flags, const std::string& description,
                                 const std::string& file_name, const std::string& proposed_name) {
    CloseChoices c;
    c.description = description.substr(0, kDescriptionLength);
    c.new_name = proposed_name.substr(0, kNewNameLength);
    setCloseBox(c, CloseBox::SaveBookmarks, (packet_flags & frame::PF_AUTO_BOOKMARKS) != 0);
    // The box follows the text: it starts checked exactly when there is a description.
    setCloseBox(c, CloseBox::Description, !c.description.empty());
    // A packet that already has a numbered extension is not preset for renaming, even when
    // automatic renaming is on.
    setCloseBox(c, CloseBox::Rename,
                (packet_flags & frame::PF_AUTO_RENAME) != 0 && !hasNumberedExtension(file_name));
    setCloseBox(c, CloseBox::Move, (packet_flags & frame::PF_AUTO_MOVE) != 0);
    // Tells runCloseDialog that the defaults are in place, so opening the dialog again keeps the
    // user's choices.
    c.initialised = true;
    return c;
}

// Delete excludes Rename and Move, while bookmarks and description are independent. With Rename
// and Move on, checking Delete clears both; checking Move again then clears Delete but leaves
// Rename off. Unchecking a box never turns another one on.
void setCloseBox(CloseChoices& c, CloseBox box, bool on) {
    switch (box) {
        case CloseBox::SaveBookmarks: c.save_bookmarks = on; break;
        case CloseBox::Description: c.description_set = on; break;
        case CloseBox::Rename:
            c.rename = on;
            if (on) c.delete_packet = false;
            break;
        case CloseBox::Delete:
            c.delete_packet = on;
            if (on) c.rename = c.move = false;
            break;
        case CloseBox::Move:
            c.move = on;
            if (on) c.delete_packet = false;
            break;
    }
}

bool editDescription(const std::string& file_name, CloseChoices& c) {
    // The editor works on a copy. After Escape or an emptied field only the box is cleared, and
    // the earlier description stays to be offered next time.
    std::string text = c.description;
    const int exit = editInBox(frame::formatText(ui::lang(kLangDescriptionTitle), {file_name}), "",
                               kDescriptionLength, text);
    if (exit == ui::EDIT_ESCAPE || text.empty()) {
        setCloseBox(c, CloseBox::Description, false);
        return false;
    }
    c.description = text.substr(0, kDescriptionLength);
    setCloseBox(c, CloseBox::Description, true);
    return true;
}

bool editNewName(const std::string& file_name, CloseChoices& c) {
    std::string text = c.new_name;
    std::string line = ui::lang(kLangRenameLine);
    // The language string may lack a final blank; one is added so that the file name does not run
    // into it.
    if (!line.empty() && line.back() != ' ') line += ' ';
    const int exit = editInBox(ui::lang(kLangRenameTitle), line + file_name, kNewNameLength, text);
    if (exit == ui::EDIT_ESCAPE || text.empty()) {
        setCloseBox(c, CloseBox::Rename, false);
        return false;
    }
    c.new_name = text.substr(0, kNewNameLength);
    // Going through setCloseBox also clears Delete, since a new name makes no sense for a packet
    // about to be deleted.
    setCloseBox(c, CloseBox::Rename, true);
    return true;
}

bool runCloseDialog() {
    OpenPacketState& st = openPacketState();
    CloseChoices& c = st.choices;
    if (!c.initialised) {
        const std::string proposed = proposedPacketName(st.browse_dir, identifierFromFileName(st.file_name),
                                                        msgbase::theOpenPacket().family() == msgbase::FAMILY_OMEN, st.omen_board);
        // The assignment replaces the whole structure, so the description already held there is
        // passed in to survive it.
        c = initialCloseChoices(frame::config().packet_flags, c.description, st.file_name, proposed);
    }

    const std::string first_line = ui::lang(kLangCloseFirstLine) + st.file_name;
    int widest = static_cast<int>(first_line.size());
    for (int id : kBoxLabels) widest = std::max(widest, ui::labelWidth(ui::lang(id)) + 4);
    const int width = ui::screen().screen_width();
    const int height = ui::screen().screen_height();
    // Six columns more: the frame and two blanks on each side, which is why the text starts at x1
    // + 3.
    const int box_width = std::min(widest + 6, width);
    DialogGeometry g{};
    g.x1 = std::max(1, (width - box_width) / 2 + 1);
    g.x2 = std::min(width, g.x1 + box_width - 1);
    // The window is eleven rows high. On 25 rows it spans 7 to 17, with the first line on row 9
    // and the boxes on rows 11 to 15.
    g.y1 = std::max(1, (height - 10) / 2);
    g.y2 = g.y1 + 10;
    g.box_col = g.x1 + 3;
    g.first_row = g.y1 + 4;

    ui::ScreenGuard guard;
    ui::drawWindow(g.x1, g.y1, g.x2, g.y2, ui::colour(kSlotDialogBody), ui::colour(kSlotDialogTitle));
    ui::putString(g.x1 + 3, g.y1 + 2, first_line, ui::colour(kSlotDialogText));
    ui::MenuState& ms = ui::menuState();
    const uint8_t old_hot = ms.menu_hotkey_colour, old_text = ms.menu_text_colour;
    ms.menu_hotkey_colour = ui::colour(kSlotDialogStress);
    ms.menu_text_colour = ui::colour(kSlotDialogText);
    char hotkeys[5] = {};
    for (int i = 0; i < 5; ++i) {
        int column = 0;
        // drawLabel returns the label's hot letter, so the language strings decide which keys
        // work. It is kept in upper case to match the converted key below.
        hotkeys[i] = static_cast<char>(upper(static_cast<unsigned char>(
            ui::drawLabel(g.box_col + 4, g.first_row + i, ui::lang(kBoxLabels[i]), column))));
    }
    ms.menu_hotkey_colour = old_hot;
    ms.menu_text_colour = old_text;
    drawBoxes(g, c);

    for (;;) {
        const ui::KeyPress k = ui::readKeyPress();
        // -1 stands for no box. A letter does the same with or without Alt, and if two labels
        // share one, the later box wins.
        int hit = -1;
        if (k.extended()) {
            if (k.scan == ui::scan::kAltJ) {
                ui::runShell();
                continue;
            }
            for (int i = 0; i < 5; ++i)
                if (hotkeys[i] != 0 && altScan(hotkeys[i]) == k.scan) hit = i;
        } else {
            if (k.ch == 13) return true;
            // Escape takes nothing back: the choices changed so far remain in the open-packet
            // state.
            if (k.ch == 27) return false;
            for (int i = 0; i < 5; ++i)
                if (hotkeys[i] != 0 && hotkeys[i] == upper(k.ch)) hit = i;
        }
        switch (hit) {
            case 0: setCloseBox(c, CloseBox::SaveBookmarks, !c.save_bookmarks); break;
            // Description and Rename are no plain toggles: their keys open the editor even when
            // the box is checked, and leaving it with Escape or an empty text unchecks the box.
            case 1: editDescription(st.file_name, c); break;
            case 2: editNewName(st.file_name, c); break;
            case 3: setCloseBox(c, CloseBox::Delete, !c.delete_packet); break;
            case 4: setCloseBox(c, CloseBox::Move, !c.move); break;
            // Continues the key loop, not the switch, so a key without a box causes no redraw.
            default: continue;
        }
        drawBoxes(g, c);
    }
}

}  // namespace quillon::packets
