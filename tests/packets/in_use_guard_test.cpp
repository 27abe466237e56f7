#include "packets/in_use_guard.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "packets/packet_list.h"
#include "packets/open_request.h"
#include "support/packet_list_fixture.h"
#include "support/screen_fixture.h"
#include "support/test_paths.h"
#include "ui/screen.h"

namespace quillon::packets {
namespace {

namespace fs = std::filesystem;
using quillon::testing::PacketListHome;
using quillon::testing::readFile;
using quillon::testing::screenText;
using quillon::testing::TempDir;
using quillon::testing::writeFile;

TEST(InUseGuard, ADirectoryWithoutTheFilesIsFree) {
    TempDir dir;
    EXPECT_FALSE(workPathInUse(dir.path().string()));
    EXPECT_FALSE(replyWorkPathInUse(dir.path().string()));
    EXPECT_FALSE(workPathInUse((dir / "missing").string()));
    EXPECT_EQ(checkWorkPaths(dir.path().string(), dir.path().string()), WorkPathsState::Free);
}

TEST(InUseGuard, TheFilesGoBackUnderTheirOwnNames) {
    TempDir work, reply;
    writeFile(work / "~restart.qln", "restart");
    writeFile(reply / "MYBBS.UPL", "store");
    writeFile(reply / "OTHER.UPL", "store");
    EXPECT_EQ(checkWorkPaths(work.path().string(), reply.path().string()), WorkPathsState::Free);
    EXPECT_EQ(readFile(work / "~restart.qln"), "restart");
    EXPECT_FALSE(fs::exists(work / "~RESTART.QL~"));
    EXPECT_EQ(readFile(reply / "MYBBS.UPL"), "store");
    EXPECT_FALSE(fs::exists(reply / "QUILLON.$$~"));
}

TEST(InUseGuard, ARefusedRenameMeansTheDirectoryIsTaken) {
    struct Case {
        bool work_blocked;
        bool reply_blocked;
        WorkPathsState expected;
    };
    const Case cases[] = {
        {true, false, WorkPathsState::WorkPathInUse},
        {false, true, WorkPathsState::ReplyWorkPathInUse},
        {true, true, WorkPathsState::WorkPathInUse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.expected));
        TempDir work, reply;
        writeFile(work / "~RESTART.QLN", "restart");
        writeFile(reply / "MYBBS.UPL", "store");
        // A file already holding the probe name makes the rename fail.
        if (c.work_blocked) writeFile(work / kRestartProbeName, "");
        if (c.reply_blocked) writeFile(reply / kReplyStoreProbeName, "");
        EXPECT_EQ(checkWorkPaths(work.path().string(), reply.path().string()), c.expected);
        EXPECT_EQ(readFile(work / "~RESTART.QLN"), "restart");
        EXPECT_EQ(readFile(reply / "MYBBS.UPL"), "store");
    }
}

class InUseScreenTest : public quillon::testing::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        quillon::testing::loadPacketListLanguage();
        setOpenPacketHandler([this](PacketSelection&) { ++opened; });
    }
    void TearDown() override { setOpenPacketHandler(nullptr); }
    PacketListHome home;
    int opened = 0;
};

TEST_F(InUseScreenTest, TheListStopsBeforeAnythingIsChanged) {
    struct Case {
        bool work;
        const char* text;
    };
    const Case cases[] = {
        {true, "The Work path is used by another copy!"},
        {false, "The Reply work path is used by another copy!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.work) {
            writeFile(home.work / "~RESTART.QLN", std::string(143, 'x'));
            writeFile(home.work / kRestartProbeName, "");
        } else {
            fs::remove(home.work / kRestartProbeName);
            writeFile(home.reply_work / "MYBBS.UPL", "");
            writeFile(home.reply_work / kReplyStoreProbeName, "");
        }
        home.addFile(home.packets, "MYBBS.QWK", 10, 800000000);
        quillon::testing::RecordingConsole& rec = quillon::testing::resetRecordingScreen();
        ui::screen().idle_enabled = false;
        rec.extended(ui::scan::kAltJ);  // any key closes the box
        runPacketList("MYBBS.QWK");
        ASSERT_FALSE(rec.shots.empty());
        const std::string shown = rec.shots.back();
        EXPECT_NE(shown.find(c.text), std::string::npos) << shown;
        EXPECT_NE(shown.find("Press any key"), std::string::npos) << shown;
        EXPECT_EQ(screenText(), std::string(25, '\n'));  // the screen is back
        EXPECT_EQ(rec.keysLeft(), 0u);
        EXPECT_EQ(opened, 0);
        EXPECT_FALSE(fs::exists(home.data / "PACKETS.INF"));
    }
}

}  // namespace
}  // namespace quillon::packets
