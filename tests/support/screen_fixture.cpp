/*
 * Installs in-memory consoles for tests and turns the screen into strings that can be compared.
 * The reset functions put a console in place and bring colours, screen, editor and menu back to
 * their start, since those are shared by the whole process. The recording console keeps the text
 * of each present() call, while the shot console keeps just the first and the latest. The
 * remaining helpers read the current video memory, cut lines out of a dump or catch a program
 * exit.
 */
#include "support/screen_fixture.h"

#include <array>
#include <memory>
#include <stdexcept>

#include "ui/line_editor.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::testing {

namespace {
void resetToolkit() {
    std::array<uint8_t, ui::kColourSlotCount> slots{};
    // Each slot gets its own number as its colour, so an attribute dump shows which slot was used.
    for (int i = 0; i < ui::kColourSlotCount; ++i) slots[i] = static_cast<uint8_t>(i);
    ui::setColourSlots(slots);
    ui::resetScreenState();
    ui::resetEditState();
    ui::resetMenuState();
    ui::setShellHandler(nullptr);
}
}  // namespace

platform::HeadlessConsole& resetHeadlessScreen() {
    platform::HeadlessConsole& c = platform::installHeadless();
    resetToolkit();
    return c;
}

void RecordingConsole::present(const platform::VideoMemory& v) {
    HeadlessConsole::present(v);
    shots.push_back(dumpText(v));
}

std::string RecordingConsole::lastShotBefore(const std::string& now) const {
    // Searches from the newest shot back and skips those equal to now, since the same screen may
    // have been presented several times.
    for (auto it = shots.rbegin(); it != shots.rend(); ++it)
        if (*it != now) return *it;
    return "";
}

RecordingConsole& resetRecordingScreen() {
    platform::installHeadless();  // screen model to 80 x 25 blanks
    auto owned = std::make_unique<RecordingConsole>();
    // The reference is taken before ownership moves to the platform, and it is good only while
    // this console exists.
    RecordingConsole& c = *owned;
    platform::setConsole(std::move(owned));
    resetToolkit();
    return c;
}

platform::HeadlessConsole& headlessConsole() {
    // The cast also accepts the recording and shot consoles, which derive from the headless one.
    auto* c = dynamic_cast<platform::HeadlessConsole*>(&platform::console());
    if (c == nullptr) throw std::logic_error("the installed console is not the headless one");
    return *c;
}

std::string screenText() { return platform::HeadlessConsole::dumpText(platform::video()); }

std::string screenRows(int first, int last) {
    return platform::HeadlessConsole::dumpRows(platform::video(), first, last);
}

std::string screenAttributes(int row, int first_col, int last_col) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    const platform::VideoMemory& v = platform::video();
    for (int c = first_col; c <= last_col; ++c) {
        // The attribute is the high byte of a cell: 0x1F41 gives "1F". Cells outside the screen
        // give "00".
        uint8_t a = v.contains(c, row) ? static_cast<uint8_t>(v.at(c, row) >> 8) : 0;
        out += hex[a >> 4];
        out += hex[a & 15];
    }
    return out;
}

void ShotConsole::present(const platform::VideoMemory& v) {
    HeadlessConsole::present(v);
    last_text = dumpText(v);
    last_attributes = dumpAttributes(v);
    // An empty first_text marks that nothing has been kept yet.
    if (first_text.empty()) {
        first_text = last_text;
        first_attributes = last_attributes;
    }
}

ShotConsole& resetShotScreen() {
    resetHeadlessScreen();
    auto owned = std::make_unique<ShotConsole>();
    ShotConsole& c = *owned;
    platform::setConsole(std::move(owned));
    // Set after the reset above, which restores the screen state.
    ui::screen().idle_enabled = false;
    return c;
}

std::string dumpLines(const std::string& dump, int first, int last) {
    std::string out;
    size_t pos = 0;
    for (int row = 1; row <= last && pos < dump.size(); ++row) {
        size_t nl = dump.find('\n', pos);
        // A last line without a line end stops at the final character: rows 2 to 3 of "ab\ncd\nef"
        // give "cd\nef".
        if (nl == std::string::npos) nl = dump.size() - 1;
        if (row >= first) out += dump.substr(pos, nl - pos + 1);
        pos = nl + 1;
    }
    return out;
}

std::string lineWith(const std::string& dump, const std::string& text) {
    const size_t at = dump.find(text);
    if (at == std::string::npos) return "";
    // Without an earlier line end, rfind() gives npos, and adding 1 wraps to 0, the start of the
    // dump. The test for 0 keeps at - 1 from wrapping.
    const size_t start = at == 0 ? 0 : dump.rfind('\n', at - 1) + 1;
    const size_t end = dump.find('\n', at);
    return dump.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

int exitStatusOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const platform::ProgramExit& e) {
        return e.status;
    }
    // Means that fn returned normally; exceptions other than ProgramExit pass through to the
    // caller.
    return -1;
}

}  // namespace quillon::testing
