// The QWK reply file: the reply store written out block by block, old reply
// files (our own and the real samples) read back into a store, damaged ones
// refused whole.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "msgbase/reply_records.h"
#include "packets/qwk/qwk_records.h"
#include "packets/qwk/qwk_reply_export.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"
#include "support/packet_life.h"
#include "support/test_paths.h"

namespace quillon::packets {
namespace {

namespace fs = std::filesystem;
using msgbase::ReplyRecord;
using testing::readFile;
using testing::writeFile;

// The tests spell this id out in the file names MYBBS.UPL, MYBBS.MSG and MYBBS.MS$, so a change
// here must be made in those too.
constexpr char kId[] = "MYBBS";

// The plain form of one stored reply, turned into a ReplyRecord by makeStore. The text does not go
// into the record: it is written to the named file, and the record holds only the name. The text
// "<missing>" is a marker: the record still names its file, but no such file is written.
struct Reply {
    std::string from, to, subject, tag, text;
    uint16_t flags = 0;
    uint32_t reply_to = 0;
    // Seconds since 1 January 1970; the date cases below map 01-01-70 00:00 to 0.
    uint32_t date = 0;
    std::string file;  // the text file name; "" none written
};

class QwkReplyFileTest : public ::testing::Test {
protected:
    std::string dir() const { return tmp_.path().string(); }
    std::string storePath() const { return (tmp_ / "MYBBS.UPL").string(); }

    // A store holding these replies, opened.
    void makeStore(const std::vector<Reply>& replies) {
        // The header stays all zero. The number of records is taken from the file size by
        // storedCount, so makeStore puts no count here.
        std::string bytes(msgbase::UPL_HEADER_SIZE, '\0');
        for (const Reply& r : replies) {
            ReplyRecord rec{};
            setFieldText(rec.from, r.from);
            setFieldText(rec.to, r.to);
            setFieldText(rec.subject, r.subject);
            setFieldText(rec.area_tag, r.tag);
            setFieldText(rec.text_file, r.file);
            rec.message_flags = r.flags;
            rec.reply_to = r.reply_to;
            rec.date = r.date;
            // The struct's bytes go to the file as they lie in memory, so ReplyRecord must match
            // the store's layout exactly, and record() reads it back the same way.
            bytes.append(reinterpret_cast<const char*>(&rec), sizeof rec);
            if (!r.file.empty() && r.text != "<missing>") writeFile(tmp_ / r.file, r.text);
        }
        writeFile(storePath(), bytes);
        openStore();
    }
    void openStore() {
        // Closing first lets a test call makeStore more than once, to begin again with a new store
        // in the same directory. A failed ASSERT leaves only this helper, not the test that called
        // it.
        store_.close();
        ASSERT_TRUE(store_.open(storePath(), platform::OpenMode::ReadWrite));
    }
    // Counts from the size on disk, so it shows what a read really appended. The file must hold at
    // least its header, because the subtraction is unsigned; a partial record at the end would be
    // dropped by the division.
    uint32_t storedCount() const {
        const uintmax_t size = fs::file_size(storePath());
        return static_cast<uint32_t>((size - msgbase::UPL_HEADER_SIZE) / msgbase::UPL_RECORD_SIZE);
    }
    // n counts from 1: record 1 starts right behind the header, record 2 one record size later.
    // There is no range check, so a test asserts the number of records or loaded replies before it
    // asks for one.
    ReplyRecord record(uint32_t n) {
        const std::string bytes = readFile(storePath());
        ReplyRecord r{};
        std::memcpy(&r, bytes.data() + msgbase::UPL_HEADER_SIZE + (n - 1) * msgbase::UPL_RECORD_SIZE, sizeof r);
        return r;
    }
    // Offers the whole store to the writer. With mixed false the names come out in upper case,
    // with mixed true they keep their case.
    QwkReplyWritten write(bool mixed = false) {
        return writeQwkReplyFile(store_, storedCount(), dir(), QwkReplyWriting{kId, mixed});
    }
    // Without a callback no conference is turned away, which is how the reply in conference 1000
    // below gets loaded.
    QwkReplyRead read(std::function<bool(unsigned)> known = nullptr) {
        return readQwkReplyFile(store_, storedCount(), dir(), kId, known);
    }
    // Blocks count from 0, and block 0 is the one holding the id, so the first header is block 1.
    // substr throws when the start lies past the end of the file, hence the size checks before
    // most uses.
    std::string block(const std::string& file, size_t n) { return file.substr(n * 128, 128); }
    static std::string field(const std::string& blk, size_t at, size_t width) { return blk.substr(at, width); }
    // s must not be longer than width: the difference is unsigned and would wrap to a huge count.
    static std::string padded(const std::string& s, size_t width) { return s + std::string(width - s.size(), ' '); }

    testing::TempDir tmp_;
    // Declared after tmp_, so it is destroyed first, while the directory object still exists.
    platform::DosFile store_;
};

// 5 March 2026, 14:07:33 as the store keeps it.
constexpr uint32_t kDate = 1772719653;

TEST_F(QwkReplyFileTest, DatesBothWays) {
    struct Case {
        const char* date;
        const char* time;
        uint32_t seconds;
    };
    // The two-digit year crosses the century: 70 and 99 are read as 1970 and 1999, 24 and 26 as
    // 2024 and 2026. 02-29-24 is a real leap day, and 12-31-99 23:59 is one minute before 2000.
    const Case cases[] = {
        {"03-05-26", "14:07", kDate - 33},  // the seconds are dropped
        {"01-01-70", "00:00", 0},
        {"12-31-99", "23:59", 946684740},
        {"02-29-24", "08:00", 1709193600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        // Exactly as wide as the header fields, with no room for an ending zero, so the strings
        // further down are built with an explicit length.
        char d[8], t[5];
        std::memcpy(d, c.date, 8);
        std::memcpy(t, c.time, 5);
        EXPECT_EQ(qwkDateSeconds(d, t), c.seconds);
        char d2[8], t2[5];
        qwkDateFields(c.seconds, d2, t2);
        EXPECT_EQ(std::string(d2, 8), c.date);
        EXPECT_EQ(std::string(t2, 5), c.time);
    }
    // Not a date: none.
    for (const char* bad : {"13-01-26", "00-10-26", "1a-01-26", "03-32-26"}) {
        char d[8], t[5];
        std::memcpy(d, bad, 8);
        std::memcpy(t, "10:00", 5);
        // 0 stands for no date, and it is also the value of 01-01-70 00:00, so the result alone
        // cannot tell the two apart.
        EXPECT_EQ(qwkDateSeconds(d, t), 0u) << bad;
    }
    char d[8], t[5];
    std::memcpy(d, "03-05-26", 8);
    // The date is good here; the hour alone spoils it, since hours end at 23.
    std::memcpy(t, "24:00", 5);
    EXPECT_EQ(qwkDateSeconds(d, t), 0u);
}

TEST_F(QwkReplyFileTest, WritesTheStoreBlockByBlock) {
    makeStore({
        {"Ann Writer", "Joe Sysop", "Hello There", "12", "Line one\r\nLine two\r\n", msgbase::UF_PRIVATE, 42, kDate,
         "R1.MSG"},
        {"Ann Writer", "Nobody", "Held back", "12", "kept inactive\r\n", msgbase::UF_INACTIVE, 0, kDate, "R2.MSG"},
        {"Ann Writer", "All", "A subject well past twenty-five", "3", "Short.", 0, 0, kDate, "R3.MSG"},
    });
    const QwkReplyWritten w = write();
    EXPECT_TRUE(w.created);
    EXPECT_EQ(w.replies, 3);
    // The inactive reply counts as written, not as left out.
    EXPECT_EQ(w.left_out, 0);

    const std::string msg = readFile(tmp_ / "MYBBS.MSG");
    // One id block, then a header and one text block for each of the three replies: 1 + 3 * 2 = 7.
    ASSERT_EQ(msg.size(), 7u * 128);
    EXPECT_EQ(block(msg, 0), padded("MYBBS", 128));

    const std::string h1 = block(msg, 1);
    // The star marks a private reply; the public one further down has a space here.
    EXPECT_EQ(h1[0], '*');
    EXPECT_EQ(field(h1, 1, 7), padded("12", 7));
    EXPECT_EQ(field(h1, 8, 8), "03-05-26");
    EXPECT_EQ(field(h1, 16, 5), "14:07");
    EXPECT_EQ(field(h1, 21, 25), padded("JOE SYSOP", 25));
    EXPECT_EQ(field(h1, 46, 25), padded("ANN WRITER", 25));
    EXPECT_EQ(field(h1, 71, 25), padded("Hello There", 25));  // the subject keeps its case
    EXPECT_EQ(field(h1, 96, 12), std::string(12, ' '));
    EXPECT_EQ(field(h1, 108, 8), padded("42", 8));
    // The count includes the header itself, so one text block gives 2.
    EXPECT_EQ(field(h1, 116, 6), padded("2", 6));
    EXPECT_EQ(uint8_t(h1[122]), 0xE1);
    // The conference is stored a second time in binary, low byte first: 12 is 0C 00, and 1000
    // would be E8 03. The text form stands at offset 1.
    EXPECT_EQ(uint8_t(h1[123]), 12);
    EXPECT_EQ(uint8_t(h1[124]), 0);
    EXPECT_EQ(field(h1, 125, 3), "   ");
    // CR LF becomes the single byte E3, so the 20 characters of text take 18, and spaces fill the
    // rest of the block.
    EXPECT_EQ(block(msg, 2), padded("Line one\xE3Line two\xE3", 128));

    // The inactive reply goes with its mark, so a door leaves it alone and
    // it comes back inactive.
    const std::string h2 = block(msg, 3);
    EXPECT_EQ(field(h2, 71, 25), padded("Held back", 25));
    EXPECT_EQ(field(h2, 116, 6), padded("2", 6));
    EXPECT_EQ(uint8_t(h2[122]), 0xE2);
    EXPECT_EQ(block(msg, 4), padded("kept inactive\xE3", 128));

    // The long subject goes whole on its own line at the top of the text,
    // the header holds the cut form.
    const std::string h3 = block(msg, 5);
    EXPECT_EQ(h3[0], ' ');
    EXPECT_EQ(field(h3, 1, 7), padded("3", 7));
    EXPECT_EQ(field(h3, 71, 25), "A subject well past twent");
    // A reply to no message carries the number 0, not a blank field.
    EXPECT_EQ(field(h3, 108, 8), padded("0", 8));
    EXPECT_EQ(field(h3, 116, 6), padded("2", 6));
    EXPECT_EQ(uint8_t(h3[122]), 0xE1);
    EXPECT_EQ(uint8_t(h3[123]), 3);
    // The added line takes 41 bytes with its E3 and the text 6 more, so both fit one block. The
    // text had no line end of its own and gets none.
    EXPECT_EQ(block(msg, 6), padded("Subject: A subject well past twenty-five\xE3Short.", 128));

    // Every text file of the store goes once the reply file is in place.
    for (const char* name : {"R1.MSG", "R2.MSG", "R3.MSG", "MYBBS.MS$"}) EXPECT_FALSE(fs::exists(tmp_ / name)) << name;
}

TEST_F(QwkReplyFileTest, BlockCountFollowsTheTextLength) {
    struct Case {
        std::string text;
        size_t blocks;       // with the header
        std::string first;   // the first text block, unpadded
    };
    // The last text shrinks from 7 characters to 6, as CR LF makes one E3 while a lone CR or LF
    // makes one each. Its literals are split because b and c are hex digits and would otherwise be
    // taken into the \x escape.
    const Case cases[] = {
        {"", 1, ""},
        {std::string(128, 'x'), 2, std::string(128, 'x')},
        {std::string(129, 'x'), 3, std::string(128, 'x')},
        {"a\nb\rc\r\n", 2, "a\xE3" "b\xE3" "c\xE3"},  // every kind of line end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        makeStore({{"A", "B", "S", "1", c.text, 0, 0, kDate, "T.MSG"}});
        ASSERT_TRUE(write().created);
        const std::string msg = readFile(tmp_ / "MYBBS.MSG");
        // blocks counts the header and the text, and the id block comes on top: 129 characters
        // need two text blocks, so 3 blocks and a file of 4 * 128 bytes.
        ASSERT_EQ(msg.size(), (1 + c.blocks) * 128);
        EXPECT_EQ(field(block(msg, 1), 116, 6), padded(std::to_string(c.blocks), 6));
        // An empty text has no text block at all, so there is nothing behind the header to
        // compare.
        if (c.blocks > 1) {
            EXPECT_EQ(block(msg, 2), padded(c.first, 128));
        }
    }
    // 129 characters: the last block holds one and spaces.
    makeStore({{"A", "B", "S", "1", std::string(129, 'x'), 0, 0, kDate, "T.MSG"}});
    ASSERT_TRUE(write().created);
    EXPECT_EQ(block(readFile(tmp_ / "MYBBS.MSG"), 3), padded("x", 128));
}

TEST_F(QwkReplyFileTest, MixedCaseAndLongNames) {
    const std::string long_to = "Somebody With A Long Full Name";
    makeStore({{"Ann Writer", long_to, "S", "1", "text", 0, 0, kDate, "T.MSG"}});
    ASSERT_TRUE(write(true).created);
    const std::string msg = readFile(tmp_ / "MYBBS.MSG");
    EXPECT_EQ(field(block(msg, 1), 46, 25), padded("Ann Writer", 25));
    // The name has 30 characters and the field 25, so the header ends at "Full"; the whole name
    // goes on a "To:" line at the top of the text.
    EXPECT_EQ(field(block(msg, 1), 21, 25), long_to.substr(0, 25));
    EXPECT_EQ(block(msg, 2), padded("To: " + long_to + "\xE3text", 128));
}

TEST_F(QwkReplyFileTest, ReplyWithoutItsTextIsLeftOut) {
    testing::TempDir outside;
    writeFile(outside / "SECRET", "secret");
    // Three replies lose their text in different ways: no file, a name that leads out of the
    // directory, and a link. Only the last has a plain file beside the store.
    makeStore({{"A", "B", "gone", "1", "<missing>", 0, 0, kDate, "GONE.MSG"},
               {"A", "B", "hostile", "1", "", 0, 0, kDate, "../X.MSG"},
               {"A", "B", "link", "1", "<missing>", 0, 0, kDate, "LINK.MSG"},
               {"A", "B", "kept", "1", "hi", 0, 0, kDate, "K.MSG"}});
    // Made after the store, because the "<missing>" marker kept makeStore from writing a file
    // under this name.
    fs::create_symlink(outside / "SECRET", tmp_ / "LINK.MSG");
    const QwkReplyWritten w = write();
    EXPECT_TRUE(w.created);
    EXPECT_EQ(w.replies, 1);
    EXPECT_EQ(w.left_out, 3);
    const std::string msg = readFile(tmp_ / "MYBBS.MSG");
    ASSERT_EQ(msg.size(), 3u * 128);
    EXPECT_EQ(field(block(msg, 1), 71, 25), padded("kept", 25));
    EXPECT_EQ(msg.find("secret"), std::string::npos);
    // The link's target must survive as well, since the writer deletes text files after its work.
    EXPECT_EQ(readFile(outside / "SECRET"), "secret");
}

TEST_F(QwkReplyFileTest, AReplyFileThatCannotBeWrittenKeepsTheTexts) {
    makeStore({{"A", "B", "S", "1", "hi", 0, 0, kDate, "K.MSG"}});
    // A directory cannot be opened as a file for writing, so the writer fails at its scratch file.
    // The texts may go only once the reply file is in place; otherwise the user's reply would be
    // lost.
    fs::create_directory(tmp_ / "MYBBS.MS$");  // the scratch name is taken
    const QwkReplyWritten w = write();
    EXPECT_FALSE(w.created);
    EXPECT_EQ(w.replies, 0);
    EXPECT_TRUE(fs::exists(tmp_ / "K.MSG"));
    EXPECT_FALSE(fs::exists(tmp_ / "MYBBS.MSG"));
}

TEST_F(QwkReplyFileTest, OurOwnReplyFileReadsBackTheSame) {
    const std::string long_subject = "A subject well past twenty-five characters";
    makeStore({
        {"Ann Writer", "Joe Sysop", long_subject, "12", "Line one\r\nLine two\r\n", msgbase::UF_PRIVATE, 42, kDate,
         "R1.MSG"},
        {"Ann Writer", "All", "Empty", "3", "", msgbase::UF_INACTIVE, 0, kDate, "R2.MSG"},
        {"Ann Writer", "All", "Full block", "3", std::string(128, 'y'), 0, 7, kDate, "R3.MSG"},
    });
    ASSERT_TRUE(write().created);
    // Only the store is emptied; MYBBS.MSG stays from the write above, so the records checked
    // below can come from nowhere else.
    makeStore({});
    const QwkReplyRead r = read([](unsigned c) { return c == 3 || c == 12; });
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.problem, "");
    ASSERT_EQ(r.loaded, 3);
    ASSERT_EQ(storedCount(), 3u);

    struct Want {
        const char* from;
        const char* to;
        std::string subject;
        const char* tag;
        uint16_t flags;
        uint32_t reply_to;
        std::string text;
    };
    // The names come back in upper case, because that is how the file holds them. The long subject
    // comes back whole from its line in the text, and that line is gone from the text again.
    const Want want[] = {
        {"ANN WRITER", "JOE SYSOP", long_subject, "12", msgbase::UF_PRIVATE, 42, "Line one\r\nLine two\r\n"},
        {"ANN WRITER", "ALL", "Empty", "3", msgbase::UF_INACTIVE, 0, ""},  // held back, still held
        {"ANN WRITER", "ALL", "Full block", "3", 0, 7, std::string(128, 'y')},
    };
    for (uint32_t n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const ReplyRecord rec = record(n);
        const Want& w = want[n - 1];
        EXPECT_EQ(fieldText(rec.from), w.from);
        EXPECT_EQ(fieldText(rec.to), w.to);
        EXPECT_EQ(fieldText(rec.subject), w.subject);
        EXPECT_EQ(fieldText(rec.area_tag), w.tag);
        EXPECT_EQ(rec.message_flags, w.flags);
        EXPECT_EQ(rec.reply_to, w.reply_to);
        // The file keeps hours and minutes only, so the 33 seconds of 14:07:33 are lost.
        EXPECT_EQ(rec.date, kDate - 33);
        char name[16];
        // Text files are named after the record number, six digits with leading zeros: record 1
        // gets 000001.MSG.
        std::snprintf(name, sizeof name, "%06u.MSG", n);
        EXPECT_EQ(fieldText(rec.text_file), name);
        EXPECT_EQ(readFile(tmp_ / name), w.text);
    }
}

TEST_F(QwkReplyFileTest, ReadsAfterTheRepliesAlreadyStored) {
    makeStore({{"Ann", "Joe", "New", "1", "hi", 0, 0, kDate, "K.MSG"}});
    ASSERT_TRUE(write().created);
    // Replaces the store, so "New" now exists only in the reply file. Loading it must append it as
    // record 2 and leave record 1 alone.
    makeStore({{"Old", "One", "Kept", "1", "kept", 0, 0, kDate, "OLD.MSG"}});
    const QwkReplyRead r = read();
    EXPECT_EQ(r.loaded, 1);
    ASSERT_EQ(storedCount(), 2u);
    EXPECT_EQ(fieldText(record(1).subject), "Kept");
    EXPECT_EQ(fieldText(record(2).subject), "New");
    EXPECT_EQ(fieldText(record(2).text_file), "000002.MSG");
    EXPECT_EQ(readFile(tmp_ / "000002.MSG"), "hi");
}

TEST_F(QwkReplyFileTest, InactiveAndPrivateOfAnotherWriter) {
    // The first block is blank instead of holding the id, and the file is still accepted.
    std::string msg(128, ' ');
    QwkHeader h;
    // Fields not set below stay blank, among them the conference in text form; the area tag 1000
    // can therefore only come from the binary field.
    std::memset(&h, ' ', sizeof h);
    h.status = '*';
    std::memcpy(h.date, "11-30-98", 8);
    std::memcpy(h.time, "09:15", 5);
    std::memcpy(h.to, "SYSOP", 5);
    std::memcpy(h.from, "USER", 4);
    std::memcpy(h.blocks, "     1", 6);  // right-aligned count
    h.active = QWK_INACTIVE;
    h.conference = 1000;
    msg.append(reinterpret_cast<const char*>(&h), sizeof h);
    writeFile(tmp_ / "MYBBS.MSG", msg);
    makeStore({});
    const QwkReplyRead r = read();
    ASSERT_EQ(r.loaded, 1);
    const ReplyRecord rec = record(1);
    // The two marks are independent: the star in status gives the private flag, the active byte
    // the inactive one.
    EXPECT_EQ(rec.message_flags, msgbase::UF_PRIVATE | msgbase::UF_INACTIVE);
    EXPECT_EQ(fieldText(rec.area_tag), "1000");
    EXPECT_EQ(fieldText(rec.subject), "");
    EXPECT_EQ(rec.date, 912417300u);
    EXPECT_EQ(readFile(tmp_ / "000001.MSG"), "");
}

TEST_F(QwkReplyFileTest, DamagedReplyFilesAreRefusedWhole) {
    auto header = [](const char* blocks, uint16_t conference) {
        QwkHeader h;
        std::memset(&h, ' ', sizeof h);
        std::memcpy(h.date, "03-05-26", 8);
        std::memcpy(h.time, "12:00", 5);
        // blocks may have at most the six characters of its field. strlen leaves out the ending
        // zero, so the spaces behind the digits remain, and "" leaves the field blank.
        std::memcpy(h.blocks, blocks, std::strlen(blocks));
        h.active = QWK_ACTIVE;
        h.conference = conference;
        return std::string(reinterpret_cast<const char*>(&h), sizeof h);
    };
    const std::string first(128, ' ');
    // A sound reply stands ahead of the damage in most cases, to show that nothing is loaded even
    // when the first reply could be.
    const std::string good = header("2", 1) + std::string(128, 't');
    struct Case {
        const char* what;
        std::string bytes;
        const char* said;
    };
    // The count is checked against the blocks left: 3 is claimed where only 2 remain, and 0 fails
    // because a reply has at least its header. A blank field reads as 0 and gets the same message.
    const Case cases[] = {
        {"shorter than a block", "short", "shorter than one block"},
        {"empty", "", "shorter than one block"},
        {"count past the end", first + good + header("3", 1) + std::string(128, 't'), "past the end"},
        {"count of 0", first + good + header("0", 1), "past the end"},
        {"no count", first + header("", 1), "past the end"},
        {"huge count", first + header("999999", 1), "past the end"},
        {"unknown conference", first + good + header("1", 77), "conference 77"},
        {"partial block", first + good + "xx", "partial block"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(tmp_ / "MYBBS.MSG", c.bytes);
        makeStore({{"Old", "One", "Kept", "1", "kept", 0, 0, kDate, "OLD.MSG"}});
        const QwkReplyRead r = read([](unsigned conf) { return conf == 1; });
        EXPECT_TRUE(r.found);
        EXPECT_EQ(r.loaded, 0);
        EXPECT_NE(r.problem.find(c.said), std::string::npos) << r.problem;
        EXPECT_NE(r.problem.find("MYBBS.MSG"), std::string::npos);
        // Nothing was appended: the store still has its one old record, and no text file for a
        // second one was left behind.
        EXPECT_EQ(storedCount(), 1u);
        EXPECT_FALSE(fs::exists(tmp_ / "000002.MSG"));
        EXPECT_EQ(readFile(tmp_ / "MYBBS.MSG"), c.bytes);  // left as it was
    }
}

TEST_F(QwkReplyFileTest, AReplyFileThatIsALinkIsNotRead) {
    testing::TempDir outside;
    QwkHeader h;
    std::memset(&h, ' ', sizeof h);
    std::memcpy(h.blocks, "1", 1);
    h.active = QWK_ACTIVE;
    // The target is a well-formed reply file, a blank block and a header with a count of 1, so it
    // is the link that gets it refused and not its content.
    writeFile(outside / "ELSEWHERE", std::string(128, ' ') + std::string(reinterpret_cast<const char*>(&h), sizeof h));
    fs::create_symlink(outside / "ELSEWHERE", tmp_ / "MYBBS.MSG");
    makeStore({});
    const QwkReplyRead r = read();
    // found tells that the name exists, even when nothing could be loaded; with no file at all it
    // is false and problem stays empty.
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.loaded, 0);
    EXPECT_EQ(r.problem, "The old reply file MYBBS.MSG cannot be read; no reply was loaded from it.");
    EXPECT_EQ(storedCount(), 0u);
}

TEST_F(QwkReplyFileTest, NoReplyFileNothingRead) {
    makeStore({});
    const QwkReplyRead r = read();
    EXPECT_FALSE(r.found);
    EXPECT_EQ(r.loaded, 0);
    EXPECT_EQ(r.problem, "");
    EXPECT_EQ(storedCount(), 0u);
}

// The real reply packets of another system, unpacked by the real archiver.
class QwkSampleReplyTest : public QwkReplyFileTest {
protected:
    // Needs the unzip program. -o overwrites without asking, so the command cannot stop to wait
    // for an answer, and both paths are quoted for the shell.
    void unzip(const char* sample) {
        const fs::path packet = testing::samplesDir() / "qwk" / sample;
        ASSERT_TRUE(fs::exists(packet)) << packet;
        ASSERT_EQ(testing::runCommand("cd " + testing::shellQuoted(dir()) + " && unzip -q -o " +
                                      testing::shellQuoted(packet.string())),
                  0);
    }
    // Uses the sample's own id, so VISION3.MSG is read, while the store is still MYBBS.UPL.
    // Conference 1 is the only one known.
    QwkReplyRead readVision3() {
        return readQwkReplyFile(store_, storedCount(), dir(), "VISION3", [](unsigned c) { return c == 1; });
    }
};

TEST_F(QwkSampleReplyTest, Vision3ReplyPacketLoads) {
    unzip("VISION3.REP");
    makeStore({});
    const QwkReplyRead r = readVision3();
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.problem, "");
    ASSERT_EQ(r.loaded, 1);
    const ReplyRecord rec = record(1);
    EXPECT_EQ(fieldText(rec.from), "TestUser");
    EXPECT_EQ(fieldText(rec.to), "SysOp");
    EXPECT_EQ(fieldText(rec.subject), "Re: Welcome");
    EXPECT_EQ(fieldText(rec.area_tag), "1");
    EXPECT_EQ(rec.message_flags, 0);
    EXPECT_EQ(rec.reply_to, 0u);
    char d[8], t[5];
    std::memcpy(d, "03-05-26", 8);
    std::memcpy(t, "12:00", 5);
    EXPECT_EQ(rec.date, qwkDateSeconds(d, t));
    // The last line has no line end: the padding spaces are cut off and no CR LF is added.
    EXPECT_EQ(readFile(tmp_ / "000001.MSG"), "Thanks for the welcome!\r\nGlad to be here.");
}

TEST_F(QwkSampleReplyTest, TruncatedReplyPacketIsRefused) {
    unzip("TRUNCATED.REP");
    // Kept from before the read, so the last check can show that the refused file was left
    // unchanged.
    const std::string before = readFile(tmp_ / "VISION3.MSG");
    makeStore({});
    const QwkReplyRead r = readVision3();
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.loaded, 0);
    EXPECT_EQ(r.problem, "The old reply file VISION3.MSG is shorter than one block; no reply was loaded from it.");
    EXPECT_EQ(storedCount(), 0u);
    EXPECT_EQ(readFile(tmp_ / "VISION3.MSG"), before);
}

}  // namespace
}  // namespace quillon::packets
