/*
 * Pins down ~RESTART.QLN, the file in the Work path that records the opened packet: its bytes, its
 * rewriting and what is accepted on reading. Tests hand sampleRecord() to RestartFile::create,
 * change the file through the setters and compare its bytes before and after. The setters work
 * only between create and close, while remove still deletes the file after close. readRestartFile
 * and interruptedRenameSource need just the directory, so they also read files written by hand,
 * and they give nothing for content that cannot be used.
 */
#include "packets/restart_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/fixed_text.h"
#include "platform/headless_console.h"
#include "support/archive_fakes.h"
#include "support/screen_fixture.h"
#include "support/test_paths.h"

namespace quillon::packets {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::RecordingArchiverUi;
using testing::TempDir;
using testing::writeFile;

RestartRecord sampleRecord() {
    RestartRecord r;
    // Clears the unused tails of the name fields too, so whole files can be compared byte by byte.
    std::memset(&r, 0, sizeof r);
    setFieldText(r.packet_file_name, "MYBBS.QWK");
    r.archiver_type = static_cast<uint8_t>(ArchiverType::Arj);
    r.reply_packet_settled = 0;
    setFieldText(r.packet_record.file_name, "MYBBS.QWK");
    // Four different bytes, so that their order in the file shows.
    r.packet_record.file_size = 0x01020304;
    r.packet_record.family = 4;
    r.packet_record.archiver_type = 2;
    setFieldText(r.packet_record.identifier, "MYBBS");
    return r;
}

TEST(RestartFile, WritesTheRecordAndRewritesTheFlag) {
    TempDir dir;
    RecordingArchiverUi ui;
    RestartFile file;
    file.create(dir.path().string(), sampleRecord(), ui);
    ASSERT_TRUE(file.isOpen());
    std::string bytes = readFile(dir / "~RESTART.QLN");
    // 13 bytes of name, the archiver type, the settled flag and a 128-byte packet record: 13 + 1 +
    // 1 + 128 = 143. The packet record starts at 15, so its own offsets are added to that below.
    ASSERT_EQ(bytes.size(), 143u);
    EXPECT_EQ(bytes.substr(0, 10), std::string("MYBBS.QWK\0", 10));
    EXPECT_EQ(bytes[13], 2);   // archiver type
    EXPECT_EQ(bytes[14], 0);   // not settled
    EXPECT_EQ(bytes.substr(15, 9), std::string("MYBBS.QWK"));
    // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
    EXPECT_EQ(bytes.substr(15 + 13, 4), std::string("\x04\x03\x02\x01", 4));
    EXPECT_EQ(bytes[15 + 88], 4);
    EXPECT_EQ(bytes.substr(15 + 102, 6), std::string("MYBBS\0", 6));

    file.setReplyPacketSettled(true);
    ASSERT_TRUE(file.isOpen());
    std::string after = readFile(dir / "~RESTART.QLN");
    EXPECT_EQ(after[14], 1);
    // Put back to its old value so that one comparison covers the other 142 bytes.
    after[14] = 0;
    EXPECT_EQ(after, bytes);  // nothing else changed

    auto back = readRestartFile(dir.path().string());
    ASSERT_TRUE(back);
    EXPECT_EQ(fieldText(back->packet_file_name), "MYBBS.QWK");
    EXPECT_EQ(back->reply_packet_settled, 1);
    EXPECT_EQ(back->packet_record.file_size, 0x01020304u);

    file.close();
    EXPECT_FALSE(file.isOpen());
    file.setReplyPacketSettled(false);  // closed: nothing happens
    EXPECT_EQ(readFile(dir / "~RESTART.QLN")[14], 1);
    file.remove();
    EXPECT_FALSE(fs::exists(dir / "~RESTART.QLN"));
}

// A link of the scratch name in the Work path is not followed: the
// restart file is made beside it, and nothing where the link points.
TEST(RestartFile, ALinkOfTheScratchNameIsNotFollowed) {
    TempDir dir, elsewhere;
    // The target does not exist, so writing through the link would create "made" and be noticed.
    fs::create_symlink(elsewhere / "made", dir / "~RESTART.QLN.$$$");
    RecordingArchiverUi ui;
    RestartFile file;
    file.create(dir.path().string(), sampleRecord(), ui);
    ASSERT_TRUE(file.isOpen());
    file.setReplyPacketSettled(true);
    EXPECT_FALSE(fs::exists(elsewhere / "made"));
    // symlink_status looks at the name itself, where status would follow a link.
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(dir / "~RESTART.QLN.$$$")));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "~RESTART.QLN")));
    EXPECT_EQ(readFile(dir / "~RESTART.QLN").size(), 143u);
    EXPECT_EQ(readFile(dir / "~RESTART.QLN")[14], 1);
}

TEST(RestartFile, RewritesThePacketFileNameOfARenamedPacket) {
    TempDir dir;
    RecordingArchiverUi ui;
    RestartFile file;
    file.create(dir.path().string(), sampleRecord(), ui);
    const std::string bytes = readFile(dir / "~RESTART.QLN");
    file.setPacketFileName("MY.001");
    ASSERT_TRUE(file.isOpen());
    std::string after = readFile(dir / "~RESTART.QLN");
    ASSERT_EQ(after.size(), 143u);
    // The whole field is rewritten: no tail of the longer old name stays.
    EXPECT_EQ(after.substr(0, 13), std::string("MY.001\0\0\0\0\0\0\0", 13));
    EXPECT_EQ(after.substr(13), bytes.substr(13));  // nothing else changed

    // A name that does not fit the field changes nothing.
    file.setPacketFileName("TOOLONGNAME.QWK");
    // The field holds 12 characters and a closing zero byte; this name has 15.
    EXPECT_EQ(readFile(dir / "~RESTART.QLN"), after);
    file.close();
    file.setPacketFileName("OTHER.QWK");  // closed: nothing happens
    EXPECT_EQ(readFile(dir / "~RESTART.QLN"), after);
}

TEST(RestartFile, KeepsTheOldNameOnlyWhileARenameIsUnderWay) {
    TempDir dir;
    RecordingArchiverUi ui;
    RestartFile file;
    file.create(dir.path().string(), sampleRecord(), ui);
    EXPECT_EQ(interruptedRenameSource(dir.path().string()), "");
    const std::string bytes = readFile(dir / "~RESTART.QLN");

    file.setPacketFileName("MY.001", "MYBBS.QWK");
    std::string during = readFile(dir / "~RESTART.QLN");
    // During a rename the old name follows the record in 13 more bytes, 156 in all, so the next
    // start can learn both names. Calling setPacketFileName with one name drops the tail again.
    ASSERT_EQ(during.size(), 143u + 13u);
    EXPECT_EQ(during.substr(0, 13), std::string("MY.001\0\0\0\0\0\0\0", 13));
    EXPECT_EQ(during.substr(13, 130), bytes.substr(13));
    EXPECT_EQ(during.substr(143), std::string("MYBBS.QWK\0\0\0\0", 13));
    EXPECT_EQ(fieldText(readRestartFile(dir.path().string())->packet_file_name), "MY.001");
    EXPECT_EQ(interruptedRenameSource(dir.path().string()), "MYBBS.QWK");

    // The rename done: the file is a plain record again.
    file.setPacketFileName("MY.001");
    EXPECT_EQ(readFile(dir / "~RESTART.QLN").size(), 143u);
    EXPECT_EQ(interruptedRenameSource(dir.path().string()), "");
    EXPECT_FALSE(fs::exists(dir / "~RESTART.QLN.$$$"));
}

TEST(RestartFile, AnOldNameThatIsNoPlainNameIsNone) {
    TempDir dir;
    const RestartRecord r = sampleRecord();
    const std::string record(reinterpret_cast<const char*>(&r), sizeof r);
    // A path, 13 letters with no closing zero, and a tail shorter than the field: none counts as
    // an old name.
    for (const std::string& tail : {std::string("../X.QWK\0\0\0\0\0", 13), std::string("ABCDEFGHIJKLM"),
                                    std::string("SHORT")}) {
        writeFile(dir / "~RESTART.QLN", record + tail);
        EXPECT_EQ(interruptedRenameSource(dir.path().string()), "") << tail;
    }
}

TEST(RestartFile, ReplacesACopyFromThePacketInAnotherCase) {
    TempDir dir;
    // On a file system that tells case apart both names could exist side by side; create removes
    // the other spelling.
    writeFile(dir / "~restart.qln", std::string(143, 'X'));
    RecordingArchiverUi ui;
    RestartFile file;
    file.create(dir.path().string(), sampleRecord(), ui);
    EXPECT_FALSE(fs::exists(dir / "~restart.qln"));
    EXPECT_EQ(readFile(dir / "~RESTART.QLN").substr(0, 9), "MYBBS.QWK");
}

TEST(RestartFile, UnusableFilesAreNoRestart) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The temporary record lives until the end of this declaration, long enough for its bytes to
    // be copied into good.
    std::string good(reinterpret_cast<const char*>(&static_cast<const RestartRecord&>(sampleRecord())),
                     sizeof(RestartRecord));
    std::string empty_name = good;
    empty_name[0] = '\0';
    std::string path_name = good;
    // 11 characters and a zero byte, so the name ends properly and only its path makes it
    // unusable.
    std::memcpy(path_name.data(), "../../X.QWK\0", 12);
    std::string unterminated = good;
    // Covers all 13 bytes of the field and leaves no closing zero.
    std::memcpy(unterminated.data(), "ABCDEFGHIJKLM", 13);
    const Case cases[] = {
        {"short", good.substr(0, 142)},
        {"empty name", empty_name},
        {"name with a path", path_name},
        {"name fills the field", unterminated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFile(dir / "~RESTART.QLN", c.bytes);
        EXPECT_FALSE(readRestartFile(dir.path().string()));
    }
    TempDir none;
    EXPECT_FALSE(readRestartFile(none.path().string()));
    TempDir longer;
    writeFile(longer / "~RESTART.QLN", good + "trailing");
    // Extra bytes must not spoil the record, since a file written during a rename is longer than
    // 143 bytes.
    EXPECT_TRUE(readRestartFile(longer.path().string()));
}

TEST(RestartFile, CannotCreateEndsTheProgram) {
    platform::installHeadless();
    TempDir dir;
    RecordingArchiverUi ui;
    RestartFile file;
    // Neither directory exists, and create does not make them: it reports the failure through ui
    // and ends with status 1.
    std::string missing = (dir / "NO" / "WORK").string();
    EXPECT_EQ(quillon::testing::exitStatusOf([&] { file.create(missing, sampleRecord(), ui); }), 1);
    ASSERT_EQ(ui.fatal_messages.size(), 1u);
    EXPECT_EQ(ui.fatal_messages[0], "Could not create file " + missing + "/~RESTART.QLN!\n");
}

}  // namespace
}  // namespace quillon::packets
