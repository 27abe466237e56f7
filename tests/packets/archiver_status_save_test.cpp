/*
 * Checks what happens to a packet's status file when the packet is left: it is added to the packet
 * by the archiver, or copied back beside a packet that is kept unpacked. The fixture builds the
 * download, work and unpacked directories in a temporary place and fills in a job that would run
 * the archiver. Each test changes the job or the files, calls the save and then looks at the
 * recorded calls and at the files on disk.
 */
#include "packets/archiver_status_save.h"

#include <gtest/gtest.h>

#include <filesystem>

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

class StatusSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings_.work_dir = (root_ / "WORK").string() + "/";
        settings_.unpacked_dir = (root_ / "PACKETS").string() + "/";
        settings_.pack_cmd[static_cast<size_t>(ArchiverType::Zip)] = "zip -9 -j";
        writeFile(root_ / "DOWNLOAD" / "MYBBS.QWK", "PK original");
        writeFile(root_ / "WORK" / "MYBBS.XTI", "marks");
        // Three days back, so that a packet rewritten during the test clearly differs in time
        // unless its old time is restored.
        old_time_ = fs::file_time_type::clock::now() - std::chrono::hours(72);
        fs::last_write_time(root_ / "DOWNLOAD" / "MYBBS.QWK", old_time_);
        job_.browse_dir = (root_ / "DOWNLOAD").string() + "/";
        job_.packet_file_name = "MYBBS.QWK";
        job_.archiver = ArchiverType::Zip;
        job_.status_file_name = "MYBBS.XTI";
        job_.save_bookmarks = true;
        // A stand-in archiver that appends to the packet, as a real one
        // would, giving it a new time.
        runner_.action = [&](const RecordingRunner::Call&) {
            writeFile(root_ / "DOWNLOAD" / "MYBBS.QWK", "PK original + marks");
        };
    }
    void save() { saveStatusFileIntoPacket(job_, settings_, runner_, ui_); }

    TempDir root_;
    ArchiverSettings settings_;
    StatusSaveJob job_;
    RecordingRunner runner_;
    RecordingArchiverUi ui_;
    fs::file_time_type old_time_;
};

// The flag picks the rule: normally the name is the second argument with .XTI, so "MYBBS" gives
// MYBBS.XTI. With the flag set it is OMEN plus the third argument, and "RETURN12" plays no part.
TEST_F(StatusSaveTest, StatusFileNames) {
    EXPECT_EQ(statusFileName(false, "MYBBS", ""), "MYBBS.XTI");
    EXPECT_EQ(statusFileName(true, "RETURN12", "12"), "OMEN12.XTI");
}

TEST_F(StatusSaveTest, AddsTheStatusFileAndKeepsThePacketsTime) {
    save();
    ASSERT_EQ(runner_.calls.size(), 1u);
    EXPECT_EQ(runner_.calls[0].program, "zip");
    // The options come from the command line after its first blank, then the packet with its full
    // path, then the status file by name alone. The bare name works because the archiver runs in
    // WORK.
    EXPECT_EQ(runner_.calls[0].argument,
              "-9 -j " + (root_ / "DOWNLOAD" / "MYBBS.QWK").string() + " MYBBS.XTI");
    EXPECT_EQ(fs::canonical(runner_.calls[0].cwd), fs::canonical(root_ / "WORK"));
    EXPECT_EQ(readFile(root_ / "DOWNLOAD" / "MYBBS.QWK"), "PK original + marks");
    EXPECT_EQ(fs::last_write_time(root_ / "DOWNLOAD" / "MYBBS.QWK"), old_time_);
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].text, kLangPacking);
}

TEST_F(StatusSaveTest, TheStatusFileIsFoundInAnyCase) {
    fs::rename(root_ / "WORK" / "MYBBS.XTI", root_ / "WORK" / "mybbs.xti");
    save();
    ASSERT_EQ(runner_.calls.size(), 1u);
    // Takes the last word of the argument. The archiver must get the name as it is spelled on
    // disk, since a case-sensitive system would not find MYBBS.XTI.
    EXPECT_EQ(runner_.calls[0].argument.substr(runner_.calls[0].argument.rfind(' ') + 1), "mybbs.xti");
}

// Each case removes one condition and leaves the others in place, so each is shown to be enough to
// prevent the run.
TEST_F(StatusSaveTest, NothingRunsWithoutBookmarksPacketOrStatusFile) {
    struct Case {
        const char* what;
        std::function<void(StatusSaveJob&, const fs::path&)> change;
    };
    const Case cases[] = {
        {"bookmarks not to be saved", [](StatusSaveJob& j, const fs::path&) { j.save_bookmarks = false; }},
        {"packet gone", [](StatusSaveJob&, const fs::path& r) { fs::remove(r / "DOWNLOAD" / "MYBBS.QWK"); }},
        {"no status file", [](StatusSaveJob&, const fs::path& r) { fs::remove(r / "WORK" / "MYBBS.XTI"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files are written again on each turn, because an earlier case may have removed one.
        // The job is copied for the same reason.
        writeFile(root_ / "DOWNLOAD" / "MYBBS.QWK", "PK original");
        writeFile(root_ / "WORK" / "MYBBS.XTI", "marks");
        StatusSaveJob job = job_;
        c.change(job, root_.path());
        saveStatusFileIntoPacket(job, settings_, runner_, ui_);
        EXPECT_TRUE(runner_.calls.empty());
    }
}

TEST_F(StatusSaveTest, KeptUnpackedPacketGetsItsStoredStatusBack) {
    writeFile(root_ / "PACKETS" / "HIPBBS.004", "stored marks");
    writeFile(root_ / "WORK" / "HIPBBS.XTI", "marks as opened");
    job_.kept_unpacked = true;
    // For a kept packet the copy is made only when bookmarks are not saved: the stored file gets
    // the contents of the work file. No archiver runs with either setting.
    job_.save_bookmarks = false;
    job_.status_file_name = "HIPBBS.XTI";
    job_.stored_status_name = "HIPBBS.004";
    save();
    EXPECT_TRUE(runner_.calls.empty());
    EXPECT_EQ(readFile(root_ / "PACKETS" / "HIPBBS.004"), "marks as opened");

    // With bookmarks saved, the stored file already holds them.
    writeFile(root_ / "WORK" / "HIPBBS.XTI", "other");
    job_.save_bookmarks = true;
    save();
    EXPECT_TRUE(runner_.calls.empty());
    EXPECT_EQ(readFile(root_ / "PACKETS" / "HIPBBS.004"), "marks as opened");

    // A stored name from the index never leads out of the directory.
    job_.save_bookmarks = false;
    // Joined to PACKETS, this name would lead to ESCAPED.004 one level up, which is the path
    // checked below.
    job_.stored_status_name = "../ESCAPED.004";
    save();
    EXPECT_FALSE(fs::exists(root_ / "ESCAPED.004"));

    // A link of the scratch name is removed, not copied through.
    fs::create_symlink(root_ / "made-by-the-link", root_ / "PACKETS" / "HIPBBS.004.$$$");
    writeFile(root_ / "WORK" / "HIPBBS.XTI", "marks of this visit");
    job_.stored_status_name = "HIPBBS.004";
    save();
    EXPECT_FALSE(fs::exists(root_ / "made-by-the-link"));
    EXPECT_EQ(readFile(root_ / "PACKETS" / "HIPBBS.004"), "marks of this visit");
    // symlink_status() looks at the name itself without following it, so this shows that the
    // stored file is a regular result and not the link moved into place.
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(root_ / "PACKETS" / "HIPBBS.004")));
}

}  // namespace
}  // namespace quillon::packets
