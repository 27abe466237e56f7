// The setup reached from the reader, with the program's wiring: a
// preference changed there is in force when the reader carries on (the
// message is laid out again after the setup).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/wiring.h"
#include "frame/config_record.h"
#include "frame/main_menu.h"
#include "frame/reader_commands.h"
#include "frame/setup_screens.h"
#include "msgbase/open_packet.h"
#include "packets/packet_menu.h"
#include "packets/packet_open.h"
#include "reader/reader_hooks.h"
#include "reader/reader_screen.h"
#include "support/reader_fixture.h"
#include "support/screen_fixture.h"
#include "ui/screen.h"

namespace quillon::app {
namespace {

TEST(ReaderSetup, ASoftReturnTakenAsACharacterInThePreferenceEditorShowsInTheMessage) {
    testing::ReaderBench bench;
    bench.setTitleScan(false);
    bench.builder.area("1", "LOCAL", "Local chat").message("Ann", "John Doe", "hello", "quiet\x8Dwords\r");
    bench.open();
    // "c" opens the setup.
    std::string kbd = testing::readFile(bench.dir / "READMSG.KBD");
    kbd += std::string{'c', '\0', static_cast<char>(frame::ReaderCommand::SetupScreens)};
    testing::writeFile(bench.dir / "READMSG.KBD", kbd);
    const auto config = std::make_unique<frame::ConfigRecord>(frame::config());
    wireProgram();

    auto owned = std::make_unique<testing::RecordingConsole>();
    testing::RecordingConsole& rec = *owned;
    platform::setConsole(std::move(owned));
    ui::screen().idle_enabled = false;
    rec.type("c");
    rec.type("\r");  // Preferences
    rec.type("\r");  // Default preferences
    rec.type("\r");  // Message read mode options
    for (int i = 0; i < 6; ++i) rec.extended(ui::scan::kDown);
    rec.type("\r");  // Treat it as a normal character: No -> Yes
    rec.type("\x1b\x1b\x1b\x1b");  // the screen (saved), Options, Global, the bar
    rec.type(std::string(1, testing::rk::kQuit));
    reader::readArea(1);
    EXPECT_EQ(rec.keysLeft(), 0u);

    size_t setup_shot = rec.shots.size();
    for (size_t i = 0; i < rec.shots.size() && setup_shot == rec.shots.size(); ++i)
        if (rec.shots[i].find("Directories  Quit") != std::string::npos) setup_shot = i;
    ASSERT_LT(setup_shot, rec.shots.size());
    ASSERT_GT(setup_shot, 0u);
    // Before, the soft return is no character; afterwards it shows (the
    // shots hold the screen in UTF-8).
    EXPECT_NE(rec.shots[setup_shot - 1].find("quietwords"), std::string::npos);
    EXPECT_NE(rec.shots.back().find("quiet\xC3\xACwords"), std::string::npos);
    EXPECT_TRUE(frame::prefYes(frame::effectivePreferences().read_flags, frame::RF_SOFT_CR_NORMAL));

    reader::resetReaderHooks();
    packets::resetPacketMenuHooks();
    frame::mainMenuActions() = frame::MainMenuActions{};
    frame::setupHooks() = frame::SetupHooks{};
    packets::setOpeningSeams(nullptr, nullptr);
    frame::config() = *config;
}

}  // namespace
}  // namespace quillon::app
