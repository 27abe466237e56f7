// The message status file: creation with the personal bit, the 256-word
// window, reading, writing, flushing, unread counts, short and missing
// files.

#include "msgbase/open_packet.h"
#include "msgbase/status_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstring>
#include <filesystem>

#include "msgbase/packet.h"
#include "support/bluewave_builder.h"
#include "support/test_paths.h"

namespace quillon::msgbase {
namespace {

namespace fs = std::filesystem;
using testing::BlueWaveBuilder;
using testing::MessageBaseState;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// Copies the bytes in host order, so the expected words below assume a little-endian machine. The
// size is halved with rounding down: a file of 5 bytes gives 2 words and its last byte is dropped.
std::vector<uint16_t> words(const std::string& bytes) {
    std::vector<uint16_t> w(bytes.size() / 2);
    std::memcpy(w.data(), bytes.data(), w.size() * 2);
    return w;
}

// Tests describe areas and messages through b, then call open(), which writes the packet into dir
// and opens it. The status file is looked at from both sides: through the opened packet and as raw
// bytes at xti().
class StatusFileTest : public ::testing::Test {
protected:
    MessageBaseState state;
    TempDir dir;
    BlueWaveBuilder b{"TESTBBS"};
    fs::path xti() const { return dir / "TESTBBS.XTI"; }

    // Tests that must change a file between writing and opening call write() themselves and then
    // reopen().
    MailPacket& open() {
        base = b.write(dir.path());
        return reopen();
    }
    // Closes the current packet before opening it again, so a reference from an earlier open()
    // must not be used afterwards; the tests take a new one. EXPECT is used because ASSERT cannot
    // appear in a function that returns a value.
    MailPacket& reopen() {
        closePacket();
        EXPECT_EQ(openPacket(base, FAMILY_BLUEWAVE), OPEN_OK);
        return *openedPacket();
    }
    std::string base;
};

// A message is personal when its whole To name equals the user name or the alias, ignoring case.
// "John" alone is no match for "John Doe".
TEST_F(StatusFileTest, CreationMarksMessagesToTheUser) {
    b.user_name = "John Doe";
    b.alias = "Johnny";
    b.area("1", "A", "A")
        .message("x", "JOHN DOE", "s", "t")
        .message("x", "All", "s", "t")
        .message("x", "johnny", "s", "t")
        .message("x", "John Doe", "s", "t");
    // This area gets no index record, so area record 3 belongs to index record 2. That makes the
    // two numberings differ for the checks at the end.
    b.area("2", "EMPTY", "E").indexed = false;
    b.area("3", "B", "B").message("x", "John", "s", "t").message("x", "jOHN dOE", "s", "t");
    open();
    EXPECT_EQ(words(readFile(xti())),
              (std::vector<uint16_t>{ST_PERSONAL, 0, ST_PERSONAL, ST_PERSONAL, 0, ST_PERSONAL}));
    MailPacket& p = *openedPacket();
    // Message numbers passed to readStatus() count from 1 within the selected area, so an area has
    // to be selected first.
    ASSERT_TRUE(p.selectArea(p.areaRecord(3)));
    EXPECT_EQ(p.readStatus(1), 0);
    EXPECT_EQ(p.readStatus(2), ST_PERSONAL);
    EXPECT_EQ(p.currentArea(), 2);  // the second index record
}

// The first message has an empty To name and the alias is empty as well. A plain comparison would
// call them equal, yet its word must stay 0.
TEST_F(StatusFileTest, AnEmptyNameMatchesNobody) {
    b.alias = "";
    b.area("1", "A", "A").message("x", "", "s", "t").message("x", "John Doe", "s", "t");
    open();
    EXPECT_EQ(words(readFile(xti())), (std::vector<uint16_t>{0, ST_PERSONAL}));
}

TEST_F(StatusFileTest, CreationPutsEachWordAtItsMessageWhateverTheAreaOrder) {
    // The header file holds area B's messages first, but the area file
    // lists A before B: each word still belongs to its own message.
    b.area("2", "B", "B").message("x", "All", "s", "t").message("x", "All", "s", "t");
    b.area("1", "A", "A").message("x", "John Doe", "s", "t").message("x", "Bob", "s", "t")
        .message("x", "Johnny", "s", "t");
    base = b.write(dir.path());
    // In this file 1230 bytes come before the area records, and each of the two records takes 80
    // bytes.
    std::string inf = readFile(dir / "TESTBBS.INF");
    ASSERT_EQ(inf.size(), 1230u + 2 * 80);
    // Swaps the two records: bytes 1310 to 1389 (area A) now come before bytes 1230 to 1309 (area
    // B). The message headers keep their order.
    writeFile(dir / "TESTBBS.INF", inf.substr(0, 1230) + inf.substr(1310, 80) + inf.substr(1230, 80));
    MailPacket& p = reopen();
    ASSERT_EQ(p.areaTag(1), "A");
    // Words follow the header file: B's two messages hold words 1 and 2, A's three hold words 3 to
    // 5. Messages 1 and 3 of A are the personal ones.
    EXPECT_EQ(words(readFile(xti())), (std::vector<uint16_t>{0, 0, ST_PERSONAL, 0, ST_PERSONAL}));
    ASSERT_TRUE(p.selectArea(p.areaRecord(1)));
    // This index counts from 0, so A's message 1 is found at word 2 + 1 = 3.
    EXPECT_EQ(p.firstMessageIndex(), 2u);
    EXPECT_EQ(p.readStatus(1), ST_PERSONAL);
    EXPECT_EQ(p.readStatus(2), 0);
    EXPECT_EQ(p.readStatus(3), ST_PERSONAL);
    ASSERT_TRUE(p.selectArea(p.areaRecord(2)));
    EXPECT_EQ(p.readStatus(1), 0);
    EXPECT_EQ(p.readStatus(2), 0);
}

// Without a selected area a message number points at no word: reading gives 0 and writing is
// refused.
TEST_F(StatusFileTest, OpeningStartsWithNoCurrentArea) {
    b.area("1", "A", "A").message("x", "y", "s", "t");
    MailPacket& p = open();
    EXPECT_EQ(p.currentArea(), -1);
    EXPECT_EQ(p.readStatus(1), 0);
    EXPECT_FALSE(p.writeStatus(1, ST_READ));
}

// 300 messages in A and 10 in B make 310 words, enough for one full window of 256 and a shorter
// second one. Every seventh message is personal, so a word taken from the wrong place is likely to
// show.
TEST_F(StatusFileTest, WindowAcrossWord257) {
    auto& a = b.area("1", "A", "A");
    for (int i = 0; i < 300; ++i) a.message("x", i % 7 == 0 ? "John Doe" : "All", "s", "t");
    auto& a2 = b.area("2", "B", "B");
    for (int i = 0; i < 10; ++i) a2.message("x", "All", "s", "t");
    MailPacket& p = open();
    ASSERT_TRUE(p.selectArea(p.areaRecord(1)));
    // The order matters: 1 and 256 are the ends of the first window, 257 forces the next one, and
    // the final 1 forces the way back. The window checks after the loop depend on that last read.
    for (int n : {1, 256, 257, 258, 300, 1}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(p.readStatus(n), (n - 1) % 7 == 0 ? ST_PERSONAL : 0);
    }
    const StatusFile& s = p.statusFile();
    EXPECT_EQ(s.windowFirst(), 1u);
    EXPECT_EQ(s.windowLast(), 256u);
    // Message 257 was made with i = 256, and 256 % 7 is 4, so it is not personal.
    EXPECT_EQ(p.readStatus(257), 0);
    EXPECT_EQ(s.windowFirst(), 257u);
    EXPECT_EQ(s.windowLast(), 310u);  // to the end of the file

    ASSERT_TRUE(p.writeStatus(257, ST_READ | ST_MARK_REPLY));
    // Word 256 lies just before the window that starts at 257, so this pair of writes covers both
    // sides of the border.
    ASSERT_TRUE(p.writeStatus(256, ST_READ));
    EXPECT_EQ(p.readStatus(257), ST_READ | ST_MARK_REPLY);  // window copy
    EXPECT_EQ(p.readStatus(256), ST_READ);                  // written through to the file
    // No flushStatus() comes before this read: both words must already be visible to another
    // reader of the file.
    std::vector<uint16_t> on_disk = words(readFile(xti()));
    ASSERT_EQ(on_disk.size(), 310u);
    EXPECT_EQ(on_disk[255], ST_READ);
    EXPECT_EQ(on_disk[256], ST_READ | ST_MARK_REPLY);

    ASSERT_TRUE(p.selectArea(p.areaRecord(2)));
    EXPECT_EQ(p.firstMessageIndex(), 300u);
    // Message 10 of area B is word 300 + 10 = 310, the last in the file, found at offset 309 of
    // the vector.
    ASSERT_TRUE(p.writeStatus(10, ST_MARK_SAVE));
    EXPECT_EQ(words(readFile(xti()))[309], ST_MARK_SAVE);
    EXPECT_EQ(p.readStatus(11), 0);  // beyond the end of the file
}

// One write is followed by a flush and a later one only by the close in reopen(); both have to be
// found again.
TEST_F(StatusFileTest, StateSurvivesReopening) {
    b.area("1", "A", "A").message("x", "John Doe", "s", "t").message("x", "y", "s", "t");
    MailPacket& p = open();
    ASSERT_TRUE(p.selectArea(p.areaRecord(1)));
    ASSERT_TRUE(p.writeStatus(2, ST_READ | ST_REPLIED));
    ASSERT_TRUE(p.flushStatus());
    ASSERT_TRUE(p.writeStatus(1, ST_PERSONAL | ST_SAVED));  // after the flush too
    MailPacket& again = reopen();
    ASSERT_TRUE(again.selectArea(again.areaRecord(1)));
    // A newly created file would hold ST_PERSONAL and 0 here, so these values show that the
    // existing file was used.
    EXPECT_EQ(again.readStatus(1), ST_PERSONAL | ST_SAVED);
    EXPECT_EQ(again.readStatus(2), ST_READ | ST_REPLIED);
}

// An area counts as unread by its words without ST_READ, whatever other bits they hold.
TEST_F(StatusFileTest, UnreadCount) {
    auto& a = b.area("1", "A", "A");
    for (int i = 0; i < 600; ++i) a.message("x", "y", "s", "t");
    b.area("2", "B", "B").message("x", "y", "s", "t").message("x", "y", "s", "t");
    MailPacket& p = open();
    EXPECT_EQ(p.unreadCount(p.areaRecord(1)), 600);
    ASSERT_TRUE(p.selectArea(p.areaRecord(1)));
    // The numbers sit at both ends of the area and on both sides of the borders after words 256
    // and 512, where counting in blocks could miss or repeat a word. Seven messages become read:
    // 600 - 7 = 593.
    for (int n : {1, 255, 256, 257, 512, 513, 600}) ASSERT_TRUE(p.writeStatus(n, ST_READ | ST_SAVED));
    ASSERT_TRUE(p.writeStatus(2, ST_SAVED | ST_PERSONAL));  // not read
    EXPECT_EQ(p.unreadCount(p.areaRecord(1)), 593);
    EXPECT_EQ(p.unreadCount(p.areaRecord(2)), 2);
    EXPECT_EQ(p.currentArea(), 2);  // counting selects the area
}

TEST_F(StatusFileTest, ShortStatusFile) {
    auto& a = b.area("1", "A", "A");
    for (int i = 0; i < 6; ++i) a.message("x", "John Doe", "s", "t");
    open();
    // The file is cut while no packet is open. reopen() then calls closePacket() a second time
    // with nothing to close.
    closePacket();
    fs::resize_file(xti(), 5);  // two whole words and half of the third
    MailPacket& p = reopen();
    ASSERT_TRUE(p.selectArea(p.areaRecord(1)));
    EXPECT_EQ(p.readStatus(1), ST_PERSONAL);
    // The third word has only one of its two bytes left and counts as missing; it is not built
    // from the half that remains.
    EXPECT_EQ(p.readStatus(3), 0);
    EXPECT_EQ(p.readStatus(6), 0);
    // Words 3 to 6 lie past the end: they read as 0, so they count as unread.
    EXPECT_EQ(p.unreadCount(p.areaRecord(1)), 6);
    ASSERT_TRUE(p.writeStatus(1, ST_READ));
    EXPECT_EQ(p.unreadCount(p.areaRecord(1)), 5);
    // Writing past the end makes the file grow just far enough for this word: 5 words of 2 bytes
    // are 10 bytes, although the area has 6 messages. The skipped word 4 reads as 0.
    ASSERT_TRUE(p.writeStatus(5, ST_READ));
    EXPECT_EQ(fs::file_size(xti()), 10u);
    EXPECT_EQ(p.readStatus(5), ST_READ);
    EXPECT_EQ(p.readStatus(4), 0);
    // The file is trusted as it is: reopening does not rebuild it.
    MailPacket& again = reopen();
    ASSERT_TRUE(again.selectArea(again.areaRecord(1)));
    EXPECT_EQ(again.readStatus(4), 0);
    EXPECT_EQ(again.readStatus(5), ST_READ);
    EXPECT_EQ(fs::file_size(xti()), 10u);
}

// Creation knows only who a message is addressed to, so the read marks are lost with the file
// while the personal bit comes back.
TEST_F(StatusFileTest, DeletingTheFileGivesAFreshOne) {
    b.area("1", "A", "A").message("x", "Johnny", "s", "t").message("x", "y", "s", "t");
    MailPacket& p = open();
    ASSERT_TRUE(p.selectArea(p.areaRecord(1)));
    ASSERT_TRUE(p.writeStatus(1, ST_READ | ST_PERSONAL));
    ASSERT_TRUE(p.writeStatus(2, ST_READ));
    closePacket();
    fs::remove(xti());
    MailPacket& again = reopen();
    EXPECT_EQ(again.unreadCount(again.areaRecord(1)), 2);
    EXPECT_EQ(words(readFile(xti())), (std::vector<uint16_t>{ST_PERSONAL, 0}));
}

// The lookup ignores case, so the lower-case file is used and no upper-case one appears beside it.
// The last check needs a file system that tells the two names apart.
TEST_F(StatusFileTest, FileNameInAnotherCaseIsReused) {
    b.area("1", "A", "A").message("x", "y", "s", "t");
    base = b.write(dir.path());
    // The length is given because the text contains a NUL, which would otherwise end it after one
    // byte.
    writeFile(dir / "testbbs.xti", std::string("\x01\x00", 2));
    MailPacket& p = reopen();
    ASSERT_TRUE(p.selectArea(p.areaRecord(1)));
    EXPECT_EQ(p.readStatus(1), ST_READ);
    EXPECT_FALSE(fs::exists(xti()));
}

// A status file that cannot be created makes the whole opening fail, and no packet stays open.
TEST_F(StatusFileTest, CannotBeCreated) {
    b.area("1", "A", "A").message("x", "y", "s", "t");
    base = b.write(dir.path());
    fs::create_directory(xti());  // a directory holds the name
    EXPECT_EQ(openPacket(base, FAMILY_BLUEWAVE), OPEN_STATUS_CREATE);
    EXPECT_EQ(openedPacket(), nullptr);
}

TEST_F(StatusFileTest, CannotBeWritten) {
    auto& a = b.area("1", "A", "A");
    // 5000 messages need 10000 bytes of status words, well above the limit of 1000 bytes set
    // below. The packet itself is written before the limit applies.
    for (int i = 0; i < 5000; ++i) a.message("x", "y", "s", "t");
    base = b.write(dir.path());
    // A file size limit makes the words fail to reach the disk.
    struct rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal ends the process when a write passes the limit. When it is ignored,
    // the write fails with an error that the code can report.
    auto old_handler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered, so the process may raise it again without special rights.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int rc = openPacket(base, FAMILY_BLUEWAVE);
    // The limit and the handler are put back before any check, so a failed check cannot leave them
    // in force for later tests.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, old_handler);
    EXPECT_EQ(rc, OPEN_STATUS_WRITE);
    EXPECT_EQ(openedPacket(), nullptr);
}

// An empty file still counts as an existing one: it is not filled in, so the message to the user
// lacks its personal bit until something is written.
TEST_F(StatusFileTest, EmptyStatusFileReadsAsUnread) {
    b.area("1", "A", "A").message("x", "John Doe", "s", "t");
    base = b.write(dir.path());
    writeFile(xti(), "");
    MailPacket& p = reopen();
    ASSERT_TRUE(p.selectArea(p.areaRecord(1)));
    EXPECT_EQ(p.readStatus(1), 0);
    EXPECT_EQ(p.unreadCount(p.areaRecord(1)), 1);
    ASSERT_TRUE(p.writeStatus(1, ST_MARK_PRINT));
    EXPECT_EQ(p.readStatus(1), ST_MARK_PRINT);
}

// Uses StatusFile directly, without an area: read() and write() take word numbers from 1, while
// countUnread() takes a start from 0 and a count.
TEST(StatusFileAlone, ReadsAndWritesWords) {
    MessageBaseState state;
    TempDir dir;
    // Three little-endian words: 0x0001, 0x0002 and 0x8004.
    writeFile(dir / "S.XTI", std::string("\x01\x00\x02\x00\x04\x80", 6));
    BlueWaveBuilder b;
    b.area("1", "A", "A");
    ASSERT_EQ(openPacket(b.write(dir.path()), FAMILY_BLUEWAVE), OPEN_OK);
    StatusFile s;
    ASSERT_EQ(s.open((dir / "S.XTI").string(), *openedPacket()), OPEN_OK);
    EXPECT_EQ(s.read(1), ST_READ);
    EXPECT_EQ(s.read(3), ST_PERSONAL | ST_SEARCH_EXCLUDED);
    EXPECT_EQ(s.read(4), 0);
    EXPECT_EQ(s.read(0), 0);
    // Covers words 1 to 3; only word 1 has ST_READ, which leaves 2.
    EXPECT_EQ(s.countUnread(0, 3), 2);
    EXPECT_EQ(s.countUnread(1, 10), 10);  // words 2 and 3, and 8 past the end
    EXPECT_EQ(s.countUnread(3, 2), 2);    // both past the end
    ASSERT_TRUE(s.write(2, 0x1234));
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(s.read(2), 0x1234);
    s.close();
    // 0x1234 is stored low byte first, as 34 12, and its neighbours are unchanged.
    EXPECT_EQ(readFile(dir / "S.XTI"), std::string("\x01\x00\x34\x12\x04\x80", 6));
    // After close() the object acts as if it had no words: reads give 0 and writes are refused.
    EXPECT_EQ(s.read(1), 0);
    EXPECT_FALSE(s.write(1, 1));
}

}  // namespace
}  // namespace quillon::msgbase
