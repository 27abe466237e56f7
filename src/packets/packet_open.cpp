#include "packets/packet_open.h"

#include <algorithm>
#include <ctime>

#include "compose/translation_tables.h"
#include "frame/config_record.h"
#include "frame/preferences.h"
#include "msgbase/packet.h"
#include "packets/archiver_host.h"
#include "packets/archiver_settings.h"
#include "packets/archiver_status_save.h"
#include "packets/close_dialog.h"
#include "packets/old_reply_dialog.h"
#include "packets/packet_menu.h"
#include "packets/packets_inf.h"
#include "packets/reply_only.h"
#include "packets/reply_packet.h"
#include "packets/unpack.h"
#include "packets/unpacked_index.h"
#include "packets/work_dirs.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"
#include "reader/area_list.h"
#include "reader/bulletin_list.h"
#include "reader/new_message_area.h"
#include "reader/personal_index.h"
#include "ui/dialogs.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::packets {

namespace {

using msgbase::MailPacket;

std::string dirOf(const char* field_text) {
    std::string d = platform::normalizePath(field_text);
    if (!d.empty() && d.back() != '/') d += '/';
    return d;
}
std::string configDir(const char (&field)[256]) { return dirOf(fieldText(field).c_str()); }

std::string inBrowseDir(const OpenPacketState& st, const std::string& name) {
    return platform::joinPath(st.browse_dir, name);
}

// The reply packet of the open packet as it lies in the Reply packets
// directory, or the name it will get. OMEN: the first file of identifier +
// ".*" there.
std::string findReplyPacket(const OpenPacketState& st) {
    const std::string dir = configDir(frame::config().reply_packet_dir);
    if (st.family == msgbase::FAMILY_OMEN) {
        auto found = platform::findFiles(dir, st.identifier + ".*");
        if (!found.empty()) return platform::joinPath(dir, found.front().name);
    }
    const std::string name = st.identifier + st.reply_extension;
    std::string real = platform::findCaseless(dir, name);
    return real.empty() ? platform::joinPath(dir, name) : real;
}

void cannotOpenBox(const std::string& path) {
    ui::MessageBox box;
    box.lines = {"Cannot open file", path};
    box.stress_line = 1;
    ui::informBox(box);
}

// Moves a packet file into dir: a rename, or when that fails (another
// file system) a copy whose original goes only when the copy succeeded.
// A file of the same name already in dir is an older packet: it is never
// copied over, and the packet stays where it is.
void moveFile(const std::string& from, const std::string& dir) {
    const std::string name = platform::baseName(from);
    if (!platform::findCaseless(dir, name).empty()) return;
    const std::string to = platform::joinPath(dir, name);
    if (platform::renameFile(from, to)) return;
    if (platform::copyFile(from, to)) platform::deleteFile(from);
}

// The status file of a kept-unpacked packet as the unpacked-packet index
// stores it.
std::string storedStatusName(const OpenPacketState& st) {
    const auto records =
        readUnpackedIndex(configDir(frame::config().unpacked_dir), recordIdentifier(st.record));
    if (!records) return "";
    const std::string logical = recordIdentifier(st.record) + ".XTI";
    for (const auto& r : *records) {
        if (r.stored_number == st.record.stored_number &&
            platform::equalsCaseless(fieldText(r.logical_name), logical))
            return fieldText(r.stored_name);
    }
    return "";
}

void resetState(OpenPacketState& st) {
    st.restart_file.close();
    st.is_open = false;
    st.reply_only = false;
    st.restart = false;
    st.kept_unpacked = false;
    st.browse_dir.clear();
    st.file_name.clear();
    st.identifier.clear();
    st.omen_board.clear();
    st.family = 0;
    st.archiver = ArchiverType::Aux;
    st.reply_extension.clear();
    st.reply_packet_path.clear();
    st.format_name.clear();
    st.settled = false;
    st.record = PacketRecord{};
    st.choices = CloseChoices{};
    st.packet_time = 0;
    st.packet_size = 0;
    st.messages = 0;
    st.personal = 0;
    st.replies_open = false;
}

std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Two directory strings name the same directory (DOS names: ignoring case).
bool isSameDirectory(const std::string& a, const std::string& b) {
    return platform::equalsCaseless(withoutTrailingSlash(absolutePath(platform::normalizePath(a))),
                                    withoutTrailingSlash(absolutePath(platform::normalizePath(b))));
}

// A failed opening: nothing stays open.
bool giveUp(OpenPacketState& st, int box_code) {
    msgbase::closePacket();
    st.restart_file.remove();
    frame::setOpenPacketIdentifier("");
    st.is_open = false;
    if (box_code != 0) showOpenResultBox(box_code);
    return false;
}

}  // namespace

OpenPacketState& openPacketState() {
    static OpenPacketState state;
    return state;
}

namespace {
ProgramRunner* g_runner = nullptr;
ArchiverUi* g_ui = nullptr;
}  // namespace

void setOpeningSeams(ProgramRunner* runner, ArchiverUi* ui) {
    g_runner = runner;
    g_ui = ui;
}
ProgramRunner& openingRunner() { return g_runner ? *g_runner : programRunner(); }
ArchiverUi& openingUi() { return g_ui ? *g_ui : archiverUi(); }

void resetOpenPacketState() { resetState(openPacketState()); }

const std::string& formatName() { return openPacketState().format_name; }

std::string familyDisplayName(uint8_t family) {
    switch (family) {
        case msgbase::FAMILY_BLUEWAVE: return "Blue Wave";
        case msgbase::FAMILY_HIPPO: return "Hippo";
        case msgbase::FAMILY_OMEN: return "OMEN";
        case msgbase::FAMILY_QWK: return "QWK";
        default: return "";
    }
}

uint8_t detectFamily(const std::string& work_dir, const std::string& identifier) {
    if (!identifier.empty() && plainFileExists(work_dir, identifier + ".HD")) return msgbase::FAMILY_HIPPO;
    if (plainFileExists(work_dir, "CONTROL.DAT")) return msgbase::FAMILY_QWK;
    if (!platform::findFiles(work_dir, "NEWMSG??.TXT").empty()) return msgbase::FAMILY_OMEN;
    if (!platform::findFiles(work_dir, "*.INF").empty()) return msgbase::FAMILY_BLUEWAVE;
    return 0;
}

void showOpenResultBox(int code) {
    ui::MessageBox box;
    switch (code) {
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
        default:
            return;
    }
    ui::noticeBox(box, 5);
}

std::string packetTimeString(int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (localtime_r(&t, &tm) == nullptr) tm = std::tm{};
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d %s %02d  %02d:%02d", tm.tm_mday,
                  msgbase::monthAbbreviation(tm.tm_mon + 1).c_str(), tm.tm_year % 100, tm.tm_hour,
                  tm.tm_min);
    return buf;
}

PacketTotals packetTotals(bool with_unread) {
    PacketTotals totals;
    MailPacket* p = msgbase::openedPacket();
    if (!p) return totals;
    for (int a = 1; a <= p->info.area_count; ++a) {
        // The reference lives in the area window: copy it before the next
        // operation can move the window.
        const msgbase::AreaRef area = p->areaRecord(a);
        if (!p->selectArea(area)) continue;
        totals.messages += static_cast<unsigned>(std::max(0, p->messageCount(area)));
        totals.personal += static_cast<unsigned>(std::max(0, p->personalCount(area)));
        if (with_unread) totals.unread += static_cast<unsigned>(std::max(0, p->unreadCount(area)));
    }
    return totals;
}

uint8_t readPercentage(unsigned messages, unsigned unread) {
    if (messages == 0) return 0;
    unread = std::min(unread, messages);
    return static_cast<uint8_t>(100 - (static_cast<unsigned long long>(unread) * 100 / messages));
}

// --- opening -------------------------------------------------------------------

bool beginPacket(const PacketSelection& sel) {
    OpenPacketState& st = openPacketState();
    if (st.is_open) return false;
    resetState(st);
    const frame::ConfigRecord& cfg = frame::config();
    const ArchiverSettings settings = archiverSettings();
    ProgramRunner& runner = openingRunner();
    ArchiverUi& ui = openingUi();
    const std::string work = configDir(cfg.work_dir);

    st.browse_dir = sel.browse_dir.empty() ? configDir(cfg.packet_dir) : dirOf(sel.browse_dir.c_str());
    st.file_name = sel.file_name;
    st.record = sel.record;
    st.restart = sel.restart;
    st.kept_unpacked = sel.record.kept_unpacked != 0;

    // 1. The description the packet record remembers.
    st.choices.description = fieldText(sel.record.description);
    st.choices.description_set = !st.choices.description.empty();

    const std::string packet_path = inBrowseDir(st, st.file_name);
    if (!platform::isPlainFileName(st.file_name)) {
        cannotOpenBox(packet_path);
        return false;
    }
    st.identifier = identifierFromFileName(st.file_name);

    if (st.restart) {
        // The Work path still holds the unpacked packet.
        st.archiver = sel.archiver_type;
        st.settled = sel.reply_packet_settled;
    }
    if (st.kept_unpacked) {
        // 2. Nothing to unpack: the family's open works on the stored files.
        st.archiver = archiverTypeFromByte(sel.record.archiver_type);
        if (!st.restart && !prepareWorkDirectories(settings, ui)) return false;
    } else if (!st.restart) {
        // 3. Unpack.
        platform::DosFile f;
        if (!f.open(packet_path, platform::OpenMode::Read)) {
            cannotOpenBox(packet_path);
            return false;
        }
        f.close();
        st.archiver = detectArchiverTypeOfFile(platform::resolveCaseless(packet_path));
        if (!unpackPacket(platform::resolveCaseless(packet_path), st.archiver, settings, runner, ui))
            return false;
    }

    // 4. From here an interruption can be resumed.
    RestartRecord restart{};
    setFieldText(restart.packet_file_name, st.file_name);
    restart.archiver_type = static_cast<uint8_t>(st.archiver);
    restart.reply_packet_settled = st.settled ? 1 : 0;
    restart.packet_record = st.record;
    st.restart_file.create(work, restart, ui);

    // 5. The family.
    st.family = st.kept_unpacked ? st.record.family : detectFamily(work, st.identifier);

    // 6. Family settings and the packet object.
    std::string base;
    switch (st.family) {
        case msgbase::FAMILY_BLUEWAVE: {
            st.format_name = "BW";
            st.reply_extension = ".NEW";
            auto inf = platform::findFiles(work, "*.INF");
            if (inf.empty()) return giveUp(st, msgbase::OPEN_FILE_ERROR);
            const std::string& name = inf.front().name;
            base = platform::joinPath(work, name.substr(0, name.size() - 3));
            break;
        }
        case msgbase::FAMILY_HIPPO:
            st.format_name = "Hippo";
            st.reply_extension = ".HRA";
            base = platform::joinPath(work, st.identifier + ".");
            break;
        case msgbase::FAMILY_OMEN: {
            st.format_name = "OMEN";
            st.reply_extension = archiverDefaultExtension(st.archiver);
            auto newmsg = platform::findFiles(work, "NEWMSG??.TXT");
            if (!newmsg.empty() && newmsg.front().name.size() >= 8) st.omen_board = newmsg.front().name.substr(6, 2);
            base = platform::joinPath(work, st.identifier + ".");
            break;
        }
        case msgbase::FAMILY_QWK:
            st.format_name = "QWK";
            st.reply_extension = ".REP";
            base = platform::joinPath(work, st.identifier + ".");
            break;
        default:
            st.format_name.clear();
            return giveUp(st, msgbase::OPEN_FILE_ERROR);
    }
    msgbase::setInformationOnly(false);
    msgbase::setPacketIdentifier(st.identifier);
    msgbase::setPacketArchiverType(static_cast<uint8_t>(st.archiver));
    const int result = msgbase::openPacket(base, st.family);
    if (result != msgbase::OPEN_OK) {
        st.format_name.clear();
        return giveUp(st, result);
    }
    // A new packet has had no personal-mail scan yet.
    reader::setPersonalScanDone(false);
    // The Blue Wave family takes the identifier its area file carries.
    st.identifier = msgbase::packetIdentifier();
    if (st.family == msgbase::FAMILY_OMEN) {
        st.identifier = "RETURN" + st.omen_board;
        msgbase::setPacketIdentifier(st.identifier);
    }
    frame::setOpenPacketIdentifier(st.identifier);
    st.is_open = true;

    // 7. and 8. The reply packet, and an old one still waiting.
    st.reply_packet_path = findReplyPacket(st);
    if (platform::fileExists(st.reply_packet_path) && (!st.restart || !st.settled)) {
        if (!st.settled) settleOldReplyPacket(true);
    } else {
        st.settled = true;
        st.restart_file.setReplyPacketSettled(true);
    }

    // 9. The reply store.
    MailPacket* p = msgbase::openedPacket();
    if (!st.replies_open) {
        p->openReplies();
        st.replies_open = true;
    }

    // 10. The host information file (the importers of the other families
    // wrote theirs already).
    const std::string inf_name = st.identifier + ".INF";
    if (platform::isPlainFileName(inf_name))
        p->saveAreaFile(platform::caselessPath(configDir(cfg.data_dir), inf_name));

    // 11. and 12. Statistics, time and size.
    const PacketTotals totals = packetTotals(false);
    st.messages = totals.messages;
    st.personal = totals.personal;
    if (st.kept_unpacked) {
        st.packet_time = st.record.file_time;
        st.packet_size = st.record.file_size;
    } else {
        st.packet_time = platform::fileTime(packet_path).value_or(0);
        st.packet_size = static_cast<uint32_t>(std::max<int64_t>(0, platform::fileSize(packet_path)));
    }
    return true;
}

// --- the old reply packet ---------------------------------------------------------

void settleOldReplyPacket(bool when_opening) {
    OpenPacketState& st = openPacketState();
    const int choice = oldReplyPacketDialog(st.reply_packet_path, when_opening);
    if (choice == kOldReplyLoad) {
        ReplyStoreHooks hooks;
        hooks.close_replies = [&st] {
            MailPacket* p = msgbase::openedPacket();
            if (p && st.replies_open) p->closeReplies();
            st.replies_open = false;
        };
        hooks.mark_settled = [&st] { st.settled = true; };
        hooks.open_replies = [&st](const std::string&) {
            if (MailPacket* p = msgbase::openedPacket()) {
                p->openReplies();
                st.replies_open = true;
            }
        };
        // Not loaded (no usable Reply work path): it stays unsettled.
        if (unpackReplyPacket(st.reply_packet_path, st.identifier, archiverSettings(), hooks, openingRunner(),
                              openingUi()))
            st.settled = true;
    } else if (choice == kOldReplyDelete) {
        platform::deleteFile(st.reply_packet_path);
        st.settled = true;
    }
    if (!st.reply_only) st.restart_file.setReplyPacketSettled(st.settled);
}

bool ensureReplyPacketSettled() {
    OpenPacketState& st = openPacketState();
    if (!st.is_open || st.settled) return true;
    if (!platform::fileExists(st.reply_packet_path)) return true;
    settleOldReplyPacket(false);
    return st.settled;
}

// --- closing -----------------------------------------------------------------------

ReplyPacketJob replyPacketJobFor(const OpenPacketState& st, unsigned reply_count, bool pending) {
    ReplyPacketJob job;
    job.family = st.family;
    job.identifier = st.identifier;
    job.archiver = st.archiver;
    job.reply_extension = st.reply_extension;
    job.settled = st.settled;
    job.reply_count = reply_count;
    job.pending_changes = pending;
    return job;
}

void closeOpenedPacket() {
    OpenPacketState& st = openPacketState();
    if (!st.is_open || st.reply_only) return;
    const frame::ConfigRecord& cfg = frame::config();
    const ArchiverSettings settings = archiverSettings();
    ProgramRunner& runner = openingRunner();
    ArchiverUi& ui = openingUi();
    CloseChoices& c = st.choices;
    MailPacket* p = msgbase::openedPacket();

    // A new name must stay a plain name in the browse directory.
    bool rename = c.rename && platform::isPlainFileName(c.new_name) &&
                  c.new_name.size() <= static_cast<size_t>(kNewNameLength);

    // 1. The packet's place in the database; a new name another record
    // already carries is not taken.
    PacketsInf inf;
    const bool inf_open = inf.openExisting(configDir(cfg.data_dir));
    int position = 0;
    if (inf_open) {
        const std::vector<PacketRecord> all = inf.readAll();
        for (size_t k = 0; k < all.size(); ++k) {
            const std::string name = recordFileName(all[k]);
            if (position == 0 && platform::equalsCaseless(name, st.file_name)) position = static_cast<int>(k) + 1;
            if (rename && platform::equalsCaseless(name, c.new_name)) rename = false;
        }
        if (position == 0) position = static_cast<int>(all.size()) + 1;
    }

    // 2. Description.
    setFieldText(st.record.description, c.description_set ? c.description : std::string());

    // 3. Renaming.
    if (rename) {
        if (!st.kept_unpacked) {
            if (platform::renameFile(inBrowseDir(st, st.file_name), inBrowseDir(st, c.new_name))) {
                st.file_name = c.new_name;
                // Should the reply packet fail below, the next start resumes
                // the packet under the name it has now on disk.
                st.restart_file.setPacketFileName(st.file_name);
            }
        } else if (!platform::pathExists(inBrowseDir(st, c.new_name))) {
            st.file_name = c.new_name;
        }
    }

    // 4. and 5. Statistics, stored-packet number.
    const PacketTotals totals = packetTotals(true);
    const uint16_t stored_number = st.kept_unpacked ? st.record.stored_number : 0;

    // 6. The family writes its reply files; the packet closes.
    std::string status_name;
    unsigned reply_count = 0;
    bool pending = false;
    if (p) {
        if (st.replies_open) p->closeReplies();
        st.replies_open = false;
        reply_count = p->info.reply_count;
        pending = p->offline_config_changed;
        // The status file as the packet object named it (the base path the
        // opening chose, which is the identifier for every family but a
        // Blue Wave packet whose area file names another).
        status_name = platform::baseName(p->basePath()) + "XTI";
    }
    msgbase::closePacket();
    frame::setOpenPacketIdentifier("");

    // 7. The read marks go into the packet.
    if (!c.delete_packet) {
        StatusSaveJob job;
        job.browse_dir = st.browse_dir;
        job.packet_file_name = st.file_name;
        job.archiver = st.archiver;
        job.status_file_name = status_name;
        job.kept_unpacked = st.kept_unpacked;
        job.save_bookmarks = c.save_bookmarks;
        if (st.kept_unpacked) job.stored_status_name = storedStatusName(st);
        saveStatusFileIntoPacket(job, settings, runner, ui);
    }

    // 8. The reply packet.
    const bool built = buildReplyPacket(replyPacketJobFor(st, reply_count, pending), settings, runner, ui);

    // 9. With the reply packet built nothing needs resuming.
    st.restart_file.close();
    if (built) {
        eraseWorkDirectory(settings.work_dir, ui);
        eraseWorkDirectory(settings.reply_work_dir, ui);
    }

    // 10. Time and size now.
    const std::string packet_path = inBrowseDir(st, st.file_name);
    if (!st.kept_unpacked) {
        if (auto t = platform::fileTime(packet_path)) st.packet_time = *t;
        const int64_t size = platform::fileSize(packet_path);
        st.packet_size = size < 0 ? 0 : static_cast<uint32_t>(std::min<int64_t>(size, UINT32_MAX));
    }

    // 11. The record.
    PacketRecord& r = st.record;
    setFieldText(r.file_name, st.file_name);
    setFieldText(r.identifier, st.identifier);
    r.family = st.family;
    r.message_count = static_cast<uint16_t>(std::min(totals.messages, 65535u));
    r.personal_count = static_cast<uint16_t>(std::min(totals.personal, 65535u));
    r.read_percent = readPercentage(totals.messages, totals.unread);
    r.archiver_type = static_cast<uint8_t>(st.archiver);
    r.stored_number = stored_number;
    r.file_size = st.packet_size;
    r.file_time = static_cast<uint32_t>(std::max<int64_t>(0, st.packet_time));

    // 12. Keep packets unpacked: a Hippo packet's archive is not needed.
    const bool keep_unpacked = (cfg.packet_flags & frame::PF_KEEP_UNPACKED) != 0;
    bool packet_gone = false;
    if (st.family == msgbase::FAMILY_HIPPO && !st.kept_unpacked && keep_unpacked) {
        if (cfg.packet_flags & frame::PF_KEEP_PACKED)
            moveFile(packet_path, configDir(cfg.old_packet_dir));
        else
            platform::deleteFile(packet_path);
        packet_gone = true;
    }
    r.kept_unpacked = (st.family == msgbase::FAMILY_HIPPO && keep_unpacked) ? 1 : 0;

    // 13. What becomes of the packet file.
    if (c.delete_packet) {
        if (!packet_gone) platform::deleteFile(packet_path);
    } else if (c.move) {
        if (!packet_gone && !st.kept_unpacked) moveFile(packet_path, configDir(cfg.old_packet_dir));
    } else if (inf_open && r.file_size != 0 && isSameDirectory(st.browse_dir, configDir(cfg.packet_dir))) {
        inf.write(position, r);
    }
    // 14.
    inf.close();
    st.is_open = false;
    st.format_name.clear();
}

void openMailPacket(const PacketSelection& selection) {
    ui::ScreenGuard guard;
    if (!beginPacket(selection)) return;
    runPacketMenu();
    closeOpenedPacket();
}

void installPacketOpening() {
    setOpenPacketHandler([](PacketSelection& sel) { openMailPacket(sel); });
    setReplyOnlyHandler([](const std::string& identifier) { runReplyOnly(identifier); });
    reader::setReplyPacketSettledCheck(ensureReplyPacketSettled);
    PacketMenuHooks& h = packetMenuHooks();
    h.reading_area_list = [] { reader::readingAreaList(); };
    h.new_message_in_chosen_area = [] { reader::newMessageInChosenArea(false); };
    h.bulletin_list = [] { reader::bulletinList(); };
}

}  // namespace quillon::packets
