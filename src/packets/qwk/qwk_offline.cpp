// The QWK family's area requests: one private message "ADD" or "DROP" to
// the control name of DOOR.ID in each conference to be added or dropped,
// kept in the reply store with the other replies and sent in the reply
// packet with them.
//
// The requests are the family's own record of the change list: loading
// marks every conference an active request names, saving makes the stored
// requests those of the list now (a request still asked for stays as it
// is, so that opening and leaving the list changes nothing). Each request has a text file
// of its own ("ADDnnnnn.MSG", "DRPnnnnn.MSG" in the Reply work path), as
// every reply has: the reply file takes each reply's text from its file and
// removes the file once written.

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "msgbase/area_changes.h"
#include "msgbase/open_packet.h"
#include "msgbase/reply_store.h"
#include "packets/qwk/qwk_packet.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"

namespace quillon::packets {

namespace {

using msgbase::AREA_ADD;
using msgbase::AREA_DROP;

const char* requestSubject(uint8_t change) { return change == AREA_ADD ? "ADD" : "DROP"; }

// The change a stored reply asks for, or 0 when it is no active request.
uint8_t requestOf(const msgbase::ReplyView& v, const std::string& control_name) {
    if (v.replyFlags & msgbase::RV_INACTIVE) return 0;
    if (!platform::equalsCaseless(fieldText(v.addressee), control_name)) return 0;
    const std::string subject = fieldText(v.subject);
    return subject == "ADD" ? AREA_ADD : subject == "DROP" ? AREA_DROP : 0;
}

// Conference tag -> area, made once for a pass over the requests.
std::unordered_map<std::string, int> areasByTag(msgbase::MailPacket& p) {
    std::unordered_map<std::string, int> areas;
    for (int a = p.info.area_count; a >= 1; --a) areas[p.areaTag(a)] = a;
    return areas;
}

}  // namespace

void QwkPacket::loadOfflineConfig(msgbase::AreaChanges& changes) {
    if (!reply_store_open) return;
    const std::unordered_map<std::string, int> areas = areasByTag(*this);
    for (int n = 1; n <= info.reply_count; ++n) {
        if (!loadReply(n)) continue;
        const msgbase::ReplyView& v = msgbase::replyView();
        const uint8_t change = requestOf(v, control_name_);
        const auto area = areas.find(fieldText(v.area_tag));
        if (change && area != areas.end()) changes.set(area->second, change);
    }
}

void QwkPacket::saveOfflineConfig(msgbase::AreaChanges& changes) {
    // The requests travel as replies: the reply count alone says whether
    // there is a reply packet to build.
    offline_config_changed = false;
    const msgbase::OpenPacket& owner = msgbase::theOpenPacket();
    const std::string& dir = owner.settings().reply_work_dir;
    if (!reply_store_open || dir.empty()) return;

    // A stored request the list still asks for stays; the others go (last
    // first, so that the numbers hold). What stays is not asked for again.
    const std::unordered_map<std::string, int> areas = areasByTag(*this);
    std::vector<bool> kept(size_t(info.area_count) + 1, false);
    for (int n = info.reply_count; n >= 1; --n) {
        if (!loadReply(n)) continue;
        const msgbase::ReplyView& v = msgbase::replyView();
        const uint8_t change = requestOf(v, control_name_);
        if (!change) continue;
        const auto area = areas.find(fieldText(v.area_tag));
        const bool wanted = area != areas.end() && !kept[size_t(area->second)] && changes.get(area->second) == change;
        if (wanted)
            kept[size_t(area->second)] = true;
        else
            deleteReply(n);
    }

    int number = 0;
    // A text file name of its own that no file in the Reply work path has.
    const auto freeName = [&](uint8_t change) -> std::string {
        const std::string stem = change == AREA_ADD ? "ADD" : "DRP";
        while (++number <= 99999) {
            char name[16];
            std::snprintf(name, sizeof name, "%s%05i.MSG", stem.c_str(), number);
            if (msgbase::usableReplyTextName(name, owner.identifier()) && !platform::pathExists(dir + name))
                return name;
        }
        return "";
    };
    changes.forEachChange([&](int area, uint8_t change) {
        if (kept[size_t(area)]) return;
        const std::string name = freeName(change);
        if (name.empty()) return;
        const std::string path = platform::caselessPath(dir, name);
        const std::string text = std::string(requestSubject(change)) + "\r\n";
        if (path.empty() || !platform::writeWholeFile(path, text)) return;
        msgbase::ReplyView& v = msgbase::replyView();
        v = msgbase::ReplyView{};
        setFieldText(v.from, info.user_name);
        setFieldText(v.addressee, control_name_);
        setFieldText(v.subject, requestSubject(change));
        setFieldText(v.area_tag, areaTag(area));
        setFieldText(v.text_file, name);
        v.replyFlags = msgbase::RV_PRIVATE;
        if (!appendReply()) platform::deleteFile(path);
    });
}

}  // namespace quillon::packets
