/*
 * Takes the tagline out of the opened message and adds it to a tagline file. adoptTagline runs the
 * steps: it finds the candidate and the target file, then either shows the candidate briefly or
 * lets the user edit both, and last has storeAdoptedTagline write the line unless the file already
 * holds it. In the editing dialog the candidate can also be cut from the message screen, which is
 * why that screen is saved before the dialog is drawn over it.
 */
#include "compose/tagline_adopt.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "compose/tagline_dialogs.h"
#include "compose/tagline_file.h"
#include "compose/translation_tables.h"
#include "frame/preferences.h"
#include "msgbase/open_packet.h"
#include "platform/fixed_text.h"
#include "ui/line_editor.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::compose {

namespace {

// The blank belongs to the marker: a line "...text" is not taken for a tagline.
constexpr const char* kMarker = "... ";
// The explanation in the dialog is drawn five columns further on, the length of this text.
constexpr const char* kCutKey = "Alt-C";
constexpr const char* kNotStored = "The tagline could not be stored!";
constexpr int kFirstTextRow = 7;  // the message screen's first text row
constexpr int kCandidateLength = 75;
constexpr int kTargetLength = 80;
constexpr int kFieldWidth = 68;

std::string withoutTrailingBlanks(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\n')) s.pop_back();
    return s;
}

// Gives an empty string both when no message is open and when the open one has no tagline; the
// callers treat the two alike.
std::string currentMessageTagline() {
    msgbase::MailPacket* packet = msgbase::openedPacket();
    if (packet == nullptr) return "";
    return messageTagline([packet](int i) { return packet->textLine(i); }, packet->lines.count);
}

// The tagline in a box for two seconds (or until a key).
void showAdopted(const std::string& tagline) {
    const int w = ui::screen().screen_width();
    // Six columns less than the screen leave room for the frame and margins: at width 80 the text
    // is cut to 74, inner becomes 78, and the box runs from column 1 to column 80.
    const std::string shown = tagline.substr(0, static_cast<size_t>(std::max(0, w - 6)));
    const std::string& title = ui::lang(kLangAdoptedTaglineTitle);
    // The longer of text and title sets the width. A tagline of 20 characters under a title of 10
    // gives inner 24, so x1 is 28 and the right edge 53.
    const int inner = static_cast<int>(std::max(shown.size(), title.size() + 2)) + 4;
    const int x1 = std::max(1, (w - inner) / 2);
    ui::ScreenGuard guard;
    ui::drawWindow(x1, 12, x1 + inner + 1, 16, ui::colour(kSlotQuestionBody), ui::colour(kSlotQuestionTitle), title);
    ui::putCentred(14, shown, ui::colour(kSlotQuestionBody));
    ui::hideCursor();
    ui::pauseSeconds(2);
}

// Cut mode: the message screen again, a block cursor on the text rows; the
// first Enter marks the start, Right and Left move the end along that
// line, the second Enter takes the characters from the start to the
// cursor. Nothing on Escape.
std::optional<std::string> cutFromMessageScreen(const ui::SavedScreen& message_screen) {
    // A copy is put on the screen; message_screen stays as it is, because paintCut takes the
    // original colours from it.
    ui::SavedScreen shown = message_screen;
    ui::restoreScreen(shown);
    const int w = ui::screen().screen_width();
    const int h = ui::screen().screen_height();
    // Has to be read after the message screen is back, so that the banner takes on the colour of
    // row 5 there and not of the dialog.
    const uint8_t banner_attr = static_cast<uint8_t>(ui::cellAt(1, 5) >> 8);
    auto banner = [&](int text) {
        ui::fillRect(1, 5, w, 5, banner_attr);
        ui::putString(2, 5, ui::lang(text), banner_attr);
    };
    banner(kLangCutBeforeStart);
    uint8_t shape_start = 0, shape_end = 0;
    ui::getCursorShape(shape_start, shape_end);
    ui::setCursorShape(0, static_cast<uint8_t>(std::max(1, ui::screen().char_height - 1)));

    int col = 1, row = kFirstTextRow;
    // Columns count from 1, so 0 can stand for "not marked yet".
    int start = 0;  // the start column once marked
    auto paintCut = [&] {
        // Repaints up to the right edge so that columns the cursor has moved back from get their
        // saved colour again. With start 10 and col 15, columns 10 to 15 show the bar and the rest
        // the original. Saved cells count from 0: row 7, column 10 at width 80 is cell 6 * 80 + 9
        // = 489.
        for (int c = start; c <= w; ++c) {
            const size_t at = static_cast<size_t>(row - 1) * static_cast<size_t>(message_screen.width) +
                              static_cast<size_t>(c - 1);
            const uint8_t attr = at < message_screen.cells.size() ? message_screen.cells[at] >> 8 : 7;
            ui::setAttr(c, row, c <= col ? ui::colour(kSlotTaglineBar) : attr);
        }
    };
    std::optional<std::string> cut;
    for (;;) {
        ui::gotoXY(col, row);
        const ui::KeyPress k = ui::readKeyPress();
        if (!k.extended()) {
            // Leaves cut without a value, which the caller tells apart from a cut of blanks only:
            // that one gives an empty string and does replace the candidate.
            if (k.ch == 27) break;
            if (k.ch != '\r') continue;
            if (start == 0) {
                start = col;
                banner(kLangCutBeforeEnd);
                paintCut();
                continue;
            }
            std::string text;
            // Read from the screen itself; the bar changed only the colours, so the characters are
            // still those of the message. Both ends count, so Enter twice on one spot takes one
            // character.
            for (int c = start; c <= col; ++c) text += static_cast<char>(ui::cellAt(c, row) & 0xFF);
            cut = withoutTrailingBlanks(text);
            break;
        }
        // Once the start is marked the row is fixed and Left stops at the start, so the cut never
        // runs backwards or over more than one line.
        if (start != 0) {
            if (k.scan == ui::scan::kRight && col < w) ++col;
            if (k.scan == ui::scan::kLeft && col > start) --col;
            paintCut();
            continue;
        }
        switch (k.scan) {
            case ui::scan::kUp:
                row = std::max(kFirstTextRow, row - 1);
                break;
            case ui::scan::kDown:
                row = std::min(h, row + 1);
                break;
            case ui::scan::kLeft:
                col = std::max(1, col - 1);
                break;
            case ui::scan::kRight:
                col = std::min(w, col + 1);
                break;
            case ui::scan::kHome:
                col = 1;
                break;
            case ui::scan::kEnd:
                col = w;
                break;
            case ui::scan::kPgUp:
                row = kFirstTextRow;
                break;
            case ui::scan::kPgDn:
                row = h;
                break;
            case ui::scan::kAltJ:
                ui::runShell();
                break;
            default:
                break;
        }
    }
    // Escape and a finished cut both leave the loop by break, so the old cursor shape comes back
    // in either case.
    ui::setCursorShape(shape_start, shape_end);
    return cut;
}

// The editing dialog over the message screen; true when accepted.
bool editAdopted(std::string& candidate, std::string& target) {
    const int w = ui::screen().screen_width();
    const int x1 = w / 2 - 38, x2 = w / 2 + 38;
    const int label_col = x1 + 1, field_col = x1 + 7;
    // Must be taken before the window is drawn, since the cut mode shows this picture and reads
    // its text from it.
    const ui::SavedScreen message_screen = ui::saveScreen();
    ui::ScreenGuard guard;
    ui::MenuStateGuard kept;
    std::string* texts[2] = {&candidate, &target};
    const int lengths[2] = {kCandidateLength, kTargetLength};

    auto draw = [&] {
        const uint8_t body = ui::colour(kSlotQuestionBody);
        ui::drawWindow(x1, 12, x2, 19, body, ui::colour(kSlotQuestionTitle), ui::lang(kLangAdoptTitle));
        ui::putString(label_col, 14, ui::lang(kLangAdoptTaglineLabel), body);
        ui::putString(label_col, 15, ui::lang(kLangAdoptFileLabel), body);
        ui::putString(label_col, 17, kCutKey, ui::colour(kSlotQuestionStress));
        ui::putString(label_col + 5, 17, ui::lang(kLangAdoptAltC), body);
        for (int f = 0; f < 2; ++f) {
            std::string shown = texts[f]->substr(0, kFieldWidth);
            shown.resize(kFieldWidth, ' ');
            ui::putString(field_col, 14 + f, shown, ui::colour(kSlotMainText));
        }
        // Set at each draw, as the C reported by the edit field is what opens the cut mode.
        ui::MenuState& menu = ui::menuState();
        menu.menu_hotkeys = "C";
        menu.menu_hotkey_count = 1;
    };
    draw();
    int field = 0;
    ui::editState().edit_resume_column = 0;
    for (;;) {
        const int rc = ui::editField(field_col, 14 + field, lengths[field], kFieldWidth, *texts[field],
                                     ui::EF_NAV_EXIT | ui::EF_HOTKEYS, ui::colour(kSlotMainText),
                                     ui::colour(kSlotMainHotKey), ui::colour(kSlotFieldScrollMark));
        // The edit field returns EDIT_DONE for the hot key as well, so this test has to come
        // before the one that accepts the dialog.
        if (rc == ui::EDIT_DONE && ui::editState().alt_hotkey_hit != 0) {
            ui::hideCursor();
            if (std::optional<std::string> cut = cutFromMessageScreen(message_screen)) candidate = *cut;
            // The cut mode leaves the message screen showing, so the whole dialog is drawn again
            // even after Escape.
            draw();
            field = 0;
            ui::editState().edit_resume_column = 0;
            continue;
        }
        if (rc == ui::EDIT_DONE || rc == ui::EDIT_F10) break;
        if (rc == ui::EDIT_ESCAPE) {
            ui::editState().edit_resume_column = 0;
            return false;
        }
        // With two fields, next and previous both mean the other one.
        if (rc == ui::EDIT_NEXT || rc == ui::EDIT_PREV) field = 1 - field;
        ui::editState().edit_resume_column = 0;
    }
    ui::editState().edit_resume_column = 0;
    return true;
}

}  // namespace

// Lines count from 1 and are searched from the bottom, so the last marked line wins; a count of 0
// gives an empty string. A marked line with nothing behind the marker also ends the search with an
// empty result. The marker is compared before translation, only the text behind it is translated.
std::string messageTagline(const std::function<std::string(int)>& line, int count) {
    const std::string_view marker = kMarker;
    for (int i = count; i >= 1; --i) {
        std::string text = line(i);
        if (text.compare(0, marker.size(), marker) != 0) continue;
        text.erase(0, marker.size());
        translateString(text, inboundTable());
        text = withoutTrailingBlanks(text);
        if (text.size() > TAGLINE_LINE_MAX) text.resize(TAGLINE_LINE_MAX);
        return text;
    }
    return "";
}

// The order matters: an empty candidate never reaches the file, and the file is searched before
// anything is appended, so a line found there is not added twice.
AdoptResult storeAdoptedTagline(const std::string& target, const std::string& candidate) {
    if (candidate.empty()) return AdoptResult::Nothing;
    if (taglineFileHas(target, candidate)) return AdoptResult::InFileAlready;
    return appendTaglineLine(target, candidate) ? AdoptResult::Stored : AdoptResult::NotWritten;
}

// The file set for adopted taglines comes first; when that field is empty, the normal tagline file
// is used.
std::string adoptTargetFile() {
    const frame::PreferenceRecord& prefs = frame::effectivePreferences();
    std::string target = quillon::fieldText(prefs.tagline_adopt_file);
    return target.empty() ? quillon::fieldText(prefs.tagline_file) : target;
}

void adoptTagline(bool with_editing) {
    std::string candidate = currentMessageTagline();
    std::string target = adoptTargetFile();
    // Only the direct way needs a tagline in the message; with editing, an empty candidate is fine
    // because the user can type or cut one.
    if (!with_editing) {
        if (candidate.empty()) {
            taglineNotice(ui::lang(kLangNoTaglineInMessage));
            return;
        }
        showAdopted(candidate);
    } else if (!editAdopted(candidate, target)) {
        return;
    }
    switch (storeAdoptedTagline(target, candidate)) {
        case AdoptResult::InFileAlready:
            taglineNotice(ui::lang(kLangTaglineInFile));
            break;
        case AdoptResult::NotWritten:
            taglineNotice(kNotStored);
            break;
        // No notice for these two: a stored tagline needs none, and an empty one was left so in
        // the dialog.
        case AdoptResult::Stored:
        case AdoptResult::Nothing:
            break;
    }
}

}  // namespace quillon::compose
