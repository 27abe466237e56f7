/*
 * Runs the packet list with a ~RESTART.QLN in its work directory and checks the question that
 * comes up before the list. The tests queue their keys before the call and then look at what two
 * handlers recorded: the open handler keeps the selection, and the shell handler, reached with
 * Alt-J, keeps the screen text. A keysLeft of zero shows that the call read the queued keys to the
 * end.
 */
#include "packets/restart_prompt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "packets/packet_list.h"
#include "packets/open_request.h"
#include "packets/packets_inf.h"
#include "platform/fixed_text.h"
#include "support/packet_list_fixture.h"
#include "support/screen_fixture.h"
#include "support/test_paths.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::packets {
namespace {

namespace fs = std::filesystem;
using quillon::testing::kListTitle;
using quillon::testing::PacketListHome;
using quillon::testing::packetRecord;
using quillon::testing::screenRows;
using quillon::testing::screenText;
using quillon::testing::writeFile;

class RestartPromptTest : public quillon::testing::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        quillon::testing::loadPacketListLanguage();
        setOpenPacketHandler([this](PacketSelection& s) {
            ++opened;
            chosen = s;
        });
        ui::setShellHandler([this] { shots.push_back(screenText()); });
        // This is the packet on disk. INTERRUP.QWK is not created here, so what a reopened
        // selection says about it has to come from the restart record.
        home.addFile(home.packets, "MYBBS.QWK", 10, 800000000);
    }
    // The open handler captures this fixture, so it must be gone before the fixture is.
    void TearDown() override { setOpenPacketHandler(nullptr); }

    void writeRestartFile(const std::string& file_name) {
        // The file is the record's raw bytes, so the memory layout of RestartRecord is also the
        // file format. The numbers come back typed: archiver_type 2 is expected as
        // ArchiverType::Arj and reply_packet_settled 1 as true.
        RestartRecord r{};
        setFieldText(r.packet_file_name, file_name);
        r.archiver_type = 2;
        r.reply_packet_settled = 1;
        r.packet_record = packetRecord(file_name, 1234, 4, "INTERRUP", 9, 2, 10, "left open");
        writeFile(home.work / "~RESTART.QLN", std::string(reinterpret_cast<const char*>(&r), sizeof r));
    }

    PacketListHome home;
    int opened = 0;
    PacketSelection chosen;
    std::vector<std::string> shots;
};

TEST_F(RestartPromptTest, YesReopensTheInterruptedPacket) {
    // Enter counts as yes, and the letter is taken in either case.
    for (const char* answer : {"\r", "y", "Y"}) {
        SCOPED_TRACE(answer);
        opened = 0;
        // Removed in each pass, so that its presence after the call shows that this very answer
        // led to writing it.
        fs::remove(home.data / "PACKETS.INF");
        writeRestartFile("INTERRUP.QWK");
        con().type(answer);
        runPacketList("");
        ASSERT_EQ(opened, 1);
        EXPECT_TRUE(chosen.restart);
        EXPECT_EQ(chosen.file_name, "INTERRUP.QWK");
        EXPECT_EQ(identifierFromFileName(chosen.file_name), "INTERRUP");
        EXPECT_EQ(chosen.browse_dir, home.packets.string() + "/");
        EXPECT_EQ(chosen.archiver_type, ArchiverType::Arj);
        EXPECT_TRUE(chosen.reply_packet_settled);
        EXPECT_EQ(fieldText(chosen.record.description), "left open");
        EXPECT_EQ(uint32_t{chosen.record.file_size}, 1234u);
        EXPECT_TRUE(fs::exists(home.data / "PACKETS.INF"));
        // Reopening does not use up the restart file; it is still there after the packet was
        // handed over.
        EXPECT_TRUE(fs::exists(home.work / "~RESTART.QLN"));
        EXPECT_EQ(con().keysLeft(), 0u);
    }
}

TEST_F(RestartPromptTest, TheBoxAsksAndOtherKeysAreIgnored) {
    writeRestartFile("MYBBS.QWK");
    // Alt-J takes a picture while the box is up. The x, Down and Esc after it must neither answer
    // nor close the box, so the final y is what opens the packet.
    con().extended(ui::scan::kAltJ).type("x").extended(ui::scan::kDown).type("\x1b").type("y");
    runPacketList("");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_NE(shots[0].find("A packet was left open."), std::string::npos) << shots[0];
    EXPECT_NE(shots[0].find("Open it again? (Y/n)"), std::string::npos) << shots[0];
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(con().keysLeft(), 0u);
}

TEST_F(RestartPromptTest, NoGoesOnWithTheListAndKeepsTheRestartFile) {
    for (const char* answer : {"n", "N"}) {
        SCOPED_TRACE(answer);
        opened = 0;
        shots.clear();
        writeRestartFile("MYBBS.QWK");
        // After the no, Alt-J and Esc go to the list itself. The one picture therefore has to show
        // the list title and no trace of the question.
        con().type(answer).extended(ui::scan::kAltJ).type("\x1b");
        runPacketList("");
        EXPECT_EQ(opened, 0);
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_NE(shots[0].find(kListTitle), std::string::npos) << shots[0];
        EXPECT_EQ(shots[0].find("Open it again?"), std::string::npos) << shots[0];
        EXPECT_TRUE(fs::exists(home.work / "~RESTART.QLN"));
    }
}

TEST_F(RestartPromptTest, NoRestartFileOrAnEmptyNameAsksNothing) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // A zeroed record has the right size but an empty packet name. The "short" case is the
    // reverse: a good name in 9 bytes, too few for a record.
    RestartRecord empty{};
    const Case cases[] = {
        {"none", ""},
        {"empty name", std::string(reinterpret_cast<const char*>(&empty), sizeof empty)},
        {"short", "MYBBS.QWK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shots.clear();
        fs::remove(home.work / "~RESTART.QLN");
        // Empty bytes mean that no file is written at all, not that an empty one is.
        if (!c.bytes.empty()) writeFile(home.work / "~RESTART.QLN", c.bytes);
        // No answer is queued, so Alt-J has to reach the list directly, and Esc then leaves it.
        con().extended(ui::scan::kAltJ).type("\x1b");
        runPacketList("");
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_NE(shots[0].find(kListTitle), std::string::npos) << shots[0];
        EXPECT_EQ(opened, 0);
    }
}

TEST_F(RestartPromptTest, AnswerLettersComeFromTheLanguageFile) {
    std::vector<std::string> strings;
    // The whole set of texts is replaced at once, so the current ones are copied first and just
    // the answer letters differ. The first letter of "JN" means yes, and a small j matches it.
    for (int k = 0; k < 275; ++k) strings.push_back(ui::lang(k));
    strings[kLangRestartYesNo] = "JN";
    ui::setLanguageStrings(strings);
    writeRestartFile("MYBBS.QWK");
    con().type("y").type("j");  // "y" is no answer now
    EXPECT_TRUE(askReopenInterrupted());
    EXPECT_EQ(con().keysLeft(), 0u);
}

}  // namespace
}  // namespace quillon::packets
