// The outbound mail list and saving in the built program, in a real
// terminal: in the zipped demo packet a reply and a new message are
// written with a stand-in editor, the answered message is saved to a file
// (UTF-8, LF line ends), its own reply is shown from the reader, then the
// outbound list from the packet menu marks the new message deleted and the
// purge removes it; the closed packet's ".NEW" holds only the reply.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>

#include "msgbase/reply_records.h"
#include "support/demo_home.h"
#include "support/test_paths.h"
#include "support/tmux_session.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;
using testing::hotkeyOf;
using testing::shellWord;
using testing::TempDir;
using testing::TmuxSession;

constexpr std::chrono::seconds kPatience{20};

class OutboundSession : public testing::DemoHomeTest {
protected:
    void SetUp() override {
        testing::DemoHomeTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (testing::commandOutput("command -v unzip").empty()) GTEST_SKIP() << "unzip is not installed";
        editor = home / "editor.sh";
        testing::writeFile(editor, "#!/bin/sh\nprintf 'Typed in the stand-in editor.\\n' >> \"$1\"\n");
        fs::permissions(editor, fs::perms::owner_all);
    }

    std::string script() const {
        return "cd " + shellWord(home.path().string()) +
               " && export COMSPEC=/bin/sh ASAN_OPTIONS=detect_leaks=0 VISUAL=" + shellWord(editor.string()) +
               " EDITOR=" + shellWord(editor.string()) + "; " + shellWord(program.string()) +
               "; echo finished; sleep 60";
    }

    bool waitFor(TmuxSession& t, const std::string& text) { return t.waitFor(text, kPatience); }
    bool waitForRegex(TmuxSession& t, const std::string& pattern) {
        const std::regex re(pattern);
        return t.waitUntil([&re](const std::string& pane) { return std::regex_search(pane, re); }, kPatience);
    }

    // The form accepted, the editor run, saved without a tagline; back at
    // the message.
    void acceptAndSave(TmuxSession& t) {
        t.keys("F10");
        ASSERT_TRUE(waitFor(t, "Save the message")) << t.last();
        t.keys("Enter");
        ASSERT_TRUE(waitFor(t, "Select tagline")) << t.last();
        t.keys("Escape");
        ASSERT_TRUE(t.waitGone("Select tagline", kPatience)) << t.last();
        ASSERT_TRUE(waitFor(t, "Works for me.")) << t.last();
    }

    fs::path editor;
};

TEST_F(OutboundSession, SaveShowOwnReplyAndPurgeFromTheMenus) {
    TmuxSession t("sh -c " + shellWord(script()));
    ASSERT_TRUE(waitFor(t, "Public beta version info")) << t.last();
    t.keys("x");
    ASSERT_TRUE(waitFor(t, strings[0])) << t.last();
    t.keys("Enter");
    ASSERT_TRUE(waitFor(t, strings[9])) << t.last();
    ASSERT_TRUE(waitFor(t, "DEMOBBS  SU1")) << t.last();
    // The bar onto the zipped demo packet's row.
    const std::string list = t.last();
    int row = 6;
    while (row <= 25 && TmuxSession::cells(list, row, 1, 80).find("DEMOBBS  SU1") == std::string::npos) ++row;
    ASSERT_LE(row, 25) << list;
    for (int r = 6; r < row; ++r) t.keys("Down");
    t.keys("Enter");
    ASSERT_TRUE(waitFor(t, strings[11])) << t.last();

    // Area 1's title scan (by subject: #1, #3, #2), message #3.
    t.keys(hotkeyOf(strings[12]));
    ASSERT_TRUE(waitFor(t, strings[89])) << t.last();
    t.keys("Escape");
    ASSERT_TRUE(t.waitGone(strings[89], kPatience)) << t.last();
    ASSERT_TRUE(waitFor(t, strings[21])) << t.last();
    t.keys("Enter");
    ASSERT_TRUE(waitForRegex(t, "Msg# +From")) << t.last();
    t.keys("Down");
    t.keys("Enter");
    ASSERT_TRUE(waitForRegex(t, "Msg +: +2/3 +#3")) << t.last();

    // A reply to it and a new message in the area.
    t.keys("R");
    ASSERT_TRUE(waitFor(t, "Reply in Local chat")) << t.last();
    ASSERT_NO_FATAL_FAILURE(acceptAndSave(t));
    t.keys("E");
    ASSERT_TRUE(waitFor(t, "New message in Local chat")) << t.last();
    t.keys("Enter");
    t.type("To be deleted");
    ASSERT_TRUE(waitForRegex(t, "Subject : To be deleted")) << t.last();
    ASSERT_NO_FATAL_FAILURE(acceptAndSave(t));

    // Saved under the area tag in the start directory.
    t.keys("S");
    ASSERT_TRUE(waitFor(t, strings[114])) << t.last();
    ASSERT_TRUE(waitFor(t, "LOCAL")) << t.last();
    t.keys("Enter");
    ASSERT_TRUE(t.waitGone(strings[114], kPatience)) << t.last();
    const std::string saved = testing::readFile(home / "LOCAL");
    EXPECT_EQ(saved.find('\r'), std::string::npos);
    EXPECT_NE(saved.find("\nFrom :  Bob Builder"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Works for me."), std::string::npos) << saved;
    EXPECT_EQ(saved.rfind("\u2500\u2500\u2500", 0), 0u) << saved;  // the header rule, in UTF-8
    EXPECT_EQ(saved.compare(saved.size() - 2, 2, "\n\n"), 0);

    // The own reply: the viewer on it; back to the message.
    t.keys("Z");
    ASSERT_TRUE(waitForRegex(t, "Reply : 1/2")) << t.last();
    EXPECT_TRUE(waitForRegex(t, "To    : Bob Builder")) << t.last();
    EXPECT_TRUE(waitFor(t, "Typed in the stand-in editor.")) << t.last();
    t.keys("Escape");
    ASSERT_TRUE(waitFor(t, "Outbound mail")) << t.last();
    t.keys("Escape");
    ASSERT_TRUE(t.waitGone("Outbound mail", kPatience)) << t.last();
    ASSERT_TRUE(waitForRegex(t, "Msg +: +2/3 +#3")) << t.last();

    // Out to the packet menu; its outbound list.
    t.keys("Escape");
    ASSERT_TRUE(waitForRegex(t, "Msg# +From")) << t.last();
    t.keys("Escape");
    ASSERT_TRUE(waitFor(t, strings[21])) << t.last();
    t.keys("Escape");
    ASSERT_TRUE(waitFor(t, strings[11])) << t.last();
    ASSERT_TRUE(waitForRegex(t, "Replies +: 2 ")) << t.last();
    t.keys(hotkeyOf(strings[13]));
    ASSERT_TRUE(waitFor(t, "Outbound mail")) << t.last();
    ASSERT_TRUE(waitFor(t, "To be deleted")) << t.last();
    t.keys("Down");
    t.keys("DC");  // Delete
    ASSERT_TRUE(waitForRegex(t, "To be deleted +Delete")) << t.last();
    t.keys("Escape");
    ASSERT_TRUE(waitFor(t, strings[189])) << t.last();
    t.keys("Enter");
    ASSERT_TRUE(waitFor(t, strings[11])) << t.last();
    ASSERT_TRUE(waitForRegex(t, "Replies +: 1 ")) << t.last();

    // Closed: the reply packet holds the reply alone.
    t.keys(hotkeyOf(strings[18]));
    ASSERT_TRUE(waitFor(t, strings[48])) << t.last();
    t.keys("Enter");
    ASSERT_TRUE(waitFor(t, strings[0])) << t.last();
    const fs::path reply_packet = home / "UPLOAD" / "DEMOBBS.NEW";
    ASSERT_TRUE(fs::exists(reply_packet));
    EXPECT_EQ(testing::commandOutput("unzip -Z1 " + shellWord(reply_packet.string()) + " | sort"),
              "00001.MSG\nDEMOBBS.UPL\n");
    TempDir unzipped;
    ASSERT_EQ(testing::commandOutput("cd " + shellWord(unzipped.path().string()) + " && unzip -q " +
                                     shellWord(reply_packet.string()) + " && echo unzipped"),
              "unzipped\n");
    const std::string upl = testing::readFile(unzipped / "DEMOBBS.UPL");
    ASSERT_EQ(upl.size(), msgbase::UPL_HEADER_SIZE + msgbase::UPL_RECORD_SIZE);
    msgbase::ReplyRecord r;
    std::memcpy(&r, upl.data() + msgbase::UPL_HEADER_SIZE, sizeof r);
    EXPECT_EQ(std::string(r.to, strnlen(r.to, sizeof r.to)), "Bob Builder");
    EXPECT_EQ(r.message_flags & msgbase::UF_INACTIVE, 0);

    t.keys("Escape");
    ASSERT_TRUE(waitFor(t, strings[5])) << t.last();
    t.keys("Enter");
    ASSERT_TRUE(waitFor(t, "finished")) << t.last();
}

}  // namespace
}  // namespace quillon
