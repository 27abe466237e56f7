// Closing a packet: the steps after Enter in the close dialog, from the
// packet's place in "PACKETS.INF" to what becomes of the packet file.

#include <algorithm>
#include <vector>

#include "frame/config_record.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "packets/archiver_host.h"
#include "packets/archiver_settings.h"
#include "packets/archiver_status_save.h"
#include "packets/close_dialog.h"
#include "packets/hippo/hippo_packet.h"
#include "packets/packet_life_paths.h"
#include "packets/packet_open.h"
#include "packets/packet_steps.h"
#include "packets/packets_inf.h"
#include "packets/reply_packet.h"
#include "packets/unpacked_index.h"
#include "packets/work_dirs.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"

namespace quillon::packets {

namespace {

// What the closing steps work with and hand on to each other.
struct Closing {
    Closing()
        : cfg(frame::config()), settings(archiverSettings()), runner(openingRunner()), ui(openingUi()) {}

    const frame::ConfigRecord& cfg;
    ArchiverSettings settings;
    ProgramRunner& runner;
    ArchiverUi& ui;
    bool rename = false;         // renaming is (still) wanted
    PacketsInf inf;
    bool inf_open = false;
    int position = 0;            // the packet's record in "PACKETS.INF", from 1
    PacketTotals totals;
    uint16_t stored_number = 0;
    std::string status_name;     // the status file in the Work path
    unsigned reply_count = 0;
    bool pending = false;        // offline-configuration changes wait
    bool built = false;          // the reply packet was built (or nothing needed building)
    std::string packet_path;     // browse directory + packet file name, after renaming
    bool packet_gone = false;    // the packet file went with "Keep packets unpacked"
};

std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Two directory strings name the same directory (DOS names: ignoring case).
bool isSameDirectory(const std::string& a, const std::string& b) {
    return platform::equalsCaseless(withoutTrailingSlash(absolutePath(platform::normalizePath(a))),
                                    withoutTrailingSlash(absolutePath(platform::normalizePath(b))));
}

// Moves a packet file into dir: a rename, or when that fails (another
// file system) a copy whose original goes only when the copy succeeded.
// A file of the same name already in dir is an older packet: it is never
// copied over, and the packet stays where it is. False when the packet
// did not move.
bool moveFile(const std::string& from, const std::string& dir) {
    const std::string name = platform::baseName(from);
    if (!platform::findCaseless(dir, name).empty()) return false;
    const std::string to = platform::joinPath(dir, name);
    if (platform::renameFile(from, to)) return true;
    if (!platform::copyFile(from, to)) return false;
    platform::deleteFile(from);
    return true;
}

// The packet could not go to the Old msg packets directory: the user is
// told why, and the packet stays (with its record).
void packetNotMovedBox(ArchiverUi& ui, const std::string& packet_path, const std::string& old_dir) {
    const std::string name = platform::baseName(packet_path);
    const bool taken = !platform::findCaseless(old_dir, name).empty();
    ui.notice("Packet not moved",
              {taken ? "A file named " + name + " is already in" : "The packet " + name + " could not be moved to",
               old_dir, "The packet stays where it is."});
}

// The status file of a kept-unpacked packet as the unpacked-packet index
// stores it.
std::string storedStatusName(const OpenPacketState& st) {
    const auto records =
        readUnpackedIndex(configuredDirectory(frame::config().unpacked_dir), recordIdentifier(st.record));
    if (!records) return "";
    const std::string logical = recordIdentifier(st.record) + ".XTI";
    for (const auto& r : *records) {
        if (r.stored_number == st.record.stored_number &&
            platform::equalsCaseless(fieldText(r.logical_name), logical))
            return fieldText(r.stored_name);
    }
    return "";
}

// A new name must stay a plain name in the browse directory.
bool renameWanted(const CloseChoices& c) {
    return c.rename && platform::isPlainFileName(c.new_name) &&
           c.new_name.size() <= static_cast<size_t>(kNewNameLength);
}

// The packet's place in the database; a new name another record already
// carries is not taken.
void findPacketRecord(OpenPacketState& st, Closing& k) {
    k.inf_open = k.inf.openExisting(configuredDirectory(k.cfg.data_dir));
    if (!k.inf_open) return;
    const std::vector<PacketRecord> all = k.inf.readAll();
    for (size_t i = 0; i < all.size(); ++i) {
        const std::string name = recordFileName(all[i]);
        if (k.position == 0 && platform::equalsCaseless(name, st.file_name)) k.position = static_cast<int>(i) + 1;
        if (k.rename && platform::equalsCaseless(name, st.choices.new_name)) k.rename = false;
    }
    if (k.position == 0) k.position = static_cast<int>(all.size()) + 1;
}

void setDescription(OpenPacketState& st, Closing&) {
    const CloseChoices& c = st.choices;
    setFieldText(st.record.description, c.description_set ? c.description : std::string());
}

// The restart file names the new name before the packet file takes it and
// keeps the old one meanwhile: a start after a kill at any moment of the
// rename finds the packet under one of the two.
void renamePacket(OpenPacketState& st, Closing& k) {
    if (!k.rename) return;
    const std::string& new_name = st.choices.new_name;
    if (st.kept_unpacked) {
        if (!platform::pathExists(inBrowseDirectory(st, new_name))) st.file_name = new_name;
        return;
    }
    st.restart_file.setPacketFileName(new_name, st.file_name);
    packetStepReached("the restart file names the new name");
    if (platform::renameFile(inBrowseDirectory(st, st.file_name), inBrowseDirectory(st, new_name))) {
        packetStepReached("the packet file renamed");
        st.file_name = new_name;
    }
    // Should the reply packet fail below, the next start resumes the
    // packet under the name it has now on disk.
    st.restart_file.setPacketFileName(st.file_name);
}

// A Hippo packet kept unpacked at this opening for the first time has its
// stored-packet number from the import.
void countMessagesAgain(OpenPacketState& st, Closing& k) {
    k.totals = packetTotals(true);
    k.stored_number = st.kept_unpacked ? st.record.stored_number : 0;
    if (const auto* hippo = dynamic_cast<const HippoPacket*>(msgbase::openedPacket()); hippo && hippo->keptUnpacked())
        k.stored_number = hippo->storedNumber();
}

// The family writes its reply files; the packet closes.
void closePacketObject(OpenPacketState& st, Closing& k) {
    if (msgbase::MailPacket* p = msgbase::openedPacket()) {
        if (st.replies_open) p->closeReplies();
        st.replies_open = false;
        k.reply_count = p->info.reply_count;
        k.pending = p->offline_config_changed;
        // The status file as the packet object named it (the base path the
        // opening chose, which is the identifier for every family but a
        // Blue Wave packet whose area file names another).
        k.status_name = platform::baseName(p->basePath()) + "XTI";
    }
    msgbase::closePacket();
}

// The read marks go into the packet.
void saveReadMarks(OpenPacketState& st, Closing& k) {
    if (st.choices.delete_packet) return;
    StatusSaveJob job;
    job.browse_dir = st.browse_dir;
    job.packet_file_name = st.file_name;
    job.archiver = openArchiver();
    job.status_file_name = k.status_name;
    job.kept_unpacked = st.kept_unpacked;
    job.save_bookmarks = st.choices.save_bookmarks;
    if (st.kept_unpacked) job.stored_status_name = storedStatusName(st);
    saveStatusFileIntoPacket(job, k.settings, k.runner, k.ui);
}

void buildTheReplyPacket(OpenPacketState& st, Closing& k) {
    k.built = buildReplyPacket(replyPacketJobFor(st, k.reply_count, k.pending), k.settings, k.runner, k.ui);
}

// With the reply packet built nothing needs resuming: the restart file goes
// first, so that a kill while the work directories are emptied leaves a
// finished close, never a restart without its files.
void emptyWorkPaths(OpenPacketState& st, Closing& k) {
    if (!k.built) {
        st.restart_file.close();
        return;
    }
    st.restart_file.remove();
    packetStepReached("the restart file removed");
    eraseWorkDirectory(k.settings.work_dir, k.ui);
    eraseWorkDirectory(k.settings.reply_work_dir, k.ui);
}

void readPacketTimeAndSize(OpenPacketState& st, Closing& k) {
    k.packet_path = inBrowseDirectory(st, st.file_name);
    if (st.kept_unpacked) return;
    if (auto t = platform::fileTime(k.packet_path)) st.packet_time = *t;
    const int64_t size = platform::fileSize(k.packet_path);
    st.packet_size = size < 0 ? 0 : static_cast<uint32_t>(std::min<int64_t>(size, UINT32_MAX));
}

void fillPacketRecord(OpenPacketState& st, Closing& k) {
    PacketRecord& r = st.record;
    setFieldText(r.file_name, st.file_name);
    const msgbase::OpenPacket& owner = msgbase::theOpenPacket();
    setFieldText(r.identifier, owner.identifier());
    r.family = owner.family();
    r.message_count = static_cast<uint16_t>(std::min(k.totals.messages, 65535u));
    r.personal_count = static_cast<uint16_t>(std::min(k.totals.personal, 65535u));
    r.read_percent = readPercentage(k.totals.messages, k.totals.unread);
    r.archiver_type = owner.archiverType();
    r.stored_number = k.stored_number;
    r.file_size = st.packet_size;
    r.file_time = static_cast<uint32_t>(std::max<int64_t>(0, st.packet_time));
}

// Keep packets unpacked: a Hippo packet's archive is not needed.
void dropUnneededArchive(OpenPacketState& st, Closing& k) {
    const bool keep_unpacked = (k.cfg.packet_flags & frame::PF_KEEP_UNPACKED) != 0;
    const bool hippo = msgbase::theOpenPacket().family() == msgbase::FAMILY_HIPPO;
    if (hippo && !st.kept_unpacked && keep_unpacked) {
        if (k.cfg.packet_flags & frame::PF_KEEP_PACKED)
            moveFile(k.packet_path, configuredDirectory(k.cfg.old_packet_dir));
        else
            platform::deleteFile(k.packet_path);
        k.packet_gone = true;
    }
    st.record.kept_unpacked = (hippo && keep_unpacked) ? 1 : 0;
}

// Delete, move, or write the packet's record (also for a packet that
// could not be moved: it stays in its directory).
void disposeOfPacketFile(OpenPacketState& st, Closing& k) {
    const CloseChoices& c = st.choices;
    if (c.delete_packet) {
        if (!k.packet_gone) platform::deleteFile(k.packet_path);
        // A packet kept unpacked lives in its stored files: they go with it.
        if (st.record.kept_unpacked != 0)
            removeStoredPacket(configuredDirectory(k.cfg.unpacked_dir), recordIdentifier(st.record), k.stored_number);
        return;
    }
    if (c.move && !k.packet_gone && !st.kept_unpacked) {
        const std::string old_dir = configuredDirectory(k.cfg.old_packet_dir);
        if (moveFile(k.packet_path, old_dir)) return;
        packetNotMovedBox(k.ui, k.packet_path, old_dir);
    }
    if (k.inf_open && st.record.file_size != 0 && isSameDirectory(st.browse_dir, configuredDirectory(k.cfg.packet_dir)))
        k.inf.write(k.position, st.record);
}

void finishClosing(OpenPacketState& st, Closing& k) {
    k.inf.close();
    msgbase::theOpenPacket().end();
    st.is_open = false;
}

// The closing steps in their order, each named for the points a test can
// stop at.
using ClosingStep = void (*)(OpenPacketState&, Closing&);
struct NamedClosingStep {
    const char* name;
    ClosingStep run;
};
constexpr NamedClosingStep kClosingSteps[] = {
    {"find the packet record", findPacketRecord},
    {"set the description", setDescription},
    {"rename the packet", renamePacket},
    {"count the messages again", countMessagesAgain},
    {"close the packet object", closePacketObject},
    {"save the read marks", saveReadMarks},
    {"build the reply packet", buildTheReplyPacket},
    {"empty the work paths", emptyWorkPaths},
    {"read the packet time and size", readPacketTimeAndSize},
    {"fill the packet record", fillPacketRecord},
    {"drop an unneeded archive", dropUnneededArchive},
    {"dispose of the packet file", disposeOfPacketFile},
    {"finish closing", finishClosing},
};

}  // namespace

void closeOpenedPacket() {
    OpenPacketState& st = openPacketState();
    if (!st.is_open || msgbase::theOpenPacket().informationOnly()) return;
    Closing k;
    k.rename = renameWanted(st.choices);
    for (const NamedClosingStep& step : kClosingSteps) {
        packetStepReached(step.name);
        step.run(st, k);
    }
}

}  // namespace quillon::packets
