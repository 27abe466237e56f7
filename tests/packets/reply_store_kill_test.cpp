// A reader killed at any moment of closing a packet that holds replies:
// the replies already stored are never lost. Either the close had built
// the reply packet, which then holds them, or the next start resumes the
// packet with the reply store as it was and the next close packs it. The
// child is stopped for real (SIGKILL) at each named point of the closing
// in turn; the parent plays the next start.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "packets/open_request.h"
#include "packets/packet_open.h"
#include "packets/restart_file.h"
#include "packets/restart_prompt.h"
#include "platform/fixed_text.h"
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
using testing::readFile;
using testing::runCommand;
using testing::shellQuoted;
using testing::writeFile;

PacketSelection select(const PacketHome& home) {
    PacketSelection sel;
    sel.browse_dir = home.packets().string() + "/";
    sel.file_name = "MYBBS.SU1";
    return sel;
}

bool storeReply(const PacketHome& home, const std::string& to, const std::string& text_file) {
    return testing::storeTestReply(home.replyWork(), {"John Doe", to, "Hello " + to, "LOCAL", text_file});
}

// In a child: opens the packet, stores two replies and closes. Every point
// of the close is reported as a line of "points"; at point kill_at (from 0)
// the child is killed.
ChildOutcome closeKilledAt(const PacketHome& home, int kill_at) {
    const PacketSelection sel = select(home);
    return testing::runInChild([&](platform::HeadlessConsole&, ChildReport& r) {
        if (!beginPacket(sel)) return 2;
        if (!storeReply(home, "Ann", "00001.MSG") || !storeReply(home, "Bob", "00002.MSG")) return 3;
        int reached = 0;
        testing::watchPacketSteps([&](const std::string& point) {
            r.append("points", point + "\n");
            if (reached++ == kill_at) ::raise(SIGKILL);
        });
        closeOpenedPacket();
        return 0;
    });
}

size_t pointCount(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '\n')); }

// The next start: the restart prompt answered yes, the packet opened as it
// hands it over; the replies must be back before it closes again.
void resumeWithTheReplies() {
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
    ASSERT_TRUE(offered && asked);
    ASSERT_TRUE(beginPacket(resumed));
    msgbase::MailPacket* p = msgbase::openedPacket();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->reply_store_open);
    EXPECT_EQ(p->info.reply_count, 2);
    closeOpenedPacket();
}

// The records and texts the reply packet holds.
void expectBothRepliesIn(const fs::path& archive) {
    testing::TempDir out;
    ASSERT_EQ(runCommand("cd " + shellQuoted(out.path().string()) + " && unzip -q -o " + shellQuoted(archive.string())),
              0);
    const std::string upl = readFile(out / "MYBBS.UPL");
    ASSERT_EQ(upl.size(), 256u + 2 * 320);
    EXPECT_EQ(fieldText(upl.data() + 256 + 36, 36), "Ann");
    EXPECT_EQ(fieldText(upl.data() + 256 + 320 + 36, 36), "Bob");
    EXPECT_EQ(readFile(out / "00001.MSG"), "Text to Ann\r\n");
    EXPECT_EQ(readFile(out / "00002.MSG"), "Text to Bob\r\n");
}

TEST(ReplyStoreKill, NoStoredReplyIsLostWhereverACloseIsKilled) {
    size_t points = 0;
    {
        PacketHome home;
        home.zipPacket(testing::samplePacket(), "MYBBS.SU1");
        const ChildOutcome out = closeKilledAt(home, -1);
        ASSERT_TRUE(out.exited) << out.fact("exception");
        ASSERT_EQ(out.exit_status, 0);
        points = pointCount(out.fact("points"));
        expectBothRepliesIn(home.replies() / "MYBBS.NEW");
    }
    ASSERT_GT(points, 5u);

    for (size_t k = 0; k < points; ++k) {
        SCOPED_TRACE("killed at point " + std::to_string(k));
        PacketHome home;
        home.zipPacket(testing::samplePacket(), "MYBBS.SU1");
        const ChildOutcome out = closeKilledAt(home, static_cast<int>(k));
        ASSERT_FALSE(out.exited) << out.fact("exception");
        ASSERT_EQ(out.signal, SIGKILL);
        if (readRestartFile(home.work().string())) {
            resumeWithTheReplies();
            if (HasFatalFailure()) return;
        }
        EXPECT_FALSE(readRestartFile(home.work().string()));
        ASSERT_TRUE(fs::exists(home.replies() / "MYBBS.NEW"));
        expectBothRepliesIn(home.replies() / "MYBBS.NEW");
    }
}

}  // namespace
}  // namespace quillon::packets
