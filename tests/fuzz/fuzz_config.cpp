// libFuzzer target: the configuration file. The input is the whole file;
// it is loaded the way start-up loads it, its directories get their
// separators, its video mode is applied to the headless screen and the
// desktop drawn, and the record is saved and read back.
//
// Checks: a file of a whole record gives exactly its first record, any
// other gives the defaults; adding separators touches only the seven
// directory fields and only by one "/"; the screen keeps a consistent
// size; saving and reloading gives the same bytes.

#include <cstring>

#include "frame/config_record.h"
#include "frame/desktop.h"
#include "frame/configured_video_mode.h"
#include "fuzz_harness.h"
#include "platform/console.h"
#include "platform/fixed_text.h"
#include "platform/headless_console.h"
#include "ui/screen.h"

namespace quillon::fuzzkit::config_file {

using frame::ConfigRecord;

struct DirField {
    size_t offset;
};
constexpr DirField kDirectories[] = {
    {offsetof(ConfigRecord, data_dir)},     {offsetof(ConfigRecord, packet_dir)},
    {offsetof(ConfigRecord, reply_packet_dir)}, {offsetof(ConfigRecord, work_dir)},
    {offsetof(ConfigRecord, reply_work_dir)}, {offsetof(ConfigRecord, unpacked_dir)},
    {offsetof(ConfigRecord, old_packet_dir)},
};

inline const ConfigRecord& defaults() {
    static const ConfigRecord d = [] {
        ConfigRecord r;
        frame::setConfigDefaults(r);
        return r;
    }();
    return d;
}

// The seven directories lie side by side, data_dir first.
constexpr size_t kDirectoriesBegin = offsetof(ConfigRecord, data_dir);
constexpr size_t kDirectoriesEnd = offsetof(ConfigRecord, old_packet_dir) + 256;
static_assert(kDirectoriesEnd - kDirectoriesBegin == 7 * 256);

inline void runOne(const uint8_t* data, size_t size) {
    const std::string dir = freshDirectory("config");
    const std::string path = dir + "/QLNDOS.CFG";
    writeFile(path, std::string_view(reinterpret_cast<const char*>(data), size));

    ConfigRecord record;
    std::memset(&record, 0xA5, sizeof record);
    const bool loaded = frame::loadConfig(path, record);
    FUZZ_CHECK(loaded == (size >= frame::kConfigRecordSize));
    if (loaded)
        FUZZ_CHECK(std::memcmp(&record, data, sizeof record) == 0);
    else
        FUZZ_CHECK(std::memcmp(&record, &defaults(), sizeof record) == 0);

    // Start-up adds the separators to the directories it was given.
    ConfigRecord before = record;
    frame::addBackslashToDirectories(record);
    const auto* b = reinterpret_cast<const char*>(&before);
    const auto* a = reinterpret_cast<const char*>(&record);
    FUZZ_CHECK(std::memcmp(a, b, kDirectoriesBegin) == 0);
    FUZZ_CHECK(std::memcmp(a + kDirectoriesEnd, b + kDirectoriesEnd, sizeof record - kDirectoriesEnd) == 0);
    for (const DirField& d : kDirectories) {
        const std::string old_text = fieldText(b + d.offset, 256);
        const std::string new_text = fieldText(a + d.offset, 256);
        FUZZ_CHECK(new_text == old_text || new_text == old_text + "/");
        FUZZ_CHECK(new_text.size() < 256 || new_text == old_text);
    }

    // Every text the program shows from the record stays inside its field.
    const frame::VideoModeEntry& mode = frame::currentVideoMode(record);
    FUZZ_CHECK(&mode >= record.video_modes && &mode < record.video_modes + frame::kVideoModeCount);
    (void)frame::videoModeUsable(mode);
    FUZZ_CHECK(fieldText(record.user_name).size() <= sizeof record.user_name);
    FUZZ_CHECK(fieldText(record.pgp_program).size() <= sizeof record.pgp_program);
    if (record.pgp_dialect == 1 || record.pgp_dialect == 2 || record.pgp_program[0] != '\0') {
        // (The as-installed case searches the path; left out to keep runs fast.)
        FUZZ_CHECK(!frame::effectivePgpProgram(record).empty());
        FUZZ_CHECK(std::strlen(frame::pgpDialectName(frame::effectivePgpDialect(record))) > 0);
    }

    // The configured video mode on the headless screen, then the desktop.
    platform::installHeadless();
    ui::resetScreenState();
    frame::config() = record;
    frame::applyConfiguredVideoMode();
    const platform::VideoMemory& v = platform::video();
    FUZZ_CHECK(v.width >= 1 && v.width <= 255 && v.height >= 1 && v.height <= 255);
    FUZZ_CHECK(v.cells.size() == static_cast<size_t>(v.width) * static_cast<size_t>(v.height));
    frame::drawDesktop();
    frame::drawBanner();
    FUZZ_CHECK(v.cells.size() == static_cast<size_t>(v.width) * static_cast<size_t>(v.height));

    // Saving writes the record that reloading gives back.
    const std::string saved = dir + "/SAVED.CFG";
    ConfigRecord to_save = record;
    FUZZ_CHECK(frame::saveConfig(saved, to_save));
    FUZZ_CHECK(to_save.saved_marker == 1);
    ConfigRecord reloaded;
    FUZZ_CHECK(frame::reloadConfig(saved, reloaded));
    FUZZ_CHECK(std::memcmp(&reloaded, &to_save, sizeof reloaded) == 0);

    frame::config() = defaults();
}

}  // namespace quillon::fuzzkit::config_file

#ifndef QUILLON_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quillon::fuzzkit::config_file::runOne(data, size);
    return 0;
}
#endif
