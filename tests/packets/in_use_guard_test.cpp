/*
 * Checks that two running copies of the reader cannot share a Work path or a Reply work path. The
 * simplest tests call the checks on temporary directories, where a file is renamed to a probe name
 * and back, or where a WorkPathsClaim is held. The screen tests enter through the packet list or
 * the packet information and look at the box shown and at what was left unchanged. Where a real
 * second process matters, a test forks one, waits for a byte on a pipe that says the directories
 * are claimed, and only then tries them itself. Killing that process must free the directories.
 */
#include "packets/in_use_guard.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "packets/packet_list.h"
#include "packets/open_request.h"
#include "frame/config_record.h"
#include "frame/frame_state.h"
#include "packets/packet_open.h"
#include "platform/fixed_text.h"
#include "platform/program_runner.h"
#include "support/packet_life.h"
#include "support/packet_list_fixture.h"
#include "support/screen_fixture.h"
#include "support/test_paths.h"
#include "support/tmux_session.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::packets {
namespace {

namespace fs = std::filesystem;
using quillon::testing::PacketListHome;
using quillon::testing::readFile;
using quillon::testing::screenText;
using quillon::testing::TempDir;
using quillon::testing::writeFile;

// A directory that does not exist counts as free, and so does one directory given for both paths.
TEST(InUseGuard, ADirectoryWithoutTheFilesIsFree) {
    TempDir dir;
    EXPECT_FALSE(workPathInUse(dir.path().string()));
    EXPECT_FALSE(replyWorkPathInUse(dir.path().string()));
    EXPECT_FALSE(workPathInUse((dir / "missing").string()));
    EXPECT_EQ(checkWorkPaths(dir.path().string(), dir.path().string()), WorkPathsState::Free);
}

TEST(InUseGuard, TheFilesGoBackUnderTheirOwnNames) {
    TempDir work, reply;
    // The restart file is found although its name is in lower case here, and it must come back in
    // that spelling and not in the usual capitals.
    writeFile(work / "~restart.qln", "restart");
    writeFile(reply / "MYBBS.UPL", "store");
    // With two stores in the directory, both have to keep their own names after the probe.
    writeFile(reply / "OTHER.UPL", "store");
    EXPECT_EQ(checkWorkPaths(work.path().string(), reply.path().string()), WorkPathsState::Free);
    EXPECT_EQ(readFile(work / "~restart.qln"), "restart");
    EXPECT_FALSE(fs::exists(work / "~RESTART.QL~"));
    EXPECT_EQ(readFile(reply / "MYBBS.UPL"), "store");
    EXPECT_FALSE(fs::exists(reply / "QUILLON.$$~"));
}

TEST(InUseGuard, ARefusedRenameMeansTheDirectoryIsTaken) {
    // When both directories are blocked, the Work path is the one reported.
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
        // A refused check must not leave a file under its probe name, whichever of the two
        // directories was the blocked one.
        EXPECT_EQ(readFile(work / "~RESTART.QLN"), "restart");
        EXPECT_EQ(readFile(reply / "MYBBS.UPL"), "store");
    }
}

// Counts the packets that the list hands over for opening. The handler refers to this fixture, so
// TearDown takes it out before the fixture is destroyed.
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
        // Both cases share one home. The second removes the first one's probe file, since a
        // blocked Work path would be reported ahead of the Reply work path.
        if (c.work) {
            writeFile(home.work / "~RESTART.QLN", std::string(143, 'x'));
            writeFile(home.work / kRestartProbeName, "");
        } else {
            fs::remove(home.work / kRestartProbeName);
            writeFile(home.reply_work / "MYBBS.UPL", "");
            writeFile(home.reply_work / kReplyStoreProbeName, "");
        }
        // The packet exists and is named in the call, so only the refusal can keep opened at 0.
        home.addFile(home.packets, "MYBBS.QWK", 10, 800000000);
        quillon::testing::RecordingConsole& rec = quillon::testing::resetRecordingScreen();
        ui::screen().idle_enabled = false;
        rec.extended(ui::scan::kAltJ);  // any key closes the box
        runPacketList("MYBBS.QWK");
        ASSERT_FALSE(rec.shots.empty());
        const std::string shown = rec.shots.back();
        EXPECT_NE(shown.find(c.text), std::string::npos) << shown;
        EXPECT_NE(shown.find("Press any key"), std::string::npos) << shown;
        // Twenty-five empty rows: the box has been taken off again.
        EXPECT_EQ(screenText(), std::string(25, '\n'));  // the screen is back
        // The one key was used up by the box, so the list itself never asked for another.
        EXPECT_EQ(rec.keysLeft(), 0u);
        EXPECT_EQ(opened, 0);
        // The check comes before the packet list writes its own data file.
        EXPECT_FALSE(fs::exists(home.data / "PACKETS.INF"));
    }
}

TEST(InUseGuard, OneDirectoryForBothPathsIsClaimedOnce) {
    TempDir dir, other;
    WorkPathsClaim claim;
    // The claim must not collide with itself when both paths lead to the same directory.
    ASSERT_EQ(claim.take(dir.path().string(), dir.path().string()), WorkPathsState::Free);
    // Held: another claim on it is refused, whichever path names it.
    EXPECT_EQ(checkWorkPaths(dir.path().string(), other.path().string()), WorkPathsState::WorkPathInUse);
    // The result names the path that was refused: the same held directory is reported as the Reply
    // work path when it is given second.
    EXPECT_EQ(checkWorkPaths(other.path().string(), dir.path().string()), WorkPathsState::ReplyWorkPathInUse);
    claim.release();
    EXPECT_EQ(checkWorkPaths(dir.path().string(), other.path().string()), WorkPathsState::Free);
}

TEST(InUseGuard, AMissingDirectoryIsMadeAndClaimed) {
    TempDir root;
    WorkPathsClaim claim;
    // Neither directory exists yet. A claim creates what it needs, whereas the plain check in the
    // first test just calls such a directory free.
    ASSERT_EQ(claim.take((root / "WORK").string(), (root / "REPLY").string()), WorkPathsState::Free);
    EXPECT_TRUE(fs::is_directory(root / "WORK"));
    EXPECT_EQ(checkWorkPaths((root / "WORK").string(), (root / "OTHER").string()), WorkPathsState::WorkPathInUse);
}

// Two copies of the reader in one home: the first (a process of its own)
// opens a packet and stays in it; the second enters the packet list.
class TwoCopiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        quillon::testing::resetRecordingScreen();
        useLanguage();
    }
    void TearDown() override {
        // The first copy goes before home is destroyed, so that no process is left sitting in the
        // removed directories.
        stopFirstCopy();
        setOpenPacketHandler(nullptr);
    }
    void useLanguage() {
        // Starts from the shared strings and gives the in-use and restart boxes distinct texts, so
        // a test can tell from the screen which one appeared.
        std::vector<std::string> s = quillon::testing::packetLifeLanguage();
        s[kLangInUseSecondLine] = "Press any key";
        s[kLangInUseWorkPath] = "The Work path is used by another copy!";
        s[kLangInUseReplyWorkPath] = "The Reply work path is used by another copy!";
        s[kLangRestartFirstLine] = "A packet was left open.";
        s[kLangRestartSecondLine] = "Open it again? (Y/n)";
        s[kLangRestartYesNo] = "yn";
        ui::setLanguageStrings(s);
    }
    // The first copy: claims the work directories of the configuration
    // (its Work path is work_dir when given) and opens MYBBS.SU1 in them.
    void startFirstCopy(const fs::path& work_dir = {}) {
        // The pipe carries one byte from the child: '1' once its packet is open, '0' if that
        // failed.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        first = ::fork();
        ASSERT_GE(first, 0);
        // The child must never return into the test framework, or the remaining tests would run
        // twice. It leaves through _exit or stays in the loop below.
        if (first == 0) {
            ::close(ready[0]);
            // Changes the configuration in the child's memory only, so the second copy keeps the
            // Work path of the home.
            if (!work_dir.empty()) setFieldText(frame::config().work_dir, work_dir.string() + "/");
            PacketSelection sel;
            sel.browse_dir = home.packets().string() + "/";
            sel.file_name = "MYBBS.SU1";
            WorkPathsClaim claim;
            // Stays '0' when an exception ends the attempt, so the parent hears of the failure and
            // does not wait.
            char ok = '0';
            try {
                ok = claimWorkPaths(claim) && beginPacket(sel) ? '1' : '0';
            } catch (...) {
            }
            if (::write(ready[1], &ok, 1) != 1 || ok != '1') ::_exit(1);
            // The claim is a local of this block, so staying here keeps it held until the process
            // is killed.
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char ok = 0;
        // The parent has closed its own writing end, so a child that dies early ends this read
        // with 0 bytes and does not hang it.
        const bool got = ::read(ready[0], &ok, 1) == 1;
        ::close(ready[0]);
        ASSERT_TRUE(got && ok == '1') << "the first copy did not open its packet";
    }
    // Killed: it leaves its restart file, and no lock.
    void stopFirstCopy() {
        // Makes a second call harmless, as when a test stops the copy and TearDown does so again.
        // Without it, kill with pid -1 would signal every process the user may signal.
        if (first <= 0) return;
        ::kill(first, SIGKILL);
        // Waiting for the end of the process makes sure its locks are gone before the test goes
        // on.
        int status = 0;
        ::waitpid(first, &status, 0);
        first = -1;
    }
    // The second copy enters the packet list; the screen it stopped at.
    std::string secondCopyEnters(const std::string& keys) {
        // The strings are set again after the screen is reset. The keys must be enough for every
        // box the list will show.
        quillon::testing::RecordingConsole& rec = quillon::testing::resetRecordingScreen();
        ui::screen().idle_enabled = false;
        useLanguage();
        rec.type(keys);
        runPacketList("");
        // The first screen counts here, as later ones may belong to what follows the box. An empty
        // result means that nothing was recorded.
        return rec.shots.empty() ? "" : rec.shots.front();
    }

    quillon::testing::PacketHome home;
    pid_t first = -1;
};

TEST_F(TwoCopiesTest, TheSecondCopyIsToldTheWorkPathIsInUse) {
    home.zipPacket(quillon::testing::samplePacket(), "MYBBS.SU1");
    int opened = 0;
    setOpenPacketHandler([&](PacketSelection&) { ++opened; });
    startFirstCopy();
    const std::string shown = secondCopyEnters("x");
    EXPECT_NE(shown.find("The Work path is used by another copy!"), std::string::npos) << shown;
    // The first copy's restart file is in the directory, but the offer to reopen must not appear
    // while that copy is alive.
    EXPECT_EQ(shown.find("A packet was left open."), std::string::npos) << shown;
    EXPECT_EQ(opened, 0);
    // Named on the command line, the packet is not opened: a failure.
    frame::frameState().exit_status = 0;
    quillon::testing::resetRecordingScreen().type("x");
    runPacketList("MYBBS.SU1");
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(frame::frameState().exit_status, 1);
    // The first copy's packet is untouched.
    EXPECT_TRUE(fs::exists(home.work() / "~RESTART.QLN"));
    EXPECT_TRUE(fs::exists(home.work() / "MYBBS.XTI"));
}

TEST_F(TwoCopiesTest, ReplyOnlyModeIsRefusedToo) {
    home.zipPacket(quillon::testing::samplePacket(), "MYBBS.SU1");
    startFirstCopy();
    quillon::testing::RecordingConsole& rec = quillon::testing::resetRecordingScreen();
    useLanguage();
    rec.type("x");
    // Enters by another way than the packet list, and the same refusal has to meet it.
    runPacketInformation();
    ASSERT_FALSE(rec.shots.empty());
    EXPECT_NE(rec.shots.front().find("The Work path is used by another copy!"), std::string::npos)
        << rec.shots.front();
    EXPECT_EQ(rec.keysLeft(), 0u);
}

TEST_F(TwoCopiesTest, TheSecondCopyIsToldTheReplyWorkPathIsInUse) {
    home.zipPacket(quillon::testing::samplePacket(), "MYBBS.SU1");
    // With a Work path of its own, the first copy shares only the Reply work path with the second.
    const fs::path own_work = home.root() / "WORK1";
    startFirstCopy(own_work);
    const std::string shown = secondCopyEnters("x");
    EXPECT_NE(shown.find("The Reply work path is used by another copy!"), std::string::npos) << shown;
    EXPECT_TRUE(fs::exists(own_work / "~RESTART.QLN"));
}

TEST_F(TwoCopiesTest, AfterTheFirstCopyWasKilledItsPacketIsOfferedAgain) {
    home.zipPacket(quillon::testing::samplePacket(), "MYBBS.SU1");
    PacketSelection resumed;
    setOpenPacketHandler([&](PacketSelection& s) { resumed = s; });
    startFirstCopy();
    // The kill gives the test both halves it needs: directories that are free again and a restart
    // file that nobody cleaned up.
    stopFirstCopy();
    const std::string shown = secondCopyEnters("\r");  // Enter: open it again
    EXPECT_NE(shown.find("A packet was left open."), std::string::npos) << shown;
    // The selection handed to the handler is marked as a restart and names the packet, although
    // the list was entered without a name.
    EXPECT_TRUE(resumed.restart);
    EXPECT_EQ(resumed.file_name, "MYBBS.SU1");
}

TEST(InUseGuard, AProgramTheReaderStartedHoldsNoLock) {
    // A reader killed while its archiver runs: the archiver, still running,
    // must not keep the work directories from the next start.
    TempDir work, reply, scratch;
    // The shell writes its process number here, and exec keeps that number, so it still names the
    // sleeping program.
    const fs::path pid_file = scratch / "pid";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t reader = ::fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
        ::close(ready[0]);
        WorkPathsClaim claim;
        // The claim is taken before the program starts, so an inherited lock would be passed on to
        // it.
        const char ok = claim.take(work.path().string(), reply.path().string()) == WorkPathsState::Free ? '1' : '0';
        if (::write(ready[1], &ok, 1) != 1) ::_exit(1);
        platform::RunOptions options;
        options.suspend_console = false;
        platform::runProgramArgs("/bin/sh", {"-c", "echo $$ > " + pid_file.string() + "; exec sleep 60"}, options);
        ::_exit(0);
    }
    ::close(ready[1]);
    char ok = 0;
    const bool got = ::read(ready[0], &ok, 1) == 1;
    ::close(ready[0]);
    ASSERT_TRUE(got && ok == '1');
    // Once the file exists, the program has been started and the reader is waiting for it.
    ASSERT_TRUE(quillon::testing::TmuxSession::waitForFile(pid_file.string()));
    EXPECT_EQ(checkWorkPaths(work.path().string(), reply.path().string()), WorkPathsState::WorkPathInUse);
    ::kill(reader, SIGKILL);
    ::waitpid(reader, nullptr, 0);
    // Only the reader has been killed. A lock shared with the program would still be held now and
    // the path would be reported as in use.
    EXPECT_EQ(checkWorkPaths(work.path().string(), reply.path().string()), WorkPathsState::Free);
    const pid_t program = static_cast<pid_t>(std::stol(readFile(pid_file)));
    // Signal 0 delivers nothing and only asks whether the process exists. Had the program ended
    // already, the free directories would prove nothing.
    EXPECT_EQ(::kill(program, 0), 0) << "the program ran on";
    ::kill(program, SIGKILL);
}

}  // namespace
}  // namespace quillon::packets
