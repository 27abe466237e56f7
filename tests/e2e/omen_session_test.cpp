// An OMEN packet in the built program, in a real terminal: the zipped demo
// OMEN packet chosen from the packet list, a message read, a reply written
// with a stand-in editor script, a board added in the area selection and a
// trash list entry typed in the OMEN filter menu, the packet closed; the
// return packet in the Reply packets directory is unzipped and its reply
// header record, reply text, board selection and trash list read as the
// door reads them.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>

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

class OmenSession : public testing::DemoHomeTest {
protected:
    void SetUp() override {
        DemoHomeTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (testing::commandOutput("command -v unzip").empty()) GTEST_SKIP() << "unzip is not installed";
        ASSERT_TRUE(fs::exists(home / "DOWNLOAD" / "OMENDM.MO1")) << "quillon-mkdemo made no OMEN packet";
        editor = home / "editor.sh";
        testing::writeFile(editor, "#!/bin/sh\nprintf 'Typed in the stand-in editor.\\nSecond line.\\n' >> \"$1\"\n");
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

    // The bar onto the row holding `text` (rows from `first`), Enter.
    void choose(TmuxSession& t, const std::string& text, int first) {
        ASSERT_TRUE(waitFor(t, text)) << t.last();
        const std::string pane = t.last();
        int wanted = -1;
        for (int r = first; r <= 25 && wanted < 0; ++r)
            if (TmuxSession::cells(pane, r, 1, 80).find(text) != std::string::npos) wanted = r;
        ASSERT_GE(wanted, first) << pane;
        for (int row = first; row < wanted; ++row) t.keys("Down");
        t.keys("Enter");
    }

    std::string member(const fs::path& archive, const std::string& name) {
        TempDir out;
        testing::commandOutput("cd " + shellWord(out.path().string()) + " && unzip -q " + shellWord(archive.string()) +
                               " " + name);
        return fs::exists(out / name) ? testing::readFile(out / name) : std::string();
    }

    fs::path editor;
};

TEST_F(OmenSession, AZippedOmenPacketReadAnsweredAndConfiguredGivesTheReturnPacket) {
    TmuxSession t("sh -c " + shellWord(script()));
    ASSERT_TRUE(waitFor(t, "Public beta version info")) << t.last();
    t.keys("x");
    ASSERT_TRUE(waitFor(t, strings[0])) << t.last();
    t.keys("Enter");
    ASSERT_TRUE(waitFor(t, strings[9])) << t.last();
    ASSERT_NO_FATAL_FAILURE(choose(t, "OMENDM", 6));
    ASSERT_TRUE(waitFor(t, strings[11])) << t.last();
    EXPECT_TRUE(waitFor(t, "OMEN Demo Board")) << t.last();

    // The area list: the boards with messages, by their long names.
    // The personal-mail scan finds nothing ("Your name" is not set in the
    // demo home); its notice goes on a key.
    t.keys(hotkeyOf(strings[12]));
    ASSERT_TRUE(waitFor(t, strings[88])) << t.last();
    t.keys("Escape");
    ASSERT_TRUE(t.waitGone(strings[88], kPatience)) << t.last();
    ASSERT_TRUE(waitFor(t, strings[21])) << t.last();
    ASSERT_TRUE(waitFor(t, "Chatter and small talk")) << t.last();
    ASSERT_NO_FATAL_FAILURE(choose(t, "General discussion", 6));
    ASSERT_TRUE(waitForRegex(t, "Msg# +From")) << t.last();
    ASSERT_NO_FATAL_FAILURE(choose(t, "Welcome to OMEN", 4));
    ASSERT_TRUE(waitFor(t, "this OMEN packet was made for trying the reader out.")) << t.last();

    // The reply, with the stand-in editor.
    t.keys("R");
    ASSERT_TRUE(waitFor(t, "Reply in General discussion")) << t.last();
    EXPECT_TRUE(waitForRegex(t, "To +: Olga Sysop")) << t.last();
    t.keys("F10");
    ASSERT_TRUE(waitFor(t, "Save the message")) << t.last();
    t.keys("Enter");
    ASSERT_TRUE(waitFor(t, "Select tagline")) << t.last();
    t.keys("Escape");
    ASSERT_TRUE(t.waitGone("Select tagline", kPatience)) << t.last();
    ASSERT_TRUE(waitFor(t, "this OMEN packet was made")) << t.last();
    t.keys("Escape");
    ASSERT_TRUE(waitForRegex(t, "Msg# +From")) << t.last();
    t.keys("Escape");
    ASSERT_TRUE(waitFor(t, strings[21])) << t.last();
    t.keys("Escape");
    ASSERT_TRUE(waitFor(t, strings[11])) << t.last();
    EXPECT_TRUE(waitForRegex(t, "Replies +: 1 ")) << t.last();

    // The offline configuration: the OMEN filter menu. The area selection
    // adds Classifieds (the third board, not scanned).
    t.keys(hotkeyOf(strings[17]));
    ASSERT_TRUE(waitFor(t, testing::withoutHotkeyMark(strings[239]))) << t.last();
    t.keys(hotkeyOf(strings[239]));
    ASSERT_TRUE(waitFor(t, "Classifieds (not selected)")) << t.last();
    t.keys("Down");
    t.keys("Down");
    t.type("+");
    t.keys("Escape");
    ASSERT_TRUE(t.waitGone("Classifieds (not selected)", kPatience)) << t.last();
    // The trash list: one entry.
    ASSERT_TRUE(waitFor(t, testing::withoutHotkeyMark(strings[238]))) << t.last();
    t.keys(hotkeyOf(strings[238]));
    ASSERT_TRUE(waitFor(t, strings[235])) << t.last();
    ASSERT_TRUE(t.waitGone(testing::withoutHotkeyMark(strings[239]), kPatience)) << t.last();
    t.type("junk mail");
    t.keys("Escape");
    // The editor's window goes; the menu is there again.
    ASSERT_TRUE(waitFor(t, testing::withoutHotkeyMark(strings[239]))) << t.last();
    t.keys("Escape");
    ASSERT_TRUE(t.waitGone(testing::withoutHotkeyMark(strings[239]), kPatience)) << t.last();

    // Closed: the return packet.
    t.keys(hotkeyOf(strings[18]));
    ASSERT_TRUE(waitFor(t, strings[48])) << t.last();
    t.keys("Enter");
    ASSERT_TRUE(waitFor(t, strings[0])) << t.last();
    const fs::path sent = home / "UPLOAD" / "RETURNDM.zip";
    ASSERT_TRUE(fs::exists(sent)) << testing::commandOutput("ls " + shellWord((home / "UPLOAD").string()));
    EXPECT_EQ(testing::commandOutput("unzip -Z1 " + shellWord(sent.string()) + " | sort"),
              "HEADERDM.BBS\nMSGDM00.TXT\nSELECTDM.CNF\nTRASHDM.PST\n");
    const std::string header = member(sent, "HEADERDM.BBS");
    ASSERT_EQ(header.size(), 150u);
    // Active, board 1, the message answered, to and subject with their
    // length bytes.
    EXPECT_EQ(header[0], 0x01);
    EXPECT_EQ(header[1], 1);
    EXPECT_EQ(header[2], 0);
    EXPECT_EQ(uint8_t(header[3]) + 256 * uint8_t(header[4]), 101);
    EXPECT_EQ(header.substr(6, size_t(uint8_t(header[5]))), "Olga Sysop");
    EXPECT_NE(header.substr(42, size_t(uint8_t(header[41]))).find("Welcome to OMEN"), std::string::npos);
    EXPECT_NE(member(sent, "MSGDM00.TXT").find("Typed in the stand-in editor."), std::string::npos);
    EXPECT_EQ(member(sent, "SELECTDM.CNF"), "1\r\n2\r\n3\r\n");
    EXPECT_EQ(member(sent, "TRASHDM.PST"), "junk mail\r\n");

    t.keys("Escape");
    ASSERT_TRUE(waitFor(t, strings[5])) << t.last();
    t.keys("Enter");
    ASSERT_TRUE(waitFor(t, "finished")) << t.last();
}

}  // namespace
}  // namespace quillon
