// A QWK packet in the built program, in a real terminal: the zipped demo
// QWK packet chosen from the packet list, a message with a long subject
// read, a reply written with a stand-in editor script, the packet closed;
// the ".REP" in the Reply packets directory is unzipped and its ".MSG" read
// the way a QWK door reads it: the first block, the reply's header block
// (status, conference, date, names, subject cut to the field, reference,
// block count, active flag, conference number), and the text blocks with
// 0xE3 line ends, the long subject on a line at the top.

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "packets/qwk/qwk_records.h"
#include "packets/qwk/qwk_reply_export.h"
#include "support/demo_home.h"
#include "support/test_paths.h"
#include "support/tmux_session.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;
using testing::shellWord;
using testing::TempDir;
using testing::TmuxSession;

constexpr char kLongSubject[] = "A long subject that the QWK header field could never hold";

class QwkReply : public testing::DemoHomeTest {
protected:
    void SetUp() override {
        DemoHomeTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (testing::commandOutput("command -v unzip").empty()) GTEST_SKIP() << "unzip is not installed";
        ASSERT_TRUE(fs::exists(home / "DOWNLOAD" / "DEMOQWK.QWK")) << "quillon-mkdemo made no QWK packet";
        useStandInEditor({"Typed in the stand-in editor.", "Second line."});
    }
};

TEST_F(QwkReply, AZippedQwkPacketReadAnsweredAndClosedGivesTheReplyPacketADoorReads) {
    const auto started = std::time(nullptr);
    TmuxSession t("sh -c " + shellWord(readerScript()));
    ASSERT_NO_FATAL_FAILURE(toMainMenu(t));
    t.keys("Enter");
    ASSERT_NO_FATAL_FAILURE(openFromPacketList(t, "DEMOQWK  QWK"));
    EXPECT_TRUE(waitFor(t, "QWK Demo Board")) << t.last();

    // The area list, past the personal-mail result: every conference with
    // messages (the list leaves the empty ones out).
    ASSERT_NO_FATAL_FAILURE(toAreaList(t));
    for (const char* title : {"Main Board", "General Chat", "Programming", "Far Away Conference"})
        EXPECT_TRUE(waitFor(t, title)) << title << "\n" << t.last();

    // General Chat: its first message has the long subject, whole.
    ASSERT_NO_FATAL_FAILURE(choose(t, "General Chat", 6));
    ASSERT_TRUE(waitForRegex(t, "Msg# +From")) << t.last();
    ASSERT_NO_FATAL_FAILURE(choose(t, "3 Penelope", 4));
    ASSERT_TRUE(waitFor(t, "The subject of this message is longer")) << t.last();
    EXPECT_TRUE(waitFor(t, kLongSubject)) << t.last();
    // Its header lines are hidden.
    EXPECT_EQ(t.last().find("@MSGID"), std::string::npos) << t.last();

    // The reply: the form is filled from the message; accepted, the editor
    // runs, saved without a tagline.
    t.keys("R");
    ASSERT_TRUE(waitFor(t, "Reply in General Chat")) << t.last();
    EXPECT_TRUE(waitForRegex(t, "To +: Penelope Longname-Smythe")) << t.last();
    EXPECT_TRUE(waitFor(t, kLongSubject)) << t.last();
    ASSERT_NO_FATAL_FAILURE(saveWithoutTagline(t, "The subject of this message is longer"));

    // Out to the packet menu and close.
    ASSERT_NO_FATAL_FAILURE(backToPacketMenu(t));
    EXPECT_TRUE(waitForRegex(t, "Replies +: 1 ")) << t.last();
    ASSERT_NO_FATAL_FAILURE(closePacket(t));

    // The reply packet holds the reply file only.
    const fs::path reply_packet = home / "UPLOAD" / "DEMOQWK.REP";
    ASSERT_TRUE(fs::exists(reply_packet));
    EXPECT_EQ(testing::commandOutput("unzip -Z1 " + shellWord(reply_packet.string())), "DEMOQWK.MSG\n");
    TempDir unzipped;
    ASSERT_TRUE(testing::unzipInto(reply_packet, unzipped.path()));
    const std::string msg = testing::readFile(unzipped / "DEMOQWK.MSG");
    ASSERT_EQ(msg.size() % 128, 0u);
    ASSERT_GE(msg.size(), 3u * 128);
    EXPECT_EQ(msg.substr(0, 128), "DEMOQWK" + std::string(121, ' '));

    packets::QwkHeader h;
    std::memcpy(&h, msg.data() + 128, sizeof h);
    EXPECT_EQ(h.status, ' ');
    EXPECT_EQ(std::string(h.number, 7), "1      ");
    // The time of writing, in the local wall-clock time the reply store
    // keeps, to the minute.
    auto wallClock = [](std::time_t at) {
        std::tm local{};
        localtime_r(&at, &local);
        return int64_t(at) + local.tm_gmtoff;
    };
    const int64_t written = packets::qwkDateSeconds(h.date, h.time);
    EXPECT_GE(written, wallClock(started) - 60) << std::string(h.date, 13);
    EXPECT_LE(written, wallClock(std::time(nullptr))) << std::string(h.date, 13);
    // Mixed case allowed by the door (MIXEDCASE = YES in DOOR.ID).
    EXPECT_EQ(std::string(h.to, 25), "Penelope Longname-Smythe ");
    EXPECT_EQ(std::string(h.from, 25), "DEMO USER" + std::string(16, ' '));
    // The subject cut to its field; the whole one is on the text's first line.
    EXPECT_EQ(std::string(h.subject, 25), std::string(kLongSubject, 25));
    EXPECT_EQ(std::string(h.reference, 8), "3       ");
    const size_t blocks = msg.size() / 128 - 1;
    EXPECT_EQ(std::string(h.blocks, 6), std::to_string(blocks) + std::string(6 - std::to_string(blocks).size(), ' '));
    EXPECT_EQ(h.active, packets::QWK_ACTIVE);
    EXPECT_EQ(int(h.conference), 1);

    const std::string text = msg.substr(256);
    const std::string first_line = std::string("Subject: ") + kLongSubject + "\xE3";
    EXPECT_EQ(text.substr(0, first_line.size()), first_line) << text;
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
    const std::string typed = "Typed in the stand-in editor.\xE3Second line.\xE3";
    const size_t end = text.find_last_not_of(' ') + 1;
    ASSERT_GE(end, typed.size());
    EXPECT_EQ(text.substr(end - typed.size(), typed.size()), typed) << text;
    // Padded with spaces to the last block only.
    EXPECT_LT(text.size() - end, 128u);

    ASSERT_NO_FATAL_FAILURE(quit(t));
}

}  // namespace
}  // namespace quillon
