// The OMEN reply side: the 150-byte reply header records checked byte by
// byte, the reply store written out as the reply header file with one text
// per reply and read back through openReplies, and the board selection
// file as the family's offline configuration.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "msgbase/area_changes.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "msgbase/reply_records.h"
#include "packets/omen/omen_packet.h"
#include "platform/fixed_text.h"
#include "support/omen_builder.h"
#include "support/packet_life.h"
#include "support/test_paths.h"

namespace quillon::packets {
namespace {

namespace fs = std::filesystem;
using msgbase::ReplyRecord;
using testing::OmenReplyFields;
using testing::omenReplyRecordBytes;
using testing::readFile;
using testing::writeFile;

// Takes the record's raw memory, so comparing two such strings checks each byte of the record,
// filler and unused field tails included, not just the fields a test names.
std::string bytesOf(const OmenReplyRecord& r) { return std::string(reinterpret_cast<const char*>(&r), sizeof r); }

// Goes the other way from bytesOf. The copy stops at the shorter of the two sizes, so a short
// string leaves the rest of the record zero and a long one cannot run past it.
OmenReplyRecord recordOf(const std::string& bytes) {
    OmenReplyRecord r{};
    std::memcpy(&r, bytes.data(), std::min(bytes.size(), sizeof r));
    return r;
}

// --- the records -----------------------------------------------------------------

TEST(OmenReplyRecord, AStoreRecordIsWrittenFieldByField) {
    // The values are picked so that mix-ups show: zone, net and node differ, and both 16-bit
    // halves of reply_to are non-zero, so a swapped or dropped half changes the bytes. NF_HOLD is
    // set as well but has no bit in the expected netmail byte, which stays 0x03 for kill-sent and
    // crash.
    ReplyRecord s{};
    setFieldText(s.from, "John Doe");
    setFieldText(s.to, "Sam Sysop");
    setFieldText(s.subject, "Re: Hello");
    setFieldText(s.area_tag, "300");
    s.dest_zone = 1;
    s.dest_net = 2;
    s.dest_node = 3;
    s.netmail_flags = msgbase::NF_KILL_SENT | msgbase::NF_CRASH | msgbase::NF_HOLD;
    s.reply_to = 0x00120034;
    s.area_flags = msgbase::AF_POST;
    OmenReplyFields expected;
    expected.flags = 0x01;
    expected.board = 44;  // the low byte of 300; the high byte is written 0
    expected.reply_to = 0x00120034;
    expected.to = "Sam Sysop";
    expected.subject = "Re: Hello";
    expected.zone = 1;
    expected.net = 2;
    expected.node = 3;
    expected.netmail = 0x03;
    expected.from = "John Doe";
    EXPECT_EQ(bytesOf(omenReplyFromStore(s)), omenReplyRecordBytes(expected));
}

// Pins how the flag byte is put together from two store fields. Bit 0x01 is set unless UF_INACTIVE
// is, 0x10 follows UF_PRIVATE, and 0x20 is set by either AF_ALIAS or AF_ANY_NAME. Private and
// inactive together therefore give 0x10, and the last row shows that netmail and networked marks
// add nothing.
TEST(OmenReplyRecord, FlagsFollowTheStoreRecord) {
    struct Case {
        uint16_t message_flags;
        uint16_t area_flags;
        uint8_t flags;
    };
    const Case cases[] = {
        {0, msgbase::AF_POST, 0x01},
        {msgbase::UF_INACTIVE, 0, 0x00},
        {msgbase::UF_PRIVATE, 0, 0x11},
        {msgbase::UF_PRIVATE | msgbase::UF_INACTIVE, 0, 0x10},
        {0, msgbase::AF_ALIAS, 0x21},
        {0, msgbase::AF_ANY_NAME, 0x21},
        {msgbase::UF_NETMAIL, msgbase::AF_NETWORKED, 0x01},
    };
    for (const Case& c : cases) {
        ReplyRecord s{};
        s.message_flags = c.message_flags;
        s.area_flags = c.area_flags;
        // Both inputs are streamed out so that a failure names the table row it came from.
        EXPECT_EQ(omenReplyFromStore(s).flags, c.flags) << c.message_flags << " " << c.area_flags;
    }
}

// The layout checked here is a length byte followed by its text: 5 and 6 to 40 for the addressee,
// 41 and 42 to 112 for the subject, 121 and 122 to 143 for the sender. The 30-character sender
// must be cut to 22 and its length byte must say 22, not 30. The other two fill their fields
// exactly, which catches a cut that is one too short. The casts to uint8_t keep the lengths
// unsigned where char is signed.
TEST(OmenReplyRecord, TextsAreCutToTheirFieldsWithTheirLengths) {
    ReplyRecord s{};
    setFieldText(s.from, std::string(30, 'F'));
    setFieldText(s.to, std::string(35, 'T'));
    setFieldText(s.subject, std::string(71, 'S'));
    const std::string bytes = bytesOf(omenReplyFromStore(s));
    EXPECT_EQ(uint8_t(bytes[121]), 22);
    EXPECT_EQ(bytes.substr(122, 22), std::string(22, 'F'));
    EXPECT_EQ(uint8_t(bytes[5]), 35);
    EXPECT_EQ(bytes.substr(6, 35), std::string(35, 'T'));
    EXPECT_EQ(uint8_t(bytes[41]), 71);
    EXPECT_EQ(bytes.substr(42, 71), std::string(71, 'S'));
    // A full subject ends at offset 112, so one character too many, or a terminator of another
    // value, would show up in this byte.
    EXPECT_EQ(bytes[113], 0);
}

TEST(OmenReplyRecord, AHeaderRecordBecomesAStoreRecord) {
    OmenReplyFields f;
    f.flags = 0x10;  // private, not active
    f.board = 7;
    f.reply_to = 0x00050006;
    f.to = "Ann";
    f.subject = "Hi";
    f.zone = 2;
    f.net = 250;
    f.node = 9;
    f.netmail = 0x03;
    // Without bit 0x20 in the flags the sender comes from the second argument, so the caller has
    // to supply the user's name.
    const ReplyRecord s = omenReplyToStore(recordOf(omenReplyRecordBytes(f)), "John Doe");
    EXPECT_EQ(fieldText(s.to), "Ann");
    EXPECT_EQ(fieldText(s.subject), "Hi");
    EXPECT_EQ(fieldText(s.from), "John Doe");
    EXPECT_EQ(fieldText(s.area_tag), "7");
    // The unary plus hands the macro a promoted copy instead of a reference to the record's
    // member; the same goes for the checks below.
    EXPECT_EQ(+s.message_flags, msgbase::UF_INACTIVE | msgbase::UF_PRIVATE);
    EXPECT_EQ(+s.area_flags, msgbase::AF_POST);
    EXPECT_EQ(+s.netmail_flags, msgbase::NF_KILL_SENT | msgbase::NF_CRASH);
    EXPECT_EQ(+s.reply_to, 0x00050006u);
    EXPECT_EQ(+s.dest_zone, 2);
    EXPECT_EQ(+s.dest_net, 250);
    EXPECT_EQ(+s.dest_node, 9);
    EXPECT_EQ(+s.date, 0u);
    // The sender given in the record, with the names it allows.
    f.flags = 0x21;
    // Bit 0x20 makes the record's own sender win over the name passed in. The way back is wider
    // than the way out: either AF_ALIAS or AF_ANY_NAME sets the bit, but reading it sets both, so
    // a reply with just one of them returns with two.
    f.from = "Nick";
    const ReplyRecord given = omenReplyToStore(recordOf(omenReplyRecordBytes(f)), "John Doe");
    EXPECT_EQ(fieldText(given.from), "Nick");
    EXPECT_EQ(+given.message_flags, 0);
    EXPECT_EQ(+given.area_flags, msgbase::AF_POST | msgbase::AF_ALIAS | msgbase::AF_ANY_NAME);
}

// A length of 200 counted from offset 6 would end at 206, past the 150-byte record. Lengths read
// from a file must therefore be limited to the field size before any text is copied.
TEST(OmenReplyRecord, LengthBytesPastTheirFieldsAreCut) {
    std::string bytes = omenReplyRecordBytes({});
    bytes[5] = char(200);
    bytes[41] = char(200);
    bytes[121] = char(200);
    const ReplyRecord s = omenReplyToStore(recordOf(bytes), "");
    EXPECT_LE(fieldText(s.to).size(), 35u);
    EXPECT_LE(fieldText(s.subject).size(), 71u);
}

// --- the files -----------------------------------------------------------------------

OmenSettings g_settings;
// The factory takes no arguments, so the settings reach the packet through g_settings. They have
// to be filled in before the packet is opened, because they are read at the moment the packet is
// made.
std::unique_ptr<msgbase::MailPacket> makeTestOmenPacket() { return std::make_unique<OmenPacket>(g_settings); }

// Gives each test its own WORK, DATA and REPLY directories and a small three-board packet with the
// id AB. Tests go through the process-wide open packet, so SetUp registers the factory and
// settings there and TearDown takes them back. A test may call open() again after end() to see
// what a second session makes of the files left in REPLY.
class OmenRepliesTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(work());
        fs::create_directories(data());
        fs::create_directories(replies());
        g_settings = OmenSettings{};
        g_settings.data_dir = data().string() + "/";
        g_settings.board_id = "AB";
        g_settings.user_name = "John Doe";
        msgbase::theOpenPacket().setFactory(msgbase::FAMILY_OMEN, makeTestOmenPacket);
        msgbase::PacketSettings settings;
        settings.reply_work_dir = replies().string() + "/";
        settings.work_dir = work().string() + "/";
        msgbase::theOpenPacket().setSettings(settings);
        testing::OmenBuilder b("AB");
        // The board flags set the starting selection for the tests at the end: 1 and 3 are
        // selected, 2 is not. Changing them changes which marks and which saved list those tests
        // expect.
        b.board(1, "General").board(2, "Chat", 0x01).board(3, "Net", 0x41);
        b.write(work());
    }
    void TearDown() override {
        // The packet is ended while its directories still exist, since tmp_ is destroyed only
        // after TearDown. The factory goes last so that the next test does not inherit it.
        msgbase::theOpenPacket().end();
        msgbase::theOpenPacket().setFactory(msgbase::FAMILY_OMEN, nullptr);
    }
    fs::path work() const { return tmp_ / "WORK"; }
    fs::path data() const { return tmp_ / "DATA"; }
    fs::path replies() const { return tmp_ / "REPLY"; }

    // Runs the steps in the order the tests rely on: open the packet, change the identifier, then
    // open the replies. The reply store is still called OMENAB.UPL afterwards, so its name does
    // not follow the new identifier. A failed ASSERT here returns from this helper only, not from
    // the calling test.
    void open() {
        msgbase::OpenRequest request;
        request.base_path = work().string() + "/OMENAB.";
        request.family = msgbase::FAMILY_OMEN;
        request.identifier = "OMENAB";
        ASSERT_EQ(msgbase::openPacket(request), msgbase::OPEN_OK);
        msgbase::theOpenPacket().setIdentifier("RETURNAB");
        omen().openReplies();
    }
    // The cast is to a reference, so an open packet of another type throws instead of giving a
    // null pointer.
    OmenPacket& omen() { return dynamic_cast<OmenPacket&>(*msgbase::openedPacket()); }
    // Writes a reply by way of the reply directory, not through the packet object. Callers open
    // the packet first, so the store is already there.
    void store(const std::string& to, const std::string& area, const std::string& text_file) {
        ASSERT_TRUE(testing::storeTestReply(replies(), {"John Doe", to, "Subject " + to, area, text_file}));
    }
    // Sorted because directory iteration has no fixed order. Comparing the full list also catches
    // leftover files, which checks for single names would miss.
    std::vector<std::string> replyFiles() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(replies())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    testing::TempDir tmp_;
};

TEST_F(OmenRepliesTest, ClosingWritesOneRecordAndOneTextPerReplyInOrder) {
    open();
    ASSERT_TRUE(omen().reply_store_open);
    EXPECT_EQ(replyFiles(), std::vector<std::string>{"OMENAB.UPL"});
    store("Ann", "1", "00001.MSG");
    store("Bob", "2", "00002.MSG");
    store("Cy", "1", "00003.MSG");
    // Replies count from 1 but the written files count from 0: reply 2 is Bob, whose record starts
    // at byte 150 and whose text is MSGAB01.TXT. An inactive reply is still exported, with flag
    // byte 0x00.
    ASSERT_TRUE(omen().setReplyInactive(2, true));
    omen().closeReplies();
    EXPECT_FALSE(omen().reply_store_open);
    // The exact list also proves that the store file and the stored .MSG texts are gone once the
    // export has succeeded.
    EXPECT_EQ(replyFiles(), (std::vector<std::string>{"HEADERAB.BBS", "MSGAB00.TXT", "MSGAB01.TXT", "MSGAB02.TXT"}));
    const std::string header = readFile(replies() / "HEADERAB.BBS");
    ASSERT_EQ(header.size(), 3u * 150);
    EXPECT_EQ(header.substr(0, 150),
              omenReplyRecordBytes({.flags = 0x01, .board = 1, .to = "Ann", .subject = "Subject Ann", .from = "John Doe"}));
    EXPECT_EQ(header.substr(150, 150),
              omenReplyRecordBytes({.flags = 0x00, .board = 2, .to = "Bob", .subject = "Subject Bob", .from = "John Doe"}));
    EXPECT_EQ(readFile(replies() / "MSGAB00.TXT"), "Text to Ann\r\n");
    EXPECT_EQ(readFile(replies() / "MSGAB01.TXT"), "Text to Bob\r\n");
    EXPECT_EQ(readFile(replies() / "MSGAB02.TXT"), "Text to Cy\r\n");
}

// The header file is created even with nothing to put in it, so its presence does not mean that
// there are replies.
TEST_F(OmenRepliesTest, ClosingWithNoRepliesLeavesAnEmptyHeaderFileAndNoStore) {
    open();
    omen().closeReplies();
    EXPECT_EQ(replyFiles(), std::vector<std::string>{"HEADERAB.BBS"});
    EXPECT_EQ(readFile(replies() / "HEADERAB.BBS"), "");
}

TEST_F(OmenRepliesTest, OurOwnReplyFilesAreReadBackIntoTheStore) {
    open();
    store("Ann", "1", "00001.MSG");
    store("Bob", "3", "00002.MSG");
    ASSERT_TRUE(omen().setReplyInactive(1, true));
    omen().closeReplies();
    msgbase::theOpenPacket().end();

    // The second session finds no store, only the exported files, and rebuilds the store from
    // them. The texts come back under six-digit names made from the reply number, whatever they
    // were called before, and the imported header and text files are removed.
    open();
    OmenPacket& p = omen();
    ASSERT_TRUE(p.reply_store_open);
    ASSERT_EQ(p.info.reply_count, 2);
    EXPECT_EQ(replyFiles(), (std::vector<std::string>{"000001.MSG", "000002.MSG", "OMENAB.UPL"}));
    ASSERT_TRUE(p.loadReply(1));
    // This refers to one shared view that loadReply refills, so after loadReply(2) the same v
    // shows the second reply. Values needed later have to be copied first.
    const msgbase::ReplyView& v = msgbase::replyView();
    EXPECT_EQ(fieldText(v.addressee), "Ann");
    EXPECT_EQ(fieldText(v.subject), "Subject Ann");
    EXPECT_EQ(fieldText(v.area_tag), "1");
    EXPECT_EQ(fieldText(v.text_file), "000001.MSG");
    EXPECT_TRUE(v.replyFlags & msgbase::RV_INACTIVE);
    EXPECT_EQ(readFile(replies() / "000001.MSG"), "Text to Ann\r\n");
    ASSERT_TRUE(p.loadReply(2));
    EXPECT_EQ(fieldText(v.area_tag), "3");
    EXPECT_FALSE(v.replyFlags & msgbase::RV_INACTIVE);
    // And out again as they were.
    p.closeReplies();
    EXPECT_EQ(readFile(replies() / "MSGAB01.TXT"), "Text to Bob\r\n");
    EXPECT_EQ(readFile(replies() / "HEADERAB.BBS").size(), 300u);
}

TEST_F(OmenRepliesTest, APrivateInactiveReplyComesBackWithBothFlags) {
    writeFile(replies() / "HEADERAB.BBS", omenReplyRecordBytes({.flags = 0x10, .board = 1}));
    writeFile(replies() / "MSGAB00.TXT", "text\r\n");
    open();
    ReplyRecord r{};
    const std::string upl = readFile(replies() / "OMENAB.UPL");
    // The store file is a 256-byte header followed by 320-byte records, so one reply makes 576
    // bytes and the first record starts at 256. The flags are compared as a plain number, which
    // also notices a change to the constants' values.
    ASSERT_EQ(upl.size(), 256u + 320);
    std::memcpy(&r, upl.data() + 256, sizeof r);
    EXPECT_EQ(+r.message_flags, 0x0003);
    EXPECT_FALSE(fs::exists(replies() / "HEADERAB.BBS"));
}

TEST_F(OmenRepliesTest, AStoreLeftByAStoppedReaderIsTakenAndTheHeaderFileIsNotRead) {
    open();
    store("Ann", "1", "00001.MSG");
    // Ending without closeReplies leaves OMENAB.UPL behind. A store that exists takes precedence
    // on the next open: the count is 1 from the store, not 2 from the header file, and the header
    // file stays where it is.
    msgbase::theOpenPacket().end();  // the packet's store stays
    writeFile(replies() / "HEADERAB.BBS", omenReplyRecordBytes({.board = 2}) + omenReplyRecordBytes({.board = 2}));
    open();
    EXPECT_EQ(omen().info.reply_count, 1);
    EXPECT_TRUE(fs::exists(replies() / "HEADERAB.BBS"));
}

TEST_F(OmenRepliesTest, AHeaderFileOfAPartialRecordGivesItsWholeRecords) {
    // The file is 370 bytes long: two whole records of 150 and a tail of 70 that must not count as
    // a third reply.
    writeFile(replies() / "HEADERAB.BBS",
              omenReplyRecordBytes({.to = "One"}) + omenReplyRecordBytes({.to = "Two"}) + std::string(70, 'x'));
    writeFile(replies() / "MSGAB00.TXT", "first\r\n");
    open();
    EXPECT_EQ(omen().info.reply_count, 2);
    // The second has no text file: its text is empty.
    EXPECT_EQ(replyFiles(), (std::vector<std::string>{"000001.MSG", "OMENAB.UPL"}));
}

TEST_F(OmenRepliesTest, AHeaderFileThatCannotBeWrittenLeavesTheStore) {
    open();
    store("Ann", "1", "00001.MSG");
    // A directory of that name blocks the scratch file written before the real header file. The
    // store is closed all the same, but its files must survive, because they are then the only
    // copy of the replies.
    fs::create_directories(replies() / "HEADERAB.BB$");  // no scratch file can be made
    omen().closeReplies();
    EXPECT_FALSE(omen().reply_store_open);
    EXPECT_TRUE(fs::exists(replies() / "OMENAB.UPL"));
    EXPECT_TRUE(fs::exists(replies() / "00001.MSG"));
    EXPECT_FALSE(fs::exists(replies() / "HEADERAB.BBS"));
}

TEST_F(OmenRepliesTest, ABoardSelectionFileMarksTheConfigurationChanged) {
    writeFile(replies() / "SELECTAB.CNF", "1\r\n");
    open();
    EXPECT_TRUE(omen().offline_config_changed);
    msgbase::theOpenPacket().end();
    fs::remove(replies() / "SELECTAB.CNF");
    // The first session ended without closing its replies, so its store is removed to let the
    // second one start afresh. The flag must then be false, as it follows from the selection file
    // being present at opening.
    fs::remove(replies() / "OMENAB.UPL");
    open();
    EXPECT_FALSE(omen().offline_config_changed);
}

// --- the board selection ------------------------------------------------------------

TEST_F(OmenRepliesTest, TheSelectionFileGivesTheAreaChanges) {
    open();
    // Boards 1 and 3 are scanned, 2 is not; 1 listed twice, 2 listed, 3 not.
    writeFile(replies() / "SELECTAB.CNF", "1\r\n2\r\njunk\r\n99\r\n 1\r\n");
    msgbase::AreaChanges changes;
    ASSERT_TRUE(changes.create((work() / "OFFLINE.TMP").string(), 3));
    omen().loadOfflineConfig(changes);
    EXPECT_EQ(changes.get(1), msgbase::AREA_UNCHANGED);
    EXPECT_EQ(changes.get(2), msgbase::AREA_ADD);
    EXPECT_EQ(changes.get(3), msgbase::AREA_DROP);
}

// A missing file must not be taken for a list without boards, which would turn the selected boards
// 1 and 3 into drops.
TEST_F(OmenRepliesTest, WithoutASelectionFileNothingChanges) {
    open();
    msgbase::AreaChanges changes;
    ASSERT_TRUE(changes.create((work() / "OFFLINE.TMP").string(), 3));
    omen().loadOfflineConfig(changes);
    for (int a = 1; a <= 3; ++a) EXPECT_EQ(changes.get(a), msgbase::AREA_UNCHANGED);
}

TEST_F(OmenRepliesTest, SavingListsTheBoardsSelectedOnceTheChangesAreMade) {
    open();
    msgbase::AreaChanges changes;
    ASSERT_TRUE(changes.create((work() / "OFFLINE.TMP").string(), 3));
    ASSERT_TRUE(changes.set(2, msgbase::AREA_ADD));
    ASSERT_TRUE(changes.set(3, msgbase::AREA_DROP));
    // What is saved is the resulting selection, not the changes: 1 stays, 2 is added and 3 is left
    // out. Loading compares that list with the packet again and so arrives at the same marks.
    omen().saveOfflineConfig(changes);
    EXPECT_TRUE(omen().offline_config_changed);
    EXPECT_EQ(readFile(replies() / "SELECTAB.CNF"), "1\r\n2\r\n");
    // Read back, the same marks.
    msgbase::AreaChanges again;
    // A scratch file of its own, since the first set of changes is still in use.
    ASSERT_TRUE(again.create((work() / "OFFLINE2.TMP").string(), 3));
    omen().loadOfflineConfig(again);
    EXPECT_EQ(again.get(1), msgbase::AREA_UNCHANGED);
    EXPECT_EQ(again.get(2), msgbase::AREA_ADD);
    EXPECT_EQ(again.get(3), msgbase::AREA_DROP);
}

}  // namespace
}  // namespace quillon::packets
