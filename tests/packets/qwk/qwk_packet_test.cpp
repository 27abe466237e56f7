// The QWK import: real packets of other systems unpacked with the real
// unzip, and small packets from the fixture builder for the edge cases
// (index files built, bad block counts, conferences without CONTROL.DAT
// entries, mixed case, names from inside the packet).

#include "packets/qwk/qwk_packet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frame/config_record.h"
#include "msgbase/bluewave_records.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "platform/console.h"
#include "platform/fixed_text.h"
#include "reader/text_renderer.h"
#include "support/packet_life.h"
#include "support/qwk_builder.h"
#include "support/test_paths.h"

namespace quillon::packets {
namespace {

namespace fs = std::filesystem;
using testing::QwkBuilder;
using testing::QwkMessage;
using testing::readFile;
using testing::writeFile;

// Keeps each call as one string in the order it came, so a test can compare the whole run with a
// single expected vector. An empty vector proves that the packet was opened without any index
// building being reported.
class RecordingProgress : public QwkIndexProgress {
public:
    void begin() override { events.push_back("begin"); }
    void conference(unsigned number) override { events.push_back("conference " + std::to_string(number)); }
    void end() override { events.push_back("end"); }
    std::vector<std::string> events;
};

// The factory below takes no arguments, so the settings reach a new packet through this global. A
// test must change them before it calls open(). They outlive a single test, which is why SetUp
// assigns a fresh QwkSettings each time.
QwkSettings g_settings;
std::unique_ptr<msgbase::MailPacket> makeTestQwkPacket() { return std::make_unique<QwkPacket>(g_settings); }

// Each test gets its own WORK directory for the unpacked members and DATA for the host information
// file. A test fills WORK, changes g_settings if it needs to, calls open() and then asks the
// opened packet. Packet, video, configuration and renderer are reached through global accessors,
// so SetUp puts them into a known state before every test.
class QwkPacketTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(work());
        fs::create_directories(data());
        g_settings = QwkSettings{};
        // The trailing slash is part of the value, as it is in the other places here that set
        // data_dir.
        g_settings.data_dir = data().string() + "/";
        // The pointer refers to a member of this fixture, so it is good for the running test only
        // and has to be set anew for the next one.
        g_settings.progress = &progress;
        // Registers the factory that msgbase::openPacket() uses for the QWK family, so open()
        // below ends up with a QwkPacket made from g_settings. TearDown takes it out again.
        msgbase::theOpenPacket().setFactory(msgbase::FAMILY_QWK, makeTestQwkPacket);
        msgbase::theOpenPacket().setSettings(msgbase::PacketSettings{});
        // These margins on the 80 column screen set below leave 79 characters for a text line. The
        // expected dumps with long lines depend on that width.
        frame::config().left_margin = 1;
        frame::config().right_margin = 0;
        reader::setReformatMode(0);
        reader::renderOptions() = reader::RenderOptions{};
        platform::video().resize(80, 25);
        reader::installTextRenderer();
    }
    void TearDown() override {
        // Runs before the fixture's members are destroyed, so a packet still open is ended while
        // tmp_ and progress exist. Many tests have ended their packet already, so this is also
        // called with nothing open.
        msgbase::theOpenPacket().end();
        msgbase::theOpenPacket().setFactory(msgbase::FAMILY_QWK, nullptr);
        msgbase::theOpenPacket().setTextFormatter(nullptr);
    }

    fs::path work() const { return tmp_ / "WORK"; }
    fs::path data() const { return tmp_ / "DATA"; }

    // Asks for the packet in WORK and returns the result code instead of asserting it, so that
    // failures can be tested too. The identifier given here is the name of the packet file; after
    // the opening theOpenPacket().identifier() may be another one, taken from CONTROL.DAT.
    int open(const std::string& identifier = "PKT", uint8_t archiver = 1) {
        msgbase::OpenRequest request;
        // The path ends in a dot, ready for an extension: with the default identifier the packet's
        // own files are WORK/PKT.MIX and WORK/PKT.XTI.
        request.base_path = work().string() + "/" + identifier + ".";
        request.family = msgbase::FAMILY_QWK;
        request.identifier = identifier;
        request.archiver_type = archiver;
        return msgbase::openPacket(request);
    }
    // Gives access to what QwkPacket adds to MailPacket, such as indexesBuilt(). openedPacket() is
    // null after a failed opening, so call this only once open() has returned OPEN_OK. The cast is
    // to a reference and throws if the open packet is of another class.
    QwkPacket& qwk() { return dynamic_cast<QwkPacket&>(*msgbase::openedPacket()); }

    // The real sample unpacked as the default ZIP line does it.
    void unzipSample(const std::string& name) {
        const fs::path sample = testing::samplesDir() / "qwk" / name;
        // A fatal assertion in a helper leaves the helper only, and the test itself goes on. With
        // nothing unpacked the following ASSERT on open() stops it, because CONTROL.DAT is
        // missing.
        ASSERT_TRUE(fs::exists(sample)) << sample;
        // The command changes into WORK first, so the sample's path must also hold from there. -o
        // overwrites without a prompt that would block the run, -j drops directories stored in the
        // archive, and -qq keeps the output quiet.
        ASSERT_EQ(testing::runCommand("cd " + testing::shellQuoted(work().string()) + " && unzip -o -j -qq " +
                                      testing::shellQuoted(sample.string())),
                  0);
    }

    // Every area with its counts, every message with its header and lines.
    std::string dump() {
        msgbase::MailPacket& p = *msgbase::openedPacket();
        std::string out;
        // Areas are counted from 1 and come in the order of the packet, not sorted by number: the
        // TESTBBS sample lists area 1 before area 0.
        for (int a = 1; a <= p.info.area_count; ++a) {
            const msgbase::AreaRef area = p.areaRecord(a);
            const int total = p.messageCount(area);
            out += "area " + fieldText(area.area_number) + " \"" + fieldText(area.area_title) + "\" total " +
                   std::to_string(total) + " personal " + std::to_string(p.personalCount(area)) + "\n";
            // selectArea() answers false for an area without messages. Such an area keeps its
            // heading in the dump and gets no message lines. An area must be selected before its
            // messages can be loaded by number.
            if (total == 0 || !p.selectArea(area)) continue;
            for (int n = 1; n <= total; ++n) {
                if (!p.loadMessage(n)) {
                    out += " " + std::to_string(n) + ": cannot be loaded\n";
                    continue;
                }
                // A reference to the one shared header that loadMessage() fills. The next load
                // overwrites it, so a test that needs several headers has to copy them.
                const msgbase::MessageHeader& h = msgbase::currentHeader();
                out += " " + std::to_string(n) + ": #" + std::to_string(h.number) + " " + fieldText(h.from) + " -> " +
                       fieldText(h.to) + " \"" + fieldText(h.subject) + "\" " + fieldText(h.date) +
                       (h.is_private ? " private" : "") + (h.reply_to ? " re " + std::to_string(h.reply_to) : "") +
                       "\n";
                // Turns the text of the loaded message into the lines read by textLine(), which
                // are counted from 1. It must follow loadMessage() for the same message.
                p.formatText();
                for (int i = 1; i <= p.lines.count; ++i) out += "  |" + p.textLine(i) + "\n";
            }
        }
        return out;
    }

    testing::TempDir tmp_;
    RecordingProgress progress;
};

// --- the real samples -----------------------------------------------------------

TEST_F(QwkPacketTest, Demo1OpensWithItsBoardUserAndOneMessage) {
    unzipSample("DEMO1.QWK");
    ASSERT_EQ(open("DEMO1"), msgbase::OPEN_OK);
    QwkPacket& p = qwk();
    EXPECT_EQ(msgbase::theOpenPacket().identifier(), "DEMO1");
    EXPECT_EQ(p.info.bbs_name, "Demo BBS");
    EXPECT_EQ(p.info.sysop_name, "John Sysop");
    EXPECT_EQ(p.info.user_name, "DEMO USER");
    // Longer than the header fields: the long forms travel in the text.
    EXPECT_EQ(p.info.name_limit, 35);
    EXPECT_EQ(p.info.subject_limit, 71);
    // The sample brings index files that fit its messages, so none had to be built.
    EXPECT_FALSE(p.indexesBuilt());
    EXPECT_EQ(dump(),
              "area 0 \"Main Board\" total 1 personal 1\n"
              " 1: #1 SYSOP -> DEMO USER \"TEST MESSAGE\" 01-11-26 09:00 private\n"
              "  |Hello from DEMO1!\n"
              "  |This is a single test message.\n");
    // DOOR.ID holds one line without "=": nothing is taken from it.
    EXPECT_EQ(p.controlName(), "");
    EXPECT_EQ(p.info.offline_config_allowed, 0);
    EXPECT_EQ(p.info.mixed_case, 0);
}

// Personal mail is judged by the addressee alone: message 2 is to DEMO USER and counts, while
// message 3 is from DEMO USER to ALICE and does not, which makes one personal message in area 1.
TEST_F(QwkPacketTest, MultiConferencePacketKeepsEachMessageInItsConference) {
    unzipSample("MULTICNF.QWK");
    ASSERT_EQ(open("MULTICNF"), msgbase::OPEN_OK);
    EXPECT_EQ(dump(),
              "area 0 \"Main Board\" total 1 personal 0\n"
              " 1: #1 SYSOP -> ALL \"Welcome\" 01-11-26 10:00 private\n"
              "  |Welcome to MULTICNF.QWK\n"
              "  |This packet contains multiple conferences and indices.\n"
              "area 1 \"General Discussion\" total 2 personal 1\n"
              " 1: #2 ALICE -> DEMO USER \"Hello\" 01-11-26 10:03 private\n"
              "  |Hi Demo User!\n"
              "  |This is conference 1.\n"
              "  |Testing multi-conf parsing.\n"
              " 2: #3 DEMO USER -> ALICE \"Re: Hello\" 01-11-26 10:07 private\n"
              "  |Thanks!\n"
              "  |Replying in the same conference.\n"
              "  |End.\n");
    // The index file: one record per index file, messages counted on.
    const std::string mix = readFile(work() / "MULTICNF.MIX");
    ASSERT_EQ(mix.size(), 2 * sizeof(msgbase::IndexRecord));
    msgbase::IndexRecord r[2];
    // The string's bytes are copied into real records because the buffer of a string is not an
    // array of IndexRecord. The size check before it must hold, or the copy would read past the
    // end.
    std::memcpy(r, mix.data(), sizeof r);
    EXPECT_EQ(fieldText(r[0].area_number), "0");
    EXPECT_EQ(uint32_t(r[0].header_start), 0u);
    EXPECT_EQ(fieldText(r[1].area_number), "1");
    EXPECT_EQ(int(r[1].total_messages), 2);
    // header_start is the number of messages in the records before this one. Conference 0 starts
    // at 0 and has one message, so conference 1 starts at 1.
    EXPECT_EQ(uint32_t(r[1].header_start), 1u);
}

TEST_F(QwkPacketTest, AnsiBulletinNamedInControlDatIsListed) {
    unzipSample("ANSI_DEMO.QWK");
    ASSERT_EQ(open("ANSI_DEMO"), msgbase::OPEN_OK);
    ASSERT_EQ(qwk().bulletins().size(), 1u);
    EXPECT_EQ(qwk().bulletins()[0].name, "WELCOME.ANS");
    // Just the length of the date is compared, so the test does not depend on which date the file
    // has.
    EXPECT_EQ(qwk().bulletins()[0].date.size(), 16u);
    // The message's escape sequences stay in its text for the ANSI viewer.
    ASSERT_TRUE(qwk().selectArea(qwk().areaRecord(1)));
    ASSERT_TRUE(qwk().loadMessage(1));
    // Writes the text of the loaded message to a file in the given directory and returns its path,
    // or an empty string when that fails. It needs the load before it.
    const std::string path = qwk().extractText(work().string());
    ASSERT_FALSE(path.empty());
    // Up to its last line end: the NUL bytes after it pad the block.
    const std::string text = readFile(path);
    EXPECT_EQ(text.size(), 88u);
    // 0xE3 is the line end inside QWK texts. It is the last byte kept, so the file is cut right
    // after it.
    EXPECT_EQ(static_cast<uint8_t>(text.back()), 0xE3);
    // Ten characters: the escape byte, the four of "[32m" and the five of "Green".
    EXPECT_EQ(text.substr(0, 10), "\x1b[32mGreen");
}

TEST_F(QwkPacketTest, Vision3PacketHasAnEmptyConferenceAndIgnoresPersonalNdx) {
    unzipSample("VISION3.QWK");
    // An alias that no message is addressed to, so the one personal message must come from the
    // user name. That match ignores case: the user is "testuser" and the addressee "TestUser".
    g_settings.alias = "Nobody";
    ASSERT_EQ(open("VISION3"), msgbase::OPEN_OK);
    QwkPacket& p = qwk();
    EXPECT_EQ(msgbase::theOpenPacket().identifier(), "VISION3");
    EXPECT_EQ(p.info.sysop_name, "SysOp");
    EXPECT_EQ(p.info.user_name, "testuser");
    EXPECT_EQ(p.controlName(), "VISION3");
    EXPECT_EQ(p.controlTypes(), 1);
    // One control type is not enough to allow offline configuration. The DOOR.ID cases further
    // down need two lines of ADD or DROP for it.
    EXPECT_EQ(p.info.offline_config_allowed, 0);
    EXPECT_EQ(dump(),
              "area 0 \"Email\" total 0 personal 0\n"
              "area 1 \"General\" total 2 personal 1\n"
              " 1: #1 SysOp -> TestUser \"Welcome\" 03-05-26 10:00\n"
              "  |Welcome to ViSiON/3.\n"
              "  |Enjoy your stay.\n"
              " 2: #2 Alice -> All \"Hello world\" 03-05-26 11:00\n"
              "  |First post!\n");
    // PERSONAL.NDX names no conference: one index record only.
    EXPECT_EQ(fs::file_size(work() / "VISION3.MIX"), sizeof(msgbase::IndexRecord));
}

TEST_F(QwkPacketTest, TestbbsPacketKeepsTheSysopNameWrittenAndTakesTheLongSubjectOfItsHeadersFile) {
    unzipSample("TESTBBS.QWK");
    ASSERT_EQ(open("TESTBBS"), msgbase::OPEN_OK);
    EXPECT_EQ(qwk().info.sysop_name, "felonius");
    EXPECT_EQ(qwk().info.bbs_name, "Another Fine ViSiON/3 BBS");
    // The subject has 30 characters, five more than the 25 of a QWK header field, so the header
    // alone could not supply it. The areas stand in the order 1, 0, and the one without messages
    // is still listed.
    EXPECT_EQ(dump(),
              "area 1 \"General Discussion\" total 1 personal 0\n"
              " 1: #4 Felonius -> All \"This is a very long subject!!!\" 07-01-26 02:44\n"
              "  |Did this long subject line come through?\n"
              "area 0 \"Private Mail\" total 0 personal 0\n");
}

TEST_F(QwkPacketTest, HostInformationFileDescribesThePacket) {
    unzipSample("MULTICNF.QWK");
    ASSERT_EQ(open("MULTICNF", 1), msgbase::OPEN_OK);
    // Named after the packet file, though the identifier is now the BBS id.
    const std::string inf = readFile(data() / "MULTICNF.INF");
    // A header of 1230 bytes and one record of 80 bytes for each of the two conferences, 1390
    // bytes together.
    ASSERT_EQ(inf.size(), 1230u + 2 * 80u);
    msgbase::AreaFileHeader h;
    std::memcpy(&h, inf.data(), sizeof h);
    EXPECT_EQ(h.version, 0);
    EXPECT_EQ(h.archiver, 1);
    EXPECT_EQ(fieldText(h.login_name), "DEMO USER");
    EXPECT_EQ(fieldText(h.sysop_name), "John Sysop");
    EXPECT_EQ(fieldText(h.system_name), "MultiConf Demo BBS");
    EXPECT_EQ(static_cast<uint8_t>(inf[301]), 1);
    EXPECT_EQ(static_cast<uint8_t>(inf[302]), 0);
    EXPECT_EQ(int(h.header_length), 1230);
    EXPECT_EQ(int(h.area_record_length), 80);
    EXPECT_EQ(int(h.index_record_length), 14);
    EXPECT_EQ(int(h.header_record_length), 186);
    EXPECT_EQ(h.uses_reply_store, 1);
    // The lengths the user may type: the long forms.
    EXPECT_EQ(h.from_to_length, 35);
    EXPECT_EQ(h.subject_length, 71);
    EXPECT_EQ(fieldText(h.packet_id), "MULTICNF");
    msgbase::AreaRecord r;
    // Skips the header and the record of conference 0 to reach the second one, conference 1.
    std::memcpy(&r, inf.data() + 1230 + 80, sizeof r);
    EXPECT_EQ(fieldText(r.area_number), "1");
    EXPECT_EQ(fieldText(r.area_tag), "1");
    EXPECT_EQ(fieldText(r.area_title), "General Discussion");
    EXPECT_EQ(int(r.area_flags), 0x0024);
    EXPECT_EQ(r.network_type, 0);

    // Reply-only mode opens it alone.
    msgbase::theOpenPacket().end();
    // Built by hand because open() points into WORK and has no way to ask for information_only.
    // The path here is that of the information file in DATA, which the first opening wrote and
    // which now has to supply names and areas without the messages.
    msgbase::OpenRequest request;
    request.base_path = data().string() + "/MULTICNF.";
    request.family = msgbase::FAMILY_QWK;
    request.identifier = "MULTICNF";
    request.information_only = true;
    ASSERT_EQ(msgbase::openPacket(request), msgbase::OPEN_OK);
    msgbase::MailPacket& p = *msgbase::openedPacket();
    EXPECT_EQ(p.info.user_name, "DEMO USER");
    EXPECT_EQ(p.info.bbs_name, "MultiConf Demo BBS");
    EXPECT_EQ(p.info.area_count, 2);
    EXPECT_EQ(p.areaTitle(2), "General Discussion");
    EXPECT_EQ(msgbase::theOpenPacket().identifier(), "MULTICNF");
}

// --- built packets: the edge cases ------------------------------------------------

std::string hex(uint32_t n) {
    // Gives lower case digits without prefix or leading zeros, the way the tests name the sections
    // of HEADERS.DAT: 128 becomes "80". Eight digits and the terminating NUL are the most a 32 bit
    // value needs, so the buffer is large enough.
    char text[16];
    std::snprintf(text, sizeof text, "%x", n);
    return text;
}

// Sets what most tests vary and leaves the rest to the defaults of QwkMessage. The expected dumps
// show those: from SYSOP, subject "Hello", dated 01-11-26 09:00 and not private. The default text
// is one line with an "x".
QwkMessage msg(uint16_t conference, uint32_t number, const std::string& to, std::vector<std::string> lines = {"x"}) {
    QwkMessage m;
    m.conference = conference;
    m.number = number;
    m.to = to;
    m.lines = std::move(lines);
    return m;
}

TEST_F(QwkPacketTest, MissingIndexFilesAreBuiltLikeTheDoorWouldWriteThem) {
    QwkBuilder b;
    b.conference("1", "One").conference("2", "Two").conference("1000", "Thousand");
    b.message(msg(1, 10, "JOHN DOE", {"a", std::string(200, 'b')}))
        .message(msg(2, 11, "ALL"))
        .message(msg(1, 12, "john doe"))
        .message(msg(1000, 13, "ALL"));
    // Only the writing of the index files is switched off. indexFiles() can still compute them,
    // and the loop below compares those bytes with what the import has built.
    b.withIndexes(false).write(work());
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    EXPECT_TRUE(qwk().indexesBuilt());
    // The files the door would have sent, byte for byte.
    for (const auto& [name, bytes] : b.indexFiles()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(readFile(work() / name), bytes);
    }
    // Three digits with leading zeros are the usual form, as in 001.NDX, but a number above 999
    // takes the digits it needs.
    EXPECT_TRUE(fs::exists(work() / "1000.NDX"));
    // The building follows the order of the messages in MESSAGES.DAT, so conference 1 is reported
    // again after conference 2.
    EXPECT_EQ(progress.events, (std::vector<std::string>{"begin", "conference 1", "conference 2", "conference 1",
                                                         "conference 1000", "end"}));
    // The 200 letters wrap at the width of 79 into 79, 79 and 42. "john doe" is personal as well
    // as "JOHN DOE", so area 1 counts two.
    EXPECT_EQ(dump(),
              "area 1 \"One\" total 2 personal 2\n"
              " 1: #10 SYSOP -> JOHN DOE \"Hello\" 01-11-26 09:00\n"
              "  |a\n"
              "  |" + std::string(79, 'b') + "\n"
              "  |" + std::string(79, 'b') + "\n"
              "  |" + std::string(42, 'b') + "\n"
              " 2: #12 SYSOP -> john doe \"Hello\" 01-11-26 09:00\n"
              "  |x\n"
              "area 2 \"Two\" total 1 personal 0\n"
              " 1: #11 SYSOP -> ALL \"Hello\" 01-11-26 09:00\n"
              "  |x\n"
              "area 1000 \"Thousand\" total 1 personal 0\n"
              " 1: #13 SYSOP -> ALL \"Hello\" 01-11-26 09:00\n"
              "  |x\n");
}

// A record that points at a header of its own conference is accepted, even if the file leaves
// other messages out. The first opening therefore shows one message of two, and only
// always_build_indexes brings the missing one back.
TEST_F(QwkPacketTest, ExistingIndexFilesAreTrustedOnDetectAndRebuiltOnAlways) {
    QwkBuilder b;
    b.conference("1", "One").message(msg(1, 1, "ALL")).message(msg(1, 2, "ALL"));
    b.write(work());
    // A wrong index file: one record, pointing at the second message.
    packets::NdxRecord r{};
    integerToMbf(b.headerBlock(1), r.block);
    writeFile(work() / "001.NDX", std::string(reinterpret_cast<const char*>(&r), sizeof r));
    // Neither opening takes an addressee from this file: the first leaves it alone, and the
    // rebuild has to remove it.
    writeFile(work() / "PERSONAL.NDX", "junk!");

    ASSERT_EQ(open(), msgbase::OPEN_OK);
    EXPECT_FALSE(qwk().indexesBuilt());
    EXPECT_TRUE(progress.events.empty());
    EXPECT_EQ(qwk().messageCount(qwk().areaRecord(1)), 1);
    ASSERT_TRUE(qwk().selectArea(qwk().areaRecord(1)));
    EXPECT_EQ(qwk().messageNumber(1), 2u);
    msgbase::theOpenPacket().end();

    // The first opening left a status file for its single message. The second one finds two
    // messages and starts without it.
    fs::remove(work() / "PKT.XTI");
    // Must be set between the two openings, because the setting is handed to the packet when the
    // factory makes it.
    g_settings.always_build_indexes = true;
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    EXPECT_TRUE(qwk().indexesBuilt());
    // Both messages are to ALL, so the rebuilt set has no personal index at all. The old file has
    // to go, or its junk would remain as part of the new set.
    EXPECT_FALSE(fs::exists(work() / "PERSONAL.NDX"));
    EXPECT_EQ(readFile(work() / "001.NDX"), b.indexFiles().at("001.NDX"));
    EXPECT_EQ(qwk().messageCount(qwk().areaRecord(1)), 2);
}

TEST_F(QwkPacketTest, BlockCountsThatLieCostNoMoreThanTheFile) {
    // A header whose block count is 0 or no number takes its header block
    // only; a count far past the end of the file ends the text there.
    for (const char* count : {"0", "", "x"}) {
        SCOPED_TRACE(count);
        // Each case starts from an empty WORK. The index files left by the case before would
        // otherwise be found by this one and no building would take place.
        fs::remove_all(work());
        fs::create_directories(work());
        QwkMessage bad = msg(1, 1, "ALL", {"first"});
        QwkBuilder b;
        // The layout the counts act on: block 1 is the packet header, 2 the first message's
        // header, 3 its text, 4 the second header and 5 its text.
        b.conference("1", "One").message(bad).message(msg(1, 2, "ALL", {"second"}));
        b.withIndexes(false).write(work());
        // Overwrite the first header's count.
        std::string dat = readFile(work() / "MESSAGES.DAT");
        // The field keeps its width of six, padded with spaces, so every byte after it stays in
        // place. An empty count becomes six spaces.
        std::string field = std::string(count) + std::string(6 - std::strlen(count), ' ');
        // 128 bytes of packet header, then offset 116 in the first message's header, where the
        // block count stands as text.
        dat.replace(128 + 116, 6, field);
        writeFile(work() / "MESSAGES.DAT", dat);
        ASSERT_EQ(open(), msgbase::OPEN_OK);
        // Block 3 (the first message's text) is read as a header too: it is
        // no header, and counts as a message of conference 0x2020.
        EXPECT_EQ(qwk().messageCount(qwk().areaRecord(1)), 2);
        ASSERT_TRUE(qwk().selectArea(qwk().areaRecord(1)));
        ASSERT_TRUE(qwk().loadMessage(1));
        // With the header block as its whole extent the message has no text. The scan then moves
        // on by one block, passes block 3 the same way and still finds the real second header in
        // block 4.
        EXPECT_EQ(qwk().textLength(), 0u);
        ASSERT_TRUE(qwk().loadMessage(2));
        EXPECT_EQ(uint32_t(msgbase::currentHeader().number), 2u);
        msgbase::theOpenPacket().end();
    }
}

TEST_F(QwkPacketTest, AMessagesFileCutShortLosesOnlyWhatIsMissing) {
    QwkBuilder b;
    QwkMessage last = msg(1, 2, "ALL", {"second"});
    last.blocks = 900000;  // far past the end
    b.conference("1", "One").message(msg(1, 1, "ALL", {"first"})).message(last).message(msg(1, 3, "ALL"));
    b.write(work());
    // The third message's header is cut in half: its index record points
    // outside the file, so the index files are built anew, without it.
    std::string dat = readFile(work() / "MESSAGES.DAT");
    // The third header is in block 6, which starts at byte 640. Adding 64 keeps its first half, so
    // the file ends at byte 704.
    dat.resize(b.headerBlock(2) * 128 - 128 + 64);
    writeFile(work() / "MESSAGES.DAT", dat);
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    EXPECT_TRUE(qwk().indexesBuilt());
    msgbase::MailPacket& p = *msgbase::openedPacket();
    ASSERT_TRUE(p.selectArea(p.areaRecord(1)));
    // The rebuilt index has the two messages whose headers are complete. The lying block count of
    // the second one does not remove it.
    ASSERT_EQ(p.messageCount(p.areaRecord(1)), 2);
    ASSERT_TRUE(p.loadMessage(1));
    // One whole text block: the count covers header and text, and the padding of the block belongs
    // to this length.
    EXPECT_EQ(p.textLength(), 128u);
    ASSERT_TRUE(p.loadMessage(2));
    // The text runs to the end of the file: its own block and half a header.
    EXPECT_EQ(p.textLength(), 128u + 64u);
    EXPECT_FALSE(p.loadMessage(3));
    // A failed load leaves an empty header behind, not that of message 2.
    EXPECT_EQ(uint32_t(msgbase::currentHeader().number), 0u);
    // The accessors answer numbers outside the area with 0 or an empty string, at the upper end as
    // well as for message 0.
    EXPECT_EQ(p.messageNumber(3), 0u);
    EXPECT_EQ(p.messageFrom(3), "");
    EXPECT_EQ(p.messageSubject(0), "");
}

TEST_F(QwkPacketTest, IndexFilesThatDoNotFitTheMessagesAreBuiltAnew) {
    struct Case {
        const char* name;
        // Signed and wider than a block number needs to be, so that a case can give a negative
        // block or a very large one.
        std::vector<int64_t> blocks;  // the records of 001.NDX
        bool rebuilt;
    };
    // Headers are in blocks 2 and 4 for conference 1 and in block 6 for conference 2, texts in 3,
    // 5 and 7, where the file ends. Block 2^30 would start near byte 2^37, which no longer fits 32
    // bits, so a check done in 32 bits could mistake it for a place inside the file.
    const Case cases[] = {
        {"right", {2, 4}, false},
        {"block 0", {0, 4}, true},
        {"negative", {2, -4}, true},
        {"past the end", {2, 99}, true},
        {"far past the end", {2, int64_t(1) << 30}, true},
        {"the header of another conference", {2, 6}, true},
        {"a text block", {2, 3}, true},  // reads as conference 0x2020
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(work());
        fs::create_directories(work());
        QwkBuilder b;
        b.conference("1", "One").conference("2", "Two");
        b.message(msg(1, 7, "ALL")).message(msg(1, 8, "ALL")).message(msg(2, 9, "ALL"));
        b.write(work());
        std::string ndx;
        for (int64_t block : c.blocks) {
            packets::NdxRecord r{};
            integerToMbf(static_cast<uint32_t>(block < 0 ? -block : block), r.block);
            // The number format of these records keeps its sign in the top bit of the byte below
            // the exponent. integerToMbf() is given the magnitude, and the sign is added here.
            if (block < 0) r.block[2] |= 0x80;
            ndx.append(reinterpret_cast<const char*>(&r), sizeof r);
        }
        // Three bytes do not make a record. The "right" case has them too and is still accepted,
        // so a partial record at the end is passed over and is no reason to rebuild.
        writeFile(work() / "001.NDX", ndx + "abc");  // and a partial record
        ASSERT_EQ(open(), msgbase::OPEN_OK);
        EXPECT_EQ(qwk().indexesBuilt(), c.rebuilt);
        msgbase::MailPacket& p = *msgbase::openedPacket();
        // Accepted or rebuilt, each case must end with the same two messages. A wrong index record
        // may cost a rebuild but no message.
        ASSERT_EQ(p.messageCount(p.areaRecord(1)), 2);
        EXPECT_EQ(p.messageCount(p.areaRecord(2)), 1);
        ASSERT_TRUE(p.selectArea(p.areaRecord(1)));
        EXPECT_EQ(p.messageNumber(1), 7u);
        EXPECT_EQ(p.messageNumber(2), 8u);
        EXPECT_FALSE(p.loadMessage(3));
        msgbase::theOpenPacket().end();
    }
}

// CONTROL.DAT decides which areas exist, while the index records follow the conferences that have
// messages. The two sets differ here in both directions: 5 has only a record and 9 has only an
// area.
TEST_F(QwkPacketTest, ConferencesAreTheOnesOfControlDatAndOfTheIndexFiles) {
    QwkBuilder b;
    // "007" names conference 7; conference 5 has messages but no entry;
    // conference 9 has an entry but no messages.
    b.conference("007", "Seven").conference("9", "Nine");
    b.message(msg(7, 1, "ALL")).message(msg(5, 2, "ALL")).message(msg(7, 3, "ALL"));
    b.write(work());
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    msgbase::MailPacket& p = *msgbase::openedPacket();
    ASSERT_EQ(p.info.area_count, 2);
    EXPECT_EQ(p.messageCount(p.areaRecord(1)), 2);
    EXPECT_EQ(p.messageCount(p.areaRecord(2)), 0);
    // The area exists and is listed, but there is nothing in it to select.
    EXPECT_FALSE(p.selectArea(p.areaRecord(2)));
    // Conference 5 has its index record (it counts in the status file) but
    // no area.
    const std::string mix = readFile(work() / "PKT.MIX");
    ASSERT_EQ(mix.size(), 2 * sizeof(msgbase::IndexRecord));
    msgbase::IndexRecord r[2];
    std::memcpy(r, mix.data(), sizeof r);
    // The records are in order of conference number, not in the order of the messages, where 7
    // comes first.
    EXPECT_EQ(fieldText(r[0].area_number), "5");
    EXPECT_EQ(fieldText(r[1].area_number), "7");
    EXPECT_EQ(uint32_t(r[1].header_start), 1u);
    // Two bytes for each of the three messages, including the one of conference 5 that no area
    // shows.
    EXPECT_EQ(fs::file_size(work() / "PKT.XTI"), 3u * 2);
    // Message 2 of conference 7 is the packet's third.
    ASSERT_TRUE(p.selectArea(p.areaRecord(1)));
    // A position counted from 0 across all index records. The message of conference 5 holds
    // position 0, so conference 7 has positions 1 and 2.
    EXPECT_EQ(p.firstMessageIndex(), 1u);
    EXPECT_EQ(p.messageNumber(2), 3u);
}

TEST_F(QwkPacketTest, ControlDatLinesAsTheyCome) {
    struct Case {
        const char* name;
        std::string sysop;
        std::string line5;
        std::string want_sysop;
        std::string want_id;
    };
    // Seven characters is also the length of ", Sysop", so "Jo Anne" checks a name no longer than
    // the suffix. NINECHARS is one over the eight an id may have, which MULTICNF fills exactly.
    // PKT in the last column means that the id of the packet was not taken.
    const Case cases[] = {
        {"sysop suffix", "Sam Smith, Sysop", "00000,MYBBS", "Sam Smith", "MYBBS"},
        {"suffix in capitals", "SAM SMITH, SYSOP", "1,MYBBS", "SAM SMITH", "MYBBS"},
        {"name alone", "Sam Smith", "00000, MYBBS ", "Sam Smith", "MYBBS"},
        {"seven characters", "Jo Anne", "00000,MYBBS", "Jo Anne", "MYBBS"},
        {"only the suffix", ", Sysop", "00000,MYBBS", ", Sysop", "MYBBS"},
        {"no comma", "Sam", "MYBBS", "Sam", "PKT"},
        {"id too long", "Sam", "0,NINECHARS", "Sam", "PKT"},
        {"id of our own files", "Sam", "0,PACKETS", "Sam", "PKT"},
        {"id with a separator", "Sam", "0,../X", "Sam", "PKT"},
        {"id starting with -", "Sam", "0,-rf", "Sam", "PKT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(work());
        fs::create_directories(work());
        QwkBuilder b;
        b.sysop(c.sysop).line5(c.line5).conference("1", "One").message(msg(1, 1, "ALL"));
        b.write(work());
        ASSERT_EQ(open(), msgbase::OPEN_OK);
        EXPECT_EQ(qwk().info.sysop_name, c.want_sysop);
        EXPECT_EQ(msgbase::theOpenPacket().identifier(), c.want_id);
        msgbase::theOpenPacket().end();
    }
}

TEST_F(QwkPacketTest, ControlDatWithLineFeedsOnlyAndWithoutItsLaterLines) {
    QwkBuilder b;
    b.conference("1", "One").conference("2", "Two").message(msg(2, 1, "ALL")).lineEnd("\n");
    b.write(work());
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    EXPECT_EQ(qwk().info.bbs_name, "Test BBS");
    EXPECT_EQ(qwk().info.area_count, 2);
    EXPECT_EQ(qwk().areaTitle(2), "Two");
    EXPECT_EQ(qwk().messageCount(qwk().areaRecord(2)), 1);
    msgbase::theOpenPacket().end();

    // A file that ends before the conferences it announces: the areas it
    // holds; one of a single line: none.
    std::string control = b.controlDat();
    // Cuts right before the title of the second conference. Its number line is still there, but a
    // number without a title makes no area, so one area is left of the two announced.
    control.resize(control.find("Two"));
    writeFile(work() / "CONTROL.DAT", control);
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    EXPECT_EQ(qwk().info.area_count, 1);
    msgbase::theOpenPacket().end();
    writeFile(work() / "CONTROL.DAT", "Only a name");
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    // The packet still opens: a control file of one line has no area list but does give the name
    // of the board.
    EXPECT_EQ(qwk().info.area_count, 0);
    EXPECT_EQ(qwk().info.bbs_name, "Only a name");
}

TEST_F(QwkPacketTest, MissingControlOrMessagesFileIsACorruptedPacket) {
    for (const char* missing : {"CONTROL.DAT", "MESSAGES.DAT"}) {
        SCOPED_TRACE(missing);
        fs::remove_all(work());
        fs::create_directories(work());
        QwkBuilder().conference("1", "One").message(msg(1, 1, "ALL")).write(work());
        fs::remove(work() / missing);
        // Also checks that a refused packet does not stay behind: openedPacket() is null again
        // after the failure.
        EXPECT_EQ(open(), msgbase::OPEN_FILE_ERROR);
        EXPECT_EQ(msgbase::openedPacket(), nullptr);
    }
    // The Data files directory cannot take the host information file.
    fs::remove_all(work());
    fs::create_directories(work());
    QwkBuilder().conference("1", "One").write(work());
    // The path is never created. The packet in WORK is complete apart from having no messages,
    // which is allowed, so the information file that cannot be written is what makes the opening
    // fail.
    g_settings.data_dir = (tmp_ / "NO_SUCH_DIR").string() + "/";
    EXPECT_EQ(open(), msgbase::OPEN_FILE_ERROR);
}

TEST_F(QwkPacketTest, MembersInAnyCaseAreFound) {
    QwkBuilder b;
    b.conference("1", "One").message(msg(1, 1, "ALL"));
    b.write(work());
    fs::rename(work() / "CONTROL.DAT", work() / "control.dat");
    fs::rename(work() / "MESSAGES.DAT", work() / "messages.dat");
    fs::rename(work() / "001.NDX", work() / "001.ndx");
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    // An index file that was not found under its lower case name would have been built, so this
    // shows that 001.ndx was found and used.
    EXPECT_FALSE(qwk().indexesBuilt());
    EXPECT_EQ(qwk().messageCount(qwk().areaRecord(1)), 1);
}

TEST_F(QwkPacketTest, MixedCaseAndOfflineConfigurationFromDoorIdAndSettings) {
    struct Case {
        const char* door_id;
        bool always;
        int mixed;
        int offline;
        const char* control_name;
    };
    // MIXEDCASE counts when key and value are in capitals, and the user's setting wins over a NO.
    // Offline configuration needs two CONTROLTYPE lines of ADD or DROP: ADD with DROP is enough
    // and so is ADD twice, but ADD with RESET is not. Spaces around the equals sign do not matter,
    // and a line without one is passed over.
    const Case cases[] = {
        {"", false, 0, 0, ""},
        {"", true, 1, 0, ""},
        {"MIXEDCASE = YES\r\n", false, 1, 0, ""},
        {"MIXEDCASE=yes\r\n", false, 0, 0, ""},
        {"mixedcase = YES\r\n", false, 0, 0, ""},
        {"MIXEDCASE = NO\r\n", true, 1, 0, ""},
        {"CONTROLNAME = QMAIL\r\nCONTROLTYPE = ADD\r\nCONTROLTYPE = DROP\r\n", false, 0, 1, "QMAIL"},
        {"CONTROLNAME=QMAIL\nCONTROLTYPE = ADD\nCONTROLTYPE = RESET\n", false, 0, 0, "QMAIL"},
        {"CONTROLTYPE   =   ADD\r\nCONTROLTYPE=ADD\r\nno equals here\r\n", false, 0, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.door_id);
        fs::remove_all(work());
        fs::create_directories(work());
        QwkBuilder b;
        b.conference("1", "One").doorId(c.door_id);
        b.write(work());
        // Assigned in each case, also when false, because g_settings keeps the value of the case
        // before.
        g_settings.always_mixed_case = c.always;
        ASSERT_EQ(open(), msgbase::OPEN_OK);
        EXPECT_EQ(qwk().info.mixed_case, c.mixed);
        EXPECT_EQ(qwk().info.offline_config_allowed, c.offline);
        EXPECT_EQ(qwk().controlName(), c.control_name);
        // These two do not depend on DOOR.ID or the settings and are the same in every case.
        EXPECT_EQ(qwk().info.offline_area_changes, 0);
        EXPECT_EQ(qwk().info.can_forward, 1);
        msgbase::theOpenPacket().end();
    }
}

TEST_F(QwkPacketTest, PersonalMailByUserNameOrAliasIgnoringCase) {
    QwkBuilder b;
    b.user("JOHN DOE").conference("1", "One");
    b.message(msg(1, 1, "John Doe")).message(msg(1, 2, "JD")).message(msg(1, 3, "jd")).message(msg(1, 4, "ALL"));
    b.write(work());
    g_settings.alias = "Jd";
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    msgbase::MailPacket& p = *msgbase::openedPacket();
    EXPECT_EQ(p.info.alias, "Jd");
    // Message 1 matches the user name, 2 and 3 the alias. A message counts once whichever name it
    // matches.
    EXPECT_EQ(p.personalCount(p.areaRecord(1)), 3);
    ASSERT_TRUE(p.selectArea(p.areaRecord(1)));
    std::vector<bool> personal;
    // The status holds several flags in one value, so the personal flag is masked out and turned
    // into a bool before comparing.
    for (int n = 1; n <= 4; ++n) personal.push_back((p.readStatus(n) & msgbase::ST_PERSONAL) != 0);
    EXPECT_EQ(personal, (std::vector<bool>{true, true, true, false}));
}

TEST_F(QwkPacketTest, BulletinsAreThePlainNamesOfThePacket) {
    QwkBuilder b;
    b.conference("1", "One")
        .bulletinNames({"WELCOME", "../../etc/passwd", "-NEWS"})
        .file("WELCOME", "hi")
        .file("-NEWS", "x")
        .file("BLT-1.1", "b")
        .file("BLTX.1", "not a bulletin")
        .file("README.TXT", "r")
        .file("MSGTEMP.TXT", "the composer's")
        .file("NEWFILES.DAT", "new files");
    b.write(work());
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    std::vector<std::string> names;
    for (const msgbase::Bulletin& bl : qwk().bulletins()) names.push_back(bl.name);
    // WELCOME comes first, being named in CONTROL.DAT; the other two are found in WORK by their
    // names. "-NEWS" exists as a file and is named as well, so it is its name that keeps it out.
    // NEWFILES.DAT is no bulletin and has its own accessor.
    EXPECT_EQ(names, (std::vector<std::string>{"WELCOME", "BLT-1.1", "README.TXT"}));
    EXPECT_EQ(qwk().newFilesPath(), (work() / "NEWFILES.DAT").string());
}

TEST_F(QwkPacketTest, HeaderAccessorsReadOneFieldAndStripRe) {
    QwkBuilder b;
    QwkMessage m = msg(1, 1234567, "ALL");
    // Has 26 characters, one more than the header field holds, so the last letter is lost. No long
    // form is given in the text, and the cut name is what the accessor returns.
    m.from = "A VERY LONG NAME OF TWENTY";
    m.subject = "Re: Greetings";
    m.status = '+';
    m.reference = 99;
    b.conference("1", "One").message(m);
    b.write(work());
    // Set after SetUp has reset the packet settings and before the opening. It acts on the subject
    // accessor, on the loaded header and on the list below alike.
    msgbase::theOpenPacket().settings().strip_re = true;
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    msgbase::MailPacket& p = *msgbase::openedPacket();
    ASSERT_TRUE(p.selectArea(p.areaRecord(1)));
    EXPECT_EQ(p.messageNumber(1), 1234567u);
    EXPECT_EQ(p.messageFrom(1), "A VERY LONG NAME OF TWENT");
    EXPECT_EQ(p.messageTo(1), "ALL");
    EXPECT_EQ(p.messageSubject(1), "Greetings");
    ASSERT_TRUE(p.loadMessage(1));
    const msgbase::MessageHeader& h = msgbase::currentHeader();
    EXPECT_EQ(fieldText(h.subject), "Greetings");
    // Comes from the status character '+', which marks a private message.
    EXPECT_EQ(int(h.is_private), 1);
    EXPECT_EQ(uint32_t(h.reply_to), 99u);
    EXPECT_EQ(int(h.orig_zone), 0);
    // The packet header and the message's own header, 128 bytes each, precede the first text.
    EXPECT_EQ(uint32_t(h.text_offset), 256u);

    // In header list mode record n - 1 of the list answers.
    msgbase::MessageHeader list[2]{};
    list[1].number = 42;
    setFieldText(list[1].from, "Listed");
    setFieldText(list[1].subject, "Re: From the list");
    // The list is a local array, so the header list mode has to be left again before this test
    // returns.
    msgbase::theOpenPacket().setHeaderList(list, 2);
    EXPECT_EQ(p.messageNumber(2), 42u);
    EXPECT_EQ(p.messageFrom(2), "Listed");
    EXPECT_EQ(p.messageSubject(2), "From the list");
    // The limit is now the two records of the list, although the area itself holds a single
    // message.
    EXPECT_TRUE(p.loadMessage(2));
    EXPECT_FALSE(p.loadMessage(3));
    msgbase::theOpenPacket().clearHeaderList();
}

// --- as today's doors write them ----------------------------------------------------

TEST_F(QwkPacketTest, IndexNamesOfFourDigitsActiveFlagFfAndNulPadding) {
    QwkBuilder b;
    QwkMessage m = msg(1, 1, "ALL", {"first line", "second line"});
    m.active = 0xFF;
    m.padding = '\0';
    QwkMessage spaces = msg(1, 2, "ALL", {"padded with spaces"});
    b.conference("1", "One").message(m).message(spaces).indexDigits(4);
    b.write(work());
    ASSERT_TRUE(fs::exists(work() / "0001.NDX"));
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    EXPECT_FALSE(qwk().indexesBuilt());
    EXPECT_EQ(dump(),
              "area 1 \"One\" total 2 personal 0\n"
              " 1: #1 SYSOP -> ALL \"Hello\" 01-11-26 09:00\n"
              "  |first line\n"
              "  |second line\n"
              " 2: #2 SYSOP -> ALL \"Hello\" 01-11-26 09:00\n"
              "  |padded with spaces\n");
    // The NUL bytes are no part of the text.
    ASSERT_TRUE(qwk().selectArea(qwk().areaRecord(1)));
    ASSERT_TRUE(qwk().loadMessage(1));
    // 10 + 1 + 11 + 1 bytes, so 23, though the block on disk has 128. The line end after the last
    // line is kept.
    EXPECT_EQ(qwk().textLength(), std::string("first line\xE3second line\xE3").size());
}

TEST_F(QwkPacketTest, LongFieldLinesAtTheTopOfATextReplaceTheHeaderFields) {
    QwkBuilder b;
    // The field lines are taken and the "@" lines passed over; both are hidden from the text. The
    // first line of neither kind ends this top part, which is why the later "To:" line is ordinary
    // text and does not replace the addressee a second time.
    QwkMessage m = msg(1, 1, "A VERY LONG NAME OF THE RE",
                       {"To: A Very Long Name Of The Recipient", "From: Somebody With A Long Name Too",
                        "Subject: A subject that is longer than the header field", "@MSGID: 1:2/3 12345678",
                        "@TZ: 0100", "@VIA: some tosser 1.0", "The text itself.", "To: not a header line"});
    m.from = "SOMEBODY WITH A LONG NAME";
    m.subject = "A SUBJECT THAT IS LONGER ";
    // A blank line ends the header lines; only the field lines count.
    QwkMessage blank = msg(1, 2, "ALL", {"", "Subject: in the text", "body"});
    // An empty "Subject:" gives no new subject, so the header's "Hello" stays, but as a field line
    // it is hidden all the same.
    QwkMessage kludge_only = msg(1, 3, "ALL", {"@REPLY: 1:2/3 87654321", "Subject:", "Short body"});
    b.conference("1", "One").message(m).message(blank).message(kludge_only);
    b.write(work());
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    EXPECT_EQ(dump(),
              "area 1 \"One\" total 3 personal 0\n"
              " 1: #1 Somebody With A Long Name Too -> A Very Long Name Of The Recipient \"A subject that is "
              "longer than the header field\" 01-11-26 09:00\n"
              "  |The text itself.\n"
              "  |To: not a header line\n"
              " 2: #2 SYSOP -> ALL \"Hello\" 01-11-26 09:00\n"
              "  |\n"
              "  |Subject: in the text\n"
              "  |body\n"
              " 3: #3 SYSOP -> ALL \"Hello\" 01-11-26 09:00\n"
              "  |Short body\n");
    msgbase::MailPacket& p = *msgbase::openedPacket();
    ASSERT_TRUE(p.selectArea(p.areaRecord(1)));
    // The accessors give the long forms too, without the message being loaded.
    EXPECT_EQ(p.messageTo(1), "A Very Long Name Of The Recipient");
    EXPECT_EQ(p.messageFrom(1), "Somebody With A Long Name Too");
    EXPECT_EQ(p.messageSubject(1), "A subject that is longer than the header field");
    // The kludge command shows the hidden lines.
    reader::renderOptions().show_kludges = true;
    ASSERT_TRUE(p.loadMessage(3));
    p.formatText();
    std::vector<std::string> shown;
    for (int i = 1; i <= p.lines.count; ++i) shown.push_back(p.textLine(i));
    EXPECT_EQ(shown, (std::vector<std::string>{"@REPLY: 1:2/3 87654321", "Subject:", "Short body"}));
}

TEST_F(QwkPacketTest, HeaderLinesPastTheFirstBlockAndLinesThatAreCut) {
    // Header lines running over several blocks are read whole; a long
    // one that the text ends in the middle of still counts; a message
    // whose header lines fill more than the looked-at top keeps its
    // header's fields for the lines not reached.
    std::vector<std::string> many(12, "@VIA: " + std::string(90, 'v'));
    // Each of the 12 lines before it takes 97 bytes with its line end, so this one starts at byte
    // 1164 of the text, past nine blocks of 128. That is further than the search for long fields
    // looks.
    many.push_back("Subject: Far down the text");
    many.push_back("Body");
    QwkMessage far = msg(1, 1, "ALL", many);
    QwkMessage early = msg(1, 2, "ALL", {"@VIA: x", "Subject: Found after a kludge", "Body"});
    QwkMessage only = msg(1, 3, "ALL", {});
    // 100 characters for a field of 71: the value is cut to the field and not refused.
    only.lines = {"Subject: " + std::string(100, 's')};
    QwkBuilder b;
    b.conference("1", "One").message(far).message(early).message(only);
    b.write(work());
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    msgbase::MailPacket& p = *msgbase::openedPacket();
    ASSERT_TRUE(p.selectArea(p.areaRecord(1)));
    EXPECT_EQ(p.messageSubject(1), "Hello");
    EXPECT_EQ(p.messageSubject(2), "Found after a kludge");
    EXPECT_EQ(p.messageSubject(3), std::string(71, 's'));
    ASSERT_TRUE(p.loadMessage(1));
    p.formatText();
    // Hiding the top lines has no such limit. All 12 kludges and the subject line are gone from
    // the display, even though the subject was not taken from there.
    ASSERT_EQ(p.lines.count, 1);
    EXPECT_EQ(p.textLine(1), "Body");
}

TEST_F(QwkPacketTest, LongAddresseesCountAsPersonal) {
    // 31 characters. The header field keeps "JOHN JACOB JINGLEHEIMER S", which the SMITH of
    // message 3 would fill in exactly the same way, so only a long form can tell the two apart.
    const std::string user = "JOHN JACOB JINGLEHEIMER SCHMIDT";
    QwkBuilder b;
    b.user(user).conference("1", "One");
    b.message(msg(1, 1, user, {"To: " + user, "for you"}));
    // Cut to the header field without a long form: not the user.
    b.message(msg(1, 2, user, {"for somebody"}));
    b.message(msg(1, 3, user, {"To: JOHN JACOB JINGLEHEIMER SMITH", "not you"}));
    b.message(msg(1, 4, user, {"by HEADERS.DAT"}));
    b.withIndexes(false);
    // The copy holds the same four messages and so gives the place of the fourth header in b. Each
    // message takes two blocks, which puts that header into block 8, at byte 896, and makes the
    // section "[380]".
    QwkBuilder copy = b;
    b.file("HEADERS.DAT", "[" + hex((copy.headerBlock(3) - 1) * 128) + "]\r\nTo: " + user + "\r\n");
    b.write(work());
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    msgbase::MailPacket& p = *msgbase::openedPacket();
    EXPECT_EQ(p.personalCount(p.areaRecord(1)), 2);
    ASSERT_TRUE(p.selectArea(p.areaRecord(1)));
    std::vector<bool> personal;
    for (int n = 1; n <= 4; ++n) personal.push_back((p.readStatus(n) & msgbase::ST_PERSONAL) != 0);
    EXPECT_EQ(personal, (std::vector<bool>{true, false, false, true}));
}

TEST_F(QwkPacketTest, HeadersFileGivesTheLongFieldsByHeaderOffset) {
    QwkBuilder b;
    b.conference("1", "One");
    b.message(msg(1, 1, "ALL", {"To: From The Text", "first"}));
    b.message(msg(1, 2, "ALL", {"second"}));
    b.message(msg(1, 3, "ALL", {"third"}));
    // A section is named by the byte offset of a message header in hexadecimal. The headers are in
    // blocks 2, 4 and 6, so the names are 80, 180 and 280.
    const std::string at1 = hex((b.headerBlock(0) - 1) * 128), at2 = hex((b.headerBlock(1) - 1) * 128);
    const std::string at3 = hex((b.headerBlock(2) - 1) * 128);
    std::string headers;
    // Sections of no header block, of an offset inside a block and past the
    // end of the file, and lines outside any section, are passed over.
    headers += "Subject: before any section\n";
    // Hexadecimal 40 is byte 64, in the middle of the packet header block.
    headers += "[40]\nSubject: inside the packet header\n";
    headers += "[" + at1 + "]\nMessage-ID: <1@bbs>\nSubject: The First Message Has A Long Subject Here\n";
    // Longer forms than the reader holds are cut to 35 and 71 characters.
    headers += "To: Long Recipient From The Headers File\n";
    // The second subject in the same section; the expected dump shows that the later one counts. A
    // repeated section, in contrast, is ignored as a whole.
    headers += "Subject: Longer than the subject field of the reader itself, which holds seventy-one\n";
    // No packet here is that long, so this offset and the "zz" after it, which is no hexadecimal
    // number, name no message.
    headers += "[ffffff]\nSubject: past the end\n";
    headers += "[zz]\n";
    // Keys may be in any case and lines may end in CR LF. The empty subject leaves "Hello" from
    // the header.
    headers += "[" + at2 + "]\r\nFROM: In Any Case Of Its Keys And Long\r\nsubject:\r\n";
    // A second section for the same offset does not count.
    headers += "[" + at1 + "]\nSubject: A second section\n";
    // Utf8: the fields in code page 437, "?" for what it has not.
    headers += "[" + at3 + "]\nUtf8: true\nSubject: Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC 5\nFrom: J\xC3\xBCrgen\n";
    b.file("HEADERS.DAT", headers);
    b.write(work());
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    // Message 1 also shows the order of precedence: the "To" of HEADERS.DAT wins over the "To:"
    // line in the text, and that line is hidden nonetheless.
    EXPECT_EQ(dump(),
              "area 1 \"One\" total 3 personal 0\n"
              " 1: #1 SYSOP -> Long Recipient From The Headers Fil "
              "\"Longer than the subject field of the reader itself, which holds seventy\" "
              "01-11-26 09:00\n"
              "  |first\n"
              " 2: #2 In Any Case Of Its Keys And Long -> ALL \"Hello\" 01-11-26 09:00\n"
              "  |second\n"
              " 3: #3 J\x81rgen -> ALL \"Gr\x81\xE1" "e ? 5\" 01-11-26 09:00\n"
              "  |third\n");
    msgbase::MailPacket& p = *msgbase::openedPacket();
    ASSERT_TRUE(p.selectArea(p.areaRecord(1)));
    ASSERT_TRUE(p.loadMessage(3));
    EXPECT_TRUE(qwk().currentIsUtf8());
    // Loading a plain message after the marked one checks that the mark follows the loaded message
    // and does not stick.
    ASSERT_TRUE(p.loadMessage(2));
    EXPECT_FALSE(qwk().currentIsUtf8());
    // In header list mode the record's text offset names the message.
    msgbase::MessageHeader list[3];
    for (int n = 1; n <= 3; ++n) {
        ASSERT_TRUE(p.loadMessage(n));
        // Copied by value, since the next loadMessage() in the loop overwrites the shared header.
        list[n - 1] = msgbase::currentHeader();
    }
    msgbase::theOpenPacket().setHeaderList(list, 3);
    ASSERT_TRUE(p.loadMessage(3));
    EXPECT_TRUE(qwk().currentIsUtf8());
    ASSERT_TRUE(p.loadMessage(1));
    EXPECT_FALSE(qwk().currentIsUtf8());
    msgbase::theOpenPacket().clearHeaderList();
}

TEST_F(QwkPacketTest, InAUtf8TextA0xE3ThatStartsACharacterEndsNoLine) {
    // "To: " and two kana (each 0xE3 and two continuation bytes), then
    // " Taro"; the same bytes in a text that is not UTF-8 end the line at
    // the first 0xE3.
    const std::string kana = "\xE3\x81\x93\xE3\x82\x93";
    // Both messages have the same bytes, and HEADERS.DAT marks just the first one. Any difference
    // in the result comes from that mark.
    QwkBuilder b;
    b.conference("1", "One");
    b.message(msg(1, 1, "ALL", {"To: " + kana + " Taro", "text"}));
    b.message(msg(1, 2, "ALL", {"To: " + kana + " Taro", "text"}));
    b.file("HEADERS.DAT", "[" + hex((b.headerBlock(0) - 1) * 128) + "]\nUtf8: true\n");
    b.write(work());
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    msgbase::MailPacket& p = *msgbase::openedPacket();
    ASSERT_TRUE(p.selectArea(p.areaRecord(1)));
    EXPECT_EQ(p.messageTo(1), "?? Taro");
    // The first byte after "To: " ends the line here, so the field line is empty and the header's
    // ALL stays.
    EXPECT_EQ(p.messageTo(2), "ALL");
}

TEST_F(QwkPacketTest, ATextMarkedUtf8ByHeadersFileIsShownInCodePage437) {
    // The same bytes: in the message HEADERS.DAT marks as UTF-8 each
    // character is one glyph ("?" for the kana, which has none); in the
    // other one the bytes are glyphs of their own.
    const std::string line = "Gr\xC3\xBC\xC3\x9F" "e \xE3\x81\x93!";
    QwkBuilder b;
    b.conference("1", "One");
    b.message(msg(1, 1, "ALL", {line, "second"}));
    b.message(msg(1, 2, "ALL", {line}));
    b.file("HEADERS.DAT", "[" + hex((b.headerBlock(0) - 1) * 128) + "]\nUtf8: true\n");
    b.write(work());
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    msgbase::MailPacket& p = *msgbase::openedPacket();
    ASSERT_TRUE(p.selectArea(p.areaRecord(1)));
    ASSERT_TRUE(p.loadMessage(1));
    EXPECT_TRUE(p.loadedMessageIsUtf8());
    ASSERT_TRUE(p.formatText());
    // The formatted lines carry the mark of the message they were made from, beside the packet's
    // answer for the loaded one.
    EXPECT_TRUE(p.lines.utf8);
    ASSERT_EQ(p.lines.count, 2);
    // The literal is split because "e" is a hexadecimal digit and would otherwise be read as part
    // of the escape before it. The three bytes of the kana become one "?".
    EXPECT_EQ(p.textLine(1), "Gr\x81\xE1" "e ?!");
    EXPECT_EQ(p.textLine(2), "second");
    ASSERT_TRUE(p.loadMessage(2));
    EXPECT_FALSE(p.loadedMessageIsUtf8());
    ASSERT_TRUE(p.formatText());
    EXPECT_FALSE(p.lines.utf8);
    // Its 0xE3 ends the line.
    EXPECT_EQ(p.textLine(1), "Gr\xC3\xBC\xC3\x9F" "e");
}

TEST_F(QwkPacketTest, HeadersFilesThatDoNotMatchTheMessages) {
    struct Case {
        const char* name;
        std::string headers;
    };
    // Files that give no usable section, or far too much of one. "[80]" is the offset of the only
    // message, so the million sections all name it and none brings a field. The binary case passes
    // its length of 8, because a plain literal would end at its first NUL.
    const Case cases[] = {
        {"empty", ""},
        {"no sections", std::string(100000, 'x')},
        {"a million sections", [] {
             std::string s;
             for (int i = 0; i < 1000000; ++i) s += "[80]\n";
             return s;
         }()},
        {"one endless line", "[80]\nSubject: " + std::string(3000000, 's')},
        {"binary", std::string("\0[\xE3\xFF]\n\0\0", 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(work());
        fs::create_directories(work());
        QwkBuilder b;
        b.conference("1", "One").message(msg(1, 1, "ALL", {"text"})).file("HEADERS.DAT", c.headers);
        b.write(work());
        ASSERT_EQ(open(), msgbase::OPEN_OK);
        msgbase::MailPacket& p = *msgbase::openedPacket();
        ASSERT_TRUE(p.selectArea(p.areaRecord(1)));
        ASSERT_TRUE(p.loadMessage(1));
        EXPECT_EQ(fieldText(msgbase::currentHeader().to), "ALL");
        const std::string subject = fieldText(msgbase::currentHeader().subject);
        // For the endless line either result is accepted: the line ignored, or its subject cut to
        // the 71 characters of the field.
        EXPECT_TRUE(subject == "Hello" || subject == std::string(71, 's')) << subject;
        msgbase::theOpenPacket().end();
    }
}

// The three messages get their subjects from different places: a field line in the text,
// HEADERS.DAT and the header itself. Each source must keep working while the file gets cut at
// changing places.
TEST_F(QwkPacketTest, AMessagesFileCutAnywhereShowsTheMessagesThatAreWhole) {
    QwkBuilder b;
    b.conference("1", "One");
    b.message(msg(1, 1, "ALL", {"Subject: The first message's long subject", "one"}));
    b.message(msg(1, 2, "ALL", {std::string(300, 'x')}));
    b.message(msg(1, 3, "ALL", {"@MSGID: 1:2/3 4", "three"}));
    b.file("HEADERS.DAT", "[" + hex((b.headerBlock(1) - 1) * 128) + "]\nSubject: Second, from HEADERS.DAT\n");
    b.withIndexes(false);
    b.write(work());
    const std::string whole = readFile(work() / "MESSAGES.DAT");
    // Where each message ends.
    const size_t ends[3] = {(b.headerBlock(1) - 1) * 128u, (b.headerBlock(2) - 1) * 128u, whole.size()};
    const std::string subjects[3] = {"The first message's long subject", "Second, from HEADERS.DAT", "Hello"};
    // The steps fall into headers and texts and also onto block ends, 640 being one. The first cut
    // leaves an empty file, which must still open.
    for (size_t cut = 0; cut <= whole.size(); cut += 5) {
        SCOPED_TRACE(cut);
        // The opening before has built this file for a shorter MESSAGES.DAT. Without it the index
        // is made from the file as it is now.
        fs::remove(work() / "001.NDX");
        writeFile(work() / "MESSAGES.DAT", whole.substr(0, cut));
        ASSERT_EQ(open(), msgbase::OPEN_OK);
        msgbase::MailPacket& p = *msgbase::openedPacket();
        const int total = p.messageCount(p.areaRecord(1));
        int whole_messages = 0;
        // With the second header in block 4, message 1 ends at byte 384; message 2 has three text
        // blocks and ends at 896. A cut at 600 thus leaves one whole message, while the header of
        // the second is complete and may be counted in total.
        for (size_t end : ends) whole_messages += end <= cut ? 1 : 0;
        // A message counts once its header block is in the file.
        EXPECT_GE(total, whole_messages);
        EXPECT_LE(total, 3);
        // With no complete header the area is empty and cannot be selected, which is no failure
        // here.
        if (total > 0) {
            ASSERT_TRUE(p.selectArea(p.areaRecord(1)));
        }
        for (int n = 1; n <= whole_messages; ++n) {
            ASSERT_TRUE(p.loadMessage(n));
            EXPECT_EQ(fieldText(msgbase::currentHeader().subject), subjects[n - 1]);
            p.formatText();
            // The 300 letters of message 2 wrap, so its first line has the full width of 79.
            EXPECT_EQ(p.textLine(1), n == 1 ? "one" : n == 2 ? std::string(79, 'x') : "three");
        }
        for (int n = 1; n <= total; ++n) {
            // A message that is not whole may fail to load. If it loads, its text must end inside
            // the file.
            if (!p.loadMessage(n)) continue;
            EXPECT_LE(p.textOffset() + p.textLength(), cut);
        }
        msgbase::theOpenPacket().end();
    }
}

TEST_F(QwkPacketTest, AControlFileOfAMillionLinesCostsNoMoreThanItsConferences) {
    // Line 11 announces 1,000,000 conferences and a million lines follow:
    // the areas stop at 65,535 and the bulletin names are never reached.
    std::string control = "Big BBS\r\n\r\n\r\nSysop\r\n0,BIG\r\n\r\nJOHN DOE\r\n\r\n0\r\n0\r\n999999\r\n";
    // Reserved in advance, so that the string is not moved again and again while it grows by a
    // million lines.
    control.reserve(control.size() + 8000000);
    for (int i = 0; i < 500000; ++i) control += std::to_string(i) + "\r\nConference " + std::to_string(i) + "\r\n";
    writeFile(work() / "CONTROL.DAT", control);
    QwkBuilder b;
    b.message(msg(7, 1, "ALL"));
    // Taken from the builder as bytes and written here, because CONTROL.DAT is the one made above.
    // There are no index files, so they are built for the single message.
    writeFile(work() / "MESSAGES.DAT", b.messagesDat());
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    msgbase::MailPacket& p = *msgbase::openedPacket();
    EXPECT_EQ(p.info.area_count, 65535);
    // Areas count from 1 and the conferences here from 0, so area 65535 is conference 65534. For
    // the same reason conference 7 is found as area 8.
    EXPECT_EQ(p.areaTitle(65535), "Conference 65534");
    const int seven = p.findAreaByTag("7");
    ASSERT_EQ(seven, 8);
    EXPECT_EQ(p.messageCount(p.areaRecord(seven)), 1);
    // 5,244,030 bytes. The file is named after the packet file, PKT, not after the id BIG in
    // CONTROL.DAT.
    EXPECT_EQ(fs::file_size(data() / "PKT.INF"), 1230u + 65535u * 80u);
}

}  // namespace
}  // namespace quillon::packets
