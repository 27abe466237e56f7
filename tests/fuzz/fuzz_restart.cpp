// libFuzzer target: the restart file "~RESTART.QLN" in the Work path. It
// is read, offered as an interrupted packet (answered with Enter on the
// headless screen, the opening replaced by a recorder), and a restart file
// is made from the record and has its reply-packet flag changed.
//
// The input is the whole file; an odd length writes its name in lower
// case.
//
// Checks: a record comes back exactly when the file holds a whole one
// naming a plain file; the packet the restart would reopen has a plain
// file name and an identifier of at most 8 characters that names only
// files of its own (identifier plus extension), and the
// packet database exists by then; the flag written reaches the file.

#include <cstring>

#include "frame/config_record.h"
#include "fuzz_harness.h"
#include "packets/archiver.h"
#include "packets/open_request.h"
#include "packets/restart_file.h"
#include "packets/restart_prompt.h"
#include "packets/work_dirs.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"
#include "platform/headless_console.h"
#include "ui/screen.h"

namespace quillon::fuzzkit::restart_file {

using packets::RestartRecord;

class SilentUi : public packets::ArchiverUi {
public:
    void archiverStarting(int, bool) override {}
    void archiverFinished() override {}
    void packetNotFound() override {}
    void notice(const std::string&, const std::vector<std::string>&) override {}
    bool confirmEraseUnsentReplies(const std::vector<std::string>&) override { return false; }
    void fatalMessage(const std::string&) override {}
};

inline void runOne(const uint8_t* data, size_t size) {
    const std::string work = freshDirectory("restart-work");
    const std::string data_dir = freshDirectory("restart-data");
    const std::string packet_dir = freshDirectory("restart-packets");
    writeFile(work + ((size & 1) ? "/~restart.qln" : "/~RESTART.QLN"),
              std::string_view(reinterpret_cast<const char*>(data), size));

    const std::optional<RestartRecord> record = packets::readRestartFile(work);
    bool valid = false;
    if (size >= sizeof(RestartRecord)) {
        RestartRecord raw;
        std::memcpy(&raw, data, sizeof raw);
        const std::string name = fieldText(raw.packet_file_name);
        valid = !name.empty() && name.size() < sizeof raw.packet_file_name && packets::isPlainFileName(name);
    }
    FUZZ_CHECK(record.has_value() == valid);
    if (record) FUZZ_CHECK(std::memcmp(&*record, data, sizeof *record) == 0);

    // The restart offer, as the packet list makes it.
    platform::HeadlessConsole& con = platform::installHeadless();
    ui::resetScreenState();
    ui::screen().idle_enabled = false;
    con.type("\r");
    frame::ConfigRecord saved_config = frame::config();
    setFieldText(frame::config().work_dir, work);
    setFieldText(frame::config().data_dir, data_dir + "/");
    setFieldText(frame::config().packet_dir, packet_dir + "/");
    bool opened = false;
    packets::setOpenPacketHandler([&](packets::PacketSelection& sel) {
        opened = true;
        FUZZ_CHECK(sel.restart);
        FUZZ_CHECK(packets::isPlainFileName(sel.file_name));
        const std::string identifier = packets::identifierFromFileName(sel.file_name);
        FUZZ_CHECK(identifier.size() <= 8);
        // Every file of the packet is the identifier plus an extension
        // (a name like "..X" gives the identifier ".").
        FUZZ_CHECK(identifier.empty() || packets::isPlainFileName(identifier + ".INF"));
        FUZZ_CHECK(platform::fileExists(data_dir + "/PACKETS.INF"));
    });
    bool offered = false;
    try {
        offered = packets::offerRestart();
    } catch (const platform::KeyScriptExhausted&) {
    }
    packets::setOpenPacketHandler(nullptr);
    frame::config() = saved_config;
    FUZZ_CHECK(offered == opened);
    FUZZ_CHECK(!opened || record.has_value());

    // A restart file made from the record; the flag change reaches the disk.
    if (record) {
        const std::string again = freshDirectory("restart-again");
        SilentUi ui;
        packets::RestartFile file;
        file.create(again, *record, ui);
        FUZZ_CHECK(file.isOpen());
        file.setReplyPacketSettled(record->reply_packet_settled == 0);
        file.close();
        const auto back = packets::readRestartFile(again);
        FUZZ_CHECK(back.has_value());
        FUZZ_CHECK(back->reply_packet_settled == (record->reply_packet_settled == 0 ? 1 : 0));
        FUZZ_CHECK(std::memcmp(&back->packet_record, &record->packet_record, sizeof back->packet_record) == 0);
    }
}

}  // namespace quillon::fuzzkit::restart_file

#ifndef QUILLON_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quillon::fuzzkit::restart_file::runOne(data, size);
    return 0;
}
#endif
