// The QWK family as the program runs it: settings from the configuration
// and the preferences, and the box shown while the index files are built.

#include <string>

#include "frame/config_record.h"
#include "frame/language_format.h"
#include "frame/preferences.h"
#include "msgbase/open_packet.h"
#include "packets/packet_life_paths.h"
#include "packets/qwk/qwk_packet.h"
#include "platform/console.h"
#include "platform/fixed_text.h"
#include "ui/dialogs.h"
#include "ui/language_strings.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::packets {

namespace {

class ScreenQwkIndexProgress : public QwkIndexProgress {
public:
    void begin() override {
        if (!saved_.valid) saved_ = ui::saveScreen();
        draw("");
    }
    void conference(unsigned number) override {
        draw(frame::formatLanguageString(kLangQwkProgress, {static_cast<long long>(number)}));
    }
    void end() override {
        if (saved_.valid) ui::restoreScreen(saved_);
        saved_ = ui::SavedScreen{};
    }

private:
    void draw(const std::string& line) {
        ui::MessageBox box;
        box.title = ui::lang(kLangQwkConversionTitle);
        // Wide enough for every conference number the line may show.
        box.lines = {line + std::string(line.size() < 30 ? 30 - line.size() : 0, ' ')};
        ui::drawMessageBox(box, false);
    }
    ui::SavedScreen saved_;
};

}  // namespace

QwkIndexProgress& screenQwkIndexProgress() {
    static ScreenQwkIndexProgress progress;
    return progress;
}

QwkSettings qwkSettingsOfProgram() {
    const frame::ConfigRecord& cfg = frame::config();
    QwkSettings s;
    s.data_dir = configuredDirectory(cfg.data_dir);
    s.always_build_indexes = (cfg.packet_flags & frame::PF_QWK_INDEXES) != 0;
    s.always_mixed_case = (cfg.packet_flags & frame::PF_QWK_MIXED_CASE) != 0;
    frame::selectPreferences(msgbase::theOpenPacket().identifier(), "");
    s.alias = fieldText(frame::effectivePreferences().alias_name);
    // Without a screen (the developer tools) the building goes unseen.
    s.progress = platform::hasConsole() ? &screenQwkIndexProgress() : nullptr;
    return s;
}

std::unique_ptr<msgbase::MailPacket> makeQwkPacket() { return std::make_unique<QwkPacket>(qwkSettingsOfProgram()); }

}  // namespace quillon::packets
