// A reader killed at any moment of closing a packet: whatever the kill
// leaves, the next start either resumes the close with the read marks the
// packet had, or finds the close finished with the marks in the packet.
// The child process is stopped for real (SIGKILL) at each named point of
// the closing in turn, and the parent plays the next start.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "msgbase/status_file.h"
#include "packets/open_request.h"
#include "packets/packet_open.h"
#include "packets/restart_file.h"
#include "packets/restart_prompt.h"
#include "packets/work_dirs.h"
#include "support/fault_child.h"
#include "support/packet_life.h"
#include "support/packet_step_hook.h"
#include "support/screen_fixture.h"

namespace quillon::packets {
namespace {

namespace fs = std::filesystem;
using testing::ChildOutcome;
using testing::ChildReport;
using testing::PacketHome;
using testing::writeFile;

constexpr const char* kOldName = "MYBBS.SU1";
constexpr const char* kNewName = "MYBBS.001";

PacketSelection select(const PacketHome& home, const std::string& file_name) {
    PacketSelection sel;
    sel.browse_dir = home.packets().string() + "/";
    sel.file_name = file_name;
    return sel;
}

bool markRead(int a, int n) {
    msgbase::MailPacket* p = msgbase::openedPacket();
    if (!p) return false;
    const msgbase::AreaRef area = p->areaRecord(a);
    return p->selectArea(area) && p->writeStatus(n, p->readStatus(n) | msgbase::ST_READ) && p->flushStatus();
}

bool isRead(int a, int n) {
    msgbase::MailPacket* p = msgbase::openedPacket();
    if (!p) return false;
    const msgbase::AreaRef area = p->areaRecord(a);
    p->selectArea(area);
    return (p->readStatus(n) & msgbase::ST_READ) != 0;
}

// In a child: opens the packet, marks a message read, asks for a reply
// packet (a file request), and closes with the bookmarks saved and a new
// name. Every point reached is reported as a line of "points"; at the
// point numbered kill_at (from 0) the child is killed.
ChildOutcome closeKilledAt(const PacketHome& home, int kill_at) {
    const PacketSelection sel = select(home, kOldName);
    return testing::runInChild([&](platform::HeadlessConsole&, ChildReport& r) {
        if (!beginPacket(sel)) return 2;
        if (!markRead(1, 2)) return 3;
        writeFile(home.replyWork() / "MYBBS.REQ", "FILES.ZIP\r\n");
        CloseChoices& c = openPacketState().choices;
        c.save_bookmarks = true;
        c.rename = true;
        c.new_name = kNewName;
        int reached = 0;
        testing::watchPacketSteps([&](const std::string& point) {
            r.append("points", point + "\n");
            if (reached++ == kill_at) ::raise(SIGKILL);
        });
        closeOpenedPacket();
        return 0;
    });
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        out.push_back(text.substr(start, nl - start));
    return out;
}

// The next start: the restart prompt (answered yes) when the restart file
// is there; the packet opened as the restart prompt hands it over.
bool resumeInterruptedClose() {
    testing::RecordingConsole& con = testing::resetRecordingScreen();
    PacketSelection resumed;
    bool asked = false;
    setOpenPacketHandler([&](PacketSelection& s) {
        resumed = s;
        asked = true;
    });
    con.type("\r");  // Enter reopens
    const bool offered = offerRestart();
    setOpenPacketHandler(nullptr);
    if (!offered || !asked) return false;
    EXPECT_TRUE(resumed.restart);
    if (!beginPacket(resumed)) return false;
    EXPECT_TRUE(isRead(1, 2)) << "resumed without the read mark";
    EXPECT_FALSE(isRead(1, 1));
    openPacketState().choices.save_bookmarks = true;
    closeOpenedPacket();
    return true;
}

TEST(CloseKill, EveryMomentOfACloseLeavesAResumableOrAFinishedClose) {
    // The points of an undisturbed close.
    std::vector<std::string> points;
    {
        PacketHome home;
        home.zipPacket(testing::samplePacket(), kOldName);
        writeFile(home.data() / "PACKETS.INF", "");
        const ChildOutcome out = closeKilledAt(home, -1);
        ASSERT_TRUE(out.exited) << out.fact("exception");
        ASSERT_EQ(out.exit_status, 0);
        points = lines(out.fact("points"));
    }
    for (const char* must : {"rename the packet", "the restart file names the new name", "the packet file renamed",
                             "save the read marks", "build the reply packet", "empty the work paths",
                             "the restart file removed", "a work file erased", "dispose of the packet file"}) {
        EXPECT_NE(std::find(points.begin(), points.end(), must), points.end()) << must;
    }
    ASSERT_GT(points.size(), 15u);
    const size_t renaming = static_cast<size_t>(
        std::find(points.begin(), points.end(), "the restart file names the new name") - points.begin());

    for (size_t k = 0; k < points.size(); ++k) {
        SCOPED_TRACE("killed at " + std::to_string(k) + ": " + points[k]);
        PacketHome home;
        home.zipPacket(testing::samplePacket(), kOldName);
        writeFile(home.data() / "PACKETS.INF", "");
        const ChildOutcome out = closeKilledAt(home, static_cast<int>(k));
        ASSERT_FALSE(out.exited) << out.fact("exception");
        ASSERT_EQ(out.signal, SIGKILL);
        ASSERT_EQ(lines(out.fact("points")).size(), k + 1);

        const bool resumable = readRestartFile(home.work().string()).has_value();
        if (resumable) {
            ASSERT_TRUE(resumeInterruptedClose());
        }
        EXPECT_FALSE(readRestartFile(home.work().string()));

        // Either way the packet carries the read mark, under its new name
        // once the restart file had been told it (a resumed close is a new
        // close: its dialog asks again).
        const char* name = k >= renaming ? kNewName : kOldName;
        EXPECT_TRUE(fs::exists(home.packets() / name));
        EXPECT_FALSE(fs::exists(home.packets() / (k >= renaming ? kOldName : kNewName)));
        // A kill after the restart file went but before the Reply work path
        // was emptied leaves replies that are in the reply packet already:
        // the opening offers to erase them.
        const bool leftovers = !unsentReplyFiles(home.replyWork().string()).empty();
        testing::resetRecordingScreen().type(leftovers ? "yn" : "n");  // and the reply packet made: not now
        ASSERT_TRUE(beginPacket(select(home, name)));
        EXPECT_TRUE(isRead(1, 2)) << (resumable ? "resumed" : "finished") << " close lost the read mark";
        EXPECT_FALSE(isRead(1, 1));
        closeOpenedPacket();
        EXPECT_TRUE(fs::exists(home.replies() / "MYBBS.NEW"));
    }
}

}  // namespace
}  // namespace quillon::packets
