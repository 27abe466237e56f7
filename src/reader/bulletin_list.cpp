/*
 * Shows bulletins in a three-row scrolling window and opens the chosen one in the ANSI viewer. The
 * version without arguments takes the list from the open packet and the directory from the
 * configuration, then hands both to the other, which holds the key loop. Moving the bar redraws
 * just the rows that change: the old row is drawn plain, the window is scrolled if needed, and the
 * bar is laid over the new row. The screen is saved on entry and put back on leaving.
 */
#include "reader/bulletin_list.h"

#include <algorithm>

#include "frame/config_record.h"
#include "msgbase/open_packet.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"
#include "reader/ansi_viewer.h"
#include "ui/dialogs.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::reader {

namespace {

// The list window and its rows.
constexpr int kLeft = 9, kTop = 14, kRight = 42, kBottom = 18;
// The three rows between the window's frame lines at rows 14 and 18.
constexpr int kFirstRow = 15;
constexpr int kRows = 3;
constexpr int kRowLeft = 10, kRowRight = 41;
constexpr int kNameCol = 11, kExtCol = 19, kDateCol = 25;
// On DOS a name has 8 characters and an extension 3; longer names of
// this host are cut on the screen so that the columns stay apart.
constexpr size_t kNameWidth = 8, kExtWidth = 5, kDateWidth = 16;

constexpr int kEnter = 13;
constexpr int kEscape = 27;

void noBulletinsBox() {
    ui::SavedScreen saved = ui::saveScreen();
    const std::string& text = ui::lang(kLangNoBulletins);
    const int len = static_cast<int>(text.size());
    // Leaves two blanks between text and frame on each side: a text of 20 characters starting at
    // column 31 gets a box from column 28 to 53. A longer text is held within the screen edges.
    const int x1 = std::max(1, ui::centredColumn(len) - 3);
    const int x2 = std::min(platform::video().width, ui::centredColumn(len) + len + 2);
    ui::drawWindow(x1, 10, x2, 14, ui::colour(kSlotQuestionBody), ui::colour(kSlotQuestionTitle));
    ui::putCentred(12, text, ui::colour(kSlotQuestionStress));
    ui::pauseSeconds(2);
    ui::restoreScreen(saved);
}

// Filling the row in the plain colour also removes the bar, which the key loop relies on when the
// bar leaves a row.
void drawEntry(int row, const msgbase::Bulletin& b) {
    ui::fillRect(kRowLeft, row, kRowRight, row, ui::colour(kSlotMainText));
    // The last dot splits the name, so "NEWS.1.ANS" shows as "NEWS.1" and "ANS". A name without a
    // dot goes wholly into the name column.
    const size_t dot = b.name.rfind('.');
    const std::string base = dot == std::string::npos ? b.name : b.name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : b.name.substr(dot + 1);
    ui::putString(kNameCol, row, base.substr(0, kNameWidth), ui::colour(kSlotMainHotKey));
    ui::putString(kExtCol, row, ext.substr(0, kExtWidth), ui::colour(kSlotMainHotKey));
    ui::putString(kDateCol, row, b.date.substr(0, kDateWidth), ui::colour(kSlotMainText));
}

void showBulletin(const msgbase::Bulletin& b, const std::string& directory) {
    // The name comes from the packet: only a plain name inside the
    // directory is opened.
    const std::string path = platform::findCaseless(directory, b.name);
    // A name that cannot be resolved is passed over silently and the list simply goes on.
    if (!path.empty()) viewAnsiFile(path);
}

}  // namespace

void bulletinList(const std::vector<msgbase::Bulletin>& bulletins, const std::string& directory) {
    // Past this test there is at least one entry, so entry 0 can be selected and bulletins[sel] is
    // always valid.
    if (bulletins.empty()) {
        noBulletinsBox();
        return;
    }
    const int count = static_cast<int>(bulletins.size());
    ui::SavedScreen saved = ui::saveScreen();
    ui::drawWindow(kLeft, kTop, kRight, kBottom, ui::colour(kSlotMainWindow), ui::colour(kSlotMainTitle));

    // Invariant: rows 15..17 show entries first .. first + 2 (as far as
    // there are entries); sel is one of them.
    int first = 0;
    int sel = 0;
    // Turns an entry index into its screen row; with first 2, entry 3 is on row 16. It reads first
    // at the time of the call, so first must be up to date before a row is drawn.
    auto rowOf = [&](int i) { return kFirstRow + i - first; };
    auto bar = [&] {
        ui::setAttrRect(kRowLeft, rowOf(sel), kRowRight, rowOf(sel), ui::colour(kSlotMainBar));
    };
    for (int i = 0; i < count && i < kRows; ++i) drawEntry(rowOf(i), bulletins[i]);
    bar();

    for (;;) {
        const ui::KeyPress k = ui::readKeyPress();
        if (!k.extended()) {
            if (k.ch == kEscape) break;
            if (k.ch == kEnter) showBulletin(bulletins[sel], directory);
            continue;
        }
        if (k.scan == ui::scan::kAltJ) {
            ui::runShell();
        } else if (k.scan == ui::scan::kUp && sel > 0) {
            // Done while sel still names the old entry, since this takes the bar off its row.
            drawEntry(rowOf(sel), bulletins[sel]);
            --sel;
            if (sel < first) {
                // The rows on screen move first, then first follows, and last the freed top row is
                // filled. Drawing before first is changed would put the entry on row 14, over the
                // frame.
                ui::scrollRectDown(kRowLeft, kFirstRow, kRowRight, kFirstRow + kRows - 1);
                first = sel;
                drawEntry(rowOf(sel), bulletins[sel]);
            }
            bar();
        } else if (k.scan == ui::scan::kDown && sel + 1 < count) {
            drawEntry(rowOf(sel), bulletins[sel]);
            ++sel;
            // With first 0, moving to entry 3 passes the last visible entry 2: the rows scroll up,
            // first becomes 1 and entry 3 is drawn on row 17.
            if (sel > first + kRows - 1) {
                ui::scrollRectUp(kRowLeft, kFirstRow, kRowRight, kFirstRow + kRows - 1);
                ++first;
                drawEntry(rowOf(sel), bulletins[sel]);
            }
            bar();
        }
    }
    ui::restoreScreen(saved);
}

void bulletinList() {
    const msgbase::MailPacket* packet = msgbase::openedPacket();
    // Stands in for the list when no packet is open, so that this case ends in the same notice as
    // a packet without bulletins.
    static const std::vector<msgbase::Bulletin> kNone;
    const std::string work = platform::normalizePath(fieldText(frame::config().work_dir));
    bulletinList(packet ? packet->bulletins() : kNone, work);
}

}  // namespace quillon::reader
