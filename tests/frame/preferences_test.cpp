/*
 * Exercises the layered reading preferences: built-in values, record 0 of DEFAULT.INI, record 0 of
 * the packet's INI file, then the area records behind it, with each level able to pass a setting
 * down to the one below. selectPreferences resolves the levels into one shared working record that
 * effectivePreferences returns. readPreferenceLevel loads a single level unresolved into that same
 * record, and savePreferenceLevel writes the record back, so an edit goes read, change, save, in
 * that order. Expected files are built and inspected as raw record bytes, and the fixture resets
 * the shared state around each test.
 */
#include "frame/preferences.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "frame/config_record.h"
#include "platform/fixed_text.h"
#include "support/test_paths.h"

namespace quillon::frame {
namespace {

using quillon::testing::readFile;
using quillon::testing::TempDir;
using quillon::testing::writeFile;

// The in-memory image is also the file format, so a file is plain concatenated records. The size
// checks below rely on one record taking 1024 bytes. Comparing two such strings covers reserved
// fields and the record name as well, which expectSameValues leaves out.
std::string bytesOf(const PreferenceRecord& r) {
    return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

PreferenceRecord builtin() {
    PreferenceRecord r;
    setBuiltinPreferences(r);
    return r;
}

// A record that inherits everything, as the editor leaves an untouched level.
PreferenceRecord allInherited(const std::string& name = "") {
    // The built-in texts stay in the record behind their inherit bits, because marking touches
    // flags and codes but no texts. A test that clears a text bit without setting the text would
    // therefore give the level the built-in text as its own.
    PreferenceRecord r = builtin();
    markAllInherited(r);
    setFieldText(r.record_name, name);
    return r;
}

// Index 0 is the packet or default record and areas start at 1. Callers assert the file size
// first, because EXPECT_GE notes a failure without ending the function. The copy avoids reading a
// record in place from a string buffer that need not be aligned for it.
PreferenceRecord recordAt(const std::string& bytes, size_t index) {
    PreferenceRecord r;
    EXPECT_GE(bytes.size(), (index + 1) * sizeof r);
    std::memcpy(&r, bytes.data() + index * sizeof r, sizeof r);
    return r;
}

// Everything a resolved record says (the marker bits of an all-inherit
// record mean nothing and are left out).
void expectSameValues(const PreferenceRecord& a, const PreferenceRecord& b) {
    // The unary plus yields a temporary int, so EXPECT_EQ takes no reference to the field inside
    // the record.
    EXPECT_EQ(+a.read_flags, +b.read_flags);
    EXPECT_EQ(a.entry_flags, b.entry_flags);
    EXPECT_EQ(a.read_sort, b.read_sort);
    EXPECT_EQ(a.reply_sort, b.reply_sort);
    EXPECT_EQ(a.tagline_usage, b.tagline_usage);
    EXPECT_EQ(a.quote_style, b.quote_style);
    EXPECT_EQ(+a.split_lines, +b.split_lines);
    EXPECT_EQ(a.utf8_answers, b.utf8_answers);
    // The mask drops the top four bits. An all-inherited level has all sixteen set, while the
    // built-in record it is compared with has none.
    EXPECT_EQ(+a.text_inherit & 0x0FFF, b.text_inherit & 0x0FFF);
    EXPECT_EQ(fieldText(a.inbound_table), fieldText(b.inbound_table));
    EXPECT_EQ(fieldText(a.outbound_table), fieldText(b.outbound_table));
    EXPECT_EQ(fieldText(a.tagline_file), fieldText(b.tagline_file));
    EXPECT_EQ(fieldText(a.tagline_adopt_file), fieldText(b.tagline_adopt_file));
    EXPECT_EQ(fieldText(a.signature_file), fieldText(b.signature_file));
    EXPECT_EQ(fieldText(a.message_save_file), fieldText(b.message_save_file));
    EXPECT_EQ(fieldText(a.reply_save_file), fieldText(b.reply_save_file));
    EXPECT_EQ(fieldText(a.alias_name), fieldText(b.alias_name));
    EXPECT_EQ(fieldText(a.quote_header), fieldText(b.quote_header));
    EXPECT_EQ(fieldText(a.editor_command), fieldText(b.editor_command));
}

// The packet whose preferences the tests select.
constexpr const char* kPacket = "MYBBS";

// The working record, the selected packet and area, and the data directory outlive a single test,
// so they are reset on both sides of each one. Otherwise a selection remembered from one test
// could be reused in the next without reading its files.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes first because it also drops the data directory set on the next line.
        resetPreferenceState();
        setPreferenceDataDirectory(dir.path().string());
    }
    void TearDown() override { resetPreferenceState(); }

    void writeDefault(const PreferenceRecord& r) { writeFile(dir / "DEFAULT.INI", bytesOf(r)); }
    // The position in the list is the record index in the file: the first entry is the packet
    // level and the rest are areas. A list without a packet record in front would turn its first
    // area into the packet level.
    void writePacketFile(std::initializer_list<PreferenceRecord> records) {
        std::string bytes;
        for (const PreferenceRecord& r : records) bytes += bytesOf(r);
        writeFile(dir / "MYBBS.INI", bytes);
    }

    // Built with the fixture before SetUp and destroyed after TearDown, so the directory exists
    // for as long as the preference state points to it.
    TempDir dir;
};

TEST_F(PreferencesTest, BuiltInValuesWithoutAnyFile) {
    const PreferenceRecord b = builtin();
    // Flags are two-bit pairs, the lower bit meaning yes and the upper bit meaning inherit. 0x1145
    // has bits 0, 2, 6, 8 and 12 set, which is yes in five pairs, no in the other two and inherit
    // in none. This matches the five true and two false checks further down.
    EXPECT_EQ(+b.read_flags, 0x1145);
    EXPECT_EQ(b.entry_flags, 0x05);
    EXPECT_EQ(b.read_sort, 1);
    EXPECT_EQ(b.reply_sort, 2);
    EXPECT_EQ(b.tagline_usage, 2);
    EXPECT_EQ(b.quote_style, 2);
    EXPECT_EQ(+b.split_lines, 1000);
    EXPECT_EQ(+b.text_inherit, 0);
    EXPECT_EQ(fieldText(b.tagline_file), "DEFAULT.TAG");
    EXPECT_EQ(fieldText(b.tagline_adopt_file), "DEFAULT.TAG");
    EXPECT_EQ(fieldText(b.signature_file), "QLNSIG.TXT");
    EXPECT_EQ(fieldText(b.message_save_file), "@AT@");
    EXPECT_EQ(fieldText(b.reply_save_file), "@AT@");
    EXPECT_EQ(fieldText(b.quote_header), " * Original msg was to @TO@@CR@@CR@");
    EXPECT_EQ(fieldText(b.editor_command), "");
    EXPECT_EQ(fieldText(b.inbound_table), "");
    EXPECT_EQ(fieldText(b.alias_name), "");

    // With no file at any level, both the selection without an area and the one with packet and
    // area must fall through to the built-in record.
    selectPreferences();
    expectSameValues(effectivePreferences(), b);
    selectPreferences(kPacket, "GENERAL");
    const PreferenceRecord& e = effectivePreferences();
    expectSameValues(e, b);
    EXPECT_TRUE(prefYes(e.read_flags, RF_TITLE_SCAN));
    EXPECT_TRUE(prefYes(e.read_flags, RF_PERSONAL_SCAN));
    EXPECT_FALSE(prefYes(e.read_flags, RF_BEEP_PERSONAL));
    EXPECT_TRUE(prefYes(e.read_flags, RF_AREA_ADVANCE));
    EXPECT_TRUE(prefYes(e.read_flags, RF_ONLY_AREAS_WITH_MSGS));
    EXPECT_FALSE(prefYes(e.read_flags, RF_SOFT_CR_NORMAL));
    EXPECT_TRUE(prefYes(e.read_flags, RF_STRIP_RE));
    EXPECT_TRUE(prefYes(e.entry_flags, EN_QUOTE_HEADER));
    EXPECT_TRUE(prefYes(e.entry_flags, EN_HEADER_ONLY_NOT_TO_YOU));
    EXPECT_FALSE(prefYes(e.entry_flags, EN_AUTO_SAVE));
    EXPECT_FALSE(prefYes(e.entry_flags, EN_REMOVE_SPACES));
    EXPECT_EQ(currentPreferenceArea(), "GENERAL");
    EXPECT_EQ(preferencePacket(), "MYBBS");
}

TEST_F(PreferencesTest, MarkAllInheritedKeepsTextsAndName) {
    PreferenceRecord r = builtin();
    setFieldText(r.record_name, "AREA1");
    r.split_lines = 77;
    markAllInherited(r);
    EXPECT_EQ(+r.text_inherit, 0xFFFF);
    EXPECT_EQ(+r.reserved_all_inherit, 0xFFFF);
    // 0x2AAA is the upper bit of all seven pairs. The old yes bits are replaced and not merely
    // joined by the inherit bits: 0x1145 | 0x2AAA would give 0x3BEF.
    EXPECT_EQ(+r.read_flags, 0x2AAA);
    EXPECT_EQ(r.entry_flags, 0xAA);
    // Each choice field has its own inherit code, one past its highest real choice here: 4 for the
    // sorts, 5 for the tagline usage and 3 for the quote style. Zero is a real choice in these
    // fields, so it can't serve as the code.
    EXPECT_EQ(r.read_sort, 4);
    EXPECT_EQ(r.reply_sort, 4);
    EXPECT_EQ(r.tagline_usage, 5);
    EXPECT_EQ(r.quote_style, 3);
    EXPECT_EQ(r.utf8_answers, UTF8_ANSWERS_INHERIT);
    // The number has no code of its own; its inherit state is a bit in text_inherit. The 77 stays
    // stored but is ignored while that bit is set.
    EXPECT_EQ(+r.split_lines, 77);
    EXPECT_EQ(fieldText(r.record_name), "AREA1");
    EXPECT_EQ(fieldText(r.signature_file), "QLNSIG.TXT");
}

TEST_F(PreferencesTest, InheritFromFlagPairs) {
    struct Case {
        const char* what;
        uint16_t upper, lower, expected;
    };
    // The whole pair is copied from below when the upper level's inherit bit is set. So 0x0003
    // over 0x0000 gives 0x0000, with the stale yes bit dropped, and 0x0002 over 0x0003 stays
    // unresolved for the next level. In the mixed row pairs 4 and 1 inherit yes (0x0100 and
    // 0x0004) while pair 3 keeps its own yes (0x0040).
    const Case cases[] = {
        {"own yes stays", 0x0001, 0x0000, 0x0001},
        {"own no stays", 0x0000, 0x0001, 0x0000},
        {"inherit takes yes", 0x0002, 0x0001, 0x0001},
        {"inherit takes no", 0x0003, 0x0000, 0x0000},
        {"inherit takes inherit", 0x0002, 0x0003, 0x0003},
        {"pairs are separate", 0x0028, 0x0014, 0x0014},
        {"top pair", 0x2000, 0x1000, 0x1000},
        {"mixed", 0x0208 | 0x0040, 0x0100 | 0x0004, 0x0100 | 0x0004 | 0x0040},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PreferenceRecord up = builtin(), low = builtin();
        up.read_flags = c.upper;
        low.read_flags = c.lower;
        inheritFrom(up, low);
        EXPECT_EQ(+up.read_flags, c.expected);
        // The same pattern on the entry flags.
        if (c.upper <= 0xFF && c.lower <= 0xFF) {
            // The entry flags are eight bits wide, so the "top pair" and "mixed" rows, which use
            // higher bits, are left out here.
            PreferenceRecord eu = builtin(), el = builtin();
            eu.entry_flags = static_cast<uint8_t>(c.upper);
            el.entry_flags = static_cast<uint8_t>(c.lower);
            inheritFrom(eu, el);
            EXPECT_EQ(eu.entry_flags, c.expected);
        }
    }
}

TEST_F(PreferencesTest, InheritFromChoiceFieldsAndTexts) {
    PreferenceRecord low = builtin();
    low.read_sort = 3;
    low.reply_sort = 1;
    low.tagline_usage = 4;
    low.quote_style = 0;
    low.split_lines = 55;
    setFieldText(low.signature_file, "LOW.SIG");
    setFieldText(low.alias_name, "Lower");
    low.text_inherit = TI_ALIAS_NAME;  // lower itself still inherits its alias

    PreferenceRecord up = builtin();
    up.read_sort = 4;
    up.reply_sort = 4;
    up.tagline_usage = 5;
    up.quote_style = 3;
    // Three fields are marked as inherited. The tagline file's bit stays clear, which is why
    // UP.TAG survives although the lower record has a text there too.
    up.text_inherit = TI_SPLIT_LINES | TI_SIGNATURE_FILE | TI_ALIAS_NAME;
    setFieldText(up.signature_file, "UP.SIG");
    setFieldText(up.tagline_file, "UP.TAG");
    inheritFrom(up, low);
    EXPECT_EQ(up.read_sort, 3);
    EXPECT_EQ(up.reply_sort, 1);
    EXPECT_EQ(up.tagline_usage, 4);
    EXPECT_EQ(up.quote_style, 0);
    EXPECT_EQ(+up.split_lines, 55);
    EXPECT_EQ(fieldText(up.signature_file), "LOW.SIG");
    EXPECT_EQ(fieldText(up.tagline_file), "UP.TAG");  // own value
    // The text is copied even though the lower record only inherits it. The bit is copied along
    // with it, so a later merge with a further level can still replace "Lower".
    EXPECT_EQ(fieldText(up.alias_name), "Lower");
    // Resolved bits are cleared; the alias still waits for a lower level.
    EXPECT_EQ(+up.text_inherit, TI_ALIAS_NAME);

    // Out-of-range choices are not inherit codes and pass unchanged.
    PreferenceRecord odd = builtin();
    // The inherit codes are matched exactly: 9 is not the sort code 4, and 7 below is not the
    // quote style code 3. A test for "at or above the code" would wrongly replace both.
    odd.read_sort = 9;
    odd.quote_style = 7;
    inheritFrom(odd, low);
    EXPECT_EQ(odd.read_sort, 9);
    EXPECT_EQ(odd.quote_style, 7);
}

// For this one text, being empty counts as inheriting whatever its bit says. A level therefore
// can't blank out a command set below it; it can only replace it with another.
TEST_F(PreferencesTest, EmptyEditorCommandAlwaysComesFromBelow) {
    PreferenceRecord low = builtin();
    setFieldText(low.editor_command, "joe %s");
    PreferenceRecord up = builtin();  // empty, inherit bit clear
    inheritFrom(up, low);
    EXPECT_EQ(fieldText(up.editor_command), "joe %s");
    EXPECT_EQ(+up.text_inherit & TI_EDITOR_COMMAND, 0);

    PreferenceRecord own = builtin();
    setFieldText(own.editor_command, "vi");
    inheritFrom(own, low);
    EXPECT_EQ(fieldText(own.editor_command), "vi");
}

TEST_F(PreferencesTest, DefaultFileQuoteStyleInheritGivesBuiltIn) {
    PreferenceRecord def = builtin();
    // The default level is itself merged over the built-in record, so an inherit code in
    // DEFAULT.INI ends as the built-in 2. The zero in reply_sort is an own choice and must not be
    // taken for "not set".
    def.quote_style = 3;
    def.reply_sort = 0;
    writeDefault(def);
    selectPreferences();
    EXPECT_EQ(effectivePreferences().quote_style, 2);
    EXPECT_EQ(effectivePreferences().reply_sort, 0);
    // There is no packet file, so the packet and area levels fall back to the default file marked
    // all-inherited. Both values still arrive unchanged through the extra levels.
    selectPreferences(kPacket, "ANY");
    EXPECT_EQ(effectivePreferences().quote_style, 2);
    EXPECT_EQ(effectivePreferences().reply_sort, 0);
}

TEST_F(PreferencesTest, Utf8AnswersInheritDownToTheBuiltInYes) {
    EXPECT_EQ(builtin().utf8_answers, UTF8_ANSWERS_YES);
    EXPECT_TRUE(utf8AnswersOn(builtin()));

    // Files written before the setting existed hold zero in its byte: they
    // inherit, and the built-in value says yes.
    PreferenceRecord old_default = builtin();
    old_default.utf8_answers = 0;
    writeDefault(old_default);
    PreferenceRecord old_packet = builtin();
    old_packet.utf8_answers = 0;
    // The packet record in front leaves the answer open, so an area named in the file can say no
    // while an unlisted area reaches the built-in yes.
    PreferenceRecord off_area = allInherited("OLD.BBS");
    off_area.utf8_answers = UTF8_ANSWERS_NO;
    writePacketFile({old_packet, off_area});
    selectPreferences(kPacket, "ANY");
    EXPECT_EQ(effectivePreferences().utf8_answers, UTF8_ANSWERS_YES);
    EXPECT_TRUE(utf8AnswersOn(effectivePreferences()));
    selectPreferences(kPacket, "OLD.BBS");
    EXPECT_EQ(effectivePreferences().utf8_answers, UTF8_ANSWERS_NO);
    EXPECT_FALSE(utf8AnswersOn(effectivePreferences()));

    // The packet level turns it off for every area that inherits.
    PreferenceRecord packet_off = allInherited();
    packet_off.utf8_answers = UTF8_ANSWERS_NO;
    PreferenceRecord area_on = allInherited("ON.AREA");
    area_on.utf8_answers = UTF8_ANSWERS_YES;
    writePacketFile({packet_off, area_on});
    // This tag differs from the last one selected, so the rewritten file is read. Selecting
    // OLD.BBS again would have returned the remembered record.
    selectPreferences(kPacket, "OTHER");
    EXPECT_EQ(effectivePreferences().utf8_answers, UTF8_ANSWERS_NO);
    selectPreferences(kPacket, "ON.AREA");
    EXPECT_EQ(effectivePreferences().utf8_answers, UTF8_ANSWERS_YES);
}

TEST_F(PreferencesTest, InheritanceThroughAllLevels) {
    PreferenceRecord def = allInherited();
    // Clearing 0x0020 takes this pair out of the inherit state before its yes bit is set. With the
    // inherit bit left on, the yes bit would be ignored and the built-in no would win.
    def.read_flags = 0x2AAA & ~0x0020;
    def.read_flags |= RF_BEEP_PERSONAL;  // default: beep yes
    def.text_inherit = static_cast<uint16_t>(0xFFFF & ~TI_SIGNATURE_FILE);
    setFieldText(def.signature_file, "DEF.SIG");
    setFieldText(def.editor_command, "default-editor");
    // The text alone is not enough: while its bit is set, the default level's command would be
    // replaced by the empty built-in one.
    def.text_inherit &= static_cast<uint16_t>(~TI_EDITOR_COMMAND);
    writeDefault(def);

    PreferenceRecord packet = allInherited();
    packet.tagline_usage = 3;
    packet.entry_flags = static_cast<uint8_t>((0xAA & ~0x20) | EN_AUTO_SAVE);  // auto save yes
    packet.text_inherit = static_cast<uint16_t>(0xFFFF & ~TI_TAGLINE_FILE);
    setFieldText(packet.tagline_file, "PACKET.TAG");

    PreferenceRecord area = allInherited("FIDO.ECHO");
    area.quote_style = 1;
    // Both bits of the pair are now clear, which is an own no. It has to beat the built-in yes,
    // although the packet and default levels in between say inherit.
    area.read_flags = static_cast<uint16_t>(0x2AAA & ~0x0002);  // title scan own: no
    area.text_inherit = static_cast<uint16_t>(0xFFFF & ~TI_ALIAS_NAME);
    setFieldText(area.alias_name, "Echo Alias");
    // Its editor command is empty with the bit clear: still inherited.
    area.text_inherit &= static_cast<uint16_t>(~TI_EDITOR_COMMAND);

    PreferenceRecord other = allInherited("OTHER");
    other.tagline_usage = 0;
    writePacketFile({packet, area, other});

    selectPreferences(kPacket, "FIDO.ECHO");
    PreferenceRecord expected = builtin();
    // 0x1145 loses the area's title scan bit and becomes 0x1144, and the default file's beep bit
    // is added to it. One flag word thus mixes values from three levels.
    expected.read_flags = static_cast<uint16_t>((0x1145 & ~RF_TITLE_SCAN) | RF_BEEP_PERSONAL);
    expected.entry_flags = 0x05 | EN_AUTO_SAVE;
    // From here each value has one source: tagline usage and tagline file from the packet, quote
    // style and alias from the area, signature and editor command from the default file.
    expected.tagline_usage = 3;
    expected.quote_style = 1;
    setFieldText(expected.signature_file, "DEF.SIG");
    setFieldText(expected.tagline_file, "PACKET.TAG");
    setFieldText(expected.alias_name, "Echo Alias");
    setFieldText(expected.editor_command, "default-editor");
    expectSameValues(effectivePreferences(), expected);

    // An area whose only own value is the tagline usage.
    selectPreferences(kPacket, "OTHER");
    expected = builtin();
    expected.read_flags = 0x1145 | RF_BEEP_PERSONAL;
    expected.entry_flags = 0x05 | EN_AUTO_SAVE;
    expected.tagline_usage = 0;
    setFieldText(expected.signature_file, "DEF.SIG");
    setFieldText(expected.tagline_file, "PACKET.TAG");
    setFieldText(expected.editor_command, "default-editor");
    expectSameValues(effectivePreferences(), expected);

    // An area without a record of its own takes the packet's values.
    selectPreferences(kPacket, "NO.SUCH.AREA");
    // The expected record is still the one for OTHER. Its own tagline usage of 0 is the sole
    // difference, so putting back the packet's 3 describes an area without a record.
    expected.tagline_usage = 3;
    expectSameValues(effectivePreferences(), expected);

    // No area: only the default file counts.
    selectPreferences();
    // Everything the packet set has to vanish again: the tagline usage returns to 2, auto save to
    // no and the tagline file to the built-in name.
    expected = builtin();
    expected.read_flags = 0x1145 | RF_BEEP_PERSONAL;
    setFieldText(expected.signature_file, "DEF.SIG");
    setFieldText(expected.editor_command, "default-editor");
    expectSameValues(effectivePreferences(), expected);
    EXPECT_EQ(currentPreferenceArea(), "");
}

TEST_F(PreferencesTest, AreaTagsAreCaseSensitive) {
    PreferenceRecord area = allInherited("General");
    area.tagline_usage = 0;
    writePacketFile({allInherited(), area});
    // The tag differs from the stored name in case alone and must not match, so the packet level
    // decides and the built-in 2 comes through. File names, in contrast, are matched without
    // regard to case.
    selectPreferences(kPacket, "GENERAL");
    EXPECT_EQ(effectivePreferences().tagline_usage, 2);
    selectPreferences(kPacket, "General");
    EXPECT_EQ(effectivePreferences().tagline_usage, 0);
}

TEST_F(PreferencesTest, PacketFileWithOnlyRecordZeroGivesEveryAreaThePacketValues) {
    PreferenceRecord packet = builtin();
    packet.read_sort = 0;
    packet.quote_style = 0;
    // The packet record carries an area's name on purpose. The search for GENERAL must pass over
    // record 0, and the area then inherits everything from it just like the two other tags.
    setFieldText(packet.record_name, "GENERAL");
    setFieldText(packet.signature_file, "PKT.SIG");
    writePacketFile({packet});
    for (const char* tag : {"GENERAL", "OTHER", "LOCAL"}) {
        SCOPED_TRACE(tag);
        selectPreferences(kPacket, tag);
        expectSameValues(effectivePreferences(), packet);
    }
}

TEST_F(PreferencesTest, ReadPreferenceLevelFallbacks) {
    setPreferencePacket("MYBBS");
    // No packet file and no default file: built-in values, all inherited.
    readPreferenceLevel(PREF_LEVEL_PACKET);
    PreferenceRecord expected = builtin();
    markAllInherited(expected);
    // The comparison is on bytes because readPreferenceLevel does no merging: the inherit codes
    // must still be in the record. For a missing area the name is also compared, so the requested
    // tag "X" is not written into the record on reading.
    EXPECT_EQ(bytesOf(effectivePreferences()), bytesOf(expected));
    readPreferenceLevel(PREF_LEVEL_AREA, "X");
    EXPECT_EQ(bytesOf(effectivePreferences()), bytesOf(expected));

    // No packet file: the default file, all inherited.
    PreferenceRecord def = builtin();
    setFieldText(def.signature_file, "DEF.SIG");
    def.read_sort = 3;
    writeDefault(def);
    readPreferenceLevel(PREF_LEVEL_AREA, "X");
    expected = def;
    markAllInherited(expected);
    EXPECT_EQ(bytesOf(effectivePreferences()), bytesOf(expected));

    // Level 1 gives the file's record as it is.
    readPreferenceLevel(PREF_LEVEL_DEFAULT);
    EXPECT_EQ(bytesOf(effectivePreferences()), bytesOf(def));

    // A short packet file counts as missing.
    writeFile(dir / "MYBBS.INI", std::string(1023, 'x'));
    readPreferenceLevel(PREF_LEVEL_PACKET);
    EXPECT_EQ(bytesOf(effectivePreferences()), bytesOf(expected));

    // A packet file: record 0 for the packet; an area not found is record 0
    // marked all-inherited.
    PreferenceRecord packet = builtin();
    packet.tagline_usage = 1;
    writePacketFile({packet});
    readPreferenceLevel(PREF_LEVEL_PACKET);
    EXPECT_EQ(bytesOf(effectivePreferences()), bytesOf(packet));
    readPreferenceLevel(PREF_LEVEL_AREA, "X");
    expected = packet;
    markAllInherited(expected);
    EXPECT_EQ(bytesOf(effectivePreferences()), bytesOf(expected));
}

TEST_F(PreferencesTest, FilesLiveInTheConfiguredDataDirectory) {
    // config() hands out the shared configuration, which the fixture does not reset, so the test
    // restores it itself. The checks in between are EXPECTs, so a failed one does not skip the
    // restoring line.
    const ConfigRecord saved = config();
    resetPreferenceState();  // no directory of its own: the configuration's
    // The configured directory is written with backslashes and a trailing one, yet it has to lead
    // to the DATA directory below the temporary path.
    setFieldText(config().data_dir, dir.path().string() + "\\DATA\\");
    PreferenceRecord def = builtin();
    def.quote_style = 1;
    writeFile(dir / "DATA" / "DEFAULT.INI", bytesOf(def));
    selectPreferences();
    EXPECT_EQ(effectivePreferences().quote_style, 1);
    // Setting the packet selects nothing: the working record still holds the values resolved from
    // the default file, and the save writes those.
    setPreferencePacket("MYBBS");
    savePreferenceLevel(PREF_LEVEL_PACKET);
    EXPECT_TRUE(std::filesystem::exists(dir / "DATA" / "MYBBS.INI"));
    config() = saved;
}

TEST_F(PreferencesTest, FileNamesAreFoundWhateverTheirCase) {
    PreferenceRecord def = builtin();
    def.quote_style = 0;
    writeFile(dir / "default.ini", bytesOf(def));
    PreferenceRecord packet = allInherited();
    packet.reply_sort = 3;
    writeFile(dir / "mybbs.ini", bytesOf(packet));
    selectPreferences(kPacket, "A");
    EXPECT_EQ(effectivePreferences().quote_style, 0);
    EXPECT_EQ(effectivePreferences().reply_sort, 3);
}

TEST_F(PreferencesTest, SelectingTheSameAreaAgainReadsNothing) {
    PreferenceRecord area = allInherited("A");
    area.quote_style = 0;
    writePacketFile({allInherited(), area});
    selectPreferences(kPacket, "A");
    // The counter tells reuse from a fresh read that happens to give the same values, which the
    // record alone could not show.
    const uint64_t after_first = preferenceFileReads();
    EXPECT_GT(after_first, 0u);
    EXPECT_EQ(effectivePreferences().quote_style, 0);

    // Even when the file changes meanwhile, the record stays.
    area.quote_style = 1;
    writePacketFile({allInherited(), area});
    selectPreferences(kPacket, "A");
    EXPECT_EQ(preferenceFileReads(), after_first);
    EXPECT_EQ(effectivePreferences().quote_style, 0);

    // One selection is remembered, not one per area. Going to B and back to A therefore reads the
    // file again and brings up the changed quote style.
    selectPreferences(kPacket, "B");
    EXPECT_GT(preferenceFileReads(), after_first);
    selectPreferences(kPacket, "A");
    EXPECT_EQ(effectivePreferences().quote_style, 1);

    // Selecting for no area always builds anew.
    const uint64_t before = preferenceFileReads();
    selectPreferences();
    selectPreferences();
    EXPECT_EQ(preferenceFileReads(), before + 2);
}

TEST_F(PreferencesTest, AnotherOpenPacketRebuildsTheSameTag) {
    PreferenceRecord area = allInherited("A");
    area.quote_style = 0;
    writePacketFile({allInherited(), area});
    selectPreferences(kPacket, "A");
    EXPECT_EQ(effectivePreferences().quote_style, 0);
    // The remembered selection depends on the packet as well as on the tag. OTHERBBS has no file,
    // so the built-in 2 shows that nothing of MYBBS was kept.
    selectPreferences("OTHERBBS", "A");
    EXPECT_EQ(preferencePacket(), "OTHERBBS");
    EXPECT_EQ(effectivePreferences().quote_style, 2);
}

TEST_F(PreferencesTest, SavingAnAreaIntoAnEmptyFileWritesRecordsZeroAndOne) {
    struct Case {
        const char* what;
        bool create_first;
        std::string initial;
    };
    const Case cases[] = {
        {"missing file", false, ""},
        {"empty file", true, ""},
        {"short file", true, std::string(100, 'z')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the two records the previous case saved, so that each case starts from the state
        // it names.
        std::filesystem::remove(dir / "MYBBS.INI");
        if (c.create_first) writeFile(dir / "MYBBS.INI", c.initial);
        setPreferencePacket("MYBBS");
        setBuiltinPreferences(effectivePreferences());
        effectivePreferences().quote_style = 1;
        savePreferenceLevel(PREF_LEVEL_AREA, "GENERAL");
        const std::string bytes = readFile(dir / "MYBBS.INI");
        ASSERT_EQ(bytes.size(), 2048u);
        // The packet level needs a record before an area can be stored at index 1, so the saved
        // record is written twice. Other areas of the packet thus inherit these values too. The
        // 100 stray bytes of the short file are replaced and not kept in front.
        EXPECT_EQ(bytes.substr(0, 1024), bytes.substr(1024));
        EXPECT_EQ(fieldText(recordAt(bytes, 0).record_name), "GENERAL");
        EXPECT_EQ(recordAt(bytes, 1).quote_style, 1);
    }
}

TEST_F(PreferencesTest, SavingAnAreaOverwritesItsRecordOrAppends) {
    PreferenceRecord a = allInherited("A"), b = allInherited("B");
    // Record 0 is also named A, so a search starting there would overwrite the packet level
    // instead of the area at index 1.
    writePacketFile({allInherited("A"), a, b});
    setPreferencePacket("MYBBS");

    readPreferenceLevel(PREF_LEVEL_AREA, "B");
    effectivePreferences().tagline_usage = 0;
    savePreferenceLevel(PREF_LEVEL_AREA, "B");
    std::string bytes = readFile(dir / "MYBBS.INI");
    ASSERT_EQ(bytes.size(), 3 * 1024u);
    EXPECT_EQ(recordAt(bytes, 2).tagline_usage, 0);
    EXPECT_EQ(recordAt(bytes, 1).tagline_usage, 5);
    // Record 0 is the packet level, even when it carries the same name.
    EXPECT_EQ(recordAt(bytes, 0).tagline_usage, 5);

    readPreferenceLevel(PREF_LEVEL_AREA, "A");
    effectivePreferences().quote_style = 0;
    savePreferenceLevel(PREF_LEVEL_AREA, "A");
    bytes = readFile(dir / "MYBBS.INI");
    ASSERT_EQ(bytes.size(), 3 * 1024u);
    EXPECT_EQ(recordAt(bytes, 1).quote_style, 0);
    EXPECT_EQ(recordAt(bytes, 0).quote_style, 3);

    // C is not in the file, so the working record starts as record 0 marked all-inherited. The
    // save gives it the name C and appends it at index 3.
    readPreferenceLevel(PREF_LEVEL_AREA, "C");
    effectivePreferences().read_sort = 2;
    savePreferenceLevel(PREF_LEVEL_AREA, "C");
    bytes = readFile(dir / "MYBBS.INI");
    ASSERT_EQ(bytes.size(), 4 * 1024u);
    EXPECT_EQ(fieldText(recordAt(bytes, 3).record_name), "C");
    EXPECT_EQ(recordAt(bytes, 3).read_sort, 2);

    // Read back through the layering.
    selectPreferences(kPacket, "C");
    EXPECT_EQ(effectivePreferences().read_sort, 2);
    selectPreferences(kPacket, "A");
    EXPECT_EQ(effectivePreferences().quote_style, 0);
    // The area's sort is still the inherit code 4, as is the packet's, so the value comes from the
    // built-in record.
    EXPECT_EQ(effectivePreferences().read_sort, 1);
}

TEST_F(PreferencesTest, SavingAfterATornTailKeepsRecordsAligned) {
    // Two whole records are followed by 300 stray bytes. The new record must start at 2048, over
    // the tail; appended at 2348 it would lie off the 1024-byte grid that lookups by index depend
    // on.
    std::string bytes = bytesOf(allInherited()) + bytesOf(allInherited("A")) + std::string(300, '\x7f');
    writeFile(dir / "MYBBS.INI", bytes);
    setPreferencePacket("MYBBS");
    readPreferenceLevel(PREF_LEVEL_AREA, "B");
    effectivePreferences().quote_style = 0;
    savePreferenceLevel(PREF_LEVEL_AREA, "B");
    bytes = readFile(dir / "MYBBS.INI");
    ASSERT_EQ(bytes.size(), 3 * 1024u);
    EXPECT_EQ(fieldText(recordAt(bytes, 2).record_name), "B");
    selectPreferences(kPacket, "B");
    EXPECT_EQ(effectivePreferences().quote_style, 0);
}

TEST_F(PreferencesTest, SavingTheDefaultAndPacketLevelsWritesRecordZero) {
    setBuiltinPreferences(effectivePreferences());
    // An inherit bit is added to a pair that already says yes. The file must hold both bits, since
    // saving writes the working record as it stands and resolves nothing.
    effectivePreferences().read_flags |= RF_PERSONAL_SCAN_INHERIT;
    savePreferenceLevel(PREF_LEVEL_DEFAULT);
    std::string bytes = readFile(dir / "DEFAULT.INI");
    ASSERT_EQ(bytes.size(), 1024u);
    EXPECT_EQ(+recordAt(bytes, 0).read_flags, 0x1145 | RF_PERSONAL_SCAN_INHERIT);

    PreferenceRecord area = allInherited("A");
    area.quote_style = 0;
    writePacketFile({allInherited(), area});
    setPreferencePacket("MYBBS");
    readPreferenceLevel(PREF_LEVEL_PACKET);
    effectivePreferences().reply_sort = 3;
    savePreferenceLevel(PREF_LEVEL_PACKET);
    bytes = readFile(dir / "MYBBS.INI");
    ASSERT_EQ(bytes.size(), 2048u);
    EXPECT_EQ(recordAt(bytes, 0).reply_sort, 3);
    EXPECT_EQ(recordAt(bytes, 1).quote_style, 0);

    // A new packet file gets the packet record alone.
    setPreferencePacket("NEWBBS");
    // No level is read for the new packet, so the working record of the previous one is what gets
    // written. Unlike an area save into a new file, a packet save adds no second record.
    savePreferenceLevel(PREF_LEVEL_PACKET);
    EXPECT_EQ(readFile(dir / "NEWBBS.INI").size(), 1024u);
}

TEST_F(PreferencesTest, SavingToTaggedAreasOnly) {
    PreferenceRecord existing = allInherited("TWO");
    existing.tagline_usage = 0;
    writePacketFile({allInherited(), existing});
    setPreferencePacket("MYBBS");

    AreaOverrideTargets& targets = areaOverrideTargets();
    // While the override is active and names are listed, one working record is stored under each
    // listed name and the tag passed to the save is not used.
    targets.active = true;
    targets.names = {"ONE", "TWO", "THREE"};
    readPreferenceLevel(PREF_LEVEL_AREA, "FOUR");
    effectivePreferences().quote_style = 0;
    savePreferenceLevel(PREF_LEVEL_AREA, "FOUR");
    // The targets are shared state and would redirect later saves, so they are cleared before the
    // first ASSERT, which leaves the test when it fails.
    targets = AreaOverrideTargets();

    const std::string bytes = readFile(dir / "MYBBS.INI");
    ASSERT_EQ(bytes.size(), 4 * 1024u);
    // TWO keeps its place because its record is overwritten; ONE and THREE are appended in list
    // order.
    EXPECT_EQ(fieldText(recordAt(bytes, 1).record_name), "TWO");
    EXPECT_EQ(fieldText(recordAt(bytes, 2).record_name), "ONE");
    EXPECT_EQ(fieldText(recordAt(bytes, 3).record_name), "THREE");
    for (const char* tag : {"ONE", "TWO", "THREE"}) {
        SCOPED_TRACE(tag);
        selectPreferences(kPacket, tag);
        EXPECT_EQ(effectivePreferences().quote_style, 0);
    }
    selectPreferences(kPacket, "FOUR");
    EXPECT_EQ(effectivePreferences().quote_style, 2);
}

TEST_F(PreferencesTest, SavingToTaggedAreasOfANewFileLeavesThePacketAlone) {
    setPreferencePacket("MYBBS");
    AreaOverrideTargets& targets = areaOverrideTargets();
    targets.active = true;
    targets.names = {"ONE", "THREE"};
    readPreferenceLevel(PREF_LEVEL_AREA, "TWO");
    effectivePreferences().quote_style = 0;
    savePreferenceLevel(PREF_LEVEL_AREA, "TWO");
    targets = AreaOverrideTargets();

    const std::string bytes = readFile(dir / "MYBBS.INI");
    ASSERT_EQ(bytes.size(), 3 * 1024u);
    // A save to one area would copy its record into slot 0. With tagged areas slot 0 gets an
    // inheriting quote style instead, so the area TWO, which was not tagged, keeps the built-in 2.
    EXPECT_EQ(recordAt(bytes, 0).quote_style, QUOTE_STYLE_INHERIT);
    selectPreferences(kPacket, "ONE");
    EXPECT_EQ(effectivePreferences().quote_style, 0);
    selectPreferences(kPacket, "TWO");
    EXPECT_EQ(effectivePreferences().quote_style, 2);
}

TEST_F(PreferencesTest, OverrideModeWithoutTaggedAreasSavesTheNamedArea) {
    writePacketFile({allInherited()});
    setPreferencePacket("MYBBS");
    // The flag is set but the list is empty. The save then uses the tag passed to it; looping over
    // the empty list would lose the edit.
    areaOverrideTargets().active = true;
    readPreferenceLevel(PREF_LEVEL_AREA, "ONE");
    effectivePreferences().quote_style = 1;
    savePreferenceLevel(PREF_LEVEL_AREA, "ONE");
    areaOverrideTargets() = AreaOverrideTargets();
    const std::string bytes = readFile(dir / "MYBBS.INI");
    ASSERT_EQ(bytes.size(), 2048u);
    EXPECT_EQ(fieldText(recordAt(bytes, 1).record_name), "ONE");
}

TEST_F(PreferencesTest, UnwritableFileSavesNothingSilently) {
    // None of the directories on this path exist. Saving must not create them, and a failed write
    // is neither reported nor thrown.
    setPreferenceDataDirectory((dir / "no" / "such" / "dir").string());
    setPreferencePacket("MYBBS");
    savePreferenceLevel(PREF_LEVEL_DEFAULT);
    savePreferenceLevel(PREF_LEVEL_AREA, "A");
    EXPECT_FALSE(std::filesystem::exists(dir / "no"));
}

TEST_F(PreferencesTest, PacketIdentifiersCannotLeaveTheDataDirectory) {
    const std::filesystem::path data = dir / "data";
    std::filesystem::create_directories(data);
    setPreferenceDataDirectory(data.string());
    PreferenceRecord outside = builtin();
    // A quote style that differs from the built-in 2 makes a read of this file visible in the loop
    // below.
    outside.quote_style = 0;
    writeFile(dir / "EVIL.INI", bytesOf(outside));

    for (const char* id : {"../EVIL", "..\\EVIL", "a/b", "C:EVIL", ""}) {
        SCOPED_TRACE(id);
        // The tag changes along with the identifier, so each round builds its record anew and
        // can't pass on the one remembered from the round before.
        selectPreferences(id, std::string("AREA") + id);
        EXPECT_EQ(effectivePreferences().quote_style, 2);
        EXPECT_EQ(preferenceFilePath(PREF_LEVEL_PACKET), "");
        // With an empty path for the packet level the save writes nothing. The two checks after
        // the loop confirm this both for the file outside and for the data directory.
        savePreferenceLevel(PREF_LEVEL_AREA, "AREA");
    }
    EXPECT_EQ(readFile(dir / "EVIL.INI"), bytesOf(outside));
    EXPECT_TRUE(std::filesystem::is_empty(data));
}

TEST_F(PreferencesTest, AreaTagLongerThanTheNameFieldIsFoundAgain) {
    // Longer than the 51 bytes of the name field, so the stored name cannot hold the whole tag.
    const std::string tag(70, 'T');
    setPreferencePacket("MYBBS");
    readPreferenceLevel(PREF_LEVEL_AREA, tag);
    effectivePreferences().quote_style = 0;
    savePreferenceLevel(PREF_LEVEL_AREA, tag);
    selectPreferences(kPacket, tag);
    EXPECT_EQ(effectivePreferences().quote_style, 0);
}

TEST_F(PreferencesTest, FilesOfAnyLengthAndContentAreSafe) {
    // The fixed seed gives the same junk on each run, so a failure can be repeated.
    std::mt19937 rng(1234);
    // The lengths lie just below, on and just above one and two whole records, where the record
    // count changes, with an empty file and a longer file that has a partial tail.
    const size_t lengths[] = {0, 1, 50, 1023, 1024, 1025, 2047, 2048, 2049, 5000};
    for (size_t len : lengths) {
        SCOPED_TRACE(len);
        std::string junk(len, '\0');
        for (char& ch : junk) ch = static_cast<char>(rng());
        writeFile(dir / "DEFAULT.INI", junk);
        writeFile(dir / "MYBBS.INI", junk);
        resetPreferenceState();
        setPreferenceDataDirectory(dir.path().string());
        selectPreferences();
        selectPreferences(kPacket, "AREA");
        // Record names that fill the whole field (no NUL).
        std::string full = junk;
        // Starts at 1024 to leave record 0 as it is. The bound skips a tail too short for a name:
        // at length 1025 nothing is filled, while at 5000 the partial record at 4096 is filled
        // too.
        for (size_t i = 1024; i + 51 <= full.size(); i += 1024) std::memset(&full[i], 'N', 51);
        writeFile(dir / "MYBBS.INI", full);
        // One tag is as long as the filled field and one is a byte shorter, the most that would
        // leave room for a NUL. Comparing names must stop at the end of the field in both cases.
        selectPreferences(kPacket, std::string(51, 'N'));
        selectPreferences(kPacket, std::string(50, 'N'));
        setBuiltinPreferences(effectivePreferences());
        effectivePreferences().quote_style = 1;
        savePreferenceLevel(PREF_LEVEL_AREA, "NEW");
        const std::string after = readFile(dir / "MYBBS.INI");
        // The save rounds the file to whole records. 5000 bytes hold four records and a tail, so
        // the new one goes to 4096 and the file ends at 5120.
        EXPECT_EQ(after.size() % 1024, 0u);
        EXPECT_GE(after.size(), 2048u);
        if (len >= 1024) {
            // Whole records before the saved one are left as they were.
            EXPECT_EQ(after.substr(0, 1024), full.substr(0, 1024));
        }
        // The last selection was for another tag, so the saved record is read back from the file
        // and not taken from memory.
        selectPreferences(kPacket, "NEW");
        EXPECT_EQ(effectivePreferences().quote_style, 1);
    }
}

}  // namespace
}  // namespace quillon::frame
