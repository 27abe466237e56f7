// Opening and closing packets with the real archivers: unpacking, family
// recognition, the restart file, the read marks carried in the archive,
// the packet record, renaming, moving and deleting, the old reply packet,
// bad packets, and resuming a packet whose reader was killed.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "frame/config_record.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "msgbase/status_file.h"
#include "packets/packet_open.h"
#include "packets/packets_inf.h"
#include "packets/restart_file.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"
#include "support/packet_life.h"
#include "support/screen_fixture.h"

namespace quillon::packets {
namespace {

namespace fs = std::filesystem;
using testing::PacketHome;
using testing::readFile;
using testing::samplePacket;
using testing::writeFile;

// An archive made with the real zip holding one file.
bool zipOneFile(const fs::path& archive, const std::string& name, const std::string& content) {
    testing::TempDir staging;
    writeFile(staging / name, content);
    // The name goes into the shell line unquoted, so callers must pass a plain file name without
    // spaces or shell characters. Running zip from inside the staging directory lets that bare
    // name find the file, and the result is true only when the command exits with 0.
    return testing::runCommand("cd " + testing::shellWord(staging.path().string()) + " && zip -q -j " +
                               testing::shellWord(archive.string()) + " " + name) == 0;
}

// Fixture for the tests that open packets. The code under test keeps the open packet, its state
// and the configuration behind global functions, so a test sets its choices through
// openPacketState() between beginPacket and closeOpenedPacket. Keys are queued before the call
// that will ask for them, because that call does not return until its box has been answered.
class PacketOpenTest : public ::testing::Test {
protected:
    void SetUp() override { testing::resetRecordingScreen(); }
    testing::RecordingConsole& con() {
        // The cast is to a reference, so a console of another type throws std::bad_cast here
        // instead of giving a null pointer.
        return dynamic_cast<testing::RecordingConsole&>(testing::headlessConsole());
    }

    // Builds the selection passed to beginPacket. The record is filled in only when PACKETS.INF
    // can be opened and knows the name; otherwise it keeps its default. The selection is a
    // snapshot, so it has to be made again after a close that changed the database.
    PacketSelection select(const std::string& file_name) {
        PacketSelection sel;
        sel.browse_dir = home.packets().string() + "/";
        sel.file_name = file_name;
        PacketsInf inf;
        if (inf.openExisting(home.data().string() + "/")) {
            // A result of 0 means the name was not found, so 0 is never passed to read().
            if (int k = inf.find(file_name)) sel.record = *inf.read(k);
        }
        return sel;
    }

    // Marks message n of area a with the read bit and writes it out.
    void markRead(int a, int n) {
        // ASSERT macros need a function returning void, and a failed one leaves only this helper:
        // the calling test carries on with its next line.
        msgbase::MailPacket* p = msgbase::openedPacket();
        ASSERT_NE(p, nullptr);
        const msgbase::AreaRef area = p->areaRecord(a);
        // Message numbers count within an area, so the area has to be selected before the status
        // of message n is read or written.
        ASSERT_TRUE(p->selectArea(area));
        // The old status is read first and the read bit added with OR, so the other bits of the
        // message survive.
        ASSERT_TRUE(p->writeStatus(n, p->readStatus(n) | msgbase::ST_READ));
        // The mark must be on disk, not just in memory: the test with the killed reader drops the
        // open packet without a closing step and expects to find it again.
        ASSERT_TRUE(p->flushStatus());
    }
    // Needs an open packet. It also leaves area a selected, so a later direct call to readStatus
    // would refer to that area.
    bool isRead(int a, int n) {
        msgbase::MailPacket* p = msgbase::openedPacket();
        const msgbase::AreaRef area = p->areaRecord(a);
        p->selectArea(area);
        return (p->readStatus(n) & msgbase::ST_READ) != 0;
    }

    // Lists both work paths, with "reply/" before the names from the second, so a leftover can be
    // placed when the list is printed in a failure message. An empty list means that both
    // directories are empty.
    std::vector<std::string> workFiles() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(home.work())) names.push_back(e.path().filename().string());
        for (const auto& e : fs::directory_iterator(home.replyWork()))
            names.push_back("reply/" + e.path().filename().string());
        // The directory iterator gives names in no fixed order; sorting makes the list the same on
        // each run.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Returns an empty list both for a database without records and for one that cannot be opened.
    // A test that must tell these apart checks for PACKETS.INF itself.
    std::vector<PacketRecord> records() {
        PacketsInf inf;
        if (!inf.openExisting(home.data().string() + "/")) return {};
        return inf.readAll();
    }

    // Something a screen showed while it waited, anywhere in the recording.
    bool shown(const std::string& text) {
        // The text has to lie within a single shot. Shots pile up until they are cleared, so a
        // test that expects a text to be absent, or expects the same title again, clears them
        // first.
        for (const auto& s : con().shots)
            if (s.find(text) != std::string::npos) return true;
        return false;
    }

    // gtest builds a new fixture object for each test, so each test has its own PacketHome.
    PacketHome home;
};

TEST_F(PacketOpenTest, ZippedBlueWavePacketOpensWithItsFamilyAndStatistics) {
    home.zipPacket(samplePacket(), "MYBBS.SU1");
    ASSERT_TRUE(beginPacket(select("MYBBS.SU1")));
    const OpenPacketState& st = openPacketState();
    EXPECT_TRUE(st.is_open);
    EXPECT_EQ(msgbase::theOpenPacket().family(), msgbase::FAMILY_BLUEWAVE);
    EXPECT_EQ(openArchiver(), ArchiverType::Zip);
    EXPECT_EQ(msgbase::theOpenPacket().identifier(), "MYBBS");
    EXPECT_EQ(formatName(), "BW");
    EXPECT_EQ(st.reply_extension, ".NEW");
    EXPECT_EQ(st.reply_packet_path, (home.replies() / "MYBBS.NEW").string());
    // No reply packet of an earlier visit exists, so there is no question to ask and the state
    // counts as settled from the start.
    EXPECT_TRUE(st.settled);
    EXPECT_EQ(st.messages, 3u);
    EXPECT_EQ(st.personal, 1u);
    EXPECT_EQ(st.packet_size, fs::file_size(home.packets() / "MYBBS.SU1"));
    ASSERT_NE(msgbase::openedPacket(), nullptr);

    // The restart file names the packet and says the reply packet is settled.
    auto restart = readRestartFile(home.work().string());
    ASSERT_TRUE(restart);
    EXPECT_EQ(fieldText(restart->packet_file_name), "MYBBS.SU1");
    EXPECT_EQ(restart->archiver_type, 1);
    EXPECT_EQ(restart->reply_packet_settled, 1);
    // The host information file for reply-only mode.
    EXPECT_TRUE(fs::exists(home.data() / "MYBBS.INF"));
    // at() throws when the file has 75 bytes or fewer, so a cut-off file fails the test instead of
    // being read past its end. The cast keeps a signed char from spoiling the comparison.
    EXPECT_EQ(static_cast<uint8_t>(readFile(home.data() / "MYBBS.INF").at(75)), 1);
}

TEST_F(PacketOpenTest, ArjPacketIsRecognisedByItsBytesNotItsName) {
    // The name claims zip while the content is arj, so an archiver chosen by extension would
    // report Zip below.
    home.arjPacket(samplePacket(), "MYBBS.ZIP");
    ASSERT_TRUE(beginPacket(select("MYBBS.ZIP")));
    EXPECT_EQ(openArchiver(), ArchiverType::Arj);
    EXPECT_EQ(openPacketState().messages, 3u);
    closeOpenedPacket();
}

TEST_F(PacketOpenTest, SavedBookmarksComeBackWithTheNextOpening) {
    const fs::path packet = home.zipPacket(samplePacket(), "MYBBS.SU1");
    // Taken before the opening, because saving bookmarks rewrites the archive. The packet must
    // still carry its old time afterwards.
    const auto old_time = fs::last_write_time(packet);
    ASSERT_TRUE(beginPacket(select("MYBBS.SU1")));
    // The second message is marked, not the first, so the checks after reopening can tell a mark
    // restored to its own place from one that landed on a neighbour or in the other area.
    markRead(1, 2);
    openPacketState().choices.save_bookmarks = true;
    closeOpenedPacket();

    EXPECT_FALSE(openPacketState().is_open);
    EXPECT_EQ(msgbase::openedPacket(), nullptr);
    // Closing has to empty both work paths. Otherwise the mark found after the next opening could
    // come from a leftover status file and not from the archive.
    EXPECT_TRUE(workFiles().empty()) << ::testing::PrintToString(workFiles());
    EXPECT_EQ(fs::last_write_time(packet), old_time);
    // The status file went into the archive.
    EXPECT_EQ(testing::runCommand("unzip -l " + testing::shellWord(packet.string()) +
                                  " | grep -qi 'MYBBS.XTI'"),
              0);

    ASSERT_TRUE(beginPacket(select("MYBBS.SU1")));
    EXPECT_TRUE(isRead(1, 2));
    EXPECT_FALSE(isRead(1, 1));
    EXPECT_FALSE(isRead(2, 1));
    closeOpenedPacket();
}

TEST_F(PacketOpenTest, MarksAreForgottenWithoutSavingBookmarks) {
    home.zipPacket(samplePacket(), "MYBBS.SU1");
    ASSERT_TRUE(beginPacket(select("MYBBS.SU1")));
    markRead(1, 1);
    // The mark was already flushed to the status file in the work path, so this also shows that
    // the work copy does not reach the next visit by itself.
    openPacketState().choices.save_bookmarks = false;
    closeOpenedPacket();
    ASSERT_TRUE(beginPacket(select("MYBBS.SU1")));
    EXPECT_FALSE(isRead(1, 1));
    closeOpenedPacket();
}

TEST_F(PacketOpenTest, ClosingWritesThePacketRecordWithItsStatistics) {
    home.zipPacket(samplePacket(), "MYBBS.SU1");
    // An empty file is enough to turn record keeping on. Without it closing writes no record, as a
    // later test checks.
    writeFile(home.data() / "PACKETS.INF", "");
    ASSERT_TRUE(beginPacket(select("MYBBS.SU1")));
    markRead(1, 1);
    openPacketState().choices.description_set = true;
    openPacketState().choices.description = "Monday's mail";
    closeOpenedPacket();

    auto all = records();
    ASSERT_EQ(all.size(), 1u);
    const PacketRecord& r = all[0];
    EXPECT_EQ(recordFileName(r), "MYBBS.SU1");
    EXPECT_EQ(recordIdentifier(r), "MYBBS");
    EXPECT_EQ(fieldText(r.description), "Monday's mail");
    EXPECT_EQ(r.family, 1);
    // The unary plus turns the record field into a plain value, since EXPECT_EQ takes its
    // arguments by reference.
    EXPECT_EQ(+r.message_count, 3);
    EXPECT_EQ(+r.personal_count, 1);
    // One of three messages is read, so two are unread: 200 / 3 is cut to 66, and 100 - 66 gives
    // 34. Cutting the unread share rounds the read share up, hence 34 and not 33.
    EXPECT_EQ(r.read_percent, 34);  // 100 - 2 * 100 / 3
    EXPECT_EQ(r.archiver_type, 1);
    EXPECT_EQ(r.kept_unpacked, 0);
    // Size and time are compared with the file as it stands after closing, so the record has to be
    // filled in from the final archive.
    EXPECT_EQ(+r.file_size, fs::file_size(home.packets() / "MYBBS.SU1"));
    EXPECT_EQ(static_cast<int64_t>(+r.file_time), *platform::fileTime((home.packets() / "MYBBS.SU1").string()));

    // The next visit finds the record and overwrites it in place; an empty
    // description box clears the description.
    ASSERT_TRUE(beginPacket(select("MYBBS.SU1")));
    // Set by the opening itself, from the description stored in the record that select() found.
    EXPECT_TRUE(openPacketState().choices.description_set);
    markRead(1, 2);
    markRead(2, 1);
    // Only the flag is cleared and the text is left alone, so the flag by itself decides whether a
    // description is written.
    openPacketState().choices.description_set = false;
    closeOpenedPacket();
    all = records();
    ASSERT_EQ(all.size(), 1u);
    // Had the mark of the first visit survived, all three messages would be read and this would be
    // 100.
    EXPECT_EQ(all[0].read_percent, 67);  // 100 - 1 * 100 / 3 (marks of the first visit were not saved)
    EXPECT_EQ(fieldText(all[0].description), "");
}

TEST_F(PacketOpenTest, NoRecordWithoutThePacketDatabaseOrOutsideTheMessagePacketsDirectory) {
    home.zipPacket(samplePacket(), "MYBBS.SU1");
    // First half: there is no database, and closing must not create one.
    ASSERT_TRUE(beginPacket(select("MYBBS.SU1")));
    closeOpenedPacket();
    EXPECT_FALSE(fs::exists(home.data() / "PACKETS.INF"));

    writeFile(home.data() / "PACKETS.INF", "");
    fs::create_directories(home.root() / "ELSEWHERE");
    fs::rename(home.packets() / "MYBBS.SU1", home.root() / "ELSEWHERE" / "MYBBS.SU1");
    PacketSelection sel = select("MYBBS.SU1");
    // Second half: the database exists, but the packet was picked from another directory. The
    // directory is replaced after select() because select() always fills in the message packets
    // directory.
    sel.browse_dir = (home.root() / "ELSEWHERE").string() + "/";
    ASSERT_TRUE(beginPacket(sel));
    closeOpenedPacket();
    EXPECT_TRUE(records().empty());
}

TEST_F(PacketOpenTest, DeleteRemovesThePacketAndWritesNoRecord) {
    const fs::path packet = home.zipPacket(samplePacket(), "MYBBS.SU1");
    writeFile(home.data() / "PACKETS.INF", "");
    ASSERT_TRUE(beginPacket(select("MYBBS.SU1")));
    openPacketState().choices.delete_packet = true;
    // Both choices are set on purpose: saving the bookmarks must not bring the deleted archive
    // back.
    openPacketState().choices.save_bookmarks = true;
    closeOpenedPacket();
    EXPECT_FALSE(fs::exists(packet));
    EXPECT_TRUE(records().empty());
    EXPECT_TRUE(workFiles().empty());
}

TEST_F(PacketOpenTest, MoveTakesThePacketToTheOldPacketsDirectory) {
    // The bytes are kept from before the opening, so the comparison after the move covers the
    // whole content and not just the presence of a file.
    const std::string bytes = readFile(home.zipPacket(samplePacket(), "MYBBS.SU1"));
    writeFile(home.data() / "PACKETS.INF", "");
    ASSERT_TRUE(beginPacket(select("MYBBS.SU1")));
    openPacketState().choices.move = true;
    closeOpenedPacket();
    EXPECT_FALSE(fs::exists(home.packets() / "MYBBS.SU1"));
    ASSERT_TRUE(fs::exists(home.oldPackets() / "MYBBS.SU1"));
    EXPECT_EQ(readFile(home.oldPackets() / "MYBBS.SU1"), bytes);
    EXPECT_TRUE(records().empty());
}

TEST_F(PacketOpenTest, MoveNeverCopiesOverAnOlderPacketOfTheSameName) {
    const std::string bytes = readFile(home.zipPacket(samplePacket(), "MYBBS.SU1"));
    // The older file differs in case only. On a file system that tells case apart, a plain check
    // for MYBBS.SU1 would miss it, so the refusal below needs a comparison that ignores case.
    writeFile(home.oldPackets() / "mybbs.su1", "last week's packet");
    writeFile(home.data() / "PACKETS.INF", "");
    ASSERT_TRUE(beginPacket(select("MYBBS.SU1")));
    openPacketState().choices.move = true;
    con().type("x");  // the box that says so
    closeOpenedPacket();
    // No key left over means that the box really appeared and took its answer.
    EXPECT_EQ(con().keysLeft(), 0u);
    EXPECT_TRUE(shown("Packet not moved"));
    EXPECT_TRUE(shown("A file named MYBBS.SU1 is already in"));
    EXPECT_EQ(readFile(home.oldPackets() / "mybbs.su1"), "last week's packet");
    ASSERT_TRUE(fs::exists(home.packets() / "MYBBS.SU1"));
    EXPECT_EQ(readFile(home.packets() / "MYBBS.SU1").size(), bytes.size());
    // The packet stays in the list with its statistics.
    const auto all = records();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(recordFileName(all[0]), "MYBBS.SU1");
    EXPECT_EQ(static_cast<int>(all[0].message_count), 3);
}

TEST_F(PacketOpenTest, RenameGivesThePacketAndItsRecordTheNewName) {
    home.zipPacket(samplePacket(), "MYBBS.SU1");
    writeFile(home.data() / "PACKETS.INF", "");
    ASSERT_TRUE(beginPacket(select("MYBBS.SU1")));
    // The mark is made under the old name and has to be found under the new one, so renaming and
    // saving bookmarks must work together in one close.
    markRead(2, 1);
    openPacketState().choices.rename = true;
    openPacketState().choices.new_name = "MYBBS.001";
    openPacketState().choices.save_bookmarks = true;
    closeOpenedPacket();
    EXPECT_FALSE(fs::exists(home.packets() / "MYBBS.SU1"));
    ASSERT_TRUE(fs::exists(home.packets() / "MYBBS.001"));
    auto all = records();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(recordFileName(all[0]), "MYBBS.001");
    // The marks went into the renamed archive.
    ASSERT_TRUE(beginPacket(select("MYBBS.001")));
    EXPECT_TRUE(isRead(2, 1));
    closeOpenedPacket();
}

TEST_F(PacketOpenTest, RenameToANameTheDatabaseKnowsOrAnUnsafeNameIsDropped) {
    struct Case {
        std::string new_name;
        bool in_database;
    };
    // The first name is taken in the database though no such file is on disk, the second would
    // lead out of the packets directory, and the third is empty. In each case the packet keeps its
    // name and closing goes on as usual.
    const Case cases[] = {{"MYBBS.001", true}, {"../MYBBS.001", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.new_name);
        home.zipPacket(samplePacket(), "MYBBS.SU1");
        PacketRecord other{};
        setFieldText(other.file_name, "MYBBS.001");
        other.file_size = 1;
        // The raw bytes of one PacketRecord form a complete database with one entry, with no
        // header in front.
        std::string bytes(reinterpret_cast<const char*>(&other), sizeof other);
        writeFile(home.data() / "PACKETS.INF", c.in_database ? bytes : std::string());
        ASSERT_TRUE(beginPacket(select("MYBBS.SU1")));
        openPacketState().choices.rename = true;
        openPacketState().choices.new_name = c.new_name;
        closeOpenedPacket();
        EXPECT_TRUE(fs::exists(home.packets() / "MYBBS.SU1"));
        EXPECT_FALSE(fs::exists(home.packets() / "MYBBS.001"));
        // Looks for a file that the name with "../" could have left outside the packets directory.
        EXPECT_FALSE(fs::exists(home.root() / "MYBBS.001"));
        auto all = records();
        // With the other record in place the packet adds its own behind it, which makes two and
        // puts the packet last; with an empty database it is the only one.
        ASSERT_EQ(all.size(), c.in_database ? 2u : 1u);
        EXPECT_EQ(recordFileName(all.back()), "MYBBS.SU1");
        fs::remove(home.packets() / "MYBBS.SU1");
    }
}

TEST_F(PacketOpenTest, AReplyPacketIsBuiltOnlyWhenThereIsSomethingToSend) {
    home.zipPacket(samplePacket(), "MYBBS.SU1");
    // A reply packet of an earlier visit that was loaded: with nothing to
    // send it goes.
    ASSERT_TRUE(zipOneFile(home.replies() / "MYBBS.NEW", "README.TXT", "not a reply\r\n"));
    con().type("l");  // load it
    ASSERT_TRUE(beginPacket(select("MYBBS.SU1")));
    // README.TXT is no reply, yet the archive could be unpacked, and that is enough to settle the
    // question.
    EXPECT_TRUE(openPacketState().settled);
    closeOpenedPacket();
    EXPECT_FALSE(fs::exists(home.replies() / "MYBBS.NEW"));

    // A file request goes into a new reply packet, made with zip.
    ASSERT_TRUE(beginPacket(select("MYBBS.SU1")));
    // A file in the reply work path counts as something to send, even though no message was
    // written.
    writeFile(home.replyWork() / "MYBBS.REQ", "FILES.ZIP\r\n");
    closeOpenedPacket();
    ASSERT_TRUE(fs::exists(home.replies() / "MYBBS.NEW"));
    // Zip archives start with the letters PK, so this checks the format without unpacking.
    EXPECT_EQ(readFile(home.replies() / "MYBBS.NEW").substr(0, 2), "PK");
    EXPECT_TRUE(workFiles().empty());
}

TEST_F(PacketOpenTest, LoadingTheOldReplyPacketBringsItsFilesBackIntoTheNextOne) {
    home.zipPacket(samplePacket(), "MYBBS.SU1");
    ASSERT_TRUE(zipOneFile(home.replies() / "MYBBS.NEW", "MYBBS.REQ", "OLDFILE.ZIP\r\n"));
    con().type("l");  // load it
    ASSERT_TRUE(beginPacket(select("MYBBS.SU1")));
    EXPECT_TRUE(openPacketState().settled);
    // Checked before closing: the opening itself has to put the old request into the reply work
    // path, since the next reply packet is built from there.
    EXPECT_EQ(readFile(home.replyWork() / "MYBBS.REQ"), "OLDFILE.ZIP\r\n");
    EXPECT_EQ(readRestartFile(home.work().string())->reply_packet_settled, 1);
    closeOpenedPacket();
    // Rebuilt from the Reply work path: the request is in it again.
    ASSERT_TRUE(fs::exists(home.replies() / "MYBBS.NEW"));
    EXPECT_EQ(testing::runCommand("unzip -l " + testing::shellWord((home.replies() / "MYBBS.NEW").string()) +
                                  " | grep -q MYBBS.REQ"),
              0);
    // No backup copy may stay behind once the new reply packet has been made.
    EXPECT_FALSE(fs::exists(home.replies() / "MYBBS.BAK"));
}

TEST_F(PacketOpenTest, AnOldReplyPacketNothingCanBeUnpackedFromIsKept) {
    home.zipPacket(samplePacket(), "MYBBS.SU1");
    // The content starts like a zip file, so it can be taken for an archive, but nothing comes out
    // of it.
    writeFile(home.replies() / "MYBBS.NEW", "PK\3\4 damaged reply packet");
    con().type("l");  // load it
    con().type("x");  // the notice that nothing was loaded
    ASSERT_TRUE(beginPacket(select("MYBBS.SU1")));
    // Choosing to load is not enough. As nothing was unpacked the question stays open, which keeps
    // the closing from replacing or deleting the only copy.
    EXPECT_FALSE(openPacketState().settled);
    EXPECT_EQ(readRestartFile(home.work().string())->reply_packet_settled, 0);
    con().type("n");  // closing asks again: not now
    closeOpenedPacket();
    EXPECT_EQ(readFile(home.replies() / "MYBBS.NEW"), "PK\3\4 damaged reply packet");
}

TEST_F(PacketOpenTest, OldReplyPacketLeftForLaterStaysUntouched) {
    home.zipPacket(samplePacket(), "MYBBS.SU1");
    writeFile(home.replies() / "MYBBS.NEW", "old reply packet");
    con().type("n");  // not now
    ASSERT_TRUE(beginPacket(select("MYBBS.SU1")));
    EXPECT_TRUE(shown("Old reply packet"));
    EXPECT_TRUE(shown("MYBBS.NEW of "));
    EXPECT_TRUE(shown("Not now"));
    EXPECT_FALSE(openPacketState().settled);
    EXPECT_EQ(readRestartFile(home.work().string())->reply_packet_settled, 0);

    // A change to the replies asks again, without "not now"; Esc refuses.
    con().shots.clear();
    con().type("\x1b");
    EXPECT_FALSE(ensureReplyPacketSettled());
    EXPECT_TRUE(shown("Load it"));
    EXPECT_FALSE(shown("Not now"));

    closeOpenedPacket();
    EXPECT_EQ(readFile(home.replies() / "MYBBS.NEW"), "old reply packet");
}

TEST_F(PacketOpenTest, DeletingTheOldReplyPacketSettlesIt) {
    home.zipPacket(samplePacket(), "MYBBS.SU1");
    writeFile(home.replies() / "MYBBS.NEW", "old reply packet");
    con().type("n");
    ASSERT_TRUE(beginPacket(select("MYBBS.SU1")));
    con().extended(0x50).type("\r");  // Down to "delete", Enter
    EXPECT_TRUE(ensureReplyPacketSettled());
    EXPECT_FALSE(fs::exists(home.replies() / "MYBBS.NEW"));
    EXPECT_EQ(readRestartFile(home.work().string())->reply_packet_settled, 1);
    // Settled now: no more questions.
    EXPECT_TRUE(ensureReplyPacketSettled());
    closeOpenedPacket();
}

TEST_F(PacketOpenTest, MissingPacketFileShowsCannotOpenAndChangesNothing) {
    con().type("x");
    EXPECT_FALSE(beginPacket(select("NOTHERE.SU1")));
    EXPECT_TRUE(shown("Cannot open file"));
    EXPECT_TRUE(shown("NOTHERE.SU1"));
    EXPECT_FALSE(openPacketState().is_open);
    // The restart file may exist only for a packet that was opened; one left here would announce a
    // packet that cannot be resumed.
    EXPECT_FALSE(fs::exists(home.work() / kRestartFileName));
}

// A packet whose area file calls it after one of the reader's own files
// keeps the identifier of its file name: "PACKETS" would make its host
// information file the packet database, "DEFAULT" its preferences the
// default ones.
TEST_F(PacketOpenTest, AnIdentifierNamingOneOfOurFilesInTheAreaFileIsNotUsed) {
    for (const std::string id : {"PACKETS", "packets", "DEFAULT", "~RESTART", "QLN_PERS", "ATAGGED", "-Ox"}) {
        SCOPED_TRACE(id);
        writeFile(home.data() / "PACKETS.INF", "");
        writeFile(home.data() / "DEFAULT.INI", "default preferences");
        testing::BlueWaveBuilder b = samplePacket();
        // The field holds a length byte and up to eight characters, padded with zeros. "PACKETS"
        // gives 7, the seven letters and one zero; "~RESTART" fills all nine bytes.
        std::vector<uint8_t> field(9, 0);
        field[0] = static_cast<uint8_t>(id.size());
        std::copy(id.begin(), id.end(), field.begin() + 1);
        b.raw_packet_id = field;
        home.zipPacket(b, "MYBBS.SU1");
        ASSERT_TRUE(beginPacket(select("MYBBS.SU1")));
        EXPECT_EQ(msgbase::theOpenPacket().identifier(), "MYBBS");
        EXPECT_TRUE(fs::exists(home.data() / "MYBBS.INF"));
        // Still empty after the opening: the host information went to MYBBS.INF and not into the
        // database. The size is checked before closing, because closing adds the packet's record.
        EXPECT_EQ(fs::file_size(home.data() / "PACKETS.INF"), 0u);
        closeOpenedPacket();
        ASSERT_EQ(records().size(), 1u);
        EXPECT_EQ(recordIdentifier(records()[0]), "MYBBS");
        EXPECT_EQ(readFile(home.data() / "DEFAULT.INI"), "default preferences");
        // Removed so that the next pass cannot find the MYBBS.INF of this one and succeed by
        // mistake.
        fs::remove(home.data() / "MYBBS.INF");
    }
}

// A packet file named after one of them is not opened at all.
TEST_F(PacketOpenTest, APacketFileNamedLikeOneOfOurFilesIsNotOpened) {
    // The names vary in case and extension, so the check has to use the part before the dot and
    // ignore case. The last one begins like a command line option.
    for (const std::string name : {"PACKETS.SU1", "Default.zip", "~RESTART.QLN", "-Ox.SU1"}) {
        SCOPED_TRACE(name);
        writeFile(home.data() / "PACKETS.INF", "");
        home.zipPacket(samplePacket(), name);
        con().type("x");
        EXPECT_FALSE(beginPacket(select(name)));
        EXPECT_TRUE(shown("Cannot open file"));
        EXPECT_FALSE(openPacketState().is_open);
        EXPECT_EQ(fs::file_size(home.data() / "PACKETS.INF"), 0u);
        EXPECT_FALSE(fs::exists(home.work() / kRestartFileName));
        // The refusal leaves no unpacked files behind either.
        EXPECT_TRUE(fs::is_empty(home.work()));
    }
}

TEST_F(PacketOpenTest, BadPacketsShowTheirBoxAndLeaveNothingOpen) {
    struct Case {
        const char* name;
        // Kept as a function and run when its turn comes, because all cases write the same BAD.SU1
        // and would otherwise overwrite each other.
        std::function<void()> make;
        const char* title;
    };
    const Case cases[] = {
        {"damaged archive",
         [&] { writeFile(home.packets() / "BAD.SU1", std::string("PK\3\4") + std::string(200, '\x55')); },
         "Corrupted mail packet"},
        {"archive that unpacks nothing",
         [&] { writeFile(home.packets() / "BAD.SU1", std::string("PK\5\6") + std::string(18, '\0')); },
         "Corrupted mail packet"},
        {"unknown family", [&] { home.zipFiles({{"README.TXT", "hello"}, {"BAD.DAT", "x"}}, "BAD.SU1"); },
         "Corrupted mail packet"},
        {"Blue Wave files missing",
         [&] {
             // Starts from a complete packet and takes two files out, so the area file is still
             // there for the family to be recognised and only the missing files can be the cause
             // of the refusal.
             testing::TempDir staging;
             samplePacket("BAD").write(staging.path());
             fs::remove(staging / "BAD.FTI");
             fs::remove(staging / "BAD.DAT");
             std::vector<std::pair<std::string, std::string>> files;
             for (const auto& e : fs::directory_iterator(staging.path()))
                 files.push_back({e.path().filename().string(), readFile(e.path())});
             home.zipFiles(files, "BAD.SU1");
         },
         "Corrupted mail packet"},
        {"area file shorter than its header",
         [&] { home.zipFiles({{"BAD.INF", "short"}, {"BAD.FTI", ""}, {"BAD.MIX", ""}, {"BAD.DAT", ""}}, "BAD.SU1"); },
         "Corrupted mail packet"},
        {"a packet of a family not built yet", [&] { home.zipFiles({{"CONTROL.DAT", "x\r\n"}}, "BAD.SU1"); },
         "QWK packets are not supported yet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(home.packets() / "BAD.SU1");
        c.make();
        // Five of the six cases expect the same title, so without clearing, a shot from the case
        // before would satisfy the check.
        con().shots.clear();
        con().type("x");
        EXPECT_FALSE(beginPacket(select("BAD.SU1")));
        EXPECT_TRUE(shown(c.title));
        EXPECT_FALSE(openPacketState().is_open);
        EXPECT_EQ(msgbase::openedPacket(), nullptr);
        EXPECT_FALSE(fs::exists(home.work() / kRestartFileName));
        EXPECT_FALSE(readRestartFile(home.work().string()));
        EXPECT_EQ(con().keysLeft(), 0u);
    }
    // A good packet opens afterwards.
    home.zipPacket(samplePacket(), "MYBBS.SU1");
    EXPECT_TRUE(beginPacket(select("MYBBS.SU1")));
    closeOpenedPacket();
}

TEST_F(PacketOpenTest, BadPacketBoxWaitsFiveSecondsAtMost) {
    writeFile(home.packets() / "BAD.SU1", "not an archive at all");
    // The box gives up after 5 seconds, before the scripted wait of 6
    // is over; a longer box would run out of script.
    con().pause(6000);
    EXPECT_FALSE(beginPacket(select("BAD.SU1")));
    EXPECT_TRUE(shown("One or more files were missing or broken"));
    EXPECT_TRUE(shown("from packet, don't know how to handle this"));
}

TEST_F(PacketOpenTest, APacketRenamedAtAFailedCloseIsResumedUnderItsNewName) {
    home.zipPacket(samplePacket(), "MYBBS.SU1");
    writeFile(home.data() / "PACKETS.INF", "");
    ASSERT_TRUE(beginPacket(select("MYBBS.SU1")));
    markRead(2, 1);
    // Gives the closing something to send. Without it no reply packet would be attempted and the
    // packer below would not be used.
    writeFile(home.replyWork() / "MYBBS.REQ", "FILES.ZIP\r\n");
    openPacketState().choices.rename = true;
    openPacketState().choices.new_name = "MYBBS.001";
    // A packer that makes nothing: the reply packet is not built.
    const std::string pack = fieldText(frame::config().zip_pack_cmd);
    // The command "true" exits with success and writes nothing, so the failure can be noticed only
    // by looking for the reply packet, not by the exit status.
    setFieldText(frame::config().zip_pack_cmd, "true");
    con().type("x");  // the "Packet not found!" box
    closeOpenedPacket();
    setFieldText(frame::config().zip_pack_cmd, pack);
    EXPECT_TRUE(shown("Packet not found!"));
    // The rename had already been done when the reply packet failed, and it is not undone.
    ASSERT_TRUE(fs::exists(home.packets() / "MYBBS.001"));
    EXPECT_FALSE(fs::exists(home.packets() / "MYBBS.SU1"));

    // The restart file names the packet as it is now called.
    auto restart = readRestartFile(home.work().string());
    ASSERT_TRUE(restart);
    EXPECT_EQ(fieldText(restart->packet_file_name), "MYBBS.001");
    ASSERT_TRUE(beginPacket(home.restartSelection()));
    EXPECT_TRUE(isRead(2, 1));
    EXPECT_EQ(openPacketState().packet_size, fs::file_size(home.packets() / "MYBBS.001"));
    openPacketState().choices.save_bookmarks = true;
    closeOpenedPacket();
    // With the real packer back, the request that stayed in the reply work path is packed at this
    // second close, and the restart file can go.
    EXPECT_TRUE(fs::exists(home.replies() / "MYBBS.NEW"));
    EXPECT_FALSE(readRestartFile(home.work().string()));
    // The read mark went into the renamed archive, and its record is kept.
    auto all = records();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(recordFileName(all[0]), "MYBBS.001");
    // The reply packet built by the last close now counts as an old one, so this opening asks
    // about it.
    con().type("n");  // the reply packet just made: not now
    ASSERT_TRUE(beginPacket(select("MYBBS.001")));
    EXPECT_TRUE(isRead(2, 1));
    closeOpenedPacket();
}

TEST_F(PacketOpenTest, KilledReaderResumesWithEveryReadMark) {
    home.zipPacket(samplePacket(), "MYBBS.SU1");
    ASSERT_TRUE(beginPacket(select("MYBBS.SU1")));
    markRead(1, 1);
    markRead(2, 1);
    // The process ends here: no closing step runs; what is on disk stays.
    msgbase::closePacket();
    resetOpenPacketState();

    auto restart = readRestartFile(home.work().string());
    ASSERT_TRUE(restart);
    ASSERT_TRUE(beginPacket(home.restartSelection()));
    EXPECT_TRUE(openPacketState().restart);
    EXPECT_EQ(openArchiver(), ArchiverType::Zip);
    EXPECT_TRUE(isRead(1, 1));
    // This message was never marked; it shows that resuming restores single marks and does not set
    // them all.
    EXPECT_FALSE(isRead(1, 2));
    EXPECT_TRUE(isRead(2, 1));

    // Closing with bookmarks puts them in the archive for good.
    openPacketState().choices.save_bookmarks = true;
    closeOpenedPacket();
    EXPECT_FALSE(readRestartFile(home.work().string()));
    // Opened through a normal selection this time, after the restart file has gone, so the marks
    // can come only from the archive.
    ASSERT_TRUE(beginPacket(select("MYBBS.SU1")));
    EXPECT_TRUE(isRead(1, 1));
    EXPECT_TRUE(isRead(2, 1));
    closeOpenedPacket();
}

TEST_F(PacketOpenTest, UnsentRepliesOfAnotherPacketAreKeptWhenTheUserSaysSo) {
    home.zipPacket(samplePacket(), "MYBBS.SU1");
    // The file carries another packet's name, so it belongs to replies that MYBBS would not send.
    // The answer "n" makes beginPacket give up before anything is changed.
    writeFile(home.replyWork() / "OTHER.REQ", "A FILE\r\n");
    con().type("n");
    EXPECT_FALSE(beginPacket(select("MYBBS.SU1")));
    EXPECT_FALSE(openPacketState().is_open);
    EXPECT_TRUE(fs::exists(home.replyWork() / "OTHER.REQ"));
    EXPECT_FALSE(fs::exists(home.work() / kRestartFileName));
}

TEST(PacketOpenHelpers, ReadPercentage) {
    struct Case {
        unsigned messages, unread;
        int expected;
    };
    // With no messages the result is 0, which avoids a division by zero. More unread than
    // messages, as in 3 and 9, also gives 0, where the plain formula would give -200. For 7 and 1,
    // 100 / 7 is cut to 14 and the result is 86.
    const Case cases[] = {{0, 0, 0}, {0, 5, 0}, {3, 0, 100}, {3, 2, 34}, {3, 1, 67}, {3, 3, 0}, {3, 9, 0}, {7, 1, 86}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.messages << "/" << c.unread);
        EXPECT_EQ(readPercentage(c.messages, c.unread), c.expected);
    }
}

TEST(PacketOpenHelpers, FamilyFromTheFilesOfTheWorkPath) {
    struct Case {
        std::vector<std::string> files;
        uint8_t expected;
    };
    // The first three lists also hold files typical of families further down, so they fix the
    // order of the checks: Hippo, QWK, Omen, then Blue Wave. Lower case names must match too. A
    // result of 0 means no family, and MYBBS.DAT alone is not enough for one.
    const Case cases[] = {
        {{"MYBBS.HD", "CONTROL.DAT", "NEWMSG01.TXT", "X.INF"}, msgbase::FAMILY_HIPPO},
        {{"control.dat", "NEWMSG01.TXT", "X.INF"}, msgbase::FAMILY_QWK},
        {{"newmsg01.txt", "X.INF"}, msgbase::FAMILY_OMEN},
        {{"mybbs.inf"}, msgbase::FAMILY_BLUEWAVE},
        {{"README.TXT", "MYBBS.DAT"}, 0},
        {{}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.files));
        testing::TempDir dir;
        // Each file holds just one letter, so the family has to be told from the names alone.
        for (const auto& f : c.files) writeFile(dir / f, "x");
        EXPECT_EQ(detectFamily(dir.path().string(), "MYBBS"), c.expected);
    }
}

}  // namespace
}  // namespace quillon::packets
