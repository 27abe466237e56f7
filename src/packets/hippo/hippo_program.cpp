// The Hippo family as the program runs it: settings from the configuration,
// the preferences and the packet being opened, and the boxes of the import.

#include <string>

#include "frame/config_record.h"
#include "frame/language_format.h"
#include "frame/preferences.h"
#include "msgbase/open_packet.h"
#include "packets/hippo/hippo_packet.h"
#include "packets/packet_life_paths.h"
#include "packets/packet_open.h"
#include "platform/console.h"
#include "platform/fixed_text.h"
#include "ui/colour_slots.h"
#include "ui/dialogs.h"
#include "ui/language_strings.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::packets {

namespace {

// Keys typed while the import ran would otherwise answer the next box before the user has read it,
// so both message boxes empty the key queue first.
void discardPendingKeys() {
    while (ui::keyWaiting()) ui::readKeyPress();
}

// begin() saves the screen once, draw() fixes the box's columns in x1_ and x2_, and line()
// repaints only row 10 between them, so a draw must come before the first count. title_ and
// progress_ hold language string numbers, not texts, and are looked up at each painting.
class ScreenHippoImportUi : public HippoImportUi {
public:
    void begin() override {
        // A second begin() before end() keeps the first saved screen; saving again would store a
        // screen with the box on it, and end() would then leave that box standing.
        if (!saved_.valid) saved_ = ui::saveScreen();
        title_ = kLangConversionTitle;
        progress_ = kLangConversionProgress;
        draw("");
    }
    void areaInformation() override {
        title_ = kLangHippoAreaInfoTitle;
        progress_ = kLangHippoAreaProgress;
        draw("");
    }
    void messages(unsigned long count) override {
        // Message counts can follow area counts, so the progress string is set back here; the
        // title stays as last drawn.
        progress_ = kLangConversionProgress;
        line(count);
    }
    void areas(unsigned long count) override {
        progress_ = kLangHippoAreaProgress;
        line(count);
    }
    void end() override {
        if (saved_.valid) ui::restoreScreen(saved_);
        // Emptying the copy lets the next begin() save anew and makes a second end() do nothing.
        saved_ = ui::SavedScreen{};
    }
    void areaNotFound(const std::string& area_line) override {
        discardPendingKeys();
        const int half = ui::screen().screen_width() / 2;
        ui::MessageBox box;
        box.title = "Area not found from list";
        box.lines = {area_line,
                     "",
                     "Area names have changed since your last area",
                     "information update. You should take new area",
                     "infos to your next Hippo packet. Now ignoring",
                     "the area information file."};
        box.stress_line = 0;
        box.x1 = half - 25;
        box.x2 = half + 26;
        box.y1 = 9;
        box.y2 = 19;
        box.first_row = 11;
        ui::informBox(box);
    }
    void tooManyOpenPackets() override {
        discardPendingKeys();
        const int half = ui::screen().screen_width() / 2;
        ui::MessageBox box;
        box.lines = {"Sorry, you have too many open mail packets", "(65536 or this program bugs). You have to",
                     "delete some of them to continue."};
        box.x1 = half - 24;
        box.x2 = half + 25;
        box.y1 = 8;
        box.y2 = 16;
        box.first_row = 10;
        ui::informBox(box);
    }

private:
    // The box on rows 8 to 12, wide enough for its title and its progress
    // line.
    void draw(const std::string& text) {
        const std::string title = ui::lang(title_);
        // With a title of 20 characters and a progress string of 30, the width is max(20, 32) + 6
        // = 38. On 80 columns the box then runs from (80 - 38) / 2 + 1 = 22 to 59, with 21 free
        // columns on either side.
        const int width = int(std::max(title.size(), ui::lang(progress_).size() + 2)) + 6;
        const int sw = ui::screen().screen_width();
        x1_ = (sw - width) / 2 + 1;
        x2_ = x1_ + width - 1;
        ui::drawWindow(x1_, 8, x2_, 12, ui::colour(kSlotMainWindow), ui::colour(kSlotMainTitle), title);
        if (!text.empty()) ui::putString(ui::centredColumn(int(text.size())), 10, text, ui::colour(kSlotMainHotKey));
    }
    void line(unsigned long count) {
        const std::string text = frame::formatLanguageString(progress_, {static_cast<long long>(count)});
        // The row is cleared inside the frame first: a shorter count leaves nothing behind.
        ui::putString(x1_ + 1, 10, std::string(size_t(std::max(0, x2_ - x1_ - 1)), ' '), ui::colour(kSlotMainWindow));
        ui::putString(ui::centredColumn(int(text.size())), 10, text, ui::colour(kSlotMainHotKey));
    }
    ui::SavedScreen saved_;
    int title_ = kLangConversionTitle;
    int progress_ = kLangConversionProgress;
    int x1_ = 1, x2_ = 1;
};

}  // namespace

HippoImportUi& screenHippoImportUi() {
    // One object serves the whole run, because the saved screen and the box's columns must last
    // from one call to the next.
    static ScreenHippoImportUi ui;
    return ui;
}

HippoSettings hippoSettingsOfProgram() {
    const frame::ConfigRecord& cfg = frame::config();
    HippoSettings s;
    s.data_dir = configuredDirectory(cfg.data_dir);
    s.unpacked_dir = configuredDirectory(cfg.unpacked_dir);
    s.your_name = fieldText(cfg.user_name);
    s.keep_unpacked = (cfg.packet_flags & frame::PF_KEEP_UNPACKED) != 0;
    // The alias is read from the preferences in effect, so those of this packet's identifier have
    // to be selected first.
    frame::selectPreferences(msgbase::theOpenPacket().identifier(), "");
    s.alias = fieldText(frame::effectivePreferences().alias_name);
    const OpenPacketState& st = openPacketState();
    // These two come from the state of the packet being opened, which must be filled in before the
    // family's object is made.
    s.reopen_kept = st.kept_unpacked;
    s.stored_number = st.record.stored_number;
    // Without a screen (the developer tools) the import goes unseen.
    if (platform::hasConsole()) {
        s.ui = &screenHippoImportUi();
        s.fatal_ui = &openingUi();
    }
    return s;
}

std::unique_ptr<msgbase::MailPacket> makeHippoPacket() {
    return std::make_unique<HippoPacket>(hippoSettingsOfProgram());
}

}  // namespace quillon::packets
