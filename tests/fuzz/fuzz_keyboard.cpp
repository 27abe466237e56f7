// libFuzzer target: the reader's key bindings file "readmsg.kbd". Its
// records are parsed and loaded, every key and command is named, the
// names are parsed back, keys are looked up, and the keyboard editor shows
// the file on the headless screen and is left with Escape.
//
// Input: byte 0 the number of Down keys (bits 0-6; bit 7 Page Down
// instead) given to the editor, the rest the file.
//
// Checks: only whole records count, at most 512, kept as they are;
// writing the records gives their bytes; every name parses back to a key
// of the same name; the editor left with Escape keeps the file as it was.

#include <vector>

#include "frame/keyboard_config.h"
#include "frame/keyboard_editor.h"
#include "fuzz_harness.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/headless_console.h"
#include "ui/screen.h"

namespace quillon::fuzzkit::keyboard_file {

using frame::KeyBinding;

inline void runOne(const uint8_t* data, size_t size) {
    Input in(data, size);
    const uint8_t moves = in.byte();
    const std::string_view bytes = in.rest();

    const std::vector<KeyBinding> bindings = frame::parseKeyBindings(bytes);
    const size_t whole = std::min(bytes.size() / 3, static_cast<size_t>(frame::KEY_BINDING_LIMIT));
    FUZZ_CHECK(bindings.size() == whole);
    FUZZ_CHECK(frame::serializeKeyBindings(bindings) == bytes.substr(0, whole * 3));

    const std::string dir = freshDirectory("keyboard");
    const std::string path = dir + "/readmsg.kbd";
    writeFile(path, bytes);
    const auto loaded = frame::loadKeyBindings(dir + "/READMSG.KBD");
    FUZZ_CHECK(loaded && loaded->size() == bindings.size());
    FUZZ_CHECK(frame::serializeKeyBindings(*loaded) == bytes.substr(0, whole * 3));

    for (const KeyBinding& b : bindings) {
        const std::string name = frame::keyName(b.key_char, b.key_scan);
        FUZZ_CHECK(!name.empty() && name.size() <= 16);
        FUZZ_CHECK(!frame::commandName(b.command).empty());
        const std::optional<KeyBinding> parsed = frame::parseKeyName(name);
        FUZZ_CHECK(parsed.has_value());
        FUZZ_CHECK(frame::keyName(parsed->key_char, parsed->key_scan) == name);
        const int command = frame::commandForKey(bindings, b.key_char, b.key_scan);
        FUZZ_CHECK(command >= 0 && command <= 255);
    }

    platform::HeadlessConsole& con = platform::installHeadless();
    ui::resetScreenState();
    ui::screen().idle_enabled = false;
    for (int i = 0; i < (moves & 0x7F); ++i) con.extended((moves & 0x80) ? ui::scan::kPgDn : ui::scan::kDown);
    con.type("\x1b\x1b\x1b");
    try {
        frame::editKeyboardFile(path);
    } catch (const platform::KeyScriptExhausted&) {
    }
    const platform::VideoMemory& v = platform::video();
    FUZZ_CHECK(v.cells.size() == static_cast<size_t>(v.width) * static_cast<size_t>(v.height));
    const auto after = platform::readWholeFile(path);
    FUZZ_CHECK(after && *after == bytes);
}

}  // namespace quillon::fuzzkit::keyboard_file

#ifndef QUILLON_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quillon::fuzzkit::keyboard_file::runOne(data, size);
    return 0;
}
#endif
