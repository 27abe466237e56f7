// The shipped wiring: every hook slot of every table is filled, except the
// slots listed below as not built yet. Each issue that builds one takes it
// off the list; the last one empties it.

#include "app/wiring.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "compose/composer.h"
#include "frame/main_menu.h"
#include "frame/reader_commands.h"
#include "frame/setup_screens.h"
#include "msgbase/open_packet.h"
#include "packets/archiver_host.h"
#include "packets/open_request.h"
#include "packets/packet_menu.h"
#include "packets/packet_open.h"
#include "reader/new_message_area.h"
#include "reader/offline_config.h"
#include "reader/reader_hooks.h"
#include "reader/reader_screen.h"
#include "support/bluewave_builder.h"
#include "support/reader_fixture.h"
#include "support/screen_fixture.h"
#include "ui/hooks.h"
#include "ui/language_strings.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::app {
namespace {

// Not built yet: nothing, every slot is filled.
const std::set<std::string> kNotBuiltYet = {
};

void addTable(std::vector<ui::HookSlot>& all, const std::string& table, const ui::HookSlots& slots) {
    for (const ui::HookSlot& s : slots) all.push_back({table + "." + s.name, s.filled});
}

// Every slot of every table the wiring fills, by "table.slot".
std::vector<ui::HookSlot> allSlots() {
    std::vector<ui::HookSlot> all;
    addTable(all, "reader", reader::readerHooks().slots());
    addTable(all, "packet_menu", packets::packetMenuHooks().slots());
    addTable(all, "main_menu", frame::mainMenuActions().slots());
    addTable(all, "setup", frame::setupHooks().slots());
    addTable(all, "packet_list", packets::packetListHandlers().slots());
    addTable(all, "opening", packets::openingSeamSlots());
    addTable(all, "composer", compose::composerSeams().slots());
    const msgbase::OpenPacket& packet = msgbase::theOpenPacket();
    const std::pair<const char*, uint8_t> families[] = {{"bluewave", msgbase::FAMILY_BLUEWAVE},
                                                        {"hippo", msgbase::FAMILY_HIPPO},
                                                        {"omen", msgbase::FAMILY_OMEN},
                                                        {"qwk", msgbase::FAMILY_QWK}};
    for (const auto& [name, family] : families)
        all.push_back({std::string("family.") + name, packet.factory(family) != nullptr});
    all.push_back({"packet.text_formatter", packet.textFormatter() != nullptr});
    return all;
}

// What is wrong with the wiring now: an empty slot that is not listed as
// not built yet, a listed slot that is filled after all, a listed name that
// is no slot.
std::vector<std::string> wiringFaults(const std::set<std::string>& not_built = kNotBuiltYet) {
    std::vector<std::string> faults;
    std::set<std::string> names;
    for (const ui::HookSlot& s : allSlots()) {
        names.insert(s.name);
        const bool listed = not_built.count(s.name) != 0;
        if (!s.filled && !listed) faults.push_back(s.name + " is empty");
        if (s.filled && listed) faults.push_back(s.name + " is filled: take it off the not-built list");
    }
    for (const std::string& name : not_built)
        if (names.count(name) == 0) faults.push_back(name + " is no slot");
    return faults;
}

// Every table back to empty, as before the wiring.
void unwire() {
    reader::resetReaderHooks();
    packets::resetPacketMenuHooks();
    frame::mainMenuActions() = frame::MainMenuActions{};
    frame::setupHooks() = frame::SetupHooks{};
    packets::packetListHandlers() = packets::PacketListHandlers{};
    packets::setOpeningSeams(nullptr, nullptr);
    compose::resetComposerSeams();
    msgbase::theOpenPacket().setTextFormatter(nullptr);
    reader::setOmenFilterMenu(nullptr);
}

class Wiring : public ::testing::Test {
protected:
    void SetUp() override { wireProgram(); }
    void TearDown() override { unwire(); }
};

TEST_F(Wiring, EverySlotIsFilledOrListedAsNotBuiltYet) {
    EXPECT_EQ(wiringFaults(), std::vector<std::string>{});
    // The tables are really listed: there is something to check.
    EXPECT_GE(allSlots().size(), 30u);
}

TEST(WiringStart, EveryHookTableStartsEmpty) {
    unwire();
    for (const ui::HookSlot& s : allSlots()) {
        if (s.name.rfind("family.", 0) == 0) continue;  // the message base's own family is built in
        EXPECT_FALSE(s.filled) << s.name;
    }
}

TEST_F(Wiring, AnEmptiedSlotIsReported) {
    struct Case {
        const char* slot;
        void (*empty)();
    };
    const Case cases[] = {
        {"reader.view_ansi_file", [] { reader::readerHooks().view_ansi_file = nullptr; }},
        {"reader.reply_packet_settled", [] { reader::readerHooks().reply_packet_settled = nullptr; }},
        {"packet_menu.bulletin_list", [] { packets::packetMenuHooks().bulletin_list = nullptr; }},
        {"main_menu.packet_list", [] { frame::mainMenuActions().packet_list = nullptr; }},
        {"packet_list.open_packet", [] { packets::packetListHandlers().open_packet = nullptr; }},
        {"opening.runner", [] { packets::setOpeningSeams(nullptr, &packets::archiverUi()); }},
        {"family.bluewave", [] { msgbase::theOpenPacket().setFactory(msgbase::FAMILY_BLUEWAVE, nullptr); }},
        {"packet.text_formatter", [] { msgbase::theOpenPacket().setTextFormatter(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        wireProgram();
        c.empty();
        EXPECT_EQ(wiringFaults(), std::vector<std::string>{std::string(c.slot) + " is empty"});
    }
    msgbase::theOpenPacket().setFactory(msgbase::FAMILY_BLUEWAVE, msgbase::makeBlueWavePacket);
}

// A slot that the wiring fills but the list still names is reported.
TEST_F(Wiring, ASlotBuiltButStillListedIsReported) {
    std::set<std::string> listed = kNotBuiltYet;
    listed.insert("reader.save_to_file");
    EXPECT_EQ(wiringFaults(listed),
              std::vector<std::string>{"reader.save_to_file is filled: take it off the not-built list"});
}

// A command whose slot is empty (not built yet) answers with the notice.
TEST(WiredReader, ACommandNotBuiltYetSaysSo) {
    testing::ReaderBench bench;
    bench.setTitleScan(false);
    bench.builder.area("1", "LOCAL", "Local chat").message("Ann", "John Doe", "hello", "quiet words\r");
    bench.open();
    reader::readerHooks().save_to_file = nullptr;
    // "u" saves the message to a file.
    std::string kbd = testing::readFile(bench.dir / "READMSG.KBD");
    kbd += std::string{'u', '\0', static_cast<char>(frame::ReaderCommand::SaveToFile)};
    testing::writeFile(bench.dir / "READMSG.KBD", kbd);
    auto owned = std::make_unique<testing::RecordingConsole>();
    testing::RecordingConsole& rec = *owned;
    platform::setConsole(std::move(owned));
    rec.type("u").type("k").type(std::string(1, testing::rk::kQuit));
    reader::readArea(1);
    bool noticed = false;
    for (const std::string& shot : rec.shots)
        if (shot.find(ui::kNotAvailableYet) != std::string::npos) noticed = true;
    EXPECT_TRUE(noticed);
    EXPECT_EQ(rec.keysLeft(), 0u);
    unwire();
}

// An OMEN packet that needs no files.
class QuietOmenPacket : public msgbase::MailPacket {
public:
    QuietOmenPacket() : MailPacket(msgbase::FAMILY_OMEN) {}
    int open(const std::string&) override { return msgbase::OPEN_OK; }
};

// The offline configuration of an OMEN packet is the filter menu.
TEST_F(Wiring, AnOmenPacketsOfflineConfigurationIsTheFilterMenu) {
    testing::MessageBaseState state;
    testing::RecordingConsole& rec = testing::resetRecordingScreen();
    ui::screen().idle_enabled = false;
    std::vector<std::string> strings(ui::kLanguageStringCount, "x");
    strings[kLangFilterTrashList] = "~Trash list of the door";
    ui::setLanguageStrings(strings);
    reader::setReplyPacketSettledCheck(nullptr);
    msgbase::OpenPacket& owner = msgbase::theOpenPacket();
    const msgbase::PacketFactory kept = owner.factory(msgbase::FAMILY_OMEN);
    owner.setFactory(msgbase::FAMILY_OMEN,
                     []() -> std::unique_ptr<msgbase::MailPacket> { return std::make_unique<QuietOmenPacket>(); });
    ASSERT_EQ(msgbase::openPacket(msgbase::OpenRequest{"", msgbase::FAMILY_OMEN, "RETURNAB", 1, false}),
              msgbase::OPEN_OK);
    rec.type("\x1b");
    packets::packetMenuHooks().offline_configuration();
    ASSERT_FALSE(rec.shots.empty());
    EXPECT_NE(rec.shots.back().find("Trash list of the door"), std::string::npos);
    msgbase::closePacket();
    owner.setFactory(msgbase::FAMILY_OMEN, kept);
    ui::setLanguageStrings({});
}

}  // namespace
}  // namespace quillon::app
