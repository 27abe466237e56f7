/*
 * Checks how a mail packet or an old reply packet is unpacked, on real directories but with no
 * real archiver. The recording runner notes the program, its argument and its current directory,
 * then calls an action that writes files as an archiver would. So the tests can check the order of
 * the steps: replies not yet sent are asked about, the directories are emptied, the archiver runs
 * inside the target directory, and whatever is not a plain file is swept away.
 */
#include "packets/unpack.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "packets/work_dirs.h"
#include "support/archive_fakes.h"
#include "support/scoped_state.h"
#include "support/test_paths.h"

namespace quillon::packets {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::RecordingArchiverUi;
using testing::RecordingRunner;
using testing::TempDir;
using testing::writeFile;

class UnpackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The work path ends in a slash and the reply path does not, so both spellings are in use
        // throughout these tests.
        settings_.work_dir = (root_ / "Q" / "WORK").string() + "/";
        settings_.reply_work_dir = (root_ / "Q" / "REPLY").string();
        // A command is split at its first blank: "unzip" becomes the program, and "-o -j" goes in
        // front of the packet's path in the argument.
        settings_.unpack_cmd[static_cast<size_t>(ArchiverType::Zip)] = "unzip -o -j";
        settings_.unpack_cmd[static_cast<size_t>(ArchiverType::Arj)] = "arj e -y";
        writeFile(root_ / "DOWNLOAD" / "MYBBS.QWK", "PK\x03\x04 zip bytes");
    }
    fs::path work(const std::string& name = "") { return root_ / "Q" / "WORK" / name; }
    fs::path reply(const std::string& name = "") { return root_ / "Q" / "REPLY" / name; }
    std::vector<std::string> names(const fs::path& dir) {
        std::vector<std::string> n;
        for (const auto& e : fs::directory_iterator(dir)) n.push_back(e.path().filename().string());
        // A directory iterator gives its entries in no fixed order, so they are sorted before
        // anything is compared.
        std::sort(n.begin(), n.end());
        return n;
    }

    TempDir root_;
    ArchiverSettings settings_;
    RecordingRunner runner_;
    RecordingArchiverUi ui_;
};

TEST_F(UnpackTest, CreatesAndEmptiesBothDirectoriesThenUnpacksInTheWorkPath) {
    writeFile(work("OLD.DAT"), "from the last packet");
    writeFile(reply("OLD.UPL"), std::string(256, '\0'));  // a store without replies
    // The action runs at the moment the archiver would, so these checks prove that both
    // directories were emptied beforehand. CONTROL.DAT has no path and lands in the work directory
    // only if that is the current directory.
    runner_.action = [&](const RecordingRunner::Call&) {
        EXPECT_TRUE(names(work()).empty());
        EXPECT_TRUE(names(reply()).empty());
        writeFile("CONTROL.DAT", "control");
    };
    EXPECT_TRUE(unpackPacket((root_ / "DOWNLOAD" / "MYBBS.QWK").string(), ArchiverType::Zip,
                             settings_, runner_, ui_));
    ASSERT_EQ(runner_.calls.size(), 1u);
    EXPECT_EQ(runner_.calls[0].program, "unzip");
    EXPECT_EQ(runner_.calls[0].argument, "-o -j " + (root_ / "DOWNLOAD" / "MYBBS.QWK").string());
    // Both sides are resolved first, because the temporary path may itself lead through a link.
    EXPECT_EQ(fs::canonical(runner_.calls[0].cwd), fs::canonical(work()));
    EXPECT_EQ(names(work()), std::vector<std::string>{"CONTROL.DAT"});
    EXPECT_TRUE(ui_.unsent_questions.empty());
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].text, kLangUnpacking);
}

TEST_F(UnpackTest, ARelativePacketPathIsMadeAbsoluteBeforeTheArchiverMoves) {
    {
        // The packet's path counts from the caller's directory. The archiver runs in the work
        // directory, where DOWNLOAD/MYBBS.QWK would name nothing.
        testing::InDirectory in_root(root_.path());
        EXPECT_TRUE(unpackPacket("DOWNLOAD/MYBBS.QWK", ArchiverType::Zip, settings_, runner_, ui_));
    }
    ASSERT_EQ(runner_.calls.size(), 1u);
    EXPECT_EQ(runner_.calls[0].argument,
              "-o -j " + fs::canonical(root_ / "DOWNLOAD" / "MYBBS.QWK").string());
}

TEST_F(UnpackTest, WhatTheArchiverLeftBesidesPlainFilesIsSwept) {
    writeFile(root_ / "outside" / "target", "orig");
    runner_.action = [&](const RecordingRunner::Call&) {
        writeFile("MESSAGES.DAT", "m");
        // MYBBS.XTI is an ordinary file name, so it has to be removed for being a link. Its target
        // must keep its contents.
        fs::create_symlink(root_ / "outside" / "target", "MYBBS.XTI");
        writeFile("sub/inner.txt", "i");
    };
    unpackPacket((root_ / "DOWNLOAD" / "MYBBS.QWK").string(), ArchiverType::Zip, settings_, runner_, ui_);
    EXPECT_EQ(names(work()), std::vector<std::string>{"MESSAGES.DAT"});
    EXPECT_EQ(readFile(root_ / "outside" / "target"), "orig");
}

TEST_F(UnpackTest, UnsentRepliesAreKeptWhenTheUserSaysSo) {
    writeFile(work("~RESTART.QLN"), "interrupted");
    // 256 bytes hold no reply; the 320 beyond that make this store count as unsent.
    writeFile(reply("OLDBBS.UPL"), std::string(256 + 320, 'r'));
    writeFile(reply("000001.MSG"), "my reply");
    ui_.allow_erasing_unsent = false;
    EXPECT_FALSE(unpackPacket((root_ / "DOWNLOAD" / "MYBBS.QWK").string(), ArchiverType::Zip,
                              settings_, runner_, ui_));
    ASSERT_EQ(ui_.unsent_questions.size(), 1u);
    // One question names all the files, in sorted order, so the user decides about them together.
    EXPECT_EQ(ui_.unsent_questions[0], (std::vector<std::string>{"000001.MSG", "OLDBBS.UPL"}));
    EXPECT_TRUE(runner_.calls.empty());
    EXPECT_EQ(readFile(reply("000001.MSG")), "my reply");
    // A refusal leaves the work directory alone as well, so the question must come before either
    // directory is emptied.
    EXPECT_EQ(readFile(work("~RESTART.QLN")), "interrupted");
}

TEST_F(UnpackTest, UnsentRepliesGoWhenTheUserAgrees) {
    // A request file counts as unsent with just a few bytes in it; the 256-byte allowance is for
    // .UPL stores.
    writeFile(reply("OLDBBS.REQ"), "FILES.ZIP");
    ui_.allow_erasing_unsent = true;
    EXPECT_TRUE(prepareWorkDirectories(settings_, ui_));
    EXPECT_EQ(ui_.unsent_questions.size(), 1u);
    EXPECT_TRUE(names(reply()).empty());
}

TEST_F(UnpackTest, OldReplyPacketIsUnpackedIntoTheReplyStore) {
    fs::create_directories(reply());
    writeFile(reply("MYBBS.UPL"), std::string(256 + 320, 'x'));
    // An ARJ archive begins with the bytes 60 EA. The .REP extension does not tell the archiver,
    // and no type is passed in.
    writeFile(root_ / "UPLOAD" / "MYBBS.REP", std::string("\x60\xEA arj reply packet", 19));
    std::vector<std::string> order;
    // Each hook adds its name to order, which shows how the steps follow each other: the store is
    // closed before its files change and opened again when the new ones are in place.
    ReplyStoreHooks hooks;
    hooks.close_replies = [&] { order.push_back("close"); };
    hooks.mark_settled = [&] {
        order.push_back("settled");
        // By the time the replies are marked as settled, the old store must already be gone.
        EXPECT_FALSE(fs::exists(reply("MYBBS.UPL")));
    };
    // The base ends in "MYBBS.", so that an extension can be put straight after it.
    hooks.open_replies = [&](const std::string& base) { order.push_back("open " + base); };
    runner_.action = [&](const RecordingRunner::Call&) {
        order.push_back("archiver");
        writeFile("MYBBS.MSG", "qwk replies");
        // A link to a directory must be swept just like one to a file; the final listing holds
        // MYBBS.MSG alone.
        fs::create_directory_symlink(root_.path(), "escape");
    };
    unpackReplyPacket((root_ / "UPLOAD" / "MYBBS.REP").string(), "MYBBS", settings_, hooks, runner_, ui_);
    // Settled only once something has come out of the reply packet.
    EXPECT_EQ(order, (std::vector<std::string>{"close", "archiver", "settled",
                                               "open " + (root_ / "Q" / "REPLY").string() + "/MYBBS."}));
    ASSERT_EQ(runner_.calls.size(), 1u);
    EXPECT_EQ(runner_.calls[0].program, "arj");  // detected from the reply packet's bytes
    EXPECT_EQ(runner_.calls[0].argument, "e -y " + (root_ / "UPLOAD" / "MYBBS.REP").string());
    EXPECT_EQ(fs::canonical(runner_.calls[0].cwd), fs::canonical(reply()));
    EXPECT_EQ(names(reply()), std::vector<std::string>{"MYBBS.MSG"});
}

// The probe that the Reply work path can be written never goes through a
// link of its name.
TEST_F(UnpackTest, TheWritableProbeDoesNotFollowALink) {
    fs::create_directories(reply());
    // The link's target does not exist. Opening the probe through the link would create that file,
    // so its absence afterwards is the proof.
    fs::create_symlink(root_ / "made-by-the-link", reply("~QLNPROBE.$$$"));
    writeFile(root_ / "UPLOAD" / "MYBBS.REP", std::string("\x60\xEA arj reply packet", 19));
    runner_.action = [&](const RecordingRunner::Call&) { writeFile("MYBBS.MSG", "qwk replies"); };
    // No hooks are set here, and unpacking must still succeed without them.
    EXPECT_TRUE(unpackReplyPacket((root_ / "UPLOAD" / "MYBBS.REP").string(), "MYBBS", settings_, ReplyStoreHooks{},
                                  runner_, ui_));
    EXPECT_FALSE(fs::exists(root_ / "made-by-the-link"));
    EXPECT_EQ(names(reply()), std::vector<std::string>{"MYBBS.MSG"});
}

}  // namespace
}  // namespace quillon::packets
