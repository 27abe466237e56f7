// The test packet builder writes the Blue Wave layouts byte for byte, in
// one go or streamed.

#include "msgbase/open_packet.h"
#include "support/bluewave_builder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "msgbase/packet.h"
#include "platform/fixed_text.h"
#include "support/test_paths.h"

namespace quillon::testing {
namespace {

namespace fs = std::filesystem;

// Reads the low byte first. The casts to uint8_t matter where char is signed, since a byte of 0x80
// or more would otherwise spread its sign over the high byte. The bytes CE 04 give 0x04CE = 1230.
uint16_t u16(const std::string& s, size_t at) {
    return static_cast<uint16_t>(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8);
}
uint32_t u32(const std::string& s, size_t at) {
    return u16(s, at) | uint32_t(u16(s, at + 2)) << 16;
}
// Neither this nor the two readers above check the length, so the tests assert a file's size
// before they look inside it.
std::string text(const std::string& s, size_t at, size_t width) {
    return fieldText(s.data() + at, width);
}

// Writes one area with two messages and checks the four files at fixed offsets, so that the
// builder, on which other tests rest, is itself held to the format.
TEST(BlueWaveBuilder, WritesTheExactLayouts) {
    TempDir dir;
    BlueWaveBuilder b("MYBBS");
    b.area("12", "CHAT", "Chat area", 0x0021).network_type = 1;
    BwMessage m;
    m.from = "Ann";
    m.to = "John Doe";
    m.subject = "Hi";
    m.date = "02 Feb 24  10:00";
    m.text = "Hello\r";
    m.flags = 1;
    m.reply_to = 3;
    m.orig_zone = 2;
    b.areas[0].add(m).message("Bob", "All", "Two", "x");
    std::string base = b.write(dir.path());
    // The base name ends in a dot, so a reader can append the extension directly.
    EXPECT_EQ(base, (dir / "MYBBS").string() + ".");

    std::string inf = readFile(dir / "MYBBS.INF");
    // One header of 1230 bytes and one area record of 80. The header repeats both sizes at offsets
    // 976 and 978.
    ASSERT_EQ(inf.size(), 1230u + 80u);
    EXPECT_EQ(text(inf, 76, 43), "John Doe");
    EXPECT_EQ(text(inf, 119, 43), "Johnny");
    EXPECT_EQ(text(inf, 192, 41), "Sam Sysop");
    EXPECT_EQ(text(inf, 235, 65), "Test Board");
    EXPECT_EQ(u16(inf, 976), 1230);
    EXPECT_EQ(u16(inf, 978), 80);
    // The packet name is stored with its length in front: 5, then "MYBBS".
    EXPECT_EQ(uint8_t(inf[987]), 5);
    EXPECT_EQ(inf.substr(988, 5), "MYBBS");
    EXPECT_EQ(text(inf, 1230, 6), "12");
    EXPECT_EQ(text(inf, 1236, 21), "CHAT");
    EXPECT_EQ(text(inf, 1257, 50), "Chat area");
    EXPECT_EQ(u16(inf, 1307), 0x0021);
    EXPECT_EQ(uint8_t(inf[1309]), 1);

    std::string mix = readFile(dir / "MYBBS.MIX");
    ASSERT_EQ(mix.size(), 14u);
    EXPECT_EQ(text(mix, 0, 6), "12");
    EXPECT_EQ(u16(mix, 6), 2);
    // One of the two messages is addressed to John Doe, the user named in the .INF header.
    EXPECT_EQ(u16(mix, 8), 1);
    EXPECT_EQ(u32(mix, 10), 0u);

    std::string fti = readFile(dir / "MYBBS.FTI");
    ASSERT_EQ(fti.size(), 2u * 186);
    EXPECT_EQ(text(fti, 0, 36), "Ann");
    EXPECT_EQ(text(fti, 36, 36), "John Doe");
    EXPECT_EQ(text(fti, 72, 72), "Hi");
    EXPECT_EQ(text(fti, 144, 20), "02 Feb 24  10:00");
    EXPECT_EQ(u16(fti, 164), 1);
    EXPECT_EQ(u16(fti, 166), 3);
    EXPECT_EQ(u32(fti, 170), 0u);
    // The text " Hello\r" is 7 bytes, as a space is put in front of the message. The second text
    // thus starts at offset 7 and, being " x", is 2 bytes long.
    EXPECT_EQ(u32(fti, 174), 7u);
    EXPECT_EQ(u16(fti, 178), 1);
    EXPECT_EQ(u16(fti, 180), 2);
    EXPECT_EQ(u16(fti, 186 + 164), 2);
    EXPECT_EQ(u32(fti, 186 + 170), 7u);
    EXPECT_EQ(u32(fti, 186 + 174), 2u);

    EXPECT_EQ(readFile(dir / "MYBBS.DAT"), " Hello\r x");
}

// Writes a packet message by message, then opens it with the real reader, so the counts are
// checked from both sides.
TEST(BlueWaveBuilder, StreamsLargePackets) {
    msgbase::closePacket();
    MessageBaseState state;
    TempDir dir;
    BlueWaveBuilder settings("BIG");
    BlueWaveStreamWriter w(dir.path(), settings);
    // 5000 + 0 + 300 + 1 = 5301 messages; the list includes an empty area and one with a single
    // message.
    const int per_area[] = {5000, 0, 300, 1};
    int area_no = 0;
    for (int count : per_area) {
        BwArea a;
        a.number = std::to_string(++area_no);
        a.tag = "AREA" + a.number;
        a.title = "Area " + a.number;
        a.flags = kEchoAreaFlags;
        w.beginArea(a);
        BwMessage m;
        for (int i = 1; i <= count; ++i) {
            m.from = "Sender " + std::to_string(i);
            // Every tenth message is for the user, in capitals to show that the name is compared
            // without regard to case. That makes 500 of the 5000 in area 1.
            m.to = i % 10 == 0 ? "JOHN DOE" : "All";
            m.subject = "Subject " + std::to_string(i);
            m.text = std::string(100 + i % 50, 'x') + "\r";
            w.addMessage(m);
        }
    }
    std::string base = w.finish();
    EXPECT_EQ(w.messagesWritten(), 5301u);
    EXPECT_EQ(fs::file_size(dir / "BIG.DAT"), w.textBytesWritten());
    EXPECT_EQ(fs::file_size(dir / "BIG.FTI"), 5301u * 186);

    ASSERT_EQ(msgbase::openPacket(base, msgbase::FAMILY_BLUEWAVE), msgbase::OPEN_OK);
    msgbase::MailPacket& p = *msgbase::openedPacket();
    EXPECT_EQ(p.info.area_count, 4);
    EXPECT_EQ(p.messageCount(p.areaRecord(1)), 5000);
    EXPECT_EQ(p.personalCount(p.areaRecord(1)), 500);
    EXPECT_EQ(p.messageCount(p.areaRecord(2)), 0);
    EXPECT_EQ(p.unreadCount(p.areaRecord(3)), 300);
    ASSERT_TRUE(p.selectArea(p.areaRecord(1)));
    ASSERT_TRUE(p.loadMessage(4999));
    EXPECT_EQ(fieldText(msgbase::currentHeader().subject), "Subject 4999");
    // 4990 is a multiple of ten and so a personal message.
    EXPECT_EQ(p.readStatus(4990), msgbase::ST_PERSONAL);
    ASSERT_TRUE(p.selectArea(p.areaRecord(4)));
    ASSERT_TRUE(p.loadMessage(1));
    // Message 1 has 100 + 1 letters, with the space in front and the carriage return behind: 103
    // bytes.
    EXPECT_EQ(p.textLength(), 1u + 101 + 1);
    // The reader keeps a file with 2 bytes for each message.
    EXPECT_EQ(fs::file_size(dir / "BIG.XTI"), 5301u * 2);
}

}  // namespace
}  // namespace quillon::testing
