#pragma once
// A setup screen bench: the headless screen, a configuration record whose
// directories lie in a scratch directory (with their trailing separators,
// as a saved file has them), the configuration file named there, and Alt-J
// as a snapshot of the screen while the setup waits.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frame/config_record.h"
#include "frame/directories.h"
#include "frame/frame_state.h"
#include "support/scoped_state.h"
#include "support/screen_fixture.h"
#include "support/test_paths.h"
#include "ui/screen.h"

namespace quillon::testing {

class SetupTest : public ScreenTest {
protected:
    TempDir dir;
    std::unique_ptr<frame::ConfigRecord> kept_config = std::make_unique<frame::ConfigRecord>(frame::config());
    frame::FrameState kept_frame = frame::frameState();
    std::vector<std::string> shots;

    void SetUp() override {
        ScreenTest::SetUp();
        ui::screen().idle_enabled = false;
        {
            InDirectory in(dir.path());
            frame::setConfigDefaults();
        }
        frame::ConfigRecord& c = frame::config();
        frame::addBackslashToDirectories(c);
        for (const char* d : {c.data_dir, c.packet_dir, c.reply_packet_dir, c.work_dir, c.reply_work_dir,
                              c.unpacked_dir, c.old_packet_dir})
            frame::createPath(d);
        frame::frameState().config_file_name = configPath();
        ui::setShellHandler([this] { shots.push_back(rawScreen()); });
    }
    void TearDown() override {
        ui::setShellHandler(nullptr);
        frame::config() = *kept_config;
        frame::frameState() = kept_frame;
    }

    // The screen's characters as they are in the cells (one byte a cell),
    // a row a line.
    static std::string rawScreen() {
        std::string text;
        for (int row = 1; row <= ui::screen().screen_height(); ++row) {
            for (int col = 1; col <= ui::screen().screen_width(); ++col)
                text += static_cast<char>(ui::cellAt(col, row) & 0xFF);
            text += '\n';
        }
        return text;
    }
    std::string configPath() const { return (dir / "QlnDOS.CFG").string(); }
    std::string fileBytes() const { return readFile(dir / "QlnDOS.CFG"); }
    static std::string recordBytes(const frame::ConfigRecord& r) {
        return std::string(reinterpret_cast<const char*>(&r), sizeof r);
    }
    void keys(std::initializer_list<uint8_t> scans) {
        for (uint8_t s : scans) con().extended(s);
    }
    void snap() { con().extended(ui::scan::kAltJ); }
    void escape() { con().type("\x1b"); }
    void enter() { con().type("\r"); }
};

}  // namespace quillon::testing
