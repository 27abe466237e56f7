// Hippo packets in the built program, in a real terminal: the zipped demo
// Hippo packet chosen from the packet list, its netmail read and answered
// with a stand-in editor (the address taken from the subject), the packet
// closed and the ".HR" of the ".HRA" read as a Hippo door reads it; and the
// packet kept unpacked, closed with "Move to old packets", listed from its
// record and opened again from the Unpacked packets directory without its
// archive, every read mark kept.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fixed_text.h"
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

class HippoSession : public testing::DemoHomeTest {
protected:
    void SetUp() override {
        DemoHomeTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (testing::commandOutput("command -v unzip").empty()) GTEST_SKIP() << "unzip is not installed";
        ASSERT_TRUE(fs::exists(home / "DOWNLOAD" / "DEMOHIPP.WE1")) << "quillon-mkdemo made no Hippo packet";
        useStandInEditor({"Typed in the stand-in editor.", "Second line."});
    }

    // The configuration of the home: its directories, the user's name and
    // the packet flags.
    void configure(uint16_t packet_flags) {
        frame::ConfigRecord cfg = testing::demoConfig(home.path());
        setFieldText(cfg.user_name, "Demo User");
        setFieldText(cfg.editor_cmd, stand_in_editor.string());
        cfg.packet_flags = packet_flags;
        testing::writeDemoConfig(home.path(), cfg);
    }

    // The bar onto the row holding `text` (rows from `first`; Home puts it
    // on the first), Enter.
    void chooseFromTop(TmuxSession& t, const std::string& text, int first) {
        t.keys("Home");
        ASSERT_NO_FATAL_FAILURE(choose(t, text, first));
    }

    // An area opened from the area list: its title scan, then its first
    // message.
    void openArea(TmuxSession& t, const std::string& title, const std::string& first_text) {
        ASSERT_NO_FATAL_FAILURE(chooseFromTop(t, title, 6));
        ASSERT_TRUE(waitForRegex(t, "Msg# +From")) << t.last();
        t.keys("Enter");
        ASSERT_TRUE(waitFor(t, first_text)) << t.last();
    }

    // From the message back to the area list.
    void backToAreaList(TmuxSession& t) {
        for (int i = 0; i < 3; ++i) {
            t.keys("Escape");
            if (t.waitFor(strings[kLangAreaListTitle], std::chrono::seconds(3)) &&
                t.last().find("Msg#") == std::string::npos)
                return;
        }
        FAIL() << t.last();
    }

    // From the area list (or the packet menu) through the close dialog.
    void closeFrom(TmuxSession& t, bool move, bool from_area_list = true) {
        if (from_area_list) t.keys("Escape");
        ASSERT_TRUE(waitFor(t, strings[kLangPacketMenuTitle])) << t.last();
        ASSERT_NO_FATAL_FAILURE(closePacket(t, move));
    }

    static std::vector<std::string> namesIn(const fs::path& dir) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(HippoSession, AZippedPacketReadAndANetmailAnsweredGiveTheReplyFileADoorReads) {
    configure(0);
    TmuxSession t("sh -c " + shellWord(readerScript()));
    ASSERT_NO_FATAL_FAILURE(toMainMenu(t));
    t.keys("Enter");
    ASSERT_NO_FATAL_FAILURE(openFromPacketList(t, "DEMOHIPP WE1", true));
    EXPECT_TRUE(waitFor(t, "Hippo Demo Board")) << t.last();

    ASSERT_NO_FATAL_FAILURE(toAreaList(t));
    for (const char* title : {"General Chat", "Netmail", "Announcements", "Retro Hardware"})
        EXPECT_TRUE(waitFor(t, title)) << title << "\n" << t.last();
    ASSERT_NO_FATAL_FAILURE(openArea(t, "Netmail", "answer this netmail and the address field is filled"));

    // The reply form: the address comes from the subject, which loses it.
    t.keys("R");
    ASSERT_TRUE(waitFor(t, "Reply in Netmail")) << t.last();
    EXPECT_TRUE(waitForRegex(t, "To +: Ned Netmail")) << t.last();
    EXPECT_TRUE(waitFor(t, "2:221/7.0")) << t.last();
    EXPECT_TRUE(waitForRegex(t, "Subject +: About the meeting")) << t.last();
    ASSERT_NO_FATAL_FAILURE(saveWithoutTagline(t, "answer this netmail"));

    ASSERT_NO_FATAL_FAILURE(backToAreaList(t));
    ASSERT_NO_FATAL_FAILURE(closeFrom(t, false));

    const fs::path reply_packet = home / "UPLOAD" / "DEMOHIPP.HRA";
    ASSERT_TRUE(fs::exists(reply_packet)) << namesIn(home / "UPLOAD").size();
    EXPECT_EQ(testing::commandOutput("unzip -Z1 " + shellWord(reply_packet.string())), "DEMOHIPP.HR\n");
    TempDir unzipped;
    ASSERT_TRUE(testing::unzipInto(reply_packet, unzipped.path()));
    // Read as a door reads it: the block's lines, then as many text lines
    // as "Lines:" says, and nothing after.
    std::istringstream in(testing::readFile(unzipped / "DEMOHIPP.HR"));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    const std::vector<std::string> head = {"Command: Post", "Area: Netmail", "Destination: 2:221/7.0",
                                           "Status: Private", "Reply: 201", "Subject: About the meeting",
                                           "To: Ned Netmail"};
    ASSERT_GT(lines.size(), head.size() + 1);
    for (size_t i = 0; i < head.size(); ++i) EXPECT_EQ(lines[i], head[i]) << i;
    ASSERT_EQ(lines[head.size()].rfind("Lines: ", 0), 0u) << lines[head.size()];
    const size_t count = std::stoul(lines[head.size()].substr(7));
    ASSERT_EQ(lines.size(), head.size() + 1 + count);
    EXPECT_EQ(lines[lines.size() - 2], "Typed in the stand-in editor.");
    EXPECT_EQ(lines.back(), "Second line.");
    for (const std::string& l : lines) EXPECT_EQ(l.find('\r'), std::string::npos);

    // Opened again, the old reply packet loads back: one reply waits.
    t.keys("Enter");
    ASSERT_NO_FATAL_FAILURE(chooseFromTop(t, "DEMOHIPP", 6));
    ASSERT_TRUE(waitFor(t, strings[kLangOldReplyTitle])) << t.last();
    t.keys(hotkeyOf(strings[kLangOldReplyLoad]));
    ASSERT_TRUE(waitFor(t, strings[kLangPacketMenuTitle])) << t.last();
    EXPECT_TRUE(waitForRegex(t, "Replies +: 1 ")) << t.last();
    ASSERT_NO_FATAL_FAILURE(closeFrom(t, false, false));
    ASSERT_NO_FATAL_FAILURE(quit(t));
}

TEST_F(HippoSession, AKeptUnpackedPacketReopensFromItsStoredFilesWithEveryReadMark) {
    configure(frame::PF_KEEP_UNPACKED | frame::PF_KEEP_PACKED);
    TmuxSession t("sh -c " + shellWord(readerScript()));
    ASSERT_NO_FATAL_FAILURE(toMainMenu(t));
    t.keys("Enter");
    ASSERT_NO_FATAL_FAILURE(openFromPacketList(t, "DEMOHIPP WE1", true));
    ASSERT_NO_FATAL_FAILURE(toAreaList(t));
    ASSERT_TRUE(waitForRegex(t, "1 General Chat +3 +1 +3")) << t.last();
    ASSERT_TRUE(waitForRegex(t, "2 Netmail +1 +1 +1")) << t.last();

    // Two messages of two areas read.
    ASSERT_NO_FATAL_FAILURE(openArea(t, "General Chat", "this is a Hippo packet"));
    ASSERT_NO_FATAL_FAILURE(backToAreaList(t));
    ASSERT_NO_FATAL_FAILURE(openArea(t, "Netmail", "answer this netmail"));
    ASSERT_NO_FATAL_FAILURE(backToAreaList(t));
    ASSERT_TRUE(waitForRegex(t, "1 General Chat +3 +1 +2")) << t.last();
    ASSERT_TRUE(waitForRegex(t, "2 Netmail +1 +1 +·")) << t.last();
    ASSERT_NO_FATAL_FAILURE(closeFrom(t, true));

    // The archive went to the old packets; the converted files stay in the
    // Unpacked packets directory under numbered names; the Work path is
    // empty.
    EXPECT_TRUE(namesIn(home / "WORK").empty()) << namesIn(home / "WORK").size();
    bool moved = false;
    for (const std::string& n : namesIn(home / "OLDPKTS")) moved = moved || n.rfind("DEMOHIPP.", 0) == 0;
    EXPECT_TRUE(moved);
    for (const std::string& n : namesIn(home / "DOWNLOAD")) EXPECT_NE(n.rfind("DEMOHIPP.", 0), 0u) << n;
    EXPECT_EQ(namesIn(home / "PACKETS"), (std::vector<std::string>{"DEMOHIPP.000", "DEMOHIPP.001", "DEMOHIPP.002",
                                                                  "DEMOHIPP.003", "DEMOHIPP.___"}));

    // Listed from its record, opened without the archive: the marks are
    // there.
    t.keys("Enter");
    ASSERT_NO_FATAL_FAILURE(openFromPacketList(t, "DEMOHIPP", true));
    EXPECT_TRUE(waitFor(t, "Hippo Demo Board")) << t.last();
    ASSERT_NO_FATAL_FAILURE(toAreaList(t));
    EXPECT_TRUE(waitForRegex(t, "1 General Chat +3 +1 +2")) << t.last();
    EXPECT_TRUE(waitForRegex(t, "2 Netmail +1 +1 +·")) << t.last();
    EXPECT_TRUE(waitForRegex(t, "3 Announcements +1 +· +1")) << t.last();
    ASSERT_NO_FATAL_FAILURE(openArea(t, "Announcements", "The new-files list came with this packet."));
    ASSERT_NO_FATAL_FAILURE(backToAreaList(t));
    ASSERT_NO_FATAL_FAILURE(closeFrom(t, false));
    EXPECT_TRUE(namesIn(home / "WORK").empty());
    ASSERT_NO_FATAL_FAILURE(quit(t));
}

}  // namespace
}  // namespace quillon
