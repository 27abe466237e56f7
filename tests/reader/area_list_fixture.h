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
    s[21] = "Message areas";
    s[82] = "No messages here. Write one? (Y/N)";
    s[83] = "Empty area";
    s[84] = "YN";
    s[85] = "Scanning for personal mail";
    s[86] = "Areas done: %i%%";
    s[87] = "Found: %i";
    s[88] = "No personal mail found";
    s[89] = "Personal mail";
    s[90] = "Personal messages: %i";
    s[91] = "Unread: %i";
    s[92] = "Read all";
    s[93] = "Read unread";
    s[94] = "Back";
    s[95] = "Gathering reply marks";
    s[96] = "Areas done: %i%%";
    s[97] = "Marked: %i";
    s[98] = "No reply marks";
    s[99] = " Area Type   Description";
    s[100] = "Area tag";
    s[22] = "Space tags an area";
    // The counts' captions end at column 76 on an 80-column screen.
    s[62] = std::string(" Area Description") + std::string(37, ' ') + "Msgs  Pers  Unread";
    s[157] = "No areas to show";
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
