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
#include <string>

#include "msgbase/reply_records.h"
#include "support/demo_home.h"
#include "support/test_paths.h"
#include "support/tmux_session.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;
using testing::hotkeyOf;
using testing::kPatience;
using testing::shellWord;
using testing::TempDir;
using testing::TmuxSession;

class OutboundSession : public testing::DemoHomeTest {
protected:
    void SetUp() override {
        testing::DemoHomeTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (testing::commandOutput("command -v unzip").empty()) GTEST_SKIP() << "unzip is not installed";
        useStandInEditor({"Typed in the stand-in editor."});
    }
};

TEST_F(OutboundSession, SaveShowOwnReplyAndPurgeFromTheMenus) {
    TmuxSession t("sh -c " + shellWord(readerScript()));
    ASSERT_NO_FATAL_FAILURE(toMainMenu(t));
    t.keys("Enter");
    // The zipped demo packet.
    ASSERT_NO_FATAL_FAILURE(openFromPacketList(t, "DEMOBBS  SU1"));

    // Area 1's title scan (by subject: #1, #3, #2), message #3.
    ASSERT_NO_FATAL_FAILURE(toTitleScan(t));
    t.keys("Down");
    t.keys("Enter");
    ASSERT_TRUE(waitForRegex(t, "Msg +: +2/3 +#3")) << t.last();

    // A reply to it and a new message in the area.
    t.keys("R");
    ASSERT_TRUE(waitFor(t, "Reply in Local chat")) << t.last();
    ASSERT_NO_FATAL_FAILURE(saveWithoutTagline(t, "Works for me."));
    t.keys("E");
    ASSERT_TRUE(waitFor(t, "New message in Local chat")) << t.last();
    t.keys("Enter");
    t.type("To be deleted");
    ASSERT_TRUE(waitForRegex(t, "Subject : To be deleted")) << t.last();
    ASSERT_NO_FATAL_FAILURE(saveWithoutTagline(t, "Works for me."));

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
    ASSERT_NO_FATAL_FAILURE(backToPacketMenu(t));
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
    ASSERT_NO_FATAL_FAILURE(closePacket(t));
    const fs::path reply_packet = home / "UPLOAD" / "DEMOBBS.NEW";
    ASSERT_TRUE(fs::exists(reply_packet));
    EXPECT_EQ(testing::commandOutput("unzip -Z1 " + shellWord(reply_packet.string()) + " | sort"),
              "00001.MSG\nDEMOBBS.UPL\n");
    TempDir unzipped;
    ASSERT_TRUE(testing::unzipInto(reply_packet, unzipped.path()));
    const std::string upl = testing::readFile(unzipped / "DEMOBBS.UPL");
    ASSERT_EQ(upl.size(), msgbase::UPL_HEADER_SIZE + msgbase::UPL_RECORD_SIZE);
    msgbase::ReplyRecord r;
    std::memcpy(&r, upl.data() + msgbase::UPL_HEADER_SIZE, sizeof r);
    EXPECT_EQ(std::string(r.to, strnlen(r.to, sizeof r.to)), "Bob Builder");
    EXPECT_EQ(r.message_flags & msgbase::UF_INACTIVE, 0);

    ASSERT_NO_FATAL_FAILURE(quit(t));
}

}  // namespace
}  // namespace quillon
