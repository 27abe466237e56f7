/*
 * Covers the choice of a mail packet: building the list from host information files, marking
 * entries by the files that belong to them, the list window with its delete box, and handing the
 * chosen identifier on. Most tests lay out the same set of files with standardHosts, queue keys,
 * run the window and compare the pictures taken at Alt-J with the expected screen. Deletions are
 * checked on the disk as well as in the rebuilt list.
 */
#include "packets/select_mail_packet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "msgbase/bluewave_records.h"
#include "packets/packet_list.h"
#include "packets/open_request.h"
#include "platform/fixed_text.h"
#include "support/packet_list_fixture.h"
#include "support/screen_fixture.h"
#include "support/test_paths.h"
#include "ui/screen.h"

namespace quillon::packets {
namespace {

namespace fs = std::filesystem;
using quillon::testing::dumpLines;
using quillon::testing::lineWith;
using quillon::testing::PacketListHome;
using quillon::testing::screenAttributes;
using quillon::testing::screenRows;
using quillon::testing::screenText;
using quillon::testing::writeFile;
namespace scan = ui::scan;

// A host information file: the Blue Wave area file header with a family
// marker in its first byte and a system name.
std::string hostInfo(uint8_t first_byte, const std::string& system, size_t extra = 0) {
    // The marker goes in through version because that is the header's first byte. The extra zero
    // bytes make a file longer than the header, which must still be accepted.
    msgbase::AreaFileHeader h{};
    h.version = first_byte;
    setFieldText(h.system_name, system);
    return std::string(reinterpret_cast<const char*>(&h), sizeof h) + std::string(extra, '\0');
}

// The line character takes several bytes in UTF-8, so the string is appended piece by piece; the
// count constructor of std::string repeats single bytes only.
std::string dashes(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "\u2500";
    return s;
}

class PacketSelectTest : public quillon::testing::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ui::screen().idle_enabled = false;
        quillon::testing::loadPacketListLanguage();
        ui::setShellHandler([this] { shots.push_back(screenText()); });
    }
    void standardHosts() {
        // These four make entries. Between them they cover a file longer than its header, a
        // lower-case file name and an over-long system name, each with a different first byte.
        writeFile(home.data / "MYBBS.INF", hostInfo(3, "My Favourite BBS", 80));
        writeFile(home.data / "qwkbbs.inf", hostInfo(0, "A QWK board with a very long system name indeed"));
        writeFile(home.data / "AB.INF", hostInfo(253, "Omen Board"));
        writeFile(home.data / "HIPPO.INF", hostInfo(254, "Hippo Land"));
        // These three must stay out of the list: a file of 1229 bytes, PACKETS.INF in spite of its
        // good header, and a name of eleven characters where an identifier has at most eight.
        writeFile(home.data / "SHORT.INF", std::string(1229, 'x'));
        writeFile(home.data / "PACKETS.INF", hostInfo(3, "not a packet"));
        writeFile(home.data / "TOOLONGNAME.INF", hostInfo(3, "not an identifier"));
        // The remaining files decide the markers. MYBBS.INI marks MYBBS in setup mode; QWKBBS.REP
        // and RETURNAB.ZIP mark their hosts in reply mode. MYBBS.REP marks nothing, because a host
        // with first byte 3 has its replies in MYBBS.NEW.
        writeFile(home.data / "MYBBS.INI", "setup");
        writeFile(home.replies / "QWKBBS.REP", "reply");
        writeFile(home.replies / "RETURNAB.ZIP", "reply");
        writeFile(home.replies / "MYBBS.REP", "not the Blue Wave reply packet");
    }
    PacketListHome home;
    std::vector<std::string> shots;
};

TEST_F(PacketSelectTest, EntriesComeFromTheHostInformationFiles) {
    standardHosts();
    struct Case {
        int mode;
        std::vector<std::string> marked;
    };
    const Case cases[] = {
        {kSelectModeReplyPacket, {"AB", "QWKBBS"}},
        {kSelectModeSetupFile, {"MYBBS"}},
    };
    // The mode changes the markers only; both modes must list the same four hosts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const auto list = buildSelectList(home.data.string(), home.replies.string(), c.mode);
        std::vector<std::string> names, marked;
        for (const auto& e : list) {
            names.push_back(e.name);
            if (e.marker) marked.push_back(e.name);
        }
        // Names are in upper case and sorted, although one file on disk is called qwkbbs.inf.
        EXPECT_EQ(names, (std::vector<std::string>{"AB", "HIPPO", "MYBBS", "QWKBBS"}));
        EXPECT_EQ(marked, c.marked);
        ASSERT_EQ(list.size(), 4u);
        EXPECT_EQ(list[0].first_byte, 253);
        // The system name is cut to 30 characters, the width left for it in the window.
        EXPECT_EQ(list[3].system_name, "A QWK board with a very long s");
    }
}

TEST_F(PacketSelectTest, ReplyPacketNamesFollowTheFamily) {
    struct Case {
        uint8_t first_byte;
        const char* expected;
    };
    // The first byte alone picks the pattern. For 253 the extension is left open, so RETURNX.*
    // covers a file such as RETURNX.ZIP; 1 and 3 share the .NEW name.
    const Case cases[] = {{0, "X.REP"}, {253, "RETURNX.*"}, {254, "X.HRA"}, {1, "X.NEW"}, {3, "X.NEW"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.first_byte});
        SelectEntry e;
        e.name = "X";
        e.first_byte = c.first_byte;
        EXPECT_EQ(replyPacketNameOf(e), c.expected);
    }
}

TEST_F(PacketSelectTest, TheListWindowAndChoosing) {
    standardHosts();
    // The bar starts on AB and three Downs reach QWKBBS, the last of four entries. The fourth Down
    // must leave it there, and Enter then chooses that entry.
    con().extended(scan::kAltJ).extended(scan::kDown).extended(scan::kDown).extended(scan::kDown)
        .extended(scan::kDown).extended(scan::kAltJ).type("\r");
    std::vector<std::string> bars;
    // Replaces the fixture's handler in order to record colours along with the text. Rows 6 and 9
    // hold the first and the last entry; column 37 is the marker and column 38 the first letter of
    // the name.
    ui::setShellHandler([&] {
        shots.push_back(screenText());
        bars.push_back(screenAttributes(6, 37, 38) + screenAttributes(9, 37, 38));
    });
    const auto chosen = selectMailPacket(kSelectModeReplyPacket);
    ASSERT_EQ(shots.size(), 2u);
    // Twenty-five empty rows: the window has been taken off the screen by the time the call
    // returns.
    EXPECT_EQ(screenRows(1, 25), std::string(25, '\n'));
    // The inside of the frame is 40 columns: here 10 lines, the title with its blanks in 20, and
    // 10 lines. An entry fills the same width with 1 for the marker, 9 for the padded name and 30
    // for the system name.
    const std::string expected_top =
        "                                   \u250C\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500"
        " Select mail packet \u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2510";
    EXPECT_EQ(dumpLines(shots[0], 5, 15), expected_top + "\n"
                    "                                   \u2502*AB       Omen Board                    \u2502\n"
                    "                                   \u2502 HIPPO    Hippo Land                    \u2502\n"
                    "                                   \u2502 MYBBS    My Favourite BBS              \u2502\n"
                    "                                   \u2502*QWKBBS   A QWK board with a very long s\u2502\n"
                    "                                   \u2502                                        \u2502\n"
                    "                                   \u2502                                        \u2502\n"
                    "                                   \u2502                                        \u2502\n"
                    "                                   \u2502                                        \u2502\n"
                    "                                   \u2514" + dashes(40) + "\u2518\n"
                    "\n");
    // Slots: 14 bar, 13 marker, 12 entries.
    EXPECT_EQ(bars[0], "0E0E" "0D0C");
    EXPECT_EQ(bars[1], "0D0C" "0E0E");  // Down stops at the last entry
    EXPECT_EQ(chosen, "QWKBBS");
}

TEST_F(PacketSelectTest, EscapeSelectsNothing) {
    standardHosts();
    con().type("\x1b");
    EXPECT_FALSE(selectMailPacket(kSelectModeSetupFile));
}

TEST_F(PacketSelectTest, NoPacketsIsANotice) {
    quillon::testing::RecordingConsole& rec = quillon::testing::resetRecordingScreen();
    // The screen was reset after SetUp, so this setting has to be made again.
    ui::screen().idle_enabled = false;
    // PACKETS.INF never makes an entry, so a directory holding just this file gives an empty list.
    writeFile(home.data / "PACKETS.INF", hostInfo(3, "not a packet"));
    rec.pause(3000);
    EXPECT_FALSE(selectMailPacket(kSelectModeReplyPacket));
    bool seen = false;
    // The notice may be gone again when the call returns, so every recorded screen is searched and
    // not just the last one.
    for (const auto& s : rec.shots) seen |= s.find("No mail packets found") != std::string::npos;
    EXPECT_TRUE(seen);
    // The notice must not merely flash up: the console's clock has to have reached at least two
    // seconds.
    EXPECT_GE(rec.monotonicMs(), 2000);
}

// Three Downs go to QWKBBS and Delete opens the box, which the first picture shows unchecked. The
// letters and extended codes then check what can be checked; no plain r is typed, yet the reply
// packet gets its mark, so extended codes work as hot keys too. After the second picture Enter
// deletes, the third shows the rebuilt list, and Esc leaves without a choice.
TEST_F(PacketSelectTest, DeleteWhatRemovesTheCheckedFiles) {
    standardHosts();
    // QWKBBS: host information and reply packet exist, setup information
    // does not (its box cannot be checked).
    con().extended(scan::kDown).extended(scan::kDown).extended(scan::kDown).extended(scan::kDelete).extended(scan::kAltJ).type("h").extended(0x1F)
        .type("s").extended(0x13).extended(scan::kAltJ).type("\r").extended(scan::kAltJ).type("\x1b");
    const auto chosen = selectMailPacket(kSelectModeReplyPacket);
    EXPECT_FALSE(chosen);
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_NE(shots[0].find(" Delete what? "), std::string::npos) << shots[0];
    EXPECT_NE(lineWith(shots[0], "Host information").find("[ ] Host information  - QWKBBS.INF"),
              std::string::npos);
    EXPECT_NE(lineWith(shots[0], "Setup information").find("[ ] Setup information - QWKBBS.INI"),
              std::string::npos);
    EXPECT_NE(lineWith(shots[0], "Reply packet").find("[ ] Reply packet      - QWKBBS.REP"), std::string::npos);
    EXPECT_NE(lineWith(shots[1], "Host information").find("[\u221A] Host information"), std::string::npos);
    EXPECT_NE(lineWith(shots[1], "Setup information").find("[ ] Setup information"), std::string::npos);
    EXPECT_NE(lineWith(shots[1], "Reply packet").find("[\u221A] Reply packet"), std::string::npos);
    // The box shows QWKBBS.INF while the disk has qwkbbs.inf, so deleting must find the file
    // whatever its case.
    EXPECT_FALSE(fs::exists(home.data / "qwkbbs.inf"));
    EXPECT_FALSE(fs::exists(home.replies / "QWKBBS.REP"));
    EXPECT_TRUE(fs::exists(home.data / "MYBBS.INF"));
    // The rebuilt list no longer has QWKBBS; the bar is on its last entry.
    EXPECT_EQ(shots[2].find("QWKBBS"), std::string::npos);
    EXPECT_NE(shots[2].find("MYBBS"), std::string::npos);
}

TEST_F(PacketSelectTest, EscapeInDeleteWhatDeletesNothing) {
    standardHosts();
    // Both boxes are checked before Esc, so the marks alone must delete nothing. Enter then goes
    // to the list again and chooses AB, where the bar still is.
    con().extended(scan::kDelete).type("h").type("r").type("\x1b").type("\r");
    EXPECT_EQ(selectMailPacket(kSelectModeReplyPacket), "AB");
    EXPECT_TRUE(fs::exists(home.data / "AB.INF"));
    EXPECT_TRUE(fs::exists(home.replies / "RETURNAB.ZIP"));
}

TEST_F(PacketSelectTest, PacketInformationHandsTheChoiceToReplyOnlyMode) {
    standardHosts();
    std::string got;
    setReplyOnlyHandler([&](const std::string& id) { got = id; });
    // Two Downs from AB pass HIPPO and reach MYBBS.
    con().extended(scan::kDown).extended(scan::kDown).type("\r");
    runPacketInformation();
    EXPECT_EQ(got, "MYBBS");
    // A value no host has: if Esc called the handler after all, this text would be overwritten.
    got = "none";
    con().type("\x1b");
    runPacketInformation();
    EXPECT_EQ(got, "none");
    // The handler refers to the local variable got, so it has to be cleared before the test ends.
    setReplyOnlyHandler(nullptr);
}

}  // namespace
}  // namespace quillon::packets
