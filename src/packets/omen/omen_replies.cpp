// The OMEN family's replies. While the packet is open they live in the
// reply store "OMEN??.UPL" (reply_store.h) like every family's; closing
// writes them out as the reply header file "HEADER??.BBS" with the texts
// "MSG??00.TXT", "MSG??01.TXT", ... in reply order, and the next opening
// of the packet (when no store is left) reads that header file back into
// a new store.
//
// Both directions survive a kill at any moment: the new store and the new
// header file are written under scratch names and renamed into place, and
// the files they replace go only once they are.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "msgbase/open_packet.h"
#include "msgbase/packet_names.h"
#include "msgbase/reply_store.h"
#include "packets/omen/omen_packet.h"
#include "packets/omen/omen_records.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"

namespace quillon::packets {

namespace {

using msgbase::ReplyRecord;
using msgbase::theOpenPacket;

constexpr size_t kBatch = 64;

std::string lengthText(uint8_t length, const char* field, size_t width) {
    return std::string(field, std::min<size_t>(length, width));
}

template <size_t N>
void putLengthText(uint8_t& length, char (&field)[N], const std::string& text) {
    const size_t n = std::min(text.size(), N);
    std::memcpy(field, text.data(), n);
    length = static_cast<uint8_t>(n);
}

int64_t storeOffset(int64_t n) { return msgbase::UPL_HEADER_SIZE + (n - 1) * msgbase::UPL_RECORD_SIZE; }

}  // namespace

std::string OmenPacket::replyDir() const { return theOpenPacket().settings().reply_work_dir; }

ReplyRecord omenReplyToStore(const OmenReplyRecord& r, const std::string& user_name) {
    ReplyRecord s{};
    s.area_flags = msgbase::AF_POST;
    setFieldText(s.to, lengthText(r.to_length, r.to, sizeof r.to));
    setFieldText(s.subject, lengthText(r.subject_length, r.subject, sizeof r.subject));
    s.dest_zone = r.dest_zone;
    s.dest_net = r.dest_net;
    s.dest_node = r.dest_node;
    setFieldText(s.area_tag, std::to_string(unsigned(r.board_low) + 256u * unsigned(r.board_high)));
    if (!(r.flags & OR_ACTIVE)) s.message_flags |= msgbase::UF_INACTIVE;
    if (r.flags & OR_PRIVATE) s.message_flags |= msgbase::UF_PRIVATE;
    if (r.flags & OR_FROM_GIVEN) {
        setFieldText(s.from, lengthText(r.from_length, r.from, sizeof r.from));
        s.area_flags |= msgbase::AF_ALIAS | msgbase::AF_ANY_NAME;
    } else {
        setFieldText(s.from, user_name);
    }
    if (r.netmail_flags & ON_KILL_SENT) s.netmail_flags |= msgbase::NF_KILL_SENT;
    if (r.netmail_flags & ON_CRASH) s.netmail_flags |= msgbase::NF_CRASH;
    s.reply_to = uint32_t(r.reply_to_low) | (uint32_t(r.reply_to_high) << 16);
    s.date = 0;
    return s;
}

OmenReplyRecord omenReplyFromStore(const ReplyRecord& s) {
    OmenReplyRecord r{};
    if (!(s.message_flags & msgbase::UF_INACTIVE)) r.flags |= OR_ACTIVE;
    if (s.message_flags & msgbase::UF_PRIVATE) r.flags |= OR_PRIVATE;
    if (s.area_flags & (msgbase::AF_ALIAS | msgbase::AF_ANY_NAME)) r.flags |= OR_FROM_GIVEN;
    r.board_low = static_cast<uint8_t>(std::strtoul(fieldText(s.area_tag).c_str(), nullptr, 10) & 0xFF);
    r.board_high = 0;
    putLengthText(r.to_length, r.to, fieldText(s.to));
    putLengthText(r.subject_length, r.subject, fieldText(s.subject));
    putLengthText(r.from_length, r.from, fieldText(s.from));
    r.dest_zone = s.dest_zone;
    r.dest_net = s.dest_net;
    r.dest_node = s.dest_node;
    if (s.netmail_flags & msgbase::NF_KILL_SENT) r.netmail_flags |= ON_KILL_SENT;
    if (s.netmail_flags & msgbase::NF_CRASH) r.netmail_flags |= ON_CRASH;
    r.reply_to_low = static_cast<uint16_t>(s.reply_to & 0xFFFF);
    r.reply_to_high = static_cast<uint16_t>(s.reply_to >> 16);
    return r;
}

void OmenPacket::openReplies() {
    if (reply_store_open) return;
    closeReplyText();
    info.reply_count = 0;
    const std::string dir = replyDir();
    const std::string& id = settings_.board_id;
    const std::string& identifier = theOpenPacket().identifier();
    if (dir.empty() || !usableOmenBoardId(id) || !msgbase::usablePacketIdentifier(identifier)) return;

    if (!platform::findCaseless(dir, omenSelectionName(id)).empty()) offline_config_changed = true;
    const std::string scratch = platform::caselessPath(dir, msgbase::replyStoreScratchName(identifier));
    if (platform::pathExists(scratch)) platform::deleteFile(scratch);  // what a kill left
    const std::string store = platform::caselessPath(dir, omenReplyStoreName(id));
    if (platform::pathExists(store)) {
        openReplyStore(store);
        return;
    }
    const std::string header_path = platform::findCaseless(dir, omenReplyHeaderName(id));
    platform::DosFile header;
    if (header_path.empty() || !platform::fileExists(header_path) ||
        !header.open(header_path, platform::OpenMode::Read)) {
        openReplyStore(store);
        return;
    }

    // The new store under its scratch name: a kill before it is in place
    // leaves the header file to be read again.
    platform::DosFile out;
    if (!out.open(scratch, platform::OpenMode::Create)) return;
    const msgbase::UplHeader store_header = msgbase::newReplyStoreHeader(area_header_);
    bool ok = out.write(&store_header, sizeof store_header);
    std::vector<OmenReplyRecord> batch(kBatch);
    uint32_t count = 0;
    while (ok && count < msgbase::kMaxReplies) {
        const size_t got = header.read(batch.data(), kBatch * sizeof(OmenReplyRecord)) / sizeof(OmenReplyRecord);
        for (size_t i = 0; ok && i < got && count < msgbase::kMaxReplies; ++i) {
            ReplyRecord s = omenReplyToStore(batch[i], info.user_name);
            ++count;
            char name[16];
            std::snprintf(name, sizeof name, "%06u.MSG", count);
            setFieldText(s.text_file, name);
            // A text already renamed by a run that was killed keeps its
            // new name.
            const std::string text = platform::findCaseless(dir, omenReplyTextName(id, int(count - 1)));
            if (!text.empty() && platform::fileExists(text))
                platform::renameFile(text, platform::caselessPath(dir, name));
            ok = out.write(&s, sizeof s);
        }
        if (got < kBatch) break;
    }
    out.close();
    header.close();
    if (!ok || std::rename(scratch.c_str(), store.c_str()) != 0) {
        platform::deleteFile(scratch);
        return;
    }
    platform::deleteFile(header_path);
    openReplyStore(store);
}

void OmenPacket::closeReplies() {
    if (!reply_store_open) return;
    const std::string dir = platform::dirName(reply_store_path);
    const std::string& id = settings_.board_id;
    const std::string& identifier = theOpenPacket().identifier();
    const std::string header_path = platform::caselessPath(dir, omenReplyHeaderName(id));
    const std::string scratch = platform::caselessPath(dir, "HEADER" + id + ".BB$");
    platform::DosFile out;
    if (header_path.empty() || scratch.empty() || !out.open(scratch, platform::OpenMode::Create)) {
        closeReplyStore();  // the store stays for the next try
        return;
    }
    // Texts of an earlier closing that no reply carries any more.
    for (const platform::DirEntry& e : platform::findFiles(dir, "MSG" + id + "*.TXT"))
        platform::deleteFile(platform::joinPath(dir, e.name));

    bool ok = true;
    std::vector<std::string> old_texts;
    for (int n = 1; ok && n <= info.reply_count; ++n) {
        ReplyRecord s{};
        ok = reply_store_file.seek(storeOffset(n)) && reply_store_file.read(&s, sizeof s) == sizeof s;
        if (!ok) break;
        const OmenReplyRecord r = omenReplyFromStore(s);
        ok = out.write(&r, sizeof r);
        // The text is copied: the store keeps pointing at its own until the
        // header file is in place.
        const std::string name = fieldText(s.text_file);
        if (!msgbase::usableReplyTextName(name, identifier) ||
            platform::equalsCaseless(name, platform::baseName(reply_store_path)))
            continue;
        const std::string text = platform::findCaseless(dir, name);
        if (text.empty() || !platform::fileExists(text)) continue;
        if (platform::copyFile(text, platform::caselessPath(dir, omenReplyTextName(id, n - 1))))
            old_texts.push_back(text);
    }
    out.close();
    if (!ok || std::rename(scratch.c_str(), header_path.c_str()) != 0) {
        platform::deleteFile(scratch);
        closeReplyStore();
        return;
    }
    closeReplyStore();
    platform::deleteFile(reply_store_path);
    for (const std::string& text : old_texts) platform::deleteFile(text);
}

}  // namespace quillon::packets
