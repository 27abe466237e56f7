// libFuzzer target: the Hippo import. The input is a command file, opened
// as the reader opens a Hippo packet, with or without a host information
// file that an earlier packet left and with or without "Keep packets
// unpacked"; every message of every area is loaded, formatted and
// extracted, and an old reply file from the rest of the input is read back
// into the reply store.
//
// Input: byte 0 settings (bit 0 open once first so that the board's area
// list is kept, bit 1 "Keep packets unpacked", bit 2 reopen the kept
// packet afterwards), then the command file as a 16-bit length and its
// bytes, then the old reply file (the rest).
//
// Checks: opening ends with one of its result codes; nothing is made
// outside the Work path, the Reply work path, the Data files directory and
// the Unpacked packets directory, and in them only the family's own names
// ("N.BUL" with N below 256 among them); the areas count their messages
// within the header file; a loaded message's text lies inside the text
// file and its extracted copy has its length; every bulletin is a file of
// the Work path.

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <string>

#include "fuzz_harness.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "packets/hippo/hippo_packet.h"
#include "platform/dos_files.h"
#include "reader/text_renderer.h"

namespace quillon::fuzzkit::hippo_import {

namespace fs = std::filesystem;

inline packets::HippoSettings& settings() {
    static packets::HippoSettings s;
    return s;
}

inline std::unique_ptr<msgbase::MailPacket> makePacket() { return std::make_unique<packets::HippoPacket>(settings()); }

inline std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path().filename().string());
    return out;
}

inline int openOnce(const std::string& work, bool reopen, uint16_t stored_number) {
    settings().reopen_kept = reopen;
    settings().stored_number = stored_number;
    msgbase::OpenPacket& owner = msgbase::theOpenPacket();
    owner.end();
    msgbase::OpenRequest request;
    request.base_path = work + "/PKT.";
    request.family = msgbase::FAMILY_HIPPO;
    request.identifier = "PKT";
    return owner.open(request);
}

inline void readEverything(const std::string& work) {
    msgbase::MailPacket& p = *msgbase::openedPacket();
    for (const msgbase::Bulletin& b : p.bulletins()) FUZZ_CHECK(exists(work + "/" + b.name));
    long budget = 300;
    for (int a = 1; a <= p.info.area_count && budget > 0; ++a) {
        const msgbase::AreaRef area = p.areaRecord(a);
        const int total = p.messageCount(area);
        FUZZ_CHECK(total >= 0 && total <= 65535);
        FUZZ_CHECK(p.personalCount(area) <= 65535);
        if (!p.selectArea(area)) continue;
        for (int n = 1; n <= total + 1 && budget > 0; ++n, --budget) {
            p.messageNumber(n);
            p.messageSubject(n);
            if (!p.loadMessage(n)) continue;
            FUZZ_CHECK(n <= total);
            FUZZ_CHECK(int64_t(p.textOffset()) + p.textLength() <= p.textFileSize());
            p.formatText();
            for (int i = 1; i <= p.lines.count; ++i) p.textLine(i);
            const std::string extracted = p.extractText(work);
            FUZZ_CHECK(!extracted.empty());
            auto copy = platform::readWholeFile(extracted);
            FUZZ_CHECK(copy && copy->size() == p.textLength());
        }
    }
    p.openReplies();
    FUZZ_CHECK(p.info.reply_count <= 65535);
    p.closeReplies();
}

inline void runOne(const uint8_t* data, size_t size) {
    Input in(data, size);
    const std::string root = freshDirectory("hippo");
    const std::string work = root + "/WORK", reply = root + "/REPLY", data_dir = root + "/DATA",
                      unpacked = root + "/PACKETS";
    for (const std::string& d : {work, reply, data_dir, unpacked}) fs::create_directories(d);
    const std::string outside = root + "/OUTSIDE.TXT";
    writeFile(outside, "keep");

    const uint8_t flags = in.byte();
    const std::string command(in.piece());
    const std::string old_reply(in.rest());

    packets::HippoSettings& s = settings();
    s = packets::HippoSettings{};
    s.data_dir = data_dir + "/";
    s.unpacked_dir = unpacked + "/";
    s.your_name = "John Doe";
    s.alias = "Johnny";
    msgbase::OpenPacket& owner = msgbase::theOpenPacket();
    owner.end();
    owner.setFactory(msgbase::FAMILY_HIPPO, makePacket);
    owner.setTextFormatter(&reader::textRenderer());
    msgbase::PacketSettings ps;
    ps.reply_work_dir = reply + "/";
    ps.work_dir = work + "/";
    owner.setSettings(ps);

    if (flags & 1) {
        // An earlier packet of the board with its own list.
        writeFile(work + "/PKT.HD", "Command: Info\nArea: General\nArea: Chat\nLines: 0\n");
        FUZZ_CHECK(openOnce(work, false, 0) == msgbase::OPEN_OK);
        owner.end();
    }
    s.keep_unpacked = flags & 2;
    writeFile(work + "/PKT.HD", command);
    writeFile(reply + "/PKT.HR", old_reply);
    const int result = openOnce(work, false, 0);
    FUZZ_CHECK(result == msgbase::OPEN_OK || result == msgbase::OPEN_FILE_ERROR ||
               result == msgbase::OPEN_NO_MEMORY || result == msgbase::OPEN_STATUS_CREATE ||
               result == msgbase::OPEN_STATUS_WRITE);
    if (result == msgbase::OPEN_OK) {
        const bool kept = dynamic_cast<packets::HippoPacket&>(*owner.packet()).keptUnpacked();
        const uint16_t number = dynamic_cast<packets::HippoPacket&>(*owner.packet()).storedNumber();
        readEverything(work);
        owner.end();
        if (kept && (flags & 4)) {
            fs::remove(work + "/PKT.HD");
            FUZZ_CHECK(openOnce(work, true, number) == msgbase::OPEN_OK);
            readEverything(work);
        }
    }
    owner.end();
    owner.setFactory(msgbase::FAMILY_HIPPO, nullptr);
    owner.setTextFormatter(nullptr);

    // Only the family's own names, in their own directories.
    const std::regex work_names(R"((PKT\.(HD|IDX|DAT|MIX|INF|XTI)|TMP_ANSI\.|NEWFILES\.DAT|AREAS\.DAT|([0-9]|[1-9][0-9]|1[0-9][0-9]|2[0-4][0-9]|25[0-5])\.BUL))");
    for (const std::string& n : namesIn(work)) FUZZ_CHECK(std::regex_match(n, work_names));
    const std::regex reply_names(R"((PKT\.(UPL|HR)|[0-9]{5}\.MSG))");
    for (const std::string& n : namesIn(reply)) FUZZ_CHECK(std::regex_match(n, reply_names));
    for (const std::string& n : namesIn(data_dir)) FUZZ_CHECK(n == "PKT.INF");
    const std::regex stored_names(R"(PKT\.(___|[0-9]{3}))");
    for (const std::string& n : namesIn(unpacked)) FUZZ_CHECK(std::regex_match(n, stored_names));
    FUZZ_CHECK(namesIn(root).size() == 5);
    auto kept_outside = platform::readWholeFile(outside);
    FUZZ_CHECK(kept_outside && *kept_outside == "keep");
}

}  // namespace quillon::fuzzkit::hippo_import

#ifndef QUILLON_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quillon::fuzzkit::hippo_import::runOne(data, size);
    return 0;
}
#endif
