// The Hippo import: command files from the fixture builder through the
// family's open, for the area list from each of its sources, personal mail,
// bulletins and new files, kept-unpacked storage, and bad input.

#include "packets/hippo/hippo_packet.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/config_record.h"
#include "msgbase/area_changes.h"
#include "msgbase/bluewave_records.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "msgbase/status_file.h"
#include "packets/unpacked_index.h"
#include "platform/console.h"
#include "platform/fixed_text.h"
#include "reader/text_renderer.h"
#include "support/archive_fakes.h"
#include "support/hippo_builder.h"
#include "support/screen_fixture.h"
#include "support/test_paths.h"

namespace quillon::packets {
namespace {

namespace fs = std::filesystem;
using testing::HippoBuilder;
using testing::HippoInfo;
using testing::HippoInfoArea;
using testing::HippoMessage;
using testing::readFile;
using testing::writeFile;

// Stands in for the import's screen. Progress calls go into one list in the order they come, so a
// test can compare the whole course of an import at once; the two error boxes are kept apart from
// it.
class RecordingHippoUi : public HippoImportUi {
public:
    void begin() override { events.push_back("begin"); }
    void areaInformation() override { events.push_back("info"); }
    void messages(unsigned long count) override { events.push_back("messages " + std::to_string(count)); }
    void areas(unsigned long count) override { events.push_back("areas " + std::to_string(count)); }
    void end() override { events.push_back("end"); }
    void areaNotFound(const std::string& line) override { not_found.push_back(line); }
    void tooManyOpenPackets() override { ++too_many; }
    std::vector<std::string> events;
    std::vector<std::string> not_found;
    int too_many = 0;
};

// The factory takes no arguments, so the settings reach a new packet through this variable. A test
// changes it before it opens the packet.
HippoSettings g_settings;
std::unique_ptr<msgbase::MailPacket> makeTestHippoPacket() { return std::make_unique<HippoPacket>(g_settings); }

// The text carries the message number, as in "Text 7" for number 7, so a dump shows whether a
// header was joined to the text of another message.
HippoMessage msg(const std::string& area, uint32_t number, const std::string& subject = "Hello") {
    HippoMessage m;
    m.area = area;
    m.number = number;
    m.subject = subject;
    m.lines = {"Text " + std::to_string(number)};
    return m;
}

class HippoPacketTest : public testing::ScreenTest {
protected:
    // The settings are made afresh for each test because g_settings, the open packet, the
    // configuration and the renderer are shared by the whole program. The directories lie in the
    // fixture's own temporary directory, so files do not pass from one test to the next.
    void SetUp() override {
        testing::ScreenTest::SetUp();
        fs::create_directories(work());
        fs::create_directories(data());
        fs::create_directories(unpacked());
        g_settings = HippoSettings{};
        g_settings.data_dir = data().string() + "/";
        g_settings.unpacked_dir = unpacked().string() + "/";
        g_settings.your_name = "John Doe";
        g_settings.alias = "Johnny";
        g_settings.ui = &ui;
        msgbase::theOpenPacket().setFactory(msgbase::FAMILY_HIPPO, makeTestHippoPacket);
        msgbase::theOpenPacket().setSettings(msgbase::PacketSettings{});
        // Margins, reformat mode and render options are fixed here because dump() compares the
        // formatted lines word for word.
        frame::config().left_margin = 1;
        frame::config().right_margin = 0;
        reader::setReformatMode(0);
        reader::renderOptions() = reader::RenderOptions{};
        reader::installTextRenderer();
    }
    void TearDown() override {
        // The packet is ended first, while ui and the temporary directory still exist: the
        // settings it was made from point to both. After that the factory and the formatter are
        // taken out.
        msgbase::theOpenPacket().end();
        msgbase::theOpenPacket().setFactory(msgbase::FAMILY_HIPPO, nullptr);
        msgbase::theOpenPacket().setTextFormatter(nullptr);
    }

    fs::path work() const { return tmp_ / "WORK"; }
    fs::path data() const { return tmp_ / "DATA"; }
    fs::path unpacked() const { return tmp_ / "PACKETS"; }

    // Ends the open packet before the command file is written again. The directories are not
    // emptied between two opens, and that is how an area list kept by a first packet can serve a
    // second one.
    int open(const HippoBuilder& b, uint8_t archiver = 1) {
        msgbase::theOpenPacket().end();
        b.write(work());
        return openOnly(b.identifier(), archiver);
    }
    // Opens whatever lies in the Work directory, without writing a command file. Tests use it for
    // hand-written command files, missing ones, and packets reopened from their stored files.
    int openOnly(const std::string& identifier = "HIPPO", uint8_t archiver = 1) {
        msgbase::theOpenPacket().end();
        msgbase::OpenRequest request;
        // The path ends in the dot, and the extension is added to it: "HIPPO." becomes HIPPO.INF
        // or HIPPO.IDX.
        request.base_path = work().string() + "/" + identifier + ".";
        request.family = msgbase::FAMILY_HIPPO;
        request.identifier = identifier;
        request.archiver_type = archiver;
        return msgbase::openPacket(request);
    }
    // Call this after a successful open; it dereferences the opened packet. A packet of another
    // type makes the cast throw.
    HippoPacket& hippo() { return dynamic_cast<HippoPacket&>(*msgbase::openedPacket()); }

    // Every area with its counts, every message with its header and lines.
    std::string dump() {
        msgbase::MailPacket& p = *msgbase::openedPacket();
        std::string out;
        for (int a = 1; a <= p.info.area_count; ++a) {
            // Areas are counted from 1 up to and including area_count, as are the messages and the
            // text lines below.
            const msgbase::AreaRef area = p.areaRecord(a);
            const int total = p.messageCount(area);
            char flags[8];
            std::snprintf(flags, sizeof flags, "%04X", area.area_flags);
            out += "area " + fieldText(area.area_number) + "/" + fieldText(area.area_tag) + " \"" +
                   fieldText(area.area_title) + "\" " + flags + " total " + std::to_string(total) + " personal " +
                   std::to_string(p.personalCount(area)) + "\n";
            // An area without messages still gets its heading line, so a test sees that it is in
            // the list, but it is not selected.
            if (total == 0 || !p.selectArea(area)) continue;
            for (int n = 1; n <= total; ++n) {
                if (!p.loadMessage(n)) {
                    out += " " + std::to_string(n) + ": cannot be loaded\n";
                    continue;
                }
                const msgbase::MessageHeader& h = msgbase::currentHeader();
                // The first figure is the place in the area and the one after "#" the message's
                // own number. "private", "re" and "next" are left out when their fields are zero.
                out += " " + std::to_string(n) + ": #" + std::to_string(h.number) + " " + fieldText(h.from) + " -> " +
                       fieldText(h.to) + " \"" + fieldText(h.subject) + "\" " + fieldText(h.date) +
                       (h.is_private ? " private" : "") + (h.reply_to ? " re " + std::to_string(h.reply_to) : "") +
                       (h.reply_at ? " next " + std::to_string(h.reply_at) : "") + "\n";
                // Has to come before the loop: lines.count and textLine() give the formatted lines
                // of the message loaded last.
                p.formatText();
                for (int i = 1; i <= p.lines.count; ++i) out += "  |" + p.textLine(i) + "\n";
            }
        }
        return out;
    }

    // Reads the index records of the Work directory as the import wrote them, one for each group
    // of messages. The division drops an incomplete record at the end.
    std::vector<msgbase::IndexRecord> mix() {
        const std::string bytes = readFile(work() / "HIPPO.MIX");
        std::vector<msgbase::IndexRecord> out(bytes.size() / sizeof(msgbase::IndexRecord));
        std::memcpy(out.data(), bytes.data(), out.size() * sizeof(msgbase::IndexRecord));
        return out;
    }
    // The area numbers in the order of the groups in the command file, not in the order of the
    // area list.
    std::vector<std::string> mixNumbers() {
        std::vector<std::string> out;
        for (const auto& r : mix()) out.push_back(fieldText(r.area_number));
        return out;
    }
    // The titles of an area file's records.
    static std::vector<std::string> titles(const fs::path& inf) {
        const std::string bytes = readFile(inf);
        std::vector<std::string> out;
        // The records start after a header of 1230 bytes and are 80 bytes long, with the title in
        // the 50 bytes from offset 27. The second title is thus read at 1230 + 80 + 27 = 1337. The
        // loop goes on to the end of the file, so records left over from a longer list would show
        // up.
        for (size_t at = 1230; at + 80 <= bytes.size(); at += 80) out.push_back(fieldText(bytes.data() + at + 27, 50));
        return out;
    }

    testing::TempDir tmp_;
    RecordingHippoUi ui;
};

// With the access "MEMBER, WRITE" and no status, an area gets the flags 0061 seen in the dumps
// below.
HippoInfo infoOf(const std::vector<std::string>& titles) {
    HippoInfo info;
    for (const std::string& t : titles) info.areas.push_back(HippoInfoArea{t, "", "MEMBER, WRITE"});
    return info;
}

// --- the area list ------------------------------------------------------------------

TEST_F(HippoPacketTest, WithoutAreaInformationEveryRunOfMessagesIsAProvisionalArea) {
    HippoBuilder b;
    // The runs are A A, B and A, so there are three groups. A title that comes back after another
    // one gets a new area: A is both area 1 and area 3.
    b.message(msg("A", 1)).message(msg("A", 2)).message(msg("B", 3)).message(msg("A", 4));
    ASSERT_EQ(open(b), msgbase::OPEN_OK);
    EXPECT_FALSE(hippo().areasKnown());
    // A provisional list is kept with the packet in the Work directory; the data directory, where
    // a real list would serve later packets, must stay without one.
    EXPECT_EQ(hippo().areaFilePath(), work().string() + "/HIPPO.INF");
    EXPECT_EQ(hippo().info.offline_area_changes, 0);
    EXPECT_EQ(hippo().info.bbs_name, "<unknown>");
    EXPECT_EQ(dump(),
              "area 1/1 \"A\" 0021 total 2 personal 0\n"
              " 1: #1 Sam Sysop -> All \"Hello\" 12-25-26 09:30\n"
              "  |Text 1\n"
              " 2: #2 Sam Sysop -> All \"Hello\" 12-25-26 09:30\n"
              "  |Text 2\n"
              "area 2/2 \"B\" 0021 total 1 personal 0\n"
              " 1: #3 Sam Sysop -> All \"Hello\" 12-25-26 09:30\n"
              "  |Text 3\n"
              "area 3/3 \"A\" 0021 total 1 personal 0\n"
              " 1: #4 Sam Sysop -> All \"Hello\" 12-25-26 09:30\n"
              "  |Text 4\n");
    EXPECT_FALSE(fs::exists(data() / "HIPPO.INF"));
    // The next group's headers follow the first area's but are not its.
    ASSERT_TRUE(hippo().selectArea(hippo().areaRecord(1)));
    // Area 1 has two messages. The header in third place exists in the file but belongs to group
    // 2, so neither loading nor asking for its number may reach it.
    EXPECT_FALSE(hippo().loadMessage(3));
    EXPECT_EQ(hippo().messageNumber(3), 0u);
    // The header start of each group is the number of messages before it;
    // offset 168 of each header is its group.
    const auto records = mix();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(uint32_t(records[0].header_start), 0u);
    EXPECT_EQ(uint32_t(records[1].header_start), 2u);
    EXPECT_EQ(uint32_t(records[2].header_start), 3u);
    const std::string idx = readFile(work() / "HIPPO.IDX");
    ASSERT_EQ(idx.size(), 4u * 194);
    uint16_t group;
    // The fourth header starts at 3 * 194 = 582, so its group number is at 750. The bytes are
    // copied out because the string gives no alignment for a uint16_t.
    std::memcpy(&group, idx.data() + 3 * 194 + 168, 2);
    EXPECT_EQ(group, 3);
}

TEST_F(HippoPacketTest, AnInfoBlockAfterTheMessagesMapsTheGroupsByTitle) {
    HippoBuilder b;
    // The list comes last, with B as area 1 and A as area 2. The groups A, B, A were already read
    // by then, and their index records must end up with the numbers 2, 1, 2.
    b.message(msg("A", 1)).message(msg("B", 2)).message(msg("A", 3)).info(infoOf({"B", "A"}));
    // The archiver type 2, instead of the usual 1, is what the check on byte 75 of the host
    // information file looks for.
    ASSERT_EQ(open(b, 2), msgbase::OPEN_OK);
    EXPECT_TRUE(hippo().areasKnown());
    EXPECT_EQ(hippo().info.offline_area_changes, 1);
    EXPECT_EQ(mixNumbers(), (std::vector<std::string>{"2", "1", "2"}));
    EXPECT_EQ(titles(data() / "HIPPO.INF"), (std::vector<std::string>{"B", "A"}));
    EXPECT_FALSE(fs::exists(work() / "HIPPO.INF"));
    EXPECT_EQ(hippo().info.area_count, 2);
    // Area 2 leads to the first index record with its number: the third
    // group cannot be reached through any area.
    EXPECT_EQ(dump(),
              "area 1/1 \"B\" 0061 total 1 personal 0\n"
              " 1: #2 Sam Sysop -> All \"Hello\" 12-25-26 09:30\n"
              "  |Text 2\n"
              "area 2/2 \"A\" 0061 total 1 personal 0\n"
              " 1: #1 Sam Sysop -> All \"Hello\" 12-25-26 09:30\n"
              "  |Text 1\n");
    EXPECT_EQ(hippo().info.bbs_name, "Hippo Test BBS");
    EXPECT_EQ(hippo().info.sysop_name, "Sam Sysop");
    EXPECT_EQ(hippo().info.user_name, "John Doe");

    // The host information file's header.
    const std::string inf = readFile(data() / "HIPPO.INF");
    ASSERT_EQ(inf.size(), 1230u + 2 * 80);
    // The bytes go through uint8_t because char may be signed, and 0xFE would then read as a
    // negative number. u16 takes the low byte first.
    auto u8 = [&](size_t at) { return uint8_t(inf[at]); };
    auto u16 = [&](size_t at) { return uint16_t(u8(at) | u8(at + 1) << 8); };
    EXPECT_EQ(u8(0), 0xFE);
    EXPECT_EQ(u8(75), 2);
    EXPECT_EQ(fieldText(inf.data() + 76, 43), "John Doe");
    EXPECT_EQ(fieldText(inf.data() + 119, 43), "Johnny");
    // The four words from 184 hold the address as zone, net, node and point, here 2:221/1 with
    // point 0. infoOf() sets no address, so it is the fixture's default.
    EXPECT_EQ(u16(184), 2);
    EXPECT_EQ(u16(186), 221);
    EXPECT_EQ(u16(188), 1);
    EXPECT_EQ(u16(190), 0);
    EXPECT_EQ(fieldText(inf.data() + 192, 41), "Sam Sysop");
    EXPECT_EQ(fieldText(inf.data() + 235, 65), "Hippo Test BBS");
    // The header states its own layout: its length, then the length of an area record. These agree
    // with the file size checked above, 1230 + 2 * 80 = 1390.
    EXPECT_EQ(u16(976), 1230);
    EXPECT_EQ(u16(978), 80);
    EXPECT_EQ(u16(980), 14);
    EXPECT_EQ(u16(982), 186);
    EXPECT_EQ(u8(984), 1);
    // 35 and 71 are also the lengths to which a long sender name and a long subject are cut in
    // MessageKeysFillTheHeader.
    EXPECT_EQ(u8(985), 35);
    EXPECT_EQ(u8(986), 71);
    EXPECT_EQ(fieldText(inf.data() + 987, 9), "HIPPO");
}

TEST_F(HippoPacketTest, AnInfoBlockFirstGivesTheMessagesTheirAreasAtOnce) {
    HippoBuilder b;
    // Files is the third title and General the first, so the index records get 3 and 1. The dump
    // follows the area list and not the messages, and shows Netmail although it has none.
    b.info(infoOf({"General", "Netmail", "Files"})).message(msg("Files", 1)).message(msg("General", 2));
    ASSERT_EQ(open(b), msgbase::OPEN_OK);
    EXPECT_EQ(mixNumbers(), (std::vector<std::string>{"3", "1"}));
    EXPECT_EQ(dump(),
              "area 1/1 \"General\" 0061 total 1 personal 0\n"
              " 1: #2 Sam Sysop -> All \"Hello\" 12-25-26 09:30\n"
              "  |Text 2\n"
              "area 2/2 \"Netmail\" 0061 total 0 personal 0\n"
              "area 3/3 \"Files\" 0061 total 1 personal 0\n"
              " 1: #1 Sam Sysop -> All \"Hello\" 12-25-26 09:30\n"
              "  |Text 1\n");
}

TEST_F(HippoPacketTest, AKeptAreaListServesTheNextPacketWithoutInfo) {
    HippoBuilder first;
    // A packet with nothing but an Info block is enough to leave the area list in the data
    // directory.
    first.info(infoOf({"General", "Chat"}));
    ASSERT_EQ(open(first), msgbase::OPEN_OK);
    const std::string kept = readFile(data() / "HIPPO.INF");

    HippoBuilder second;
    second.message(msg("Chat", 7)).message(msg("General", 8));
    ASSERT_EQ(open(second), msgbase::OPEN_OK);
    EXPECT_TRUE(hippo().areasKnown());
    EXPECT_EQ(hippo().info.bbs_name, "Hippo Test BBS");
    // Chat and General are the second and first titles of the kept list, so its numbers are used
    // instead of provisional ones, which would have been 1 and 2.
    EXPECT_EQ(mixNumbers(), (std::vector<std::string>{"2", "1"}));
    EXPECT_TRUE(ui.not_found.empty());
    EXPECT_FALSE(fs::exists(work() / "HIPPO.INF"));
    // A packet that merely uses the kept list must leave it unchanged to the last byte.
    EXPECT_EQ(readFile(data() / "HIPPO.INF"), kept);
}

TEST_F(HippoPacketTest, AnAreaTheKeptListLacksShowsTheBoxOnceAndGivesProvisionalAreas) {
    HippoBuilder first;
    first.info(infoOf({"General"}));
    ASSERT_EQ(open(first), msgbase::OPEN_OK);
    const std::string kept = readFile(data() / "HIPPO.INF");

    HippoBuilder second;
    // Two areas are missing from the list, but the box names just Renamed, the first one met: from
    // there on the kept list is given up.
    second.message(msg("General", 1)).message(msg("Renamed", 2)).message(msg("Other", 3)).bulletin({"News"});
    ASSERT_EQ(open(second), msgbase::OPEN_OK);
    EXPECT_EQ(ui.not_found, (std::vector<std::string>{"Area: Renamed"}));
    EXPECT_FALSE(hippo().areasKnown());
    EXPECT_EQ(hippo().info.area_count, 3);
    // General was in the kept list, yet it too is now a provisional area; the two kinds of
    // numbering are not mixed within one packet.
    EXPECT_EQ(mixNumbers(), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(titles(work() / "HIPPO.INF"), (std::vector<std::string>{"General", "Renamed", "Other"}));
    EXPECT_EQ(readFile(data() / "HIPPO.INF"), kept);
    // Read again from the start: every message once, one bulletin.
    EXPECT_EQ(readFile(work() / "HIPPO.IDX").size(), 3u * 194);
    EXPECT_EQ(hippo().bulletins().size(), 1u);
}

TEST_F(HippoPacketTest, AShorterListReplacesTheKeptOneWhole) {
    HippoBuilder first;
    first.info(infoOf({"One", "Two", "Three"}));
    ASSERT_EQ(open(first), msgbase::OPEN_OK);
    HippoBuilder second;
    second.info(infoOf({"Two"})).message(msg("Two", 1));
    ASSERT_EQ(open(second), msgbase::OPEN_OK);
    // titles() reads to the end of the file, so Two and Three from the longer list would show if
    // the file had been overwritten without being cut. Two also moves from number 2 to number 1.
    EXPECT_EQ(titles(data() / "HIPPO.INF"), (std::vector<std::string>{"Two"}));
    EXPECT_EQ(hippo().info.area_count, 1);
    EXPECT_EQ(mixNumbers(), (std::vector<std::string>{"1"}));
}

TEST_F(HippoPacketTest, InfoKeysSetAreaFlagsAndTheFirstAddressOnly) {
    struct Case {
        std::string status, access;
        uint16_t flags;
    };
    // The flags add up: MEMBER gives 0x01, WRITE 0x20 and NET 0x08. Without Mail or Private there
    // is 0x40 as well, so NET alone is 0x48. Mail gives 0x90 in its place: 0x90 + 0x01 + 0x20 =
    // 0xB1. Case and the spaces around a word do not matter.
    const Case cases[] = {
        {"", "", 0x0040},
        {"Mail", "member, write", 0x00B1},
        {"NET", "", 0x0048},
        {" private , net ", " WRITE ", 0x0028},
        {"", "MEMBER", 0x0041},
    };
    HippoInfo info;
    for (const Case& c : cases) info.areas.push_back(HippoInfoArea{"Area " + c.status + c.access, c.status, c.access});
    info.address = "1:2/3.4 5:6/7";
    HippoBuilder b;
    // A second Info block with another address. The address of the first block must stay, as the
    // words read below show.
    b.info(info).raw("Command: Info").raw("Address: 9:9/9").raw("Lines: 0");
    ASSERT_EQ(open(b), msgbase::OPEN_OK);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(uint16_t(hippo().areaRecord(int(i) + 1).area_flags), cases[i].flags) << i;
    const std::string inf = readFile(data() / "HIPPO.INF");
    uint16_t address[4];
    std::memcpy(address, inf.data() + 184, sizeof address);
    // "1:2/3.4 5:6/7": up to the space less the character before it.
    EXPECT_EQ(address[0], 1);
    EXPECT_EQ(address[1], 2);
    EXPECT_EQ(address[2], 3);
    EXPECT_EQ(address[3], 0);
}

// --- messages -------------------------------------------------------------------------

TEST_F(HippoPacketTest, MessageKeysFillTheHeader) {
    HippoMessage m = msg("Chat", 42, "A subject");
    // The date is written as year, month, day, hour and minute without separators, and is stored
    // as month-day-year with two digits for the year: 12-25-95 18:30.
    m.date = "199512251830";
    // Private has to be found behind another word and a comma.
    m.status = "crash, Private";
    m.reply = 40;
    m.next = 44;
    // Leaves the To key out altogether, which gives "All". A To key with an empty value is another
    // case: it leaves the name empty, as the table of cut blocks below shows.
    m.to.reset();
    m.from = std::string(50, 'f');
    m.subject = std::string(90, 's');
    HippoBuilder b;
    b.message(m);
    ASSERT_EQ(open(b), msgbase::OPEN_OK);
    ASSERT_TRUE(hippo().selectArea(hippo().areaRecord(1)));
    ASSERT_TRUE(hippo().loadMessage(1));
    const msgbase::MessageHeader& h = msgbase::currentHeader();
    EXPECT_EQ(uint32_t(h.number), 42u);
    EXPECT_EQ(fieldText(h.to), "All");
    EXPECT_EQ(fieldText(h.from), std::string(35, 'f'));
    EXPECT_EQ(fieldText(h.subject), std::string(71, 's'));
    EXPECT_EQ(fieldText(h.date), "12-25-95 18:30");
    EXPECT_EQ(uint16_t(h.is_private), 1);
    EXPECT_EQ(uint32_t(h.reply_to), 40u);
    EXPECT_EQ(uint32_t(h.reply_at), 44u);
    // "Text 42" has seven characters, and the CR that ends each stored line makes eight.
    EXPECT_EQ(uint32_t(h.text_length), 8u);
    EXPECT_EQ(hippo().messageNumber(1), 42u);
    EXPECT_EQ(hippo().messageTo(1), "All");
    EXPECT_EQ(readFile(work() / "HIPPO.DAT"), "Text 42\r");
}

TEST_F(HippoPacketTest, AMessageWithoutAreaIsNeitherStoredNorCounted) {
    HippoMessage lost = msg("", 1);
    // No Area key is written at all. An Area key without a value would make an area with an empty
    // title, and the message would be stored.
    lost.area.reset();
    // Its text is read as lines outside a block: a command line in it
    // starts a block.
    lost.lines = {"Command: Message", "Area: Chat", "Number: 9", "Lines: 1", "inside"};
    HippoBuilder b;
    b.message(lost).message(msg("Chat", 2));
    ASSERT_EQ(open(b), msgbase::OPEN_OK);
    EXPECT_EQ(dump(),
              "area 1/1 \"Chat\" 0021 total 2 personal 0\n"
              " 1: #9  -> All \"\" \n"
              "  |inside\n"
              " 2: #2 Sam Sysop -> All \"Hello\" 12-25-26 09:30\n"
              "  |Text 2\n");
}

TEST_F(HippoPacketTest, TheLastHeaderOfEveryBufferIsKept) {
    // The counts lie around 64 and just past 128. The last header thus falls just before, on and
    // just after the end of a block of 64, and must be found in the file each time.
    for (int count : {1, 63, 64, 65, 129}) {
        HippoBuilder b;
        b.messages("Chat", count);
        ASSERT_EQ(open(b), msgbase::OPEN_OK) << count;
        HippoPacket& p = hippo();
        ASSERT_EQ(p.messageCount(p.areaRecord(1)), count);
        ASSERT_TRUE(p.selectArea(p.areaRecord(1)));
        ASSERT_TRUE(p.loadMessage(count)) << count;
        EXPECT_EQ(uint32_t(msgbase::currentHeader().number), uint32_t(count));
        // One place past the end is refused, so the number of headers is exact and not merely
        // large enough.
        EXPECT_FALSE(p.loadMessage(count + 1));
    }
}

TEST_F(HippoPacketTest, PersonalMailIsCountedAndMarked) {
    HippoBuilder b;
    HippoMessage a = msg("Chat", 1);
    a.to = "JOHN DOE";
    HippoMessage c = msg("Chat", 2);
    // Matches the alias from SetUp, as the message before it matches the user name, both without
    // regard to case. "John Doe Jr" merely begins with the name and does not count, so Chat has 2
    // personal messages out of 3.
    c.to = "johnny";
    HippoMessage d = msg("Chat", 3);
    d.to = "John Doe Jr";
    HippoMessage e = msg("Net", 4);
    e.to = "John Doe";
    b.message(a).message(c).message(d).message(e);
    ASSERT_EQ(open(b), msgbase::OPEN_OK);
    HippoPacket& p = hippo();
    EXPECT_EQ(p.personalCount(p.areaRecord(1)), 2);
    EXPECT_EQ(p.personalCount(p.areaRecord(2)), 1);
    ASSERT_TRUE(p.selectArea(p.areaRecord(1)));
    EXPECT_NE(p.readStatus(1) & msgbase::ST_PERSONAL, 0);
    EXPECT_NE(p.readStatus(2) & msgbase::ST_PERSONAL, 0);
    EXPECT_EQ(p.readStatus(3) & msgbase::ST_PERSONAL, 0);
    ASSERT_TRUE(p.selectArea(p.areaRecord(2)));
    EXPECT_NE(p.readStatus(1) & msgbase::ST_PERSONAL, 0);
}

TEST_F(HippoPacketTest, ReplyPrefixesGoWhenStripping) {
    msgbase::PacketSettings s;
    s.strip_re = true;
    // Set before the packet is opened. SetUp puts the default settings back for the next test.
    msgbase::theOpenPacket().setSettings(s);
    HippoBuilder b;
    b.message(msg("Chat", 1, "Re: Question"));
    ASSERT_EQ(open(b), msgbase::OPEN_OK);
    ASSERT_TRUE(hippo().selectArea(hippo().areaRecord(1)));
    // The subject is read in two ways, from the message list and from the loaded header, and the
    // prefix must be gone in both.
    EXPECT_EQ(hippo().messageSubject(1), "Question");
    ASSERT_TRUE(hippo().loadMessage(1));
    EXPECT_EQ(fieldText(msgbase::currentHeader().subject), "Question");
}

TEST_F(HippoPacketTest, ProgressIsToldEverySixteenMessagesAndAreas) {
    HippoInfo info;
    for (int i = 1; i <= 17; ++i) info.areas.push_back(HippoInfoArea{"Area " + std::to_string(i), "", ""});
    HippoBuilder b;
    // 17 areas and 33 messages are one more than a multiple of sixteen, so the last of each brings
    // no report: areas are told at 16, messages at 16 and 32.
    b.info(info).messages("Area 1", 33);
    ASSERT_EQ(open(b), msgbase::OPEN_OK);
    EXPECT_EQ(ui.events, (std::vector<std::string>{"begin", "info", "areas 16", "messages 16", "messages 32", "end"}));
}

// --- bulletins and new files ---------------------------------------------------------

TEST_F(HippoPacketTest, BulletinsAreNumberedByCountOrByTheirNumberModulo256) {
    HippoBuilder b;
    // Without a number a bulletin is named by its count, here 1 to 3. With one, the remainder
    // after 256 is used: 300 becomes 44. A number of 0 is taken as given and not as missing.
    b.bulletin({"First"}).bulletin({"Second", "lines"}).bulletin({"Third"}).bulletin({"Big"}, 300).bulletin({"Nought"}, 0);
    ASSERT_EQ(open(b), msgbase::OPEN_OK);
    std::vector<std::string> names;
    for (const msgbase::Bulletin& bl : hippo().bulletins()) {
        names.push_back(bl.name);
        EXPECT_EQ(bl.date, "<unknown>");
    }
    EXPECT_EQ(names, (std::vector<std::string>{"1.BUL", "2.BUL", "3.BUL", "44.BUL", "0.BUL"}));
    // Bulletin lines are stored with CR LF, unlike message text, where a line ends in a bare CR.
    EXPECT_EQ(readFile(work() / "2.BUL"), "Second\r\nlines\r\n");
    EXPECT_EQ(readFile(work() / "44.BUL"), "Big\r\n");
}

TEST_F(HippoPacketTest, TheNewFilesListGoesIntoNewfilesDat) {
    HippoBuilder b;
    // The empty line in the middle has to count as one of the block's lines. If it did not, the
    // message that follows would be read from the wrong place.
    b.newFiles({"HIPPO.ZIP  12345  The reader", "", "MORE.ARJ   999  More"}).message(msg("Chat", 1));
    ASSERT_EQ(open(b), msgbase::OPEN_OK);
    EXPECT_EQ(hippo().newFilesPath(), work().string() + "/NEWFILES.DAT");
    EXPECT_EQ(readFile(work() / "NEWFILES.DAT"), "HIPPO.ZIP  12345  The reader\r\n\r\nMORE.ARJ   999  More\r\n");
    EXPECT_EQ(hippo().messageCount(hippo().areaRecord(1)), 1);
}

TEST_F(HippoPacketTest, ABulletinNumberIsNeverAPath) {
    HippoBuilder b;
    b.raw("Command: Bulletin").raw("Number: ../../ESCAPE").raw("Lines: 1").raw("x");
    ASSERT_EQ(open(b), msgbase::OPEN_OK);
    ASSERT_EQ(hippo().bulletins().size(), 1u);
    // The value is read as a number and the file name is made from that number. Text that does not
    // start with digits gives 0, so nothing of it gets into the name.
    EXPECT_EQ(hippo().bulletins()[0].name, "0.BUL");
    EXPECT_FALSE(fs::exists(tmp_ / "ESCAPE"));
    EXPECT_FALSE(fs::exists(tmp_ / "ESCAPE.BUL"));
}

// --- bad input ---------------------------------------------------------------------------

TEST_F(HippoPacketTest, LinesAtTheLimitAreKeptAndLongerOnesCutWithoutShiftingTheCount) {
    HippoMessage m = msg("Chat", 1);
    // 254 characters is the longest line kept whole. The rest of the line of 400 is dropped and
    // not taken as a further line, so "after" is still the third line of three and the next
    // message begins where it should.
    m.lines = {testing::hippoLineOf(254, "full"), testing::hippoLineOf(400, "long"), "after"};
    HippoBuilder b;
    b.message(m).message(msg("Chat", 2));
    ASSERT_EQ(open(b), msgbase::OPEN_OK);
    EXPECT_EQ(readFile(work() / "HIPPO.DAT"),
              testing::hippoLineOf(254, "full") + "\r" + testing::hippoLineOf(254, "long") + "\rafter\rText 2\r");
    EXPECT_EQ(hippo().messageCount(hippo().areaRecord(1)), 2);
}

TEST_F(HippoPacketTest, WrongLineCountsKeysWithoutValuesAndCutBlocks) {
    struct Case {
        const char* name;
        std::string command_file;
        std::string dump;
    };
    // The cases share a few rules. The Area key alone makes the area, but a message is stored once
    // its Lines key is reached. So a file that ends in the keys leaves an area with 0 messages,
    // and a block cut short by the next one is lost. A missing To gives "All", an empty one an
    // empty name. A count of 4000000000 ends with the file.
    const Case cases[] = {
        {"a count past the end takes what there is",
         "Command: Message\nArea: Chat\nNumber: 1\nLines: 4000000000\none\ntwo\n",
         "area 1/1 \"Chat\" 0021 total 1 personal 0\n 1: #1  -> All \"\" \n  |one\n  |two\n"},
        {"a short count leaves lines outside a block",
         "Command: Message\nArea: Chat\nNumber: 1\nLines: 1\none\nstray\nCommand: Message\nArea: Chat\nNumber: 2\n"
         "Lines: 1\nthree\n",
         "area 1/1 \"Chat\" 0021 total 2 personal 0\n 1: #1  -> All \"\" \n  |one\n"
         " 2: #2  -> All \"\" \n  |three\n"},
        {"keys without values",
         "Command: Message\nTo:\nFrom:\nArea: Chat\nDate:\nStatus:\nNumber:\nSubject:\nLines:\n",
         "area 1/1 \"Chat\" 0021 total 1 personal 0\n 1: #0  ->  \"\" 00-00-00 00:00\n  |\n"},
        {"a block cut short by the next",
         "Command: Message\nArea: Chat\nNumber: 1\nCommand: Message\nArea: Chat\nNumber: 2\nLines: 1\ntwo\n",
         "area 1/1 \"Chat\" 0021 total 1 personal 0\n 1: #2  -> All \"\" \n  |two\n"},
        {"a file ending inside the keys", "Command: Message\nArea: Chat\nNumber: 1\nSubj",
         "area 1/1 \"Chat\" 0021 total 0 personal 0\n"},
        {"an area without a title", "Command: Message\nArea:\nNumber: 1\nLines: 0\n",
         "area 1/1 \"\" 0021 total 1 personal 0\n 1: #1  -> All \"\" \n  |\n"},
        {"other commands and lines without colons are skipped",
         "junk\nCommand: Unknown\nArea: Other\nLines: 1\nCommand\nCommand:Message\nCommand: Message\nArea: Chat\n"
         "Number: 3\nLines: 0\n",
         "area 1/1 \"Chat\" 0021 total 1 personal 0\n 1: #3  -> All \"\" \n  |\n"},
        {"an Info block cut short keeps its areas", "Command: Info\nArea: One\nArea: Two\n",
         "area 1/1 \"One\" 0040 total 0 personal 0\narea 2/2 \"Two\" 0040 total 0 personal 0\n"},
        {"a Bulletin block cut short", "Command: Bulletin\nNumber: 5\nCommand: NewFiles\nLines: 1\nx\n", ""},
    };
    for (const Case& c : cases) {
        // The packet is ended before its directory goes. The data directory is emptied each time
        // because the case with an Info block leaves an area list there, which the following case
        // would otherwise use.
        msgbase::theOpenPacket().end();
        fs::remove_all(data());
        fs::create_directories(data());
        writeFile(work() / "HIPPO.HD", c.command_file);
        ASSERT_EQ(openOnly(), msgbase::OPEN_OK) << c.name;
        EXPECT_EQ(dump(), c.dump) << c.name;
    }
    // The packet of the last case is still open here. Its Bulletin block was cut off before the
    // Lines key and gives no bulletin, while the NewFiles block behind it is read in full.
    EXPECT_TRUE(hippo().bulletins().empty());
    EXPECT_EQ(readFile(work() / "NEWFILES.DAT"), "x\r\n");
}

TEST_F(HippoPacketTest, AMillionLineTextIsCopiedThroughInBoundedTime) {
    std::string file = "Command: Message\nArea: Chat\nNumber: 1\nLines: 1000000\n";
    // Six bytes a line is more than the five of "line" and its line end, so the string does not
    // have to grow while it is filled.
    file.reserve(file.size() + 1000000 * 6);
    for (int i = 0; i < 1000000; ++i) file += "line\n";
    file += "Command: Message\nArea: Chat\nNumber: 2\nLines: 1\nlast\n";
    writeFile(work() / "HIPPO.HD", file);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(openOnly(), msgbase::OPEN_OK);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    HippoPacket& p = hippo();
    ASSERT_TRUE(p.selectArea(p.areaRecord(1)));
    ASSERT_TRUE(p.loadMessage(1));
    // Each line is stored as "line" and a CR, so a million lines make 5000000 bytes. The text of
    // the second message starts right there, and "last" with its CR takes 5.
    EXPECT_EQ(uint32_t(msgbase::currentHeader().text_length), 5000000u);
    ASSERT_TRUE(p.loadMessage(2));
    EXPECT_EQ(uint32_t(msgbase::currentHeader().text_offset), 5000000u);
    EXPECT_EQ(uint32_t(msgbase::currentHeader().text_length), 5u);
}

TEST_F(HippoPacketTest, AMissingCommandFileOrAnUnusableIdentifierIsAFileError) {
    EXPECT_EQ(openOnly("HIPPO"), msgbase::OPEN_FILE_ERROR);
    // This command file does exist, so the error comes from the identifier. It must be refused
    // before the import makes any file, which the check for -X.IDX shows.
    writeFile(work() / "-X.HD", "Command: Message\nArea: A\nLines: 0\n");
    EXPECT_EQ(openOnly("-X"), msgbase::OPEN_FILE_ERROR);
    EXPECT_FALSE(fs::exists(work() / "-X.IDX"));
}

TEST_F(HippoPacketTest, ReplyOnlyModeReadsTheHostInformationFile) {
    HippoBuilder b;
    b.info(infoOf({"General", "Chat"}));
    ASSERT_EQ(open(b), msgbase::OPEN_OK);
    msgbase::theOpenPacket().end();
    msgbase::OpenRequest request;
    // The base path leads into the data directory, where the first open left HIPPO.INF. There is
    // no command file there, so everything checked below has to come from that file.
    request.base_path = data().string() + "/HIPPO.";
    request.family = msgbase::FAMILY_HIPPO;
    request.identifier = "HIPPO";
    request.information_only = true;
    ASSERT_EQ(msgbase::openPacket(request), msgbase::OPEN_OK);
    EXPECT_EQ(hippo().info.area_count, 2);
    EXPECT_EQ(hippo().info.user_name, "John Doe");
    EXPECT_EQ(hippo().info.bbs_name, "Hippo Test BBS");
    EXPECT_EQ(hippo().areaTitle(2), "Chat");
}

// --- replies and area changes ------------------------------------------------------

TEST_F(HippoPacketTest, AnOldJoinBlockReachesTheOfflineConfigurationAndGoesOutAgain) {
    const fs::path reply_work = tmp_ / "REPLY";
    fs::create_directories(reply_work);
    msgbase::PacketSettings ps;
    ps.reply_work_dir = reply_work.string() + "/";
    // The reply path has to be known before the packet is opened, and the old reply command file
    // is in place by then, for openReplies() to find.
    msgbase::theOpenPacket().setSettings(ps);
    writeFile(reply_work / "HIPPO.HR", "Command: Join\nArea: Chat\nLines: 0\n");
    HippoBuilder b;
    b.info(infoOf({"General", "Chat", "Files"}));
    ASSERT_EQ(open(b), msgbase::OPEN_OK);
    HippoPacket& p = hippo();
    p.openReplies();
    EXPECT_TRUE(p.reply_store_open);
    EXPECT_EQ(p.info.reply_count, 0);
    EXPECT_TRUE(p.offline_config_changed);
    // One byte for each area, in the order of the list: 0 for unchanged and 1 for joined, so Chat,
    // the second area, sets the second byte. The length is given because the string holds zero
    // bytes.
    EXPECT_EQ(readFile(work() / "AREAS.DAT"), std::string("\0\x01\0", 3));

    // The offline configuration takes the list and gives it back changed.
    msgbase::AreaChanges changes;
    ASSERT_TRUE(changes.create((work() / "OFFLINE.TMP").string(), 3));
    // Takes the changes over from AREAS.DAT and removes the file, so from here on they exist in
    // the list alone until saveOfflineConfig() writes them again.
    p.loadOfflineConfig(changes);
    EXPECT_FALSE(fs::exists(work() / "AREAS.DAT"));
    EXPECT_EQ(changes.get(2), msgbase::AREA_ADD);
    ASSERT_TRUE(changes.set(3, msgbase::AREA_DROP));
    p.saveOfflineConfig(changes);
    // Closing turns the saved changes into command blocks, with the area's title in place of its
    // number: area 2 becomes a Join for Chat, area 3 a Resign for Files.
    p.closeReplies();
    EXPECT_FALSE(p.reply_store_open);
    EXPECT_TRUE(p.offline_config_changed);
    EXPECT_FALSE(fs::exists(reply_work / "HIPPO.UPL"));
    EXPECT_EQ(readFile(reply_work / "HIPPO.HR"),
              "Command: Join\nArea: Chat\nLines: 0\nCommand: Resign\nArea: Files\nLines: 0\n");

    // An unchanged list leaves nothing to send.
    ASSERT_TRUE(changes.rewrite([](int) { return msgbase::AREA_UNCHANGED; }));
    // With no change left in the list, saving must leave no AREAS.DAT behind, or there would still
    // be something to send.
    p.saveOfflineConfig(changes);
    EXPECT_FALSE(fs::exists(work() / "AREAS.DAT"));
}

TEST_F(HippoPacketTest, InReplyOnlyModeTheAreaChangesStayInTheWorkPath) {
    HippoBuilder b;
    b.info(infoOf({"General", "Chat"}));
    ASSERT_EQ(open(b), msgbase::OPEN_OK);
    msgbase::theOpenPacket().end();
    msgbase::PacketSettings ps;
    // In this mode the base path leads into the data directory, so the place for AREAS.DAT has to
    // come from the work_dir setting.
    ps.work_dir = work().string() + "/";
    msgbase::theOpenPacket().setSettings(ps);
    msgbase::OpenRequest request;
    request.base_path = data().string() + "/HIPPO.";
    request.family = msgbase::FAMILY_HIPPO;
    request.identifier = "HIPPO";
    request.information_only = true;
    ASSERT_EQ(msgbase::openPacket(request), msgbase::OPEN_OK);
    msgbase::AreaChanges changes;
    ASSERT_TRUE(changes.create((work() / "OFFLINE.TMP").string(), 2));
    ASSERT_TRUE(changes.set(1, msgbase::AREA_DROP));
    hippo().saveOfflineConfig(changes);
    // Area 1 is dropped, which is stored as 2, and area 2 is unchanged, stored as 0.
    EXPECT_EQ(readFile(work() / "AREAS.DAT"), std::string("\x02\0", 2));
    EXPECT_FALSE(fs::exists(data() / "AREAS.DAT"));
}

// --- kept unpacked ----------------------------------------------------------------------

TEST_F(HippoPacketTest, KeptUnpackedFilesAreStoredUnderNumberedNamesAndReopenedWithoutTheCommandFile) {
    g_settings.keep_unpacked = true;
    HippoBuilder b;
    b.info(infoOf({"General", "Chat"})).message(msg("Chat", 1)).message(msg("General", 2));
    ASSERT_EQ(open(b), msgbase::OPEN_OK);
    HippoPacket& p = hippo();
    EXPECT_TRUE(p.keptUnpacked());
    EXPECT_EQ(p.storedNumber(), 0);
    // The four files get the stored names 000 to 003 in the order listed below, and the marks are
    // the last of them. No area list is stored with them, since this packet's list is in the data
    // directory.
    EXPECT_EQ(p.info.status_storage_name, "HIPPO.003");
    ASSERT_TRUE(p.selectArea(p.areaRecord(2)));
    ASSERT_TRUE(p.writeStatus(1, msgbase::ST_READ));
    msgbase::theOpenPacket().end();
    // Nothing of a kept packet may stay in the Work directory under its logical name; the index
    // maps each of these names to a stored one.
    for (const char* name : {"HIPPO.IDX", "HIPPO.MIX", "HIPPO.DAT", "HIPPO.XTI"})
        EXPECT_FALSE(fs::exists(work() / name)) << name;

    auto records = readUnpackedIndex(g_settings.unpacked_dir, "HIPPO");
    ASSERT_TRUE(records);
    std::vector<std::string> listed;
    for (const auto& r : *records) {
        listed.push_back(fieldText(r.logical_name) + "=" + fieldText(r.stored_name) + "#" +
                         std::to_string(r.stored_number));
        EXPECT_TRUE(fs::exists(unpacked() / fieldText(r.stored_name)));
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"HIPPO.IDX=HIPPO.000#0", "HIPPO.MIX=HIPPO.001#0",
                                                "HIPPO.DAT=HIPPO.002#0", "HIPPO.XTI=HIPPO.003#0"}));

    // Reopened from the stored files: no command file, no import.
    fs::remove_all(work());
    fs::create_directories(work());
    g_settings.reopen_kept = true;
    g_settings.stored_number = 0;
    // The first import left its events here. Without clearing them, the check that the second open
    // imports nothing would fail.
    ui.events.clear();
    ASSERT_EQ(openOnly(), msgbase::OPEN_OK);
    EXPECT_TRUE(ui.events.empty());
    EXPECT_TRUE(hippo().areasKnown());
    EXPECT_EQ(hippo().info.bbs_name, "Hippo Test BBS");
    EXPECT_EQ(dump(),
              "area 1/1 \"General\" 0061 total 1 personal 0\n"
              " 1: #2 Sam Sysop -> All \"Hello\" 12-25-26 09:30\n"
              "  |Text 2\n"
              "area 2/2 \"Chat\" 0061 total 1 personal 0\n"
              " 1: #1 Sam Sysop -> All \"Hello\" 12-25-26 09:30\n"
              "  |Text 1\n");
    ASSERT_TRUE(hippo().selectArea(hippo().areaRecord(2)));
    // The mark was set before the packet was ended, in the file stored as HIPPO.003, and has to be
    // found again under the same area and place.
    EXPECT_NE(hippo().readStatus(1) & msgbase::ST_READ, 0);
    // The marks as they were are in the Work path for a close that
    // undoes this visit's.
    EXPECT_EQ(readFile(work() / "HIPPO.XTI"), readFile(unpacked() / "HIPPO.003"));
}

TEST_F(HippoPacketTest, ASecondKeptPacketOfTheIdentifierGetsTheNextNumber) {
    g_settings.keep_unpacked = true;
    HippoBuilder b;
    b.message(msg("Chat", 1));
    ASSERT_EQ(open(b), msgbase::OPEN_OK);
    EXPECT_EQ(hippo().storedNumber(), 0);
    ASSERT_EQ(open(b), msgbase::OPEN_OK);
    EXPECT_EQ(hippo().storedNumber(), 1);
    msgbase::theOpenPacket().end();
    auto records = readUnpackedIndex(g_settings.unpacked_dir, "HIPPO");
    ASSERT_TRUE(records);
    // Provisional areas are kept with the packet (logical ".INF").
    ASSERT_EQ(records->size(), 10u);
    EXPECT_EQ(fieldText((*records)[3].logical_name), "HIPPO.INF");
    EXPECT_EQ(fieldText((*records)[9].stored_name), "HIPPO.009");
    EXPECT_EQ(uint16_t((*records)[9].stored_number), 1);

    // The first one reopens with its own provisional areas, the Work path
    // empty.
    fs::remove_all(work());
    fs::create_directories(work());
    // The number 0 picks the files of the first packet out of an index that lists both.
    g_settings.reopen_kept = true;
    g_settings.stored_number = 0;
    ASSERT_EQ(openOnly(), msgbase::OPEN_OK);
    EXPECT_FALSE(hippo().areasKnown());
    EXPECT_EQ(dump(),
              "area 1/1 \"Chat\" 0021 total 1 personal 0\n"
              " 1: #1 Sam Sysop -> All \"Hello\" 12-25-26 09:30\n"
              "  |Text 1\n");
}

TEST_F(HippoPacketTest, ANewKeptPacketThatCannotBeOpenedLeavesNoStoredFiles) {
    g_settings.keep_unpacked = true;
    g_settings.data_dir = (tmp_ / "MISSING").string() + "/";  // the host information file cannot be made
    HippoBuilder b;
    b.info(infoOf({"General"})).message(msg("General", 1));
    // The import fails at the host information file, when files may already have been stored. They
    // must be gone again, and the index may be left empty but must not list any of them.
    EXPECT_EQ(open(b), msgbase::OPEN_STATUS_CREATE);
    for (const auto& e : fs::directory_iterator(unpacked())) EXPECT_EQ(e.path().filename().string(), "HIPPO.___");
    auto records = readUnpackedIndex(g_settings.unpacked_dir, "HIPPO");
    EXPECT_TRUE(!records || records->empty());
}

TEST_F(HippoPacketTest, ReopeningWithoutItsStoredFilesIsAFileError) {
    g_settings.reopen_kept = true;
    g_settings.stored_number = 3;
    // The same error is expected three times for different reasons: first there is no index, then
    // the index lacks two of the files, and last it names a file outside the directory.
    EXPECT_EQ(openOnly(), msgbase::OPEN_FILE_ERROR);  // no index
    UnpackedIndexRecord r{};
    setFieldText(r.logical_name, "HIPPO.IDX");
    setFieldText(r.stored_name, "HIPPO.000");
    r.stored_number = 3;
    ASSERT_TRUE(appendUnpackedIndexRecord(g_settings.unpacked_dir, "HIPPO", r));
    // The header file is there and listed, so it is not what the second open lacks.
    writeFile(unpacked() / "HIPPO.000", "");
    EXPECT_EQ(openOnly(), msgbase::OPEN_FILE_ERROR);  // no ".MIX" or ".DAT"
    // A stored name that leads elsewhere is never opened.
    for (const char* ext : {"MIX", "DAT"}) {
        setFieldText(r.logical_name, std::string("HIPPO.") + ext);
        setFieldText(r.stored_name, "../OUT");
        ASSERT_TRUE(appendUnpackedIndexRecord(g_settings.unpacked_dir, "HIPPO", r));
    }
    // The file exists, so the open cannot fail for want of it: the name itself has to be refused.
    // The check afterwards shows that its content was left alone.
    writeFile(tmp_ / "OUT", "outside");
    EXPECT_EQ(openOnly(), msgbase::OPEN_FILE_ERROR);
    EXPECT_EQ(readFile(tmp_ / "OUT"), "outside");
}

TEST_F(HippoPacketTest, TheStoredPacketNumberWrapsToTheLowestFreeAndRunsOut) {
    g_settings.keep_unpacked = true;
    // Writes an index with one record for each stored number from 0 up to count, leaving out skip.
    // A skip that is not below count leaves out none, so all the numbers are taken.
    auto indexWith = [&](uint32_t count, uint32_t skip) {
        std::string bytes;
        for (uint32_t n = 0; n < count; ++n) {
            if (n == skip) continue;
            UnpackedIndexRecord r{};
            setFieldText(r.logical_name, "HIPPO.IDX");
            setFieldText(r.stored_name, "GONE");
            r.stored_number = uint16_t(n);
            bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
        }
        writeFile(unpacked() / "HIPPO.___", bytes);
    };
    HippoBuilder b;
    b.message(msg("Chat", 1));
    // The highest number, 65535, is in use, so counting on from it is not possible. The search has
    // to start again from 0 and finds 4711, the single gap.
    indexWith(65536, 4711);
    ASSERT_EQ(open(b), msgbase::OPEN_OK);
    EXPECT_EQ(hippo().storedNumber(), 4711);
    msgbase::theOpenPacket().end();

    // 70000 is never reached, so all 65536 numbers a uint16_t can hold are in use. The open must
    // give its own error and show the box once.
    indexWith(65536, 70000);
    EXPECT_EQ(open(b), HIPPO_TOO_MANY_PACKETS);
    EXPECT_EQ(ui.too_many, 1);
}

TEST_F(HippoPacketTest, AllThousandStoredNamesInUseEndTheProgram) {
    g_settings.keep_unpacked = true;
    for (int i = 0; i < 1000; ++i) {
        char name[16];
        // Three digits after the dot give the names HIPPO.000 to HIPPO.999. With a file under each
        // of them, no name is free for the new packet, even though there is no index.
        std::snprintf(name, sizeof name, "HIPPO.%03d", i);
        writeFile(unpacked() / name, "");
    }
    HippoBuilder b;
    b.message(msg("Chat", 1));
    // The command file is written directly because the packet is opened twice from it below.
    b.write(work());
    // Without a screen to tell it on, the packet cannot be opened.
    EXPECT_EQ(openOnly(), msgbase::OPEN_STATUS_CREATE);
    testing::RecordingArchiverUi fatal;
    g_settings.fatal_ui = &fatal;
    // With a screen to tell it on, the same condition ends the program with status 1 instead of
    // returning an error, so the call is made through a helper that hands back the exit status.
    EXPECT_EQ(testing::exitStatusOf([&] { openOnly(); }), 1);
    ASSERT_EQ(fatal.fatal_messages.size(), 1u);
    EXPECT_NE(fatal.fatal_messages[0].find("Sorry! You have all 1000 files used for packet:"), std::string::npos);
}

}  // namespace
}  // namespace quillon::packets
