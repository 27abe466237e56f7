// The offline configuration in the built program, in a real terminal: a
// zipped Blue Wave packet of an older door (area file version 2) opened
// from the packet list with the replies of its old reply packet loaded,
// one area dropped and one added in the area selection, a keyword typed,
// the changes sent, one reply marked inactive in the outbound mail list and
// purged, the packet closed; the ".NEW" in the Reply packets directory
// holds the ".OLC" and the ".PDQ" as the door reads them, beside the one
// active reply.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "msgbase/bluewave_offline.h"
#include "msgbase/reply_records.h"
#include "msgbase/reply_store.h"
#include "platform/fixed_text.h"
#include "support/bluewave_builder.h"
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

class OfflineSession : public testing::DemoHomeTest {
protected:
    void SetUp() override {
        DemoHomeTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (testing::commandOutput("command -v zip").empty() || testing::commandOutput("command -v unzip").empty())
            GTEST_SKIP() << "zip or unzip is not installed";
        // The packet of an older door: the record file goes with the text.
        testing::BlueWaveBuilder b("OFFLBBS");
        b.header.version = 2;
        b.user_name = "Demo User";
        b.bbs_name = "The Old Door Board";
        b.area("1", "LOCAL", "Local chat").message("Sam Sysop", "All", "Hello", "Hello all.\r");
        b.area("2", "FIDO.CHAT", "FidoNet chat echo").message("Cid Caller", "All", "Echo", "Testing.\r");
        b.area("3", "NEW.AREA", "An area not scanned", 0x0008 | 0x0020);
        TempDir files;
        b.write(files.path());
        const std::string zip = (home / "DOWNLOAD" / "OFFLBBS.SU1").string();
        ASSERT_EQ(testing::commandOutput("cd " + shellWord(files.path().string()) + " && zip -q " + shellWord(zip) +
                                         " * && echo zipped"),
                  "zipped\n");

        // Its old reply packet: two replies in the reply store.
        TempDir old;
        std::string upl;
        const msgbase::UplHeader h = msgbase::newReplyStoreHeader(b.finalHeader());
        upl.append(reinterpret_cast<const char*>(&h), sizeof h);
        const char* const replies[][3] = {{"Ann", "First reply", "00001.MSG"}, {"Bob", "Second reply", "00002.MSG"}};
        for (const auto& r : replies) {
            msgbase::ReplyRecord rec{};
            setFieldText(rec.from, "Demo User");
            setFieldText(rec.to, r[0]);
            setFieldText(rec.subject, r[1]);
            setFieldText(rec.area_tag, "LOCAL");
            setFieldText(rec.text_file, r[2]);
            upl.append(reinterpret_cast<const char*>(&rec), sizeof rec);
            testing::writeFile(old / r[2], std::string("Text of the ") + r[1] + "\r\n");
        }
        testing::writeFile(old / "OFFLBBS.UPL", upl);
        const std::string sent = (home / "UPLOAD" / "OFFLBBS.NEW").string();
        ASSERT_EQ(testing::commandOutput("cd " + shellWord(old.path().string()) + " && zip -q " + shellWord(sent) +
                                         " * && echo zipped"),
                  "zipped\n");
    }

    // The mark column of the area list's row of an area (rows from 6).
    static std::string markOf(const std::string& pane, int area) { return TmuxSession::cells(pane, 5 + area, 4, 4); }
};

TEST_F(OfflineSession, AreasDroppedAndAddedAndAKeywordTravelInTheReplyPacket) {
    TmuxSession t("sh -c " + shellWord(readerScript()));
    ASSERT_NO_FATAL_FAILURE(toMainMenu(t));
    t.keys("Enter");
    ASSERT_TRUE(waitFor(t, strings[9])) << t.last();
    ASSERT_NO_FATAL_FAILURE(choose(t, "OFFLBBS  SU1", 6));
    ASSERT_TRUE(waitFor(t, strings[56])) << t.last();
    t.keys(hotkeyOf(strings[59]));
    ASSERT_TRUE(waitFor(t, strings[11])) << t.last();
    EXPECT_TRUE(waitFor(t, "The Old Door Board")) << t.last();

    // The offline configuration menu, its area selection.
    t.keys(hotkeyOf(strings[17]));
    ASSERT_TRUE(waitFor(t, testing::withoutHotkeyMark(strings[227]))) << t.last();
    EXPECT_TRUE(waitFor(t, testing::withoutHotkeyMark(strings[231]))) << t.last();
    t.keys(hotkeyOf(strings[227]));
    ASSERT_TRUE(waitFor(t, "NEW.AREA")) << t.last();
    EXPECT_EQ(markOf(t.last(), 1), "■") << t.last();
    EXPECT_EQ(markOf(t.last(), 3), " ") << t.last();
    // Area 2 dropped, area 3 added.
    t.keys("Down");
    t.keys("DC");
    ASSERT_TRUE(t.waitUntil([](const std::string& pane) { return markOf(pane, 2) == "-"; }, kPatience)) << t.last();
    t.keys("Down");
    t.keys("IC");
    ASSERT_TRUE(t.waitUntil([](const std::string& pane) { return markOf(pane, 3) == "+"; }, kPatience)) << t.last();
    t.keys("Escape");
    ASSERT_TRUE(t.waitGone("NEW.AREA", kPatience)) << t.last();

    // A keyword.
    t.keys(hotkeyOf(strings[228]));
    t.type("FIDONET");
    ASSERT_TRUE(waitFor(t, "FIDONET")) << t.last();
    t.keys("Escape");
    ASSERT_TRUE(t.waitGone("FIDONET", kPatience)) << t.last();

    // Leaving the menu asks whether to send the changes: yes.
    t.keys("Escape");
    ASSERT_TRUE(waitFor(t, strings[242])) << t.last();
    t.type(strings[243].substr(0, 1));
    ASSERT_TRUE(t.waitGone(strings[242], kPatience)) << t.last();
    ASSERT_TRUE(waitFor(t, strings[11])) << t.last();

    // The outbound mail: the second reply marked inactive, then purged.
    t.keys(hotkeyOf(strings[13]));
    ASSERT_TRUE(waitFor(t, "Second reply")) << t.last();
    t.keys("Down");
    t.keys("DC");
    ASSERT_TRUE(t.waitUntil(
        [](const std::string& pane) {
            for (int r = 4; r <= 24; ++r) {
                const std::string row = TmuxSession::cells(pane, r, 1, 80);
                if (row.find("Second reply") != std::string::npos) return row.find("Delete") != std::string::npos;
            }
            return false;
        },
        kPatience))
        << t.last();
    t.keys("Escape");
    ASSERT_TRUE(waitFor(t, strings[190])) << t.last();
    t.keys("Enter");
    ASSERT_TRUE(waitFor(t, strings[11])) << t.last();

    // Close.
    ASSERT_NO_FATAL_FAILURE(closePacket(t));

    const fs::path reply_packet = home / "UPLOAD" / "OFFLBBS.NEW";
    ASSERT_TRUE(fs::exists(reply_packet)) << t.last();
    EXPECT_EQ(testing::commandOutput("unzip -Z1 " + shellWord(reply_packet.string()) + " | sort"),
              "00001.MSG\nOFFLBBS.OLC\nOFFLBBS.PDQ\nOFFLBBS.UPI\nOFFLBBS.UPL\n");
    TempDir unzipped;
    ASSERT_TRUE(testing::unzipInto(reply_packet, unzipped.path()));
    const std::string olc = testing::readFile(unzipped / "OFFLBBS.OLC");
    EXPECT_EQ(olc.rfind("[Global Mail Host Configuration]\r\n", 0), 0u) << olc;
    EXPECT_NE(olc.find("\r\nAreaChanges = ON\r\n"), std::string::npos) << olc;
    EXPECT_NE(olc.find("\r\nPassword = OFF\r\nKeyword = FIDONET\r\n"), std::string::npos) << olc;
    EXPECT_NE(olc.find("\r\n\r\n[LOCAL]\r\nScan = ALL\r\n\r\n[NEW.AREA]\r\nScan = ALL\r\n"), std::string::npos) << olc;
    EXPECT_EQ(olc.find("[FIDO.CHAT]"), std::string::npos) << olc;

    const std::string pdq = testing::readFile(unzipped / "OFFLBBS.PDQ");
    ASSERT_EQ(pdq.size(), 678u + 2 * 21);
    msgbase::OfflineConfigRecord r;
    std::memcpy(&r, pdq.data(), sizeof r);
    EXPECT_EQ(fieldText(r.keywords[0]), "FIDONET");
    EXPECT_EQ(r.door_flags & msgbase::DF_AREA_CHANGES, msgbase::DF_AREA_CHANGES);
    EXPECT_EQ(fieldText(pdq.data() + 678, 21), "LOCAL");
    EXPECT_EQ(fieldText(pdq.data() + 699, 21), "NEW.AREA");

    // Only the active reply went with the configuration.
    const std::string upl = testing::readFile(unzipped / "OFFLBBS.UPL");
    ASSERT_EQ(upl.size(), msgbase::UPL_HEADER_SIZE + msgbase::UPL_RECORD_SIZE);
    msgbase::ReplyRecord rec;
    std::memcpy(&rec, upl.data() + msgbase::UPL_HEADER_SIZE, sizeof rec);
    EXPECT_EQ(fieldText(rec.subject), "First reply");
    EXPECT_EQ(fieldText(rec.text_file), "00001.MSG");
    EXPECT_EQ(rec.message_flags & msgbase::UF_INACTIVE, 0);
    EXPECT_EQ(testing::readFile(unzipped / "00001.MSG"), "Text of the First reply\r\n");

    t.keys("Escape");
}

}  // namespace
}  // namespace quillon
