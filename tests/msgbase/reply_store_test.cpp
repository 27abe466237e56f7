// The reply store of a Blue Wave packet: the ".UPL" file and its records,
// the ".UPI" index for old doors, the ReplyView conversions, the reply
// text files, and what a damaged store or a full disk leave.

#include "msgbase/reply_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "msgbase/bluewave_packet.h"
#include "msgbase/open_packet.h"
#include "platform/fixed_text.h"
#include "support/bluewave_builder.h"
#include "support/fault_child.h"
#include "support/test_paths.h"

namespace quillon::msgbase {
namespace {

namespace fs = std::filesystem;
using testing::BlueWaveBuilder;
using testing::MessageBaseState;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// Seconds since 1970 of a wall-clock time, counted as universal time (the
// way the store keeps dates).
uint32_t wallClock(int year, int month, int day, int hour, int minute, int second) {
    // The tm struct counts years from 1900 and months from zero, so 5 March 2024 becomes tm_year
    // 124 and tm_mon 2. timegm ignores the machine's time zone, which keeps the expected date
    // texts the same wherever the tests run.
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return static_cast<uint32_t>(timegm(&tm));
}

// Gives the memory of a record as file bytes. This works only for plain structs whose layout in
// memory is exactly the layout on disk.
template <typename T>
std::string bytesOf(const T& record) {
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

// Copies with memcpy because a record inside a string need not be aligned. When the bytes end
// before the record does, the result is an all-zero record, so a short file shows up as failed
// comparisons rather than as a read past the end.
template <typename T>
T recordAt(const std::string& bytes, size_t offset) {
    T r{};
    if (offset + sizeof r <= bytes.size()) std::memcpy(&r, bytes.data() + offset, sizeof r);
    return r;
}

// Starts from a zeroed record, so flags, addresses and reply_to stay 0 unless a test sets them
// afterwards. The addressee is "All" and the area "LOCAL" for every record made here.
ReplyRecord record(const std::string& from, const std::string& subject, const std::string& text_file,
                   uint32_t date = 0) {
    ReplyRecord r{};
    setFieldText(r.from, from);
    setFieldText(r.to, "All");
    setFieldText(r.subject, subject);
    setFieldText(r.text_file, text_file);
    setFieldText(r.area_tag, "LOCAL");
    r.date = date;
    return r;
}

// Gives each test a packet builder and a reply directory of its own. A test either prepares the
// store file first and then calls open(), or lets open() create the store; the results are read
// back from disk as well as from the packet.
class ReplyStoreTest : public ::testing::Test {
protected:
    MessageBaseState state;
    TempDir dir;
    BlueWaveBuilder b{"TESTBBS"};
    // Must stay declared after dir, because the constructor builds it from dir.path() and members
    // are initialised in declaration order.
    fs::path replies;

    // Makes the reply directory but no store file. Version 3 is a packet for which closing writes
    // no ".UPI" index; tests that want the index lower the version. The three areas differ in
    // flags and network type so that a test can see which area a stored record took its values
    // from.
    ReplyStoreTest() : replies(dir.path() / "REPLY") {
        b.header.version = 3;
        b.area("1", "LOCAL", "Local chat");
        b.area("2", "INET", "Internet mail", 0x0001 | 0x0008 | 0x0010 | 0x0020).network_type = NET_INTERNET;
        b.area("3", "NETMAIL", "Netmail", 0x0001 | 0x0008 | 0x0010 | 0x0020);
        fs::create_directories(replies);
    }
    // The reply clock lives outside the fixture, so a fixed time set by one test would otherwise
    // carry over into the next.
    ~ReplyStoreTest() override { setReplyClock(nullptr); }

    fs::path upl() const { return replies / "TESTBBS.UPL"; }
    fs::path upi() const { return replies / "TESTBBS.UPI"; }

    // Opens the packet and its reply store, as the packet opening does.
    MailPacket& open() {
        // The packet is written anew on every call, so changes a test makes to b.header take
        // effect at the next open(). The checks here use EXPECT because the ASSERT macros return
        // without a value, which a function returning a reference cannot do.
        const std::string base = b.write(dir.path() / "WORK");
        PacketSettings s;
        s.reply_work_dir = replies.string() + "/";
        theOpenPacket().setSettings(s);
        OpenRequest request{base, FAMILY_BLUEWAVE, "TESTBBS", 0, false};
        EXPECT_EQ(openPacket(request), OPEN_OK);
        MailPacket& p = *openedPacket();
        p.openReplies();
        return p;
    }
    // Closes store and packet, as the packet closing does.
    void close() {
        // The replies are closed while the packet still exists, since closeReplies is called on
        // the packet itself. With no packet open this step is skipped.
        if (MailPacket* p = openedPacket()) p->closeReplies();
        closePacket();
    }

    // A store file with the given records after a header of its own.
    void writeStore(const std::vector<ReplyRecord>& records, const std::string& tail = "") {
        // The header is built from the same packet header that open() writes. The tail goes after
        // the last record unchanged, which is how a test leaves part of a record at the end.
        UplHeader h = newReplyStoreHeader(b.finalHeader());
        std::string bytes = bytesOf(h);
        for (const ReplyRecord& r : records) bytes += bytesOf(r);
        writeFile(upl(), bytes + tail);
    }
    // Reply numbers start at 1, so record 2 begins at 256 + 320 = 576. The file is read again on
    // each call, so the result is what is on disk and not what the packet remembers.
    ReplyRecord storedRecord(int n) const {
        return recordAt<ReplyRecord>(readFile(upl()), UPL_HEADER_SIZE + size_t(n - 1) * UPL_RECORD_SIZE);
    }

    // Fills the ReplyView as the composer does for a plain reply.
    static ReplyView& view(const std::string& to, const std::string& subject, const std::string& text_file,
                           const std::string& tag = "LOCAL") {
        // There is one shared ReplyView, and every call returns a reference to it. Clearing it
        // first removes flags and addresses left by an earlier reply or load. A reference kept
        // from an earlier call then shows the new reply.
        ReplyView& v = replyView();
        v = ReplyView{};
        setFieldText(v.from, "John Doe");
        setFieldText(v.addressee, to);
        setFieldText(v.subject, subject);
        setFieldText(v.text_file, text_file);
        setFieldText(v.area_tag, tag);
        return v;
    }
};

TEST_F(ReplyStoreTest, NewStoreGetsTheReadersHeader) {
    MailPacket& p = open();
    EXPECT_TRUE(p.reply_store_open);
    EXPECT_EQ(p.info.reply_count, 0);
    const std::string bytes = readFile(upl());
    // A new store is the header alone. The check is an ASSERT because the substr calls below throw
    // when their start lies past the end.
    ASSERT_EQ(bytes.size(), 256u);
    EXPECT_EQ(bytes.substr(0, 10), std::string(10, '\0'));
    // "0.60b" with 10 added to every byte.
    EXPECT_EQ(bytes.substr(10, 20), std::string(":8@:l") + std::string(15, '\0'));
    EXPECT_EQ(bytes[30], 0);
    EXPECT_EQ(bytes[31], 60);
    EXPECT_EQ(fieldText(bytes.data() + 32, 80), "Quillon/DOS");
    // The length is given because the text starts with a zero byte and would otherwise be taken as
    // empty. Read as little-endian words the bytes are 256 and 320, the sizes of the header and of
    // one record.
    EXPECT_EQ(bytes.substr(112, 4), std::string("\x00\x01\x40\x01", 4));
    EXPECT_EQ(fieldText(bytes.data() + 116, 44), "John Doe");
    EXPECT_EQ(fieldText(bytes.data() + 160, 44), "Johnny");
    EXPECT_EQ(fieldText(bytes.data() + 204, 16), "Quillon/DOS");
    EXPECT_EQ(bytes.substr(220), std::string(36, '\0'));
    EXPECT_EQ(p.reply_store_damage, "");
}

// A file of zero bytes counts as a new store, not as a damaged one, so no damage text is set. A
// header that is present but too short is reported.
TEST_F(ReplyStoreTest, ExistingEmptyStoreGetsAFreshHeaderAndCountsNone) {
    writeFile(upl(), "");
    MailPacket& p = open();
    EXPECT_TRUE(p.reply_store_open);
    EXPECT_EQ(p.info.reply_count, 0);
    EXPECT_EQ(readFile(upl()), bytesOf(newReplyStoreHeader(b.finalHeader())));
    EXPECT_EQ(p.reply_store_damage, "");
}

TEST_F(ReplyStoreTest, ExistingHeaderIsNeverRewritten) {
    // This header differs from the one the store would write, down to its reserved bytes, so any
    // rewrite would be noticed.
    UplHeader h{};
    setFieldText(h.reader_name, "Another reader");
    std::memset(h.reserved, 0x5A, sizeof h.reserved);
    writeFile(upl(), bytesOf(h) + bytesOf(record("Ann", "One", "00001.MSG")));
    MailPacket& p = open();
    EXPECT_EQ(p.info.reply_count, 1);
    view("Bob", "Two", "00002.MSG");
    ASSERT_TRUE(p.appendReply());
    close();
    // Compared only after close(), so that neither opening, appending nor closing can have touched
    // the first 256 bytes.
    EXPECT_EQ(readFile(upl()).substr(0, 256), bytesOf(h));
}

TEST_F(ReplyStoreTest, ThreeRecordsAndDeletingTheSecond) {
    writeStore({record("Ann", "One", "00001.MSG"), record("Bob", "Two", "00002.MSG"),
                record("Cid", "Three", "00003.MSG")});
    for (const char* name : {"00001.MSG", "00002.MSG", "00003.MSG"}) writeFile(replies / name, "text\r\n");
    // Kept from before the deletion, to show that the record moves up one place byte for byte.
    const ReplyRecord third = storedRecord(3);
    MailPacket& p = open();
    ASSERT_EQ(p.info.reply_count, 3);

    ASSERT_TRUE(p.deleteReply(2));
    EXPECT_EQ(p.info.reply_count, 2);
    EXPECT_EQ(fs::file_size(upl()), 256u + 2 * 320);
    EXPECT_EQ(bytesOf(storedRecord(2)), bytesOf(third));
    EXPECT_EQ(fieldText(storedRecord(1).from), "Ann");
    // Deleting a reply also removes its text file, while the files of the other replies stay.
    EXPECT_FALSE(fs::exists(replies / "00002.MSG"));
    EXPECT_TRUE(fs::exists(replies / "00001.MSG"));
    EXPECT_TRUE(fs::exists(replies / "00003.MSG"));
    EXPECT_FALSE(fs::exists(replies / "TESTBBS.UP$"));
    // The replies after the deleted one are renumbered: the former third is now number 2, and
    // number 3 no longer exists.
    ASSERT_TRUE(p.loadReply(2));
    EXPECT_EQ(fieldText(replyView().from), "Cid");
    EXPECT_FALSE(p.loadReply(3));

    // The last one, then the only one.
    ASSERT_TRUE(p.deleteReply(2));
    ASSERT_TRUE(p.deleteReply(1));
    EXPECT_EQ(p.info.reply_count, 0);
    EXPECT_EQ(fs::file_size(upl()), 256u);
    EXPECT_FALSE(p.deleteReply(1));
}

TEST_F(ReplyStoreTest, DateTexts) {
    // Date 0 stands for no date. Otherwise the seconds are rounded down to an even number: 27 is
    // shown as 26, 59 as 58 and 1 as 0.
    struct Case {
        uint32_t date;
        const char* shown;
    } cases[] = {
        {0, "<unknown>"},
        {wallClock(2024, 3, 5, 14, 30, 27), "05 Mar 24 14:30:26"},
        {wallClock(2024, 3, 5, 14, 30, 26), "05 Mar 24 14:30:26"},
        {wallClock(1999, 12, 31, 23, 59, 59), "31 Dec 99 23:59:58"},
        {wallClock(2030, 1, 1, 0, 0, 1), "01 Jan 30 00:00:00"},
    };
    std::vector<ReplyRecord> records;
    for (const Case& c : cases) records.push_back(record("Ann", "S", "00001.MSG", c.date));
    writeStore(records);
    MailPacket& p = open();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].shown);
        ASSERT_TRUE(p.loadReply(int(i) + 1));
        EXPECT_EQ(fieldText(replyView().date), cases[i].shown);
    }
}

TEST_F(ReplyStoreTest, DateTextTakesTheLanguageMonths) {
    writeStore({record("Ann", "S", "00001.MSG", wallClock(2024, 5, 9, 8, 7, 6))});
    MailPacket& p = open();
    // Index 4 is May, as the months count from zero. The name is changed after the packet is open,
    // so the test also shows that the date text is made when a reply is loaded and not when the
    // store is opened.
    theOpenPacket().settings().months[4] = "Mai";
    ASSERT_TRUE(p.loadReply(1));
    EXPECT_EQ(fieldText(replyView().date), "09 Mai 24 08:07:06");
}

TEST_F(ReplyStoreTest, AppendedReplyCarriesTheWallClockTime) {
    const uint32_t at = wallClock(2024, 3, 5, 14, 30, 27);
    setReplyClock([at] { return int64_t(at); });
    MailPacket& p = open();
    view("Ann", "Hello", "00001.MSG");
    ASSERT_TRUE(p.appendReply());
    // The record keeps the exact second, here 27. Only the text made from it below is rounded to
    // 26.
    EXPECT_EQ(storedRecord(1).date, at);
    ASSERT_TRUE(p.loadReply(1));
    EXPECT_EQ(fieldText(replyView().date), "05 Mar 24 14:30:26");
}

TEST_F(ReplyStoreTest, AppendFillsTheRecordFromTheView) {
    setReplyClock([] { return int64_t(1000); });
    MailPacket& p = open();
    // The message id for the "REPLY: " line comes from the packet's facts, not from the view. It
    // stays set for all four replies, so the records without that line leave it out by their own
    // kind.
    p.facts.msgid = "1:2/3 abcd1234";

    // A reply in an echo area: is-reply flag and "REPLY: " line.
    ReplyView& v = view("Ann Other", std::string(80, 's'), "00001.MSG");
    v.replyFlags = RV_PRIVATE;
    v.reply_to = 17;
    ASSERT_TRUE(p.appendReply());
    // Netmail with its attributes.
    ReplyView& n = view("Sysop", "Netmail", "00002.MSG", "NETMAIL");
    n.replyFlags = RV_NETMAIL;
    n.netmailAttributes = NA_CRASH | NA_DIRECT | NA_IMMEDIATE | NA_HOLD | NA_KILL_SENT | NA_FILE_ATTACH | NA_FILE_REQUEST;
    n.dest_zone = 1;
    n.dest_net = 234;
    n.dest_node = 56;
    n.dest_point = 7;
    ASSERT_TRUE(p.appendReply());
    // Internet mail answering a message: the address goes to the net
    // destination, no "REPLY: " line.
    ReplyView& i = view("someone@example.org", "Mail", "00003.MSG", "INET");
    i.replyFlags = RV_INTERNET;
    i.reply_to = 5;
    ASSERT_TRUE(p.appendReply());
    // A new message in an area the packet does not have.
    view("All", "New", "00004.MSG", "NOSUCH").replyFlags = RV_INACTIVE;
    ASSERT_TRUE(p.appendReply());
    EXPECT_EQ(p.info.reply_count, 4);
    EXPECT_EQ(fs::file_size(upl()), 256u + 4 * 320);

    const ReplyRecord r1 = storedRecord(1);
    EXPECT_EQ(fieldText(r1.from), "John Doe");
    EXPECT_EQ(fieldText(r1.to), "Ann Other");
    // 80 characters go in and 71 come back: a subject that is too long is cut, and the reply is
    // still stored.
    EXPECT_EQ(fieldText(r1.subject), std::string(71, 's'));
    EXPECT_EQ(r1.message_flags, UF_PRIVATE | UF_IS_REPLY);
    EXPECT_EQ(r1.netmail_flags, 0);
    EXPECT_EQ(r1.date, 1000u);
    EXPECT_EQ(r1.reply_to, 17u);
    EXPECT_EQ(fieldText(r1.text_file), "00001.MSG");
    EXPECT_EQ(fieldText(r1.area_tag), "LOCAL");
    // Area flags and network type are not in the view. They are looked up in the packet by the
    // area tag.
    EXPECT_EQ(r1.area_flags, testing::kEchoAreaFlags);
    EXPECT_EQ(r1.network_type, 0);
    EXPECT_EQ(fieldText(r1.net_dest), "REPLY: 1:2/3 abcd1234");

    const ReplyRecord r2 = storedRecord(2);
    EXPECT_EQ(r2.message_flags, UF_NETMAIL);
    EXPECT_EQ(r2.netmail_flags,
              NF_CRASH | NF_DIRECT | NF_IMMEDIATE | NF_HOLD | NF_KILL_SENT | NF_FILE_ATTACH | NF_FILE_REQUEST);
    EXPECT_EQ(r2.dest_zone, 1);
    EXPECT_EQ(r2.dest_net, 234);
    EXPECT_EQ(r2.dest_node, 56);
    EXPECT_EQ(r2.dest_point, 7);
    // 0x0001, 0x0008, 0x0010 and 0x0020 together, as the fixture gave them to the NETMAIL area.
    EXPECT_EQ(r2.area_flags, 0x0039);
    EXPECT_EQ(fieldText(r2.net_dest), "");

    const ReplyRecord r3 = storedRecord(3);
    // For an Internet area the address is stored in net_dest alone and the ordinary addressee
    // field is left empty. Loading such a record has to take the address from there.
    EXPECT_EQ(fieldText(r3.to), "");
    EXPECT_EQ(fieldText(r3.net_dest), "someone@example.org");
    EXPECT_EQ(r3.message_flags, UF_IS_REPLY);
    EXPECT_EQ(r3.network_type, NET_INTERNET);

    const ReplyRecord r4 = storedRecord(4);
    EXPECT_EQ(r4.message_flags, 0);  // inactive is the store's to set
    // An area tag the packet does not know is no reason to refuse the reply; the area values are
    // just left at zero.
    EXPECT_EQ(r4.area_flags, 0);
    EXPECT_EQ(fieldText(r4.net_dest), "");
}

TEST_F(ReplyStoreTest, LoadReplyConvertsTheRecord) {
    ReplyRecord net = record("John Doe", "Netmail", "00002.MSG", 0);
    setFieldText(net.to, "Sysop");
    net.message_flags = UF_NETMAIL | UF_PRIVATE | UF_INACTIVE;
    net.netmail_flags = NF_CRASH | NF_HOLD | NF_FILE_REQUEST;
    net.dest_zone = 2;
    net.dest_net = 3;
    net.dest_node = 4;
    net.dest_point = 5;
    net.reply_to = 99;
    ReplyRecord inet = record("John Doe", "Mail", "00003.MSG", 0);
    // A text that must not turn up in the view, which shows that the addressee of an Internet
    // reply is read from net_dest.
    setFieldText(inet.to, "ignored");
    setFieldText(inet.net_dest, "someone@example.org");
    inet.network_type = NET_INTERNET;
    // Netmail flags without the netmail message flag mean nothing.
    inet.netmail_flags = NF_CRASH;
    writeStore({net, inet});
    MailPacket& p = open();

    ASSERT_TRUE(p.loadReply(1));
    const ReplyView& v = replyView();
    EXPECT_EQ(fieldText(v.from), "John Doe");
    EXPECT_EQ(fieldText(v.addressee), "Sysop");
    EXPECT_EQ(fieldText(v.subject), "Netmail");
    // The record and the view have separate sets of flags, so loading converts them one by one.
    // Private, netmail and inactive all carry over.
    EXPECT_EQ(v.replyFlags, RV_NETMAIL | RV_PRIVATE | RV_INACTIVE);
    EXPECT_EQ(v.netmailAttributes, NA_CRASH | NA_HOLD | NA_FILE_REQUEST);
    EXPECT_EQ(v.dest_zone, 2);
    EXPECT_EQ(v.dest_point, 5);
    EXPECT_EQ(v.reply_to, 99u);
    EXPECT_EQ(fieldText(v.area_tag), "LOCAL");
    EXPECT_EQ(fieldText(v.text_file), "00002.MSG");

    ASSERT_TRUE(p.loadReply(2));
    EXPECT_EQ(fieldText(replyView().addressee), "someone@example.org");
    EXPECT_EQ(replyView().replyFlags, 0);  // Internet is not taken from the record
    EXPECT_EQ(replyView().netmailAttributes, 0);
}

TEST_F(ReplyStoreTest, RewriteKeepsCountPlaceAndWhatTheReplyAnswers) {
    setReplyClock([] { return int64_t(5000); });
    MailPacket& p = open();
    p.facts.msgid = "1:2/3 cafe";
    view("Ann", "First", "00001.MSG").reply_to = 12;
    ASSERT_TRUE(p.appendReply());
    view("Bob", "Second", "00002.MSG");
    ASSERT_TRUE(p.appendReply());
    ASSERT_TRUE(p.setReplyInactive(1, true));
    // Taken after reply 1 was made inactive, so the comparison further down covers only what the
    // rewrite does.
    const ReplyRecord second = storedRecord(2);

    // rewriteReply takes its contents from the shared view, which still holds the second reply
    // here. Without this load, that reply would be written over the first.
    ASSERT_TRUE(p.loadReply(1));
    setFieldText(replyView().subject, "First, edited");
    ASSERT_TRUE(p.rewriteReply(1));
    EXPECT_EQ(p.info.reply_count, 2);
    EXPECT_EQ(fs::file_size(upl()), 256u + 2 * 320);
    const ReplyRecord r = storedRecord(1);
    EXPECT_EQ(fieldText(r.subject), "First, edited");
    EXPECT_EQ(fieldText(r.to), "Ann");
    EXPECT_EQ(r.reply_to, 12u);
    // The inactive flag survives a rewrite, unlike in an append, where RV_INACTIVE in the view is
    // dropped.
    EXPECT_EQ(r.message_flags, UF_INACTIVE | UF_IS_REPLY);
    EXPECT_EQ(fieldText(r.net_dest), "REPLY: 1:2/3 cafe");
    EXPECT_EQ(bytesOf(storedRecord(2)), bytesOf(second));

    EXPECT_FALSE(p.rewriteReply(3));
    EXPECT_FALSE(p.rewriteReply(0));
}

TEST_F(ReplyStoreTest, ReplyIndexForOldDoorsOnly) {
    // The index is written only for versions below 3 whose header does not set uses_reply_store.
    // Version 2 with that flag set gets none, and neither do 3 and 4 without it.
    struct Case {
        uint8_t version;
        uint8_t uses_reply_store;
        bool index;
    } cases[] = {{2, 0, true}, {0, 0, true}, {2, 1, false}, {3, 0, false}, {4, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.version) * 10 + c.uses_reply_store);
        // Each case starts with an empty directory, as an index left by the case before would make
        // the next check meaningless.
        fs::remove_all(replies);
        fs::create_directories(replies);
        b.header.version = c.version;
        b.header.uses_reply_store = c.uses_reply_store;
        ReplyRecord priv = record("Ann", "Private one", "00001.MSG", 1234567);
        setFieldText(priv.to, "Bob");
        priv.message_flags = UF_PRIVATE | UF_IS_REPLY;
        writeStore({priv, record("Cid", "Public", "00002.MSG", 7654321)});
        open();
        close();
        ASSERT_EQ(fs::exists(upi()), c.index);
        EXPECT_FALSE(fs::exists(replies / "TESTBBS.UI$"));
        if (!c.index) continue;
        const std::string bytes = readFile(upi());
        // A header of 55 bytes and two records of 184, so 423 in all; the second record starts at
        // 239.
        ASSERT_EQ(bytes.size(), 55u + 2 * 184);
        EXPECT_EQ(bytes.substr(0, 9), std::string(9, '\0'));
        // The same shifted version text as in the store header, here after nine zero bytes and in
        // a field of 46: five characters and 41 zeros.
        EXPECT_EQ(bytes.substr(9, 46), std::string(":8@:l") + std::string(41, '\0'));
        const UpiRecord u1 = recordAt<UpiRecord>(bytes, 55);
        EXPECT_EQ(fieldText(u1.from), "Ann");
        EXPECT_EQ(fieldText(u1.to), "Bob");
        EXPECT_EQ(fieldText(u1.subject), "Private one");
        EXPECT_EQ(u1.date, 1234567u);
        EXPECT_EQ(fieldText(u1.text_file), "00001.MSG");
        EXPECT_EQ(fieldText(u1.area_tag), "LOCAL");
        // Of the two message flags set above, only the private one reaches the index; that the
        // message is a reply is not recorded there.
        EXPECT_EQ(u1.flags, UPI_PRIVATE);
        EXPECT_EQ(u1.reserved, 0);
        const UpiRecord u2 = recordAt<UpiRecord>(bytes, 55 + 184);
        EXPECT_EQ(fieldText(u2.from), "Cid");
        EXPECT_EQ(u2.date, 7654321u);
        EXPECT_EQ(u2.flags, 0);
    }
}

TEST_F(ReplyStoreTest, InactiveOnAndOffLeavesEveryOtherByte) {
    ReplyRecord r = record("Ann", "Hello", "00001.MSG", 42);
    r.message_flags = UF_PRIVATE | UF_NETMAIL | UF_IS_REPLY;
    // These fields are filled with values that any conversion through the view would lose.
    // net_dest is even full to its last byte with no terminator, so the flag has to be changed in
    // place.
    r.netmail_flags = 0xFFFF;
    std::memset(r.user_area, 0x7F, sizeof r.user_area);
    std::memset(r.net_dest, 'x', sizeof r.net_dest);
    writeStore({record("Zed", "Other", "00000.MSG"), r});
    const std::string before = readFile(upl());
    MailPacket& p = open();

    ASSERT_TRUE(p.setReplyInactive(2, true));
    const std::string on = readFile(upl());
    ASSERT_EQ(on.size(), before.size());
    // Past the header and the first record, at offset 152 of the second: byte 728, the low byte of
    // message_flags.
    const size_t flag = 256 + 320 + 152;
    for (size_t i = 0; i < on.size(); ++i) {
        if (i == flag) continue;
        ASSERT_EQ(on[i], before[i]) << "byte " << i;
    }
    EXPECT_EQ(uint8_t(on[flag]), uint8_t(before[flag]) | UF_INACTIVE);
    ASSERT_TRUE(p.loadReply(2));
    EXPECT_TRUE(replyView().replyFlags & RV_INACTIVE);

    ASSERT_TRUE(p.setReplyInactive(2, true));
    // Setting a flag that is already set succeeds and leaves the file as it was.
    EXPECT_EQ(readFile(upl()), on);
    ASSERT_TRUE(p.setReplyInactive(2, false));
    EXPECT_EQ(readFile(upl()), before);
    EXPECT_FALSE(p.setReplyInactive(3, true));
    // Clearing the flag brought back the original bytes, and the refused call for reply 3 wrote
    // nothing.
    EXPECT_EQ(readFile(upl()), before);
}

TEST_F(ReplyStoreTest, ReopeningAStoreAnotherRunLeft) {
    {
        MailPacket& p = open();
        view("Ann", "One", "00001.MSG");
        ASSERT_TRUE(p.appendReply());
        view("Bob", "Two", "00002.MSG");
        ASSERT_TRUE(p.appendReply());
        close();
    }
    EXPECT_FALSE(fs::exists(upi()));  // version 3
    MailPacket& p = open();
    EXPECT_TRUE(p.reply_store_open);
    ASSERT_EQ(p.info.reply_count, 2);
    ASSERT_TRUE(p.loadReply(2));
    EXPECT_EQ(fieldText(replyView().addressee), "Bob");
    EXPECT_EQ(fieldText(replyView().subject), "Two");
    view("Cid", "Three", "00003.MSG");
    ASSERT_TRUE(p.appendReply());
    EXPECT_EQ(p.info.reply_count, 3);
    EXPECT_EQ(fieldText(storedRecord(1).to), "Ann");
    EXPECT_EQ(fieldText(storedRecord(3).to), "Cid");
    // Opening twice changes nothing.
    p.openReplies();
    EXPECT_EQ(p.info.reply_count, 3);
}

TEST_F(ReplyStoreTest, ClosedStoreStoresNothing) {
    MailPacket& p = open();
    // Only the store is closed here. The packet stays open, so the calls below reach a packet that
    // has no store.
    p.closeReplies();
    EXPECT_FALSE(p.reply_store_open);
    view("Ann", "One", "00001.MSG");
    EXPECT_FALSE(p.appendReply());
    EXPECT_FALSE(p.loadReply(1));
    EXPECT_EQ(fs::file_size(upl()), 256u);
}

TEST_F(ReplyStoreTest, StoreThatCannotBeMadeStaysClosed) {
    // The packet itself must still open, which open() checks; only its reply store stays closed.
    // The missing directory is not created either.
    fs::remove_all(replies);  // no Reply work path
    MailPacket& p = open();
    EXPECT_FALSE(p.reply_store_open);
    EXPECT_EQ(p.info.reply_count, 0);
    view("Ann", "One", "00001.MSG");
    EXPECT_FALSE(p.appendReply());
    close();
    EXPECT_FALSE(fs::exists(replies));
}

TEST_F(ReplyStoreTest, TextFileOfTheLoadedReply) {
    writeStore({record("Ann", "One", "00001.MSG")});
    MailPacket& p = open();
    ASSERT_TRUE(p.loadReply(1));
    // The path joins the reply directory with the text file name of the reply that was loaded
    // last.
    EXPECT_EQ(replyTextPath(), (replies / "00001.MSG").string());
}

// --- damaged stores ---------------------------------------------------------------

TEST_F(ReplyStoreTest, ShortHeaderGetsAFreshOneAndTheUserIsTold) {
    // 100 bytes are fewer than the 256 of a header. The old bytes are replaced entirely, and the
    // damage text tells of the loss.
    writeFile(upl(), std::string(100, 'x'));
    MailPacket& p = open();
    EXPECT_TRUE(p.reply_store_open);
    EXPECT_EQ(p.info.reply_count, 0);
    EXPECT_NE(p.reply_store_damage, "");
    EXPECT_EQ(readFile(upl()), bytesOf(newReplyStoreHeader(b.finalHeader())));
}

TEST_F(ReplyStoreTest, PartialLastRecordIsNotCountedAndTheNextReplyTakesItsPlace) {
    // The file has 256 + 320 + 100 = 676 bytes, so only one whole record fits after the header.
    writeStore({record("Ann", "One", "00001.MSG")}, std::string(100, 'y'));
    MailPacket& p = open();
    EXPECT_EQ(p.info.reply_count, 1);
    EXPECT_NE(p.reply_store_damage, "");
    EXPECT_FALSE(p.loadReply(2));
    view("Bob", "Two", "00002.MSG");
    ASSERT_TRUE(p.appendReply());
    EXPECT_EQ(p.info.reply_count, 2);
    // 896 bytes and not 996: the new record is written over the 100 stray bytes instead of after
    // them, which keeps every record at a multiple of 320.
    EXPECT_EQ(fs::file_size(upl()), 256u + 2 * 320);
    EXPECT_EQ(fieldText(storedRecord(2).to), "Bob");
}

TEST_F(ReplyStoreTest, TextFileNamesThatAreNoPlainNamesAreNeverTouched) {
    const fs::path outside = dir.path() / "outside.txt";
    writeFile(outside, "keep");
    writeFile(dir.path() / "WORK" / "-rf", "keep");
    // Paths that lead elsewhere, a leading dash, the store's own file, other reserved names, and
    // no name at all. "testbbs.req" is in lower case while the file on disk is in upper case, so
    // the match must not depend on case.
    const char* names[] = {"../outside.txt", "-rf", "/etc/passwd", "TESTBBS.UPL", "testbbs.req", "MSGTEMP.TXT",
                           "..", "", "a/b"};
    std::vector<ReplyRecord> records;
    for (const char* name : names) records.push_back(record("Ann", name, name));
    writeStore(records);
    writeFile(replies / "-rf", "keep");
    writeFile(replies / "TESTBBS.REQ", "keep");
    writeFile(replies / "MSGTEMP.TXT", "keep");
    MailPacket& p = open();
    ASSERT_EQ(p.info.reply_count, std::size(names));
    for (size_t i = 0; i < std::size(names); ++i) {
        SCOPED_TRACE(names[i]);
        // Always number 1, because each deletion moves the next record up. A name that is refused
        // gives an empty text path, yet the record can still be loaded and deleted.
        ASSERT_TRUE(p.loadReply(1));
        EXPECT_EQ(replyTextPath(), "");
        ASSERT_TRUE(p.deleteReply(1));
    }
    EXPECT_EQ(p.info.reply_count, 0);
    EXPECT_EQ(readFile(outside), "keep");
    for (const char* kept : {"-rf", "TESTBBS.REQ", "MSGTEMP.TXT"}) EXPECT_TRUE(fs::exists(replies / kept)) << kept;
    EXPECT_TRUE(fs::exists(dir.path() / "WORK" / "-rf"));
    // One of the deleted records named the store itself as its text file.
    EXPECT_TRUE(fs::exists(upl()));
}

TEST_F(ReplyStoreTest, ReplyNumbersOutsideTheStoreDoNothing) {
    writeStore({record("Ann", "One", "00001.MSG"), record("Bob", "Two", "00002.MSG")});
    const std::string before = readFile(upl());
    MailPacket& p = open();
    // Besides the neighbours of the valid range 1 to 2, there are numbers far outside it. 1 << 30
    // times the record size of 320 does not fit in 32 bits, so a number must be checked before it
    // is turned into a file offset.
    for (int n : {-1, 0, 3, 1000, 65535, 1 << 30}) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(p.loadReply(n));
        EXPECT_FALSE(p.setReplyInactive(n, true));
        EXPECT_FALSE(p.rewriteReply(n));
        EXPECT_FALSE(p.deleteReply(n));
    }
    EXPECT_EQ(p.info.reply_count, 2);
    EXPECT_EQ(readFile(upl()), before);
}

TEST_F(ReplyStoreTest, StoreOfMoreRecordsThanCanBeCountedTakesNoMore) {
    writeStore({record("Ann", "One", "00001.MSG")});
    // A sparse file: 70,000 records' worth of zeros.
    fs::resize_file(upl(), 256 + uint64_t(70000) * 320);
    // 256 + 70000 * 320 = 22,400,256 bytes. The records that cannot be counted must stay in the
    // file, so the size is compared again at the end.
    const auto size = fs::file_size(upl());
    MailPacket& p = open();
    EXPECT_EQ(p.info.reply_count, kMaxReplies);
    EXPECT_NE(p.reply_store_damage, "");
    // Number 65535 is the last that can be reached. Its record is all zeros, which still loads.
    ASSERT_TRUE(p.loadReply(65535));
    EXPECT_FALSE(p.loadReply(65536));
    view("Bob", "Two", "00002.MSG");
    EXPECT_FALSE(p.appendReply());
    EXPECT_EQ(fs::file_size(upl()), size);
}

TEST_F(ReplyStoreTest, StoreThatIsALinkIsNotFollowed) {
    const fs::path elsewhere = dir.path() / "elsewhere.bin";
    // The target is empty, the state in which an ordinary store would get a fresh header. Anything
    // written through the link would therefore show in this file.
    writeFile(elsewhere, "");
    fs::create_symlink(elsewhere, upl());
    MailPacket& p = open();
    EXPECT_FALSE(p.reply_store_open);
    view("Ann", "One", "00001.MSG");
    EXPECT_FALSE(p.appendReply());
    close();
    EXPECT_EQ(readFile(elsewhere), "");
}

TEST_F(ReplyStoreTest, LeftoverScratchFilesGoWhenTheStoreOpens) {
    // Both scratch names are removed, the second although it is in lower case.
    writeFile(replies / "TESTBBS.UP$", "half a store");
    writeFile(replies / "testbbs.ui$", "half an index");
    open();
    EXPECT_FALSE(fs::exists(replies / "TESTBBS.UP$"));
    EXPECT_FALSE(fs::exists(replies / "testbbs.ui$"));
}

// --- a full disk ----------------------------------------------------------------------

TEST_F(ReplyStoreTest, FullDiskLeavesNoHalfRecordAndTheReplyUncounted) {
    writeStore({record("Ann", "One", "00001.MSG")});
    const std::string before = readFile(upl());
    // Room for nothing, for part of a record, and for one byte less than the 320 a record needs.
    for (uint64_t room : {0u, 100u, 319u}) {
        SCOPED_TRACE(room);
        // The limit is set in a child process so that it does not hinder this one. The child
        // reports its results as named facts, which are checked here together with the file it
        // left.
        const testing::ChildOutcome out =
            testing::runInChild([&](platform::HeadlessConsole&, testing::ChildReport& r) {
                // The store is opened before the limit is set, so only the append runs out of
                // room. The limit is the present size of 576 bytes plus the room for this round.
                MailPacket& p = open();
                view("Bob", "Two", "00002.MSG");
                r.flag("limited", testing::limitFileSize(before.size() + room));
                r.flag("stored", p.appendReply());
                r.set("count", std::to_string(p.info.reply_count));
                r.flag("open", p.reply_store_open);
                testing::unlimitFileSize();
                return 0;
            });
        ASSERT_TRUE(out.exited) << out.fact("exception");
        EXPECT_EQ(out.fact("limited"), "yes");
        EXPECT_EQ(out.fact("stored"), "no");
        EXPECT_EQ(out.fact("count"), "1");
        EXPECT_EQ(out.fact("open"), "yes");
        // Whatever part of the record was written has been cut off again. The next round relies on
        // this too, as it starts from the same file.
        EXPECT_EQ(readFile(upl()), before);
    }
}

TEST_F(ReplyStoreTest, FullDiskWhileDeletingOrWritingTheIndexChangesNothing) {
    // With version 2, closing the store would write the index, so both the deletion and the close
    // have to cope with the full disk.
    b.header.version = 2;
    writeStore({record("Ann", "One", "00001.MSG"), record("Bob", "Two", "00002.MSG")});
    writeFile(replies / "00001.MSG", "text\r\n");
    const std::string before = readFile(upl());
    const testing::ChildOutcome out = testing::runInChild([&](platform::HeadlessConsole&, testing::ChildReport& r) {
        MailPacket& p = open();
        // No room for any new byte.
        r.flag("limited", testing::limitFileSize(0));
        r.flag("deleted", p.deleteReply(1));
        r.set("count", std::to_string(p.info.reply_count));
        // Closing has no result to check. The store must end up closed even though its index could
        // not be written.
        p.closeReplies();
        r.flag("closed", !p.reply_store_open);
        testing::unlimitFileSize();
        return 0;
    });
    ASSERT_TRUE(out.exited) << out.fact("exception");
    EXPECT_EQ(out.fact("limited"), "yes");
    EXPECT_EQ(out.fact("deleted"), "no");
    EXPECT_EQ(out.fact("count"), "2");
    EXPECT_EQ(out.fact("closed"), "yes");
    EXPECT_EQ(readFile(upl()), before);
    // The reply is still in the store, so its text must be there too. This holds only if the text
    // file is removed after the shortened store is in place.
    EXPECT_TRUE(fs::exists(replies / "00001.MSG"));
    EXPECT_FALSE(fs::exists(upi()));
    // Neither failed write may leave its scratch file behind, nor an index that is only partly
    // written.
    EXPECT_FALSE(fs::exists(replies / "TESTBBS.UP$"));
    EXPECT_FALSE(fs::exists(replies / "TESTBBS.UI$"));
}

}  // namespace
}  // namespace quillon::msgbase
