// Area preferences of an open Hippo packet: its area records carry the
// area titles (the tags are only the areas' places), and making an area
// current finds its record by the title.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "frame/preferences.h"
#include "msgbase/open_packet.h"
#include "packets/hippo/hippo_packet.h"
#include "platform/fixed_text.h"
#include "reader/packet_settings.h"
#include "support/hippo_builder.h"
#include "support/screen_fixture.h"
#include "support/test_paths.h"

namespace quillon::packets {
namespace {

namespace fs = std::filesystem;

// The packet factory takes no arguments, so it reaches its settings through this object. SetUp
// replaces it for each test, which keeps the directories of an earlier test out of the next
// packet.
HippoSettings g_settings;
std::unique_ptr<msgbase::MailPacket> makeTestHippoPacket() { return std::make_unique<HippoPacket>(g_settings); }

// The memory image of the record serves as its file form, so records can be joined into a
// preference file with no separator.
std::string bytesOf(const frame::PreferenceRecord& r) {
    return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

// Fills in the values first, then marks them inherited, so a test makes a setting the record's own
// simply by assigning it afterwards.
frame::PreferenceRecord allInherited(const std::string& name) {
    frame::PreferenceRecord r;
    frame::setBuiltinPreferences(r);
    frame::markAllInherited(r);
    setFieldText(r.record_name, name);
    return r;
}

class HippoPreferences : public testing::ScreenTest {
protected:
    void SetUp() override {
        testing::ScreenTest::SetUp();
        fs::create_directories(dir / "WORK");
        fs::create_directories(dir / "DATA");
        fs::create_directories(dir / "PACKETS");
        g_settings = HippoSettings{};
        g_settings.data_dir = (dir / "DATA").string() + "/";
        g_settings.unpacked_dir = (dir / "PACKETS").string() + "/";
        msgbase::theOpenPacket().setFactory(msgbase::FAMILY_HIPPO, makeTestHippoPacket);
        // Preference state outlives a test, so it is cleared before the new data directory is set
        // and once more in TearDown.
        frame::resetPreferenceState();
        frame::setPreferenceDataDirectory((dir / "DATA").string());
    }
    void TearDown() override {
        // The packet ends while its directories still exist; dir is removed only when the fixture
        // is destroyed.
        msgbase::theOpenPacket().end();
        msgbase::theOpenPacket().setFactory(msgbase::FAMILY_HIPPO, nullptr);
        frame::resetPreferenceState();
    }
    testing::TempDir dir;
};

TEST_F(HippoPreferences, AnAreaRecordIsFoundByTheAreaTitle) {
    testing::HippoBuilder b;
    b.messages("General", 2).messages("Chat", 1, 10);
    b.write(dir / "WORK");
    msgbase::OpenRequest request;
    request.base_path = (dir / "WORK").string() + "/HIPPO.";
    request.family = msgbase::FAMILY_HIPPO;
    request.identifier = "HIPPO";
    request.archiver_type = 1;
    ASSERT_EQ(msgbase::openPacket(request), msgbase::OPEN_OK);
    msgbase::MailPacket& p = *msgbase::openedPacket();
    const int chat = p.findAreaByTitle("Chat");
    const int general = p.findAreaByTitle("General");
    ASSERT_GT(chat, 0);
    ASSERT_GT(general, 0);
    // If tag and title were equal, a lookup by tag would pass this test as well.
    ASSERT_NE(p.areaTag(chat), "Chat");

    frame::PreferenceRecord chat_record = allInherited("Chat");
    chat_record.tagline_usage = 0;
    // The unnamed record comes first, then the one for Chat. General has no record of its own.
    testing::writeFile(dir / "DATA" / "HIPPO.INI", bytesOf(allInherited("")) + bytesOf(chat_record));
    reader::selectAreaPreferences(p.areaTag(chat));
    EXPECT_EQ(frame::effectivePreferences().tagline_usage, 0);
    // Going on to General must also drop the 0 that Chat had put in effect.
    reader::selectAreaPreferences(p.areaTag(general));
    EXPECT_EQ(frame::effectivePreferences().tagline_usage, 2);
}

}  // namespace
}  // namespace quillon::packets
