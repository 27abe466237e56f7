// libFuzzer target: the colour file. The input is the whole file; it is
// parsed, loaded into the colour slots, and loaded once more the way
// start-up does it (a short file shows its box in fixed colours and ends
// the program, here with ProgramExit).
//
// Checks: at most 120 slots are filled; a file loads exactly when it fills
// all of them, and the slots are then the parsed attributes; start-up ends
// the program exactly when it does not; slots outside the table read 7.

#include "frame/colour_file.h"
#include "fuzz_harness.h"
#include "fuzz_startup_load.h"
#include "platform/console.h"
#include "platform/data_files.h"
#include "platform/headless_console.h"
#include "ui/screen.h"

namespace quillon::fuzzkit::colour_file {

inline void runOne(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    frame::ColourTable slots{};
    const size_t filled = frame::parseColourText(bytes, slots);
    FUZZ_CHECK(filled <= slots.size());

    const std::string start = freshDirectory("colours");
    const std::string installed = freshDirectory("colours-installed");
    writeFile(start + "/COLORS.CFG", bytes);
    const bool whole = filled == slots.size();

    const frame::ColourLoad result = frame::loadColourFile(start + "/COLORS.CFG");
    FUZZ_CHECK((result == frame::ColourLoad::Loaded) == whole);
    FUZZ_CHECK(result != frame::ColourLoad::Missing);
    if (whole)
        for (int n = 0; n < frame::kColourSlots; ++n) FUZZ_CHECK(frame::colourSlot(n) == slots[n]);
    FUZZ_CHECK(frame::colourSlot(-1) == 7 && frame::colourSlot(frame::kColourSlots) == 7);

    FUZZ_CHECK(startUpLoadEnds(frame::loadColours, start, installed) == !whole);

    platform::setStartDirectory(processDirectory());
    platform::setInstalledDataDirectory("");
}

}  // namespace quillon::fuzzkit::colour_file

#ifndef QUILLON_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quillon::fuzzkit::colour_file::runOne(data, size);
    return 0;
}
#endif
