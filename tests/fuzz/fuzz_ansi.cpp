// Fuzz target for the ANSI viewer: arbitrary bytes on screens of several
// sizes. The viewer must never write outside the screen model, keep its
// cursor inside the screen and stop when the key script says Escape.
//
// The first input byte picks the screen size and the answers at the page
// prompts; the rest is the text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/console.h"
#include "platform/headless_console.h"
#include "reader/ansi_viewer.h"
#include "ui/screen.h"

using namespace quillon;

namespace {

struct Size {
    int columns, rows;
};
constexpr Size kSizes[4] = {{80, 25}, {80, 50}, {132, 25}, {132, 60}};

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    platform::HeadlessConsole& con = platform::installHeadless();
    ui::resetScreenState();
    ui::screen().idle_enabled = false;
    const Size s = kSizes[data[0] & 3];
    ui::setScreenSize(s.columns, s.rows);
    // Answers at the page prompts: spaces, an arrow key, and with bit 2 an
    // Escape after a few pages.
    for (int i = 0; i < 64; ++i) {
        if ((data[0] & 4) && i == 3) con.type("\x1b");
        if (i % 5 == 4) {
            con.extended(ui::scan::kDown);
        } else {
            con.type(" ");
        }
    }
    reader::resetAnsiState();
    const size_t cells = platform::video().cells.size();
    try {
        for (size_t i = 1; i < size; ++i) {
            if (!reader::ansiPutByte(data[i])) break;
            const reader::AnsiState& st = reader::ansiState();
            check(st.col >= 1 && st.col <= st.limit && st.limit <= s.columns);
            check(st.row >= 1 && st.row <= s.rows);
            check(st.seq_len >= 0 && st.seq_len <= reader::ANSI_SEQUENCE_LIMIT);
        }
    } catch (const platform::KeyScriptExhausted&) {
        // More pages than answers: the viewer was waiting, as it should.
    }
    check(platform::video().cells.size() == cells);
    check(platform::video().width == s.columns && platform::video().height == s.rows);
    return 0;
}
