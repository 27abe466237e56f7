// PGP and file requests in the built program, in a real terminal, on the
// demo home: a reply written with clear-signing on (the real gpg, a key
// ring the test makes) is found signed in the ".NEW" and verifies; the
// new-files list of the zipped demo packet is opened, two files are
// requested from it, and the ".REQ" travels in the ".NEW".

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/demo_home.h"
#include "support/gpg_home.h"
#include "support/test_paths.h"
#include "support/tmux_session.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;
using testing::hotkeyOf;
using testing::kPatience;
using testing::shellWord;
using testing::TempDir;
using testing::TmuxSession;

class PgpAndRequests : public testing::DemoHomeTest {
protected:
    void SetUp() override {
        DemoHomeTest::SetUp();
        if (IsSkipped()) return;
        if (testing::commandOutput("command -v unzip").empty()) GTEST_SKIP() << "unzip is not installed";
        useStandInEditor({"Typed in the stand-in editor."});
    }

    std::string script(const std::string& gnupg_home = "", const std::string& path_first = "") const {
        std::string env;
        if (!gnupg_home.empty()) env += " GNUPGHOME=" + shellWord(gnupg_home);
        if (!path_first.empty()) env += " PATH=" + shellWord(path_first) + ":\"$PATH\"";
        return readerScript(env);
    }

    // From the start to the packet menu of the zipped demo packet.
    void openDemoPacket(TmuxSession& t) {
        ASSERT_NO_FATAL_FAILURE(toMainMenu(t));
        t.keys("Enter");
        ASSERT_NO_FATAL_FAILURE(openFromPacketList(t, "DEMOBBS  SU1"));
    }

    // Close from the packet menu; the reply packet, unzipped.
    void closeAndUnzip(TmuxSession& t, const TempDir& into) {
        ASSERT_NO_FATAL_FAILURE(closePacket(t));
        const fs::path reply_packet = home / "UPLOAD" / "DEMOBBS.NEW";
        ASSERT_TRUE(fs::exists(reply_packet));
        ASSERT_TRUE(testing::unzipInto(reply_packet, into.path()));
    }

    // Packet menu to message #3 of area 1 (the title scan is sorted by
    // subject: #1, #3, #2); a reply with clear-signing on, saved; the
    // tagline list comes up.
    void replyWithClearSign(TmuxSession& t) {
        ASSERT_NO_FATAL_FAILURE(toTitleScan(t));
        t.keys("Down");
        t.keys("Enter");
        ASSERT_TRUE(waitFor(t, "Works for me.")) << t.last();

        // Reply; Alt-G opens the PGP options, C turns clear-signing on.
        t.keys("R");
        ASSERT_TRUE(waitFor(t, "Reply in Local chat")) << t.last();
        t.keys("M-g");
        ASSERT_TRUE(waitFor(t, strings[184])) << t.last();
        t.keys("c");
        ASSERT_TRUE(waitForRegex(t, "\u221A +" + testing::withoutHotkeyMark(strings[186]))) << t.last();
        t.keys("Enter");
        // The menu is gone; the form marks its PGP option.
        ASSERT_TRUE(t.waitGone(testing::withoutHotkeyMark(strings[186]), kPatience)) << t.last();
        EXPECT_TRUE(waitForRegex(t, "\u221A " + testing::withoutHotkeyMark(strings[153]))) << t.last();
        ASSERT_NO_FATAL_FAILURE(saveToTaglineList(t));
    }
};

TEST_F(PgpAndRequests, AClearSignedReplyIsSignedInTheReplyPacket) {
    if (!testing::gpgAvailable()) GTEST_SKIP() << "gpg is not installed";
    testing::GpgHome gpg;
    ASSERT_TRUE(gpg.makeKey("Demo User", "demo@example.org"));
    TmuxSession t("sh -c " + shellWord(script(gpg.path().string())));
    ASSERT_NO_FATAL_FAILURE(openDemoPacket(t));

    ASSERT_NO_FATAL_FAILURE(replyWithClearSign(t));
    t.keys("Escape");
    ASSERT_TRUE(waitFor(t, "Works for me.")) << t.last();
    ASSERT_NO_FATAL_FAILURE(backToPacketMenu(t));
    TempDir unzipped;
    ASSERT_NO_FATAL_FAILURE(closeAndUnzip(t, unzipped));

    const std::string text = testing::readFile(unzipped / "00001.MSG");
    EXPECT_EQ(text.rfind("-----BEGIN PGP SIGNED MESSAGE-----\r\n", 0), 0u) << text;
    EXPECT_NE(text.find(" BB> Works for me."), std::string::npos) << text;
    EXPECT_NE(text.find("Typed in the stand-in editor.\r\n-----BEGIN PGP SIGNATURE-----"), std::string::npos)
        << text;
    const fs::path signed_file = unzipped / "signed.asc";
    testing::writeFile(signed_file, text);
    std::string said;
    EXPECT_EQ(gpg.gpg("--verify -- " + shellWord(signed_file.string()), &said), 0) << said;
    EXPECT_NE(said.find("Good signature from \"Demo User"), std::string::npos) << said;
    // No temporary file of the program went into the packet.
    EXPECT_EQ(testing::commandOutput("unzip -Z1 " + shellWord((home / "UPLOAD" / "DEMOBBS.NEW").string()) +
                                     " | sort"),
              "00001.MSG\nDEMOBBS.UPL\n");

    ASSERT_NO_FATAL_FAILURE(quit(t));
}

TEST_F(PgpAndRequests, AHangingPgpIsLeftWithCtrlCAndNothingIsStored) {
    // A gpg that never ends, first on the PATH.
    const fs::path bin = home / "bin";
    fs::create_directories(bin);
    testing::writeFile(bin / "gpg", "#!/bin/sh\necho started > " + shellWord((home / "gpg-started").string()) + "\nsleep 600\n");
    fs::permissions(bin / "gpg", fs::perms::owner_all);
    // The shell around the reader gets the Ctrl-C too: it must wait on.
    TmuxSession t("sh -c " + shellWord("trap '' INT; " + script("", bin.string())));
    ASSERT_NO_FATAL_FAILURE(openDemoPacket(t));
    ASSERT_NO_FATAL_FAILURE(replyWithClearSign(t));
    t.keys("Escape");  // no tagline; the program starts
    ASSERT_TRUE(TmuxSession::waitForFile((home / "gpg-started").string(), kPatience));
    t.keys("C-c");
    ASSERT_TRUE(waitFor(t, "ended with status 130")) << t.last();
    t.keys("Space");
    ASSERT_TRUE(waitFor(t, "Works for me.")) << t.last();
    ASSERT_NO_FATAL_FAILURE(backToPacketMenu(t));
    EXPECT_TRUE(waitForRegex(t, "Replies +: 0 ")) << t.last();
    ASSERT_NO_FATAL_FAILURE(closePacket(t));
    EXPECT_FALSE(fs::exists(home / "UPLOAD" / "DEMOBBS.NEW"));
    ASSERT_NO_FATAL_FAILURE(quit(t));
}

TEST_F(PgpAndRequests, TwoFilesRequestedFromTheNewFilesList) {
    TmuxSession t("sh -c " + shellWord(script()));
    ASSERT_NO_FATAL_FAILURE(openDemoPacket(t));

    t.keys(hotkeyOf(strings[16]));
    ASSERT_TRUE(waitFor(t, "QLNDEMO.ZIP    48213")) << t.last();
    EXPECT_TRUE(waitForRegex(t, "Row: +1 +Col: +1 +<Alt-R> Request files")) << t.last();
    EXPECT_NE(TmuxSession::cells(t.last(), 1, 1, 80).find("NEWFILES.LST"), std::string::npos) << t.last();
    t.keys("Down");
    ASSERT_TRUE(waitForRegex(t, "Row: +2 ")) << t.last();

    t.keys("M-r");
    ASSERT_TRUE(waitFor(t, "File request  1:")) << t.last();
    EXPECT_TRUE(waitFor(t, "File request  5:")) << t.last();
    t.type("qlndemo.zip");
    t.keys("Enter");
    t.type("tools11.arj");
    ASSERT_TRUE(waitFor(t, "TOOLS11.ARJ")) << t.last();
    t.keys("F10");
    ASSERT_TRUE(t.waitGone("File request  1:", kPatience)) << t.last();
    ASSERT_TRUE(waitFor(t, "TOOLS11.ARJ    12077")) << t.last();
    t.keys("Escape");
    ASSERT_TRUE(waitFor(t, strings[11])) << t.last();

    TempDir unzipped;
    ASSERT_NO_FATAL_FAILURE(closeAndUnzip(t, unzipped));
    std::string expected = "QLNDEMO.ZIP";
    expected.resize(13, '\0');
    expected += "TOOLS11.ARJ";
    expected.resize(26, '\0');
    EXPECT_EQ(testing::readFile(unzipped / "DEMOBBS.REQ"), expected);

    ASSERT_NO_FATAL_FAILURE(quit(t));
}

}  // namespace
}  // namespace quillon
