/*
 * Checks the path and directory helpers that unpacking rests on: turning DOS paths into host
 * paths, telling plain file names from others, finding files in any case, and creating, emptying
 * and sweeping work directories. The directory tests use real files, links and pipes under a
 * temporary root. They look at what is left inside, and also at files outside that links lead to,
 * which must stay as they were.
 */
#include "packets/work_dirs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/headless_console.h"
#include "support/archive_fakes.h"
#include "support/test_paths.h"

namespace quillon::packets {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::RecordingArchiverUi;
using testing::TempDir;
using testing::writeFile;

TEST(WorkDirPaths, HostSpellingAndJoining) {
    EXPECT_EQ(hostPath("C:\\QLN\\WORK\\"), "/QLN/WORK/");
    EXPECT_EQ(hostPath("WORK\\TMP"), "WORK/TMP");
    EXPECT_EQ(hostPath("/home/u/WORK/"), "/home/u/WORK/");
    EXPECT_EQ(joinPath("/q/WORK/", "A.TXT"), "/q/WORK/A.TXT");
    // A separator is added only where the directory lacks one. An empty directory gets none, since
    // "/A.TXT" would point to the root.
    EXPECT_EQ(joinPath("/q/REPLY", "A.TXT"), "/q/REPLY/A.TXT");
    EXPECT_EQ(joinPath("C:\\Q\\REPLY", "A.TXT"), "/Q/REPLY/A.TXT");
    EXPECT_EQ(joinPath("", "A.TXT"), "A.TXT");
}

TEST(WorkDirPaths, PlainFileNames) {
    struct Case {
        const char* name;
        bool plain;
    };
    // A plain name needs no extension, but it must be a single name: separators, drive colons,
    // wildcards, blanks, quotes and control characters all rule it out, as do the empty name and
    // the two dot entries.
    const Case cases[] = {
        {"MYBBS.QWK", true}, {"~RESTART.QLN", true}, {"mybbs", true}, {"A-B_C.1", true},
        {"", false}, {".", false}, {"..", false}, {"../X", false}, {"a/b", false},
        {"a\\b", false}, {"C:X", false}, {"*.*", false}, {"A?.TXT", false},
        {"a b", false}, {">nul", false}, {"a\"b", false}, {"a|b", false}, {"a\nb", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isPlainFileName(c.name), c.plain);
    }
}

TEST(WorkDirPaths, CaselessLookup) {
    TempDir dir;
    writeFile(dir / "mybbs.qwk", "x");
    auto found = findCaseless(dir.path().string(), "MYBBS.QWK");
    ASSERT_TRUE(found);
    // The result carries the name as it is on disk, not as it was asked for, so it can be opened
    // on a file system that minds the case.
    EXPECT_EQ(fs::path(*found).filename(), "mybbs.qwk");
    EXPECT_TRUE(plainFileExists(dir.path().string(), "MyBbS.QwK"));
    EXPECT_FALSE(findCaseless(dir.path().string(), "OTHER.QWK"));
    EXPECT_FALSE(findCaseless(dir.path().string(), "../mybbs.qwk"));
    EXPECT_TRUE(removeCaseless(dir.path().string(), "MYBBS.QWK"));
    EXPECT_FALSE(fs::exists(dir / "mybbs.qwk"));
    // The file went with the first call, so there is nothing left to remove and the answer is
    // false.
    EXPECT_FALSE(removeCaseless(dir.path().string(), "MYBBS.QWK"));
}

TEST(WorkDirs, EnsureCreatesTheWholePath) {
    TempDir dir;
    // A host path with a DOS tail and a closing backslash: both spellings in one path must work,
    // and three levels are created at once.
    std::string dos = (dir.path() / "A").string() + "\\B\\C\\";
    EXPECT_TRUE(ensureDirectory(dos));
    EXPECT_TRUE(fs::is_directory(dir / "A" / "B" / "C"));
    EXPECT_TRUE(ensureDirectory(dos));  // already there
    writeFile(dir / "FILE", "x");
    // FILE is a regular file and cannot hold a subdirectory, so the failure must come back as
    // false.
    EXPECT_FALSE(ensureDirectory((dir / "FILE" / "SUB").string()));
}

TEST(WorkDirs, EraseRemovesFilesAndLinksButNeverWhatLinksPointTo) {
    TempDir root;
    fs::path work = root / "WORK";
    writeFile(root / "outside" / "keep.txt", "keep");
    writeFile(work / "A.TXT", "a");
    writeFile(work / "b.dat", "b");
    writeFile(work / "noext", "c");
    fs::create_symlink(root / "outside" / "keep.txt", work / "link");
    // A link to a directory is removed as a link. Going into it would erase keep.txt outside.
    fs::create_directory_symlink(root / "outside", work / "dirlink");
    // Emptying does not touch real subdirectories; mine and its contents stay.
    writeFile(work / "mine" / "own.txt", "user's");
    RecordingArchiverUi ui;
    eraseWorkDirectory(work.string(), ui);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(work)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"mine"});
    EXPECT_EQ(readFile(work / "mine" / "own.txt"), "user's");
    EXPECT_EQ(readFile(root / "outside" / "keep.txt"), "keep");
    EXPECT_TRUE(ui.fatal_messages.empty());
    eraseWorkDirectory((root / "MISSING").string(), ui);  // nothing to do
    EXPECT_TRUE(ui.fatal_messages.empty());
}

// Makes a file impossible to remove, also for root: the immutable flag
// (for root) or a read-only directory (for anybody else). Undone when the
// object goes.
class UnremovableFile {
public:
    UnremovableFile(const fs::path& dir, const std::string& name) : dir_(dir), file_(dir / name) {
        writeFile(file_, "x");
        // Root may delete from a read-only directory, so it needs the immutable flag. For other
        // users the directory is made read-only, because removing a file takes write permission on
        // its directory and not on the file.
        if (geteuid() == 0) {
            immutable_ = setImmutable(true);
        } else {
            fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
            read_only_dir_ = true;
        }
    }
    // Without this the temporary directory could not be deleted afterwards.
    ~UnremovableFile() {
        if (immutable_) setImmutable(false);
        if (read_only_dir_) fs::permissions(dir_, fs::perms::owner_all);
    }
    // False only when root could not set the flag, for instance on a file system without such
    // flags; the test is then skipped.
    bool works() const { return immutable_ || read_only_dir_; }

private:
    bool setImmutable(bool on) {
        // Opening for reading is enough to change flags, and an immutable file could not be opened
        // for writing when the flag is to be cleared.
        int fd = open(file_.c_str(), O_RDONLY);
        if (fd < 0) return false;
        int flags = 0;
        // The present flags are read first, so that one bit changes and the others are written
        // back as they were.
        bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        close(fd);
        return ok;
    }
    fs::path dir_, file_;
    bool immutable_ = false;
    bool read_only_dir_ = false;
};

TEST(WorkDirs, AFileThatCannotBeErasedEndsTheProgram) {
    // With the headless platform the end of the program arrives as a ProgramExit exception, which
    // the test can catch.
    platform::installHeadless();
    TempDir root;
    fs::path work = root / "WORK";
    fs::create_directories(work);
    // Declared after root, so it is destroyed first and the file is removable again when the
    // temporary directory is cleaned up.
    UnremovableFile stuck(work, "STUCK.DAT");
    if (!stuck.works()) GTEST_SKIP() << "this file system cannot make a file unremovable";
    RecordingArchiverUi ui;
    try {
        eraseWorkDirectory(work.string(), ui);
        ADD_FAILURE() << "the program went on";
    } catch (const platform::ProgramExit& e) {
        EXPECT_EQ(e.status, 1);
    }
    ASSERT_EQ(ui.fatal_messages.size(), 1u);
    EXPECT_EQ(ui.fatal_messages[0], "Sorry, file '" + (work / "STUCK.DAT").string() + "' couldn't be erased!\n");
}

TEST(WorkDirs, SweepLeavesOnlyPlainFiles) {
    TempDir root;
    fs::path work = root / "WORK";
    writeFile(root / "outside" / "target", "orig");
    writeFile(work / "MAIL.DAT", "mail");
    writeFile(work / "made" / "deep" / "x.txt", "x");
    writeFile(work / "before" / "y.txt", "y");
    fs::create_symlink(root / "outside" / "target", work / "evil");
    fs::create_directory_symlink(root / "outside", work / "dirlink");
    // Its target does not exist, so a check that follows links would see no file here. The entry
    // itself has to be examined.
    fs::create_symlink("dangling-target", work / "dangling");
    ASSERT_EQ(mkfifo((work / "pipe").c_str(), 0600), 0);
    // A hard link looks like a regular file; only its link count of 2 tells that writing to it
    // would change the file outside.
    fs::create_hard_link(root / "outside" / "target", work / "HARD.XTI");

    // The second argument names entries to spare: before stays although it is a directory, while
    // made goes with everything below it.
    std::vector<std::string> removed = sweepWorkDirectory(work.string(), {"before"});
    // Sorted by byte value, which puts capitals before small letters.
    EXPECT_EQ(removed, (std::vector<std::string>{"HARD.XTI", "dangling", "dirlink", "evil", "made",
                                                 "pipe"}));
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(work)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"MAIL.DAT", "before"}));
    EXPECT_EQ(readFile(root / "outside" / "target"), "orig");
    // Removing the link brings the count back from 2 to 1, and the outside file keeps its
    // contents.
    EXPECT_EQ(fs::hard_link_count(root / "outside" / "target"), 1u);
}

TEST(WorkDirs, UnsentReplyFiles) {
    TempDir dir;
    writeFile(dir / "MYBBS.UPL", std::string(256, '\0'));  // a reply store without replies
    // An empty file holds nothing that could be lost, so it does not count as unsent.
    writeFile(dir / "EMPTY.TXT", "");
    EXPECT_TRUE(unsentReplyFiles(dir.path().string()).empty());
    writeFile(dir / "MYBBS.REQ", "FILE.ZIP");
    // These are zero bytes too, so the size decides: 576 is more than the 256 of a store without
    // replies.
    writeFile(dir / "OTHER.UPL", std::string(256 + 320, '\0'));
    EXPECT_EQ(unsentReplyFiles(dir.path().string()),
              (std::vector<std::string>{"MYBBS.REQ", "OTHER.UPL"}));
    // A directory that does not exist holds no replies; this is an empty result and not an error.
    EXPECT_TRUE(unsentReplyFiles((dir / "MISSING").string()).empty());
}

}  // namespace
}  // namespace quillon::packets
