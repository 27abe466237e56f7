// The Blue Wave family through the packet object: opening, areas, index,
// headers, windows, texts, bulletins, information-only mode and copying
// the area file.

#include "msgbase/bluewave_packet.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstring>
#include <filesystem>
#include <map>

#include "msgbase/open_packet.h"
#include "platform/fixed_text.h"
#include "support/bluewave_builder.h"
#include "support/test_paths.h"

namespace quillon::msgbase {
namespace {

namespace fs = std::filesystem;
using testing::BlueWaveBuilder;
using testing::BwMessage;
using testing::MessageBaseState;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// Reply-only mode's opening: only the area file is used.
int openInformationOnly(const std::string& base_path) {
    // The closing true selects this mode; full openings in this suite pass false there. The fourth
    // value is the one that saveAreaFile puts at byte 75 of its copy, and it has no part in
    // reading areas here.
    return openPacket(OpenRequest{base_path, FAMILY_BLUEWAVE, "", 0, true});
}

// gtest builds a new fixture for each TEST_F, so the builder starts without areas and the
// directory is new. The message base state is shared behind free functions such as openedPacket(),
// so tests that open a packet per table row call MessageBaseState::reset() themselves and use a
// local directory and builder.
class BlueWaveTest : public ::testing::Test {
protected:
    MessageBaseState state;
    TempDir dir;
    BlueWaveBuilder b{"TESTBBS"};

    // Writes what the builder holds at this moment, so areas, messages and header changes must be
    // in place before the call; later changes to the builder do not reach the open packet. The
    // checks are EXPECT and not ASSERT because gtest's ASSERT macros return without a value and
    // cannot stand in a function that returns a reference.
    MailPacket& open() {
        std::string base = b.write(dir.path());
        int rc = openPacket(base, FAMILY_BLUEWAVE);
        EXPECT_EQ(rc, OPEN_OK);
        EXPECT_NE(openedPacket(), nullptr);
        return *openedPacket();
    }
    // Gives access to the window and read counters that the tests ask of BlueWavePacket. The cast
    // is unchecked, so it is valid just while a Blue Wave packet is open.
    BlueWavePacket& bw() { return static_cast<BlueWavePacket&>(*openedPacket()); }
    std::string base() const { return (dir.path() / "TESTBBS").string() + "."; }
    // Area with `count` messages whose subjects are "S<n>".
    void numberedArea(const std::string& number, int count) {
        // Subjects and senders carry the message's number, counted from 1 as loadMessage counts,
        // so a record read from the wrong place shows up as the wrong number in the failed
        // comparison.
        auto& a = b.area(number, "AREA" + number, "Area " + number);
        for (int i = 1; i <= count; ++i)
            a.message("From" + std::to_string(i), "All", "S" + std::to_string(i), "Text " + std::to_string(i));
    }
};

TEST_F(BlueWaveTest, ReadsUserBoardAndPermissions) {
    // Three netmail bits are set and the other four stay clear, so the checks below catch both a
    // lost bit and one that is mapped to the wrong permission.
    b.header.netmail_flags = NF_CRASH | NF_HOLD | NF_FILE_REQUEST;
    // This flag is a prohibition while the info field is a permission, so the set bit must come
    // out as file_requests_allowed 0. The settings whose prohibiting bits stay clear come out as
    // 1.
    b.header.control_flags = CF_NO_FILE_REQUESTS;
    b.header.can_forward = 1;
    b.header.max_file_requests = 7;
    b.header.new_file_list_type = 2;
    b.area("1", "LOCAL", "Local");
    MailPacket& p = open();
    EXPECT_EQ(p.info.user_name, "John Doe");
    EXPECT_EQ(p.info.alias, "Johnny");
    EXPECT_EQ(p.info.sysop_name, "Sam Sysop");
    EXPECT_EQ(p.info.bbs_name, "Test Board");
    EXPECT_TRUE(p.info.netmail.crash);
    EXPECT_TRUE(p.info.netmail.hold);
    EXPECT_TRUE(p.info.netmail.file_request);
    EXPECT_FALSE(p.info.netmail.direct);
    EXPECT_FALSE(p.info.netmail.immediate);
    EXPECT_FALSE(p.info.netmail.kill_sent);
    EXPECT_FALSE(p.info.netmail.file_attach);
    EXPECT_EQ(p.info.offline_config_allowed, 1);
    EXPECT_EQ(p.info.file_requests_allowed, 0);
    EXPECT_EQ(p.info.offline_area_changes, 1);
    EXPECT_EQ(p.info.can_forward, 1);
    EXPECT_EQ(p.info.max_file_requests, 7);
    EXPECT_EQ(p.info.colour_new_files, 1);
    EXPECT_EQ(p.info.mixed_case, 1);
    EXPECT_EQ(p.info.area_count, 1);
    // Opening selects no area: the value is -1 until selectArea succeeds, which keeps it apart
    // from area numbers, which start at 1.
    EXPECT_EQ(p.currentArea(), -1);
    EXPECT_EQ(theOpenPacket().identifier(), "TESTBBS");
}

TEST_F(BlueWaveTest, NamesAreCutToTheirFields) {
    // Both names are longer than what info keeps: 42 characters are cut to 35 and 64 to 40. The
    // excess is dropped without failing the opening.
    b.user_name = std::string(42, 'u');
    b.bbs_name = std::string(64, 'b');
    b.area("1", "A", "A");
    MailPacket& p = open();
    EXPECT_EQ(p.info.user_name, std::string(35, 'u'));
    EXPECT_EQ(p.info.bbs_name, std::string(40, 'b'));
}

TEST_F(BlueWaveTest, HeaderAndRecordLengthsBelowAndAboveTheMinimum) {
    struct Case {
        uint16_t header_length;
        uint16_t record_length;
        uint16_t used_header;
        uint16_t used_record;
    };
    // Lengths under the minimum of 1230 and 80 are raised to it, larger ones are used as declared.
    // With 2000 and 333, area 40 starts at 2000 + 39 * 333 = 14987; a reader that assumed the
    // minimum lengths would find filler or another area's bytes there.
    const Case cases[] = {
        {0, 0, 1230, 80},     {1229, 79, 1230, 80},  {1230, 80, 1230, 80},
        {1300, 80, 1300, 80}, {1230, 100, 1230, 100}, {2000, 333, 2000, 333},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.header_length << "/" << c.record_length);
        // The fixture is built once for the whole test, so what the previous row opened has to be
        // cleared here before the next packet is opened.
        MessageBaseState::reset();
        TempDir d;
        BlueWaveBuilder pb("TESTBBS");
        pb.header.header_length = c.header_length;
        pb.header.area_record_length = c.record_length;
        for (int i = 1; i <= 40; ++i) pb.area(std::to_string(i), "TAG" + std::to_string(i), "Title " + std::to_string(i));
        ASSERT_EQ(openPacket(pb.write(d.path()), FAMILY_BLUEWAVE), OPEN_OK);
        MailPacket& p = *openedPacket();
        EXPECT_EQ(p.headerLength(), c.used_header);
        EXPECT_EQ(p.areaRecordLength(), c.used_record);
        EXPECT_EQ(p.info.area_count, 40);
        // The order steps forward and then returns to area 1, so a reader that holds part of the
        // area records at a time must also be able to go back to earlier ones.
        for (int a : {1, 2, 32, 33, 40, 1}) EXPECT_EQ(p.areaTitle(a), "Title " + std::to_string(a));
        EXPECT_EQ(p.areaTag(37), "TAG37");
    }
}

TEST_F(BlueWaveTest, NameAndSubjectLimits) {
    struct Case {
        uint8_t name_in, subject_in, name_out, subject_out;
    };
    // Zero and values above the maximum both give the maximum, 35 for names and 71 for subjects,
    // and the two limits are settled separately: 0 and 50 give 35 and 50. The maximum is one less
    // than the 36 and 72 byte fields of a header record, which leaves room for the closing NUL.
    const Case cases[] = {{0, 0, 35, 71}, {200, 200, 35, 71}, {36, 72, 35, 71},
                          {20, 50, 20, 50}, {35, 71, 35, 71}, {0, 50, 35, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.name_in) << "/" << int(c.subject_in));
        MessageBaseState::reset();
        TempDir d;
        BlueWaveBuilder pb;
        pb.header.from_to_length = c.name_in;
        pb.header.subject_length = c.subject_in;
        pb.area("1", "A", "A");
        ASSERT_EQ(openPacket(pb.write(d.path()), FAMILY_BLUEWAVE), OPEN_OK);
        EXPECT_EQ(openedPacket()->info.name_limit, c.name_out);
        EXPECT_EQ(openedPacket()->info.subject_limit, c.subject_out);
    }
}

TEST_F(BlueWaveTest, PacketIdentifierForms) {
    struct Case {
        const char* name;
        std::vector<uint8_t> field;
        std::string expected;  // the identifier before opening is "OLDID"
    };
    // A small first byte is a length: 3 followed by ABCXY gives ABC. 'M' has the value 77, too
    // large to be a length in this field, so the field is read as text up to a NUL or its end. A
    // separator, a dot-dot or a control byte rejects the identifier as a whole, and the one known
    // before stays; it is not shortened to its acceptable part.
    const Case cases[] = {
        {"length 3", {3, 'A', 'B', 'C', 'X', 'Y'}, "ABC"},
        {"length 8", {8, 'E', 'I', 'G', 'H', 'T', 'C', 'H', 'R'}, "EIGHTCHR"},
        {"length 0 keeps", {0, 'A', 'B'}, "OLDID"},
        {"plain text", {'M', 'Y', 'B', 'B', 'S', 0}, "MYBBS"},
        {"plain text filling the field", {'N', 'I', 'N', 'E', 'C', 'H', 'A', 'R', 'S'}, "NINECHARS"},
        {"length with NUL inside", {5, 'A', 'B', 0, 'C', 'D'}, "AB"},
        {"path separator refused", {4, '.', '.', '/', 'x'}, "OLDID"},
        {"backslash refused", {3, 'a', '\\', 'b'}, "OLDID"},
        {"dot-dot refused", {2, '.', '.'}, "OLDID"},
        {"control byte refused", {2, 'a', 7}, "OLDID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBaseState::reset();
        TempDir d;
        BlueWaveBuilder pb;
        pb.raw_packet_id = c.field;
        pb.area("1", "A", "A");
        std::string base = pb.write(d.path());
        // The request brings an identifier of its own, so a refused or zero-length field can be
        // told from one that was read: the refused one leaves OLDID standing.
        ASSERT_EQ(openPacket(OpenRequest{base, FAMILY_BLUEWAVE, "OLDID", 0, false}), OPEN_OK);
        EXPECT_EQ(theOpenPacket().identifier(), c.expected);
    }
}

TEST_F(BlueWaveTest, FileNamesInAnyCase) {
    // On a file system that tells case apart, these files are found just if the lookup ignores
    // case. The test goes on to load a message so that the index and header files are used as well
    // as the area file.
    b.lower_case_names = true;
    b.area("1", "A", "Lower").message("a", "b", "s", "t");
    MailPacket& p = open();
    EXPECT_EQ(p.areaTitle(1), "Lower");
    ASSERT_TRUE(p.selectArea(p.areaRecord(1)));
    ASSERT_TRUE(p.loadMessage(1));
    EXPECT_EQ(fieldText(currentHeader().from), "a");
}

TEST_F(BlueWaveTest, AreaAccessorsAndLookups) {
    // Areas 1 and 3 have tags that differ in case alone and share one title. That separates an
    // exact tag match from a loose one, and shows that a title held by two areas gives the lower
    // area. A failed lookup returns 0, which cannot be an area because areas count from 1.
    b.area("1", "LOCAL", "Local chat", AF_SCANNED | AF_POST);
    b.area("101", "NET", "Netmail", AF_NETMAIL | AF_NETWORKED | AF_POST);
    b.area("7", "local", "Local chat", 0);
    MailPacket& p = open();
    EXPECT_TRUE(p.areaIsScanned(1));
    EXPECT_FALSE(p.areaIsScanned(2));
    EXPECT_EQ(fieldText(p.areaRecord(2).area_number), "101");
    EXPECT_EQ(p.findAreaByTag("NET"), 2);
    EXPECT_EQ(p.findAreaByTag("local"), 3);   // exact, case-sensitive
    EXPECT_EQ(p.findAreaByTag("Local"), 0);
    EXPECT_EQ(p.findAreaByTitle("Local chat"), 1);  // the first match
    EXPECT_EQ(p.findAreaByTitle("local chat"), 0);
    // Outside the file: an empty record, never a read outside the window.
    EXPECT_EQ(p.areaTitle(0), "");
    EXPECT_EQ(p.areaTitle(4), "");
    EXPECT_FALSE(p.areaIsScanned(99));
}

TEST_F(BlueWaveTest, AreaAttributes) {
    struct Case {
        uint16_t flags;
        uint8_t network;
        uint16_t expected;
    };
    // Posting is inverted: the file says that posting is allowed, the attribute says that it is
    // not, so a missing AF_POST yields AA_NO_POSTING. Network type 1 adds AA_INTERNET and type 2
    // adds nothing; the scanned flag and the bit 0x8000 have no attribute. The last row combines
    // the rest: every flag in 0x01FF but AF_POST, with network type 1, gives the nine attributes
    // that fill 0x01FF.
    const Case cases[] = {
        {AF_POST, 0, 0},
        {0, 0, AA_NO_POSTING},
        {AF_POST | AF_ALIAS, 0, AA_ALIAS},
        {AF_POST | AF_ANY_NAME, 0, AA_ANY_NAME},
        {AF_POST | AF_NETWORKED, 0, AA_NETWORKED},
        {AF_POST | AF_NETMAIL, 0, AA_NETMAIL},
        {AF_POST | AF_NO_PRIVATE, 0, AA_NO_PRIVATE},
        {AF_POST | AF_NO_PUBLIC, 0, AA_NO_PUBLIC},
        {AF_POST | AF_NO_TAGLINES, 0, AA_NO_TAGLINES},
        {AF_POST | AF_SCANNED | 0x8000, 0, 0},
        {AF_POST, 1, AA_INTERNET},
        {AF_POST, 2, 0},
        {0x01FF & ~AF_POST, 1, 0x01FF},
    };
    // The rows become areas of a single packet, row i being area i + 1. They can share the area
    // number "1" because attributes come from the area record and need no index lookup.
    for (const Case& c : cases) b.area("1", "A", "A", c.flags).network_type = c.network;
    MailPacket& p = open();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p.areaAttributes(int(i) + 1), cases[i].expected);
    }
}

TEST_F(BlueWaveTest, AreaWithoutIndexRecord) {
    numberedArea("1", 3);
    // An area without an index record is a valid one with no messages: its counts are 0 and the
    // opening still succeeds.
    b.area("2", "EMPTY", "No messages").indexed = false;
    numberedArea("3", 2);
    MailPacket& p = open();
    EXPECT_EQ(p.messageCount(p.areaRecord(1)), 3);
    EXPECT_EQ(p.messageCount(p.areaRecord(2)), 0);
    EXPECT_EQ(p.personalCount(p.areaRecord(2)), 0);
    EXPECT_EQ(p.unreadCount(p.areaRecord(2)), 0);
    ASSERT_TRUE(p.selectArea(p.areaRecord(3)));
    // A failed selectArea must leave the earlier selection usable. Area 3 stays current after area
    // 2 is refused, and its messages can still be loaded without selecting it again.
    int current = p.currentArea();
    EXPECT_FALSE(p.selectArea(p.areaRecord(2)));
    EXPECT_EQ(p.currentArea(), current);
    ASSERT_TRUE(p.loadMessage(2));
    EXPECT_EQ(fieldText(currentHeader().subject), "S2");
}

TEST_F(BlueWaveTest, CountsAndFirstMessageIndex) {
    // Messages to the user's name and to the alias both count as personal. The alias in the packet
    // is "Johnny" and this test addresses "JOHNNY", so the comparison has to ignore case.
    b.area("1", "A", "A").message("x", "John Doe", "s", "t").message("x", "All", "s", "t");
    b.area("2", "B", "B").message("x", "JOHNNY", "s", "t");
    MailPacket& p = open();
    EXPECT_EQ(p.messageCount(p.areaRecord(1)), 2);
    EXPECT_EQ(p.personalCount(p.areaRecord(1)), 1);
    EXPECT_EQ(p.messageCount(p.areaRecord(2)), 1);
    EXPECT_EQ(p.personalCount(p.areaRecord(2)), 1);
    ASSERT_TRUE(p.selectArea(p.areaRecord(2)));
    // firstMessageIndex counts records of the whole header file from 0, whereas loadMessage counts
    // from 1 within the area. Area 1 holds records 0 and 1, so area 2 begins at 2.
    EXPECT_EQ(p.firstMessageIndex(), 2u);  // header start 372 / 186
    EXPECT_EQ(p.currentArea(), 2);
}

TEST_F(BlueWaveTest, IndexWindowAcrossItsEdge) {
    // 200 indexed areas: records beyond the first 128 come from a refill.
    for (int i = 1; i <= 200; ++i) {
        auto& a = b.area(std::to_string(i), "T" + std::to_string(i), "A");
        // The number of messages changes from one area to the next, so a lookup that is off by one
        // record gives a wrong count: area 129 has 129 % 3 + 1 = 1 message, area 130 has 2 and
        // area 200 has 3.
        for (int m = 0; m < i % 3 + 1; ++m) a.message("f", "t", "S" + std::to_string(i), "x");
    }
    MailPacket& p = open();
    // 128 and 129 lie on the two sides of the first refill, 200 is the last record, and 64, 65 and
    // 1 require going back to records that a later refill has replaced.
    for (int a : {1, 128, 129, 130, 200, 64, 65, 1}) {
        SCOPED_TRACE(a);
        EXPECT_EQ(p.messageCount(p.areaRecord(a)), a % 3 + 1);
        ASSERT_TRUE(p.selectArea(p.areaRecord(a)));
        ASSERT_TRUE(p.loadMessage(1));
        EXPECT_EQ(fieldText(currentHeader().subject), "S" + std::to_string(a));
    }
}

TEST_F(BlueWaveTest, IndexRecordsInAnyOrder) {
    // The index file needs no relation to the area order.
    numberedArea("5", 2);
    numberedArea("9", 4);
    std::string base_path = b.write(dir.path());
    std::string mix = readFile(dir / "TESTBBS.MIX");
    ASSERT_EQ(mix.size(), 28u);
    // Each index record is 14 bytes, so the two halves swap places and "9" now comes first
    // although its area is the second one. The packet is opened after this change, since the
    // opening is what reads the index.
    writeFile(dir / "TESTBBS.MIX", mix.substr(14) + mix.substr(0, 14));
    ASSERT_EQ(openPacket(base_path, FAMILY_BLUEWAVE), OPEN_OK);
    MailPacket& p = *openedPacket();
    // indexOfArea gives the record's place in the index file, counted from 1, and 0 when no record
    // carries the number. It is not the area's own place: area 2 has number "9" and its record is
    // the first.
    EXPECT_EQ(p.indexOfArea("9"), 1);
    EXPECT_EQ(p.indexOfArea("5"), 2);
    EXPECT_EQ(p.indexOfArea("6"), 0);
    EXPECT_EQ(p.messageCount(p.areaRecord(2)), 4);
    ASSERT_TRUE(p.selectArea(p.areaRecord(2)));
    ASSERT_TRUE(p.loadMessage(4));
    EXPECT_EQ(fieldText(currentHeader().subject), "S4");
}

// Which index record an area number finds: the first that carries it, and
// only among as many records as there are areas.
TEST_F(BlueWaveTest, AnAreaNumberFindsTheFirstOfItsIndexRecords) {
    numberedArea("5", 2);
    numberedArea("9", 4);
    numberedArea("1", 1);
    std::string base_path = b.write(dir.path());
    std::string mix = readFile(dir / "TESTBBS.MIX");
    ASSERT_EQ(mix.size(), 42u);
    // Copied from the record of area "5" and given another number, so it is a well-formed record;
    // what keeps it from being found is its place after the third one, as the packet has three
    // areas.
    std::string late = mix.substr(0, 14);  // a fourth record
    late[0] = '7';
    // A number that fills its six bytes, with no NUL after it.
    std::string full = mix.substr(28, 14);
    // The replacement has the same length as the number field, so the rest of the record keeps its
    // place. A comparison that relies on a NUL would run on into the message total that follows.
    full.replace(0, 6, "123456");
    // Records: "9", "5", "123456" (3 areas), then "7" beyond the areas.
    writeFile(dir / "TESTBBS.MIX", mix.substr(14, 14) + mix.substr(0, 14) + full + late);
    ASSERT_EQ(openPacket(base_path, FAMILY_BLUEWAVE), OPEN_OK);
    MailPacket& p = *openedPacket();
    EXPECT_EQ(p.indexOfArea("9"), 1);
    EXPECT_EQ(p.indexOfArea("5"), 2);
    EXPECT_EQ(p.indexOfArea("123456"), 3);
    // A number one character longer and one a character shorter both start like the stored
    // "123456". Neither may match, so the comparison has to cover the full length of both sides.
    EXPECT_EQ(p.indexOfArea("1234567"), 0);
    EXPECT_EQ(p.indexOfArea("12345"), 0);
    EXPECT_EQ(p.indexOfArea("7"), 0);  // record 4 of 3 areas
    EXPECT_EQ(p.indexOfArea(""), 0);
    // The index file is rewritten below, and the packet is closed first so that the second opening
    // starts from the new file and not from what the first one has read.
    closePacket();

    // "5" twice: the first one counts.
    std::string twice = mix.substr(14, 14) + mix.substr(0, 14) + mix.substr(0, 14);
    // The third record starts at 28 and its number takes the first six bytes, so this is the low
    // byte of its message total. The two "5" records now disagree, 2 against 9, and the count
    // shows which of them was used.
    twice[28 + 6] = 9;  // the second "5" claims 9 messages
    writeFile(dir / "TESTBBS.MIX", twice);
    ASSERT_EQ(openPacket(base_path, FAMILY_BLUEWAVE), OPEN_OK);
    EXPECT_EQ(openedPacket()->indexOfArea("5"), 2);
    EXPECT_EQ(openedPacket()->messageCount(openedPacket()->areaRecord(1)), 2);
}

TEST_F(BlueWaveTest, HeaderWindowAcrossItsEdges) {
    // Three records stand before the area under test, so message n is not record n of the header
    // file. Code that mixes up the two countings then loads a subject that is off by three.
    numberedArea("1", 3);
    numberedArea("2", 100);
    MailPacket& p = open();
    ASSERT_TRUE(p.selectArea(p.areaRecord(2)));
    struct Step {
        int n;
        int first, last;
    };
    // A message outside the window refills it from 32 before that message, but not before 1, for
    // 64 records or up to the end of the area. Loading 65 gives 65 - 32 = 33 to 96, so 66 needs no
    // refill. Loading 100 starts at 68 and stops at 100, the last message. Loading 1 would start
    // below 1 and is held at 1 to 64.
    const Step steps[] = {{1, 1, 64}, {64, 1, 64}, {65, 33, 96}, {66, 33, 96},
                          {100, 68, 100}, {1, 1, 64}, {97, 65, 100}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.n);
        ASSERT_TRUE(p.loadMessage(s.n));
        EXPECT_EQ(fieldText(currentHeader().subject), "S" + std::to_string(s.n));
        EXPECT_EQ(fieldText(currentHeader().from), "From" + std::to_string(s.n));
        EXPECT_EQ(bw().headerWindowFirst(), s.first);
        EXPECT_EQ(bw().headerWindowLast(), s.last);
    }
    // Messages run from 1 to the area's count, so both neighbours of that range are refused, even
    // though 0 would point at a record that exists in the file, the last one of area 1.
    EXPECT_FALSE(p.loadMessage(101));
    EXPECT_FALSE(p.loadMessage(0));
}

TEST_F(BlueWaveTest, SelectingTheCurrentAreaKeepsTheHeaderWindow) {
    numberedArea("1", 100);
    numberedArea("2", 1);
    MailPacket& p = open();
    ASSERT_TRUE(p.selectArea(p.areaRecord(1)));
    // Message 80 puts the window at 48 to 100. That differs from the first window, 1 to 64, so the
    // checks can tell a window that was kept from one that was thrown away and read anew from the
    // start.
    ASSERT_TRUE(p.loadMessage(80));
    int first = bw().headerWindowFirst(), last = bw().headerWindowLast();
    ASSERT_TRUE(p.selectArea(p.areaRecord(1)));
    EXPECT_EQ(bw().headerWindowFirst(), first);
    EXPECT_EQ(bw().headerWindowLast(), last);
    ASSERT_TRUE(p.selectArea(p.areaRecord(2)));
    EXPECT_EQ(bw().headerWindowLast(), 0);  // emptied by the area change
}

TEST_F(BlueWaveTest, LoadMessageFillsTheHeader) {
    BwMessage m;
    m.from = "Ann Author";
    m.to = "Bob Reader";
    m.subject = "Plans";
    m.date = "05 Mar 24  09:15";
    m.text = "Body";
    m.number = 4711;
    m.reply_to = 12;
    m.reply_at = 65535;
    // The second bit is there to be ignored. The other message has 0x0100 alone and must come out
    // as not private, which shows that is_private tests one bit and not whether the flags are
    // zero.
    m.flags = MF_PRIVATE | 0x0100;
    m.orig_zone = 2;
    m.orig_net = 221;
    m.orig_node = 6;
    b.area("1", "A", "A").add(m).message("c", "d", "e", "f", 0x0100);
    MailPacket& p = open();
    ASSERT_TRUE(p.selectArea(p.areaRecord(1)));
    ASSERT_TRUE(p.loadMessage(1));
    // The reference stays bound while message 2 is loaded, and the later checks through it see the
    // new values: the current header is one object that each load refills. Code that needs a
    // header after another load has to copy it.
    const MessageHeader& h = currentHeader();
    // The unary plus makes a plain value of the field. gtest's macros take their arguments by
    // reference, and this way they bind to a temporary and not to the member inside the record.
    EXPECT_EQ(+h.number, 4711u);
    EXPECT_EQ(fieldText(h.from), "Ann Author");
    EXPECT_EQ(fieldText(h.to), "Bob Reader");
    EXPECT_EQ(fieldText(h.subject), "Plans");
    EXPECT_EQ(fieldText(h.date), "05 Mar 24  09:15");
    EXPECT_EQ(+h.reply_to, 12u);
    EXPECT_EQ(+h.reply_at, 65535u);
    EXPECT_EQ(+h.text_offset, 0u);
    // "Body" has four characters and the text is stored with a blank in front, hence 5. The second
    // message, "f", follows directly at offset 5 and has length 2.
    EXPECT_EQ(+h.text_length, 5u);
    EXPECT_EQ(p.textOffset(), 0u);
    EXPECT_EQ(p.textLength(), 5u);
    EXPECT_EQ(+h.is_private, 1);
    EXPECT_EQ(+h.orig_zone, 2);
    EXPECT_EQ(+h.orig_net, 221);
    EXPECT_EQ(+h.orig_node, 6);
    ASSERT_TRUE(p.loadMessage(2));
    EXPECT_EQ(+h.is_private, 0);
    EXPECT_EQ(+h.text_offset, 5u);
    EXPECT_EQ(+h.text_length, 2u);
}

TEST_F(BlueWaveTest, FieldsFilledToTheirLastByteStayInTheirField) {
    numberedArea("1", 1);
    // The builder writes proper fields, so the packet is written first and the overfilled ones are
    // patched into the header file. The opening comes after that.
    std::string base_path = b.write(dir.path());
    std::string fti = readFile(dir / "TESTBBS.FTI");
    std::memset(fti.data(), 'F', 36);        // from, no NUL
    std::memset(fti.data() + 72, 'S', 72);   // subject, no NUL
    std::memset(fti.data() + 144, 'D', 20);  // date, no NUL
    writeFile(dir / "TESTBBS.FTI", fti);
    ASSERT_EQ(openPacket(base_path, FAMILY_BLUEWAVE), OPEN_OK);
    MailPacket& p = *openedPacket();
    ASSERT_TRUE(p.selectArea(p.areaRecord(1)));
    ASSERT_TRUE(p.loadMessage(1));
    // The current header gives back one character less than the field's size, 35 of 36, 71 of 72
    // and 19 of 20, so a full field still ends inside itself. The recipient between sender and
    // subject must remain as it was.
    EXPECT_EQ(fieldText(currentHeader().from), std::string(35, 'F'));
    EXPECT_EQ(fieldText(currentHeader().subject), std::string(71, 'S'));
    EXPECT_EQ(fieldText(currentHeader().date), std::string(19, 'D'));
    EXPECT_EQ(fieldText(currentHeader().to), "All");
    // The single field accessor takes the text from the record's full 36 bytes and returns a
    // string, so it loses no character. The result is one longer than the sender in the loaded
    // header.
    EXPECT_EQ(p.messageFrom(1), std::string(36, 'F'));
}

TEST(ReRemoval, Cases) {
    struct Case {
        const char* in;
        const char* out;
    };
    // The match needs a capital R, an e in either case and a colon. One blank after the colon goes
    // too, so "Re:  two" keeps its second blank. The removal is done once, which leaves "Re: Hi"
    // of a doubled prefix, and it applies just at the start of the field.
    const Case cases[] = {
        {"Re: Hello", "Hello"}, {"RE:Hello", "Hello"}, {"re: Hello", "re: Hello"},
        {"Re: Re: Hi", "Re: Hi"}, {"RE: ", ""},       {"Re:", ""},
        {"Re", "Re"},           {"Rx: Hello", "Rx: Hello"}, {"rE: x", "rE: x"},
        {"Re:  two", " two"},   {"", ""},             {" Re: x", " Re: x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        char field[72] = {};
        std::strcpy(field, c.in);
        stripLeadingRe(field, sizeof field);
        EXPECT_STREQ(field, c.out);
        // The rest of the field is cleared.
        for (size_t i = std::strlen(c.out); i < sizeof field; ++i) ASSERT_EQ(field[i], 0);
    }
    // The function has to go by the size passed in, as there is no NUL to stop at. Moving A and B
    // to the front frees the three bytes behind them, so the result is terminated although the
    // input was not.
    char full[5] = {'R', 'E', ':', 'A', 'B'};  // no NUL inside the field
    stripLeadingRe(full, sizeof full);
    EXPECT_EQ(fieldText(full, sizeof full), "AB");
}

TEST_F(BlueWaveTest, ReRemovalFollowsThePreference) {
    b.area("1", "A", "A").message("a", "b", "Re: Hello", "t").message("a", "b", "RE:Again", "t");
    MailPacket& p = open();
    ASSERT_TRUE(p.selectArea(p.areaRecord(1)));
    ASSERT_TRUE(p.loadMessage(1));
    EXPECT_EQ(fieldText(currentHeader().subject), "Re: Hello");
    EXPECT_EQ(p.messageSubject(2), "RE:Again");
    // The preference is looked up when a header is read, not when the packet is opened. It takes
    // effect on the open packet, and reloading message 1 gives the shortened subject although the
    // file is unchanged.
    MessageBaseState::setStripRe(true);
    ASSERT_TRUE(p.loadMessage(1));
    EXPECT_EQ(fieldText(currentHeader().subject), "Hello");
    EXPECT_EQ(p.messageSubject(2), "Again");
    EXPECT_EQ(p.messageSubject(1), "Hello");
}

TEST_F(BlueWaveTest, SingleFieldAccessorsReadOneRecord) {
    numberedArea("1", 70);
    MailPacket& p = open();
    ASSERT_TRUE(p.selectArea(p.areaRecord(1)));
    // Reading a single field outside the window loads just that record, and the window shrinks to
    // it: 66 to 66 here, 70 to 70 after the last subject. The record read also becomes the source
    // of the current header's number. For a message past the end the accessors return an empty
    // text or 0.
    EXPECT_EQ(p.messageNumber(66), 66u);
    EXPECT_EQ(+currentHeader().number, 66u);
    EXPECT_EQ(bw().headerWindowFirst(), 66);
    EXPECT_EQ(bw().headerWindowLast(), 66);
    EXPECT_EQ(p.messageFrom(3), "From3");
    EXPECT_EQ(p.messageTo(4), "All");
    EXPECT_EQ(p.messageSubject(70), "S70");
    EXPECT_EQ(bw().headerWindowFirst(), 70);
    EXPECT_EQ(bw().headerWindowLast(), 70);
    EXPECT_EQ(p.messageFrom(71), "");
    EXPECT_EQ(p.messageNumber(71), 0u);
    // A full load afterwards still finds the right record.
    ASSERT_TRUE(p.loadMessage(69));
    EXPECT_EQ(fieldText(currentHeader().subject), "S69");
}

TEST_F(BlueWaveTest, HeaderListMode) {
    numberedArea("1", 3);
    MailPacket& p = open();
    ASSERT_TRUE(p.selectArea(p.areaRecord(1)));
    // The list has two entries while the area has three messages, so message 3 exists in the file
    // but not in the list. Its numbers 900 and 901 cannot come from the file, whose messages are
    // numbered from 1.
    MessageHeader list[2] = {};
    setFieldText(list[0].from, "List From");
    setFieldText(list[0].subject, "Re: Listed");
    list[0].number = 900;
    list[0].text_offset = 7;
    list[0].text_length = 3;
    setFieldText(list[1].from, "Second");
    list[1].number = 901;
    // From here on message n means entry n - 1 of this list, and its offset and length decide
    // which text is served. The selected area stays the same, so clearing the list brings back the
    // area's own messages.
    theOpenPacket().setHeaderList(list, 2);
    MessageBaseState::setStripRe(true);
    ASSERT_TRUE(p.loadMessage(1));
    EXPECT_EQ(fieldText(currentHeader().from), "List From");
    EXPECT_EQ(fieldText(currentHeader().subject), "Re: Listed");  // copied as held
    EXPECT_EQ(p.textOffset(), 7u);
    EXPECT_EQ(p.textLength(), 3u);
    EXPECT_EQ(p.messageNumber(2), 901u);
    EXPECT_EQ(p.messageFrom(2), "Second");
    EXPECT_EQ(p.messageSubject(1), "Re: Listed");
    EXPECT_EQ(p.messageTo(1), "All");  // from the header file
    // A failed load must also reset the text length. Otherwise the 3 bytes of the entry loaded
    // before would still count as the text of the current message.
    EXPECT_FALSE(p.loadMessage(3));    // beyond the list
    EXPECT_EQ(p.textLength(), 0u);
    theOpenPacket().clearHeaderList();
    ASSERT_TRUE(p.loadMessage(3));
    EXPECT_EQ(fieldText(currentHeader().from), "From3");
}

TEST_F(BlueWaveTest, TextBufferServesRunsAndRefills) {
    std::string big;
    // Four characters are added per pass, which makes 6000, and the first of the four runs through
    // the alphabet so that a run joined at the wrong place does not compare equal.
    for (int i = 0; i < 1500; ++i) big += char('a' + i % 26) + std::string("bcd");
    b.area("1", "A", "A").message("a", "b", "c", big).message("a", "b", "c", "tail");
    MailPacket& p = open();
    ASSERT_TRUE(p.selectArea(p.areaRecord(1)));
    ASSERT_TRUE(p.loadMessage(1));
    ASSERT_EQ(p.textLength(), big.size() + 1);
    std::string seen;
    uint32_t off = p.textOffset();
    while (seen.size() < p.textLength()) {
        std::string_view run = p.textAt(off);
        ASSERT_FALSE(run.empty());
        EXPECT_LE(run.size(), TEXT_BUFFER_SIZE);
        // A run starts at the requested offset and ends where the buffer does, which may be before
        // the end of the message or after it, in the next one. The caller therefore cuts it to
        // what is left of the message and asks again at the new offset.
        size_t take = std::min<size_t>(run.size(), p.textLength() - seen.size());
        seen.append(run.substr(0, take));
        off += static_cast<uint32_t>(take);
    }
    EXPECT_EQ(seen, " " + big);
    // Offset 10 is character 9 of the message because of the blank at offset 0. The loop has
    // already moved past this place, so the call also checks going back in the file.
    EXPECT_EQ(p.textAt(10).substr(0, 3), std::string(big.substr(9, 3)));
    EXPECT_TRUE(p.textAt(static_cast<uint32_t>(p.textFileSize())).empty());
    char direct[5] = {};
    // The first message takes offsets 0 to 6000 and the blank of the second is at 6001, so 6002 is
    // where "tail" begins. Four bytes are left in the file, and the return value says how many
    // were read when more are asked for.
    EXPECT_EQ(p.readTextFile(static_cast<uint32_t>(big.size() + 2), direct, 10), 4u);
    EXPECT_EQ(std::string(direct, 4), "tail");
}

TEST_F(BlueWaveTest, ExtractTextCopiesTheCurrentMessage) {
    // The text is long, starts with an escape character and has a different last character, so a
    // copy that stops early or treats the first byte as text to be dropped does not compare equal.
    std::string text(10000, 'x');
    text[0] = '\x1b';
    text[9999] = 'E';
    b.area("1", "A", "A").message("a", "b", "c", "first").message("a", "b", "c", text);
    MailPacket& p = open();
    ASSERT_TRUE(p.selectArea(p.areaRecord(1)));
    ASSERT_TRUE(p.loadMessage(2));
    TempDir out;
    writeFile(out / "TMP_ANSI.", "old contents that are longer than the new ones ... ");
    // The text that is copied is that of the message loaded last, and the file gets a fixed name
    // in the given directory, replacing one that is there. An empty path reports failure, as for
    // the missing directory below.
    std::string path = p.extractText(out.path().string());
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(fs::path(path).filename(), "TMP_ANSI.");
    EXPECT_EQ(readFile(path), " " + text);
    EXPECT_EQ(p.extractText((out / "missing" / "dir").string()), "");
}

// Files the message base makes beside the packet's files never go through
// a link left there: a dangling one is not followed to create its target,
// one to a file does not get written.
TEST_F(BlueWaveTest, FilesMadeBesideThePacketDoNotFollowLinks) {
    b.area("1", "A", "A").message("a", "b", "c", "text");
    TempDir elsewhere;
    writeFile(elsewhere / "kept", "kept");
    // The first target does not exist, so following the link would create it; the second does, so
    // following the link would overwrite it. Both are looked at after the loop.
    for (const fs::path& target : {elsewhere / "made", elsewhere / "kept"}) {
        SCOPED_TRACE(target.filename().string());
        // On the second pass the packet from the first is still open, and it is closed before its
        // files are written again.
        closePacket();
        const std::string path = b.write(dir.path());
        fs::remove(dir / "TESTBBS.XTI");
        fs::create_symlink(target, dir / "TESTBBS.XTI");
        // The status file is made during opening, so a link under its name fails the opening as a
        // whole, with an error code of its own and no packet left open. Removing the link is
        // enough to make the next opening work.
        EXPECT_EQ(openPacket(path, FAMILY_BLUEWAVE), OPEN_STATUS_CREATE);
        EXPECT_EQ(openedPacket(), nullptr);
        fs::remove(dir / "TESTBBS.XTI");

        MailPacket& p = open();
        ASSERT_TRUE(p.selectArea(p.areaRecord(1)));
        ASSERT_TRUE(p.loadMessage(1));
        // This link is placed after the opening, since extractText and saveAreaFile create their
        // files later, on request. They report the refusal as an empty path and as false.
        fs::create_symlink(target, dir / "TMP_ANSI.");
        EXPECT_EQ(p.extractText(dir.path().string()), "");
        fs::create_symlink(target, dir / "COPY.INF");
        EXPECT_FALSE(p.saveAreaFile((dir / "COPY.INF").string()));
        fs::remove(dir / "TMP_ANSI.");
        fs::remove(dir / "COPY.INF");
    }
    EXPECT_FALSE(fs::exists(elsewhere / "made"));
    EXPECT_EQ(readFile(elsewhere / "kept"), "kept");
}

// Opening and a pass over every area (what the packet opening, the area
// list and closing do) read the index and header files a number of times
// that grows with the packet, not with its square: the index file is read
// once to find the areas, the status file is made in one pass over the
// headers. The index lists the areas in reverse order and a third of the
// areas have none, the cases a scan from the start of the index for each
// area made quadratic.
TEST_F(BlueWaveTest, OpeningAndAPassOverTheAreasReadInProportionToThePacket) {
    // Every third area is left out of the index and even-numbered areas have two messages, so 2000
    // areas are indexed, 1000 with one message and 1000 with two: 3000 messages in all.
    constexpr int kAreas = 3000;
    int messages = 0;
    for (int a = 1; a <= kAreas; ++a) {
        auto& area = b.area(std::to_string(a), "T" + std::to_string(a), "Area " + std::to_string(a));
        if (a % 3 == 0) {
            area.indexed = false;
            continue;
        }
        area.message("x", a % 7 == 0 ? "John Doe" : "All", "s", "t");
        if (a % 2 == 0) area.message("x", "y", "s", "t");
        messages += a % 2 == 0 ? 2 : 1;
    }
    const std::string path = b.write(dir.path());
    std::string mix = readFile(dir / "TESTBBS.MIX");
    std::string reversed;
    // Copies whole records from the back to the front. Comparing before subtracting matters
    // because the offset is unsigned: it ends at 0 and does not wrap around.
    for (size_t at = mix.size(); at >= INDEX_RECORD_SIZE; at -= INDEX_RECORD_SIZE)
        reversed += mix.substr(at - INDEX_RECORD_SIZE, INDEX_RECORD_SIZE);
    writeFile(dir / "TESTBBS.MIX", reversed);

    ASSERT_EQ(openPacket(path, FAMILY_BLUEWAVE), OPEN_OK);
    MailPacket& p = *openedPacket();
    // With 3000 messages and 3000 areas the limits are 3000 / 512 + 2 = 7 reads of the header file
    // and 3 * (46 + 2) = 144 of the index file. One index read per area would already be far above
    // that. The status file has two bytes for each message.
    EXPECT_LE(bw().headerFileReads(), uint64_t(messages / 512 + 2));
    EXPECT_LE(p.indexFileReads(), uint64_t(3 * (kAreas / 64 + 2)));
    EXPECT_EQ(fs::file_size(dir / "TESTBBS.XTI"), uint64_t(messages) * 2);

    int total = 0, personal = 0, unread = 0;
    for (int a = 1; a <= kAreas; ++a) {
        const AreaRef area = p.areaRecord(a);
        total += p.messageCount(area);
        personal += p.personalCount(area);
        unread += p.unreadCount(area);
        // Picks the indexed areas whose first message is addressed to the user. The status made at
        // opening must have the personal mark and no other, in the right area in spite of the
        // reversed index.
        if (a % 7 == 0 && a % 3 != 0) {
            ASSERT_TRUE(p.selectArea(area));
            EXPECT_EQ(p.readStatus(1), ST_PERSONAL) << a;
        }
    }
    EXPECT_EQ(total, messages);
    EXPECT_EQ(unread, messages);
    EXPECT_GT(personal, 0);
    // Twice the earlier limit, 288 reads, for the opening and the pass together. Three counts per
    // area would break it if each of them searched the index file again.
    EXPECT_LE(p.indexFileReads(), uint64_t(6 * (kAreas / 64 + 2)));
}

TEST_F(BlueWaveTest, SaveAreaFileCopiesHeaderAndAreas) {
    // A header longer than 1230 leaves 70 bytes between the fixed part and the first area. A copy
    // that wrote just 1230 bytes and then the areas would still declare 1300, and its areas would
    // be read 70 bytes too far on.
    b.header.header_length = 1300;
    for (int i = 1; i <= 3; ++i) b.area(std::to_string(i), "T", "A");
    ASSERT_EQ(openPacket(OpenRequest{b.write(dir.path()), FAMILY_BLUEWAVE, "", 2, false}), OPEN_OK);
    MailPacket& p = *openedPacket();
    TempDir out;
    ASSERT_TRUE(p.saveAreaFile((out / "HOST.INF").string()));
    std::string inf = readFile(dir / "TESTBBS.INF");
    std::string copy = readFile(out / "HOST.INF");
    // The header region up to the declared header length is carried too,
    // so that the areas stay where the copied header length says.
    ASSERT_EQ(copy.size(), 1300u + 3 * 80);
    // Byte 75 takes the 2 given as the fourth value of the request. It is the one byte that may
    // differ from the source, so the comparisons around it cover 0 to 74 and 76 to the end.
    EXPECT_EQ(static_cast<uint8_t>(copy[75]), 2);
    EXPECT_EQ(copy.substr(0, 75), inf.substr(0, 75));
    EXPECT_EQ(copy.substr(76, 1230 - 76), inf.substr(76, 1230 - 76));
    EXPECT_EQ(copy.substr(1230), inf.substr(1230));
    EXPECT_FALSE(p.saveAreaFile((out / "no" / "such" / "dir.INF").string()));
}

TEST_F(BlueWaveTest, SavedAreaFileReadsBackTheSameAreas) {
    struct Case {
        uint16_t header_length;
        uint16_t record_length;
    };
    // The rows include lengths of zero, which the reader replaces by the minimum, and records with
    // extra bytes. For 1500 and 120 area 3 starts at 1740, and the copy has to be laid out so that
    // its own header leads to the same place.
    const Case cases[] = {{0, 0}, {1230, 80}, {1300, 80}, {1500, 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.header_length << "/" << c.record_length);
        MessageBaseState::reset();
        TempDir d;
        TempDir out;
        BlueWaveBuilder pb("TESTBBS");
        pb.header.header_length = c.header_length;
        pb.header.area_record_length = c.record_length;
        for (int i = 1; i <= 3; ++i) pb.area(std::to_string(i), "TAG" + std::to_string(i), "Title " + std::to_string(i));
        ASSERT_EQ(openPacket(pb.write(d.path()), FAMILY_BLUEWAVE), OPEN_OK);
        ASSERT_TRUE(openedPacket()->saveAreaFile((out / "HOST.INF").string()));
        closePacket();
        // Reply-only mode reads the copy as an area file of its own.
        ASSERT_EQ(openInformationOnly((out / "HOST.").string()), OPEN_OK);
        MailPacket& copy = *openedPacket();
        EXPECT_EQ(copy.info.area_count, 3);
        for (int a = 1; a <= 3; ++a) {
            EXPECT_EQ(copy.areaTag(a), "TAG" + std::to_string(a));
            EXPECT_EQ(copy.areaTitle(a), "Title " + std::to_string(a));
        }
        closePacket();
    }
}

TEST_F(BlueWaveTest, BulletinList) {
    b.area("1", "A", "A");
    // This first write is done for the path it returns. The bulletin names are put into the header
    // afterwards, so the packet is written a second time before it is opened.
    std::string base_path = b.write(dir.path());
    // The lengths include the closing NUL, 11 characters and one more here. The name differs in
    // case from the file on disk, and the list is expected to show the name on disk.
    std::memcpy(b.header.reader_files[0], "WELCOME.ANS", 12);
    std::memcpy(b.header.reader_files[1], "MISSING.ANS", 12);
    // The file exists one directory up, so a missing entry in the result means that the name was
    // refused for leading out of the packet's directory and not because nothing was found.
    std::memcpy(b.header.reader_files[2], "../OUT.TXT", 11);
    std::memcpy(b.header.reader_files[3], "news.txt", 9);
    b.write(dir.path());
    writeFile(dir / "welcome.ans", "w");
    writeFile(dir / "news.txt", "n");
    writeFile(dir / "BLT0.1", "b");
    writeFile(dir / "blt1.ans", "b");
    writeFile(dir / "README.TXT", "r");
    writeFile(dir / "other.doc", "o");
    writeFile(dir.path().parent_path() / "OUT.TXT", "outside");
    // Its name starts like a bulletin's, but a directory is not a bulletin and must not be listed.
    fs::create_directory(dir / "BLTDIR.X");
    struct utimbuf t{};
    t.actime = t.modtime = 1700000000;  // 14 Nov 2023 22:13:20 UTC
    utime((dir / "welcome.ans").c_str(), &t);
    ASSERT_EQ(openPacket(base_path, FAMILY_BLUEWAVE), OPEN_OK);
    std::vector<std::string> names;
    for (const Bulletin& bl : openedPacket()->bulletins()) names.push_back(bl.name);
    // Files named in the header come first, in header order, followed by those starting with BLT
    // and then those ending in .TXT, case ignored. A file found in two ways is listed twice, as
    // news.txt is. The missing file and other.doc do not appear.
    const std::vector<std::string> expected = {"welcome.ans", "news.txt", "BLT0.1", "blt1.ans",
                                               "news.txt",    "README.TXT"};
    EXPECT_EQ(names, expected);
    // Compared with the formatter's own result and not with a fixed text, because the text depends
    // on the local time zone.
    EXPECT_EQ(openedPacket()->bulletins()[0].date, bulletinDateText(1700000000));
    // This file lies outside the temporary directory, so the test removes it itself.
    fs::remove(dir.path().parent_path() / "OUT.TXT");
}

TEST(BulletinDate, Format) {
    theOpenPacket().settings().months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm tm{};
    tm.tm_year = 2024 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 5;
    tm.tm_hour = 9;
    tm.tm_min = 7;
    // -1 lets mktime decide whether daylight saving time applies. Going from local time to seconds
    // and back gives 09:07 in whatever zone the test runs. The month counts from 0, so 2 is the
    // third name of the list.
    tm.tm_isdst = -1;
    std::string text = bulletinDateText(static_cast<int64_t>(std::mktime(&tm)));
    EXPECT_EQ(text, "05 Mar 24  09:07");
    EXPECT_EQ(text.size(), 16u);
    theOpenPacket().settings().months = {"Tam", "Hel", "Maa", "Huh", "Tou", "Kes", "Hei", "Elo", "Syy", "Lok", "Mar", "Jou"};
    EXPECT_EQ(bulletinDateText(static_cast<int64_t>(std::mktime(&tm))), "05 Maa 24  09:07");
    // The settings are shared by the whole test process, so the English names are put back for
    // tests that run later.
    theOpenPacket().settings().months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
}

TEST_F(BlueWaveTest, BulletinListStopsAt255) {
    b.area("1", "A", "A");
    std::string base_path = b.write(dir.path());
    // Together 300 files qualify. The 200 BLT files come first and fill places 0 to 199, which
    // leaves 55 places for .TXT files before the limit of 255.
    for (int i = 0; i < 200; ++i) writeFile(dir / ("BLT" + std::to_string(i) + ".ANS"), "x");
    for (int i = 0; i < 100; ++i) writeFile(dir / ("N" + std::to_string(i) + ".TXT"), "x");
    ASSERT_EQ(openPacket(base_path, FAMILY_BLUEWAVE), OPEN_OK);
    const auto& list = openedPacket()->bulletins();
    ASSERT_EQ(list.size(), 255u);
    EXPECT_EQ(list.front().name.substr(0, 3), "BLT");
    EXPECT_EQ(list[199].name.substr(0, 3), "BLT");
    EXPECT_EQ(list[200].name.substr(0, 1), "N");
}

TEST_F(BlueWaveTest, InformationOnlyOpeningNeedsOnlyTheAreaFile) {
    b.area("1", "LOCAL", "Local", AF_POST | AF_SCANNED);
    b.area("2", "NET", "Net", AF_NETMAIL);
    std::string base_path = b.write(dir.path());
    // Leaves the area file alone of the four, so an opening that still touches one of the others
    // fails. The bulletin written next would be listed by a full opening and must be absent from
    // the result here.
    for (const char* ext : {"FTI", "DAT", "MIX"}) fs::remove(dir / (std::string("TESTBBS.") + ext));
    writeFile(dir / "BLT1.TXT", "b");
    ASSERT_EQ(openInformationOnly(base_path), OPEN_OK);
    MailPacket& p = *openedPacket();
    EXPECT_EQ(p.info.area_count, 2);
    EXPECT_EQ(p.areaTitle(2), "Net");
    EXPECT_EQ(p.areaTag(1), "LOCAL");
    EXPECT_TRUE(p.areaIsScanned(1));
    EXPECT_EQ(p.findAreaByTag("NET"), 2);
    EXPECT_EQ(p.findAreaByTitle("Local"), 1);
    EXPECT_EQ(p.areaAttributes(2), AA_NETMAIL | AA_NO_POSTING);
    EXPECT_TRUE(p.bulletins().empty());
    EXPECT_FALSE(fs::exists(dir / "TESTBBS.XTI"));
    // The message operations are not for this mode, but they stay harmless.
    EXPECT_EQ(p.messageCount(p.areaRecord(1)), 0);
    EXPECT_FALSE(p.selectArea(p.areaRecord(1)));
    EXPECT_FALSE(p.loadMessage(1));
    EXPECT_EQ(p.readStatus(1), 0);
    closePacket();
    EXPECT_EQ(openedPacket(), nullptr);
    EXPECT_FALSE(fs::exists(dir / "TESTBBS.XTI"));
}

TEST_F(BlueWaveTest, MissingFilesFailTheOpening) {
    // One file is missing per pass and the other three are intact, so each must be required by
    // itself. The status file may not be left behind by an opening that fails.
    for (const char* ext : {"INF", "FTI", "DAT", "MIX"}) {
        SCOPED_TRACE(ext);
        MessageBaseState::reset();
        TempDir d;
        BlueWaveBuilder pb;
        pb.area("1", "A", "A").message("a", "b", "c", "d");
        std::string base_path = pb.write(d.path());
        fs::remove(d / (std::string("TESTBBS.") + ext));
        EXPECT_EQ(openPacket(base_path, FAMILY_BLUEWAVE), OPEN_FILE_ERROR);
        EXPECT_EQ(openedPacket(), nullptr);
        EXPECT_FALSE(fs::exists(d / "TESTBBS.XTI"));
    }
}

TEST_F(BlueWaveTest, AreaFileShorterThanItsHeaderFailsTheOpening) {
    b.area("1", "A", "A");
    std::string base_path = b.write(dir.path());
    // 1229 is one byte short of the fixed header of 1230. The limit holds for information-only
    // opening too, since both start with the area file.
    for (size_t size : {0, 1, 100, 1229}) {
        SCOPED_TRACE(size);
        writeFile(dir / "TESTBBS.INF", std::string(size, '\x05'));
        EXPECT_EQ(openPacket(base_path, FAMILY_BLUEWAVE), OPEN_FILE_ERROR);
        EXPECT_EQ(openedPacket(), nullptr);
        EXPECT_EQ(openInformationOnly(base_path), OPEN_FILE_ERROR);
    }
}

// Packets from strangers: every inconsistent file gives fewer records or an
// empty message, never a crash or a read outside a file.
TEST_F(BlueWaveTest, InconsistentFiles) {
    // The defaults describe the undamaged packet, so a row states just what its damage changes and
    // {} means no effect. A text length of 6 is "Text1" with its leading blank.
    struct Result {
        int open = OPEN_OK;
        int areas = 2;
        int count1 = 3;       // messageCount of area 1
        bool load1 = true;    // loadMessage(1) in area 1
        uint32_t length1 = 6; // its text length
    };
    // setup changes the builder before the packet is written, damage changes the files afterwards;
    // either may be null. They are plain function pointers, so their lambdas cannot capture, and
    // the helper below is static for that reason.
    struct Case {
        const char* name;
        void (*setup)(BlueWaveBuilder&);
        void (*damage)(const fs::path& dir);
        Result expected;
    };
    static auto rewrite = [](const fs::path& p, auto change) {
        std::string s = readFile(p);
        change(s);
        writeFile(p, s);
    };
    // The sound packet has 5 header records and a text file of 3 * 6 + 2 * 10 = 38 bytes. Counts
    // are cut to the records that exist: a total of 65535 gives 5, and a start at record 4 leaves
    // 1, whose text is 10 long. Lengths are cut to the bytes after the offset, hence 38, and an
    // offset past the end gives 0. Incomplete records do not count: 79 of 80 bytes make no area,
    // 13 of 14 no index record.
    const Case cases[] = {
        {"intact", nullptr, nullptr, {}},
        {"header length 65535", [](BlueWaveBuilder& pb) { pb.header.header_length = 65535; },
         [](const fs::path& d) { fs::resize_file(d / "TESTBBS.INF", 3000); },
         {OPEN_OK, 0, 0, false, 0}},
        {"area record length 65535", [](BlueWaveBuilder& pb) { pb.header.area_record_length = 65535; },
         [](const fs::path& d) { fs::resize_file(d / "TESTBBS.INF", 1230 + 65535 + 40); },
         {OPEN_OK, 1, 3, true, 6}},
        {"partial last area record", nullptr,
         [](const fs::path& d) { fs::resize_file(d / "TESTBBS.INF", 1230 + 80 + 79); },
         {OPEN_OK, 1, 3, true, 6}},
        {"zero areas", nullptr, [](const fs::path& d) { fs::resize_file(d / "TESTBBS.INF", 1230); },
         {OPEN_OK, 0, 0, false, 0}},
        {"index record past the header file",
         [](BlueWaveBuilder& pb) { pb.areas[0].header_start = 186 * 1000; }, nullptr,
         {OPEN_OK, 2, 0, false, 0}},
        {"index start inside the last records",
         [](BlueWaveBuilder& pb) { pb.areas[0].header_start = 186 * 4; }, nullptr,
         {OPEN_OK, 2, 1, true, 10}},
        {"total of 65535", [](BlueWaveBuilder& pb) { pb.areas[0].total_messages = 65535; }, nullptr,
         {OPEN_OK, 2, 5, true, 6}},
        {"empty index file", nullptr, [](const fs::path& d) { writeFile(d / "TESTBBS.MIX", ""); },
         {OPEN_OK, 2, 0, false, 0}},
        {"partial index record", nullptr,
         [](const fs::path& d) { fs::resize_file(d / "TESTBBS.MIX", 13); },
         {OPEN_OK, 2, 0, false, 0}},
        {"empty header file", nullptr, [](const fs::path& d) { writeFile(d / "TESTBBS.FTI", ""); },
         {OPEN_OK, 2, 0, false, 0}},
        {"partial header record", nullptr,
         [](const fs::path& d) { fs::resize_file(d / "TESTBBS.FTI", 186 * 2 + 100); },
         {OPEN_OK, 2, 2, true, 6}},
        {"text offset past the text file",
         [](BlueWaveBuilder& pb) { pb.areas[0].messages[0].text_offset = 1000000; }, nullptr,
         {OPEN_OK, 2, 3, true, 0}},
        {"text length past the text file",
         [](BlueWaveBuilder& pb) { pb.areas[0].messages[0].text_length = 5000; }, nullptr,
         {OPEN_OK, 2, 3, true, 38}},
        {"text length of 4 GB",
         [](BlueWaveBuilder& pb) { pb.areas[0].messages[0].text_length = 0xFFFFFFFFu; }, nullptr,
         {OPEN_OK, 2, 3, true, 38}},
        {"offset and length wrapping around",
         [](BlueWaveBuilder& pb) {
             // In 32 bits the sum of these two is 0x10, which looks like a place inside the 38
             // bytes. A check on the sum has to be made in a wider type or on the offset first.
             pb.areas[0].messages[0].text_offset = 0xFFFFFFF0u;
             pb.areas[0].messages[0].text_length = 0x20;
         },
         nullptr, {OPEN_OK, 2, 3, true, 0}},
        {"empty text file", nullptr, [](const fs::path& d) { writeFile(d / "TESTBBS.DAT", ""); },
         {OPEN_OK, 2, 3, true, 0}},
        {"empty status file", nullptr, [](const fs::path& d) { writeFile(d / "TESTBBS.XTI", ""); },
         {}},
        {"garbage area numbers", nullptr,
         [](const fs::path& d) {
             rewrite(d / "TESTBBS.MIX", [](std::string& s) { std::memset(s.data(), 0xFF, 6); });
         },
         {OPEN_OK, 2, 0, false, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBaseState::reset();
        TempDir d;
        BlueWaveBuilder pb;
        auto& a1 = pb.area("1", "ONE", "One");
        for (int i = 1; i <= 3; ++i) a1.message("f", "t", "S" + std::to_string(i), "Text" + std::to_string(i));
        auto& a2 = pb.area("2", "TWO", "Two");
        a2.message("f", "t", "S4", "Text four");
        a2.message("f", "t", "S5", "Text five");
        if (c.setup) c.setup(pb);
        std::string base_path = pb.write(d.path());
        if (c.damage) c.damage(d.path());
        int rc = openPacket(base_path, FAMILY_BLUEWAVE);
        ASSERT_EQ(rc, c.expected.open);
        if (rc != OPEN_OK) continue;
        MailPacket& p = *openedPacket();
        EXPECT_EQ(p.info.area_count, c.expected.areas);
        EXPECT_EQ(p.messageCount(p.areaRecord(1)), c.expected.count1);
        // An area left without messages cannot be selected, so rows with a count of 0 take the
        // other branch and must have load1 false.
        if (p.selectArea(p.areaRecord(1))) {
            EXPECT_EQ(p.loadMessage(1), c.expected.load1);
            EXPECT_EQ(p.textLength(), c.expected.length1);
        } else {
            EXPECT_FALSE(c.expected.load1);
        }
        // The sum is made in 64 bits, so the check itself cannot wrap around. A length of 0 passes
        // with whatever offset, since nothing is read then.
        auto textInsideFile = [&p] {
            return p.textLength() == 0 || int64_t(p.textOffset()) + p.textLength() <= p.textFileSize();
        };
        EXPECT_TRUE(textInsideFile());
        // Walk everything the packet claims; nothing may go wrong.
        for (int a = 1; a <= p.info.area_count; ++a) {
            p.unreadCount(p.areaRecord(a));
            if (!p.selectArea(p.areaRecord(a))) continue;
            // Goes two messages past the count so that the refusals are exercised too. Results are
            // ignored here, because what matters is that the text stays within the file after each
            // call.
            for (int n = 1; n <= p.messageCount(p.areaRecord(a)) + 2; ++n) {
                p.loadMessage(n);
                EXPECT_TRUE(textInsideFile());
                p.readStatus(n);
                p.messageSubject(n);
            }
        }
        TempDir out;
        p.extractText(out.path().string());
        closePacket();
    }
}

// Random damage to a sound packet (fixed seeds): whatever the bytes say,
// areas stay within the area file, counts within the header file and texts
// within the text file.
TEST_F(BlueWaveTest, RandomlyDamagedPackets) {
    auto& a1 = b.area("1", "ONE", "One");
    // The first message has an empty text and later ones grow by 7 bytes, so damaged offsets and
    // lengths meet texts of many sizes. Every third message is personal, beginning with the first.
    for (int i = 0; i < 40; ++i) a1.message("f", i % 3 ? "All" : "John Doe", "Re: S", std::string(i * 7, 'x'));
    b.area("2", "TWO", "Two").indexed = false;
    auto& a3 = b.area("3", "THREE", "Three");
    for (int i = 0; i < 5; ++i) a3.message("f", "t", "s", "text\r");
    std::string base_path = b.write(dir.path());
    std::map<std::string, std::string> sound;
    for (const char* e : {"INF", "MIX", "FTI", "DAT"}) sound[e] = readFile(dir / (std::string("TESTBBS.") + e));
    // Two bytes for each of the 40 + 5 messages. It is treated like the packet's own files, so an
    // existing status file with wrong bytes or a wrong size is covered too.
    sound["XTI"] = std::string(90, '\0');
    uint32_t seed = 12345;
    // A small generator of its own keeps the sequence the same on every platform. The low 8 bits
    // are dropped because they repeat quickly in this kind of generator, and n = 0 returns 0
    // without dividing by it.
    auto rnd = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return n ? (seed >> 8) % n : 0;
    };
    int opened = 0, loaded_messages = 0;
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE(round);
        MessageBaseState::reset();
        MessageBaseState::setStripRe(round % 2 == 0);
        // The map goes through its keys in sorted order, so the same random numbers fall on the
        // same files in every run and a failing round can be repeated. Each round starts from the
        // sound bytes, and damage does not add up.
        for (auto& [ext, bytes] : sound) {
            std::string damaged = bytes;
            int changes = int(rnd(6));
            for (int c = 0; c < changes && !damaged.empty(); ++c) {
                size_t at = rnd(uint32_t(damaged.size()));
                // Favour the length fields of the area file header.
                if (ext == "INF" && rnd(3) == 0) at = 976 + rnd(4);
                damaged[at] = char(rnd(4) == 0 ? 0xFF : rnd(256));
            }
            // In one case out of eight the file is shortened to some length from 0 to its full
            // size. This comes after the byte changes, which pick places in the uncut contents,
            // such as 976 to 979 in the area file.
            if (rnd(8) == 0) damaged.resize(rnd(uint32_t(damaged.size() + 1)));
            writeFile(dir / ("TESTBBS." + ext), damaged);
        }
        int rc = openPacket(base_path, FAMILY_BLUEWAVE);
        ASSERT_TRUE(rc == OPEN_OK || rc == OPEN_FILE_ERROR) << rc;
        if (rc != OPEN_OK) continue;
        ++opened;
        MailPacket& p = *openedPacket();
        int64_t inf_size = int64_t(fs::file_size(dir / "TESTBBS.INF"));
        // The area count must follow from the size of the file and not from the damaged lengths
        // alone: the header and the claimed records together may not exceed it.
        ASSERT_TRUE(p.info.area_count == 0 ||
                    int64_t(p.headerLength()) + int64_t(p.info.area_count) * p.areaRecordLength() <= inf_size);
        uint32_t records = bw().headerFileRecords();
        for (int a = 1; a <= p.info.area_count; ++a) {
            int count = p.messageCount(p.areaRecord(a));
            p.personalCount(p.areaRecord(a));
            p.unreadCount(p.areaRecord(a));
            if (!p.selectArea(p.areaRecord(a))) continue;
            // This holds for damaged index records too: the area's last message has to be a
            // complete record of the header file, which is why each counted message must load
            // below.
            ASSERT_TRUE(count == 0 || int64_t(p.firstMessageIndex()) + count <= int64_t(records));
            for (int n = 1; n <= count + 1; ++n) {
                bool loaded = p.loadMessage(n);
                if (n <= count) {
                    EXPECT_TRUE(loaded);
                }
                loaded_messages += loaded;
                EXPECT_TRUE(p.textLength() == 0 ||
                            int64_t(p.textOffset()) + p.textLength() <= p.textFileSize());
                p.messageSubject(n);
                p.messageFrom(n);
                // Adds the read mark and keeps the other bits. It also runs for the message after
                // the last one, where the write has no message to belong to and must do no harm.
                p.writeStatus(n, p.readStatus(n) | ST_READ);
            }
        }
        p.findAreaByTag("NONE");
        TempDir out;
        p.extractText(out.path().string());
        p.saveAreaFile((out / "COPY.INF").string());
        closePacket();
    }
    // The damage must leave enough packets open to have tested anything.
    EXPECT_GT(opened, 60);
    EXPECT_GT(loaded_messages, 1000);
}

}  // namespace
}  // namespace quillon::msgbase
