// UTF-8 mail in the built program, in a real terminal: a zipped Blue Wave
// packet holding a message whose kludge says UTF-8 is chosen from the
// packet list; its accented letters show as single glyphs in the header
// and the text; a reply written with a stand-in editor (which keeps the
// work file it got and adds a UTF-8 line) quotes the original characters;
// and the reply packet holds the UTF-8 text behind the UTF-8 kludge.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>

#include "msgbase/reply_records.h"
#include "support/bluewave_builder.h"
#include "support/demo_home.h"
#include "support/test_paths.h"
#include "support/tmux_session.h"
#include "ui/language_strings.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;
using testing::hotkeyOf;
using testing::shellWord;
using testing::TempDir;
using testing::TmuxSession;

constexpr std::chrono::seconds kPatience{20};

class Utf8Session : public testing::DemoHomeTest {
protected:
    void SetUp() override {
        DemoHomeTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (testing::commandOutput("command -v zip").empty() || testing::commandOutput("command -v unzip").empty())
            GTEST_SKIP() << "zip or unzip is not installed";
        editor = home / "editor.sh";
        testing::writeFile(editor, "#!/bin/sh\ncp \"$1\" \"$HOME_SEEN\"\nprintf 'Danke sch\\303\\266n!\\n' >> \"$1\"\n");
        fs::permissions(editor, fs::perms::owner_all);

        testing::BlueWaveBuilder b("UTFBBS");
        b.user_name = "Demo User";
        b.bbs_name = "UTF-8 Board";
        b.area("1", "UTF8", "Unicode chat")
            .message("J\xC3\xBCrgen Gro\xC3\x9F", "All", "Gr\xC3\xBC\xC3\x9F" "e",
                     "\x01" "CHRS: UTF-8 4\rGr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln, \xC3\xA7" "a va?\r");
        TempDir packet;
        b.write(packet.path());
        ASSERT_EQ(testing::commandOutput("cd " + shellWord(packet.path().string()) + " && zip -q -j " +
                                         shellWord((home / "DOWNLOAD" / "UTFBBS.SU1").string()) +
                                         " UTFBBS.* && echo zipped"),
                  "zipped\n");
    }

    std::string script() const {
        return "cd " + shellWord(home.path().string()) +
               " && export COMSPEC=/bin/sh ASAN_OPTIONS=detect_leaks=0 HOME_SEEN=" + shellWord(seen().string()) +
               " VISUAL=" + shellWord(editor.string()) + " EDITOR=" + shellWord(editor.string()) + "; " +
               shellWord(program.string()) + "; echo finished; sleep 60";
    }

    fs::path seen() const { return home / "SEEN.TXT"; }
    bool waitFor(TmuxSession& t, const std::string& text) { return t.waitFor(text, kPatience); }
    bool waitForRegex(TmuxSession& t, const std::string& pattern) {
        const std::regex re(pattern);
        return t.waitUntil([&re](const std::string& pane) { return std::regex_search(pane, re); }, kPatience);
    }

    // The bar onto the row holding `text` (rows from `first`), Enter.
    void choose(TmuxSession& t, const std::string& text, int first) {
        t.keys("Home");
        ASSERT_TRUE(waitFor(t, text)) << t.last();
        const std::string pane = t.last();
        int wanted = -1;
        for (int r = first; r <= 25 && wanted < 0; ++r)
            if (TmuxSession::cells(pane, r, 1, 80).find(text) != std::string::npos) wanted = r;
        ASSERT_GE(wanted, first) << pane;
        for (int row = first; row < wanted; ++row) t.keys("Down");
        t.keys("Enter");
    }

    fs::path editor;
};

TEST_F(Utf8Session, AUtf8MessageIsReadInItsLettersAndAnsweredInUtf8) {
    TmuxSession t("sh -c " + shellWord(script()));
    ASSERT_TRUE(waitFor(t, "Public beta version info")) << t.last();
    t.keys("x");
    ASSERT_TRUE(waitFor(t, strings[kLangMainMenuTitle])) << t.last();
    t.keys("Enter");
    ASSERT_TRUE(waitFor(t, strings[kLangPacketListTitle])) << t.last();
    ASSERT_NO_FATAL_FAILURE(choose(t, "UTFBBS   SU1", 6));
    ASSERT_TRUE(waitFor(t, strings[kLangPacketMenuTitle])) << t.last();
    // No mail to the user: straight to the area list.
    t.keys(hotkeyOf(strings[kLangPacketMenuRead]));
    ASSERT_TRUE(waitFor(t, strings[kLangAreaListTitle])) << t.last();
    ASSERT_NO_FATAL_FAILURE(choose(t, "Unicode chat", 6));
    ASSERT_TRUE(waitForRegex(t, "Msg# +From")) << t.last();
    t.keys("Enter");

    // Each letter one glyph: the terminal shows the very characters, and
    // the line is as long as it has characters.
    ASSERT_TRUE(waitFor(t, "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln, \xC3\xA7" "a va?")) << t.last();
    EXPECT_TRUE(waitFor(t, "J\xC3\xBCrgen Gro\xC3\x9F")) << t.last();
    const std::string pane = t.last();
    EXPECT_EQ(pane.find("\xC3\x83"), std::string::npos) << pane;  // no "Ã" of a byte-wise reading
    int text_row = -1;
    for (int r = 7; r <= 25 && text_row < 0; ++r)
        if (TmuxSession::cells(pane, r, 1, 80).find("aus K") != std::string::npos) text_row = r;
    ASSERT_GE(text_row, 7) << pane;
    EXPECT_EQ(TmuxSession::cells(pane, text_row, 1, 22), "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln, \xC3\xA7" "a va?");

    // The reply: the editor gets the original characters.
    t.keys("R");
    ASSERT_TRUE(waitFor(t, "Reply in Unicode chat")) << t.last();
    t.keys("F10");
    ASSERT_TRUE(waitFor(t, "Save the message")) << t.last();
    t.keys("Enter");
    ASSERT_TRUE(waitFor(t, "Select tagline")) << t.last();
    t.keys("Escape");
    ASSERT_TRUE(t.waitGone("Select tagline", kPatience)) << t.last();
    ASSERT_TRUE(waitFor(t, "aus K")) << t.last();
    const std::string quote = " JG> Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln, \xC3\xA7" "a va?";
    EXPECT_EQ(testing::readFile(seen()), " * Original msg was to All\n\n" + quote + "\n\n");

    // Out to the packet menu and close.
    for (int i = 0; i < 3; ++i) {
        t.keys("Escape");
        if (t.waitFor(strings[kLangPacketMenuTitle], std::chrono::seconds(3))) break;
    }
    ASSERT_TRUE(waitFor(t, strings[kLangPacketMenuTitle])) << t.last();
    t.keys(hotkeyOf(strings[kLangPacketMenuClose]));
    ASSERT_TRUE(waitFor(t, strings[kLangCloseFirstLine])) << t.last();
    t.keys("Enter");
    ASSERT_TRUE(waitFor(t, strings[kLangMainMenuTitle])) << t.last();

    // The reply packet: the text in UTF-8 behind the kludge, the header
    // fields in UTF-8 too.
    const fs::path reply_packet = home / "UPLOAD" / "UTFBBS.NEW";
    ASSERT_TRUE(fs::exists(reply_packet));
    TempDir unzipped;
    ASSERT_EQ(testing::commandOutput("cd " + shellWord(unzipped.path().string()) + " && unzip -q " +
                                     shellWord(reply_packet.string()) + " && echo unzipped"),
              "unzipped\n");
    EXPECT_EQ(testing::readFile(unzipped / "00001.MSG"),
              "\x01" "CHRS: UTF-8 4\r\n * Original msg was to All\r\n\r\n" + quote +
                  "\r\n\r\nDanke sch\xC3\xB6n!\r\n");
    const std::string upl = testing::readFile(unzipped / "UTFBBS.UPL");
    ASSERT_EQ(upl.size(), msgbase::UPL_HEADER_SIZE + msgbase::UPL_RECORD_SIZE);
    msgbase::ReplyRecord r;
    std::memcpy(&r, upl.data() + msgbase::UPL_HEADER_SIZE, sizeof r);
    EXPECT_EQ(std::string(r.to, strnlen(r.to, sizeof r.to)), "J\xC3\xBCrgen Gro\xC3\x9F");
    EXPECT_EQ(std::string(r.subject, strnlen(r.subject, sizeof r.subject)), "Gr\xC3\xBC\xC3\x9F" "e");
    t.keys("Escape");
}

}  // namespace
}  // namespace quillon
