// The OMEN family as the program runs it: settings from the configuration,
// the preferences and the packet life, and the box shown while the message
// file is split.

#include <algorithm>
#include <string>

#include "frame/config_record.h"
#include "frame/language_format.h"
#include "frame/preferences.h"
#include "msgbase/open_packet.h"
#include "packets/omen/omen_packet.h"
#include "packets/packet_life_paths.h"
#include "packets/packet_open.h"
#include "platform/console.h"
#include "platform/fixed_text.h"
#include "ui/colour_slots.h"
#include "ui/language_strings.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::packets {

namespace {

// A box of five rows (8 to 12), centred, wide enough for its title and the
// progress line; the count on row 10.
class ScreenOmenImportProgress : public OmenImportProgress {
public:
    void begin() override {
        if (!saved_.valid) saved_ = ui::saveScreen();
        const std::string& title = ui::lang(kLangConversionTitle);
        const int width = int(std::max(title.size() + 4, ui::lang(kLangConversionProgress).size() + 2 + 4));
        const int x1 = std::max(1, (ui::screen().screen_width() - width) / 2 + 1);
        x1_ = x1;
        x2_ = x1 + width - 1;
        ui::drawWindow(x1_, 8, x2_, 12, ui::colour(kSlotMainWindow), ui::colour(kSlotMainTitle), title);
    }
    void message(uint32_t count) override {
        const std::string line = frame::formatLanguageString(kLangConversionProgress, {static_cast<long long>(count)});
        ui::fillRect(x1_ + 1, 10, x2_ - 1, 10, ui::colour(kSlotMainWindow));
        ui::putCentred(10, line, ui::colour(kSlotMainHotKey));
    }
    void end() override {
        if (saved_.valid) ui::restoreScreen(saved_);
        saved_ = ui::SavedScreen{};
    }

private:
    ui::SavedScreen saved_;
    int x1_ = 1;
    int x2_ = 80;
};

}  // namespace

OmenImportProgress& screenOmenImportProgress() {
    static ScreenOmenImportProgress progress;
    return progress;
}

OmenSettings omenSettingsOfProgram() {
    const frame::ConfigRecord& cfg = frame::config();
    OmenSettings s;
    s.data_dir = configuredDirectory(cfg.data_dir);
    s.board_id = openPacketState().omen_board;
    s.user_name = fieldText(cfg.user_name);
    frame::selectPreferences(msgbase::theOpenPacket().identifier(), "");
    s.alias = fieldText(frame::effectivePreferences().alias_name);
    // Without a screen (the developer tools) the splitting goes unseen.
    s.progress = platform::hasConsole() ? &screenOmenImportProgress() : nullptr;
    return s;
}

std::unique_ptr<msgbase::MailPacket> makeOmenPacket() { return std::make_unique<OmenPacket>(omenSettingsOfProgram()); }

}  // namespace quillon::packets
