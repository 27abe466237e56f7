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
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "frame/config_record.h"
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

constexpr std::chrono::seconds kPatience{20};

class HippoSession : public testing::DemoHomeTest {
protected:
    void SetUp() override {
        DemoHomeTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (testing::commandOutput("command -v unzip").empty()) GTEST_SKIP() << "unzip is not installed";
        ASSERT_TRUE(fs::exists(home / "DOWNLOAD" / "DEMOHIPP.WE1")) << "quillon-mkdemo made no Hippo packet";
        editor = home / "editor.sh";
        testing::writeFile(editor, "#!/bin/sh\nprintf 'Typed in the stand-in editor.\\nSecond line.\\n' >> \"$1\"\n");
        fs::permissions(editor, fs::perms::owner_all);
    }

    // The configuration of the home: its directories, the user's name and
    // the packet flags.
    void configure(uint16_t packet_flags) {
        frame::ConfigRecord cfg;
        frame::setConfigDefaults(cfg);
        const auto dir = [&](char (&field)[256], const char* name) {
            setFieldText(field, (home / name).string() + "/");
        };
        dir(cfg.data_dir, "DATA");
        dir(cfg.packet_dir, "DOWNLOAD");
        dir(cfg.reply_packet_dir, "UPLOAD");
        dir(cfg.work_dir, "WORK");
        dir(cfg.reply_work_dir, "REPLY");
        dir(cfg.unpacked_dir, "PACKETS");
        dir(cfg.old_packet_dir, "OLDPKTS");
        setFieldText(cfg.user_name, "Demo User");
        setFieldText(cfg.editor_cmd, editor.string());
        cfg.packet_flags = packet_flags;
        testing::writeFile(home / "QlnDOS.CFG", std::string(reinterpret_cast<const char*>(&cfg), sizeof cfg));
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

    // The bar onto the row holding `text` (rows from `first`; Home puts it
    // on the first), Enter.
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

    void toMainMenu(TmuxSession& t) {
        ASSERT_TRUE(waitFor(t, "Public beta version info")) << t.last();
        t.keys("x");
        ASSERT_TRUE(waitFor(t, strings[kLangMainMenuTitle])) << t.last();
    }

    // Packet menu item 1, past the personal-mail result (the packet holds
    // mail to the user).
    void toAreaList(TmuxSession& t) {
        t.keys(hotkeyOf(strings[kLangPacketMenuRead]));
        ASSERT_TRUE(waitFor(t, strings[kLangPersonalResult])) << t.last();
        t.keys("Escape");
        ASSERT_TRUE(t.waitGone(strings[kLangPersonalResult], kPatience)) << t.last();
        ASSERT_TRUE(waitFor(t, strings[kLangAreaListTitle])) << t.last();
    }

    // An area opened from the area list: its title scan, then its first
    // message.
    void openArea(TmuxSession& t, const std::string& title, const std::string& first_text) {
        ASSERT_NO_FATAL_FAILURE(choose(t, title, 6));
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
    void closePacket(TmuxSession& t, bool move, bool from_area_list = true) {
        if (from_area_list) t.keys("Escape");
        ASSERT_TRUE(waitFor(t, strings[kLangPacketMenuTitle])) << t.last();
        t.keys(hotkeyOf(strings[kLangPacketMenuClose]));
        ASSERT_TRUE(waitFor(t, strings[kLangCloseFirstLine])) << t.last();
        if (move) {
            t.keys(hotkeyOf(strings[kLangCloseMove]));
            ASSERT_TRUE(waitFor(t, "[√] " + testing::withoutHotkeyMark(strings[kLangCloseMove]))) << t.last();
        }
        t.keys("Enter");
        ASSERT_TRUE(waitFor(t, strings[kLangMainMenuTitle])) << t.last();
    }

    void quit(TmuxSession& t) {
        t.keys("Escape");
        ASSERT_TRUE(waitFor(t, strings[kLangQuitTitle])) << t.last();
        t.keys("Enter");
        ASSERT_TRUE(waitFor(t, "finished")) << t.last();
    }

    static std::vector<std::string> namesIn(const fs::path& dir) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path editor;
};

TEST_F(HippoSession, AZippedPacketReadAndANetmailAnsweredGiveTheReplyFileADoorReads) {
    configure(0);
    TmuxSession t("sh -c " + shellWord(script()));
    ASSERT_NO_FATAL_FAILURE(toMainMenu(t));
    t.keys("Enter");
    ASSERT_TRUE(waitFor(t, strings[kLangPacketListTitle])) << t.last();
    ASSERT_NO_FATAL_FAILURE(choose(t, "DEMOHIPP WE1", 6));
    ASSERT_TRUE(waitFor(t, strings[kLangPacketMenuTitle])) << t.last();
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
    t.keys("F10");
    ASSERT_TRUE(waitFor(t, "Save the message")) << t.last();
    t.keys("Enter");
    ASSERT_TRUE(waitFor(t, "Select tagline")) << t.last();
    t.keys("Escape");
    ASSERT_TRUE(t.waitGone("Select tagline", kPatience)) << t.last();
    ASSERT_TRUE(waitFor(t, "answer this netmail")) << t.last();

    ASSERT_NO_FATAL_FAILURE(backToAreaList(t));
    ASSERT_NO_FATAL_FAILURE(closePacket(t, false));

    const fs::path reply_packet = home / "UPLOAD" / "DEMOHIPP.HRA";
    ASSERT_TRUE(fs::exists(reply_packet)) << namesIn(home / "UPLOAD").size();
    EXPECT_EQ(testing::commandOutput("unzip -Z1 " + shellWord(reply_packet.string())), "DEMOHIPP.HR\n");
    TempDir unzipped;
    ASSERT_EQ(testing::commandOutput("cd " + shellWord(unzipped.path().string()) + " && unzip -q " +
                                     shellWord(reply_packet.string()) + " && echo unzipped"),
              "unzipped\n");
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
    ASSERT_NO_FATAL_FAILURE(choose(t, "DEMOHIPP", 6));
    ASSERT_TRUE(waitFor(t, strings[kLangOldReplyTitle])) << t.last();
    t.keys(hotkeyOf(strings[kLangOldReplyLoad]));
    ASSERT_TRUE(waitFor(t, strings[kLangPacketMenuTitle])) << t.last();
    EXPECT_TRUE(waitForRegex(t, "Replies +: 1 ")) << t.last();
    ASSERT_NO_FATAL_FAILURE(closePacket(t, false, false));
    ASSERT_NO_FATAL_FAILURE(quit(t));
}

TEST_F(HippoSession, AKeptUnpackedPacketReopensFromItsStoredFilesWithEveryReadMark) {
    configure(frame::PF_KEEP_UNPACKED | frame::PF_KEEP_PACKED);
    TmuxSession t("sh -c " + shellWord(script()));
    ASSERT_NO_FATAL_FAILURE(toMainMenu(t));
    t.keys("Enter");
    ASSERT_TRUE(waitFor(t, strings[kLangPacketListTitle])) << t.last();
    ASSERT_NO_FATAL_FAILURE(choose(t, "DEMOHIPP WE1", 6));
    ASSERT_TRUE(waitFor(t, strings[kLangPacketMenuTitle])) << t.last();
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
    ASSERT_NO_FATAL_FAILURE(closePacket(t, true));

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
    ASSERT_TRUE(waitFor(t, strings[kLangPacketListTitle])) << t.last();
    ASSERT_NO_FATAL_FAILURE(choose(t, "DEMOHIPP", 6));
    ASSERT_TRUE(waitFor(t, strings[kLangPacketMenuTitle])) << t.last();
    EXPECT_TRUE(waitFor(t, "Hippo Demo Board")) << t.last();
    ASSERT_NO_FATAL_FAILURE(toAreaList(t));
    EXPECT_TRUE(waitForRegex(t, "1 General Chat +3 +1 +2")) << t.last();
    EXPECT_TRUE(waitForRegex(t, "2 Netmail +1 +1 +·")) << t.last();
    EXPECT_TRUE(waitForRegex(t, "3 Announcements +1 +· +1")) << t.last();
    ASSERT_NO_FATAL_FAILURE(openArea(t, "Announcements", "The new-files list came with this packet."));
    ASSERT_NO_FATAL_FAILURE(backToAreaList(t));
    ASSERT_NO_FATAL_FAILURE(closePacket(t, false));
    EXPECT_TRUE(namesIn(home / "WORK").empty());
    ASSERT_NO_FATAL_FAILURE(quit(t));
}

}  // namespace
}  // namespace quillon
