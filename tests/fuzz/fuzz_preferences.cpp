// libFuzzer target: the preference files ("DEFAULT.INI" and a packet's
// identifier + ".INI") in a data directory, resolved for an area the way
// the reader does it, then saved at the area level and resolved again.
//
// Input: byte 0 flags (bit 0 a default file, bit 1 a packet file, bit 2
// take the packet identifier from the input, bit 3 resolve for no area
// first), a length byte and the area tag, a length byte and the packet
// identifier, 16-bit length and the default file, the rest the packet file.
//
// Checks: a packet identifier never names a file outside the data
// directory; after resolving, no field is marked as inherited; resolving
// the same area again reads no file; what is saved for an area is what
// resolving that area gives afterwards.

#include <cstring>

#include "frame/preferences.h"
#include "fuzz_harness.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"

namespace quillon::fuzzkit::preference_files {

using frame::PreferenceRecord;

inline void checkResolved(const PreferenceRecord& p) {
    FUZZ_CHECK((p.read_flags & 0x2AAA) == 0);
    FUZZ_CHECK((p.entry_flags & 0xAA) == 0);
    FUZZ_CHECK(p.read_sort != frame::READ_SORT_INHERIT);
    FUZZ_CHECK(p.reply_sort != frame::REPLY_SORT_INHERIT);
    FUZZ_CHECK(p.tagline_usage != frame::TAGLINE_USAGE_INHERIT);
    FUZZ_CHECK(p.quote_style != frame::QUOTE_STYLE_INHERIT);
    FUZZ_CHECK((p.text_inherit & 0x0FFF) == 0);
}

inline void checkPacketPath(const std::string& dir) {
    const std::string path = frame::preferenceFilePath(frame::PREF_LEVEL_PACKET);
    if (path.empty()) return;
    const std::string prefix = platform::normalizePath(dir) + "/";
    FUZZ_CHECK(path.compare(0, prefix.size(), prefix) == 0);
    const std::string name = path.substr(prefix.size());
    FUZZ_CHECK(platform::isPlainFileName(name) && name != "." && name != "..");
}

inline void runOne(const uint8_t* data, size_t size) {
    Input in(data, size);
    const uint8_t flags = in.byte();
    std::string tag(in.shortText());
    const std::string fuzzed_id(in.shortText());
    const std::string_view default_file = in.piece();
    const std::string_view packet_file = in.rest();
    // An empty tag is the area the state starts with; it would resolve nothing.
    if (tag.empty()) tag = "FUZZ";

    const std::string dir = freshDirectory("prefs");
    if (flags & 1) writeFile(dir + "/DEFAULT.INI", default_file);
    if (flags & 2) writeFile(dir + "/FUZZPKT.INI", packet_file);
    const std::string identifier = (flags & 4) ? fuzzed_id : "FUZZPKT";

    frame::resetPreferenceState();
    frame::setPreferenceDataDirectory(dir);
    if (flags & 8) {
        frame::selectPreferences();
        checkResolved(frame::effectivePreferences());
    }
    frame::selectPreferences(identifier, tag);
    checkPacketPath(dir);
    const PreferenceRecord first = frame::effectivePreferences();
    checkResolved(first);

    const uint64_t reads = frame::preferenceFileReads();
    frame::selectPreferences(identifier, tag);
    FUZZ_CHECK(frame::preferenceFileReads() == reads);
    FUZZ_CHECK(std::memcmp(&frame::effectivePreferences(), &first, sizeof first) == 0);

    // Saved for the area, the resolved record is what the area gives next.
    const bool can_save = !frame::preferenceFilePath(frame::PREF_LEVEL_PACKET).empty();
    frame::savePreferenceLevel(frame::PREF_LEVEL_AREA, tag);
    const PreferenceRecord saved = frame::effectivePreferences();
    frame::selectPreferences(identifier, tag + "\x01");
    checkResolved(frame::effectivePreferences());
    frame::selectPreferences(identifier, tag);
    checkResolved(frame::effectivePreferences());
    if (can_save)
        FUZZ_CHECK(std::memcmp(&frame::effectivePreferences(), &saved, sizeof saved) == 0);

    frame::resetPreferenceState();
}

}  // namespace quillon::fuzzkit::preference_files

#ifndef QUILLON_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quillon::fuzzkit::preference_files::runOne(data, size);
    return 0;
}
#endif
