#include "packets/reply_only.h"

#include "frame/config_record.h"
#include "frame/preferences.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "packets/archiver_host.h"
#include "packets/archiver_settings.h"
#include "packets/packet_menu.h"
#include "packets/packet_open.h"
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
constexpr size_t kArchiverByte = 75;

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

void leave(OpenPacketState& st) {
    msgbase::theOpenPacket().end();
    st.is_open = false;
    st.reply_only = false;
    st.format_name.clear();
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
    uint8_t header[kHostHeaderSize] = {};
    const size_t got = inf.read(header, sizeof header);
    inf.close();
    if (got <= kArchiverByte) return;

    // The Reply work path is this packet's while the mode runs: replies of
    // another packet that never went into a reply packet are not mixed in
    // or erased without asking.
    if (!prepareWorkDirectories(settings, ui)) return;

    resetOpenPacketState();
    st.reply_only = true;
    st.identifier = selected;
    switch (header[0]) {
        case 0:
            st.family = msgbase::FAMILY_QWK;
            st.format_name = "QWK";
            break;
        case 253:
            st.family = msgbase::FAMILY_OMEN;
            st.format_name = "OMEN";
            st.omen_board = selected;
            break;
        case 254:
            st.family = msgbase::FAMILY_HIPPO;
            st.format_name = "Hippo";
            break;
        default:
            st.family = msgbase::FAMILY_BLUEWAVE;
            st.format_name = "BW";
            break;
    }
    st.archiver = archiverTypeFromByte(header[kArchiverByte]);
    st.reply_extension = replyExtension(st.family, st.archiver);

    const std::string start_dir = platform::currentDirectory();
    msgbase::theOpenPacket().setSettings(reader::packetSettings());
    const int result = msgbase::openPacket(msgbase::OpenRequest{platform::joinPath(data_dir, selected + "."), st.family,
                                                                st.identifier, static_cast<uint8_t>(st.archiver), true});
    if (result != msgbase::OPEN_OK) {
        leave(st);
        cannotOpenBox(result, st.family);
        return;
    }
    st.is_open = true;
    if (st.family == msgbase::FAMILY_OMEN) msgbase::theOpenPacket().setIdentifier("RETURN" + st.omen_board);
    st.identifier = msgbase::theOpenPacket().identifier();

    // The reply packet: the first RETURN file for OMEN.
    const std::string reply_dir = dirOf(cfg.reply_packet_dir);
    st.reply_packet_path.clear();
    if (st.family == msgbase::FAMILY_OMEN) {
        auto found = platform::findFiles(reply_dir, st.identifier + ".*");
        if (!found.empty()) st.reply_packet_path = platform::joinPath(reply_dir, found.front().name);
    }
    if (st.reply_packet_path.empty()) {
        const std::string name = st.identifier + st.reply_extension;
        const std::string real = platform::findCaseless(reply_dir, name);
        st.reply_packet_path = real.empty() ? platform::joinPath(reply_dir, name) : real;
    }

    st.settled = true;
    if (platform::fileExists(st.reply_packet_path)) {
        st.settled = false;
        settleOldReplyPacket(true);
    }
    msgbase::MailPacket* p = msgbase::openedPacket();
    if (!st.replies_open) {
        p->openReplies();
        st.replies_open = true;
    }

    {
        ui::ScreenGuard guard;
        runReplyOnlyMenu();
    }

    // Leaving: the reply packet is built from what the mode changed.
    p = msgbase::openedPacket();
    unsigned reply_count = 0;
    bool pending = false;
    if (p) {
        if (st.replies_open) p->closeReplies();
        st.replies_open = false;
        reply_count = p->info.reply_count;
        pending = p->offline_config_changed;
    }
    if (buildReplyPacket(replyPacketJobFor(st, reply_count, pending), settings, runner, ui)) {
        eraseWorkDirectory(settings.work_dir, ui);
        eraseWorkDirectory(settings.reply_work_dir, ui);
    }
    platform::changeDirectory(start_dir);
    leave(st);
}

}  // namespace quillon::packets
