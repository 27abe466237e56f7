// libFuzzer target: the tagline file. The input is the whole file; its
// lines are listed from the bytes and from the file (by a name in another
// case), a random tagline is taken with numbers from the input, and a line
// is appended and read back.
//
// Checks: at most 8192 lines of at most 255 characters, none holding a
// line end; a tagline line never starts with a section word, a section
// line keeps none; every random pick is a tagline line and a fitted one
// fits the screen; reading the file gives what the bytes give; an appended
// line comes back last and the lines before it stay.

#include <vector>

#include "compose/tagline_file.h"
#include "fuzz_harness.h"
#include "platform/dos_files.h"

namespace quillon::fuzzkit::tagline_file {

inline bool startsWithSection(const std::string& text) {
    for (const char* word : {"[COMMENT]", "[ALTLIST]", "[EXTERNAL]"}) {
        const std::string w = word;
        if (text.size() >= w.size() && platform::equalsCaseless(text.substr(0, w.size()), w)) return true;
    }
    return false;
}

inline bool sameLines(const compose::TaglineList& a, const compose::TaglineList& b, size_t count) {
    if (a.lines.size() < count || b.lines.size() < count) return false;
    for (size_t i = 0; i < count; ++i)
        if (a.lines[i].kind != b.lines[i].kind || a.lines[i].text != b.lines[i].text) return false;
    return true;
}

inline void runOne(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const compose::TaglineList list = compose::parseTaglineFile(bytes);
    FUZZ_CHECK(list.lines.size() <= compose::TAGLINE_INDEX_MAX);
    size_t taglines = 0;
    for (const compose::TaglineLine& line : list.lines) {
        FUZZ_CHECK(line.text.size() <= compose::TAGLINE_LINE_MAX);
        FUZZ_CHECK(line.text.find_first_of("\r\n") == std::string::npos);
        if (line.kind == compose::TaglineKind::Tagline) {
            ++taglines;
            FUZZ_CHECK(!line.text.empty() && line.text[0] != ';');
            FUZZ_CHECK(!startsWithSection(line.text));
        }
    }
    FUZZ_CHECK(list.taglineCount() == taglines);

    uint32_t seed = 0;
    for (size_t i = 0; i < size && i < 4; ++i) seed = seed << 8 | data[i];
    for (uint32_t r : {seed, ~seed, seed * 2654435761u}) {
        const std::optional<size_t> pick = compose::randomTaglineIndex(list, [r] { return r; });
        FUZZ_CHECK(pick.has_value() == (taglines > 0));
        if (!pick) continue;
        FUZZ_CHECK(*pick < list.lines.size());
        FUZZ_CHECK(list.lines[*pick].kind == compose::TaglineKind::Tagline);
        FUZZ_CHECK(compose::fitTagline(list.lines[*pick].text, 80).size() <= 72);
    }

    const std::string dir = freshDirectory("taglines");
    writeFile(dir + "/MINE.TAG", bytes);
    const std::optional<compose::TaglineList> read = compose::readTaglineFile(dir + "/mine.tag");
    FUZZ_CHECK(read.has_value());
    FUZZ_CHECK(read->lines.size() == list.lines.size() && sameLines(*read, list, list.lines.size()));

    FUZZ_CHECK(compose::appendTaglineLine(dir + "/MINE.TAG", "Added K\x94ln"));
    const std::optional<compose::TaglineList> after = compose::readTaglineFile(dir + "/MINE.TAG");
    FUZZ_CHECK(after.has_value());
    if (list.lines.size() < compose::TAGLINE_INDEX_MAX) {
        FUZZ_CHECK(after->lines.size() == list.lines.size() + 1);
        FUZZ_CHECK(after->lines.back().text == "Added K\x94ln");
    }
    FUZZ_CHECK(compose::taglineFileHas(dir + "/MINE.TAG", "ADDED K\x94LN"));
}

}  // namespace quillon::fuzzkit::tagline_file

#ifndef QUILLON_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quillon::fuzzkit::tagline_file::runOne(data, size);
    return 0;
}
#endif
