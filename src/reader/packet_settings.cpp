/*
 * Fills the message base's settings from the configuration, the screen, the language file and the
 * effective preferences, and switches those preferences between packet level and area level. Both
 * selection functions end by copying the strip flag into the open packet's settings, because the
 * message base keeps its own copy, which would otherwise still hold the value of the level before.
 */
#include "reader/packet_settings.h"

#include <string>

#include "frame/config_record.h"
#include "frame/language_file.h"
#include "frame/preferences.h"
#include "msgbase/open_packet.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"

namespace quillon::reader {

msgbase::PacketSettings packetSettings() {
    msgbase::PacketSettings s;
    const frame::ConfigRecord& cfg = frame::config();
    s.screen_columns = platform::video().width;
    s.left_margin = cfg.left_margin;
    s.right_margin = cfg.right_margin;
    s.reply_work_dir = platform::normalizePath(fieldText(cfg.reply_work_dir));
    // The path is either empty or ends in a slash; an empty one stays empty, since a lone slash
    // would mean the root directory.
    if (!s.reply_work_dir.empty() && s.reply_work_dir.back() != '/') s.reply_work_dir += '/';
    s.work_dir = platform::normalizePath(fieldText(cfg.work_dir));
    if (!s.work_dir.empty() && s.work_dir.back() != '/') s.work_dir += '/';
    s.strip_re = frame::prefYes(frame::effectivePreferences().read_flags, frame::RF_STRIP_RE);
    if (!frame::monthAbbreviation(1).empty())
        for (int m = 1; m <= 12; ++m) s.months[m - 1] = frame::monthAbbreviation(m);
    return s;
}

void notePreferencesInUse() {
    msgbase::theOpenPacket().settings().strip_re =
        frame::prefYes(frame::effectivePreferences().read_flags, frame::RF_STRIP_RE);
}

void selectPacketPreferences() {
    frame::selectPreferences();
    notePreferencesInUse();
}

void selectAreaPreferences(std::string_view area_tag) {
    // A Hippo packet's tags are only the areas' places in the packet: its
    // area records are kept under the area titles, as the preference
    // editor names them.
    std::string name(area_tag);
    // When the tag is not found in the packet, the tag itself stays the name.
    if (msgbase::MailPacket* p = msgbase::openedPacket(); p && p->family() == msgbase::FAMILY_HIPPO) {
        if (const int area = p->findAreaByTag(area_tag); area > 0) name = p->areaTitle(area);
    }
    frame::selectPreferences(msgbase::theOpenPacket().identifier(), name);
    notePreferencesInUse();
}

}  // namespace quillon::reader
