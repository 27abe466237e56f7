// The personal-mail scan runs by itself once per opened packet: opening a
// packet clears the flag the reading area list looks at.

#include <gtest/gtest.h>

#include <string>

#include "msgbase/packet.h"
#include "packets/packet_open.h"
#include "packets/open_request.h"
#include "reader/personal_index.h"
#include "support/packet_life.h"
#include "support/screen_fixture.h"

namespace quillon::reader {
namespace {

using testing::PacketHome;
using testing::samplePacket;

packets::PacketSelection selectionFor(const PacketHome& home, const std::string& file_name) {
    packets::PacketSelection sel;
    sel.browse_dir = home.packets().string() + "/";
    sel.file_name = file_name;
    return sel;
}

TEST(PersonalScanFlag, OpeningAPacketClearsIt) {
    testing::resetRecordingScreen();
    PacketHome home;
    home.zipPacket(samplePacket(), "MYBBS.SU1");

    setPersonalScanDone(true);
    ASSERT_TRUE(packets::beginPacket(selectionFor(home, "MYBBS.SU1")));
    EXPECT_FALSE(personalScanDone());
    setPersonalScanDone(true);
    packets::closeOpenedPacket();

    // The same packet opened again is a new opening.
    ASSERT_TRUE(packets::beginPacket(selectionFor(home, "MYBBS.SU1")));
    EXPECT_FALSE(personalScanDone());
    packets::closeOpenedPacket();
}

}  // namespace
}  // namespace quillon::reader
