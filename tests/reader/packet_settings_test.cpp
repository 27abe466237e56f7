// What the message base is told of the program: margins, screen width,
// months and "Strip RE:" from the configuration, the language file and the
// preferences in use.

#include "reader/packet_settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "frame/config_record.h"
#include "frame/language_file.h"
#include "frame/preferences.h"
#include "msgbase/open_packet.h"
#include "platform/console.h"
#include "platform/data_files.h"
#include "support/bluewave_builder.h"
#include "support/screen_fixture.h"
#include "support/test_paths.h"

namespace quillon::reader {
namespace {

using testing::TempDir;

// Shared set-up for the settings tests. The configuration and the preferences are program-wide, so
// the configuration is copied before a test changes it and put back afterwards, while the
// preference state is cleared at both ends. Preference files are looked for in the test's own
// temporary directory.
class PacketSettingsTest : public testing::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        saved_ = frame::config();
        frame::resetPreferenceState();
        frame::setPreferenceDataDirectory(dir.path().string());
    }
    void TearDown() override {
        frame::config() = saved_;
        frame::resetPreferenceState();
    }
    // Changes one bit of the effective preferences in memory and keeps the other read flags. No
    // preference file is involved. The cast brings the complemented mask, an int after promotion,
    // back to 16 bits.
    void setStripRe(bool on) {
        frame::PreferenceRecord& prefs = frame::effectivePreferences();
        const uint16_t flags = prefs.read_flags;
        prefs.read_flags = on ? (flags | frame::RF_STRIP_RE) : (flags & static_cast<uint16_t>(~frame::RF_STRIP_RE));
    }

    testing::MessageBaseState state;
    TempDir dir;
    frame::ConfigRecord saved_{};
};

TEST_F(PacketSettingsTest, MarginsScreenAndStripReComeFromTheProgram) {
    frame::config().left_margin = 3;
    frame::config().right_margin = 72;
    // A width other than the usual 80 columns shows that the value comes from the screen and is
    // not a constant.
    platform::video().resize(100, 30);
    // Both values are tried, because a fixed answer would pass one of them.
    for (bool strip : {false, true}) {
        SCOPED_TRACE(strip);
        setStripRe(strip);
        const msgbase::PacketSettings s = packetSettings();
        EXPECT_EQ(s.screen_columns, 100);
        EXPECT_EQ(s.left_margin, 3);
        EXPECT_EQ(s.right_margin, 72);
        EXPECT_EQ(s.strip_re, strip);
    }
}

TEST_F(PacketSettingsTest, MonthsAreTheLanguageFilesOnceOneIsLoaded) {
    // Before a language file is loaded the months have their English names.
    EXPECT_EQ(packetSettings().months[0], "Jan");
    EXPECT_EQ(packetSettings().months[11], "Dec");

    TempDir start;
    const std::string old_start = platform::startDirectory();
    platform::setStartDirectory(start.path().string());
    // Index 8, the ninth line, holds the twelve month names separated by blanks; the other 274
    // lines are filler. Splitting it puts "Tam" at month 0, "Maa" at 2 and "Jou" at 11.
    std::string text;
    for (int k = 0; k < 275; ++k)
        text += (k == 8 ? std::string("Tam Hel Maa Huh Tou Kes Hei Elo Syy Lok Mar Jou") : "String " + std::to_string(k)) +
                "\n";
    testing::writeFile(start / "LANGUAGE.DAT", text);
    frame::loadLanguage();
    platform::setStartDirectory(old_start);

    const msgbase::PacketSettings s = packetSettings();
    EXPECT_EQ(s.months[0], "Tam");
    EXPECT_EQ(s.months[2], "Maa");
    EXPECT_EQ(s.months[11], "Jou");
}

TEST_F(PacketSettingsTest, SelectingAreaPreferencesUsesTheOpenPacketAndKeepsStripReInStep) {
    testing::BlueWaveBuilder b("MYBBS");
    b.area("1", "GENERAL", "General").message("a", "b", "Re: Hello", "text");
    TempDir packet_dir;
    msgbase::OpenRequest request{b.write(packet_dir.path()), msgbase::FAMILY_BLUEWAVE, "MYBBS", 0, false};
    ASSERT_EQ(msgbase::openPacket(request), msgbase::OPEN_OK);
    ASSERT_EQ(msgbase::theOpenPacket().identifier(), "MYBBS");

    // The area's record turns "Strip RE:" off; the packet level leaves the
    // built-in "on".
    frame::PreferenceRecord packet_level{};
    // With its fields marked as inherited, the packet record decides nothing itself, so the
    // built-in values show through.
    frame::markAllInherited(packet_level);
    frame::PreferenceRecord area{};
    frame::setBuiltinPreferences(area);
    std::snprintf(area.record_name, sizeof area.record_name, "%s", "GENERAL");
    // Both bits have to go: the value bit to say "off", and the inherit bit so that the area's own
    // value counts instead of the one from the level above.
    area.read_flags = static_cast<uint16_t>((area.read_flags & ~(frame::RF_STRIP_RE | frame::RF_STRIP_RE_INHERIT)));
    // The file is the raw records end to end, the packet level first and the area after it. Its
    // base name is the packet's identifier, MYBBS.
    std::string bytes(reinterpret_cast<const char*>(&packet_level), sizeof packet_level);
    bytes.append(reinterpret_cast<const char*>(&area), sizeof area);
    testing::writeFile(dir / "MYBBS.INI", bytes);

    // The steps go on, off, on: the packet level gives the built-in value, GENERAL has its own
    // record, and OTHER has none and falls back to the packet level. The last step shows that one
    // area's choice does not stick to the next.
    selectPacketPreferences();
    EXPECT_TRUE(msgbase::theOpenPacket().settings().strip_re);
    selectAreaPreferences("GENERAL");
    EXPECT_EQ(frame::preferencePacket(), "MYBBS");
    EXPECT_FALSE(msgbase::theOpenPacket().settings().strip_re);
    selectAreaPreferences("OTHER");
    EXPECT_TRUE(msgbase::theOpenPacket().settings().strip_re);
}

}  // namespace
}  // namespace quillon::reader
