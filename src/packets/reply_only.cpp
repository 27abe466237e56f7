/*
 * Runs a session for writing replies without a mail packet, using a host information file from the
 * data directory. The file's header gives the packet family and archiver, with which the packet is
 * opened and any existing reply packet is settled before the reply store opens and the menu runs.
 * On leaving, the replies are closed first and the reply packet is built from the result. The
 * shared open-packet state carries the paths and flags between these steps and is reset only once
 * the host file and work directories have passed their checks.
 */
#include "packets/reply_only.h"

#include "compose/macros.h"
#include "frame/config_record.h"
#include "frame/preferences.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "packets/archiver_host.h"
#include "packets/archiver_settings.h"
#include "packets/packet_menu.h"
#include "packets/omen/omen_records.h"
#include "packets/packet_open.h"
#include "packets/reply_packet_name.h"
#include "packets/reply_packet.h"
#include "packets/unpack.h"
#include "packets/work_dirs.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"
#include "reader/packet_settings.h"
#include "ui/dialogs.h"
#include "ui/screen.h"

namespace quillon::packets {

namespace {

constexpr size_t kHostHeaderSize = 1230;
// Offset of the byte given to archiverTypeFromByte; a host file needs at least 76 bytes to reach
// it.
constexpr size_t kArchiverByte = 75;

// The result ends in a slash, but an empty field stays empty instead of becoming the root
// directory.
std::string dirOf(const char (&field)[256]) {
    std::string d = platform::normalizePath(fieldText(field));
    if (!d.empty() && d.back() != '/') d += '/';
    return d;
}

void cannotOpenBox(int result, uint8_t family) {
    if (result == msgbase::OPEN_NOT_BUILT) {
        showOpenResultBox(result, family);
        return;
    }
    ui::MessageBox box;
    box.title = "Error";
    box.lines = {"Could not do .. something .. out of memory?"};
    ui::noticeBox(box, 5);
}

// Ends the packet on both ways out after owner.open: a failed opening and the normal end.
void leave(OpenPacketState& st) {
    msgbase::theOpenPacket().end();
    st.is_open = false;
}

// The family the first byte of the host information file names.
uint8_t familyOfHostFile(uint8_t first_byte) {
    // Every value not listed counts as Blue Wave, so no first byte is rejected here.
    switch (first_byte) {
        case 0: return msgbase::FAMILY_QWK;
        case 253: return msgbase::FAMILY_OMEN;
        case 254: return msgbase::FAMILY_HIPPO;
        default: return msgbase::FAMILY_BLUEWAVE;
    }
}

}  // namespace

void runReplyOnly(const std::string& selected) {
    OpenPacketState& st = openPacketState();
    if (st.is_open) return;
    const frame::ConfigRecord& cfg = frame::config();
    const ArchiverSettings settings = archiverSettings();
    ProgramRunner& runner = openingRunner();
    ArchiverUi& ui = openingUi();

    // The host information file; its name comes from a directory listing,
    // so it is checked before it names a file.
    const std::string data_dir = dirOf(cfg.data_dir);
    const std::string inf_name = selected + ".INF";
    if (!platform::isPlainFileName(inf_name) || selected.size() > 8) return;
    platform::DosFile inf;
    if (!inf.open(platform::joinPath(data_dir, inf_name), platform::OpenMode::Read)) return;
    // Zeroed because a file shorter than the full header is accepted, as long as it reaches the
    // archiver byte.
    uint8_t header[kHostHeaderSize] = {};
    const size_t got = inf.read(header, sizeof header);
    inf.close();
    if (got <= kArchiverByte) return;
    // An OMEN host file's name is the board id of every OMEN file name.
    if (familyOfHostFile(header[0]) == msgbase::FAMILY_OMEN && !usableOmenBoardId(selected)) return;

    // The Reply work path is this packet's while the mode runs: replies of
    // another packet that never went into a reply packet are not mixed in
    // or erased without asking.
    if (!prepareWorkDirectories(settings, ui)) return;

    // The returns above leave the state as they found it. The fields set from here on must follow
    // the reset, or it would clear them.
    resetOpenPacketState();
    const uint8_t family = familyOfHostFile(header[0]);
    if (family == msgbase::FAMILY_OMEN) st.omen_board = selected;
    const ArchiverType archiver = archiverTypeFromByte(header[kArchiverByte]);
    st.reply_extension = replyExtension(family, archiver);

    const std::string start_dir = platform::currentDirectory();
    msgbase::OpenPacket& owner = msgbase::theOpenPacket();
    owner.setSettings(reader::packetSettings());
    const int result = owner.open(msgbase::OpenRequest{platform::joinPath(data_dir, selected + "."), family, selected,
                                                       static_cast<uint8_t>(archiver), true});
    if (result != msgbase::OPEN_OK) {
        leave(st);
        cannotOpenBox(result, family);
        return;
    }
    st.is_open = true;
    compose::setPacketWindowTitle();
    // Must come before the reply packet path is made, which uses the identifier.
    if (family == msgbase::FAMILY_OMEN) owner.setIdentifier(omenReturnIdentifier(st.omen_board));
    const std::string& identifier = owner.identifier();

    st.reply_packet_path = replyPacketPath(dirOf(cfg.reply_packet_dir), family, identifier, st.omen_board,
                                           st.reply_extension);

    // An existing reply packet is settled before openReplyStore, because opening the store can
    // read an old reply file from the Reply work path.
    st.settled = true;
    if (platform::fileExists(st.reply_packet_path)) {
        st.settled = false;
        settleOldReplyPacket(true);
    }
    openReplyStore(st);
    msgbase::MailPacket* p = msgbase::openedPacket();

    {
        // The braces end the guard's life before the reply packet is built.
        ui::ScreenGuard guard;
        runReplyOnlyMenu();
    }

    // Leaving: the reply packet is built from what the mode changed.
    p = msgbase::openedPacket();
    unsigned reply_count = 0;
    bool pending = false;
    if (p) {
        // Closing is what writes a QWK packet's reply file, so it has to happen before
        // buildReplyPacket.
        if (st.replies_open) p->closeReplies();
        st.replies_open = false;
        reply_count = p->info.reply_count;
        pending = p->offline_config_changed;
    }
    // The work directories are erased only when the build reports success; otherwise the replies
    // stay there.
    if (buildReplyPacket(replyPacketJobFor(st, reply_count, pending), settings, runner, ui)) {
        eraseWorkDirectory(settings.work_dir, ui);
        eraseWorkDirectory(settings.reply_work_dir, ui);
    }
    platform::changeDirectory(start_dir);
    leave(st);
}

}  // namespace quillon::packets
