// libFuzzer target: the crosspost tag file "ATAGGED.DAT". A tag file for
// the input's number of areas is made, the input's toggles and questions
// (any area number, inside the file or not) are applied, and the results
// are compared with a plain model of one flag per area.
//
// Input: bytes 0-1 the number of areas (at most 20000), then pairs of
// bytes: an area number (15 bits) and bit 15 set for a toggle, clear for a
// question.
//
// Checks: an area outside the file is never tagged and cannot be toggled;
// every answer agrees with the model whatever the window holds; the tagged
// list is the model's, in order; the file holds the model's bytes.

#include <vector>

#include "fuzz_harness.h"
#include "platform/dos_files.h"
#include "reader/crosspost_tags.h"

namespace quillon::fuzzkit::crosspost_tags {

inline void runOne(const uint8_t* data, size_t size) {
    Input in(data, size);
    const int areas = in.u16() % 20001;
    const std::string path = freshDirectory("tags") + "/ATAGGED.DAT";

    reader::CrosspostTags tags;
    FUZZ_CHECK(tags.create(path, areas));
    FUZZ_CHECK(tags.areaCount() == areas);
    std::vector<bool> model(static_cast<size_t>(areas) + 1, false);
    int ops = 0;
    while (!in.empty() && ops++ < 2000) {
        const uint16_t op = in.u16();
        const int area = op & 0x7FFF;
        const bool inside = area >= 1 && area <= areas;
        if (op & 0x8000) {
            const bool done = tags.toggle(area);
            FUZZ_CHECK(done == inside);
            if (inside) model[static_cast<size_t>(area)] = !model[static_cast<size_t>(area)];
        } else {
            FUZZ_CHECK(tags.tagged(area) == (inside && model[static_cast<size_t>(area)]));
        }
        FUZZ_CHECK(tags.windowSize() <= reader::kTagWindowBytes);
    }
    FUZZ_CHECK(!tags.tagged(0) && !tags.tagged(-1) && !tags.tagged(areas + 1));

    std::vector<int> expected;
    for (int a = 1; a <= areas; ++a)
        if (model[static_cast<size_t>(a)]) expected.push_back(a);
    FUZZ_CHECK(tags.taggedAreas() == expected);
    tags.close();

    const auto bytes = platform::readWholeFile(path);
    FUZZ_CHECK(bytes && bytes->size() == static_cast<size_t>(areas));
    for (int a = 1; a <= areas; ++a)
        FUZZ_CHECK((*bytes)[static_cast<size_t>(a - 1)] == (model[static_cast<size_t>(a)] ? 1 : 0));
}

}  // namespace quillon::fuzzkit::crosspost_tags

#ifndef QUILLON_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quillon::fuzzkit::crosspost_tags::runOne(data, size);
    return 0;
}
#endif
