/*
 * Asks what to do with a reply packet that is still there. The dialog builds its line from the
 * file's name and time, sizes a centred box around the widest text, and runs a menu whose result
 * goes back to the caller unchanged. Nothing is loaded or deleted here; the caller acts on the
 * choice.
 */
#include "packets/old_reply_dialog.h"

#include <algorithm>
#include <ctime>

#include "frame/language_format.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "packets/packet_menu.h"
#include "platform/dos_files.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::packets {

std::string oldReplyPacketLine(const std::string& file_name, int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    // A time that cannot be converted leaves a zeroed date, which prints as day 0 of month 1.
    // Otherwise tm_year counts from 1900, so 2024 is held as 124 and prints as 24.
    if (localtime_r(&t, &tm) == nullptr) tm = std::tm{};
    return frame::formatText(ui::lang(kLangOldReplyNamed),
                    {file_name, tm.tm_mday, msgbase::theOpenPacket().monthAbbreviation(tm.tm_mon + 1), tm.tm_year % 100,
                     tm.tm_hour, tm.tm_min});
}

int oldReplyPacketDialog(const std::string& reply_packet_path, bool with_not_now) {
    const std::string line =
        oldReplyPacketLine(platform::baseName(reply_packet_path),
                           platform::fileTime(reply_packet_path).value_or(0));
    const std::string& question = ui::lang(kLangOldReplyQuestion);
    const int choices = with_not_now ? 3 : 2;
    int widest = std::max(static_cast<int>(line.size()), static_cast<int>(question.size()));
    widest = std::max(widest, static_cast<int>(ui::lang(kLangOldReplyTitle).size()) + 2);
    for (int i = 0; i < choices; ++i)
        widest = std::max(widest, ui::labelWidth(ui::lang(kLangOldReplyLoad + i)));

    const int width = ui::screen().screen_width();
    const int height = ui::screen().screen_height();
    // With a widest text of 40 on an 80-column screen the box is 46 wide and spans columns 18 to
    // 63.
    const int box_width = std::min(widest + 6, width);
    const int x1 = std::max(1, (width - box_width) / 2 + 1);
    const int x2 = std::min(width, x1 + box_width - 1);
    const int rows = 6 + choices;  // frame, blank, two lines, blank, choices, frame
    const int y1 = std::max(1, (height - rows) / 2 + 1);
    const int y2 = y1 + rows;

    ui::ScreenGuard guard;
    ui::drawWindow(x1, y1, x2, y2, ui::colour(kSlotDialogBody), ui::colour(kSlotDialogTitle),
                   ui::lang(kLangOldReplyTitle));
    ui::putString(x1 + 3, y1 + 2, line, ui::colour(kSlotDialogText));
    ui::putString(x1 + 3, y1 + 3, question, ui::colour(kSlotDialogStress));

    ui::Menu menu;
    ui::useDialogColours(menu);
    menu.bar_attr = ui::colour(kSlotChoiceBar);
    menu.escape_entry = with_not_now ? kOldReplyNotNow : 0;
    for (int i = 0; i < choices; ++i) {
        ui::MenuEntry e;
        // The label strings must follow one another in the order load, delete, not now, since the
        // menu's result is returned as the kOldReply constant.
        e.label = ui::lang(kLangOldReplyLoad + i);
        e.col = x1 + 3;
        e.row = y1 + 5 + i;
        e.bar_x1 = x1 + 1;
        e.bar_x2 = x2 - 1;
        menu.entries.push_back(e);
    }
    menu.selected = 1;
    ui::drawMenu(menu);
    const int choice = ui::runMenu(menu);
    ui::resetMenuState();
    return choice;
}

}  // namespace quillon::packets
