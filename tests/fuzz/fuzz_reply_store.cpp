// libFuzzer target: the reply store ".UPL" of a Blue Wave packet. The
// input's store file (any bytes: short, partial, hostile text file names)
// is opened and the input's operations run on it; a plain model of the
// records says what the file must hold after each one.
//
// Input: byte 0 the area file's version (bit 7: the door reads the store
// itself), bytes 1-2 the length of the store file, the store file, then
// operations: one byte (low 3 bits: 0 load, 1 append, 2 rewrite, 3 and 4
// inactive on and off, 5 delete, 6 and 7 close and open again), a 16-bit
// reply number, and for append and rewrite a flags byte and five texts of
// a length byte each (from, addressee, subject, text file name, area tag).
//
// Checks: the count is the number of whole records after the header; an
// operation on a reply outside the store changes nothing; append adds one
// record at the end and changes nothing before it; rewrite changes only
// its record, inactive only bit 0 of its flags, delete removes exactly its
// record; the old reply index of an old door holds one record per reply;
// no file outside the Reply work path, and no file of the reader's or the
// packet's own in it, is touched; a loaded view's texts end inside their
// fields; a reply text path stays in the Reply work path.

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_harness.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "msgbase/reply_store.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"

namespace quillon::fuzzkit::reply_store {

using namespace msgbase;

constexpr char kId[] = "FUZZREP";

inline std::string areaRecordBytes(const char* number, const char* tag, uint16_t flags, uint8_t net) {
    AreaRecord a{};
    setFieldText(a.area_number, number);
    setFieldText(a.area_tag, tag);
    setFieldText(a.area_title, tag);
    a.area_flags = flags;
    a.network_type = net;
    return std::string(reinterpret_cast<const char*>(&a), sizeof a);
}

inline std::string readAll(const std::string& path) {
    auto bytes = platform::readWholeFile(path);
    return bytes ? *bytes : std::string();
}

inline void fillView(Input& in) {
    ReplyView& v = replyView();
    v = ReplyView{};
    v.replyFlags = in.byte();
    v.netmailAttributes = v.replyFlags;
    v.reply_to = v.replyFlags & 0x80 ? 7 : 0;
    setFieldText(v.from, in.shortText());
    setFieldText(v.addressee, in.shortText());
    setFieldText(v.subject, in.shortText());
    setFieldText(v.text_file, in.shortText());
    setFieldText(v.area_tag, in.shortText());
}

inline bool nulInside(const char* field, size_t width) { return std::memchr(field, 0, width) != nullptr; }

inline void runOne(const uint8_t* data, size_t size) {
    Input in(data, size);
    const uint8_t version_byte = in.byte();
    const std::string top = freshDirectory("replystore");
    const std::string work = top + "/WORK/";
    const std::string replies = top + "/REPLY/";
    std::filesystem::create_directories(work);
    std::filesystem::create_directories(replies);

    AreaFileHeader h{};
    h.version = version_byte & 0x7F;
    h.uses_reply_store = version_byte >> 7;
    setFieldText(h.login_name, "Fuzz User");
    const std::string inf = std::string(reinterpret_cast<const char*>(&h), sizeof h) +
                            areaRecordBytes("1", "LOCAL", 0x29, 0) + areaRecordBytes("2", "INET", 0x39, 1);
    writeFile(work + kId + ".INF", inf);
    for (const char* ext : {".FTI", ".DAT", ".MIX"}) writeFile(work + kId + ext, "");
    // Files the store must never touch: one outside, the reader's and the
    // packet's own inside.
    const std::vector<std::string> guarded = {top + "/outside.txt", work + "MSGTEMP.TXT", replies + "MSGTEMP.TXT",
                                              replies + kId + ".REQ", replies + "-rf"};
    for (const std::string& g : guarded) writeFile(g, "keep");
    writeFile(replies + kId + ".UPL", in.piece());

    PacketSettings settings;
    settings.reply_work_dir = replies;
    OpenPacket& owner = theOpenPacket();
    owner.end();
    owner.setSettings(settings);
    setReplyClock([] { return int64_t(1700000000); });
    FUZZ_CHECK(owner.open(OpenRequest{work + kId + ".", FAMILY_BLUEWAVE, kId, 0, false}) == OPEN_OK);
    MailPacket& p = *owner.packet();
    p.openReplies();
    FUZZ_CHECK(p.reply_store_open);

    const std::string store = replies + kId + ".UPL";
    // The model: the header and whole records as the store was opened.
    std::string file = readAll(store);
    FUZZ_CHECK(file.size() >= UPL_HEADER_SIZE);
    const std::string header = file.substr(0, UPL_HEADER_SIZE);
    std::vector<std::string> model;
    for (size_t at = UPL_HEADER_SIZE; at + UPL_RECORD_SIZE <= file.size(); at += UPL_RECORD_SIZE)
        model.push_back(file.substr(at, UPL_RECORD_SIZE));
    FUZZ_CHECK(p.info.reply_count == model.size());

    auto modelFile = [&] {
        std::string all = header;
        for (const std::string& r : model) all += r;
        return all;
    };
    // The file holds the model's records and nothing more than a partial
    // record after them (what a damaged store may end in until the next
    // record is written).
    auto matchesModel = [&](const std::string& bytes) {
        const std::string expected = modelFile();
        return bytes.compare(0, expected.size(), expected) == 0 && bytes.size() >= expected.size() &&
               bytes.size() - expected.size() < UPL_RECORD_SIZE;
    };

    int ops = 0;
    while (!in.empty() && ops++ < 200) {
        const uint8_t op = in.byte() & 7;
        const int n = static_cast<int16_t>(in.u16());
        const bool inside = n >= 1 && n <= static_cast<int>(model.size());
        const std::string before = readAll(store);
        switch (op) {
        case 0: {  // load
            FUZZ_CHECK(p.loadReply(n) == inside);
            if (inside) {
                const ReplyView& v = replyView();
                FUZZ_CHECK(nulInside(v.from, sizeof v.from) && nulInside(v.addressee, sizeof v.addressee) &&
                           nulInside(v.subject, sizeof v.subject) && nulInside(v.date, sizeof v.date) &&
                           nulInside(v.area_tag, sizeof v.area_tag) && nulInside(v.text_file, sizeof v.text_file));
                const std::string text = replyTextPath();
                FUZZ_CHECK(text.empty() || (text.compare(0, replies.size(), replies) == 0 &&
                                            text.find('/', replies.size()) == std::string::npos));
            }
            FUZZ_CHECK(readAll(store) == before);
            FUZZ_CHECK(matchesModel(before));
            break;
        }
        case 1: {  // append
            fillView(in);
            const bool stored = p.appendReply();
            FUZZ_CHECK(stored == (model.size() < kMaxReplies));
            const std::string after = readAll(store);
            if (stored) {
                FUZZ_CHECK(after.size() == UPL_HEADER_SIZE + (model.size() + 1) * UPL_RECORD_SIZE);
                model.push_back(after.substr(after.size() - UPL_RECORD_SIZE));
            }
            FUZZ_CHECK(after == modelFile());
            break;
        }
        case 2: {  // rewrite
            fillView(in);
            FUZZ_CHECK(p.rewriteReply(n) == inside);
            const std::string after = readAll(store);
            if (inside && after.size() >= UPL_HEADER_SIZE + size_t(n) * UPL_RECORD_SIZE) {
                std::string& r = model[size_t(n - 1)];
                r = after.substr(UPL_HEADER_SIZE + size_t(n - 1) * UPL_RECORD_SIZE, UPL_RECORD_SIZE);
                FUZZ_CHECK(fieldText(r.data(), 36) == fieldText(replyView().from).substr(0, 35));
            }
            FUZZ_CHECK(matchesModel(after));
            break;
        }
        case 3:
        case 4: {  // inactive on / off
            FUZZ_CHECK(p.setReplyInactive(n, op == 3) == inside);
            if (inside) {
                std::string& r = model[size_t(n - 1)];
                const size_t flag = offsetof(ReplyRecord, message_flags);
                r[flag] = static_cast<char>(op == 3 ? (r[flag] | UF_INACTIVE) : (r[flag] & ~UF_INACTIVE));
            }
            FUZZ_CHECK(matchesModel(readAll(store)));
            break;
        }
        case 5: {  // delete
            FUZZ_CHECK(p.deleteReply(n) == inside);
            if (inside) model.erase(model.begin() + (n - 1));
            FUZZ_CHECK(inside ? readAll(store) == modelFile() : matchesModel(readAll(store)));
            break;
        }
        default: {  // close and open again, as another run would
            p.closeReplies();
            FUZZ_CHECK(!p.reply_store_open);
            const bool old_door = h.version < 3 && h.uses_reply_store == 0;
            const std::string index = replies + kId + ".UPI";
            FUZZ_CHECK(exists(index) == old_door);
            if (old_door) FUZZ_CHECK(readAll(index).size() == UPI_HEADER_SIZE + model.size() * UPI_RECORD_SIZE);
            platform::deleteFile(index);
            p.openReplies();
            FUZZ_CHECK(p.reply_store_open);
            FUZZ_CHECK(matchesModel(readAll(store)));
            break;
        }
        }
        FUZZ_CHECK(p.info.reply_count == model.size());
    }
    p.closeReplies();
    owner.end();
    setReplyClock(nullptr);
    for (const std::string& g : guarded) FUZZ_CHECK(readAll(g) == "keep");
    FUZZ_CHECK(!exists(replies + kId + ".UP$") && !exists(replies + kId + ".UI$"));
}

}  // namespace quillon::fuzzkit::reply_store

#ifndef QUILLON_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quillon::fuzzkit::reply_store::runOne(data, size);
    return 0;
}
#endif
