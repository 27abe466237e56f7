// The personal index: the personal-mail scan with its result box, the
// reply-mark list, the index file "QLN_PERS.IDX" and its records.

#include "reader/personal_index.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "area_list_fixture.h"
#include "frame/language_file.h"
#include "ui/screen.h"

namespace quillon::reader {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::screenRows;
using testing_support::AreaListFixture;
using testing_support::shotRows;

// Set-up for the scan tests. A test fills the packet builder, opens the packet, queues keys and
// then calls the scan. The fixture records the reader calls with the list kind, the gathered
// entries and the bytes of the index file, which are needed because the file is gone once the scan
// returns.
class PersonalIndexTest : public AreaListFixture {
protected:
    // Area 1: to the user (unread), to All, to the alias (read later);
    // area 2: nothing personal; area 3: to the user in another case.
    void mixedPacket() {
        // Of the five messages, three are personal: area 1 message 1, area 1 message 3 and area 3
        // message 1. Their senders Ann, Cy and Eve identify them in the checks.
        b.area("1", "ONE", "One")
            .message("Ann", "John Doe", "First", "a")
            .message("Bob", "All", "Second", "b")
            .message("Cy", "Johnny", "Third", "c");
        b.area("2", "TWO", "Two").message("Dee", "All", "Fourth", "d");
        b.area("3", "THREE", "Three").message("Eve", "JOHN DOE", "Fifth", "e");
    }
    static std::string from(const GatheredMessage& m) { return fieldText(m.header.from); }
    // The records of an index file's bytes.
    static std::vector<PersonalIndexRecord> records(const std::string& bytes) {
        // The division drops an incomplete record at the end, so the copy stays within the bytes:
        // 597 bytes give 3 records. The copy relies on the struct having exactly the record size,
        // with no padding.
        std::vector<PersonalIndexRecord> out(bytes.size() / PERSONAL_RECORD_SIZE);
        std::memcpy(out.data(), bytes.data(), out.size() * PERSONAL_RECORD_SIZE);
        return out;
    }
};

TEST_F(PersonalIndexTest, ScanGathersPersonalMessagesInAreaOrderIntoTheIndexFile) {
    mixedPacket();
    open();
    changeStatus(1, 3, msgbase::ST_READ);
    // The key has to be queued before the call, since the scan shows its box and waits for a
    // choice before it returns.
    con().type("\r");  // read all
    personalMailScan();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, LIST_PERSONAL);
    ASSERT_EQ(calls[0].entries.size(), 3u);
    EXPECT_EQ(from(calls[0].entries[0]), "Ann");
    EXPECT_EQ(from(calls[0].entries[1]), "Cy");
    EXPECT_EQ(from(calls[0].entries[2]), "Eve");

    // The file as the reader saw it: 199-byte records.
    const std::string& bytes = calls[0].index_bytes;
    ASSERT_EQ(bytes.size(), 3 * 199u);
    const auto recs = records(bytes);
    struct Want {
        uint16_t area, message;
        uint8_t unread;
        const char* subject;
    };
    // Cy's message was marked read before the scan, so its unread byte is 0 while the other two
    // have 1. The message number is the one within its area, which is why Eve's is 1 and not 5.
    const Want want[] = {{1, 1, 1, "First"}, {1, 3, 0, "Third"}, {3, 1, 1, "Fifth"}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(int(recs[i].area), int(want[i].area));
        EXPECT_EQ(int(recs[i].message), int(want[i].message));
        EXPECT_EQ(int(recs[i].unread), int(want[i].unread));
        EXPECT_EQ(fieldText(recs[i].header.subject), want[i].subject);
        EXPECT_EQ(uint32_t(recs[i].header.number), uint32_t(want[i].message));
    }
    // Little-endian area and message numbers at offsets 0 and 2.
    EXPECT_EQ(bytes.substr(199 * 2, 5), std::string("\3\0\1\0\1", 5));

    // The index lives only while it is read.
    EXPECT_FALSE(fs::exists(personalIndexPath()));
    // With the scan over no index is open, so even record 1 cannot be read. The flag that a scan
    // was done outlasts the index.
    EXPECT_EQ(openPersonalIndex(), nullptr);
    EXPECT_FALSE(readIndexRecord(1));
    EXPECT_TRUE(personalScanDone());
}

TEST_F(PersonalIndexTest, ResultBoxShowsTheCountsAndTheThreeChoices) {
    mixedPacket();
    open();
    changeStatus(1, 3, msgbase::ST_READ);
    // The recording screen is installed after the packet is opened, so its shots begin with the
    // scan. Keys now have to be queued on it.
    auto& rec = testing::resetRecordingScreen();
    rec.type("\x1b");
    const std::string before = screenRows(2, 25);
    personalMailScan();
    // The box has to put back what it covered, whichever way it is left.
    EXPECT_EQ(screenRows(2, 25), before);
    EXPECT_TRUE(calls.empty()) << "Escape takes choice 3";
    ASSERT_FALSE(rec.shots.empty());
    // Longest of strings 89 to 94 is 21 ("Personal messages: %i"): w = 10,
    // columns 40 - 14 = 26 to 40 + 14 = 54, rows 6 to 15.
    EXPECT_EQ(shotRows(rec.shots.back(), 6, 16), R"(                         ┌────── Personal mail ──────┐
                         │                           │
                         │    Personal messages: 3   │
                         │         Unread: 2         │
                         │                           │
                         │          Read all         │
                         │        Read unread        │
                         │            Back           │
                         │                           │
                         └───────────────────────────┘

)");
}

TEST_F(PersonalIndexTest, ChoosingTheUnreadOnesKeepsThemInOrder) {
    mixedPacket();
    open();
    changeStatus(1, 3, msgbase::ST_READ);
    // One Down moves from "Read all" to "Read unread", and Enter takes it.
    con().extended(ui::scan::kDown).type("\r");
    personalMailScan();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, LIST_PERSONAL);
    // The first gathered message was unread: it stays first. Exactly the
    // two the box counted unread.
    ASSERT_EQ(calls[0].entries.size(), 2u);
    // Cy's read record lay between these two, so Eve's has to move from the third place to the
    // second before the file is cut to 398 bytes.
    EXPECT_EQ(from(calls[0].entries[0]), "Ann");
    EXPECT_EQ(from(calls[0].entries[1]), "Eve");
    EXPECT_EQ(calls[0].index_bytes.size(), 2 * 199u) << "the file is cut after the last kept record";
}

// With nothing unread the middle choice is passed over, leaving a ring of two: one step either way
// from choice 1 lands on 3, and two steps come back to 1.
TEST_F(PersonalIndexTest, WhenEveryPersonalMessageIsReadChoiceTwoCannotBeReached) {
    mixedPacket();
    open();
    changeStatus(1, 1, msgbase::ST_READ);
    changeStatus(1, 3, msgbase::ST_READ);
    changeStatus(3, 1, msgbase::ST_READ);
    struct Case {
        const char* name;
        std::vector<uint8_t> scans;
        bool reads;
    };
    const Case cases[] = {
        {"down from choice 1 goes to choice 3", {ui::scan::kDown}, false},
        {"up from choice 1 wraps to choice 3", {ui::scan::kUp}, false},
        {"up twice comes back to choice 1", {ui::scan::kUp, ui::scan::kUp}, true},
        {"down twice wraps to choice 1", {ui::scan::kDown, ui::scan::kDown}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the recorded calls are cleared; otherwise the fourth
        // case would also count the call made by the third.
        calls.clear();
        for (uint8_t s : c.scans) con().extended(s);
        con().type("\r");
        personalMailScan();
        EXPECT_EQ(calls.size(), c.reads ? 1u : 0u);
        if (c.reads) {
            EXPECT_EQ(calls[0].entries.size(), 3u);
        }
    }
}

// With unread messages the ring has three choices: Down twice goes 1, 2, 3, and Up twice goes 1,
// 3, 2. Each scan starts again at choice 1, so the cases do not depend on one another.
TEST_F(PersonalIndexTest, ChoiceTwoIsReachedWhenSomethingIsUnread) {
    mixedPacket();
    open();
    struct Case {
        const char* name;
        std::vector<uint8_t> scans;
        size_t entries;  // 0: no reader
    };
    // Nothing read: all three are unread.
    const Case cases[] = {
        {"enter on choice 1", {}, 3},
        {"down: choice 2", {ui::scan::kDown}, 3},
        {"down twice: choice 3", {ui::scan::kDown, ui::scan::kDown}, 0},
        {"up: wraps to choice 3", {ui::scan::kUp}, 0},
        {"up twice: choice 2", {ui::scan::kUp, ui::scan::kUp}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        for (uint8_t s : c.scans) con().extended(s);
        con().type("\r");
        personalMailScan();
        // Zero means that the reader is not called at all, not that it is called with an empty
        // list.
        if (c.entries == 0) {
            EXPECT_TRUE(calls.empty());
        } else {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].entries.size(), c.entries);
        }
    }
}

TEST_F(PersonalIndexTest, NoPersonalMessagesShowsTheNoticeForTwoSeconds) {
    b.area("1", "ONE", "One").message("Ann", "All", "Hi", "a");
    open();
    auto& rec = testing::resetRecordingScreen();
    // The pause is longer than the notice, so the notice has to end by its own timer. A time near
    // 5000 would mean that it had waited for the pause to run out.
    rec.pause(5000);
    const std::string before = screenRows(2, 25);
    personalMailScan();
    EXPECT_EQ(screenRows(2, 25), before);
    EXPECT_GE(rec.monotonicMs(), 2000);
    EXPECT_LT(rec.monotonicMs(), 2100);
    EXPECT_TRUE(calls.empty());
    // "No personal mail found" is 22 long: columns 40 - 11 - 2 = 27 to 53,
    // rows 8 to 12, the text centred on row 10 (from column 30).
    EXPECT_EQ(shotRows(rec.shots.back(), 8, 12), R"(                          ┌─────────────────────────┐
                          │                         │
                          │  No personal mail found │
                          │                         │
                          └─────────────────────────┘
)");
    // A scan that finds nothing must leave no index file behind either.
    EXPECT_FALSE(fs::exists(personalIndexPath()));
}

TEST_F(PersonalIndexTest, ReplyMarkListGathersMarksWhateverTheReadStateAndReadsAtOnce) {
    mixedPacket();
    open();
    // Bob's message is marked and read, Dee's is marked and unread, and Eve's has the save mark,
    // which does not count here. Both gathered messages are addressed to All, so the recipient
    // plays no part.
    changeStatus(1, 2, msgbase::ST_MARK_REPLY | msgbase::ST_READ);
    changeStatus(2, 1, msgbase::ST_MARK_REPLY);
    changeStatus(3, 1, msgbase::ST_MARK_SAVE);
    replyMarkList();
    ASSERT_EQ(calls.size(), 1u) << "no result box";
    EXPECT_EQ(calls[0].kind, LIST_REPLY_MARKS);
    ASSERT_EQ(calls[0].entries.size(), 2u);
    EXPECT_EQ(from(calls[0].entries[0]), "Bob");
    EXPECT_EQ(from(calls[0].entries[1]), "Dee");
    // Dee's message is unread and still has 0 here, so a 0 in this list says nothing about the
    // read state.
    for (const PersonalIndexRecord& r : records(calls[0].index_bytes))
        EXPECT_EQ(int(r.unread), 0) << "the unread byte belongs to the personal-mail scan";
    EXPECT_FALSE(personalScanDone()) << "only the personal-mail scan sets the flag";
    EXPECT_EQ(con().keysLeft(), 0u);
}

TEST_F(PersonalIndexTest, ReplyMarkListWithNothingMarkedShowsItsNotice) {
    mixedPacket();
    open();
    auto& rec = testing::resetRecordingScreen();
    rec.pause(5000);
    replyMarkList();
    EXPECT_TRUE(calls.empty());
    EXPECT_GE(rec.monotonicMs(), 2000);
    // Columns 40 - 15 = 25 to 40 + 16 = 56, rows 8 to 12.
    EXPECT_EQ(shotRows(rec.shots.back(), 8, 12), R"(                        ┌──────────────────────────────┐
                        │                              │
                        │        No reply marks        │
                        │                              │
                        └──────────────────────────────┘
)");
}

// The shipped texts: the notice has a blank between it and each side of
// its box (the box grows for it), and one message is not "messages".
TEST_F(PersonalIndexTest, ShippedNoticeOfNoReplyMarksKeepsOffTheFrame) {
    mixedPacket();
    open();
    auto& rec = testing::resetRecordingScreen();
    // The shipped language file replaces the texts in use, so it has to be loaded before the
    // notice is drawn.
    ASSERT_EQ(frame::loadLanguageFile((testing::dataBuildDir() / "LANGUAGE.DAT").string()),
              frame::LanguageLoad::Loaded);
    rec.pause(5000);
    replyMarkList();
    // The text is 29 characters long; a blank and a frame column on each side make 33 columns, one
    // more than the box of the shorter notice.
    EXPECT_EQ(shotRows(rec.shots.back(), 8, 12), R"(                       ┌───────────────────────────────┐
                       │                               │
                       │ No messages marked for reply! │
                       │                               │
                       └───────────────────────────────┘
)");
}

TEST_F(PersonalIndexTest, ShippedResultBoxCountsOnePersonalMessage) {
    b.area("1", "ONE", "One").message("Ann", "John Doe", "First", "a").message("Bob", "All", "Second", "b");
    open();
    auto& rec = testing::resetRecordingScreen();
    ASSERT_EQ(frame::loadLanguageFile((testing::dataBuildDir() / "LANGUAGE.DAT").string()),
              frame::LanguageLoad::Loaded);
    rec.type("\x1b");
    personalMailScan();
    ASSERT_FALSE(rec.shots.empty());
    // Rows 8 and 9 are the two count lines of the box. Bob's message goes to All and is not
    // counted, which leaves one personal message.
    const std::string rows = shotRows(rec.shots.back(), 8, 9);
    EXPECT_NE(rows.find("Personal messages: 1"), std::string::npos) << rows;
    EXPECT_EQ(rows.find("1 personal messages"), std::string::npos) << rows;
}

TEST_F(PersonalIndexTest, AnIndexThatCannotBeCreatedDoesNothing) {
    mixedPacket();
    open();
    // The parent directories do not exist either, so creating the index file fails. No keys are
    // queued, because neither list should get as far as a box.
    setFieldText(frame::config().work_dir, (dir.path() / "no" / "such" / "dir").string());
    const std::string before = screenRows(1, 25);
    personalMailScan();
    replyMarkList();
    EXPECT_EQ(screenRows(1, 25), before);
    EXPECT_TRUE(calls.empty());
    // The flag is set although no list came about, so it does not tell whether anything was
    // gathered.
    EXPECT_TRUE(personalScanDone()) << "the scan started";
}

TEST_F(PersonalIndexTest, AreasThatCannotBeSelectedAreSkipped) {
    b.area("1", "ONE", "One").message("Ann", "John Doe", "First", "a");
    // Without an index the area cannot be selected. The scan has to go on to the next one, and the
    // entries keep their real area numbers: 1 and 3, not 1 and 2.
    b.area("2", "LOST", "Lost").indexed = false;
    b.area("3", "THREE", "Three").message("Cy", "John Doe", "Third", "c");
    open();
    con().type("\r");
    personalMailScan();
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].entries.size(), 2u);
    EXPECT_EQ(calls[0].entries[0].area, 1);
    EXPECT_EQ(calls[0].entries[1].area, 3);
}

TEST_F(PersonalIndexTest, RecordsAreReadIntoTheCurrentIndexRecordWhileTheListIsShown) {
    mixedPacket();
    open();
    bool checked = false;
    // The callback runs inside the scan, while the index is still open. A failed assertion in it
    // leaves just the callback, so the flag set at its end proves that the checks ran to the last
    // one.
    on_read = [&](int) {
        ASSERT_NE(openPersonalIndex(), nullptr);
        EXPECT_EQ(openPersonalIndex()->count(), 3);
        // Records are numbered from 1, so with three of them 0 and 4 are refused. Reading 3 and
        // then 1 shows that a later read replaces the current record.
        ASSERT_TRUE(readIndexRecord(3));
        EXPECT_EQ(int(currentIndexRecord().area), 3);
        EXPECT_EQ(fieldText(currentIndexRecord().header.from), "Eve");
        ASSERT_TRUE(readIndexRecord(1));
        EXPECT_EQ(fieldText(currentIndexRecord().header.from), "Ann");
        EXPECT_FALSE(readIndexRecord(0));
        EXPECT_FALSE(readIndexRecord(4));
        checked = true;
    };
    con().type("\r");
    personalMailScan();
    EXPECT_TRUE(checked);
}

// No packet has been opened here, so both lists have to return without drawing or calling the
// reader.
TEST_F(PersonalIndexTest, NoPacketNoScan) {
    const std::string before = screenRows(1, 25);
    personalMailScan();
    replyMarkList();
    EXPECT_EQ(screenRows(1, 25), before);
    EXPECT_TRUE(calls.empty());
}

// Through the real reader screen: the gathered list in its title scan, and
// a status change written to the message's own area.
TEST_F(PersonalIndexTest, TheReaderScreenShowsTheGatheredList) {
    mixedPacket();
    open();
    setReadFlags(frame::RF_TITLE_SCAN);
    // Takes out the fixture's recorder so that the real reader screen runs. What happened is then
    // seen in the shots and in the stored status, not in the recorded calls.
    setAreaReader(nullptr);
    auto& rec = testing::resetRecordingScreen();
    // Result box: read all. Title scan: Down to the second entry, toggle
    // its read bit, leave.
    rec.type("\r").extended(ui::scan::kDown).type("*\x1b");
    personalMailScan();
    bool shown = false;
    // The list may be gone from the last shot, so the whole series is searched. Bob's absence
    // tells the gathered list from area 1's own title list, where he would stand between Ann and
    // Cy.
    for (const std::string& shot : rec.shots) {
        if (shot.find("Ann") != std::string::npos && shot.find("Cy") != std::string::npos &&
            shot.find("Eve") != std::string::npos && shot.find("THREE") != std::string::npos &&
            shot.find("Bob") == std::string::npos)
            shown = true;
    }
    EXPECT_TRUE(shown) << (rec.shots.empty() ? std::string() : rec.shots.back());
    // The second entry of the list is message 3 of its area, so the change has to go through the
    // index record and not the place in the list. Ann's message stays unread, which shows that the
    // toggle hit the chosen entry.
    EXPECT_EQ(status(1, 3) & msgbase::ST_READ, msgbase::ST_READ) << "area 1, message 3";
    EXPECT_EQ(status(1, 1) & msgbase::ST_READ, 0);
    EXPECT_FALSE(fs::exists(personalIndexPath()));
}

// Works on the index class directly, without a packet or a screen.
TEST(PersonalIndexFile, KeepUnreadCompactsInPlaceAndCutsTheFile) {
    testing::TempDir dir;
    const std::string path = (dir.path() / kPersonalIndexName).string();
    PersonalIndex index;
    ASSERT_TRUE(index.create(path));
    // The unread records are 1, 4, 5 and 7. Record 1 stays where it is, 4 moves to place 2, 5 to 3
    // and 7 to 4. The message number, equal to the old place, shows which record ended up where.
    const uint8_t unread[] = {1, 0, 0, 1, 1, 0, 1};
    for (uint16_t i = 0; i < 7; ++i) {
        PersonalIndexRecord r{};
        r.area = 1;
        r.message = uint16_t(i + 1);
        r.unread = unread[i];
        ASSERT_TRUE(index.append(r));
    }
    EXPECT_EQ(index.count(), 7);
    EXPECT_EQ(index.keepUnread(), 4);
    EXPECT_EQ(index.count(), 4);
    // The size is taken from the disk while the index is still open, so the cut must have reached
    // the file and not just the count.
    EXPECT_EQ(fs::file_size(path), 4 * 199u);
    const uint16_t kept[] = {1, 4, 5, 7};
    for (int k = 1; k <= 4; ++k) {
        PersonalIndexRecord r{};
        ASSERT_TRUE(index.read(k, r));
        EXPECT_EQ(int(r.message), int(kept[k - 1]));
        EXPECT_EQ(int(r.unread), 1);
    }
    PersonalIndexRecord r{};
    // The old fifth record was cut off, so reading it must fail and not return leftover bytes.
    EXPECT_FALSE(index.read(5, r));
    index.remove();
    EXPECT_FALSE(fs::exists(path));
}

TEST(PersonalIndexFile, ATornLastRecordIsNotCounted) {
    testing::TempDir dir;
    const std::string path = (dir.path() / kPersonalIndexName).string();
    PersonalIndex index;
    ASSERT_TRUE(index.create(path));
    PersonalIndexRecord r{};
    r.area = 2;
    ASSERT_TRUE(index.append(r));
    // The file is read by its path next, so the record must have left the index's buffer;
    // otherwise the rewrite could lose it.
    ASSERT_TRUE(index.flush());
    // 100 stray bytes after the record.
    {
        std::string bytes = readFile(path);
        bytes += std::string(100, 'x');
        testing::writeFile(path, bytes);
    }
    // The count follows the file's real size, rounded down: 199 + 100 = 299 bytes hold one whole
    // record.
    EXPECT_EQ(index.count(), 1);
    PersonalIndexRecord out{};
    EXPECT_TRUE(index.read(1, out));
    EXPECT_EQ(int(out.area), 2);
    EXPECT_FALSE(index.read(2, out));
    // Appending starts after the last whole record.
    r.area = 3;
    // The new record has to start at offset 199, over the stray bytes. Written at 299, it would
    // leave record 2 starting with "x" bytes, and the area read back would not be 3.
    ASSERT_TRUE(index.append(r));
    EXPECT_EQ(index.count(), 2);
    ASSERT_TRUE(index.read(2, out));
    EXPECT_EQ(int(out.area), 3);
}

}  // namespace
}  // namespace quillon::reader
