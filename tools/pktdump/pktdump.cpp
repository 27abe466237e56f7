// quillon-pktdump: prints an unpacked mail packet as the reader's message
// base sees it, deterministically, for tests and for looking at packets
// from other systems.
//
//   quillon-pktdump [--family N] [--id IDENTIFIER] DIRECTORY
//
// The family defaults to Hippo (2) when the directory holds a command file
// ("*.HD"), to QWK (4) when it holds CONTROL.DAT, to OMEN (3) when it holds
// a message file "NEWMSG??.TXT", else to Blue Wave (1). Without --id a Blue Wave packet is the
// one area file ("*.INF") in the directory, a Hippo packet the one command
// file, and a QWK packet is called "QWK" (its work files and host
// information file are written into the directory under that name; the
// packet identifier shown is the one CONTROL.DAT gives). An OMEN packet
// is called "OMEN" + its board id; its work files and host information
// file are written into the directory, and the identifier shown is
// "RETURN" + board id. A Hippo packet's
// converted files and its host information file are written beside its
// command file. Opening creates
// the status file when the packet has none, as the reader does. Texts are shown as the renderer gives them
// at 80 columns with reformatting off, under the built-in preferences (so
// subjects lose a leading "Re:"); bytes outside printable ASCII are written
// as \xHH.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/wiring.h"
#include "frame/config_record.h"
#include "frame/preferences.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "packets/omen/omen_records.h"
#include "packets/packet_open.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"
#include "reader/packet_settings.h"
#include "reader/text_renderer.h"

using namespace quillon;

namespace {

std::string escaped(const std::string& text) {
    std::string out;
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c >= 0x7F || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += ch;
        }
    }
    return out;
}

std::string quoted(const std::string& text) { return "\"" + escaped(text) + "\""; }

const char* openFailureReason(int result) {
    switch (result) {
        case msgbase::OPEN_FILE_ERROR: return "a packet file is missing or unreadable";
        case msgbase::OPEN_NO_MEMORY: return "out of memory, or the family is not available";
        case msgbase::OPEN_STATUS_CREATE: return "the status file cannot be created";
        case msgbase::OPEN_STATUS_WRITE: return "the status file cannot be written";
        default: return "the packet cannot be opened";
    }
}

int usage() {
    std::fprintf(stderr, "usage: quillon-pktdump [--family N] [--id IDENTIFIER] DIRECTORY\n");
    return 2;
}

void dumpMessage(msgbase::MailPacket& packet, int n) {
    if (!packet.loadMessage(n)) {
        std::printf("  message %d: cannot be loaded\n", n);
        return;
    }
    const msgbase::MessageHeader& h = msgbase::currentHeader();
    uint16_t status = packet.readStatus(n);
    std::string from = fieldText(h.from), to = fieldText(h.to), date = fieldText(h.date);
    bool is_private = h.is_private != 0;
    uint32_t number = h.number;
    bool formatted = packet.formatText();
    // A subject line in the text replaces the subject: show the result.
    std::string subject = fieldText(msgbase::currentHeader().subject);
    std::printf("  message %d: number %u from %s to %s subject %s date %s private %d status 0x%04X\n", n,
                number, quoted(from).c_str(), quoted(to).c_str(), quoted(subject).c_str(),
                quoted(date).c_str(), is_private ? 1 : 0, status);
    if (!formatted) {
        std::printf("    (the text cannot be formatted)\n");
        return;
    }
    const msgbase::TextFacts& f = packet.facts;
    if (!f.charset.empty() || !f.msgid.empty() || !f.intl.empty() || f.origin_point != 0)
        std::printf("    facts: charset %s msgid %s intl %s point %d\n", quoted(f.charset).c_str(),
                    quoted(f.msgid).c_str(), quoted(f.intl).c_str(), f.origin_point);
    int count = packet.lines.count;
    std::printf("    lines %d\n", count);
    for (int i = 1; i <= count; ++i) std::printf("    |%s\n", escaped(packet.textLine(i)).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    int family = 0;
    std::string identifier;
    std::string directory;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--family" && i + 1 < argc) {
            family = std::atoi(argv[++i]);
        } else if (arg == "--id" && i + 1 < argc) {
            identifier = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            return usage();
        } else if (directory.empty()) {
            directory = arg;
        } else {
            return usage();
        }
    }
    if (directory.empty() || family < 0 || family > 4) return usage();
    directory = platform::normalizePath(directory);
    const std::vector<platform::DirEntry> command_files = platform::findFiles(directory, "*.HD");
    if (family == 0 && !command_files.empty()) family = msgbase::FAMILY_HIPPO;
    const std::string omen_board = packets::omenBoardIdIn(directory);
    if (family == 0 && !platform::findCaseless(directory, "CONTROL.DAT").empty()) family = msgbase::FAMILY_QWK;
    if (family == 0 && !omen_board.empty()) family = msgbase::FAMILY_OMEN;
    if (family == 0) family = msgbase::FAMILY_BLUEWAVE;
    if (family == msgbase::FAMILY_HIPPO) {
        if (identifier.empty()) {
            if (command_files.size() != 1) {
                std::fprintf(stderr, "quillon-pktdump: %s: %s\n", directory.c_str(),
                             command_files.empty() ? "no command file (*.HD) found"
                                                   : "more than one command file; name one with --id");
                return 1;
            }
            identifier = command_files[0].name.substr(0, command_files[0].name.rfind('.'));
        }
        setFieldText(frame::config().data_dir, directory + "/");
    } else if (family == msgbase::FAMILY_OMEN) {
        if (omen_board.empty()) {
            std::fprintf(stderr, "quillon-pktdump: %s: no message file (NEWMSG??.TXT) found\n", directory.c_str());
            return 1;
        }
        if (identifier.empty()) identifier = "OMEN" + omen_board;
        packets::openPacketState().omen_board = omen_board;
        setFieldText(frame::config().data_dir, directory + "/");
    } else if (family == msgbase::FAMILY_QWK) {
        if (identifier.empty()) identifier = "QWK";
        // The host information file goes beside the packet's files.
        setFieldText(frame::config().data_dir, directory + "/");
    } else if (identifier.empty()) {
        std::vector<platform::DirEntry> inf = platform::findFiles(directory, "*.INF");
        if (inf.size() != 1) {
            std::fprintf(stderr, "quillon-pktdump: %s: %s\n", directory.c_str(),
                         inf.empty() ? "no area file (*.INF) found" : "more than one area file; name one with --id");
            return 1;
        }
        identifier = inf[0].name.substr(0, inf[0].name.rfind('.'));
    }

    // The reader's screen and settings the dump is made with.
    platform::video().resize(80, 25);
    frame::config().left_margin = 1;
    frame::config().right_margin = 0;
    reader::setReformatMode(0);
    reader::renderOptions() = reader::RenderOptions{};
    frame::setBuiltinPreferences(frame::effectivePreferences());
    app::wireProgram();
    msgbase::theOpenPacket().setSettings(reader::packetSettings());

    std::string base = platform::joinPath(directory, identifier) + ".";
    msgbase::OpenRequest request;
    request.base_path = base;
    request.family = static_cast<uint8_t>(family);
    // The Hippo family names its files after the identifier it is given.
    if (family == msgbase::FAMILY_HIPPO) request.identifier = identifier;
    int result = msgbase::openPacket(request);
    if (result != 0) {
        std::fprintf(stderr, "quillon-pktdump: cannot open %s: result %d: %s\n", base.c_str(), result,
                     openFailureReason(result));
        return 1;
    }
    if (family == msgbase::FAMILY_OMEN) msgbase::theOpenPacket().setIdentifier(packets::omenReturnIdentifier(omen_board));
    msgbase::MailPacket& packet = *msgbase::openedPacket();
    std::printf("packet %s\n", quoted(msgbase::theOpenPacket().identifier()).c_str());
    std::printf("family %d\n", family);
    std::printf("user %s\n", quoted(packet.info.user_name).c_str());
    std::printf("alias %s\n", quoted(packet.info.alias).c_str());
    std::printf("sysop %s\n", quoted(packet.info.sysop_name).c_str());
    std::printf("bbs %s\n", quoted(packet.info.bbs_name).c_str());
    int areas = packet.info.area_count;
    std::printf("areas %d\n", areas);
    for (int a = 1; a <= areas; ++a) {
        msgbase::AreaRef area = packet.areaRecord(a);  // a copy: the window may move
        uint16_t attributes = packet.areaAttributes(a);
        int total = packet.messageCount(area);
        int personal = packet.personalCount(area);
        int unread = packet.unreadCount(area);
        std::printf("area %d: number %s tag %s title %s flags 0x%04X attributes 0x%04X total %d personal %d unread %d\n",
                    a, quoted(fieldText(area.area_number)).c_str(), quoted(fieldText(area.area_tag)).c_str(),
                    quoted(fieldText(area.area_title)).c_str(), area.area_flags, attributes, total, personal,
                    unread);
        if (total == 0 || !packet.selectArea(area)) continue;
        for (int n = 1; n <= total; ++n) dumpMessage(packet, n);
    }
    msgbase::closePacket();
    return 0;
}
