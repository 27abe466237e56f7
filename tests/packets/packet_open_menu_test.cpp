// The packet menu and information window of an open packet, the whole
// visit from the packet list's handler, and reply-only mode on a known
// Blue Wave packet.

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "app/wiring.h"
#include "frame/config_record.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "packets/packet_menu.h"
#include "packets/packet_open.h"
#include "packets/packets_inf.h"
#include "packets/reply_only.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"
#include "reader/new_message_area.h"
#include "reader/reader_hooks.h"
#include "support/packet_life.h"
#include "support/tmux_session.h"
#include "support/screen_fixture.h"
#include "ui/colour_slots.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::packets {
namespace {

namespace fs = std::filesystem;
using testing::dumpLines;
using testing::PacketHome;
using testing::readFile;
using testing::samplePacket;
using testing::writeFile;

class PacketMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        rec_ = &testing::resetRecordingScreen();
        home.zipPacket(samplePacket(), "MYBBS.SU1");
        sel.browse_dir = home.packets().string() + "/";
        sel.file_name = "MYBBS.SU1";
    }
    testing::RecordingConsole& con() { return *rec_; }
    // The first screen shown while waiting that holds text.
    std::string shotWith(const std::string& text) {
        for (const auto& s : rec_->shots)
            if (s.find(text) != std::string::npos) return s;
        return "";
    }
    bool shown(const std::string& text) {
        for (const auto& s : rec_->shots)
            if (s.find(text) != std::string::npos) return true;
        return false;
    }

    PacketHome home;
    PacketSelection sel;
    testing::RecordingConsole* rec_ = nullptr;
};

// 5 Jan 2024 12:34 local time.
int64_t fixedTime() {
    std::tm tm{};
    tm.tm_year = 124;
    tm.tm_mon = 0;
    tm.tm_mday = 5;
    tm.tm_hour = 12;
    tm.tm_min = 34;
    tm.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&tm));
}

// The text with every occurrence of what replaced by with.
std::string replaced(std::string text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

TEST_F(PacketMenuTest, InformationWindowMenuAndBoardRows) {
    platform::setFileTime((home.packets() / "MYBBS.SU1").string(), fixedTime());
    ASSERT_TRUE(beginPacket(sel));
    con().type("l\r");  // close item, Enter in the close dialog
    runPacketMenu();
    ASSERT_GE(con().shots.size(), 2u);
    const std::string size = std::to_string(openPacketState().packet_size);
    ASSERT_EQ(size.size(), 3u);
    const std::string menu_shot = replaced(shotWith("Packet menu"), size, "###");
    EXPECT_EQ(dumpLines(menu_shot, 4, 12), R"(   ┌────── Packet information ─────┐   ┌───────── Packet menu ─────────┐
   │ Format      Blue Wave         │   │ Read messages                 │
   │ Date        05 Jan 24  12:34  │   │ Outbound mail                 │
   │ Size        ###               │   │ New message                   │
   │ Messages    3                 │   │ Bulletins                     │
   │ Personal    1                 │   │ New files                     │
   │ Replies     0                 │   │ Offline config                │
   │ User        John Doe          │   │ Close packet                  │
   └───────────────────────────────┘   └───────────────────────────────┘
)");
    EXPECT_EQ(dumpLines(menu_shot, 24, 25), " BBS   : Test Board\n Sysop : Sam Sysop\n");
    closeOpenedPacket();
}


TEST_F(PacketMenuTest, ItemsRunTheirHooksAndEscapeOpensTheCloseDialog) {
    ASSERT_TRUE(beginPacket(sel));
    std::vector<std::string> ran;
    PacketMenuHooks& h = packetMenuHooks();
    h.reading_area_list = [&] { ran.push_back("read"); };
    h.outbound_mail = [&] { ran.push_back("outbound"); };
    h.new_message_in_chosen_area = [&] { ran.push_back("new"); };
    h.bulletin_list = [&] { ran.push_back("bulletins"); };
    h.new_files = [&] { ran.push_back("files"); };
    h.offline_configuration = [&] { ran.push_back("offline"); };
    con().type("r").type("B").type("f").type("c");
    con().extended(0x48).extended(0x48).type("\r");  // up twice from "Offline config": "Bulletins"
    con().extended(0x50).extended(0x50).extended(0x50).extended(0x50).type("\r");  // wraps to "Read messages"
    con().type("o").type("n");
    con().type("\x1b").type("\x1b");  // Esc: the close dialog; Esc there: back to the menu
    con().type("\x1b").type("\r");
    runPacketMenu();
    EXPECT_EQ(ran, (std::vector<std::string>{"read", "bulletins", "files", "offline", "bulletins", "read",
                                             "outbound", "new"}));
    EXPECT_EQ(con().keysLeft(), 0u);
    closeOpenedPacket();
}

TEST_F(PacketMenuTest, ReplyCountRowWaitsForTheOldReplyPacket) {
    writeFile(home.replies() / "MYBBS.NEW", "old");
    con().type("n");  // not now
    ASSERT_TRUE(beginPacket(sel));
    packetMenuHooks().outbound_mail = [] { EXPECT_TRUE(ensureReplyPacketSettled()); };
    con().type("o").type("d");  // outbound mail asks; "delete it"
    con().type("l\r");
    runPacketMenu();
    std::string before = shotWith("Packet menu");
    EXPECT_NE(dumpLines(before, 10, 10).find("Replies     not settled"), std::string::npos) << before;
    // Drawn again after the item: the flag is set now.
    std::string after;
    for (const auto& shot : con().shots)
        if (shot.find("Packet menu") != std::string::npos) after = shot;
    EXPECT_NE(dumpLines(after, 10, 10).find("Replies     0 "), std::string::npos) << after;
    EXPECT_FALSE(fs::exists(home.replies() / "MYBBS.NEW"));
    closeOpenedPacket();
}

TEST_F(PacketMenuTest, TheWholeVisitFromThePacketListHandler) {
    writeFile(home.data() / "PACKETS.INF", "");
    app::wireProgram();
    packetSelection() = sel;
    resetPacketMenuHooks();  // the screens behind the items are not under test here
    con().type("l").type("e").type("\r");  // close dialog, delete box, Enter
    openSelectedPacket();
    EXPECT_FALSE(openPacketState().is_open);
    EXPECT_FALSE(fs::exists(home.packets() / "MYBBS.SU1"));
    // The screen is back as it was.
    EXPECT_EQ(testing::screenRows(2, 25), std::string(24, '\n'));
    setOpenPacketHandler(nullptr);
    setReplyOnlyHandler(nullptr);
    resetPacketMenuHooks();
    reader::resetReaderHooks();
}

TEST_F(PacketMenuTest, TheWiringPutsTheReadingScreensBehindTheItems) {
    app::wireProgram();
    writeFile(home.replies() / "MYBBS.NEW", "old");
    con().type("n");  // not now
    ASSERT_TRUE(beginPacket(sel));
    // The reading screens ask the opening whether replies may change.
    con().type("\x1b");
    EXPECT_FALSE(reader::replyPacketSettled());
    // Item 4: the bulletin list says there are none and goes back.
    rec_->shots.clear();
    con().type("b").pause(3000).type("l\r");
    runPacketMenu();
    EXPECT_EQ(con().keysLeft(), 0u);
    closeOpenedPacket();
    setOpenPacketHandler(nullptr);
    setReplyOnlyHandler(nullptr);
    resetPacketMenuHooks();
    reader::resetReaderHooks();
}

class ReplyOnlyTest : public PacketMenuTest {
protected:
    void SetUp() override {
        PacketMenuTest::SetUp();
        // A first visit leaves the host information file.
        ASSERT_TRUE(beginPacket(sel));
        closeOpenedPacket();
        ASSERT_TRUE(fs::exists(home.data() / "MYBBS.INF"));
        rec_->shots.clear();
    }
};

TEST_F(ReplyOnlyTest, ShowsFamilyRepliesAndUserAndLeaves) {
    con().type("l");
    runReplyOnly("MYBBS");
    const std::string shot = shotWith("Reply only");
    ASSERT_FALSE(shot.empty());
    EXPECT_EQ(dumpLines(shot, 4, 10), R"(▒▒▒┌────── Packet information ─────┐▒▒▒┌────────── Reply only ─────────┐▒▒▒▒▒▒▒▒
▒▒▒│ Format      Blue Wave         │▒▒▒│ Outbound mail                 │▒▒▒▒▒▒▒▒
▒▒▒│ Replies     0                 │▒▒▒│ New message                   │▒▒▒▒▒▒▒▒
▒▒▒│ User        John Doe          │▒▒▒│ Offline config                │▒▒▒▒▒▒▒▒
▒▒▒└───────────────────────────────┘▒▒▒│ File requests                 │▒▒▒▒▒▒▒▒
▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒│ Leave                         │▒▒▒▒▒▒▒▒
▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒└───────────────────────────────┘▒▒▒▒▒▒▒▒
)");
    EXPECT_EQ(dumpLines(shot, 24, 25), " BBS   : Test Board\n Sysop : Sam Sysop\n");
    EXPECT_FALSE(openPacketState().is_open);
    EXPECT_FALSE(msgbase::theOpenPacket().informationOnly());
    EXPECT_EQ(msgbase::openedPacket(), nullptr);
    // Nothing to send: no reply packet.
    EXPECT_FALSE(fs::exists(home.replies() / "MYBBS.NEW"));
}

// Reply-only mode opens the packet too: the window title names its board.
TEST_F(ReplyOnlyTest, SetsTheWindowTitle) {
    con().setWindowTitle("Quillon/DOS");
    con().type("l");
    runReplyOnly("MYBBS");
    EXPECT_EQ(con().windowTitle(), "Quillon/D - Test Board");
}

// The main menu is taller than the reply-only information window: the
// screen is the desktop again, with nothing of the menu left.
TEST_F(ReplyOnlyTest, TheMainMenuDoesNotShowBelowTheInformationWindow) {
    ui::fillRectWith(1, 2, 80, 25, 0xB1, ui::colour(kSlotDesktopPattern));
    ui::drawWindow(7, 4, 28, 9, ui::colour(kSlotMainWindow), ui::colour(kSlotMainTitle), "Main menu");
    ui::putString(9, 8, "Quit Quillon", ui::colour(kSlotMainText));
    con().type("l");
    runReplyOnly("MYBBS");
    const std::string shot = shotWith("Reply only");
    ASSERT_FALSE(shot.empty());
    EXPECT_EQ(dumpLines(shot, 9, 13), R"(▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒│ Leave                         │▒▒▒▒▒▒▒▒
▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒└───────────────────────────────┘▒▒▒▒▒▒▒▒
▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒
▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒
▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒
)");
    EXPECT_EQ(shot.find("Quit Quillon"), std::string::npos);
    EXPECT_EQ(shot.find("Main menu"), std::string::npos);
}

TEST_F(ReplyOnlyTest, ItemsAndTheReplyPacketBuiltOnLeaving) {
    std::vector<std::string> ran;
    PacketMenuHooks& h = packetMenuHooks();
    h.outbound_mail = [&] { ran.push_back("outbound"); };
    h.new_message_in_chosen_area = [&] { ran.push_back("new"); };
    h.offline_configuration = [&] { ran.push_back("offline"); };
    h.file_requests = [&] {
        ran.push_back("requests");
        EXPECT_TRUE(msgbase::theOpenPacket().informationOnly());
        EXPECT_TRUE(ensureReplyPacketSettled());
        writeFile(home.replyWork() / "MYBBS.REQ", "FILES.ZIP\r\n");
    };
    con().type("o").type("n").type("c").type("f").type("\x1b");
    runReplyOnly("MYBBS");
    EXPECT_EQ(ran, (std::vector<std::string>{"outbound", "new", "offline", "requests"}));
    ASSERT_TRUE(fs::exists(home.replies() / "MYBBS.NEW"));
    EXPECT_EQ(readFile(home.replies() / "MYBBS.NEW").substr(0, 2), "PK");
    EXPECT_TRUE(fs::is_empty(home.replyWork()));
}

// Item 4 with the program's wiring: the request form, whose ".REQ" goes
// into the reply packet built on leaving.
TEST_F(ReplyOnlyTest, TheWiredRequestFormsRequestsTravelInTheReplyPacket) {
    app::wireProgram();
    con().type("f").type("wanted.zip").extended(0x44).type("l");
    runReplyOnly("MYBBS");
    ASSERT_TRUE(fs::exists(home.replies() / "MYBBS.NEW"));
    const testing::TempDir unzipped;
    ASSERT_EQ(testing::commandOutput("unzip -q -d " + testing::shellWord(unzipped.path().string()) + " " +
                                     testing::shellWord((home.replies() / "MYBBS.NEW").string()) + " && echo ok"),
              "ok\n");
    EXPECT_EQ(readFile(unzipped / "MYBBS.REQ"), std::string("WANTED.ZIP\0\0\0", 13));
    EXPECT_EQ(con().keysLeft(), 0u);
    setOpenPacketHandler(nullptr);
    setReplyOnlyHandler(nullptr);
    resetPacketMenuHooks();
    reader::resetReaderHooks();
}

TEST_F(ReplyOnlyTest, OldReplyPacketIsOfferedWithItsThirdChoice) {
    writeFile(home.replies() / "MYBBS.NEW", "old");
    packetMenuHooks().outbound_mail = [] { EXPECT_FALSE(ensureReplyPacketSettled()); };
    con().type("n");             // not now
    con().type("o").type("\x1b");  // outbound mail: asked again, Esc
    con().type("l");
    runReplyOnly("MYBBS");
    EXPECT_TRUE(shown("Not now"));
    EXPECT_EQ(readFile(home.replies() / "MYBBS.NEW"), "old");
    EXPECT_EQ(con().keysLeft(), 0u);
}

TEST_F(ReplyOnlyTest, UnknownOrUnusableHostFilesLeaveAtOnce) {
    struct Case {
        const char* name;
        std::string bytes;
        bool box;
    };
    const Case cases[] = {
        {"NOFILE", "", false},
        {"SHORT", std::string(40, 'x'), false},
        {"BROKEN", std::string(100, '\x03'), true},  // Blue Wave by its first byte, but no area file header
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.bytes.empty()) writeFile(home.data() / (std::string(c.name) + ".INF"), c.bytes);
        rec_->shots.clear();
        if (c.box) con().type("x");
        runReplyOnly(c.name);
        EXPECT_EQ(shown("Could not do .. something .. out of memory?"), c.box);
        EXPECT_FALSE(openPacketState().is_open);
        EXPECT_FALSE(msgbase::theOpenPacket().informationOnly());
        EXPECT_EQ(con().keysLeft(), 0u);
    }
    // A name that is not a plain file name is never looked up.
    runReplyOnly("../DATA/MYBBS");
    EXPECT_FALSE(openPacketState().is_open);
}

TEST_F(ReplyOnlyTest, AFamilyNotBuiltYetSaysSo) {
    struct Case {
        uint8_t first_byte;
        const char* text;
    };
    for (const Case& c : {Case{0, "QWK packets are not supported yet"}, Case{253, "OMEN packets are not supported yet"},
                          Case{254, "Hippo packets are not supported yet"}}) {
        SCOPED_TRACE(c.text);
        std::string host(1230, '\0');
        host[0] = static_cast<char>(c.first_byte);
        // An OMEN host file is named by its board id.
        const std::string name = c.first_byte == 253 ? "OT" : "OTHER";
        writeFile(home.data() / (name + ".INF"), host);
        rec_->shots.clear();
        con().type("x");
        runReplyOnly(name);
        EXPECT_TRUE(shown(c.text));
        EXPECT_FALSE(shown("Could not do .. something .. out of memory?"));
        EXPECT_FALSE(openPacketState().is_open);
        EXPECT_EQ(msgbase::theOpenPacket().family(), 0);
        EXPECT_EQ(con().keysLeft(), 0u);
    }
    EXPECT_FALSE(openPacketState().is_open);
}

// The name of an OMEN host file goes into every OMEN file name: one that is
// no board id opens nothing.
TEST_F(ReplyOnlyTest, AnOmenHostFileNotNamedByABoardIdIsNotOpened) {
    std::string host(1230, '\0');
    host[0] = static_cast<char>(253);
    writeFile(home.data() / "OTHER.INF", host);
    rec_->shots.clear();
    runReplyOnly("OTHER");
    EXPECT_FALSE(shown("OMEN packets are not supported yet"));
    EXPECT_FALSE(openPacketState().is_open);
    EXPECT_EQ(msgbase::theOpenPacket().family(), 0);
}

}  // namespace
}  // namespace quillon::packets
