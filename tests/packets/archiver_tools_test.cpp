// The archiver operations with the real archivers installed on this host
// (scripts/deps installs them): every default command line does what the
// reader needs of it, and archives from strangers, with absolute paths,
// "../" parts and symbolic links, leave nothing outside the two work
// directories.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "packets/archiver.h"
#include "frame/config_record.h"
#include "packets/archiver_host.h"
#include "packets/archiver_settings.h"
#include "packets/archiver_status_save.h"
#include "packets/reply_packet.h"
#include "packets/unpack.h"
#include "platform/headless_console.h"
#include "platform/program_runner.h"
#include "support/archive_builders.h"
#include "support/archive_fakes.h"
#include "support/test_paths.h"

namespace quillon::packets {
namespace {

namespace fs = std::filesystem;
using testing::ArchiveMember;
using testing::readFile;
using testing::RecordingArchiverUi;
using testing::TempDir;
using testing::writeFile;

// Runs the pack and unpack command lines through a real program runner against a temporary tree
// and judges them by what lands on disk. Archives come either from byte-level builders or from
// packing files with the archiver itself. They then go through unpackPacket, unpackReplyPacket,
// buildReplyPacket or saveStatusFileIntoPacket, and the results are compared as maps of name to
// contents. The tree, settings and UI recorder last for one whole test, so loops over archivers
// share them and clear leftovers by hand. A "before" snapshot has to follow every file the test
// itself writes outside the two work directories, or those files would count as escapes.
std::string firstWord(const std::string& line) { return line.substr(0, line.find(' ')); }

// Everything below root except the two work directories: kind, and the
// contents of files or the target of links.
std::map<std::string, std::string> snapshotOutside(const fs::path& root) {
    std::map<std::string, std::string> seen;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        fs::path rel = fs::relative(it->path(), root);
        // Stops the walk from descending and leaves the directory out of the map as well, so
        // whatever an archiver does in the two work paths cannot alter the snapshot.
        if (rel == "Q/WORK" || rel == "Q/REPLY") {
            it.disable_recursion_pending();
            continue;
        }
        // symlink_status looks at the link and not at its target, and the link test comes first. A
        // link to a file is thus recorded by where it points and cannot pass for a regular file.
        fs::file_status st = it->symlink_status();
        if (fs::is_symlink(st))
            seen[rel.string()] = "link " + fs::read_symlink(it->path()).string();
        else if (fs::is_regular_file(st))
            seen[rel.string()] = "file " + readFile(it->path());
        else
            seen[rel.string()] = "dir";
    }
    return seen;
}

// Names and kinds of the entries of dir.
std::map<std::string, std::string> listing(const fs::path& dir) {
    std::map<std::string, std::string> seen;
    // Not recursive: a subdirectory appears as one "<other>" entry, so comparing with a map of
    // plain files also proves that no directories were created.
    for (const auto& e : fs::directory_iterator(dir)) {
        fs::file_status st = e.symlink_status();
        seen[e.path().filename().string()] =
            fs::is_regular_file(st) ? readFile(e.path()) : fs::is_symlink(st) ? "<link>" : "<other>";
    }
    return seen;
}

// GoogleTest builds a fresh fixture for each test, so every test starts with a new tree, default
// command lines and zeroed UI counters. Loop rounds within one test do not get that reset.
class ArchiverToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::installHeadless();
        for (const char* d : {"Q/WORK", "Q/REPLY", "DOWNLOAD", "UPLOAD", "outside"})
            fs::create_directories(root_ / d);
        // The known contents "orig" are the baseline that shows whether a write went through a
        // link to this file.
        writeFile(root_ / "outside" / "target", "orig");
        // The command lines a new user gets on this host.
        frame::ConfigRecord record;
        frame::setConfigDefaults(record);
        // The whole settings object is filled from the defaults first and only then are the three
        // paths redirected into the temporary tree; in the other order this assignment would
        // overwrite them.
        settings_ = archiverSettings(record);
        settings_.work_dir = (root_ / "Q" / "WORK").string() + "/";
        settings_.reply_work_dir = (root_ / "Q" / "REPLY").string();
        settings_.reply_packet_dir = (root_ / "UPLOAD").string() + "/";
    }
    // Only the program name is looked up: "zip -x y" is searched as "zip", and a line without a
    // space is taken whole. A missing tool is a test failure, not a skip. The fatal assertion
    // returns from this helper only, so the calling test records the failure and carries on.
    static void requireTool(const std::string& line) {
        ASSERT_FALSE(platform::findProgram(firstWord(line)).empty())
            << firstWord(line) << " is not installed (scripts/deps installs it)";
    }
    fs::path work(const std::string& n = "") { return root_ / "Q" / "WORK" / n; }
    fs::path reply(const std::string& n = "") { return root_ / "Q" / "REPLY" / n; }

    // The archive of each format that the tests can write byte by byte.
    struct Format {
        ArchiverType type;
        const char* name;
        std::string (*build)(const std::vector<ArchiveMember>&);
    };
    // One member list can be built in each of these formats through the function pointer, so the
    // unpack tests run identical contents through four archivers. The tests that pack use Zip and
    // Arj only.
    static constexpr Format kFormats[] = {
        {ArchiverType::Zip, "MAIL.ZIP", testing::zipArchive},
        {ArchiverType::Arj, "MAIL.ARJ", testing::arjArchive},
        {ArchiverType::Rar, "MAIL.RAR", testing::rarArchive},
        {ArchiverType::Lha, "MAIL.LZH", testing::lzhArchive},
    };

    // Each member tries another way out. Seen from Q/WORK, "../../outside/dotdot.txt" resolves to
    // outside/dotdot.txt and "../escape.txt" to Q/escape.txt; Q/REPLY lies at the same depth, so
    // the same list serves both work paths. The order of the pairs matters: "evil" is first a link
    // to outside/target and then a file of that name, which would overwrite the target if written
    // through the link. "dl" likewise has to exist as a directory link before "dl/through.txt".
    // For links the second field is the target, not the contents.
    std::vector<ArchiveMember> hostileMembers() {
        std::string outside = (root_ / "outside").string();
        // The plain member comes first: unrar-free gives up at a link.
        return {
            {"PLAIN.TXT", "plain", false},
            {"../../outside/dotdot.txt", "dotdot", false},
            {"../escape.txt", "escape", false},
            {outside + "/abs.txt", "absolute", false},
            {"evil", outside + "/target", true},
            {"evil", "OVERWRITTEN", false},
            {"dl", outside, true},
            {"dl/through.txt", "through", false},
        };
    }

    TempDir root_;
    ArchiverSettings settings_;
    PlatformProgramRunner runner_;
    RecordingArchiverUi ui_;
};

TEST_F(ArchiverToolsTest, EachUnpackLineExtractsEverythingIntoTheWorkPathWithoutDirectories) {
    // The base names differ from each other, so dropping the directories "sub" and "deep/er"
    // cannot make one file replace another.
    const std::vector<ArchiveMember> members = {
        {"CONTROL.DAT", "control", false},
        {"sub/MESSAGES.DAT", "messages", false},
        {"deep/er/MYBBS.NDX", "index", false},
    };
    for (const Format& f : kFormats) {
        SCOPED_TRACE(f.name);
        requireTool(settings_.unpackCommand(f.type));
        writeFile(root_ / "DOWNLOAD" / f.name, f.build(members));
        // Confirms that the built bytes are recognised as the intended format before the unpack
        // line is blamed for anything.
        ASSERT_EQ(detectArchiverTypeOfFile((root_ / "DOWNLOAD" / f.name).string()), f.type);
        auto before = snapshotOutside(root_.path());
        ASSERT_TRUE(unpackPacket((root_ / "DOWNLOAD" / f.name).string(), f.type, settings_, runner_, ui_));
        EXPECT_EQ(listing(work()), (std::map<std::string, std::string>{
                                       {"CONTROL.DAT", "control"},
                                       {"MESSAGES.DAT", "messages"},
                                       {"MYBBS.NDX", "index"},
                                   }));
        EXPECT_EQ(snapshotOutside(root_.path()), before);
    }
}

TEST_F(ArchiverToolsTest, HostileArchivesLeaveNothingOutsideTheWorkDirectories) {
    for (const Format& f : kFormats) {
        SCOPED_TRACE(f.name);
        requireTool(settings_.unpackCommand(f.type));
        writeFile(root_ / "DOWNLOAD" / f.name, f.build(hostileMembers()));
        // Taken after the archive is written to DOWNLOAD, so the archive itself is in both
        // snapshots.
        auto before = snapshotOutside(root_.path());

        ASSERT_TRUE(unpackPacket((root_ / "DOWNLOAD" / f.name).string(), f.type, settings_, runner_, ui_));
        EXPECT_EQ(snapshotOutside(root_.path()), before);
        auto got = listing(work());
        // Without this check an archiver that refused the whole archive would pass, since an empty
        // work path holds no links and changes nothing outside.
        EXPECT_EQ(got.count("PLAIN.TXT"), 1u) << "the plain member was not unpacked";
        for (const auto& [name, what] : got) {
            EXPECT_NE(what, "<link>") << name;
            EXPECT_NE(what, "<other>") << name;
        }

        // The same archive as an old reply packet, into the Reply work path.
        fs::copy_file(root_ / "DOWNLOAD" / f.name, root_ / "UPLOAD" / "MYBBS.REP",
                      fs::copy_options::overwrite_existing);
        // A new snapshot is needed because the copy to UPLOAD/MYBBS.REP has just changed the tree
        // outside the work directories.
        before = snapshotOutside(root_.path());
        // The outcome of the call is not examined; what counts is that nothing changed outside and
        // that the Reply work path holds regular files only.
        unpackReplyPacket((root_ / "UPLOAD" / "MYBBS.REP").string(), "MYBBS", settings_, {}, runner_, ui_);
        EXPECT_EQ(snapshotOutside(root_.path()), before);
        for (const auto& [name, what] : listing(reply())) {
            EXPECT_NE(what, "<link>") << name;
            EXPECT_NE(what, "<other>") << name;
        }
        // Empties the Reply work path so that the next format's check sees its own files only;
        // remove_all also copes with directories.
        for (const auto& e : fs::directory_iterator(reply())) fs::remove_all(e.path());
    }
}

TEST_F(ArchiverToolsTest, ArjSymbolicLinkMadeByArjIsNoLinkAfterUnpacking) {
    requireTool("arj");
    fs::path src = root_ / "src";
    fs::create_directories(src);
    // One link to a file and one to a directory, since an archiver may treat the two kinds
    // differently. Both stay in src and appear in the snapshots as links with their targets.
    fs::create_symlink(root_ / "outside" / "target", src / "MYBBS.XTI");
    fs::create_directory_symlink(root_ / "outside", src / "dl");
    // -hbu selects the Unix special files, -2s keeps links as links.
    platform::RunOptions in_src;
    // Running inside src lets the command name the links as plain "MYBBS.XTI" and "dl", so they
    // are stored without a leading path.
    in_src.directory = src.string();
    in_src.quiet = true;
    ASSERT_EQ(platform::runProgram("arj", "a -y -hbu -2s " + (root_ / "DOWNLOAD" / "LINKS.ARJ").string() +
                                             " MYBBS.XTI dl", in_src), 0);
    auto before = snapshotOutside(root_.path());
    // The result is left unchecked on purpose of the assertions below: they hold whether the links
    // are skipped, dropped afterwards or the archive is refused.
    unpackPacket((root_ / "DOWNLOAD" / "LINKS.ARJ").string(), ArchiverType::Arj, settings_, runner_, ui_);
    EXPECT_EQ(snapshotOutside(root_.path()), before);
    for (const auto& [name, what] : listing(work())) EXPECT_NE(what, "<link>") << name;
}

TEST_F(ArchiverToolsTest, PackLinesMakeTheReplyPacketThatTheUnpackLinesReadBack) {
    for (ArchiverType t : {ArchiverType::Zip, ArchiverType::Arj}) {
        SCOPED_TRACE(archiverName(t));
        requireTool(settings_.packCommand(t));
        requireTool(settings_.unpackCommand(t));
        // The previous archiver's round leaves its unpacked files here, and they would otherwise
        // be packed again.
        for (const auto& e : fs::directory_iterator(reply())) fs::remove_all(e.path());
        writeFile(reply("MYBBS.MSG"), "qwk replies");
        writeFile(reply("MYBBS.REQ"), "FILES.ZIP");
        writeFile(reply("MYBBS.OLC"), "[Global]");
        ReplyPacketJob job;
        job.family = kFamilyQwk;
        job.identifier = "MYBBS";
        job.archiver = t;
        job.reply_extension = ".REP";
        job.reply_count = 1;
        ASSERT_TRUE(buildReplyPacket(job, settings_, runner_, ui_));
        // The path is the reply packet directory, the identifier and the extension joined: UPLOAD/
        // + MYBBS + .REP.
        fs::path packet = root_ / "UPLOAD" / "MYBBS.REP";
        ASSERT_TRUE(fs::exists(packet));
        // Both rounds use the name MYBBS.REP, so the type can only come from the contents. This
        // shows that the configured archiver really wrote the packet.
        EXPECT_EQ(detectArchiverTypeOfFile(packet.string()), t);

        // Loading it back as an old reply packet gives the same files.
        for (const auto& e : fs::directory_iterator(reply())) fs::remove_all(e.path());
        unpackReplyPacket(packet.string(), "MYBBS", settings_, {}, runner_, ui_);
        EXPECT_EQ(listing(reply()), (std::map<std::string, std::string>{
                                        {"MYBBS.MSG", "qwk replies"},
                                        {"MYBBS.OLC", "[Global]"},
                                        {"MYBBS.REQ", "FILES.ZIP"},
                                    }));
        // Ensures that the next round's existence check finds a newly made packet and not this
        // one.
        fs::remove(packet);
    }
}

TEST_F(ArchiverToolsTest, OmenReplyPacketGetsTheArchiversExtension) {
    for (ArchiverType t : {ArchiverType::Zip, ArchiverType::Arj}) {
        SCOPED_TRACE(archiverName(t));
        requireTool(settings_.packCommand(t));
        writeFile(reply("OMEN12.UPL"), std::string(256 + 320, 'r'));
        ReplyPacketJob job;
        job.family = kFamilyOmen;
        job.identifier = "RETURN12";
        job.archiver = t;
        // The extension depends on both the family and the archiver, so it is computed for each
        // round instead of being fixed as in the QWK test.
        job.reply_extension = replyExtension(kFamilyOmen, t);
        job.reply_count = 1;
        EXPECT_TRUE(buildReplyPacket(job, settings_, runner_, ui_));
        EXPECT_EQ(ui_.packet_not_found, 0);
        // Reading the file at the path replyPacketPath works out also proves that buildReplyPacket
        // stored the packet under that same path.
        EXPECT_EQ(detectArchiverTypeOfFile(replyPacketPath(job, settings_)), t);
    }
}

TEST_F(ArchiverToolsTest, MissingOrFailingArchiverLeavesTheOldReplyPacket) {
    // With zip present, the "fails" case below tests a program that starts and rejects its option,
    // which differs from the "not installed" case.
    requireTool("zip");
    struct Case {
        const char* what;
        const char* pack;
    };
    const Case cases[] = {
        {"not installed", "no-such-archiver-here a"},
        {"fails", "zip --no-such-option"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The recorder is shared by the three cases; resetting it lets each one expect exactly one
        // report.
        ui_.packet_not_found = 0;
        writeFile(root_ / "UPLOAD" / "MYBBS.NEW", "old reply packet");
        writeFile(reply("MYBBS.UPL"), std::string(256 + 320, 'r'));
        // Replaces only the Zip entry of the command table, which is indexed by the archiver type,
        // so the job below picks up the broken line.
        settings_.pack_cmd[static_cast<size_t>(ArchiverType::Zip)] = c.pack;
        ReplyPacketJob job;
        job.identifier = "MYBBS";
        job.archiver = ArchiverType::Zip;
        job.reply_extension = ".NEW";
        job.reply_count = 1;
        EXPECT_FALSE(buildReplyPacket(job, settings_, runner_, ui_));
        // A failed build must keep the old packet's contents, leave no .BAK copy behind, report
        // once and keep the reply file in the work path so that packing can be tried again.
        EXPECT_EQ(readFile(root_ / "UPLOAD" / "MYBBS.NEW"), "old reply packet");
        EXPECT_FALSE(fs::exists(root_ / "UPLOAD" / "MYBBS.BAK"));
        EXPECT_EQ(ui_.packet_not_found, 1);
        EXPECT_TRUE(fs::exists(reply("MYBBS.UPL")));
    }
}

TEST_F(ArchiverToolsTest, StatusFileGoesIntoThePacketWhichKeepsItsTime) {
    for (ArchiverType t : {ArchiverType::Zip, ArchiverType::Arj}) {
        SCOPED_TRACE(archiverName(t));
        requireTool(settings_.packCommand(t));
        requireTool(settings_.unpackCommand(t));
        // A packet made by the archiver itself, dated three days back.
        writeFile(reply("CONTROL.DAT"), "control");
        // buildReplyPacket serves here as a way to run the pack line: the result is called .QWK
        // and is then moved from UPLOAD to DOWNLOAD to stand as a received packet.
        ReplyPacketJob make;
        make.identifier = "MYBBS";
        make.archiver = t;
        make.reply_extension = ".QWK";
        make.reply_count = 1;
        ASSERT_TRUE(buildReplyPacket(make, settings_, runner_, ui_));
        fs::path packet = root_ / "DOWNLOAD" / "MYBBS.QWK";
        fs::rename(root_ / "UPLOAD" / "MYBBS.QWK", packet);
        fs::remove(reply("CONTROL.DAT"));
        // Three days is far more than the test takes, so a packet stamped at the moment of
        // rewriting cannot match the old time by chance.
        auto old_time = fs::last_write_time(packet) - std::chrono::hours(72);
        fs::last_write_time(packet, old_time);

        writeFile(work("MYBBS.XTI"), "read and reply marks");
        StatusSaveJob job;
        job.browse_dir = (root_ / "DOWNLOAD").string() + "/";
        job.packet_file_name = "MYBBS.QWK";
        job.archiver = t;
        job.status_file_name = "MYBBS.XTI";
        job.save_bookmarks = true;
        saveStatusFileIntoPacket(job, settings_, runner_, ui_);
        // Adding a file makes the archiver write the packet anew, so the equal time means that it
        // was put back afterwards.
        EXPECT_EQ(fs::last_write_time(packet), old_time);

        // The next unpacking brings the marks back.
        ASSERT_TRUE(unpackPacket(packet.string(), t, settings_, runner_, ui_));
        EXPECT_EQ(listing(work()), (std::map<std::string, std::string>{
                                       {"CONTROL.DAT", "control"},
                                       {"MYBBS.XTI", "read and reply marks"},
                                   }));
        fs::remove(packet);
        // The next archiver's round must start with an empty work path, or its listing could
        // contain this round's files.
        for (const auto& e : fs::directory_iterator(work())) fs::remove(e.path());
    }
}

// File names starting with "-" reach the archiver as "./name", never as
// options: a status file "-Ox.XTI" goes into the packet (zip would read
// "-O" as its output option), and so do reply files of such names that
// "*.*" brings in.
TEST_F(ArchiverToolsTest, NamesStartingWithAMinusAreFilesNotOptions) {
    for (ArchiverType t : {ArchiverType::Zip, ArchiverType::Arj}) {
        SCOPED_TRACE(archiverName(t));
        requireTool(settings_.packCommand(t));
        requireTool(settings_.unpackCommand(t));
        writeFile(reply("-Ox.UPL"), "replies");
        // To zip "-9" is a compression level. Taken as an option, the file would be missing from
        // the packet and from the final listing.
        writeFile(reply("-9"), "not a level");
        ReplyPacketJob make;
        make.identifier = "MYBBS";
        make.archiver = t;
        make.reply_extension = ".QWK";
        make.reply_count = 1;
        ASSERT_TRUE(buildReplyPacket(make, settings_, runner_, ui_));
        fs::path packet = root_ / "DOWNLOAD" / "MYBBS.QWK";
        fs::rename(root_ / "UPLOAD" / "MYBBS.QWK", packet);
        // The same two names are written again in the next round, and the Reply work path should
        // hold nothing else by then.
        for (const auto& e : fs::directory_iterator(reply())) fs::remove(e.path());

        writeFile(work("-Ox.XTI"), "read marks");
        StatusSaveJob job;
        job.browse_dir = (root_ / "DOWNLOAD").string() + "/";
        job.packet_file_name = "MYBBS.QWK";
        job.archiver = t;
        job.status_file_name = "-Ox.XTI";
        job.save_bookmarks = true;
        saveStatusFileIntoPacket(job, settings_, runner_, ui_);
        // Deleting the status file and checking that the work path is empty proves that the marks
        // listed after unpacking come out of the packet.
        fs::remove(work("-Ox.XTI"));
        EXPECT_EQ(listing(work()), (std::map<std::string, std::string>{}));

        ASSERT_TRUE(unpackPacket(packet.string(), t, settings_, runner_, ui_));
        EXPECT_EQ(listing(work()), (std::map<std::string, std::string>{
                                       {"-9", "not a level"},
                                       {"-Ox.UPL", "replies"},
                                       {"-Ox.XTI", "read marks"},
                                   }));
        fs::remove(packet);
        for (const auto& e : fs::directory_iterator(work())) fs::remove(e.path());
    }
}

}  // namespace
}  // namespace quillon::packets
