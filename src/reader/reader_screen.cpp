/*
 * Runs the reader from opening to leaving. readArea() fills a ReaderList, then alternates between
 * title scan and message view until one of them asks to leave, while ReaderExit puts the changed
 * settings back on the way out.
 */
#include "reader/reader_screen.h"

#include "frame/preferences.h"
#include "msgbase/open_packet.h"
#include "reader/message_view.h"
#include "reader/reader_list.h"
#include "reader/reader_search.h"
#include "reader/text_renderer.h"
#include "reader/title_scan.h"
#include "ui/dialogs.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::reader {

namespace {

// Puts back what the reader changed, on every way out.
class ReaderExit {
public:
    explicit ReaderExit(ReaderList& list) : list_(list), reformat_(reformatMode()) {}
    ~ReaderExit() {
        // The filter's marks are bits in the messages' status words, so a filter still active has
        // to be taken back there.
        if (readerSearch().active) {
            list_.clearExclusions();
            readerSearch().active = false;
        }
        setReformatMode(reformat_);
        ui::screen().clock_colour = ui::colour(kSlotClock);
        list_.leave();
    }
    ReaderExit(const ReaderExit&) = delete;
    ReaderExit& operator=(const ReaderExit&) = delete;
    uint8_t reformat() const { return reformat_; }

private:
    ReaderList& list_;
    uint8_t reformat_;
};

}  // namespace

void readArea(int list_kind, GatheredList* gathered) {
    msgbase::MailPacket* packet = msgbase::openedPacket();
    if (!packet) return;
    if (list_kind < 0 && !gathered) return;
    // Areas count from 1 and gathered lists are negative, so 0 names nothing.
    if (list_kind == 0) return;

    ui::ScreenGuard screen;
    ReaderList list(*packet, list_kind, gathered);
    // Declared after the list and the screen guard, so it is destroyed first, while both still
    // exist.
    ReaderExit exit(list);
    readerSearch().active = false;

    {
        ui::MessageBox wait;
        wait.lines = {ui::lang(kLangWait)};
        ui::drawMessageBox(wait, false);
    }
    if (!list.enter() || list.count() == 0) return;
    ui::screen().clock_colour = ui::colour(kSlotClockInReader);

    ReaderRun run;
    run.entry_reformat = exit.reformat();
    run.auto_title_scan =
        frame::prefYes(frame::effectivePreferences().read_flags, frame::RF_TITLE_SCAN);
    run.position_before_search = list.position();

    bool in_title_scan = run.auto_title_scan;
    for (;;) {
        // The title scan can be passed over only in the first round, when the preference is off;
        // each later round begins with it.
        if (in_title_scan && runTitleScan(list) == ScanResult::Leave) return;
        in_title_scan = true;
        if (runMessageView(list, run) == ViewResult::Leave) return;
    }
}

}  // namespace quillon::reader
