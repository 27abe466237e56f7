// libFuzzer target: the translation table file "TABLES.DAT". Its records
// are read, a table is looked up by name and type (directly, through the
// data-file search and through the names the preferences give), a file is
// translated with it, and the table list screen picks one on the headless
// screen.
//
// Input: byte 0 the table type looked for (bit 0) and the number of Down
// keys in the list (bits 1-7), a length byte and the table name, the rest
// the file.
//
// Checks: only whole records count, at most 255; a lookup gives the first
// record of that type and name among them, else the identity; a file is
// translated byte by byte across its blocks; a table picked in the list is
// one of the file's records, name and table together.

#include <cstring>
#include <vector>

#include "compose/table_editor.h"
#include "compose/translation_tables.h"
#include "frame/preferences.h"
#include "fuzz_harness.h"
#include "platform/console.h"
#include "platform/data_files.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"
#include "platform/headless_console.h"
#include "ui/screen.h"

namespace quillon::fuzzkit::table_file {

using compose::TranslationTable;
using compose::TranslationTableRecord;

inline TranslationTable expectedTable(std::string_view file, uint8_t type, std::string_view name) {
    size_t count = std::min(file.size() / compose::TABLE_RECORD_SIZE, compose::MAX_TABLES);
    for (size_t i = 0; i < count; ++i) {
        TranslationTableRecord r;
        std::memcpy(&r, file.data() + i * sizeof r, sizeof r);
        if (r.type == type && fieldText(r.name) == name) {
            TranslationTable t;
            std::memcpy(t.data(), r.table, t.size());
            return t;
        }
    }
    return compose::identityTable();
}

inline void runOne(const uint8_t* data, size_t size) {
    Input in(data, size);
    const uint8_t control = in.byte();
    const uint8_t type = control & 1;
    const int downs = control >> 1;
    const std::string name(in.shortText());
    const std::string_view file = in.rest();

    const std::string dir = freshDirectory("tables");
    const std::string installed = freshDirectory("tables-installed");
    const std::string path = dir + "/TABLES.DAT";
    writeFile(path, file);

    const std::vector<TranslationTableRecord> records = compose::readTableRecords(path);
    const size_t whole = std::min(file.size() / compose::TABLE_RECORD_SIZE, compose::MAX_TABLES);
    FUZZ_CHECK(records.size() == whole);
    if (whole > 0) FUZZ_CHECK(std::memcmp(records.data(), file.data(), whole * compose::TABLE_RECORD_SIZE) == 0);

    const TranslationTable expected = expectedTable(file, type, name);
    TranslationTable got{};
    FUZZ_CHECK(compose::loadTableFrom(path, type, got, name));
    FUZZ_CHECK(got == expected);

    platform::setStartDirectory(dir);
    platform::setInstalledDataDirectory(installed);
    got.fill(0);
    FUZZ_CHECK(compose::loadTable(type, got, name));
    FUZZ_CHECK(got == expected);

    // The names the effective preferences give, cut to their fields.
    compose::resetActiveTables();
    frame::PreferenceRecord& prefs = frame::effectivePreferences();
    setFieldText(prefs.inbound_table, name);
    setFieldText(prefs.outbound_table, name);
    compose::loadPreferenceTables();
    const std::string cut = fieldText(prefs.inbound_table);
    FUZZ_CHECK(compose::inboundTable() == expectedTable(file, compose::TABLE_INBOUND, cut));
    FUZZ_CHECK(compose::outboundTable() == expectedTable(file, compose::TABLE_OUTBOUND, cut));

    // A file longer than one block, translated in place.
    std::string text(1300, '\0');
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 7);
    writeFile(dir + "/TEXT.TXT", text);
    FUZZ_CHECK(compose::translateFile(dir + "/TEXT.TXT", expected));
    compose::translateString(text, expected);
    auto back = platform::readWholeFile(dir + "/TEXT.TXT");
    FUZZ_CHECK(back && *back == text);

    // The list screen over the same file: some Downs, then Enter.
    platform::HeadlessConsole& con = platform::installHeadless();
    ui::resetScreenState();
    ui::screen().idle_enabled = false;
    for (int i = 0; i < downs; ++i) con.extended(ui::scan::kDown);
    con.type("\r\x1b\x1b\x1b");
    std::string picked_name = "\x01unset";
    TranslationTable picked{};
    bool written = false;
    try {
        written = compose::selectTable(&picked_name, &picked);
    } catch (const platform::KeyScriptExhausted&) {
    }
    if (written && !picked_name.empty()) {
        bool found = false;
        for (const TranslationTableRecord& r : records)
            if (fieldText(r.name) == picked_name && std::memcmp(r.table, picked.data(), 256) == 0) found = true;
        FUZZ_CHECK(found);
    }
    const platform::VideoMemory& v = platform::video();
    FUZZ_CHECK(v.cells.size() == static_cast<size_t>(v.width) * static_cast<size_t>(v.height));

    compose::resetActiveTables();
    frame::resetPreferenceState();
    platform::setStartDirectory(processDirectory());
    platform::setInstalledDataDirectory("");
}

}  // namespace quillon::fuzzkit::table_file

#ifndef QUILLON_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quillon::fuzzkit::table_file::runOne(data, size);
    return 0;
}
#endif
