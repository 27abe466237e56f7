/*
 * Holds the one shared OpenPacketState and the helpers that the steps of a packet visit draw on:
 * family detection, failure boxes, area totals, reply jobs and the replaceable archiver seams.
 * Paths, flags and counts are kept in that state, while family, identifier and archiver type are
 * asked of msgbase::theOpenPacket() each time, so the two cannot drift apart. openMailPacket runs
 * a visit in fixed order: beginPacket fills the state, the menu works on it, and closeOpenedPacket
 * ends it; when beginPacket fails, the other two are skipped.
 */
#include "packets/packet_open.h"

#include <algorithm>
#include <ctime>

#include "compose/macros.h"
#include "frame/config_record.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "packets/archiver_host.h"
#include "packets/packet_life_paths.h"
#include "packets/packet_menu.h"
#include "packets/reply_only.h"
#include "packets/work_dirs.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"
#include "ui/dialogs.h"
#include "ui/screen.h"

namespace quillon::packets {

// An empty normalised path stays empty: adding the slash would turn an unset directory into the
// root "/".
std::string directoryPath(const char* field_text) {
    std::string d = platform::normalizePath(field_text);
    if (!d.empty() && d.back() != '/') d += '/';
    return d;
}

std::string configuredDirectory(const char (&field)[256]) { return directoryPath(fieldText(field).c_str()); }

std::string inBrowseDirectory(const OpenPacketState& st, const std::string& name) {
    return platform::joinPath(st.browse_dir, name);
}

// beginPacket relies on this to start from nothing. The fields are reset one by one, so a field
// added to OpenPacketState needs a line here too, or its value from the previous packet leaks into
// the next.
void clearOpenPacketState(OpenPacketState& st) {
    st.restart_file.close();
    st.is_open = false;
    st.restart = false;
    st.kept_unpacked = false;
    st.browse_dir.clear();
    st.file_name.clear();
    st.omen_board.clear();
    st.reply_extension.clear();
    st.reply_packet_path.clear();
    st.settled = false;
    st.record = PacketRecord{};
    st.choices = CloseChoices{};
    st.packet_time = 0;
    st.packet_size = 0;
    st.messages = 0;
    st.personal = 0;
    st.replies_open = false;
}

OpenPacketState& openPacketState() {
    static OpenPacketState state;
    return state;
}

namespace {
// Both pointers are borrowed and nothing here deletes them: an object plugged in must outlive its
// use, until the seam is emptied or replaced.
ProgramRunner* g_runner = nullptr;
ArchiverUi* g_ui = nullptr;
}  // namespace

void setOpeningSeams(ProgramRunner* runner, ArchiverUi* ui) {
    g_runner = runner;
    g_ui = ui;
}
ProgramRunner& openingRunner() { return g_runner ? *g_runner : programRunner(); }
ArchiverUi& openingUi() { return g_ui ? *g_ui : archiverUi(); }
ui::HookSlots openingSeamSlots() { return {{"runner", g_runner != nullptr}, {"ui", g_ui != nullptr}}; }

void resetOpenPacketState() { clearOpenPacketState(openPacketState()); }

std::string formatName() { return compose::familyMacroName(msgbase::theOpenPacket().family()); }

ArchiverType openArchiver() { return archiverTypeFromByte(msgbase::theOpenPacket().archiverType()); }

std::string familyDisplayName(uint8_t family) {
    switch (family) {
        case msgbase::FAMILY_BLUEWAVE: return "Blue Wave";
        case msgbase::FAMILY_HIPPO: return "Hippo";
        case msgbase::FAMILY_OMEN: return "OMEN";
        case msgbase::FAMILY_QWK: return "QWK";
        default: return "";
    }
}

// The first match wins, so a directory holding both CONTROL.DAT and an .INF file counts as QWK.
// The identifier test is skipped when the identifier is empty, since it would look for a file
// called just ".HD".
uint8_t detectFamily(const std::string& work_dir, const std::string& identifier) {
    if (!identifier.empty() && plainFileExists(work_dir, identifier + ".HD")) return msgbase::FAMILY_HIPPO;
    if (plainFileExists(work_dir, "CONTROL.DAT")) return msgbase::FAMILY_QWK;
    if (!platform::findFiles(work_dir, "NEWMSG??.TXT").empty()) return msgbase::FAMILY_OMEN;
    if (!platform::findFiles(work_dir, "*.INF").empty()) return msgbase::FAMILY_BLUEWAVE;
    return 0;
}

void showOpenResultBox(int code, uint8_t family) {
    ui::MessageBox box;
    switch (code) {
        case msgbase::OPEN_NOT_BUILT:
            box.title = "Unsupported mail packet";
            box.lines = {familyDisplayName(family) + " packets are not supported yet"};
            break;
        case msgbase::OPEN_FILE_ERROR:
            box.title = "Corrupted mail packet";
            box.lines = {"One or more files were missing or broken",
                         "from packet, don't know how to handle this"};
            break;
        case msgbase::OPEN_NO_MEMORY:
            box.title = "Out of memory";
            box.lines = {"Not enough memory to open packet!"};
            break;
        case msgbase::OPEN_STATUS_CREATE:
            box.title = "Error opening mail packet";
            box.lines = {"Could not create file!"};
            break;
        case msgbase::OPEN_STATUS_WRITE:
            box.title = "Error opening mail packet";
            box.lines = {"Could not write to file! Out of disk space?"};
            break;
        // Returning here, before the noticeBox call below the switch, keeps a code without a text
        // from showing an empty box.
        default:
            return;
    }
    ui::noticeBox(box, 5);
}

std::string packetTimeString(int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    // A time that cannot be converted falls back to an all-zero tm, so the formatting below still
    // works on defined values.
    if (localtime_r(&t, &tm) == nullptr) tm = std::tm{};
    char buf[48];
    // tm_mon counts from 0 and tm_year from 1900: December (11) asks for month 12, and the year
    // 2005 (105) prints as 05.
    std::snprintf(buf, sizeof buf, "%02d %s %02d  %02d:%02d", tm.tm_mday,
                  msgbase::theOpenPacket().monthAbbreviation(tm.tm_mon + 1).c_str(), tm.tm_year % 100, tm.tm_hour,
                  tm.tm_min);
    return buf;
}

// Without an open packet the totals stay zero. Areas are numbered from 1, and each is selected
// before it is counted; the loop does not put an earlier selection back.
PacketTotals packetTotals(bool with_unread) {
    PacketTotals totals;
    msgbase::MailPacket* p = msgbase::openedPacket();
    if (!p) return totals;
    for (int a = 1; a <= p->info.area_count; ++a) {
        // The reference lives in the area window: copy it before the next
        // operation can move the window.
        const msgbase::AreaRef area = p->areaRecord(a);
        if (!p->selectArea(area)) continue;
        // A negative count is raised to 0 before the cast, because -1 as unsigned would add
        // 4294967295 to the sum.
        totals.messages += static_cast<unsigned>(std::max(0, p->messageCount(area)));
        totals.personal += static_cast<unsigned>(std::max(0, p->personalCount(area)));
        if (with_unread) totals.unread += static_cast<unsigned>(std::max(0, p->unreadCount(area)));
    }
    return totals;
}

// The division rounds down, so the result rounds up: 1 unread of 3 gives 100 - 33 = 67, and 1
// unread of 1000 gives 100 although a message is left. Limiting unread keeps the subtraction from
// going below 0, and the 64-bit product cannot overflow.
uint8_t readPercentage(unsigned messages, unsigned unread) {
    if (messages == 0) return 0;
    unread = std::min(unread, messages);
    return static_cast<uint8_t>(100 - (static_cast<unsigned long long>(unread) * 100 / messages));
}

ReplyPacketJob replyPacketJobFor(const OpenPacketState& st, unsigned reply_count, bool pending) {
    ReplyPacketJob job;
    const msgbase::OpenPacket& owner = msgbase::theOpenPacket();
    job.family = owner.family();
    job.identifier = owner.identifier();
    job.archiver = openArchiver();
    job.reply_extension = st.reply_extension;
    // Copied as it stands now; settling the old reply packet later does not reach a job already
    // built.
    job.settled = st.settled;
    job.reply_count = reply_count;
    job.pending_changes = pending;
    return job;
}

bool openMailPacket(const PacketSelection& selection) {
    // Declared first so that it is destroyed last: after the closing steps have used the screen,
    // and on the early return as well.
    ui::ScreenGuard guard;
    if (!beginPacket(selection)) return false;
    runPacketMenu();
    closeOpenedPacket();
    return true;
}

}  // namespace quillon::packets
