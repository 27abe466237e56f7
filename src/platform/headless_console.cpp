/*
 * Plays a scripted queue of keys, pauses and resizes to a program in place of a real terminal, on
 * a simulated clock. The scripting calls append entries; keyWaiting(), readKey() and
 * waitForInput() consume them from the front, and waiting is what shortens a pause. Output and
 * counters land in plain fields for a test to read, while the dump functions work from the screen
 * model handed to them.
 */
#include "platform/headless_console.h"

#include <ctime>

#include "platform/cp437.h"

namespace quillon::platform {

HeadlessConsole::HeadlessConsole() { setTime(LocalTime{2026, 12, 22, 10, 0, 0}); }

HeadlessConsole& HeadlessConsole::type(const std::string& text) {
    for (unsigned char c : text) key(c, 0);
    return *this;
}

HeadlessConsole& HeadlessConsole::key(uint8_t ch, uint8_t scan) {
    Entry e;
    e.key = RawKey{ch, scan};
    // Ctrl is copied into the entry here, so a later holdCtrl() leaves keys already scripted
    // unchanged.
    e.ctrl = ctrl_for_new_keys_;
    script_.push_back(e);
    return *this;
}

HeadlessConsole& HeadlessConsole::extended(uint8_t scan) { return key(0, scan); }

HeadlessConsole& HeadlessConsole::pause(int64_t ms) {
    Entry e;
    e.is_pause = true;
    e.pause_ms = ms;
    script_.push_back(e);
    return *this;
}

HeadlessConsole& HeadlessConsole::resizeTo(int columns, int rows) {
    Entry e;
    e.is_resize = true;
    e.size = TerminalSize{columns, rows};
    script_.push_back(e);
    return *this;
}

HeadlessConsole& HeadlessConsole::holdCtrl(bool held) {
    ctrl_for_new_keys_ = held;
    return *this;
}

size_t HeadlessConsole::keysLeft() const {
    size_t n = 0;
    for (const auto& e : script_) n += e.is_pause || e.is_resize ? 0 : 1;
    return n;
}

void HeadlessConsole::setTime(const LocalTime& t) {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    // timegm() reads the fields as UTC and now() converts back with gmtime_r(), so the host's time
    // zone has no influence.
    base_epoch_ = static_cast<int64_t>(timegm(&tm));
    // monotonicMs() returns this same counter, so setting the time also sends it back to 0.
    clock_ms_ = 0;
}

// Moves the clock without shortening a scripted pause; waitForInput() does that.
void HeadlessConsole::advance(int64_t ms) { clock_ms_ += ms; }

LocalTime HeadlessConsole::now() {
    std::time_t s = static_cast<std::time_t>(base_epoch_ + clock_ms_ / 1000);
    std::tm tm{};
    gmtime_r(&s, &tm);
    return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

void HeadlessConsole::present(const VideoMemory&) { ++presents_; }

bool HeadlessConsole::keyWaiting() {
    while (!script_.empty() && script_.front().is_pause && script_.front().pause_ms <= 0)
        script_.pop_front();
    // A resize uses up one call that answers "no key", even when a key follows it directly.
    if (!script_.empty() && script_.front().is_resize) {
        size_ = script_.front().size;
        script_.pop_front();
        return false;
    }
    return !script_.empty() && !script_.front().is_pause;
}

RawKey HeadlessConsole::readKey() {
    // Callers need a true keyWaiting() first: a pause or resize at the front also ends in the
    // exception.
    if (!keyWaiting()) throw KeyScriptExhausted();
    Entry e = script_.front();
    script_.pop_front();
    ctrl_held_ = e.ctrl;
    return e.key;
}

bool HeadlessConsole::ctrlHeld() { return ctrl_held_; }

void HeadlessConsole::waitForInput(int max_ms) {
    if (keyWaiting()) return;
    if (script_.empty()) throw KeyScriptExhausted();
    Entry& p = script_.front();
    int64_t step = max_ms < p.pause_ms ? max_ms : p.pause_ms;
    // At least 1 ms passes per call, so a loop waiting with max_ms 0 still gets through a pause. A
    // pause of 100 with max_ms 30 takes steps of 30, 30, 30 and 10.
    if (step <= 0) step = 1;
    p.pause_ms -= step;
    clock_ms_ += step;
}

std::string HeadlessConsole::dumpRows(const VideoMemory& v, int first, int last) {
    std::string out;
    for (int row = first < 1 ? 1 : first; row <= last && row <= v.height; ++row) {
        std::string line;
        for (int col = 1; col <= v.width; ++col)
            appendUtf8(line, cp437ToUnicode(static_cast<uint8_t>(v.at(col, row) & 0xFF)));
        size_t end = line.find_last_not_of(' ');
        line.resize(end == std::string::npos ? 0 : end + 1);
        out += line;
        out += '\n';
    }
    return out;
}

std::string HeadlessConsole::dumpText(const VideoMemory& v) { return dumpRows(v, 1, v.height); }

std::string HeadlessConsole::dumpAttributes(const VideoMemory& v) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (int row = 1; row <= v.height; ++row) {
        for (int col = 1; col <= v.width; ++col) {
            uint8_t a = static_cast<uint8_t>(v.at(col, row) >> 8);
            out += hex[a >> 4];
            out += hex[a & 15];
        }
        out += '\n';
    }
    return out;
}

HeadlessConsole& installHeadless() {
    auto c = std::make_unique<HeadlessConsole>();
    // Taken before the move, which leaves c empty; the reference does not own the console.
    HeadlessConsole& ref = *c;
    setConsole(std::move(c));
    VideoMemory& v = video();
    v.resize(80, 25);
    v.cursor_col = v.cursor_row = 1;
    v.cursor_start = 14;
    v.cursor_end = 15;
    return ref;
}

}  // namespace quillon::platform
