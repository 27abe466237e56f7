// Saving to a file from the reader screen and from the outbound viewer:
// the file's bytes (UTF-8, LF line ends, the header rows as shown), the
// append setting and its question, the text-only switch, the saved mark,
// and the names that cannot be written.

#include "reader/save_to_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "compose/composer.h"
#include "frame/config_record.h"
#include "frame/reader_commands.h"
#include "msgbase/open_packet.h"
#include "msgbase/reply_records.h"
#include "msgbase/status_file.h"
#include "platform/fixed_text.h"
#include "reader/area_pick_list.h"
#include "reader/message_view.h"
#include "reader/outbound_list.h"
#include "reader/reader_screen.h"
#include "reader/text_renderer.h"
#include "support/compose_bench.h"
#include "support/reader_fixture.h"
#include "support/screen_fixture.h"

namespace quillon::reader {
namespace {

namespace fs = std::filesystem;
using testing::ComposeBench;
using testing::kScanDown;

constexpr uint8_t kScanAltT = 0x14;
constexpr char kSaveKey = 'u';

class SaveToFile : public ::testing::Test {
protected:
    ComposeBench bench;

    SaveToFile() {
        bench.setTitleScan(false);
        bench.builder.area("1", "comp.os.msdos", "DOS talk")
            .message("Ann Smith", "John Doe", "Coffee", "Caf\x82 au lait\rSecond line\r");
        setFieldText(bench.prefs.message_save_file, "@AT@");
        setFieldText(bench.prefs.reply_save_file, "@AT@");
        frame::config().display_flags &= static_cast<uint8_t>(~(frame::DF_APPEND_ASK | frame::DF_APPEND_SAVE));
    }

    void open() {
        bench.open();
        std::string kbd = testing::readFile(bench.dir / "READMSG.KBD");
        kbd += std::string{kSaveKey, '\0', static_cast<char>(frame::ReaderCommand::SaveToFile)};
        testing::writeFile(bench.dir / "READMSG.KBD", kbd);
    }
    void appendSetting(uint8_t flags) { frame::config().display_flags |= flags; }

    // Reads the area with the save key and then the given keys for the
    // dialogs, and leaves.
    void saveFromReader(const std::string& dialog_keys) {
        bench.con().type(std::string(1, kSaveKey)).type(dialog_keys).type(std::string(1, testing::rk::kQuit));
        readArea(1);
        EXPECT_EQ(bench.con().keysLeft(), 0u);
    }
    std::string saved(const std::string& name = "COMP_OS_") { return testing::readFile(bench.dir / name); }
    uint16_t status() { return bench.status(1, 1); }
};

TEST_F(SaveToFile, AMessageIsSavedWithItsHeaderInUtf8AndGetsItsSavedMark) {
    open();
    saveFromReader("\r");
    ASSERT_TRUE(fs::exists(bench.dir / "COMP_OS_"));
    const std::string text = saved();
    // Six header rows of 79 columns, the text, one empty line; LF ends.
    EXPECT_EQ(text.find('\r'), std::string::npos);
    std::vector<std::string> rows;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        ASSERT_NE(end, std::string::npos);
        rows.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(rows.size(), 9u) << text;
    EXPECT_EQ(rows[0].rfind("───", 0), 0u);
    EXPECT_NE(rows[0].find("comp.os.msdos"), std::string::npos);
    EXPECT_EQ(rows[1].rfind("Msg  :  1/1", 0), 0u) << rows[1];
    EXPECT_EQ(rows[2].rfind("From :  Ann Smith", 0), 0u) << rows[2];
    EXPECT_EQ(rows[4].rfind("Subj :  Coffee", 0), 0u) << rows[4];
    for (int r : {1, 2, 3, 4}) EXPECT_EQ(rows[size_t(r)].size(), 79u) << r;
    EXPECT_EQ(rows[6], "Caf\xC3\xA9 au lait");
    EXPECT_EQ(rows[7], "Second line");
    EXPECT_EQ(rows[8], "");
    // The words of the flags that are clear are blanks: the message was
    // read when it was saved, nothing else. (The last column is not saved:
    // a word ending there loses its last letter.)
    for (const HeaderWord& w : headerWords()) {
        const std::string& row = rows[size_t(w.row - 1)];
        const std::string word = std::string(w.text).substr(0, 80 - size_t(w.col));
        const std::string expected = w.bit == msgbase::ST_READ ? word : std::string(word.size(), ' ');
        EXPECT_EQ(row.substr(size_t(w.col - 1)).substr(0, word.size()), expected) << w.text;
    }
    EXPECT_NE(rows[1].find("Read"), std::string::npos);
    EXPECT_TRUE(status() & msgbase::ST_SAVED);
}

TEST_F(SaveToFile, TextOnlyWritesNoHeaderRows) {
    open();
    bench.con().type(std::string(1, kSaveKey)).extended(kScanAltT).type("\r").type(std::string(1, testing::rk::kQuit));
    readArea(1);
    EXPECT_EQ(saved(), "Caf\xC3\xA9 au lait\nSecond line\n\n");
}

TEST_F(SaveToFile, HiddenLinesAreLeftOutAndTheDisplaySwitchIsKept) {
    bench.builder.areas.front().messages.front().text = "\x01MSGID: 1:2/3 abcd\rVisible\r";
    open();
    renderOptions().show_kludges = true;
    bench.con().type(std::string(1, kSaveKey)).extended(kScanAltT).type("\r").type(std::string(1, testing::rk::kQuit));
    readArea(1);
    EXPECT_EQ(saved(), "Visible\n\n");
    EXPECT_TRUE(renderOptions().show_kludges);
    renderOptions().show_kludges = false;
}

// What happens to a file that exists, by the setting and the answer.
TEST_F(SaveToFile, AnExistingFileIsAppendedToOrOverwrittenAsTheSettingSays) {
    struct Case {
        const char* name;
        uint8_t setting;
        const char* keys;  // after the name dialog's Enter; U and D: Up and Down
        bool appended;
    };
    const Case cases[] = {
        {"setting Yes", frame::DF_APPEND_SAVE, "", true},
        {"setting No", 0, "", false},
        {"Ask, append", frame::DF_APPEND_ASK, "\r", true},
        {"Ask, overwrite", frame::DF_APPEND_ASK, "D\r", false},
        // Up wraps round to the third entry: another name, the dialog again
        // with the name; Enter there asks again.
        {"Ask, another name", frame::DF_APPEND_ASK, "U\r\r\r", true},
        {"Ask, Escape is another name", frame::DF_APPEND_ASK, "\x1b\rD\r", false},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bench.rec->shots.clear();
        testing::writeFile(bench.dir / "COMP_OS_", "old\n");
        frame::config().display_flags &= static_cast<uint8_t>(~(frame::DF_APPEND_ASK | frame::DF_APPEND_SAVE));
        appendSetting(c.setting);
        bench.con().type(std::string(1, kSaveKey)).extended(kScanAltT).type("\r");
        for (const char* k = c.keys; *k; ++k) {
            if (*k == 'U' || *k == 'D')
                bench.con().extended(*k == 'U' ? testing::kScanUp : kScanDown);
            else
                bench.con().type(std::string(1, *k));
        }
        bench.con().type(std::string(1, testing::rk::kQuit));
        readArea(1);
        EXPECT_EQ(bench.con().keysLeft(), 0u);
        const std::string body = "Caf\xC3\xA9 au lait\nSecond line\n\n";
        EXPECT_EQ(saved(), c.appended ? "old\n" + body : body);
        EXPECT_EQ(bench.shown("The file exists"), (c.setting & frame::DF_APPEND_ASK) != 0);
    }
}

TEST_F(SaveToFile, AppendingToAFileThatDoesNotExistCreatesIt) {
    appendSetting(frame::DF_APPEND_ASK);
    open();
    bench.con().type(std::string(1, kSaveKey)).extended(kScanAltT).type("\r").type(std::string(1, testing::rk::kQuit));
    readArea(1);
    EXPECT_EQ(saved(), "Caf\xC3\xA9 au lait\nSecond line\n\n");
    EXPECT_EQ(bench.con().keysLeft(), 0u);
}

TEST_F(SaveToFile, ATypedNameIsUpperCasedAndFoundWhateverItsCase) {
    open();
    fs::create_directories(bench.dir / "notes");
    testing::writeFile(bench.dir / "notes" / "dos.txt", "kept\n");
    appendSetting(frame::DF_APPEND_SAVE);
    saveFromReader("notes/dos.txt\r");
    EXPECT_FALSE(fs::exists(bench.dir / "COMP_OS_"));
    EXPECT_EQ(testing::readFile(bench.dir / "notes" / "dos.txt").rfind("kept\n───", 0), 0u);
}

TEST_F(SaveToFile, EscapeOrAnEmptyNameSavesNothing) {
    open();
    for (bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "empty name");
        bench.con().type(std::string(1, kSaveKey));
        if (escape)
            bench.con().type("\x1b");
        else
            bench.con().extended(0x4F).type(std::string(8, '\x08')).type("\r");
        bench.con().type(std::string(1, testing::rk::kQuit));
        readArea(1);
        EXPECT_EQ(bench.con().keysLeft(), 0u);
        EXPECT_FALSE(fs::exists(bench.dir / "COMP_OS_"));
        EXPECT_FALSE(status() & msgbase::ST_SAVED);
    }
}

// A name that cannot be written: a box says so, nothing is written or
// lost, the message keeps its flags.
TEST_F(SaveToFile, ANameThatCannotBeWrittenIsRefusedWithABox) {
    struct Case {
        const char* name;
        const char* typed;
        const char* told;
    };
    const Case cases[] = {
        {"a directory", "SUB\r", "SUB is a directory."},
        {"in a missing directory", "NOWHERE/FILE.TXT\r", "The file NOWHERE/FILE.TXT cannot be written."},
    };
    open();
    fs::create_directories(bench.dir / "SUB");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bench.rec->shots.clear();
        // The typed name replaces the default; the box goes on a key.
        saveFromReader(std::string(c.typed) + " ");
        EXPECT_TRUE(bench.shown(c.told));
        EXPECT_FALSE(status() & msgbase::ST_SAVED);
        EXPECT_TRUE(fs::is_directory(bench.dir / "SUB"));
        EXPECT_TRUE(fs::is_empty(bench.dir / "SUB"));
        EXPECT_FALSE(fs::exists(bench.dir / "NOWHERE"));
    }
}

TEST_F(SaveToFile, AFileThatCannotBeReplacedKeepsItsOldText) {
    open();
    // Overwriting goes through a scratch file beside the target; where that
    // cannot be made, the old file stays as it was.
    testing::writeFile(bench.dir / "COMP_OS_", "old\n");
    fs::create_directories(bench.dir / "COMP_OS_.$$$");
    saveFromReader("\r ");
    EXPECT_TRUE(bench.shown("The file COMP_OS_ cannot be written."));
    EXPECT_EQ(saved(), "old\n");
    EXPECT_FALSE(status() & msgbase::ST_SAVED);
}

TEST_F(SaveToFile, AUtf8MessageKeepsItsTextBytes) {
    bench.builder.areas.front().messages.front().text = "\x01" "CHRS: UTF-8 4\rCaf\xC3\xA9 \xE2\x98\x83\r";
    open();
    bench.con().type(std::string(1, kSaveKey)).extended(kScanAltT).type("\r").type(std::string(1, testing::rk::kQuit));
    readArea(1);
    EXPECT_EQ(saved(), "Caf\xC3\xA9 \xE2\x98\x83\n\n");
}

TEST_F(SaveToFile, ACodePage437MessageIsConvertedToUtf8) {
    bench.builder.areas.front().messages.front().text = "Caf\xC3\xA9\r";
    open();
    bench.con().type(std::string(1, kSaveKey)).extended(kScanAltT).type("\r").type(std::string(1, testing::rk::kQuit));
    readArea(1);
    // Without the UTF-8 mark the two bytes are two code page 437 letters.
    EXPECT_EQ(saved(), "Caf\xE2\x94\x9C\xE2\x8C\x90\n\n");
}

TEST_F(SaveToFile, AReplyIsSavedFromTheOutboundViewerUnderItsAreaTag) {
    bench.builder.area("2", "LOCAL", "Local chat");
    open();
    testing::writeFile(bench.replies / "00001.MSG", "Dear Ann,\r\nthanks.\r\n");
    msgbase::ReplyView& v = msgbase::replyView();
    v = msgbase::ReplyView{};
    setFieldText(v.from, "John Doe");
    setFieldText(v.addressee, "Ann Smith");
    setFieldText(v.subject, "Re: Coffee");
    setFieldText(v.text_file, "00001.MSG");
    setFieldText(v.area_tag, "LOCAL");
    ASSERT_TRUE(bench.packet().appendReply());
    const std::string before = testing::readFile(bench.replies / "TESTBBS.UPL");
    // Enter views it; S, Enter on the name; Escape twice.
    bench.con().type("\rs\r\x1b\x1b");
    outboundMailList(0);
    EXPECT_EQ(bench.con().keysLeft(), 0u);
    const std::string text = saved("LOCAL");
    EXPECT_EQ(text.rfind("────", 0), 0u) << text;
    EXPECT_NE(text.find("\nReply : 1/1"), std::string::npos) << text;
    EXPECT_NE(text.find("\nTo    : Ann Smith"), std::string::npos);
    EXPECT_NE(text.find("\nSubj  : Re: Coffee"), std::string::npos);
    const std::string tail = "\nDear Ann,\nthanks.\n\n";
    EXPECT_EQ(text.compare(text.size() - tail.size(), tail.size(), tail), 0) << text;
    EXPECT_EQ(testing::readFile(bench.replies / "TESTBBS.UPL"), before);
}

}  // namespace
}  // namespace quillon::reader
