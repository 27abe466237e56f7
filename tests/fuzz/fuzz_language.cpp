// libFuzzer target: the language file. The input is the whole file; it is
// parsed, loaded into the program-wide strings, loaded once more the way
// start-up does it (a short file shows its box and ends the program, here
// with ProgramExit), and every string it gave is filled in as a format
// with numbers and texts.
//
// Checks: at most 275 strings of at most 80 characters, never a comment,
// an empty line or a line end; a file loads exactly when it holds 275
// strings; start-up ends the program exactly when it does not; month
// names of at most three characters; formatting stays bounded.

#include <vector>

#include "frame/language_file.h"
#include "frame/language_format.h"
#include "fuzz_harness.h"
#include "fuzz_startup_load.h"
#include "platform/console.h"
#include "platform/data_files.h"
#include "platform/headless_console.h"
#include "reader/area_list.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::fuzzkit::language_file {

// A format mark takes at least two bytes and writes at most a screen width
// or the value given.
inline bool boundedFormat(const std::string& pattern, const std::string& out) {
    return out.size() <= pattern.size() * 100 + 16;
}

inline void runOne(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> strings = frame::parseLanguageText(bytes);
    FUZZ_CHECK(strings.size() <= static_cast<size_t>(frame::kLanguageStrings));
    for (const std::string& s : strings) {
        FUZZ_CHECK(!s.empty() && s.size() <= frame::kLanguageStringWidth);
        FUZZ_CHECK(s[0] != ';');
        FUZZ_CHECK(s.find('\n') == std::string::npos);
    }

    const std::string start = freshDirectory("language");
    const std::string installed = freshDirectory("language-installed");
    writeFile(start + "/LANGUAGE.DAT", bytes);
    const bool whole = strings.size() == static_cast<size_t>(frame::kLanguageStrings);

    const frame::LanguageLoad result = frame::loadLanguageFile(start + "/LANGUAGE.DAT");
    FUZZ_CHECK((result == frame::LanguageLoad::Loaded) == whole);
    FUZZ_CHECK(result != frame::LanguageLoad::Missing);
    if (whole) {
        for (int k = 0; k < frame::kLanguageStrings; ++k)
            FUZZ_CHECK(frame::languageString(k) == (k == kLangMonthNames ? "" : strings[k]));
        for (int m = 1; m <= 12; ++m) FUZZ_CHECK(frame::monthAbbreviation(m).size() <= 3);
    }
    FUZZ_CHECK(frame::languageString(-1).empty() && frame::languageString(frame::kLanguageStrings).empty());
    FUZZ_CHECK(frame::monthAbbreviation(0).empty() && frame::monthAbbreviation(13).empty());

    // Start-up's own search: the start directory, then the installed one.
    FUZZ_CHECK(startUpLoadEnds(frame::loadLanguage, start, installed) == !whole);

    // Strings are filled in as formats whatever marks the file put there.
    for (const std::string& s : strings) {
        std::string out = frame::formatText(s, {12345, "text", -7, std::string(40, 'x'), 0});
        FUZZ_CHECK(boundedFormat(s, out));
        out = frame::formatText(s, {});
        FUZZ_CHECK(boundedFormat(s, out));
        out = reader::fillNumber(s, -9223372036854775807LL - 1);
        FUZZ_CHECK(boundedFormat(s, out));
    }

    platform::setStartDirectory(processDirectory());
    platform::setInstalledDataDirectory("");
}

}  // namespace quillon::fuzzkit::language_file

#ifndef QUILLON_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quillon::fuzzkit::language_file::runOne(data, size);
    return 0;
}
#endif
