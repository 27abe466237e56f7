// The Hippo reply file: the reply store written out as "Post" blocks with
// the area changes as "Join" and "Resign", and our own reply file read back
// into a store and the area change file.

#include "packets/hippo/hippo_reply_export.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "msgbase/reply_records.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"
#include "support/test_paths.h"

namespace quillon::packets {
namespace {

namespace fs = std::filesystem;
using msgbase::ReplyRecord;
using testing::readFile;
using testing::writeFile;

// One reply as a test describes it: the fields of its store record, and in text the content of the
// file that the record names.
struct Reply {
    std::string to, subject, tag, text;
    uint16_t flags = 0;
    uint32_t reply_to = 0;
    uint16_t zone = 0, net = 0, node = 0, point = 0;
    std::string file;  // "" none written
};

// Sets only the strings. Flags, reply number and address stay 0 until the test assigns them, which
// gives a public reply without a destination.
Reply reply(std::string to, std::string subject, std::string tag, std::string text, std::string file) {
    Reply r;
    r.to = std::move(to);
    r.subject = std::move(subject);
    r.tag = std::move(tag);
    r.text = std::move(text);
    r.file = std::move(file);
    return r;
}

// Keeps the reply store, the reply file, the texts and the area change file in one temporary
// directory, and stands in for an open packet with five area titles.
class HippoReplyFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        titles_ = {"General", "Chat", "Netmail", "Files", "Fifth"};
        areas_.count = [this] { return int(titles_.size()); };
        // Areas count from 1, so area 3 is titles_[2], "Netmail". A number outside the list gives
        // an empty title.
        areas_.title = [this](int a) { return a >= 1 && a <= int(titles_.size()) ? titles_[size_t(a - 1)] : ""; };
        // A tag is the area number in plain decimal. Turning the number back into text rejects
        // what atoi lets through: "3x" and "03" both parse as 3 but differ from "3", so they give
        // 0, no area.
        areas_.by_tag = [this](const std::string& tag) {
            const int n = std::atoi(tag.c_str());
            return n >= 1 && n <= int(titles_.size()) && std::to_string(n) == tag ? n : 0;
        };
    }
    std::string dir() const { return tmp_.path().string(); }
    std::string changes() const { return (tmp_ / "AREAS.DAT").string(); }

    // Builds the store file byte by byte, a zeroed header and then one record per reply, and opens
    // it. Calling it again replaces the store but leaves the other files in the directory alone.
    void makeStore(const std::vector<Reply>& replies) {
        std::string bytes(msgbase::UPL_HEADER_SIZE, '\0');
        for (const Reply& r : replies) {
            ReplyRecord rec{};
            setFieldText(rec.from, "John Doe");
            setFieldText(rec.to, r.to);
            setFieldText(rec.subject, r.subject);
            setFieldText(rec.area_tag, r.tag);
            setFieldText(rec.text_file, r.file);
            rec.message_flags = r.flags;
            rec.reply_to = r.reply_to;
            rec.dest_zone = r.zone;
            rec.dest_net = r.net;
            rec.dest_node = r.node;
            rec.dest_point = r.point;
            bytes.append(reinterpret_cast<const char*>(&rec), sizeof rec);
            // A reply with a file name gets its text file even when the text is empty, so a test
            // that wants the file absent has to remove it.
            if (!r.file.empty()) writeFile(tmp_ / r.file, r.text);
        }
        writeFile(tmp_ / "MYBBS.UPL", bytes);
        openStore();
    }
    void openStore() {
        // A second makeStore in the same test still has the earlier handle open here.
        store_.close();
        ASSERT_TRUE(store_.open((tmp_ / "MYBBS.UPL").string(), platform::OpenMode::ReadWrite));
    }
    // Counts from the file size, so it shows what has reached the disk and not what the store
    // object believes.
    uint32_t records() const {
        return uint32_t((fs::file_size(tmp_ / "MYBBS.UPL") - msgbase::UPL_HEADER_SIZE) / msgbase::UPL_RECORD_SIZE);
    }
    ReplyRecord record(uint32_t n) {
        // Reads the file afresh for each call. Records count from 1, so record 1 starts right
        // behind the header; n must not exceed records(), as the copy checks no bounds.
        const std::string bytes = readFile(tmp_ / "MYBBS.UPL");
        ReplyRecord r;
        std::memcpy(&r, bytes.data() + msgbase::UPL_HEADER_SIZE + (n - 1) * msgbase::UPL_RECORD_SIZE, sizeof r);
        return r;
    }
    // The caller states the number of replies to write, while read() passes the number of records
    // already in the store.
    HippoReplyWritten write(uint32_t count) { return writeHippoReplyFile(store_, count, dir(), "MYBBS", areas_, changes()); }
    HippoReplyRead read() {
        return readHippoReplyFile(store_, records(), dir(), "MYBBS", areas_, "John Doe", changes());
    }

    testing::TempDir tmp_;
    platform::DosFile store_;
    std::vector<std::string> titles_;
    HippoAreaTitles areas_;
};

TEST_F(HippoReplyFileTest, APrivateNetmailReplyIsWrittenInItsLineOrder) {
    Reply r = reply("Sam Sysop", "About the meeting", "3", "Hello Sam,\r\n\r\nsee you.\r\n", "MYBBS001.MSG");
    r.flags = msgbase::UF_PRIVATE | msgbase::UF_NETMAIL;
    r.reply_to = 4711;
    r.zone = 2, r.net = 221, r.node = 1, r.point = 7;
    Reply second = reply("All", "Plain", "1", "One line", "MYBBS002.MSG");
    // Larger than 65535, so a reply number cut to 16 bits would show up in the file.
    second.reply_to = 70000;
    makeStore({r, second});
    const HippoReplyWritten w = write(2);
    EXPECT_TRUE(w.created);
    EXPECT_EQ(w.replies, 2);
    EXPECT_FALSE(w.changes);
    // CR LF becomes a plain LF, and the blank line counts, which makes three lines for the first
    // text. The second text has no line end and gets one. Its block has no Destination or Status
    // line, because neither flag is set.
    EXPECT_EQ(readFile(tmp_ / "MYBBS.HR"),
              "Command: Post\nArea: Netmail\nDestination: 2:221/1.7\nStatus: Private\nReply: 4711\n"
              "Subject: About the meeting\nTo: Sam Sysop\nLines: 3\nHello Sam,\n\nsee you.\n"
              "Command: Post\nArea: General\nReply: 70000\nSubject: Plain\nTo: All\nLines: 1\nOne line\n");
    // The texts go once the file is in place; the store is the caller's.
    EXPECT_FALSE(fs::exists(tmp_ / "MYBBS001.MSG"));
    EXPECT_FALSE(fs::exists(tmp_ / "MYBBS002.MSG"));
    EXPECT_FALSE(fs::exists(tmp_ / "MYBBS.HR$"));
}

TEST_F(HippoReplyFileTest, LongLinesAreCountedAndWrittenAsSeveralAndInactiveRepliesGoLikeAnyOther) {
    const std::string long_line(600, 'x');
    // Lines are cut at 254 characters, so 600 become 254 + 254 + 92. The bare CR ends that line
    // too, and "short" is the fourth.
    Reply r = reply("All", "Long", "2", long_line + "\rshort\n", "MYBBS001.MSG");
    r.flags = msgbase::UF_INACTIVE;
    Reply missing = reply("All", "Gone", "2", "", "MYBBS002.MSG");
    makeStore({r, missing});
    // makeStore created this file empty. Without it the reply is counted in left_out and gets no
    // block, and the other reply is still written.
    fs::remove(tmp_ / "MYBBS002.MSG");
    const HippoReplyWritten w = write(2);
    EXPECT_EQ(w.replies, 1);
    EXPECT_EQ(w.left_out, 1);
    EXPECT_EQ(readFile(tmp_ / "MYBBS.HR"), "Command: Post\nArea: Chat\nSubject: Long\nTo: All\nLines: 4\n" +
                                               std::string(254, 'x') + "\n" + std::string(254, 'x') + "\n" +
                                               std::string(92, 'x') + "\nshort\n");
}

TEST_F(HippoReplyFileTest, JoinAndResignFollowTheRepliesInAreaOrder) {
    // One byte per area, in area order: 1 joins and 2 resigns. Byte 1 resigns General, bytes 3 and
    // 5 join Netmail and Fifth, and the last two lie beyond the five titles. The length is given
    // because the string holds zero bytes.
    writeFile(changes(), std::string("\x02\x00\x01\x00\x01\x07\x01", 7));
    makeStore({});
    const HippoReplyWritten w = write(0);
    EXPECT_TRUE(w.created);
    EXPECT_TRUE(w.changes);
    // Bytes past the last area name nothing.
    EXPECT_EQ(readFile(tmp_ / "MYBBS.HR"),
              "Command: Resign\nArea: General\nLines: 0\n"
              "Command: Join\nArea: Netmail\nLines: 0\n"
              "Command: Join\nArea: Fifth\nLines: 0\n");
}

TEST_F(HippoReplyFileTest, WithoutRepliesAndChangesTheReplyFileIsEmpty) {
    makeStore({});
    const HippoReplyWritten w = write(0);
    // Having nothing to write still counts as success and leaves a file of zero length.
    EXPECT_TRUE(w.created);
    EXPECT_FALSE(w.changes);
    EXPECT_EQ(readFile(tmp_ / "MYBBS.HR"), "");
}

TEST_F(HippoReplyFileTest, OurOwnReplyFileReadsBackTheSameReplies) {
    Reply a = reply("Sam Sysop", "About the meeting", "3", "Hello Sam,\r\n\r\nsee you.\r\n", "MYBBS001.MSG");
    a.flags = msgbase::UF_PRIVATE | msgbase::UF_NETMAIL;
    a.reply_to = 4711;
    a.zone = 2, a.net = 221, a.node = 1, a.point = 7;
    Reply b = reply("Ann", "Second", "5", "Text\r\n", "MYBBS002.MSG");
    makeStore({a, b});
    ASSERT_TRUE(write(2).created);

    // Empties the store, so the records checked below can only come from the reply file that
    // write() left behind.
    makeStore({});
    const HippoReplyRead got = read();
    EXPECT_TRUE(got.found);
    EXPECT_EQ(got.loaded, 2);
    EXPECT_FALSE(got.changes);
    // Reading consumes the reply file. With no Join or Resign block in it, no change file appears
    // either.
    EXPECT_FALSE(fs::exists(tmp_ / "MYBBS.HR"));
    EXPECT_FALSE(fs::exists(changes()));
    ASSERT_EQ(records(), 2u);
    const ReplyRecord r1 = record(1);
    EXPECT_EQ(fieldText(r1.from), "John Doe");
    EXPECT_EQ(fieldText(r1.to), "Sam Sysop");
    EXPECT_EQ(fieldText(r1.subject), "About the meeting");
    EXPECT_EQ(fieldText(r1.area_tag), "3");
    EXPECT_EQ(uint32_t(r1.reply_to), 4711u);
    EXPECT_EQ(uint16_t(r1.message_flags), msgbase::UF_PRIVATE | msgbase::UF_NETMAIL);
    EXPECT_EQ(uint16_t(r1.dest_zone), 2);
    EXPECT_EQ(uint16_t(r1.dest_net), 221);
    EXPECT_EQ(uint16_t(r1.dest_node), 1);
    EXPECT_EQ(uint16_t(r1.dest_point), 7);
    // No line of a block carries a date, so the record comes back with 0.
    EXPECT_EQ(uint32_t(r1.date), 0u);
    // The text does not get its old name MYBBS001.MSG back: the new name is the record number in
    // five digits.
    EXPECT_EQ(fieldText(r1.text_file), "00001.MSG");
    // The LF line ends of the reply file are CR LF again in the text.
    EXPECT_EQ(readFile(tmp_ / "00001.MSG"), "Hello Sam,\r\n\r\nsee you.\r\n");
    const ReplyRecord r2 = record(2);
    EXPECT_EQ(fieldText(r2.area_tag), "5");
    EXPECT_EQ(uint16_t(r2.message_flags), 0);
    EXPECT_EQ(fieldText(r2.text_file), "00002.MSG");
    EXPECT_EQ(readFile(tmp_ / "00002.MSG"), "Text\r\n");
}

TEST_F(HippoReplyFileTest, AJoinOnlyReplyFileGivesTheChangeFileAndIsWrittenAgainTheSame) {
    const std::string join = "Command: Join\nArea: Fifth\nLines: 0\n";
    writeFile(tmp_ / "MYBBS.HR", join);
    makeStore({});
    const HippoReplyRead got = read();
    EXPECT_EQ(got.loaded, 0);
    EXPECT_TRUE(got.changes);
    // Fifth is area 5, so its 1 is the fifth byte, and the areas without a change hold 0.
    EXPECT_EQ(readFile(changes()), std::string("\0\0\0\0\x01", 5));
    ASSERT_TRUE(write(0).created);
    EXPECT_EQ(readFile(tmp_ / "MYBBS.HR"), join);
}

TEST_F(HippoReplyFileTest, UnknownTitlesCutBlocksAndDefaultsReadBack) {
    // The line before the first Command is ignored. The Post for Chat has no Lines line before the
    // next Command, so it is dropped. The Resign block names two areas, and the one that is known
    // takes effect; its two text lines are skipped, even the one that looks like a Command. The
    // last block promises nine lines but the file ends after one, which is kept. Two replies
    // remain.
    writeFile(tmp_ / "MYBBS.HR",
              "junk\r\n"
              "Command: Post\r\nArea: Nowhere\r\nSubject: Lost area\r\nLines: 1\r\ntext\r\n"
              "Command: Post\r\nArea: Chat\r\nSubject: Cut short\r\n"
              "Command: Resign\r\nArea: Nowhere\r\nArea: Chat\r\nLines: 2\r\nCommand: Post\r\nskipped\r\n"
              "Command: Post\r\nStatus: crash, private\r\nLines: 9\r\nlast\r\n");
    makeStore({});
    const HippoReplyRead got = read();
    ASSERT_EQ(got.loaded, 2);
    // A title that no area has gives tag "0", and the reply is loaded all the same. Its block has
    // no To line, hence "All".
    EXPECT_EQ(fieldText(record(1).area_tag), "0");
    EXPECT_EQ(fieldText(record(1).to), "All");
    EXPECT_EQ(fieldText(record(2).subject), "");
    // Of the two words in the Status line, only "private" sets a flag.
    EXPECT_EQ(uint16_t(record(2).message_flags), msgbase::UF_PRIVATE);
    EXPECT_EQ(readFile(tmp_ / "00002.MSG"), "last\r\n");
    // Chat is area 2, so the resign value 2 stands in the second byte.
    EXPECT_EQ(readFile(changes()), std::string("\0\x02\0\0\0", 5));
}

TEST_F(HippoReplyFileTest, AChangeFileThatCannotBeMadeLeavesTheReplyFile) {
    writeFile(tmp_ / "MYBBS.HR", "Command: Post\nArea: Chat\nLines: 0\n");
    fs::create_directory(changes());  // in the way
    makeStore({});
    const HippoReplyRead got = read();
    EXPECT_TRUE(got.found);
    // The Post block is sound, yet it does not count as loaded when the change file fails. The
    // reply file stays, so the replies are still there for another attempt.
    EXPECT_EQ(got.loaded, 0);
    EXPECT_TRUE(fs::exists(tmp_ / "MYBBS.HR"));
}

TEST_F(HippoReplyFileTest, AReplyFileThatCannotBeWrittenKeepsTheTexts) {
    Reply a = reply("All", "Kept", "1", "Text\r\n", "MYBBS001.MSG");
    makeStore({a});
    fs::create_directory(tmp_ / "MYBBS.HR");  // the target cannot be replaced
    // An entry inside keeps the directory from being empty, so a plain remove cannot clear it out
    // of the way either.
    fs::create_directory(tmp_ / "MYBBS.HR" / "x");
    EXPECT_FALSE(write(1).created);
    // The text is still the only copy of the reply, so it may go only after the reply file is in
    // place. The partly made file is cleaned up even on failure.
    EXPECT_TRUE(fs::exists(tmp_ / "MYBBS001.MSG"));
    EXPECT_FALSE(fs::exists(tmp_ / "MYBBS.HR$"));
}

}  // namespace
}  // namespace quillon::packets
