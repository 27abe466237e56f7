#pragma once
// Turns one fuzzer input into the files of a Blue Wave packet and runs the
// message base and the renderer over it. Shared by the libFuzzer target
// and by the test that replays the inputs kept in tests/data/fuzz_regressions.
//
// Input layout (little-endian):
//   byte 0      settings: bits 0-1 reformat mode, bit 2 show kludges,
//               bit 3 ROT13, bit 4 soft break as a character, bits 5-7
//               screen width and margins (see below)
//   bytes 1-8   lengths of the INF, MIX, FTI and DAT payloads (16 bits each);
//               bit 15 of the INF length puts a valid 1230-byte area file
//               header in front of the INF payload
//   then the four payloads (cut to what the input holds), and the rest of
//   the input is the status file (".XTI"; none when empty).

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "frame/config_record.h"
#include "frame/preferences.h"
#include "msgbase/bluewave_records.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"
#include "reader/packet_settings.h"
#include "reader/text_renderer.h"

namespace quillon::fuzzing {

struct FuzzRun {
    std::string base;        // the base path of the written packet
    int open_result = -1;
    long messages = 0;       // messages formatted
    long lines = 0;          // display lines read back
    bool invariant_broken = false;
};

inline void writeBytes(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline std::string templateAreaHeader() {
    msgbase::AreaFileHeader h{};
    h.version = 3;
    std::strcpy(h.login_name, "John Doe");
    std::strcpy(h.alias_name, "Johnny");
    std::strcpy(h.sysop_name, "Sysop");
    std::strcpy(h.system_name, "Fuzz Board");
    h.header_length = msgbase::AREA_FILE_HEADER_SIZE;
    h.area_record_length = msgbase::AREA_RECORD_SIZE;
    h.packet_id[0] = 4;
    std::memcpy(h.packet_id + 1, "FUZZ", 4);
    return std::string(reinterpret_cast<const char*>(&h), sizeof h);
}

// Writes the packet files into dir (which must exist) and applies the
// input's settings to the program-wide state.
inline std::string writeFuzzPacket(const uint8_t* data, size_t size, const std::string& dir) {
    const std::string base = dir + "/FUZZ.";
    for (const char* ext : {"INF", "MIX", "FTI", "DAT", "XTI"}) std::remove((base + ext).c_str());
    uint8_t settings = size > 0 ? data[0] : 0;
    size_t pos = std::min<size_t>(size, 1);
    uint16_t lengths[4] = {0, 0, 0, 0};
    for (uint16_t& len : lengths) {
        if (pos + 2 <= size) len = static_cast<uint16_t>(data[pos] | (data[pos + 1] << 8));
        pos = std::min(size, pos + 2);
    }
    bool with_header = (lengths[0] & 0x8000) != 0;
    lengths[0] &= 0x7FFF;
    const char* exts[4] = {"INF", "MIX", "FTI", "DAT"};
    for (int i = 0; i < 4; ++i) {
        size_t n = std::min<size_t>(lengths[i], size - pos);
        if (i == 0 && with_header) {
            std::string inf = templateAreaHeader();
            inf.append(reinterpret_cast<const char*>(data + pos), n);
            writeBytes(base + exts[i], reinterpret_cast<const uint8_t*>(inf.data()), inf.size());
        } else {
            writeBytes(base + exts[i], data + pos, n);
        }
        pos += n;
    }
    if (pos < size) writeBytes(base + "XTI", data + pos, size - pos);

    static const int widths[8][3] = {
        // screen columns, left margin, right margin
        {80, 1, 0}, {80, 5, 60}, {132, 1, 0}, {40, 3, 0}, {80, 0, 0}, {80, 79, 0}, {80, 70, 20}, {132, 10, 200},
    };
    const int* w = widths[(settings >> 5) & 7];
    platform::video().resize(w[0], 25);
    frame::config().left_margin = static_cast<uint8_t>(w[1]);
    frame::config().right_margin = static_cast<uint8_t>(w[2]);
    reader::setReformatMode(settings & 3);
    reader::renderOptions().show_kludges = (settings & 4) != 0;
    reader::renderOptions().rot13 = (settings & 8) != 0;
    frame::PreferenceRecord& prefs = frame::effectivePreferences();
    frame::setBuiltinPreferences(prefs);
    if (settings & 16) prefs.read_flags |= frame::RF_SOFT_CR_NORMAL;
    return base;
}

// Opens the packet, formats and reads back every message of every area
// (up to a bound), and formats the text file as a reply text too. Checks
// what must hold for any input: at most 8191 lines, none wider than the
// screen allows.
inline FuzzRun exercisePacket(const std::string& base) {
    FuzzRun run;
    run.base = base;
    reader::installTextRenderer();
    msgbase::theOpenPacket().setSettings(reader::packetSettings());
    run.open_result = msgbase::openPacket(base, msgbase::FAMILY_BLUEWAVE);
    if (run.open_result != 0) return run;
    msgbase::MailPacket& p = *msgbase::openedPacket();
    const size_t widest = static_cast<size_t>(std::max(platform::video().width - 1, 1));
    auto check = [&](const std::string& line) {
        ++run.lines;
        if (line.size() > widest) run.invariant_broken = true;
    };
    int areas = std::min<int>(p.info.area_count, 40);
    for (int a = 1; a <= areas; ++a) {
        msgbase::AreaRef area = p.areaRecord(a);
        (void)p.areaTitle(a);
        (void)p.areaTag(a);
        (void)p.areaAttributes(a);
        (void)p.personalCount(area);
        int count = p.messageCount(area);
        (void)p.unreadCount(area);
        if (!p.selectArea(area)) continue;
        for (int n = 1; n <= std::min(count, 80); ++n) {
            (void)p.messageFrom(n);
            (void)p.messageSubject(n);
            if (!p.loadMessage(n)) continue;
            (void)p.readStatus(n);
            if (!p.formatText()) {
                if (p.lines.count != 0) run.invariant_broken = true;
                continue;
            }
            ++run.messages;
            if (p.lines.count > reader::kMaxDisplayLines || p.lines.count < 1) run.invariant_broken = true;
            for (int i = 1; i <= p.lines.count; ++i) check(p.textLine(i));
        }
    }
    (void)p.findAreaByTag("LOCAL");
    // The text file once more as a reply's text in a Reply work path.
    const std::string reply_dir = base.substr(0, base.find_last_of('/') + 1);
    const std::string reply_text = reply_dir + "00001.MSG";
    platform::copyFile(base + "DAT", reply_text);
    msgbase::theOpenPacket().settings().reply_work_dir = reply_dir;
    setFieldText(msgbase::replyView().text_file, "00001.MSG");
    if (p.formatReplyText()) {
        if (p.lines.count > reader::kMaxDisplayLines) run.invariant_broken = true;
        for (int i = 1; i <= p.lines.count; ++i) check(p.replyTextLine(i));
        p.closeReplyText();
    }
    msgbase::theOpenPacket().settings().reply_work_dir.clear();
    platform::deleteFile(reply_text);
    msgbase::closePacket();
    return run;
}

}  // namespace quillon::fuzzing
