#pragma once
// Shared set-up of the area list and personal index tests: a headless
// 80 x 25 screen with slot n = attribute n, the language strings the lists
// use, preferences read from a DEFAULT.INI in a scratch data directory, a
// Work path of its own, and recorders in place of the reader screen and of
// the composer's new-message command.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frame/config_record.h"
#include "frame/preferences.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "platform/fixed_text.h"
#include "reader/area_list.h"
#include "reader/area_pick_list.h"
#include "reader/crosspost_tags.h"
#include "reader/new_message_area.h"
#include "reader/personal_index.h"
#include "reader/reader_hooks.h"
#include "support/bluewave_builder.h"
#include "support/screen_fixture.h"
#include "support/test_paths.h"
#include "ui/texts.h"

namespace quillon::reader::testing_support {

namespace fs = std::filesystem;

inline std::vector<std::string> areaListStrings() {
    std::vector<std::string> s(ui::kLanguageStringCount);
    s[kLangAreaListTitle] = "Message areas";
    s[kLangEmptyAreaQuestion] = "No messages here. Write one? (Y/N)";
    s[kLangEmptyAreaTitle] = "Empty area";
    s[kLangEmptyAreaYesNo] = "YN";
    s[kLangPersonalTitle] = "Scanning for personal mail";
    s[kLangPersonalProgress] = "Areas done: %i%%";
    s[kLangPersonalFound] = "Found: %i";
    s[kLangPersonalNone] = "No personal mail found";
    s[kLangPersonalResult] = "Personal mail";
    s[kLangPersonalCount] = "Personal messages: %i";
    s[kLangPersonalUnread] = "Unread: %i";
    s[kLangChoiceReadAll] = "Read all";
    s[kLangChoiceReadUnread] = "Read unread";
    s[kLangChoiceNothing] = "Back";
    s[kLangReplyMarkTitle] = "Gathering reply marks";
    s[kLangReplyMarkProgress] = "Areas done: %i%%";
    s[kLangReplyMarkFound] = "Marked: %i";
    s[kLangReplyMarkNone] = "No reply marks";
    s[kLangPickCaptionLeft] = " Area Type   Description";
    s[kLangPickCaptionTag] = "Area tag";
    s[kLangCrosspostCaption] = "Space tags an area";
    // The counts' captions end at column 76 on an 80-column screen.
    s[kLangReadingCaption] = std::string(" Area Description") + std::string(37, ' ') + "Msgs  Pers  Unread";
    s[kLangNoAreasToShow] = "No areas to show";
    return s;
}

// Rows first..last (1-based) of a screen text dump.
inline std::string shotRows(const std::string& shot, int first, int last) {
    std::string out;
    size_t pos = 0;
    for (int row = 1; row <= last && pos < shot.size(); ++row) {
        size_t end = shot.find('\n', pos);
        if (end == std::string::npos) end = shot.size() - 1;
        if (row >= first) out += shot.substr(pos, end - pos + 1);
        pos = end + 1;
    }
    return out;
}

// What a recorded run of the reader saw.
struct ReaderCall {
    int kind = 0;
    std::vector<GatheredMessage> entries;
    std::string index_bytes;  // the personal index file while it was read
};

class AreaListFixture : public testing::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        saved_config_ = frame::config();
        setFieldText(frame::config().work_dir, work().string());
        fs::create_directories(work());
        fs::create_directories(dir.path() / "data");
        ui::setLanguageStrings(areaListStrings());
        frame::resetPreferenceState();
        frame::setPreferenceDataDirectory((dir.path() / "data").string());
        setReadFlags(frame::RF_STRIP_RE);
        resetReaderHooks();
        readerHooks().new_message_in_area = [this](int area) { new_messages.push_back(area); };
        setAreaReader([this](int kind, GatheredList* list) {
            ReaderCall call;
            call.kind = kind;
            if (list) {
                const int n = list->count();
                for (int k = 1; k <= n; ++k) {
                    GatheredMessage m;
                    EXPECT_TRUE(list->entry(k, m)) << "entry " << k;
                    call.entries.push_back(m);
                }
                if (fs::exists(personalIndexPath())) call.index_bytes = testing::readFile(personalIndexPath());
            }
            calls.push_back(call);
            if (on_read) on_read(kind);
        });
        setReplyPacketSettledCheck(nullptr);
        setPersonalScanDone(false);
        setCurrentWriteArea(0);
    }
    void TearDown() override {
        crosspostTags().close();
        msgbase::closePacket();
        setAreaReader(nullptr);
        resetReaderHooks();
        setReplyPacketSettledCheck(nullptr);
        setHippoWithoutAreaInfoQuery(nullptr);
        frame::resetPreferenceState();
        frame::config() = saved_config_;
        ui::setLanguageStrings({});
    }

    fs::path work() const { return dir.path() / "work"; }

    // Makes the read flags of every area `flags` (through DEFAULT.INI).
    void setReadFlags(uint16_t flags) {
        frame::PreferenceRecord& r = frame::effectivePreferences();
        frame::setBuiltinPreferences(r);
        r.read_flags = flags;
        frame::savePreferenceLevel(frame::PREF_LEVEL_DEFAULT);
        frame::selectPreferences();
    }

    msgbase::MailPacket& open() {
        const std::string base = b.write(dir.path() / "packet");
        EXPECT_EQ(msgbase::openPacket(base, msgbase::FAMILY_BLUEWAVE), msgbase::OPEN_OK);
        return *msgbase::openedPacket();
    }

    // Status word of message n of an area, changed by set and clear.
    void changeStatus(int area, int n, uint16_t set, uint16_t clear = 0) {
        msgbase::MailPacket& p = *msgbase::openedPacket();
        const msgbase::AreaRecord rec = p.areaRecord(area);
        ASSERT_TRUE(p.selectArea(rec));
        const uint16_t word = p.readStatus(n);
        ASSERT_TRUE(p.writeStatus(n, uint16_t((word | set) & ~clear)));
    }
    uint16_t status(int area, int n) {
        msgbase::MailPacket& p = *msgbase::openedPacket();
        const msgbase::AreaRecord rec = p.areaRecord(area);
        if (!p.selectArea(rec)) return 0;
        return p.readStatus(n);
    }
    // Every message of an area marked read.
    void readAll(int area, int count) {
        for (int n = 1; n <= count; ++n) changeStatus(area, n, msgbase::ST_READ);
    }

    testing::MessageBaseState state;
    testing::TempDir dir;
    testing::BlueWaveBuilder b{"TESTBBS"};
    std::vector<ReaderCall> calls;
    std::vector<int> new_messages;
    std::function<void(int kind)> on_read;

private:
    frame::ConfigRecord saved_config_{};
};

}  // namespace quillon::reader::testing_support
