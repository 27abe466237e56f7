// Writing mail in the built program, in a real terminal: from the main
// menu, open the zipped demo packet, reply to a message, write a new
// message and a netmail reply (the editor is a stand-in script that
// appends two known lines), close; the Blue Wave reply packet in the Reply
// packets directory is unzipped and read the way a door reads it (the
// ".UPL" header and records, the text files). Opening the packet again
// offers the old reply packet, loading it brings the three replies back,
// and the answered message carries its replied mark.

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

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

constexpr char kEditorLines[] = "Typed in the stand-in editor.\r\nSecond line of the text.\r\n";

std::string field(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }
template <size_t N>
std::string field(const char (&text)[N]) {
    return field(text, N);
}

// The escape sequences written directly before the first `word` on row r
// of a styled capture: the colour the word is drawn in.
std::string styleBefore(const std::string& styled, int r, const std::string& word) {
    size_t start = 0;
    for (int i = 1; i < r && start != std::string::npos; ++i) {
        start = styled.find('\n', start);
        if (start != std::string::npos) ++start;
    }
    if (start == std::string::npos) return {};
    const std::string line = styled.substr(start, styled.find('\n', start) - start);
    size_t at = line.find(word);
    if (at == std::string::npos) return {};
    size_t from = at;
    // Back over "ESC [ params m" sequences.
    while (from > 0 && line[from - 1] == 'm') {
        const size_t esc = line.rfind('\x1b', from - 1);
        if (esc == std::string::npos || line.find_first_not_of("0123456789;", esc + 2) != from - 1 ||
            line[esc + 1] != '[')
            break;
        from = esc;
    }
    return line.substr(from, at - from);
}

class Writing : public testing::DemoHomeTest {
protected:
    void SetUp() override {
        DemoHomeTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (testing::commandOutput("command -v unzip").empty()) GTEST_SKIP() << "unzip is not installed";
        ASSERT_TRUE(fs::exists(home / "DOWNLOAD" / "DEMOBBS.SU1")) << "quillon-mkdemo made no demo packets";
        useStandInEditor({"Typed in the stand-in editor.", "Second line of the text."});
    }

    // From the packet list: the bar onto the row of name, Enter.
    void chooseFromList(TmuxSession& t, const std::string& name) {
        ASSERT_TRUE(waitFor(t, strings[9])) << t.last();
        ASSERT_NO_FATAL_FAILURE(choose(t, name, 6));
    }
};

TEST_F(Writing, ReplyNewMessageAndNetmailMakeTheReplyPacketWhichLoadsBack) {
    const auto started = std::time(nullptr);
    TmuxSession t("sh -c " + shellWord(readerScript()));
    ASSERT_NO_FATAL_FAILURE(toMainMenu(t));
    t.keys("Enter");
    ASSERT_NO_FATAL_FAILURE(openFromPacketList(t, "DEMOBBS  SU1"));
    // Area 1's title scan (sorted by subject: #1, #3, #2).
    ASSERT_NO_FATAL_FAILURE(toTitleScan(t));

    // Message #3, from Bob Builder to All.
    t.keys("Down");
    t.keys("Enter");
    ASSERT_TRUE(waitFor(t, "Works for me.")) << t.last();
    ASSERT_TRUE(waitForRegex(t, "Msg +: +2/3 +#3")) << t.last();

    // Reply: the form is filled from the message.
    t.keys("R");
    ASSERT_TRUE(waitFor(t, "Reply in Local chat")) << t.last();
    EXPECT_TRUE(waitForRegex(t, "To +: Bob Builder")) << t.last();
    ASSERT_NO_FATAL_FAILURE(saveWithoutTagline(t, "Works for me."));

    // A new message in the area: To "All", the subject typed.
    t.keys("E");
    ASSERT_TRUE(waitFor(t, "New message in Local chat")) << t.last();
    t.keys("Enter");
    t.type("A new topic");
    ASSERT_TRUE(waitForRegex(t, "Subject : A new topic")) << t.last();
    ASSERT_NO_FATAL_FAILURE(saveWithoutTagline(t, "Works for me."));

    // A netmail reply: private, to 2:221/7.
    t.keys("N");
    ASSERT_TRUE(waitFor(t, "Reply in Netmail")) << t.last();
    t.keys("Up");
    t.keys("Y");
    ASSERT_TRUE(waitFor(t, "Private : Y")) << t.last();
    t.keys("Down Down Down");
    t.type("2:221/7");
    ASSERT_TRUE(waitForRegex(t, "Address : 2:221/7")) << t.last();
    ASSERT_NO_FATAL_FAILURE(saveWithoutTagline(t, "Works for me."));

    // Out to the packet menu, which counts the replies, and close.
    ASSERT_NO_FATAL_FAILURE(backToPacketMenu(t));
    EXPECT_TRUE(waitForRegex(t, "Replies +: 3 ")) << t.last();
    ASSERT_NO_FATAL_FAILURE(closePacket(t));

    // The reply packet, read as a door reads it.
    const fs::path reply_packet = home / "UPLOAD" / "DEMOBBS.NEW";
    ASSERT_TRUE(fs::exists(reply_packet));
    TempDir unzipped;
    ASSERT_TRUE(testing::unzipInto(reply_packet, unzipped.path()));
    const std::string upl = testing::readFile(unzipped / "DEMOBBS.UPL");
    ASSERT_EQ(upl.size(), msgbase::UPL_HEADER_SIZE + 3u * msgbase::UPL_RECORD_SIZE);
    msgbase::UplHeader header;
    std::memcpy(&header, upl.data(), sizeof header);
    EXPECT_EQ(header.header_length, msgbase::UPL_HEADER_SIZE);
    EXPECT_EQ(header.record_length, msgbase::UPL_RECORD_SIZE);
    EXPECT_EQ(field(header.login_name), "Demo User");

    struct Expected {
        const char* to;
        const char* subject;
        const char* area_tag;
        uint32_t reply_to;
        uint16_t message_flags;
        uint16_t zone, net, node;
        const char* text_file;
        std::string text;
    };
    const std::string quote =
        " * Original msg was to All\r\n\r\n"
        " SS>> this packet was made for trying the reader out.\r\n\r\n"
        " BB> Works for me. Nice to see a Blue Wave reader again.\r\n\r\n";
    const std::vector<Expected> expected = {
        {"Bob Builder", "Welcome to the demo board", "LOCAL", 3, msgbase::UF_IS_REPLY, 0, 0, 0, "00001.MSG",
         quote + kEditorLines},
        {"All", "A new topic", "LOCAL", 0, 0, 0, 0, 0, "00002.MSG", kEditorLines},
        {"Bob Builder", "Welcome to the demo board", "NETMAIL", 3,
         msgbase::UF_IS_REPLY | msgbase::UF_PRIVATE | msgbase::UF_NETMAIL, 2, 221, 7, "00003.MSG",
         " * Replying to a message originally in area Local chat\r\n\r\n" + quote + kEditorLines},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i + 1));
        const Expected& e = expected[i];
        msgbase::ReplyRecord r;
        std::memcpy(&r, upl.data() + msgbase::UPL_HEADER_SIZE + i * msgbase::UPL_RECORD_SIZE, sizeof r);
        EXPECT_EQ(field(r.from), "Demo User");
        EXPECT_EQ(field(r.to), e.to);
        EXPECT_EQ(field(r.subject), e.subject);
        EXPECT_EQ(field(r.area_tag), e.area_tag);
        EXPECT_EQ(r.reply_to, e.reply_to);
        EXPECT_EQ(r.message_flags, e.message_flags);
        EXPECT_EQ(r.dest_zone, e.zone);
        EXPECT_EQ(r.dest_net, e.net);
        EXPECT_EQ(r.dest_node, e.node);
        EXPECT_EQ(r.dest_point, 0);
        // Local wall-clock time: within a day of the test's UTC start.
        EXPECT_GT(static_cast<int64_t>(r.date), static_cast<int64_t>(started) - 86400);
        EXPECT_LT(static_cast<int64_t>(r.date), static_cast<int64_t>(std::time(nullptr)) + 86400);
        ASSERT_EQ(field(r.text_file), e.text_file);
        EXPECT_EQ(testing::readFile(unzipped / e.text_file), e.text);
    }

    // Again: the old reply packet is offered; loading it brings the three
    // replies back.
    t.keys("Enter");
    ASSERT_NO_FATAL_FAILURE(chooseFromList(t, "DEMOBBS  001"));
    ASSERT_TRUE(waitFor(t, strings[56])) << t.last();
    EXPECT_TRUE(waitFor(t, "DEMOBBS.NEW")) << t.last();
    t.keys(hotkeyOf(strings[59]));
    ASSERT_TRUE(waitFor(t, strings[11])) << t.last();
    EXPECT_TRUE(waitForRegex(t, "Replies +: 3 ")) << t.last();
    EXPECT_TRUE(fs::exists(home / "REPLY" / "DEMOBBS.UPL"));

    // The answered message #3 is marked replied, #1 is not: on row 2
    // "Replied" is drawn like "Read" (set: #3 was read in the first visit)
    // or like "Saved" (clear).
    ASSERT_NO_FATAL_FAILURE(toTitleScan(t));
    t.keys("Enter");
    ASSERT_TRUE(waitForRegex(t, "Msg +: +1/3 +#1")) << t.last();
    std::string styled = t.captureStyled();
    EXPECT_FALSE(styleBefore(styled, 2, "Saved").empty()) << styled;
    EXPECT_EQ(styleBefore(styled, 2, "Replied"), styleBefore(styled, 2, "Saved")) << styled;
    t.keys("Escape");
    ASSERT_TRUE(waitForRegex(t, "Msg# +From")) << t.last();
    t.keys("Down");
    t.keys("Enter");
    ASSERT_TRUE(waitForRegex(t, "Msg +: +2/3 +#3")) << t.last();
    styled = t.captureStyled();
    EXPECT_EQ(styleBefore(styled, 2, "Replied"), styleBefore(styled, 2, "Read")) << styled;
    EXPECT_NE(styleBefore(styled, 2, "Replied"), styleBefore(styled, 2, "Saved")) << styled;

    // Closing again packs the loaded replies once more.
    ASSERT_NO_FATAL_FAILURE(backToPacketMenu(t));
    ASSERT_NO_FATAL_FAILURE(closePacket(t));
    EXPECT_EQ(testing::commandOutput("unzip -Z1 " + shellWord(reply_packet.string()) + " | sort"),
              "00001.MSG\n00002.MSG\n00003.MSG\nDEMOBBS.UPL\n");
    ASSERT_NO_FATAL_FAILURE(quit(t));
}

}  // namespace
}  // namespace quillon
