// libFuzzer target: the OMEN import and its reply side. The input is split
// into the files of an unpacked OMEN packet of board "AB" (the message
// file, the board list, the BBS information, the long board names, the
// bulletin) and an old reply header file with two reply texts in the
// Reply work path; the packet is opened as the reader opens it, every
// message of every area is loaded, formatted and extracted, the old
// replies are read into the store and written out again.
//
// Input: byte 0 settings (bit 0 strip "Re:", bit 1 no alias), then the
// message file, the board list, the BBS information, the long board names,
// the bulletin and the reply header file, each as a 16-bit length and its
// bytes (a length of 0: no such file).
//
// Checks: opening ends with one of its result codes; the areas are those
// the board list has room for; an area counts no more messages than were
// imported, and no more personal ones than messages; a loaded message's
// text lies inside MSGS.DAT and its extracted copy has exactly its length;
// the store counts no more replies than the header file has records, and
// closing writes back one record per reply; no file outside the Work path,
// the Data files directory and the Reply work path is touched.

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "fuzz_harness.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "packets/omen/omen_packet.h"
#include "platform/dos_files.h"
#include "reader/text_renderer.h"

namespace quillon::fuzzkit::omen_import {

namespace fs = std::filesystem;

inline packets::OmenSettings& settings() {
    static packets::OmenSettings s;
    return s;
}

inline std::unique_ptr<msgbase::MailPacket> makePacket() { return std::make_unique<packets::OmenPacket>(settings()); }

inline size_t fileCount(const std::string& dir) {
    std::error_code ec;
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(dir, ec)) n += e.is_regular_file() ? 1 : 0;
    return n;
}

inline void runOne(const uint8_t* data, size_t size) {
    Input in(data, size);
    const std::string root = freshDirectory("omen");
    const std::string work = root + "/WORK";
    const std::string data_dir = root + "/DATA";
    const std::string reply = root + "/REPLY";
    for (const std::string& d : {work, data_dir, reply}) fs::create_directories(d);
    const std::string outside = root + "/OUTSIDE.TXT";
    writeFile(outside, "keep");

    const uint8_t flags = in.byte();
    const char* names[] = {"NEWMSGAB.TXT", "SYSTEMAB.BBS", "INFOAB.BBS", "BNAMESAB.BBS", "BULLETAB.BBS"};
    std::map<std::string, std::string> given;
    for (const char* name : names) {
        const std::string bytes(in.piece());
        if (!bytes.empty()) writeFile(work + "/" + name, bytes);
        given[name] = bytes;
    }
    const std::string header(in.piece());
    if (!header.empty()) {
        writeFile(reply + "/HEADERAB.BBS", header);
        writeFile(reply + "/MSGAB00.TXT", "first\r\n");
        writeFile(reply + "/MSGAB01.TXT", "second\r\n");
    }

    packets::OmenSettings& s = settings();
    s = packets::OmenSettings{};
    s.data_dir = data_dir + "/";
    s.board_id = "AB";
    s.user_name = "John Doe";
    s.alias = (flags & 2) ? "" : "Johnny";
    msgbase::OpenPacket& owner = msgbase::theOpenPacket();
    owner.end();
    owner.setFactory(msgbase::FAMILY_OMEN, makePacket);
    owner.setTextFormatter(&reader::textRenderer());
    msgbase::PacketSettings ps;
    ps.strip_re = flags & 1;
    ps.reply_work_dir = reply + "/";
    ps.work_dir = work + "/";
    owner.setSettings(ps);
    msgbase::OpenRequest request;
    request.base_path = work + "/OMENAB.";
    request.family = msgbase::FAMILY_OMEN;
    request.identifier = "OMENAB";
    const int result = owner.open(request);
    FUZZ_CHECK(result == msgbase::OPEN_OK || result == msgbase::OPEN_FILE_ERROR ||
               result == msgbase::OPEN_NO_MEMORY || result == msgbase::OPEN_STATUS_CREATE ||
               result == msgbase::OPEN_STATUS_WRITE);
    if (result == msgbase::OPEN_OK) {
        auto& p = dynamic_cast<packets::OmenPacket&>(*owner.packet());
        const size_t list = given["SYSTEMAB.BBS"].size();
        FUZZ_CHECK(p.info.area_count == (list > 41 ? (list - 41) / 20 : 0));
        const int64_t dat_size = platform::fileSize(work + "/MSGS.DAT");
        long budget = 300;
        for (int a = 1; a <= p.info.area_count && budget > 0; ++a) {
            const msgbase::AreaRef area = p.areaRecord(a);
            const int total = p.messageCount(area);
            FUZZ_CHECK(total >= 0 && uint32_t(total) <= p.importedMessages());
            FUZZ_CHECK(p.personalCount(area) <= total);
            if (!p.selectArea(area)) continue;
            for (int n = 1; n <= total + 1 && budget > 0; ++n, --budget) {
                p.messageNumber(n);
                p.messageFrom(n);
                p.messageTo(n);
                p.messageSubject(n);
                if (!p.loadMessage(n)) continue;
                FUZZ_CHECK(n <= total);
                FUZZ_CHECK(int64_t(p.textOffset()) + p.textLength() <= dat_size);
                p.formatText();
                for (int i = 1; i <= p.lines.count; ++i) p.textLine(i);
                const std::string extracted = p.extractText(work);
                FUZZ_CHECK(!extracted.empty());
                auto copy = platform::readWholeFile(extracted);
                FUZZ_CHECK(copy && copy->size() == p.textLength());
            }
        }
        owner.setIdentifier("RETURNAB");
        p.openReplies();
        FUZZ_CHECK(p.reply_store_open);
        FUZZ_CHECK(p.info.reply_count == header.size() / 150);
        const int replies = p.info.reply_count;
        p.closeReplies();
        FUZZ_CHECK(platform::fileSize(reply + "/HEADERAB.BBS") == int64_t(replies) * 150);
    }
    owner.end();
    owner.setFactory(msgbase::FAMILY_OMEN, nullptr);
    owner.setTextFormatter(nullptr);

    // Only the work files, the host information file and the reply files.
    for (const auto& e : fs::directory_iterator(work)) {
        const std::string name = e.path().filename().string();
        FUZZ_CHECK(given.count(name) || name == "MSGS.IDX" || name == "MSGS.DAT" || name == "MSGS.MIX" ||
                   name == "OMENAB.XTI" || name == "TMP_ANSI.");
    }
    for (const auto& e : fs::directory_iterator(data_dir)) FUZZ_CHECK(e.path().filename() == "AB.INF");
    for (const auto& e : fs::directory_iterator(reply)) {
        const std::string name = e.path().filename().string();
        FUZZ_CHECK(name == "HEADERAB.BBS" || name == "OMENAB.UPL" || name.rfind("MSGAB", 0) == 0 ||
                   (name.size() == 10 && name.substr(6) == ".MSG"));
    }
    FUZZ_CHECK(fileCount(root) == 1);
    auto kept = platform::readWholeFile(outside);
    FUZZ_CHECK(kept && *kept == "keep");
}

}  // namespace quillon::fuzzkit::omen_import

#ifndef QUILLON_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quillon::fuzzkit::omen_import::runOne(data, size);
    return 0;
}
#endif
