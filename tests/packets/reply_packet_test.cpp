/*
 * Checks how a reply packet is built from the Reply work path, which name it gets and what becomes
 * of an older one, without running a real archiver. The fixture supplies temporary directories,
 * settings and a QWK job with one reply; a test changes what it is about and calls build(). That
 * hands the job to buildReplyPacket, which may start the recording runner, whose action plays the
 * archiver by writing a file. The action must therefore be in place before build(). Results are
 * read from the return value, the recorded calls, the ui_ counters and the files left behind.
 */
#include "packets/reply_packet.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>

#include "packets/work_dirs.h"
#include "support/archive_fakes.h"
#include "support/test_paths.h"

namespace quillon::packets {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::RecordingArchiverUi;
using testing::RecordingRunner;
using testing::TempDir;
using testing::writeFile;

class ReplyPacketTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root_ / "UPLOAD");
        fs::create_directories(root_ / "REPLY");
        settings_.reply_packet_dir = (root_ / "UPLOAD").string() + "/";
        settings_.reply_work_dir = (root_ / "REPLY").string();  // typed without separator
        // Only these two archivers get a command; EmptyCommandLineIsAFailedArchiver relies on Aux
        // having none.
        settings_.pack_cmd[static_cast<size_t>(ArchiverType::Zip)] = "zip -9 -j";
        settings_.pack_cmd[static_cast<size_t>(ArchiverType::Arj)] = "arj a -jm -y";
        job_.family = kFamilyQwk;
        job_.identifier = "MYBBS";
        job_.archiver = ArchiverType::Zip;
        job_.reply_extension = ".REP";
        job_.reply_count = 1;
        // A stand-in archiver: makes the archive named before " *.*".
        runner_.action = [](const RecordingRunner::Call& call) {
            // Cuts the closing " *.*" (4 characters) and takes the word after the last blank: "-9
            // -j /t/UPLOAD/MYBBS.REP *.*" gives "/t/UPLOAD/MYBBS.REP". This holds only while the
            // directory has no blank in its name.
            std::string words = call.argument.substr(0, call.argument.size() - 4);
            writeFile(words.substr(words.rfind(' ') + 1), "new packet");
        };
    }
    fs::path upload(const std::string& name) { return root_ / "UPLOAD" / name; }
    bool build() { return buildReplyPacket(job_, settings_, runner_, ui_); }

    TempDir root_;
    ArchiverSettings settings_;
    ReplyPacketJob job_;
    RecordingRunner runner_;
    RecordingArchiverUi ui_;
};

TEST_F(ReplyPacketTest, ExtensionsByFamily) {
    struct Case {
        uint8_t family;
        ArchiverType archiver;
        const char* extension;
    };
    // With OMEN the extension follows the archiver: Lha gives ".REP" for QWK but ".LZH" for OMEN.
    const Case cases[] = {
        {kFamilyBlueWave, ArchiverType::Zip, ".NEW"}, {kFamilyHippo, ArchiverType::Arj, ".HRA"},
        {kFamilyQwk, ArchiverType::Lha, ".REP"},      {kFamilyOmen, ArchiverType::Zip, ".ZIP"},
        {kFamilyOmen, ArchiverType::Lha, ".LZH"},     {kFamilyOmen, ArchiverType::Aux, ".AUX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        EXPECT_EQ(replyExtension(c.family, c.archiver), c.extension);
    }
}

TEST_F(ReplyPacketTest, PackArgumentsByFamily) {
    struct Case {
        uint8_t family;
        const char* identifier;
        const char* extension;
        const char* packed_name;  // what follows the directory in the argument
    };
    const Case cases[] = {
        {kFamilyBlueWave, "MYBBS", ".NEW", "MYBBS.NEW"},
        {kFamilyHippo, "HIPBBS", ".HRA", "HIPBBS.HRA"},
        {kFamilyQwk, "QBBS", ".REP", "QBBS.REP"},
        {kFamilyOmen, "RETURN12", ".ZIP", "RETURN12"},  // the archiver adds ".ZIP"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        // The runner serves all four cases, so its calls are cleared to count one per case;
        // ui_.boxes is left to add up to 4.
        runner_.calls.clear();
        job_.family = c.family;
        job_.identifier = c.identifier;
        job_.reply_extension = c.extension;
        // Writes the name with its extension for OMEN too, since the argument there is only
        // RETURN12 and the archiver completes it.
        runner_.action = [&](const RecordingRunner::Call&) {
            writeFile(upload(std::string(c.identifier) + c.extension), "packet");
        };
        EXPECT_TRUE(build());
        ASSERT_EQ(runner_.calls.size(), 1u);
        EXPECT_EQ(runner_.calls[0].program, "zip");
        EXPECT_EQ(runner_.calls[0].argument,
                  "-9 -j " + (root_ / "UPLOAD").string() + "/" + c.packed_name + " *.*");
        // "*.*" carries no directory, so the archiver must run inside the Reply work path.
        // canonical() makes two spellings of that directory compare equal.
        EXPECT_EQ(fs::canonical(runner_.calls[0].cwd), fs::canonical(root_ / "REPLY"));
    }
    EXPECT_EQ(ui_.boxes.size(), 4u);
    EXPECT_EQ(ui_.boxes[0].text, kLangPacking);
    EXPECT_EQ(ui_.packet_not_found, 0);
}

TEST_F(ReplyPacketTest, UnsettledFlagLeavesTheOldPacketAlone) {
    writeFile(upload("MYBBS.REP"), "old replies");
    // The flag outranks the reply count, which is still 1 here; leaving everything as it is counts
    // as success.
    job_.settled = false;
    EXPECT_TRUE(build());
    EXPECT_TRUE(runner_.calls.empty());
    EXPECT_EQ(readFile(upload("MYBBS.REP")), "old replies");
}

TEST_F(ReplyPacketTest, NothingToSendRemovesAnEarlierReplyPacket) {
    // The job's identifier is MYBBS, so the removal has to find the file in whatever case it has
    // on disk.
    writeFile(upload("mybbs.rep"), "from an earlier visit");
    job_.reply_count = 0;
    EXPECT_TRUE(build());
    EXPECT_TRUE(runner_.calls.empty());
    EXPECT_FALSE(fs::exists(upload("mybbs.rep")));
}

TEST_F(ReplyPacketTest, RequestsOfflineConfigurationOrChangesAreSomethingToSend) {
    struct Case {
        const char* what;
        const char* file;  // in the Reply work path
        bool pending;
    };
    const Case cases[] = {
        {"file requests", "MYBBS.REQ", false},
        {"offline configuration", "mybbs.olc", false},
        {"pdq configuration", "MYBBS.PDQ", false},
        {"pending area changes", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A file left from the case before would be something to send by itself and hide a failure
        // of this one.
        for (const auto& e : fs::directory_iterator(root_ / "REPLY")) fs::remove(e.path());
        fs::remove(upload("MYBBS.REP"));
        runner_.calls.clear();
        job_.reply_count = 0;
        job_.pending_changes = c.pending;
        if (c.file) writeFile(root_ / "REPLY" / c.file, "x");
        EXPECT_TRUE(build());
        EXPECT_EQ(runner_.calls.size(), 1u);
        EXPECT_TRUE(fs::exists(upload("MYBBS.REP")));
    }
}

TEST_F(ReplyPacketTest, WhatAnInterruptedPgpActionLeftDoesNotTravel) {
    const fs::path reply = root_ / "REPLY";
    // To be held back, a name needs "qp", six hexadecimal digits and ".tmp" or ".asc", in either
    // case. The next four each miss that: no "qp", another extension, "nothex" in place of the
    // digits, and five digits instead of six.
    for (const char* name : {"qp0a1b2c.tmp", "QP0A1B2C.ASC", "qp99ffee.asc"}) writeFile(reply / name, "secret");
    for (const char* name : {"00001.MSG", "qp0a1b2c.txt", "qpnothex.tmp", "QP12345.TMP"}) writeFile(reply / name, "x");
    std::vector<std::string> seen;
    runner_.action = [&](const RecordingRunner::Call& call) {
        // The directory is listed at the moment the archiver would run, which is what "*.*" would
        // pack.
        for (const auto& e : fs::directory_iterator(reply)) seen.push_back(e.path().filename().string());
        std::string words = call.argument.substr(0, call.argument.size() - 4);
        writeFile(words.substr(words.rfind(' ') + 1), "new packet");
    };
    EXPECT_TRUE(build());
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"00001.MSG", "QP12345.TMP", "qp0a1b2c.txt", "qpnothex.tmp"}));
}

TEST_F(ReplyPacketTest, AFilterListCutShortUnderItsScratchNameDoesNotTravel) {
    const fs::path reply = root_ / "REPLY";
    writeFile(reply / "FILTREPL.$$$", "half a list");
    writeFile(reply / "FILTDATA.$$$", "half a board file");
    writeFile(reply / "SKIPAB.PST", "list");
    std::vector<std::string> seen;
    runner_.action = [&](const RecordingRunner::Call& call) {
        for (const auto& e : fs::directory_iterator(reply)) seen.push_back(e.path().filename().string());
        std::string words = call.argument.substr(0, call.argument.size() - 4);
        writeFile(words.substr(words.rfind(' ') + 1), "new packet");
    };
    EXPECT_TRUE(build());
    EXPECT_EQ(seen, (std::vector<std::string>{"SKIPAB.PST"}));
}

TEST_F(ReplyPacketTest, OldPacketStepsAsideAndGoesOnSuccess) {
    writeFile(upload("MYBBS.REP"), "old replies");
    bool old_gone_during_run = false;
    runner_.action = [&](const RecordingRunner::Call&) {
        // Can only be seen during the run: afterwards the backup is gone and the new packet has
        // the old name.
        old_gone_during_run = !fs::exists(upload("MYBBS.REP")) && fs::exists(upload("MYBBS.BAK"));
        writeFile(upload("MYBBS.REP"), "new replies");
    };
    EXPECT_TRUE(build());
    EXPECT_TRUE(old_gone_during_run);
    EXPECT_EQ(readFile(upload("MYBBS.REP")), "new replies");
    EXPECT_FALSE(fs::exists(upload("MYBBS.BAK")));
}

TEST_F(ReplyPacketTest, FailedArchiverPutsTheOldPacketBack) {
    writeFile(upload("MYBBS.REP"), "old replies");
    // Failure is told by the packet missing after the run; the ".BAK" then gets its old name back.
    runner_.action = nullptr;  // the archiver makes nothing
    EXPECT_FALSE(build());
    EXPECT_EQ(readFile(upload("MYBBS.REP")), "old replies");
    EXPECT_FALSE(fs::exists(upload("MYBBS.BAK")));
    EXPECT_EQ(ui_.packet_not_found, 1);
}

TEST_F(ReplyPacketTest, EmptyCommandLineIsAFailedArchiver) {
    job_.archiver = ArchiverType::Aux;  // no command configured
    writeFile(upload("MYBBS.REP"), "old replies");
    EXPECT_FALSE(build());
    EXPECT_TRUE(runner_.calls.empty());
    EXPECT_EQ(readFile(upload("MYBBS.REP")), "old replies");
    EXPECT_EQ(ui_.packet_not_found, 1);
}

TEST_F(ReplyPacketTest, OmenPacketIsFoundByTheArchiversExtension) {
    job_.family = kFamilyOmen;
    job_.identifier = "RETURN12";
    job_.reply_extension = ".ZIP";
    runner_.action = [&](const RecordingRunner::Call&) { writeFile(upload("RETURN12.zip"), "zip"); };
    EXPECT_TRUE(build());
    // An archive of another type does not count.
    fs::remove(upload("RETURN12.zip"));
    // The job still expects ".ZIP", so this run counts as having made no packet, while
    // "RETURN12.zip" above was accepted in lower case.
    runner_.action = [&](const RecordingRunner::Call&) { writeFile(upload("RETURN12.arj"), "arj"); };
    EXPECT_FALSE(build());
    EXPECT_EQ(ui_.packet_not_found, 1);
}

TEST_F(ReplyPacketTest, AnIdentifierThatIsNoFileNameNamesNoFile) {
    // These would climb out of the directory, split into two words, act as a wildcard, redirect
    // output or leave only the extension. Each is refused with a notice before the runner is
    // called.
    const char* identifiers[] = {"../../X", "A B", "*", ">nul", ""};
    for (const char* id : identifiers) {
        SCOPED_TRACE(id);
        job_.identifier = id;
        EXPECT_FALSE(build());
    }
    EXPECT_TRUE(runner_.calls.empty());
    EXPECT_EQ(ui_.notices.size(), 5u);
}

TEST_F(ReplyPacketTest, ReplyPacketPathFindsAnyCase) {
    // No packet exists yet, so the job's own spelling is used; once one does, the name on disk
    // wins.
    EXPECT_EQ(replyPacketPath(job_, settings_), (root_ / "UPLOAD" / "MYBBS.REP").string());
    writeFile(upload("mybbs.rep"), "x");
    EXPECT_EQ(replyPacketPath(job_, settings_), (root_ / "UPLOAD" / "mybbs.rep").string());
}

}  // namespace
}  // namespace quillon::packets
