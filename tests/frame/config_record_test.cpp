/*
 * Checks the configuration record as a fixed image of 11362 bytes, and the functions that fill,
 * load, save and interpret it. setConfigDefaults builds a record from the current directory and
 * the environment, loadConfig replaces it from a file or falls back to those defaults, and
 * saveConfig changes the record before writing it out. recordBytes turns a record into a string,
 * so loads and saves can be compared over the complete image, unused tails included, while
 * patternRecord supplies contents that differ from the defaults. Two default records match byte
 * for byte only if they are built under the same directory and environment. The global record is
 * touched only by the last test.
 */
#include "frame/config_record.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "frame/config_defaults.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"
#include "support/scoped_state.h"
#include "support/test_paths.h"

namespace quillon::frame {
namespace {

namespace fs = std::filesystem;
using testing::InDirectory;
using testing::readFile;
using testing::ScopedEnv;
using testing::TempDir;
using testing::writeFile;

// The length is passed explicitly because the image is full of zero bytes, and a string built from
// the pointer alone would end at the first one. A comparison of two results therefore also covers
// the bytes behind the end of a text, so both records must have been filled completely beforehand.
std::string recordBytes(const ConfigRecord& r) {
    return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

// A record whose every byte is recognisably not a default.
ConfigRecord patternRecord() {
    // Zeroing comes first so that bytes no assignment reaches are the same in every call. The
    // values then differ from the defaults where tests look: 1234 seconds against 300, flags
    // 0x00C4 against 0x000B, mode 3 against 1.
    ConfigRecord r;
    std::memset(&r, 0, sizeof r);
    setFieldText(r.user_name, "Pattern User");
    setFieldText(r.work_dir, "/elsewhere/WORK/");
    r.saver_seconds = 1234;
    r.packet_flags = 0x00C4;
    r.video_mode = 3;
    // Index 2 is entry 3, the one video_mode selects, since entry numbers start at 1. Its two
    // 16-bit values have four different bytes, so a swapped byte order or a shifted field shows
    // up.
    r.video_modes[2] = {100, 40, 0x1234, 0x5678};
    return r;
}

// Existing configuration files can be read only while every field keeps its position, so
// inserting, resizing or reordering a field has to fail here. The offsets are written as plain
// numbers and not with offsetof, which would move along with a changed layout.
TEST(ConfigRecord, FieldsSitAtTheirFileOffsets) {
    ConfigRecord r = patternRecord();
    const std::string bytes = recordBytes(r);
    // A fatal check, because the substr calls and indexes below rely on the full length.
    ASSERT_EQ(bytes.size(), 11362u);
    // The text has 12 characters, and the explicit length 13 keeps the terminating NUL in the
    // comparison. The field starts at offset 1, so one byte of the record lies before it.
    EXPECT_EQ(bytes.substr(1, 13), std::string("Pattern User\0", 13));
    EXPECT_EQ(bytes.substr(7205, 16), "/elsewhere/WORK/");
    // Little-endian numbers.
    EXPECT_EQ(static_cast<uint8_t>(bytes[8230]), 1234 & 0xFF);
    // 1234 is 0x04D2, so 0xD2 is stored at 8230 and 0x04 at 8231.
    EXPECT_EQ(static_cast<uint8_t>(bytes[8231]), 1234 >> 8);
    EXPECT_EQ(static_cast<uint8_t>(bytes[8233]), 0xC4);
    EXPECT_EQ(static_cast<uint8_t>(bytes[10041]), 3);
    // Entry 3 of the mode table: 10042 + 2 * 8.
    EXPECT_EQ(static_cast<uint8_t>(bytes[10058]), 100);
    // Entry 3 begins at 10058 and mode_ax lies 4 bytes into it: 0x1234 is stored as 0x34 at 10062
    // and 0x12 at 10063. mode_bx follows at 10064, which puts the high byte of 0x5678 at 10065.
    EXPECT_EQ(static_cast<uint8_t>(bytes[10062]), 0x34);
    EXPECT_EQ(static_cast<uint8_t>(bytes[10063]), 0x12);
    EXPECT_EQ(static_cast<uint8_t>(bytes[10065]), 0x56);
}

TEST(ConfigRecord, DefaultsAreBuiltFromTheCurrentDirectory) {
    TempDir dir;
    // Locals are destroyed in reverse order, so this guard ends before the temporary directory it
    // entered does.
    InDirectory in(dir.path());
    ScopedEnv pgp("PGPPATH", nullptr);
    ConfigRecord r;
    // The fill makes every byte non-zero, so a byte that setConfigDefaults fails to write cannot
    // pass the zero checks at the end of the test.
    std::memset(&r, 0xAA, sizeof r);
    setConfigDefaults(r);

    // The default directories end without a separator, as in base + "WORK". Separators are added
    // later, by saveConfig or by addBackslashToDirectories.
    const std::string base = platform::currentDirectory() + "/";
    struct Case {
        const char* name;
        std::string value;
        std::string expected;
    };
    const Case cases[] = {
        {"data_dir", fieldText(r.data_dir), base + "DATA"},
        {"packet_dir", fieldText(r.packet_dir), base + "DOWNLOAD"},
        {"reply_packet_dir", fieldText(r.reply_packet_dir), base + "UPLOAD"},
        {"work_dir", fieldText(r.work_dir), base + "WORK"},
        {"reply_work_dir", fieldText(r.reply_work_dir), base + "REPLY"},
        {"unpacked_dir", fieldText(r.unpacked_dir), base + "PACKETS"},
        {"old_packet_dir", fieldText(r.old_packet_dir), base + "OLDPKTS"},
        {"pgp_path", fieldText(r.pgp_path), ""},
        {"user_name", fieldText(r.user_name), ""},
        {"packet_masks", fieldText(r.packet_masks), "*.QW? OMEN*.* *.MO? *.TU? *.WE? *.TH? *.FR? *.SA? *.SU?"},
        {"title_name", fieldText(r.title_name), "Quillon/@OS@ - @BBS@"},
        {"reply_other_area_text", fieldText(r.reply_other_area_text),
         " * Replying to a message originally in area @AREA@@CR@@CR@"},
        {"crosspost_text", fieldText(r.crosspost_text), " * Crossposted from: @AREA@@CR@"},
        {"carbon_text1", fieldText(r.carbon_text1), " * Carbon copies sent to : @RTO@@CR@"},
        {"carbon_text2", fieldText(r.carbon_text2), "                           @RTO@@CR@"},
        {"forward_text 1", fieldText(r.forward_text[0]),
         "@CR@=== Forwarded Message Follows ================================@CR@@CR@"},
        {"forward_text 7", fieldText(r.forward_text[6]), " * Forwarded by : Quillon/@OS@ v@VER@@CR@@CR@"},
        {"forward_text 8", fieldText(r.forward_text[7]), ""},
        {"forward_text 10", fieldText(r.forward_text[9]),
         "==============================================================@CR@@CR@"},
        {"zip_unpack_cmd", fieldText(r.zip_unpack_cmd), archiverDefault(ArchiverDefault::Zip).unpack},
        {"lha_pack_cmd", fieldText(r.lha_pack_cmd), archiverDefault(ArchiverDefault::Lha).pack},
        {"aux_pack_cmd", fieldText(r.aux_pack_cmd), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value, c.expected);
    }
    // Defaults carry the marker 0, and a save turns it into 1.
    EXPECT_EQ(r.saved_marker, 0);
    EXPECT_EQ(r.display_flags, 0x1B);
    // The unary plus makes a temporary copy of the number. The macro takes its arguments by
    // reference, and a reference must not bind directly to a record field that may lie at an odd
    // offset, as packet_flags does at 8233.
    EXPECT_EQ(+r.saver_seconds, 300);
    EXPECT_EQ(r.packet_sort, 1);
    EXPECT_EQ(+r.packet_flags, 0x000B);
    EXPECT_EQ(r.video_mode, 1);
    EXPECT_EQ(r.justify_mode, 0);
    EXPECT_EQ(r.left_margin, 1);
    EXPECT_EQ(r.right_margin, 0);
    EXPECT_EQ(r.pgp_dialect, 0);
    // Everything not set is zero, the tail of every text field included.
    for (uint8_t b : r.reserved) ASSERT_EQ(b, 0);
    // Index 128 lies far behind the end of this short default text, so it checks that the tail was
    // cleared from 0xAA and not merely terminated.
    EXPECT_EQ(r.carbon_text2[128], 0);
    EXPECT_EQ(r.forward_text[7][0], 0);
}

// The record starts uninitialised, so all 20 numbers must come from setConfigDefaults. The trace
// prints i + 1 because video_mode counts entries from 1.
TEST(ConfigRecord, DefaultVideoModeTable) {
    ConfigRecord r;
    setConfigDefaults(r);
    const VideoModeEntry expected[5] = {
        {80, 25, 0x0003, 0x0000},  {80, 50, 0x1112, 0x0000},  {80, 60, 0x4F02, 0x0108},
        {132, 43, 0x4F02, 0x010A}, {132, 60, 0x4F02, 0x010C},
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(+r.video_modes[i].columns, +expected[i].columns);
        EXPECT_EQ(+r.video_modes[i].rows, +expected[i].rows);
        EXPECT_EQ(+r.video_modes[i].mode_ax, +expected[i].mode_ax);
        EXPECT_EQ(+r.video_modes[i].mode_bx, +expected[i].mode_bx);
    }
}

// The root directory already ends in a slash, so simply joining directory, "/" and name would give
// "//DATA".
TEST(ConfigRecord, RootStartDirectoryIsNotDoubled) {
    InDirectory in("/");
    ConfigRecord r;
    setConfigDefaults(r);
    EXPECT_EQ(fieldText(r.data_dir), "/DATA");
    EXPECT_EQ(fieldText(r.old_packet_dir), "/OLDPKTS");
}

// The value is taken over as it stands: the trailing slash is neither removed nor doubled.
TEST(ConfigRecord, PgpPathComesFromTheEnvironment) {
    ScopedEnv pgp("PGPPATH", "/opt/pgp/");
    ConfigRecord r;
    setConfigDefaults(r);
    EXPECT_EQ(fieldText(r.pgp_path), "/opt/pgp/");
}

// VISUAL wins over EDITOR, and vi is the last resort. An empty VISUAL counts as unset, so the
// third case moves on to "ed" and does not store an empty command. Arguments are kept, as "nano
// -w" shows.
TEST(ConfigRecord, EditorDefaultFollowsTheEnvironment) {
    struct Case {
        const char* visual;
        const char* editor;
        const char* expected;
    };
    const Case cases[] = {
        {"nano -w", "ed", "nano -w"},
        {nullptr, "ed", "ed"},
        {"", "ed", "ed"},
        {nullptr, nullptr, "vi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Both guards live for one round of the loop, so no case inherits the variables of the one
        // before it.
        ScopedEnv v("VISUAL", c.visual), e("EDITOR", c.editor);
        ConfigRecord r;
        setConfigDefaults(r);
        EXPECT_EQ(fieldText(r.editor_cmd), c.expected);
    }
}

TEST(ConfigRecord, LoadTakesOneWholeRecordOnly) {
    TempDir dir;
    const ConfigRecord pattern = patternRecord();
    const std::string bytes = recordBytes(pattern);
    struct Case {
        const char* name;
        std::string content;
        bool loads;
    };
    // The limit is exact: 11362 bytes load and 11361 do not. In the longer case the 500 filler
    // characters and the second record behind the first are ignored, so a file with something
    // appended still loads.
    const Case cases[] = {
        {"exact", bytes, true},
        {"longer", bytes + std::string(500, 'x') + bytes, true},
        {"one byte short", bytes.substr(0, 11361), false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dir / "QlnDOS.CFG", c.content);
        ConfigRecord r;
        // 0x55 stands for old contents. After a good load the file's bytes must have replaced all
        // of it, and after a failed one the defaults must have.
        std::memset(&r, 0x55, sizeof r);
        EXPECT_EQ(loadConfig((dir / "QlnDOS.CFG").string(), r), c.loads);
        if (c.loads) {
            EXPECT_EQ(recordBytes(r), bytes);
        } else {
            // Defaults everywhere: nothing of the partial read survives.
            ConfigRecord defaults;
            // Built under the same directory and environment as the defaults inside loadConfig,
            // which is what lets the two images be compared byte for byte.
            setConfigDefaults(defaults);
            EXPECT_EQ(recordBytes(r), recordBytes(defaults));
        }
        EXPECT_EQ(readFile(dir / "QlnDOS.CFG"), c.content);  // nothing written
    }
}

// A false result still leaves a usable record, so a caller can go on with the defaults. Reading
// never creates the file; that is left to a save.
TEST(ConfigRecord, MissingFileGivesDefaultsAndCreatesNothing) {
    TempDir dir;
    ConfigRecord r;
    EXPECT_FALSE(loadConfig((dir / "none.cfg").string(), r));
    EXPECT_EQ(+r.saver_seconds, 300);
    EXPECT_FALSE(fs::exists(dir / "none.cfg"));
}

// The caller asks for a mixed-case name while the disk holds a lower-case one. The value 1234
// shows that the file was really read, since the fallback would give 300.
TEST(ConfigRecord, FileNameIsFoundInAnyCase) {
    TempDir dir;
    const ConfigRecord pattern = patternRecord();
    writeFile(dir / "qlndos.cfg", recordBytes(pattern));
    ConfigRecord r;
    EXPECT_TRUE(loadConfig((dir / "QlnDOS.CFG").string(), r));
    EXPECT_EQ(+r.saver_seconds, 1234);
}

// This is the difference from loadConfig: a failed reload keeps the settings in use and does not
// reset them to defaults. Both a short file and a missing one are tried, one after the other on
// the same record.
TEST(ConfigRecord, ReloadLeavesTheRecordAloneWhenTheFileIsShort) {
    TempDir dir;
    writeFile(dir / "a.cfg", "short");
    ConfigRecord r = patternRecord();
    EXPECT_FALSE(reloadConfig((dir / "a.cfg").string(), r));
    EXPECT_EQ(+r.saver_seconds, 1234);
    EXPECT_FALSE(reloadConfig((dir / "missing.cfg").string(), r));
    EXPECT_EQ(fieldText(r.user_name), "Pattern User");
}

TEST(ConfigRecord, SaveAddsSeparatorsExceptToTheReplyWorkPath) {
    TempDir dir;
    ConfigRecord r;
    setConfigDefaults(r);
    // The paths cover the separate outcomes: no separator gets "/", a final backslash or slash
    // counts as one already, and an empty path stays empty, since a lone "/" would mean the root.
    setFieldText(r.data_dir, "/q/DATA");
    setFieldText(r.packet_dir, "/q/DOWNLOAD\\");
    setFieldText(r.reply_packet_dir, "/q/UPLOAD");
    setFieldText(r.work_dir, "/q/WORK");
    setFieldText(r.reply_work_dir, "/q/REPLY");
    setFieldText(r.unpacked_dir, "");
    setFieldText(r.old_packet_dir, "/q/OLD/");
    setFieldText(r.pgp_path, "/q/pgp");
    const std::string file = (dir / "saved.cfg").string();
    ASSERT_TRUE(saveConfig(file, r));

    ConfigRecord back;
    ASSERT_TRUE(loadConfig(file, back));
    // saveConfig works on the caller's record: r was set to "/q/DATA", yet it equals the image
    // read back, which holds "/q/DATA/" and the marker 1. Callers must expect their record to
    // change during a save.
    EXPECT_EQ(recordBytes(back), recordBytes(r));
    EXPECT_EQ(back.saved_marker, 1);
    EXPECT_EQ(fieldText(back.data_dir), "/q/DATA/");
    EXPECT_EQ(fieldText(back.packet_dir), "/q/DOWNLOAD\\");
    EXPECT_EQ(fieldText(back.reply_packet_dir), "/q/UPLOAD/");
    EXPECT_EQ(fieldText(back.work_dir), "/q/WORK/");
    EXPECT_EQ(fieldText(back.reply_work_dir), "/q/REPLY");
    EXPECT_EQ(fieldText(back.unpacked_dir), "");
    EXPECT_EQ(fieldText(back.old_packet_dir), "/q/OLD/");
    EXPECT_EQ(fieldText(back.pgp_path), "/q/pgp/");
    EXPECT_EQ(fs::file_size(file), 11362u);
}

// If the 20000 old bytes were overwritten in place without shortening the file, 8638 of them would
// remain behind the record. loadConfig would not notice, because it ignores a tail, so the size is
// checked directly.
TEST(ConfigRecord, SaveTruncatesALongerFile) {
    TempDir dir;
    writeFile(dir / "x.cfg", std::string(20000, 'z'));
    ConfigRecord r;
    setConfigDefaults(r);
    ASSERT_TRUE(saveConfig((dir / "x.cfg").string(), r));
    EXPECT_EQ(fs::file_size(dir / "x.cfg"), 11362u);
}

// Missing parent directories are not created on the way, so a failed save leaves no trace.
TEST(ConfigRecord, SaveIntoAnImpossiblePlaceWritesNothing) {
    TempDir dir;
    ConfigRecord r;
    setConfigDefaults(r);
    EXPECT_FALSE(saveConfig((dir / "no" / "such" / "dir.cfg").string(), r));
    EXPECT_FALSE(fs::exists(dir / "no"));
}

TEST(ConfigRecord, SaveReplacesTheFileALinkLeadsToAndLeavesNoScratchFile) {
    TempDir dir;
    fs::create_directories(dir / "kept");
    writeFile(dir / "kept" / "real.cfg", "old");
    // The record is put in place by a rename, and renaming onto the link itself would turn it into
    // a regular file and leave real.cfg with its old text. The link must be followed first.
    fs::create_symlink(dir / "kept" / "real.cfg", dir / "QlnDOS.CFG");
    ConfigRecord r;
    setConfigDefaults(r);
    ASSERT_TRUE(saveConfig((dir / "QlnDOS.CFG").string(), r));
    EXPECT_TRUE(fs::is_symlink(dir / "QlnDOS.CFG"));
    EXPECT_EQ(fs::file_size(dir / "kept" / "real.cfg"), 11362u);
    // Counts the entries beside the real file. A scratch file left behind would make it 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "kept"), fs::directory_iterator()), 1);
}

// The lower-case file is the one replaced. The single directory entry shows that no second file in
// the requested spelling appeared beside it, which would leave two candidates for the next load.
TEST(ConfigRecord, SaveReplacesAFileSpelledInAnotherCase) {
    TempDir dir;
    writeFile(dir / "qlndos.cfg", "old");
    ConfigRecord r;
    setConfigDefaults(r);
    ASSERT_TRUE(saveConfig((dir / "QlnDOS.CFG").string(), r));
    EXPECT_EQ(fs::file_size(dir / "qlndos.cfg"), 11362u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(ConfigRecord, ASaveThatCannotBePutInPlaceLeavesWhatWasThere) {
    TempDir dir;
    // A directory in the file's place: the record can be written, but not
    // renamed over it.
    fs::create_directories(dir / "QlnDOS.CFG" / "inside");
    ConfigRecord r;
    setConfigDefaults(r);
    EXPECT_FALSE(saveConfig((dir / "QlnDOS.CFG").string(), r));
    EXPECT_TRUE(fs::is_directory(dir / "QlnDOS.CFG" / "inside"));
    // The one entry is the directory itself, so the scratch file was removed after the rename
    // failed.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(ConfigRecord, TextFieldWithoutNulDoesNotRunIntoTheNextField) {
    ConfigRecord r;
    setConfigDefaults(r);
    // A field may be filled to its last byte with no terminator, so its length must come from the
    // array size. A search for NUL would run on into the bytes that follow.
    std::memset(r.user_name, 'N', sizeof r.user_name);  // all 36 bytes, no NUL
    std::memset(r.title_name, 'T', sizeof r.title_name);
    EXPECT_EQ(fieldText(r.user_name), std::string(36, 'N'));
    EXPECT_EQ(fieldText(r.title_name), std::string(61, 'T'));
    // The field after title_name is a number; the text stops before it.
    r.justify_mode = 'J';
    EXPECT_EQ(fieldText(r.title_name).find('J'), std::string::npos);
}

// The field has 256 bytes. A text of 254 plus separator and NUL fills it exactly, while one of 255
// leaves room for the NUL alone and is kept as it is, without cutting off a character to make
// room.
TEST(ConfigRecord, AddingSeparatorsToAFullFieldKeepsItIntact) {
    ConfigRecord r;
    setConfigDefaults(r);
    std::memset(r.work_dir, 'w', sizeof r.work_dir);  // no room left, no NUL
    std::memset(r.reply_work_dir, 0, sizeof r.reply_work_dir);
    addBackslashToDirectories(r);
    EXPECT_EQ(fieldText(r.work_dir), std::string(256, 'w'));
    EXPECT_EQ(fieldText(r.reply_work_dir), "");
    // 254 characters still take the separator, 255 do not.
    setFieldText(r.data_dir, std::string(254, 'd'));
    setFieldText(r.packet_dir, std::string(255, 'p'));
    // The second call also passes over directories that got their separator in the first one, so
    // it must not add another.
    addBackslashToDirectories(r);
    EXPECT_EQ(fieldText(r.data_dir), std::string(254, 'd') + "/");
    EXPECT_EQ(fieldText(r.packet_dir), std::string(255, 'p'));
}

// The set differs from that of saveConfig: here reply_work_dir is included and pgp_path is left
// alone, while a save does the opposite for these two.
TEST(ConfigRecord, AfterLoadingAllSevenDirectoriesGetASeparator) {
    ConfigRecord r;
    setConfigDefaults(r);
    setFieldText(r.pgp_path, "/pgp");
    addBackslashToDirectories(r);
    for (const char* field : {r.data_dir, r.packet_dir, r.reply_packet_dir, r.work_dir, r.reply_work_dir,
                              r.unpacked_dir, r.old_packet_dir}) {
        // The array has decayed to a pointer in the list, so the size 256 must be given here. The
        // back() call below needs a text that is not empty, which the default directories provide.
        std::string text = fieldText(field, 256);
        SCOPED_TRACE(text);
        EXPECT_EQ(text.back(), '/');
    }
    EXPECT_EQ(fieldText(r.pgp_path), "/pgp");
}

TEST(ConfigRecord, VideoModeSelectionAndUsability) {
    ConfigRecord r;
    setConfigDefaults(r);
    r.video_mode = 4;
    EXPECT_EQ(+currentVideoMode(r).columns, 132);
    EXPECT_EQ(+currentVideoMode(r).rows, 43);
    // Entry numbers run from 1 to 5. Both 0 and 9 fall back to entry 1 with its 25 rows, so a
    // damaged setting never indexes outside the table.
    r.video_mode = 0;
    EXPECT_EQ(+currentVideoMode(r).rows, 25);
    r.video_mode = 9;
    EXPECT_EQ(+currentVideoMode(r).rows, 25);

    struct Case {
        VideoModeEntry mode;
        bool usable;
    };
    // A mode needs at least 80 columns and an AX above 1; the first failing pair differs from the
    // good 80-column mode in AX alone, the 79-column one in width alone.
    const Case cases[] = {
        {{80, 25, 3, 0}, true}, {{80, 25, 1, 0}, false}, {{80, 25, 0, 0}, false},
        {{79, 25, 3, 0}, false}, {{132, 60, 0x4F02, 0x10C}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode.columns) + " " + std::to_string(c.mode.mode_ax));
        EXPECT_EQ(videoModeUsable(c.mode), c.usable);
    }
}

TEST(ConfigRecord, PgpSettings) {
    ConfigRecord r;
    setConfigDefaults(r);
    // The search path is pointed at nothing, because a pgp program installed on the machine would
    // change the automatic choice.
    ScopedEnv path("PATH", "/nonexistent-dir");
    // Nothing installed and nothing set: GnuPG.
    EXPECT_EQ(effectivePgpDialect(r), PgpDialect::GnuPG);
    EXPECT_EQ(effectivePgpProgram(r), "gpg");

    // An explicit dialect beats the search: pgp is not on the path, yet Pgp2 is reported, and the
    // default program name follows the dialect.
    r.pgp_dialect = static_cast<uint8_t>(PgpDialect::Pgp2);
    EXPECT_EQ(effectivePgpDialect(r), PgpDialect::Pgp2);
    EXPECT_EQ(effectivePgpProgram(r), "pgp");
    EXPECT_STREQ(pgpDialectName(effectivePgpDialect(r)), "pgp2");

    // Zero means automatic again. A configured program replaces only the name to run; the dialect
    // is still GnuPG.
    r.pgp_dialect = 0;
    setFieldText(r.pgp_program, "/usr/local/bin/gpg2");
    EXPECT_EQ(effectivePgpDialect(r), PgpDialect::GnuPG);
    EXPECT_EQ(effectivePgpProgram(r), "/usr/local/bin/gpg2");
    EXPECT_STREQ(pgpDialectName(PgpDialect::GnuPG), "gnupg");
}

TEST(ConfigRecord, PgpFoundOnThePathMeansPgp2) {
    TempDir dir;
    writeFile(dir / "pgp", "#!/bin/sh\nexit 0\n");
    fs::permissions(dir / "pgp", fs::perms::owner_all);
    // The path holds this one directory, so only the script just written can be found. The program
    // is still reported as plain "pgp", without its directory.
    ScopedEnv path("PATH", dir.path().c_str());
    ConfigRecord r;
    setConfigDefaults(r);
    EXPECT_EQ(effectivePgpDialect(r), PgpDialect::Pgp2);
    EXPECT_EQ(effectivePgpProgram(r), "pgp");
}

TEST(ConfigRecord, ArchiverDefaultsDropStoredPaths) {
    // Each unpack line must not recreate the archive's directories.
    struct Case {
        ArchiverDefault archiver;
        const char* must_hold;
    };
    // Every archiver spells this option differently, so each case looks for its own text. The
    // auxiliary archiver has no default commands and is left out.
    const Case cases[] = {
        {ArchiverDefault::Zip, "-j"},
        {ArchiverDefault::Arj, "arj e"},
        {ArchiverDefault::Rar, "--extract-no-paths"},
        {ArchiverDefault::Lha, "xfi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.must_hold);
        EXPECT_NE(std::string(archiverDefault(c.archiver).unpack).find(c.must_hold), std::string::npos);
        EXPECT_STRNE(archiverDefault(c.archiver).pack, "");
    }
}

// The calls without an argument work on the record that config() returns, and it must be returned
// by reference for the assignment to last. Defaults are put back at the end because the record
// outlives the test.
TEST(ConfigRecord, TheGlobalRecordIsOneInstance) {
    setConfigDefaults();
    config().saver_seconds = 77;
    EXPECT_EQ(+config().saver_seconds, 77);
    EXPECT_EQ(&config(), &config());
    setConfigDefaults();
    EXPECT_EQ(+config().saver_seconds, 300);
}

}  // namespace
}  // namespace quillon::frame
