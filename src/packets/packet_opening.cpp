// Opening a packet: the steps from the packet the list chose to the open
// packet the packet menu works on, and the old reply packet's settling.

#include <algorithm>

#include "compose/macros.h"
#include "frame/config_record.h"
#include "frame/preferences.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "msgbase/packet_names.h"
#include "packets/archiver_host.h"
#include "packets/archiver_settings.h"
#include "packets/old_reply_dialog.h"
#include "packets/packet_life_paths.h"
#include "packets/packet_open.h"
#include "packets/omen/omen_records.h"
#include "packets/qwk/qwk_packet.h"
#include "packets/reply_packet_name.h"
#include "packets/unpack.h"
#include "packets/work_dirs.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"
#include "reader/packet_settings.h"
#include "reader/personal_index.h"
#include "ui/dialogs.h"

namespace quillon::packets {

namespace {

using msgbase::MailPacket;

// What every opening step works with. Identifier, archiver and family are
// found out step by step; openPacketObject hands them to the packet's
// owner, which alone keeps them from then on.
struct Opening {
    const frame::ConfigRecord& cfg;
    ArchiverSettings settings;
    ProgramRunner& runner;
    ArchiverUi& ui;
    std::string work;         // the Work path
    std::string packet_path;  // browse directory + packet file name
    std::string identifier;   // the packet file name without its extension
    ArchiverType archiver = ArchiverType::Aux;
    uint8_t family = 0;
};

void cannotOpenBox(const std::string& path) {
    ui::MessageBox box;
    box.lines = {"Cannot open file", path};
    box.stress_line = 1;
    ui::informBox(box);
}

// A failed opening: nothing stays open.
bool giveUp(OpenPacketState& st, int box_code, uint8_t family) {
    msgbase::theOpenPacket().end();
    st.restart_file.remove();
    st.is_open = false;
    if (box_code != 0) showOpenResultBox(box_code, family);
    return false;
}

void takeSelection(OpenPacketState& st, const PacketSelection& sel, const Opening& o) {
    st.browse_dir = sel.browse_dir.empty() ? configuredDirectory(o.cfg.packet_dir)
                                           : directoryPath(sel.browse_dir.c_str());
    st.file_name = sel.file_name;
    st.record = sel.record;
    st.restart = sel.restart;
    st.kept_unpacked = sel.record.kept_unpacked != 0;
}

// The description the packet record remembers.
void rememberDescription(OpenPacketState& st) {
    st.choices.description = fieldText(st.record.description);
    st.choices.description_set = !st.choices.description.empty();
}

// The packet file name must stay a plain name in the browse directory,
// and the identifier it gives must name none of the reader's own files.
bool takeIdentifierFromName(const OpenPacketState& st, Opening& o) {
    if (!platform::isPlainFileName(st.file_name) ||
        !msgbase::usablePacketIdentifier(identifierFromFileName(st.file_name))) {
        cannotOpenBox(o.packet_path);
        return false;
    }
    o.identifier = identifierFromFileName(st.file_name);
    return true;
}

// After an interruption the Work path still holds the unpacked packet, and
// the restart file tells its archiver and flag. A rename the kill cut short
// is finished: the restart file names the new name, the packet file may
// still have the old one.
void resumeFromRestartFile(OpenPacketState& st, const PacketSelection& sel, Opening& o) {
    o.archiver = sel.archiver_type;
    st.settled = sel.reply_packet_settled;
    const std::string previous = interruptedRenameSource(o.work);
    if (st.kept_unpacked || previous.empty() || platform::pathExists(o.packet_path)) return;
    const std::string previous_path = inBrowseDirectory(st, previous);
    if (!platform::pathExists(previous_path) || platform::renameFile(previous_path, o.packet_path)) return;
    // The new name cannot be taken: the packet keeps its old one.
    st.file_name = previous;
    o.identifier = identifierFromFileName(st.file_name);
}

// Nothing to unpack: the family's open works on the stored files.
bool prepareKeptUnpacked(const OpenPacketState& st, Opening& o) {
    o.archiver = archiverTypeFromByte(st.record.archiver_type);
    return st.restart || prepareWorkDirectories(o.settings, o.ui);
}

bool unpackIntoWorkPath(Opening& o) {
    platform::DosFile f;
    if (!f.open(o.packet_path, platform::OpenMode::Read)) {
        cannotOpenBox(o.packet_path);
        return false;
    }
    f.close();
    const std::string real_path = platform::resolveCaseless(o.packet_path);
    o.archiver = detectArchiverTypeOfFile(real_path);
    return unpackPacket(real_path, o.archiver, o.settings, o.runner, o.ui);
}

// The packet's files into the Work path (or found there).
bool fillWorkPath(OpenPacketState& st, const PacketSelection& sel, Opening& o) {
    if (st.restart) {
        resumeFromRestartFile(st, sel, o);
        o.packet_path = inBrowseDirectory(st, st.file_name);
    }
    if (st.kept_unpacked) return prepareKeptUnpacked(st, o);
    if (!st.restart) return unpackIntoWorkPath(o);
    return true;
}

// From here an interruption can be resumed.
void writeRestartFile(OpenPacketState& st, const Opening& o) {
    RestartRecord restart{};
    setFieldText(restart.packet_file_name, st.file_name);
    restart.archiver_type = static_cast<uint8_t>(o.archiver);
    restart.reply_packet_settled = st.settled ? 1 : 0;
    restart.packet_record = st.record;
    st.restart_file.create(o.work, restart, o.ui);
}

void recogniseFamily(const OpenPacketState& st, Opening& o) {
    o.family = st.kept_unpacked ? st.record.family : detectFamily(o.work, o.identifier);
}

// The family's reply extension, and the base path its open takes; false
// for a packet of no family or without its area file.
bool chooseFamilySettings(OpenPacketState& st, const Opening& o, std::string& base) {
    switch (o.family) {
        case msgbase::FAMILY_BLUEWAVE: {
            st.reply_extension = ".NEW";
            auto inf = platform::findFiles(o.work, "*.INF");
            if (inf.empty()) return false;
            const std::string& name = inf.front().name;
            base = platform::joinPath(o.work, name.substr(0, name.size() - 3));
            return true;
        }
        case msgbase::FAMILY_HIPPO:
            st.reply_extension = ".HRA";
            base = platform::joinPath(o.work, o.identifier + ".");
            return true;
        case msgbase::FAMILY_OMEN: {
            st.reply_extension = archiverDefaultExtension(o.archiver);
            st.omen_board = omenBoardIdIn(o.work);
            if (st.omen_board.empty()) return false;
            base = platform::joinPath(o.work, o.identifier + ".");
            return true;
        }
        case msgbase::FAMILY_QWK:
            st.reply_extension = ".REP";
            base = platform::joinPath(o.work, o.identifier + ".");
            return true;
        default:
            return false;
    }
}

// The packet object. The Blue Wave family takes the identifier its area
// file carries; an OMEN packet is known as "RETURN" + board id.
bool openPacketObject(OpenPacketState& st, const Opening& o, const std::string& base) {
    msgbase::OpenPacket& owner = msgbase::theOpenPacket();
    owner.setSettings(reader::packetSettings());
    const int result =
        owner.open(msgbase::OpenRequest{base, o.family, o.identifier, static_cast<uint8_t>(o.archiver), false});
    if (result != msgbase::OPEN_OK) return giveUp(st, result, o.family);
    // A new packet has had no personal-mail scan yet.
    reader::setPersonalScanDone(false);
    if (o.family == msgbase::FAMILY_OMEN) owner.setIdentifier(omenReturnIdentifier(st.omen_board));
    st.is_open = true;
    return true;
}

// The reply packet of the open packet as it lies in the Reply packets
// directory, or the name it will get.
std::string findReplyPacket(const OpenPacketState& st) {
    const msgbase::OpenPacket& owner = msgbase::theOpenPacket();
    return replyPacketPath(configuredDirectory(frame::config().reply_packet_dir), owner.family(), owner.identifier(),
                           st.omen_board, st.reply_extension);
}

// The reply packet, and an old one still waiting.
void settleReplyPacketWhenOpening(OpenPacketState& st) {
    st.reply_packet_path = findReplyPacket(st);
    if (platform::fileExists(st.reply_packet_path) && (!st.restart || !st.settled)) {
        if (!st.settled) settleOldReplyPacket(true);
    } else {
        st.settled = true;
        st.restart_file.setReplyPacketSettled(true);
    }
}

// The host information file (the importers of the other families wrote
// theirs already).
void saveHostInformationFile(const Opening& o) {
    const std::string inf_name = msgbase::theOpenPacket().identifier() + ".INF";
    if (platform::isPlainFileName(inf_name))
        msgbase::openedPacket()->saveAreaFile(platform::caselessPath(configuredDirectory(o.cfg.data_dir), inf_name));
}

void countMessages(OpenPacketState& st) {
    const PacketTotals totals = packetTotals(false);
    st.messages = totals.messages;
    st.personal = totals.personal;
}

void readPacketTimeAndSize(OpenPacketState& st, const Opening& o) {
    if (st.kept_unpacked) {
        st.packet_time = st.record.file_time;
        st.packet_size = st.record.file_size;
    } else {
        st.packet_time = platform::fileTime(o.packet_path).value_or(0);
        st.packet_size = static_cast<uint32_t>(std::max<int64_t>(0, platform::fileSize(o.packet_path)));
    }
}

}  // namespace

bool beginPacket(const PacketSelection& sel) {
    OpenPacketState& st = openPacketState();
    if (st.is_open) return false;
    clearOpenPacketState(st);
    const frame::ConfigRecord& cfg = frame::config();
    Opening o{cfg, archiverSettings(), openingRunner(), openingUi(), configuredDirectory(cfg.work_dir), "", "", ArchiverType::Aux, 0};

    takeSelection(st, sel, o);
    o.packet_path = inBrowseDirectory(st, st.file_name);
    rememberDescription(st);
    if (!takeIdentifierFromName(st, o)) return false;
    if (!fillWorkPath(st, sel, o)) return false;
    writeRestartFile(st, o);
    recogniseFamily(st, o);
    std::string base;
    if (!chooseFamilySettings(st, o, base)) return giveUp(st, msgbase::OPEN_FILE_ERROR, o.family);
    if (!openPacketObject(st, o, base)) return false;
    compose::setPacketWindowTitle();
    settleReplyPacketWhenOpening(st);
    openReplyStore(st);
    saveHostInformationFile(o);
    countMessages(st);
    readPacketTimeAndSize(st, o);
    return true;
}

void openReplyStore(OpenPacketState& st) {
    MailPacket* p = msgbase::openedPacket();
    if (!p || st.replies_open) return;
    p->openReplies();
    st.replies_open = true;
    if (!p->reply_store_damage.empty()) openingUi().notice("Reply store", {p->reply_store_damage});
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
        hooks.open_replies = [&st](const std::string&) { openReplyStore(st); };
        // Not loaded (no usable Reply work path): it stays unsettled.
        if (unpackReplyPacket(st.reply_packet_path, msgbase::theOpenPacket().identifier(), archiverSettings(), hooks,
                              openingRunner(), openingUi()))
            st.settled = true;
        // A QWK reply file the packet refused keeps its reply packet
        // waiting: closing neither replaces nor removes it.
        if (const auto* qwk = dynamic_cast<const QwkPacket*>(msgbase::openedPacket()); qwk && qwk->replyFileRefused())
            st.settled = false;
    } else if (choice == kOldReplyDelete) {
        platform::deleteFile(st.reply_packet_path);
        st.settled = true;
    }
    if (!msgbase::theOpenPacket().informationOnly()) st.restart_file.setReplyPacketSettled(st.settled);
}

bool ensureReplyPacketSettled() {
    OpenPacketState& st = openPacketState();
    if (!st.is_open || st.settled) return true;
    if (!platform::fileExists(st.reply_packet_path)) return true;
    settleOldReplyPacket(false);
    return st.settled;
}

}  // namespace quillon::packets
