/*
 * Offers to resume an interrupted packet and, on yes, runs it through the normal opening.
 * offerRestart() reads the restart record, asks, copies the record into the shared
 * packetSelection() and only then calls openSelectedPacket(), which takes its input from there.
 */
#include "packets/restart_prompt.h"

#include <cctype>

#include "frame/config_record.h"
#include "packets/packet_scan.h"
#include "packets/open_request.h"
#include "packets/packets_inf.h"
#include "platform/fixed_text.h"
#include "ui/dialogs.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::packets {

namespace {
// The mask keeps a negative char within the range toupper() accepts.
char upper(int c) { return static_cast<char>(std::toupper(c & 0xFF)); }
}  // namespace

bool askReopenInterrupted() {
    const std::string& letters = ui::lang(kLangRestartYesNo);
    // A language string "JN" makes J yes and N no. Letters missing from a short string fall back
    // to Y and N one by one.
    const char yes = letters.size() >= 1 ? upper(letters[0]) : 'Y';
    const char no = letters.size() >= 2 ? upper(letters[1]) : 'N';
    ui::MessageBox box;
    box.lines = {ui::lang(kLangRestartFirstLine), ui::lang(kLangRestartSecondLine)};
    box.stress_line = 1;
    ui::ScreenGuard guard;
    ui::drawMessageBox(box, false);
    for (;;) {
        const ui::KeyPress k = ui::readKeyPress();
        if (k.extended()) {
            if (k.scan == ui::scan::kAltJ) ui::runShell();
            continue;
        }
        const char c = upper(k.ch);
        if (k.ch == '\r' || c == yes) return true;
        if (c == no) return false;
    }
}

void selectRestart(const RestartRecord& record) {
    PacketSelection& sel = packetSelection();
    // Starting from a blank selection keeps values of an earlier packet from leaking into the
    // resumed one.
    sel = PacketSelection{};
    sel.browse_dir = browsePath(fieldText(frame::config().packet_dir));
    sel.file_name = fieldText(record.packet_file_name);
    sel.record = record.packet_record;
    sel.restart = true;
    sel.archiver_type = archiverTypeFromByte(record.archiver_type);
    sel.reply_packet_settled = record.reply_packet_settled != 0;
}

bool offerRestart() {
    const auto record = readRestartFile(platform::normalizePath(fieldText(frame::config().work_dir)));
    if (!record) return false;
    if (!askReopenInterrupted()) return false;
    {
        // The database is there for the closing to update.
        PacketsInf inf;
        inf.open(fieldText(frame::config().data_dir));
    }
    selectRestart(*record);
    openSelectedPacket();
    return true;
}

}  // namespace quillon::packets
