// Opening and closing packets when the disk lets the reader down: work
// directories that cannot be made, a full disk while the restart file or
// the status file is written, and what is left for the next start.
//
// A full disk is a file-size limit (writes past it fail with EFBIG) set in
// a forked child, so the test process never runs under it; the program
// ending is watched from outside the child too.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "frame/config_record.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "msgbase/status_file.h"
#include "packets/archiver_host.h"
#include "packets/archiver_status_save.h"
#include "packets/packet_open.h"
#include "packets/packets_inf.h"
#include "packets/reply_only.h"
#include "packets/restart_file.h"
#include "packets/unpack.h"
#include "platform/fixed_text.h"
#include "support/archive_fakes.h"
#include "support/fault_child.h"
#include "support/packet_life.h"
#include "support/screen_fixture.h"

namespace quillon::packets {
namespace {

namespace fs = std::filesystem;
using testing::ChildOutcome;
using testing::ChildReport;
using testing::PacketHome;
using testing::readFile;
using testing::samplePacket;
using testing::writeFile;

// The archivers for real, with something done right after each one ended
// (in the child: the disk fills up once the packet is unpacked).
class HostRunner : public ProgramRunner {
public:
    std::vector<fs::path> dirs;  // where each program ran
    std::function<void()> after;
    int run(const std::string& program, const std::string& argument, bool quiet) override {
        dirs.push_back(fs::current_path());
        const int status = programRunner().run(program, argument, quiet);
        if (after) after();
        return status;
    }
};

// Sets or clears the immutable flag (chattr +i) of a file or directory:
// nothing can be created in an immutable directory or removed from it, and
// an immutable file cannot be removed, not even by root. False on a file
// system that cannot do this.
bool setImmutable(const fs::path& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

// A directory that is immutable for as long as the object lives.
class ImmutableDirectory {
public:
    explicit ImmutableDirectory(const fs::path& dir) : dir_(dir) {
        fs::create_directories(dir_);
        works_ = setImmutable(dir_, true);
    }
    ~ImmutableDirectory() {
        if (works_) setImmutable(dir_, false);
    }
    bool works() const { return works_; }

private:
    fs::path dir_;
    bool works_ = false;
};

std::vector<std::string> entriesOf(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The names in dir that begin like the restart file's, in any case.
std::vector<std::string> restartFilesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const std::string& name : entriesOf(dir)) {
        std::string upper = name;
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (upper.rfind("~RESTART", 0) == 0) names.push_back(name);
    }
    return names;
}

class PacketFaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::resetRecordingScreen();
        // A start directory of the test's own, so that nothing else can
        // change it while the test looks for strays in it.
        previous_dir = fs::current_path();
        fs::current_path(start.path());
        start_dir = fs::current_path();
        start_entries = entriesOf(start_dir);
    }
    void TearDown() override {
        setOpeningSeams(nullptr, nullptr);
        std::error_code ec;
        fs::current_path(previous_dir, ec);
    }
    testing::RecordingConsole& con() {
        return dynamic_cast<testing::RecordingConsole&>(testing::headlessConsole());
    }
    bool shown(const std::string& text) {
        for (const auto& s : con().shots)
            if (s.find(text) != std::string::npos) return true;
        return false;
    }

    PacketSelection select(const std::string& file_name) {
        PacketSelection sel;
        sel.browse_dir = home.packets().string() + "/";
        sel.file_name = file_name;
        return sel;
    }
    // Opens the packet and leaves it as a killed reader would: the work
    // directories and the restart file stay, nothing is closed properly.
    void interruptedPacket(const std::string& file_name) {
        ASSERT_TRUE(beginPacket(select(file_name)));
        msgbase::closePacket();
        resetOpenPacketState();
        ASSERT_TRUE(readRestartFile(home.work().string()));
    }

    void setWorkDir(const fs::path& p) { setFieldText(frame::config().work_dir, p.string() + "/"); }
    void setReplyWorkDir(const fs::path& p) { setFieldText(frame::config().reply_work_dir, p.string() + "/"); }

    // Nothing of the packet is open and the start directory is as it was.
    void expectNothingOpen() {
        EXPECT_FALSE(openPacketState().is_open);
        EXPECT_FALSE(openPacketState().restart_file.isOpen());
        EXPECT_EQ(msgbase::openedPacket(), nullptr);
        EXPECT_EQ(fs::current_path(), start_dir);
        EXPECT_EQ(entriesOf(start_dir), start_entries);
    }

    PacketHome home;
    testing::TempDir start;
    fs::path previous_dir;
    fs::path start_dir;
    std::vector<std::string> start_entries;
};

// A packet of one area with many messages: its status file is far larger
// than the restart file. Message 150 is to the user.
testing::BlueWaveBuilder largePacket() {
    testing::BlueWaveBuilder b("MYBBS");
    auto& a = b.area("1", "LOCAL", "Local chat");
    for (int i = 1; i <= 300; ++i) a.message("Ann", i == 150 ? "John Doe" : "All", "Note", "Text");
    return b;
}

// --- work directories that cannot be made -----------------------------------------

TEST_F(PacketFaultsTest, WorkPathThatCannotBeMadeEndsTheProgramAtTheRestartFile) {
    home.zipPacket(samplePacket(), "MYBBS.SU1");
    struct Case {
        const char* what;
        // Points the Work path somewhere unusable; false when this file
        // system cannot make it so.
        std::function<bool(fs::path& work, std::unique_ptr<ImmutableDirectory>& lock)> make;
        bool archiver_runs;  // the Work path exists, so the archiver is started there
    };
    const Case cases[] = {
        {"below a plain file",
         [&](fs::path& work, std::unique_ptr<ImmutableDirectory>&) {
             writeFile(home.root() / "PLAIN", "not a directory");
             work = home.root() / "PLAIN" / "WORK";
             return true;
         },
         false},
        {"in a directory nothing can be added to",
         [&](fs::path& work, std::unique_ptr<ImmutableDirectory>& lock) {
             lock = std::make_unique<ImmutableDirectory>(home.root() / "LOCKED");
             work = home.root() / "LOCKED" / "WORK";
             return lock->works();
         },
         false},
        {"a directory nothing can be added to",
         [&](fs::path& work, std::unique_ptr<ImmutableDirectory>& lock) {
             lock = std::make_unique<ImmutableDirectory>(home.root() / "FROZEN");
             work = home.root() / "FROZEN";
             return lock->works();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path work;
        std::unique_ptr<ImmutableDirectory> lock;
        if (!c.make(work, lock)) {
            ADD_FAILURE() << "cannot make the directory immutable here";
            continue;
        }
        setWorkDir(work);
        HostRunner runner;
        setOpeningSeams(&runner, nullptr);
        testing::resetRecordingScreen();
        con().type("x");
        int status = -1;
        try {
            beginPacket(select("MYBBS.SU1"));
        } catch (const platform::ProgramExit& e) {
            status = e.status;
        }
        EXPECT_EQ(status, 1);
        const std::string message = "Could not create file " + (work / kRestartFileName).string() + "!";
        EXPECT_TRUE(shown(message));
        EXPECT_EQ(con().stdoutText(), message + "\n");
        EXPECT_EQ(con().keysLeft(), 0u);
        // The archiver never runs anywhere but in the Work path.
        if (c.archiver_runs) {
            ASSERT_EQ(runner.dirs.size(), 1u);
            EXPECT_EQ(runner.dirs[0], work);
        } else {
            EXPECT_TRUE(runner.dirs.empty());
        }
        EXPECT_TRUE(entriesOf(work).empty());
        EXPECT_TRUE(fs::exists(home.packets() / "MYBBS.SU1"));
        expectNothingOpen();
        resetOpenPacketState();
    }
}

TEST_F(PacketFaultsTest, ProgramThatEndsOverAWorkPathPutsTheTerminalBack) {
    home.zipPacket(samplePacket(), "MYBBS.SU1");
    writeFile(home.root() / "PLAIN", "not a directory");
    const fs::path work = home.root() / "PLAIN" / "WORK";
    setWorkDir(work);
    PacketSelection sel = select("MYBBS.SU1");
    // The whole visit as the packet list starts it.
    const ChildOutcome out = testing::runInChild([&](platform::HeadlessConsole& console, ChildReport&) {
        console.type("x");
        openMailPacket(sel);
        return 0;
    });
    const std::string message = "Could not create file " + (work / kRestartFileName).string() + "!";
    ASSERT_TRUE(out.exited) << out.fact("exception");
    EXPECT_EQ(out.exit_status, 1);
    EXPECT_EQ(out.fact("exception"), "");
    EXPECT_TRUE(out.shown(message));
    ASSERT_TRUE(out.terminalRestored());
    EXPECT_NE(out.fact("restored_screen").find(message), std::string::npos);
    EXPECT_EQ(out.fact("stdout"), message + "\n");
}

// --- a full disk ----------------------------------------------------------------------

TEST_F(PacketFaultsTest, FullDiskAtTheRestartFileEndsTheProgramAndLeavesNoRestart) {
    home.zipPacket(samplePacket(), "MYBBS.SU1");
    for (uint64_t limit : {0u, 100u}) {
        SCOPED_TRACE(limit);
        PacketSelection sel = select("MYBBS.SU1");
        const ChildOutcome out = testing::runInChild([&](platform::HeadlessConsole& console, ChildReport& r) {
            HostRunner runner;
            // The packet is unpacked; then the disk is full.
            runner.after = [&] { r.flag("limited", testing::limitFileSize(limit)); };
            setOpeningSeams(&runner, nullptr);
            console.type("x");
            openMailPacket(sel);
            return 0;
        });
        const std::string message =
            "Could not create file " + (home.work() / kRestartFileName).string() + "!";
        ASSERT_TRUE(out.exited) << out.fact("exception");
        EXPECT_EQ(out.fact("limited"), "yes");
        EXPECT_EQ(out.exit_status, 1);
        EXPECT_TRUE(out.shown(message));
        EXPECT_TRUE(out.terminalRestored());
        EXPECT_EQ(out.fact("stdout"), message + "\n");
        // The next start finds nothing to resume, and no piece of a record.
        EXPECT_FALSE(readRestartFile(home.work().string()));
        EXPECT_EQ(restartFilesIn(home.work()), std::vector<std::string>{});
        EXPECT_TRUE(fs::exists(home.packets() / "MYBBS.SU1"));
    }
}

TEST_F(PacketFaultsTest, FullDiskAtTheRestartFileOfAResumedPacketKeepsItResumable) {
    home.zipPacket(samplePacket(), "MYBBS.SU1");
    interruptedPacket("MYBBS.SU1");
    const std::string before = readFile(home.work() / kRestartFileName);
    PacketSelection sel = home.restartSelection();
    ASSERT_TRUE(sel.restart);
    for (uint64_t limit : {0u, 100u}) {
        SCOPED_TRACE(limit);
        const ChildOutcome out = testing::runInChild([&](platform::HeadlessConsole& console, ChildReport& r) {
            r.flag("limited", testing::limitFileSize(limit));
            console.type("x");
            openMailPacket(sel);
            return 0;
        });
        ASSERT_TRUE(out.exited) << out.fact("exception");
        EXPECT_EQ(out.fact("limited"), "yes");
        EXPECT_EQ(out.exit_status, 1);
        EXPECT_TRUE(out.terminalRestored());
        EXPECT_EQ(out.fact("stdout"),
                  "Could not create file " + (home.work() / kRestartFileName).string() + "!\n");
        // The restart file it could not rewrite is still the one that
        // resumes the packet.
        EXPECT_EQ(readFile(home.work() / kRestartFileName), before);
        EXPECT_EQ(restartFilesIn(home.work()), std::vector<std::string>{kRestartFileName});
    }
    ASSERT_TRUE(beginPacket(home.restartSelection()));
    EXPECT_TRUE(openPacketState().restart);
    EXPECT_EQ(openPacketState().messages, 3u);
    closeOpenedPacket();
}

TEST_F(PacketFaultsTest, FullDiskAtTheStatusFileShowsItsBoxAndLeavesNothingOpen) {
    home.zipPacket(largePacket(), "MYBBS.SU1");
    PacketSelection sel = select("MYBBS.SU1");
    const ChildOutcome out = testing::runInChild([&](platform::HeadlessConsole& console, ChildReport& r) {
        HostRunner runner;
        // Room for the restart file, not for 300 status words.
        runner.after = [&] { r.flag("limited", testing::limitFileSize(256)); };
        setOpeningSeams(&runner, nullptr);
        console.pause(6000);
        const bool opened = beginPacket(sel);
        r.flag("opened", opened);
        r.flag("is_open", openPacketState().is_open);
        r.flag("packet_object", msgbase::openedPacket() != nullptr);
        r.flag("restart_file_open", openPacketState().restart_file.isOpen());
        r.flag("restart_file_on_disk", fs::exists(home.work() / kRestartFileName));
        // With room again the same packet opens with every status word.
        runner.after = nullptr;
        r.flag("unlimited", testing::unlimitFileSize());
        r.flag("reopened", beginPacket(sel));
        r.set("messages", std::to_string(openPacketState().messages));
        if (msgbase::MailPacket* p = msgbase::openedPacket()) {
            const msgbase::AreaRef area = p->areaRecord(1);
            p->selectArea(area);
            r.set("unread", std::to_string(p->unreadCount(area)));
            r.set("status150", std::to_string(p->readStatus(150)));
            r.set("status300", std::to_string(p->readStatus(300)));
        }
        closeOpenedPacket();
        return 0;
    });
    ASSERT_TRUE(out.exited) << out.fact("exception");
    EXPECT_EQ(out.exit_status, 0);
    EXPECT_EQ(out.fact("exception"), "");
    EXPECT_EQ(out.fact("limited"), "yes");
    EXPECT_TRUE(out.shown("Error opening mail packet"));
    EXPECT_TRUE(out.shown("Could not write to file! Out of disk space?"));
    EXPECT_EQ(out.fact("opened"), "no");
    EXPECT_EQ(out.fact("is_open"), "no");
    EXPECT_EQ(out.fact("packet_object"), "no");
    EXPECT_EQ(out.fact("restart_file_open"), "no");
    EXPECT_EQ(out.fact("restart_file_on_disk"), "no");
    EXPECT_FALSE(out.terminalRestored());
    EXPECT_EQ(out.fact("reopened"), "yes");
    EXPECT_EQ(out.fact("messages"), "300");
    EXPECT_EQ(out.fact("unread"), "300");
    EXPECT_EQ(out.fact("status150"), std::to_string(msgbase::ST_PERSONAL));
    EXPECT_EQ(out.fact("status300"), "0");
}

TEST_F(PacketFaultsTest, StatusFileThatCannotBeCreatedShowsItsBoxAndRemovesTheRestartFile) {
    home.zipPacket(samplePacket(), "MYBBS.SU1");
    interruptedPacket("MYBBS.SU1");
    // A resumed packet whose status file name is taken by a directory.
    fs::remove(home.work() / "MYBBS.XTI");
    fs::create_directory(home.work() / "MYBBS.XTI");
    con().pause(6000);
    EXPECT_FALSE(beginPacket(home.restartSelection()));
    EXPECT_TRUE(shown("Error opening mail packet"));
    EXPECT_TRUE(shown("Could not create file!"));
    expectNothingOpen();
    EXPECT_FALSE(fs::exists(home.work() / kRestartFileName));
    EXPECT_FALSE(readRestartFile(home.work().string()));
}


// --- a Reply work path that cannot be made ---------------------------------------

TEST_F(PacketFaultsTest, PacketOpensAndClosesWithoutAReplyWorkPath) {
    home.zipPacket(samplePacket(), "MYBBS.SU1");
    writeFile(home.root() / "PLAIN", "not a directory");
    setReplyWorkDir(home.root() / "PLAIN" / "REPLY");
    ASSERT_TRUE(beginPacket(select("MYBBS.SU1")));
    msgbase::MailPacket* p = msgbase::openedPacket();
    ASSERT_NE(p, nullptr);
    // No reply store: nothing can be stored, nothing is counted.
    EXPECT_FALSE(p->reply_store_open);
    EXPECT_EQ(p->info.reply_count, 0u);
    EXPECT_EQ(openPacketState().messages, 3u);
    closeOpenedPacket();
    expectNothingOpen();
    EXPECT_FALSE(fs::exists(home.replies() / "MYBBS.NEW"));
    EXPECT_TRUE(entriesOf(home.work()).empty());
    EXPECT_FALSE(readRestartFile(home.work().string()));
    EXPECT_TRUE(fs::exists(home.packets() / "MYBBS.SU1"));
}

TEST_F(PacketFaultsTest, OldReplyPacketThatCannotBeLoadedIsNotLost) {
    home.zipPacket(samplePacket(), "MYBBS.SU1");
    {
        testing::TempDir staging;
        writeFile(staging / "MYBBS.REQ", "OLDFILE.ZIP\r\n");
        ASSERT_EQ(testing::runCommand("cd " + testing::shellWord(staging.path().string()) + " && zip -q -j " +
                                      testing::shellWord((home.replies() / "MYBBS.NEW").string()) + " MYBBS.REQ"),
                  0);
    }
    const std::string reply_packet = readFile(home.replies() / "MYBBS.NEW");
    struct Case {
        const char* what;
        std::function<bool(std::unique_ptr<ImmutableDirectory>& lock)> make;
    };
    const Case cases[] = {
        {"below a plain file",
         [&](std::unique_ptr<ImmutableDirectory>&) {
             writeFile(home.root() / "PLAIN", "not a directory");
             setReplyWorkDir(home.root() / "PLAIN" / "REPLY");
             return true;
         }},
        {"a directory nothing can be added to",
         [&](std::unique_ptr<ImmutableDirectory>& lock) {
             lock = std::make_unique<ImmutableDirectory>(home.root() / "FROZEN");
             setReplyWorkDir(home.root() / "FROZEN");
             return lock->works();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<ImmutableDirectory> lock;
        if (!c.make(lock)) {
            ADD_FAILURE() << "cannot make the directory immutable here";
            continue;
        }
        testing::resetRecordingScreen();
        con().type("l");  // load it
        con().type("x");  // the notice that it could not be
        ASSERT_TRUE(beginPacket(select("MYBBS.SU1")));
        EXPECT_TRUE(shown("Reply packet not loaded"));
        EXPECT_EQ(con().keysLeft(), 0u);
        // Not settled: no reply packet is built over it, changes ask first.
        EXPECT_FALSE(openPacketState().settled);
        EXPECT_EQ(readRestartFile(home.work().string())->reply_packet_settled, 0);
        closeOpenedPacket();
        expectNothingOpen();
        // The replies it holds are still there to be loaded another time.
        ASSERT_TRUE(fs::exists(home.replies() / "MYBBS.NEW"));
        EXPECT_EQ(readFile(home.replies() / "MYBBS.NEW"), reply_packet);
        EXPECT_FALSE(fs::exists(home.replies() / "MYBBS.BAK"));
        resetOpenPacketState();
    }
}

TEST(ReplyPacketLoading, NothingIsLoadedIntoAReplyWorkPathThatCannotBeMade) {
    testing::TempDir root;
    writeFile(root / "PLAIN", "not a directory");
    writeFile(root / "MYBBS.NEW", std::string("PK\3\4") + std::string(40, 'x'));
    ArchiverSettings settings;
    settings.unpack_cmd[static_cast<size_t>(ArchiverType::Zip)] = "unzip -o -j";
    settings.reply_work_dir = (root / "PLAIN" / "REPLY").string();
    std::vector<std::string> order;
    ReplyStoreHooks hooks;
    hooks.close_replies = [&] { order.push_back("close"); };
    hooks.mark_settled = [&] { order.push_back("settled"); };
    hooks.open_replies = [&](const std::string& base) { order.push_back("open " + base); };
    testing::RecordingRunner runner;
    testing::RecordingArchiverUi ui;
    EXPECT_FALSE(unpackReplyPacket((root / "MYBBS.NEW").string(), "MYBBS", settings, hooks, runner, ui));
    EXPECT_EQ(order, (std::vector<std::string>{"close", "open " + (root / "PLAIN" / "REPLY").string() + "/MYBBS."}));
    EXPECT_TRUE(runner.calls.empty());
    EXPECT_EQ(ui.notices, std::vector<std::string>{"Reply packet not loaded"});
    EXPECT_TRUE(fs::exists(root / "MYBBS.NEW"));

    // A usable one takes it, and keeps no probe behind.
    settings.reply_work_dir = (root / "REPLY").string();
    order.clear();
    runner.action = [](const testing::RecordingRunner::Call&) { writeFile("MYBBS.REQ", "FILES.ZIP\r\n"); };
    EXPECT_TRUE(unpackReplyPacket((root / "MYBBS.NEW").string(), "MYBBS", settings, hooks, runner, ui));
    EXPECT_EQ(order, (std::vector<std::string>{"close", "settled", "open " + (root / "REPLY").string() + "/MYBBS."}));
    EXPECT_EQ(runner.calls.size(), 1u);
    EXPECT_EQ(entriesOf(root / "REPLY"), std::vector<std::string>{"MYBBS.REQ"});
}

TEST_F(PacketFaultsTest, ReplyOnlyModeKeepsAnOldReplyPacketItCannotLoad) {
    home.zipPacket(samplePacket(), "MYBBS.SU1");
    // A first visit leaves the host information file.
    ASSERT_TRUE(beginPacket(select("MYBBS.SU1")));
    closeOpenedPacket();
    const fs::path reply_packet = home.replies() / "MYBBS.NEW";
    {
        testing::TempDir staging;
        writeFile(staging / "MYBBS.REQ", "OLDFILE.ZIP\r\n");
        ASSERT_EQ(testing::runCommand("cd " + testing::shellWord(staging.path().string()) + " && zip -q -j " +
                                      testing::shellWord(reply_packet.string()) + " MYBBS.REQ"),
                  0);
    }
    const std::string bytes = readFile(reply_packet);
    writeFile(home.root() / "PLAIN", "not a directory");
    setReplyWorkDir(home.root() / "PLAIN" / "REPLY");
    con().type("l");  // load it
    con().type("x");  // the notice that it could not be
    con().type("l");  // leave
    runReplyOnly("MYBBS");
    EXPECT_TRUE(shown("Reply packet not loaded"));
    EXPECT_EQ(con().keysLeft(), 0u);
    EXPECT_EQ(readFile(reply_packet), bytes);
    EXPECT_FALSE(fs::exists(home.replies() / "MYBBS.BAK"));
    expectNothingOpen();
    EXPECT_FALSE(msgbase::theOpenPacket().informationOnly());
}

// --- closing ---------------------------------------------------------------------------

TEST_F(PacketFaultsTest, FullDiskWhileSavingBookmarksLeavesThePacketAsItWas) {
    const fs::path packet = home.zipPacket(largePacket(), "MYBBS.SU1");
    const std::string bytes = readFile(packet);
    const auto time = fs::last_write_time(packet);
    PacketSelection sel = select("MYBBS.SU1");
    const ChildOutcome out = testing::runInChild([&](platform::HeadlessConsole&, ChildReport& r) {
        if (!beginPacket(sel)) return 2;
        msgbase::MailPacket* p = msgbase::openedPacket();
        const msgbase::AreaRef area = p->areaRecord(1);
        p->selectArea(area);
        p->writeStatus(1, p->readStatus(1) | msgbase::ST_READ);
        p->flushStatus();
        openPacketState().choices.save_bookmarks = true;
        // The archiver cannot write the new archive.
        r.flag("limited", testing::limitFileSize(1024));
        closeOpenedPacket();
        r.flag("is_open", openPacketState().is_open);
        return 0;
    });
    ASSERT_TRUE(out.exited) << out.fact("exception");
    EXPECT_EQ(out.exit_status, 0);
    EXPECT_EQ(out.fact("limited"), "yes");
    EXPECT_EQ(out.fact("is_open"), "no");
    EXPECT_FALSE(out.terminalRestored());
    // Not a byte of the packet changed, nor its date. (What the archiver
    // itself leaves behind on a full disk, such as zip's temporary file, is
    // the archiver's.)
    EXPECT_EQ(readFile(packet), bytes);
    EXPECT_EQ(fs::last_write_time(packet), time);
    EXPECT_EQ(testing::runCommand("unzip -tq " + testing::shellWord(packet.string()) + " >/dev/null"), 0);
    // Nothing needed building, so the work directories were emptied.
    EXPECT_TRUE(entriesOf(home.work()).empty());
}

TEST_F(PacketFaultsTest, FullDiskWhileBuildingTheReplyPacketKeepsEverythingForTheNextStart) {
    home.zipPacket(samplePacket(), "MYBBS.SU1");
    const fs::path reply_packet = home.replies() / "MYBBS.NEW";
    {
        testing::TempDir staging;
        writeFile(staging / "MYBBS.REQ", "OLDFILE.ZIP\r\n");
        ASSERT_EQ(testing::runCommand("cd " + testing::shellWord(staging.path().string()) + " && zip -q -j " +
                                      testing::shellWord(reply_packet.string()) + " MYBBS.REQ"),
                  0);
    }
    const std::string old_reply_packet = readFile(reply_packet);
    PacketSelection sel = select("MYBBS.SU1");
    const ChildOutcome out = testing::runInChild([&](platform::HeadlessConsole& console, ChildReport& r) {
        console.type("l");  // load the old reply packet
        if (!beginPacket(sel)) return 2;
        // A new file request beside the loaded one.
        writeFile(home.replyWork() / "MYBBS.REQ", "OLDFILE.ZIP\r\nNEWFILE.ZIP\r\n");
        r.flag("limited", testing::limitFileSize(64));
        console.type("x");  // the box that says the reply packet was not made
        closeOpenedPacket();
        r.flag("is_open", openPacketState().is_open);
        return 0;
    });
    ASSERT_TRUE(out.exited) << out.fact("exception");
    EXPECT_EQ(out.exit_status, 0);
    EXPECT_EQ(out.fact("limited"), "yes");
    EXPECT_EQ(out.fact("is_open"), "no");
    EXPECT_TRUE(out.shown("Packet not found!"));
    EXPECT_TRUE(out.shown("Reply packet not found, you possibly have invalid packer"));
    // The old reply packet is back under its name, whole.
    EXPECT_EQ(readFile(reply_packet), old_reply_packet);
    EXPECT_FALSE(fs::exists(home.replies() / "MYBBS.BAK"));
    // The replies and the restart file wait for the next start.
    EXPECT_EQ(readFile(home.replyWork() / "MYBBS.REQ"), "OLDFILE.ZIP\r\nNEWFILE.ZIP\r\n");
    auto restart = readRestartFile(home.work().string());
    ASSERT_TRUE(restart);
    EXPECT_EQ(fieldText(restart->packet_file_name), "MYBBS.SU1");
    EXPECT_EQ(restart->reply_packet_settled, 1);

    // Resumed with room on the disk, the packet closes with its reply packet.
    ASSERT_TRUE(beginPacket(home.restartSelection()));
    EXPECT_TRUE(openPacketState().settled);
    closeOpenedPacket();
    EXPECT_EQ(testing::runCommand("unzip -p " + testing::shellWord(reply_packet.string()) +
                                  " MYBBS.REQ | grep -q NEWFILE.ZIP"),
              0);
    EXPECT_FALSE(readRestartFile(home.work().string()));
    EXPECT_TRUE(entriesOf(home.replyWork()).empty());
}

TEST_F(PacketFaultsTest, WorkFileThatCannotBeErasedEndsTheProgram) {
    home.zipPacket(samplePacket(), "MYBBS.SU1");
    const PacketSelection sel = select("MYBBS.SU1");
    struct Case {
        const char* what;
        fs::path stuck;
        bool at_close;  // made unremovable while the packet is open, else before opening
        const char* keys;
    };
    const Case cases[] = {
        {"opening: a file left in the Work path", home.work() / "STUCK.DAT", false, "x"},
        // It holds an unsent reply for all the reader knows: asked first.
        {"opening: a file left in the Reply work path", home.replyWork() / "STUCK.DAT", false, "yx"},
        {"closing", home.work() / "STUCK.DAT", true, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(c.stuck, "x");
        const bool could = c.at_close || setImmutable(c.stuck, true);
        const ChildOutcome out = testing::runInChild([&](platform::HeadlessConsole& console, ChildReport& r) {
            if (c.at_close) {
                fs::remove(c.stuck);
                if (!beginPacket(sel)) return 2;
                writeFile(c.stuck, "x");
                r.flag("immutable", setImmutable(c.stuck, true));
                console.type(c.keys);
                closeOpenedPacket();
            } else {
                console.type(c.keys);
                beginPacket(sel);
                r.flag("went_on", true);
            }
            return 0;
        });
        const bool made = c.at_close ? out.fact("immutable") == "yes" : could;
        setImmutable(c.stuck, false);
        if (!made) GTEST_SKIP() << "this file system cannot make a file unremovable";
        const std::string message = "Sorry, file '" + c.stuck.string() + "' couldn't be erased!";
        ASSERT_TRUE(out.exited) << out.fact("exception");
        EXPECT_EQ(out.exit_status, 1);
        EXPECT_FALSE(out.has("went_on"));
        EXPECT_TRUE(out.shown(message));
        ASSERT_TRUE(out.terminalRestored());
        EXPECT_NE(out.fact("restored_screen").find(message), std::string::npos);
        EXPECT_EQ(out.fact("stdout"), message + "\n");
        EXPECT_TRUE(fs::exists(home.packets() / "MYBBS.SU1"));
        if (!c.at_close) {
            // Stopped before anything was unpacked beside the stuck file.
            EXPECT_EQ(entriesOf(home.work()), c.stuck.parent_path() == home.work()
                                                  ? std::vector<std::string>{"STUCK.DAT"}
                                                  : std::vector<std::string>{});
        }
        fs::remove(c.stuck);
        resetOpenPacketState();
    }
}

TEST_F(PacketFaultsTest, RenameThatFailsOnDiskIsDroppedAndTheRecordKeepsTheOldName) {
    home.zipPacket(samplePacket(), "MYBBS.SU1");
    // The new name is taken by a directory in the browse directory.
    writeFile(home.packets() / "MYBBS.001" / "INSIDE", "x");
    PacketsInf created;
    ASSERT_TRUE(created.open(home.data().string() + "/"));
    created.close();
    ASSERT_TRUE(beginPacket(select("MYBBS.SU1")));
    openPacketState().choices.rename = true;
    openPacketState().choices.new_name = "MYBBS.001";
    closeOpenedPacket();
    expectNothingOpen();
    EXPECT_TRUE(fs::is_regular_file(home.packets() / "MYBBS.SU1"));
    EXPECT_TRUE(fs::exists(home.packets() / "MYBBS.001" / "INSIDE"));
    PacketsInf inf;
    ASSERT_TRUE(inf.openExisting(home.data().string() + "/"));
    const std::vector<PacketRecord> records = inf.readAll();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(recordFileName(records[0]), "MYBBS.SU1");
    const unsigned messages = records[0].message_count;
    EXPECT_EQ(messages, 3u);
}

TEST_F(PacketFaultsTest, MoveToAnOldPacketsDirectoryThatCannotBeMadeKeepsThePacket) {
    const fs::path packet = home.zipPacket(samplePacket(), "MYBBS.SU1");
    const std::string bytes = readFile(packet);
    writeFile(home.root() / "PLAIN", "not a directory");
    setFieldText(frame::config().old_packet_dir, (home.root() / "PLAIN" / "OLD").string() + "/");
    ASSERT_TRUE(beginPacket(select("MYBBS.SU1")));
    openPacketState().choices.move = true;
    con().type("x");  // the box that says so
    closeOpenedPacket();
    EXPECT_TRUE(shown("The packet MYBBS.SU1 could not be moved to"));
    EXPECT_EQ(con().keysLeft(), 0u);
    expectNothingOpen();
    EXPECT_EQ(readFile(packet), bytes);
    EXPECT_EQ(readFile(home.root() / "PLAIN"), "not a directory");
}

TEST(StatusFileOfAKeptUnpackedPacket, FullDiskWhileCopyingItBackLeavesTheStoredFileWhole) {
    testing::TempDir root;
    // The copy made when the packet was opened, and the stored file that
    // got this visit's marks since.
    std::string at_open(3000, '\0');
    std::string stored_now(3000, '\0');
    for (size_t i = 0; i < at_open.size(); i += 2) {
        at_open[i] = '\x04';
        stored_now[i] = '\x05';
    }
    writeFile(root / "WORK" / "MYBBS.XTI", at_open);
    writeFile(root / "PACKETS" / "MYBBS.000", stored_now);
    ArchiverSettings settings;
    settings.work_dir = (root / "WORK").string();
    settings.unpacked_dir = (root / "PACKETS").string();
    StatusSaveJob job;
    job.browse_dir = (root / "DOWNLOAD").string();
    job.packet_file_name = "MYBBS.HIP";
    job.status_file_name = "MYBBS.XTI";
    job.kept_unpacked = true;
    job.stored_status_name = "MYBBS.000";

    const ChildOutcome out = testing::runInChild([&](platform::HeadlessConsole&, ChildReport& r) {
        testing::RecordingRunner runner;
        testing::RecordingArchiverUi ui;
        r.flag("limited", testing::limitFileSize(1000));
        saveStatusFileIntoPacket(job, settings, runner, ui);
        return 0;
    });
    ASSERT_TRUE(out.exited) << out.fact("exception");
    EXPECT_EQ(out.fact("limited"), "yes");
    // Not half of each: the marks of this visit stay rather than a cut
    // file that forgets the rest.
    EXPECT_TRUE(readFile(root / "PACKETS" / "MYBBS.000") == stored_now)
        << readFile(root / "PACKETS" / "MYBBS.000").size() << " bytes";
    EXPECT_EQ(entriesOf(root / "PACKETS"), std::vector<std::string>{"MYBBS.000"});

    // With room it is copied back whole.
    testing::RecordingRunner runner;
    testing::RecordingArchiverUi ui;
    saveStatusFileIntoPacket(job, settings, runner, ui);
    EXPECT_TRUE(readFile(root / "PACKETS" / "MYBBS.000") == at_open);
    EXPECT_EQ(entriesOf(root / "PACKETS"), std::vector<std::string>{"MYBBS.000"});
}

}  // namespace
}  // namespace quillon::packets
