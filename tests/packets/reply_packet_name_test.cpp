// The one lookup of a packet's reply packet in the Reply packets directory,
// which the packet list, the opening and reply-only mode share.

#include "packets/reply_packet_name.h"

#include <gtest/gtest.h>

#include "msgbase/packet.h"
#include "support/test_paths.h"

namespace quillon::packets {
namespace {

using testing::writeFile;

TEST(ReplyPacketName, EachFamilyFindsItsOwnReplyPacket) {
    testing::TempDir dir;
    const std::string d = dir.path().string() + "/";
    writeFile(dir / "MYBBS.new", "bw");
    writeFile(dir / "MYQWK.REP", "qwk");
    writeFile(dir / "RETURNAB.zip", "omen");
    writeFile(dir / "RETURNAC.ARJ", "omen");
    EXPECT_EQ(existingReplyPacket(d, msgbase::FAMILY_BLUEWAVE, "MYBBS", ""), "MYBBS.new");
    EXPECT_EQ(existingReplyPacket(d, msgbase::FAMILY_QWK, "MYQWK", ""), "MYQWK.REP");
    EXPECT_EQ(existingReplyPacket(d, msgbase::FAMILY_QWK, "MYBBS", ""), "");
    EXPECT_EQ(existingReplyPacket(d, msgbase::FAMILY_OMEN, "", "AB"), "RETURNAB.zip");
    EXPECT_EQ(existingReplyPacket(d, msgbase::FAMILY_OMEN, "", "AC"), "RETURNAC.ARJ");
    EXPECT_EQ(existingReplyPacket(d, msgbase::FAMILY_OMEN, "", "AD"), "");
    // A board id that is no plain name finds nothing.
    EXPECT_EQ(existingReplyPacket(d, msgbase::FAMILY_OMEN, "", "A/"), "");
}

TEST(ReplyPacketName, ThePathIsTheExistingPacketOrTheNameItWillGet) {
    testing::TempDir dir;
    const std::string d = dir.path().string() + "/";
    EXPECT_EQ(replyPacketPath(d, msgbase::FAMILY_OMEN, "RETURNAB", "AB", ".ZIP"), d + "RETURNAB.ZIP");
    EXPECT_EQ(replyPacketPath(d, msgbase::FAMILY_BLUEWAVE, "MYBBS", "", ".NEW"), d + "MYBBS.NEW");
    writeFile(dir / "RETURNAB.arj", "omen");
    writeFile(dir / "mybbs.new", "bw");
    // The OMEN one keeps whatever extension its archiver gave it.
    EXPECT_EQ(replyPacketPath(d, msgbase::FAMILY_OMEN, "RETURNAB", "AB", ".ZIP"), d + "RETURNAB.arj");
    EXPECT_EQ(replyPacketPath(d, msgbase::FAMILY_BLUEWAVE, "MYBBS", "", ".NEW"), d + "mybbs.new");
}

}  // namespace
}  // namespace quillon::packets
