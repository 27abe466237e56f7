// The OMEN import: packets from the fixture builder, the work files and the
// host information file the opening writes, byte by byte, the messages as
// the reader reads them, and packets that do not follow the layout.

#include "packets/omen/omen_packet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/config_record.h"
#include "msgbase/bluewave_records.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "packets/omen/omen_records.h"
#include "platform/console.h"
#include "platform/fixed_text.h"
#include "reader/text_renderer.h"
#include "support/omen_builder.h"
#include "support/test_paths.h"

namespace quillon::packets {
namespace {

namespace fs = std::filesystem;
using testing::OmenBuilder;
using testing::OmenMessage;
using testing::readFile;
using testing::writeFile;

// Builds OMEN packets in a temporary work folder, opens them through msgbase::openPacket and
// checks both the files the import writes and what the opened packet answers. The fixture
// registers a factory that creates each OmenPacket from the global g_settings, so a test changes
// the settings before it calls open(). During the import this recorder collects the progress calls
// as text, in order. The open packet is a global too: a test that opens again after a success
// calls end() first, and TearDown ends the last one.
class RecordingProgress : public OmenImportProgress {
public:
    void begin() override { events.push_back("begin"); }
    // The import passes a running count, so three messages leave "1", "2", "3" between "begin" and
    // "end".
    void message(uint32_t count) override { events.push_back(std::to_string(count)); }
    void end() override { events.push_back("end"); }
    std::vector<std::string> events;
};

// The factory is a plain function without arguments, so this global is the way for a test to hand
// its settings to the packet.
OmenSettings g_settings;
std::unique_ptr<msgbase::MailPacket> makeTestOmenPacket() { return std::make_unique<OmenPacket>(g_settings); }

class OmenPacketTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The import puts its MSGS files into the work folder and the host information file into
        // the data folder; both must exist before the first open().
        fs::create_directories(work());
        fs::create_directories(data());
        // The settings outlive a test, so an emptied alias or another board id would reach the
        // next test without this reset.
        g_settings = OmenSettings{};
        g_settings.data_dir = data().string() + "/";
        g_settings.board_id = "AB";
        g_settings.user_name = "John Doe";
        g_settings.alias = "Johnny";
        // Points into the current fixture object and is good for this test only; the next SetUp
        // sets it again.
        g_settings.progress = &progress;
        msgbase::theOpenPacket().setFactory(msgbase::FAMILY_OMEN, makeTestOmenPacket);
        msgbase::theOpenPacket().setSettings(msgbase::PacketSettings{});
        // Margins, reformat mode, render options and screen width are global and shape the
        // formatted lines. Fixed values keep the text that dump() returns independent of the tests
        // that ran before.
        frame::config().left_margin = 1;
        frame::config().right_margin = 0;
        reader::setReformatMode(0);
        reader::renderOptions() = reader::RenderOptions{};
        platform::video().resize(80, 25);
        // formatText works through the installed formatter; TearDown takes it out again.
        reader::installTextRenderer();
    }
    void TearDown() override {
        // The packet goes first, while the factory and the formatter it was opened with are still
        // registered.
        msgbase::theOpenPacket().end();
        msgbase::theOpenPacket().setFactory(msgbase::FAMILY_OMEN, nullptr);
        msgbase::theOpenPacket().setTextFormatter(nullptr);
    }

    fs::path work() const { return tmp_ / "WORK"; }
    fs::path data() const { return tmp_ / "DATA"; }

    // Returns the code of the opening, OPEN_OK or an error, and leaves judging it to the test. A
    // normal opening works on WORK/OMENAB, while the information-only one names DATA/AB and so
    // needs no work files, just the AB.INF of an earlier opening.
    int open(bool information_only = false) {
        msgbase::OpenRequest request;
        request.base_path = information_only ? data().string() + "/AB." : work().string() + "/OMENAB.";
        request.family = msgbase::FAMILY_OMEN;
        request.identifier = information_only ? "AB" : "OMENAB";
        request.archiver_type = 1;
        request.information_only = information_only;
        return msgbase::openPacket(request);
    }
    // Call it only after a successful open(): it dereferences the opened packet, and the cast
    // throws if that packet is of another kind.
    OmenPacket& omen() { return dynamic_cast<OmenPacket&>(*msgbase::openedPacket()); }

    // Every area with its counts, every message with its header and lines.
    std::string dump() {
        msgbase::MailPacket& p = *msgbase::openedPacket();
        std::string out;
        for (int a = 1; a <= p.info.area_count; ++a) {
            const msgbase::AreaRef area = p.areaRecord(a);
            const int total = p.messageCount(area);
            out += "area " + fieldText(area.area_number) + " \"" + fieldText(area.area_title) + "\" total " +
                   std::to_string(total) + " personal " + std::to_string(p.personalCount(area)) + "\n";
            // An area without messages cannot be selected, so only its count line is written.
            if (total == 0 || !p.selectArea(area)) continue;
            for (int n = 1; n <= total; ++n) {
                // A message that does not load leaves a visible line and the walk goes on, so one
                // failure does not hide the messages after it.
                if (!p.loadMessage(n)) {
                    out += " " + std::to_string(n) + ": cannot be loaded\n";
                    continue;
                }
                const msgbase::MessageHeader& h = msgbase::currentHeader();
                // Private mark and reply links appear only when they are set: links of "10/-" add
                // " re 10" and no " next".
                out += " " + std::to_string(n) + ": #" + std::to_string(h.number) + " " + fieldText(h.from) + " -> " +
                       fieldText(h.to) + " \"" + fieldText(h.subject) + "\" " + fieldText(h.date) +
                       (h.is_private ? " private" : "") + (h.reply_to ? " re " + std::to_string(h.reply_to) : "") +
                       (h.reply_at ? " next " + std::to_string(h.reply_at) : "") + "\n";
                // The line count and textLine belong to the message formatted last, so this must
                // come before the loop.
                p.formatText();
                for (int i = 1; i <= p.lines.count; ++i) out += "  |" + p.textLine(i) + "\n";
            }
        }
        return out;
    }

    // The n-th (from 0) 194-byte record of MSGS.IDX.
    msgbase::MessageHeader idxRecord(size_t n) {
        const std::string idx = readFile(work() / "MSGS.IDX");
        msgbase::MessageHeader h{};
        // A file too short for record n gives a header of zeros instead of a read past the end.
        // For n = 1 the file needs at least 2 * 194 = 388 bytes.
        if (idx.size() >= (n + 1) * sizeof h) std::memcpy(&h, idx.data() + n * sizeof h, sizeof h);
        return h;
    }
    std::vector<msgbase::IndexRecord> mixRecords() {
        const std::string mix = readFile(work() / "MSGS.MIX");
        // The division drops an incomplete record at the end, so a test that cares about the exact
        // file size has to check it separately.
        std::vector<msgbase::IndexRecord> out(mix.size() / sizeof(msgbase::IndexRecord));
        if (!out.empty()) std::memcpy(out.data(), mix.data(), out.size() * sizeof(msgbase::IndexRecord));
        return out;
    }

    testing::TempDir tmp_;
    RecordingProgress progress;
};

// The common start of most packets here: board 1 and board 2 with no messages. It returns a fresh
// builder, so what one test adds does not reach another.
OmenBuilder twoBoards() {
    OmenBuilder b("AB");
    b.bbs("Omen Test BBS").board(1, "General").board(2, "Chat");
    return b;
}

// --- a whole packet ---------------------------------------------------------------

TEST_F(OmenPacketTest, OpensBoardsAndMessagesAndReadsThem) {
    // Message 11 is personal by the user name and message 12 by the alias, "johnny" against
    // "Johnny", so each area ends up with one personal message.
    twoBoards()
        .sysop("Sam Sysop")
        .message({.number = 10, .board = "1", .from = "SAM SYSOP", .to = "ALL", .subject = "Welcome",
                  .lines = {"First line.", "Second line."}})
        .message({.number = 11, .board = "1", .links = "10/-", .from = "BOB", .to = "JOHN DOE",
                  .subject = "Re: Welcome", .lines = {"Thanks!"}})
        .message({.number = 12, .board = "2", .date = "12-25-26", .time = "10:30", .attributes = "(P)",
                  .from = "ANN", .to = "johnny", .subject = "Secret", .lines = {"Psst."}})
        .write(work());
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    OmenPacket& p = omen();
    EXPECT_EQ(p.info.bbs_name, "Omen Test BBS");
    EXPECT_EQ(p.info.sysop_name, "Sam Sysop");
    EXPECT_EQ(p.info.user_name, "John Doe");
    EXPECT_EQ(p.info.alias, "Johnny");
    // Both limits follow from the message header record, whose name fields take 35 characters and
    // whose subject field takes 71.
    EXPECT_EQ(p.info.name_limit, 35);
    EXPECT_EQ(p.info.subject_limit, 71);
    EXPECT_EQ(p.info.area_count, 2);
    EXPECT_EQ(p.importedMessages(), 3u);
    EXPECT_EQ(dump(),
              "area 1 \"General\" total 2 personal 1\n"
              " 1: #10 SAM SYSOP -> ALL \"Welcome\" 12-24-26 09:00\n"
              "  |First line.\n"
              "  |Second line.\n"
              " 2: #11 BOB -> JOHN DOE \"Re: Welcome\" 12-24-26 09:00 re 10\n"
              "  |Thanks!\n"
              "area 2 \"Chat\" total 1 personal 1\n"
              " 1: #12 ANN -> johnny \"Secret\" 12-25-26 10:30 private\n"
              "  |Psst.\n");
    // One count for each message, and the closing call after the last.
    EXPECT_EQ(progress.events, (std::vector<std::string>{"begin", "1", "2", "3", "end"}));
}

TEST_F(OmenPacketTest, TheWorkFilesHoldHeadersTextsAndIndexAsLaidOut) {
    twoBoards()
        .message({.number = 7, .board = "2", .board_name = "Chat", .links = "3/9", .attributes = "(P)",
                  .from = "ANN", .to = "JOHN DOE", .subject = "Hi", .lines = {"One", "Two"}})
        .message({.number = 8, .board = "2", .from = "BOB", .to = "ALL", .subject = "Yo", .subj_prefix = false,
                  .lines = {"Three"}})
        .write(work());
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    // The texts stand one after another with a bare carriage return after each line and nothing
    // between messages; only offset and length in the header records tell them apart.
    EXPECT_EQ(readFile(work() / "MSGS.DAT"), "One\rTwo\rThree\r");
    EXPECT_EQ(fs::file_size(work() / "MSGS.IDX"), 2u * 194);
    const std::string idx = readFile(work() / "MSGS.IDX");
    // The numbers are copied out byte by byte because some of them, such as the one at 170, do not
    // lie on a boundary of their own size.
    auto u32 = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, idx.data() + at, 4);
        return v;
    };
    auto u16 = [&](size_t at) {
        uint16_t v;
        std::memcpy(&v, idx.data() + at, 2);
        return v;
    };
    EXPECT_EQ(u32(0), 7u);
    // Building the string from a pointer stops at the first zero byte, so this also shows that the
    // text is terminated inside its field.
    EXPECT_EQ(std::string(idx.data() + 4), "ANN");
    EXPECT_EQ(std::string(idx.data() + 40), "JOHN DOE");
    EXPECT_EQ(std::string(idx.data() + 76), "Hi");
    EXPECT_EQ(std::string(idx.data() + 148), "12-24-26 09:00");
    EXPECT_EQ(u16(168), 2);    // board number
    EXPECT_EQ(u32(170), 3u);   // reply-to
    EXPECT_EQ(u32(174), 9u);   // reply-at
    EXPECT_EQ(u32(178), 0u);   // text offset
    EXPECT_EQ(u32(182), 8u);   // "One\rTwo\r"
    EXPECT_EQ(u16(186), 1);    // private
    // The three words are unsigned, so their sum is zero only if each of them is.
    EXPECT_EQ(u16(188) + u16(190) + u16(192), 0);
    // The second text starts where the first ends, at byte 8, and "Three" with its carriage return
    // is 6 bytes long.
    EXPECT_EQ(u32(194 + 178), 8u);
    EXPECT_EQ(u32(194 + 182), 6u);
    EXPECT_EQ(std::string(idx.data() + 194 + 76), "Yo");
    // One index record: board 2 from header 0 on; board 1 has none.
    const auto mix = mixRecords();
    ASSERT_EQ(mix.size(), 1u);
    EXPECT_EQ(fieldText(mix[0].area_number), "2");
    EXPECT_EQ(+mix[0].total_messages, 2);
    EXPECT_EQ(+mix[0].personal_messages, 1);
    // The start is a header number counted from 0, not a byte offset.
    EXPECT_EQ(+mix[0].header_start, 0u);
}

TEST_F(OmenPacketTest, TheHostInformationFileIsAnOmenAreaFile) {
    // 0x7D is 0x40 + 0x20 + 0x10 + 0x08 + 0x04 + 0x01. These bits give the area flags 0x01, 0x06,
    // 0x18, 0x40, 0x80 and 0x20, together 0x00FF, as the third record below expects.
    twoBoards().sysop("Sam Sysop").board(300, "Big", 0x7D).write(work());
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    EXPECT_EQ(omen().hostInformationPath(), (data() / "AB.INF").string());
    const std::string inf = readFile(data() / "AB.INF");
    ASSERT_EQ(inf.size(), 1230u + 3 * 80);
    // The expected header starts as all zeros and is compared whole, so a stray byte in a place
    // not set below fails the test as well.
    std::string expected(1230, '\0');
    expected[0] = '\xFD';
    expected[75] = 1;  // ZIP
    std::memcpy(&expected[76], "John Doe", 8);
    std::memcpy(&expected[119], "Johnny", 6);
    std::memcpy(&expected[192], "Sam Sysop", 9);
    std::memcpy(&expected[235], "Omen Test BBS", 13);
    // The first two words are the length of this header and of one area record, the same numbers
    // the size check above uses. They are copied in the byte order of the machine, which has to be
    // low byte first to match the file.
    const uint16_t words[] = {1230, 80, 14, 186};
    std::memcpy(&expected[976], words, sizeof words);
    expected[984] = 1;
    expected[985] = 35;
    // The name and subject limits, followed by the two characters of the board id.
    expected[986] = 71;
    expected[987] = 'A';
    expected[988] = 'B';
    EXPECT_EQ(inf.substr(0, 1230), expected);
    // Builds one area record: the board number stands twice, as number at 0 and as tag at 6, the
    // title at 27 and the flag word in the last bytes but one, at 77. The rest stays zero and is
    // compared too.
    auto record = [&](const std::string& number, const std::string& title, uint16_t flags) {
        std::string r(80, '\0');
        std::memcpy(&r[0], number.data(), number.size());
        std::memcpy(&r[6], number.data(), number.size());
        std::memcpy(&r[27], title.data(), title.size());
        std::memcpy(&r[77], &flags, 2);
        return r;
    };
    EXPECT_EQ(inf.substr(1230, 80), record("1", "General", 0x0021));
    EXPECT_EQ(inf.substr(1310, 80), record("2", "Chat", 0x0021));
    // 0x7D: post, no public, no private, netmail, alias, scanned.
    EXPECT_EQ(inf.substr(1390, 80), record("300", "Big", 0x00FF));
}

TEST_F(OmenPacketTest, BoardNumbersComeFromTheLowAndHighByte) {
    OmenBuilder b("AB");
    // 44 + 256 does not fit into one byte: the low byte is 44 and the high byte 1, which must come
    // back as 300. Board 0 is an ordinary board and is not skipped.
    b.board(1, "One").board(44 + 256, "Three hundred").board(0, "Zero").write(work());
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    msgbase::MailPacket& p = omen();
    EXPECT_EQ(fieldText(p.areaRecord(1).area_number), "1");
    EXPECT_EQ(fieldText(p.areaRecord(2).area_number), "300");
    EXPECT_EQ(fieldText(p.areaRecord(2).area_tag), "300");
    EXPECT_EQ(fieldText(p.areaRecord(3).area_number), "0");
}

TEST_F(OmenPacketTest, BoardFlagsGiveTheAreaFlags) {
    struct Case {
        uint8_t board;
        uint16_t area;
    };
    // Most cases set a single bit to show what it gives on its own. 0x82 sets the two bits that
    // give nothing, so 0xFF ends at the same 0x00FF as 0x7D would.
    const Case cases[] = {{0x00, 0x0000}, {0x01, 0x0020}, {0x04, 0x0080}, {0x08, 0x0040}, {0x10, 0x0018},
                          {0x20, 0x0006}, {0x40, 0x0001}, {0x82, 0x0000}, {0xFF, 0x00FF}};
    OmenBuilder b("AB");
    // The flag byte serves as the board number too, which keeps the numbers of the boards apart.
    for (const Case& c : cases) b.board(c.board, "B", c.board);
    b.write(work());
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(+omen().areaRecord(int(i) + 1).area_flags, cases[i].area) << int(cases[i].board);
    // The bits add up: 0x01 gives 0x0020 and 0x40 gives 0x0001.
    EXPECT_EQ(omenAreaFlags(0x41), 0x0021);
}

TEST_F(OmenPacketTest, TextsLongerThanTheirFieldsAreCut) {
    OmenBuilder b("AB");
    b.bbs(std::string(45, 'N')).board(1, std::string(20, 'T'));
    b.message({.board = "1", .date = std::string(15, 'D'), .time = "12:00:00", .from = std::string(40, 'F'),
               .to = std::string(40, 'T'), .subject = std::string(80, 'S')});
    b.write(work());
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    msgbase::MailPacket& p = omen();
    EXPECT_EQ(p.info.bbs_name, std::string(40, 'N'));
    // The title in the board list has room for 16 characters; longer titles need the long names
    // file.
    EXPECT_EQ(fieldText(p.areaRecord(1).area_title), std::string(16, 'T'));
    // The fields start at 4, 40, 76 and 148, and the next one after the date at 168. One byte of
    // each is left for the terminating zero, hence 35, 35, 71 and 19 characters.
    const msgbase::MessageHeader h = idxRecord(0);
    EXPECT_EQ(fieldText(h.from), std::string(35, 'F'));
    EXPECT_EQ(fieldText(h.to), std::string(35, 'T'));
    EXPECT_EQ(fieldText(h.subject), std::string(71, 'S'));
    // Date, space and time share 19 characters: 15 for the date and 1 for the space leave 3 of
    // "12:00:00".
    EXPECT_EQ(fieldText(h.date), std::string(15, 'D') + " 12:");
}

// --- long board names and BBS information ------------------------------------------

TEST_F(OmenPacketTest, LongBoardNamesGiveNumberAndTitleOfEveryBoard) {
    // The lines belong to the boards by position, not by number: the first line renames board 1 to
    // 17, and number, tag and title all change with it.
    twoBoards().longNames({"17:The General Discussion Board", "18:Chatting"}).write(work());
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    msgbase::MailPacket& p = omen();
    EXPECT_EQ(fieldText(p.areaRecord(1).area_number), "17");
    EXPECT_EQ(fieldText(p.areaRecord(1).area_tag), "17");
    EXPECT_EQ(fieldText(p.areaRecord(1).area_title), "The General Discussion Board");
    EXPECT_EQ(fieldText(p.areaRecord(2).area_number), "18");
    EXPECT_EQ(fieldText(p.areaRecord(2).area_title), "Chatting");
}

TEST_F(OmenPacketTest, LongBoardNamesThatDoNotCoverEveryBoardAreNotUsed) {
    // The file is used as a whole or not at all. In the first two cases the line for board 1 is
    // good, yet that board keeps its number and title from the board list.
    const std::vector<std::vector<std::string>> files = {
        {"17:Long one"},                    // fewer lines than boards
        {"17:Long one", "no colon here"},   // a line without ":"
        {},                                 // empty
    };
    for (const auto& lines : files) {
        twoBoards().longNames(lines).write(work());
        ASSERT_EQ(open(), msgbase::OPEN_OK);
        msgbase::MailPacket& p = omen();
        EXPECT_EQ(fieldText(p.areaRecord(1).area_number), "1");
        EXPECT_EQ(fieldText(p.areaRecord(1).area_title), "General");
        EXPECT_EQ(fieldText(p.areaRecord(2).area_title), "Chat");
        msgbase::theOpenPacket().end();
    }
}

TEST_F(OmenPacketTest, LongBoardNamesAreCutAtTheirFields) {
    OmenBuilder b("AB");
    // The area record has 6 bytes for the number and 50 for the title, each with its terminating
    // zero: 7 digits are cut to 5 and 60 letters to 49.
    b.board(1, "A").longNames({"1234567:" + std::string(60, 'L')}).write(work());
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    EXPECT_EQ(fieldText(omen().areaRecord(1).area_number), "12345");
    EXPECT_EQ(fieldText(omen().areaRecord(1).area_title), std::string(49, 'L'));
}

TEST_F(OmenPacketTest, TheSelectLineDecidesWhetherBoardsMayBeSelected) {
    struct Case {
        std::vector<std::string> lines;
        bool has_file;
        uint8_t allowed;
    };
    // Selecting is allowed unless a SELECT line says otherwise: without such a line or without the
    // file the answer is 1. Once the line is there, only ON in any case keeps it at 1, and a bare
    // SELECT means 0.
    const Case cases[] = {{{"SELECT ON"}, true, 1},   {{"select on"}, true, 1},  {{"Select On"}, true, 1},
                          {{"SELECT OFF"}, true, 0},  {{"SELECT"}, true, 0},      {{"SYSOP Sam"}, true, 1},
                          {{}, false, 1}};
    for (const Case& c : cases) {
        OmenBuilder b = twoBoards();
        if (c.has_file) b.info(c.lines);
        // The last case has no information file, and the one written by the case before would
        // still lie in the folder.
        fs::remove_all(work());
        b.write(work());
        ASSERT_EQ(open(), msgbase::OPEN_OK);
        EXPECT_EQ(omen().info.offline_area_changes, c.allowed) << (c.lines.empty() ? "" : c.lines[0]);
        // The same line governs both permissions, so they are expected to agree in every case.
        EXPECT_EQ(omen().info.offline_config_allowed, c.allowed);
        msgbase::theOpenPacket().end();
    }
}

TEST_F(OmenPacketTest, TheSysopNameIsTheSysopLineFromItsSeventhCharacter) {
    // "sysop " is 6 characters long, so the name starts at the seventh. The line is found in any
    // case and need not be the first.
    twoBoards().info({"Other line", "sysop Sam Sysop", "SELECT ON"}).write(work());
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    EXPECT_EQ(omen().info.sysop_name, "Sam Sysop");
    msgbase::theOpenPacket().end();
    twoBoards().info({"SYSOP " + std::string(50, 'S')}).write(work());
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    // 50 characters are cut to the 35 a name may have.
    EXPECT_EQ(omen().info.sysop_name, std::string(35, 'S'));
}

// --- messages ------------------------------------------------------------------------

TEST_F(OmenPacketTest, ReplyLinksAndPrivateFlagFollowTheHeaderLine) {
    struct Case {
        std::string links;
        std::string attributes;
        uint32_t reply_to, reply_at;
        uint16_t is_private;
    };
    // A dash stands for no link and is stored as 0. A lone "6" without the slash still sets the
    // first link, and only a capital P makes a message private, alone or beside other letters.
    const Case cases[] = {{"-/-", "()", 0, 0, 0},      {"12/-", "(P)", 12, 0, 1},  {"-/15", "(R)", 0, 15, 0},
                          {"4/5", "(PR)", 4, 5, 1},    {"-/-", "(p)", 0, 0, 0},     {"6", "()", 6, 0, 0}};
    OmenBuilder b = twoBoards();
    for (const Case& c : cases) b.message({.board = "1", .links = c.links, .attributes = c.attributes});
    b.write(work());
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const msgbase::MessageHeader h = idxRecord(i);
        // The field lies at byte 170 of a packed record, so the plus hands the check a copied
        // value instead of a reference to a misaligned number.
        EXPECT_EQ(+h.reply_to, cases[i].reply_to) << cases[i].links;
        EXPECT_EQ(+h.reply_at, cases[i].reply_at) << cases[i].links;
        EXPECT_EQ(+h.is_private, cases[i].is_private) << cases[i].attributes;
    }
}

TEST_F(OmenPacketTest, TheSubjectLosesSubjAndItsRestIsTheFirstTextLine) {
    // The builder puts its own "Subj: " before the first subject, so the file holds it twice and
    // only one may be removed. The second message has no prefix and must keep its subject whole.
    twoBoards()
        .message({.board = "1", .subject = "Subj: twice", .lines = {"after stx"}})
        .message({.board = "1", .subject = "Plain", .subj_prefix = false, .lines = {}})
        .write(work());
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    EXPECT_EQ(fieldText(idxRecord(0).subject), "Subj: twice");
    EXPECT_EQ(fieldText(idxRecord(1).subject), "Plain");
    // The first message gives "after stx" and a carriage return. The second has no lines, but the
    // empty rest of its subject line still counts as one, so it stores a single carriage return.
    EXPECT_EQ(readFile(work() / "MSGS.DAT"), "after stx\r\r");
    EXPECT_EQ(+idxRecord(1).text_length, 1u);
}

TEST_F(OmenPacketTest, MessagesToTheUserOrAliasInAnyCaseArePersonal) {
    twoBoards()
        .message({.board = "1", .to = "JOHN DOE"})
        .message({.board = "1", .to = "john doe"})
        .message({.board = "1", .to = "JOHNNY"})
        .message({.board = "1", .to = "JOHN"})
        .message({.board = "1", .to = "ALL"})
        .write(work());
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    // Two spellings of the user name and the alias make three. "JOHN" only begins like both, and a
    // name has to match in full.
    EXPECT_EQ(omen().personalCount(omen().areaRecord(1)), 3);
    // Without an alias nobody is addressed by an empty name.
    msgbase::theOpenPacket().end();
    // With an empty alias, a message to an empty name would match it by plain comparison. Only the
    // message to John Doe may count, so the result is 1.
    g_settings.alias = "";
    twoBoards().message({.board = "1", .to = ""}).message({.board = "1", .to = "John Doe"}).write(work());
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    EXPECT_EQ(omen().personalCount(omen().areaRecord(1)), 1);
}

TEST_F(OmenPacketTest, BoardsWithoutMessagesHaveNoIndexRecord) {
    twoBoards().board(3, "Empty too").message({.board = "2"}).write(work());
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    msgbase::MailPacket& p = omen();
    EXPECT_EQ(p.messageCount(p.areaRecord(1)), 0);
    // Selecting fails for an area without messages, so callers check the result before they load.
    EXPECT_FALSE(p.selectArea(p.areaRecord(1)));
    EXPECT_EQ(p.messageCount(p.areaRecord(2)), 1);
    EXPECT_EQ(p.messageCount(p.areaRecord(3)), 0);
    // Only board 2 has a run of messages, so three boards give a single index record.
    EXPECT_EQ(mixRecords().size(), 1u);
}

TEST_F(OmenPacketTest, TwoRunsOfOneBoardGiveTwoIndexRecordsAndTheFirstIsReached) {
    twoBoards()
        .board(3, "Third")
        .message({.number = 1, .board = "1"})
        .message({.number = 2, .board = "3"})
        .message({.number = 3, .board = "1"})
        .message({.number = 4, .board = "2"})
        .write(work());
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    const auto mix = mixRecords();
    // Messages are grouped by runs, not by board: the order 1, 3, 1, 2 gives four records for
    // three boards.
    ASSERT_EQ(mix.size(), 4u);
    EXPECT_EQ(fieldText(mix[2].area_number), "1");
    EXPECT_EQ(+mix[2].header_start, 2u);
    msgbase::MailPacket& p = omen();
    // Looking up board 1 stops at its first record, so message 3 in the later run is neither
    // counted nor reached through the area.
    EXPECT_EQ(p.messageCount(p.areaRecord(1)), 1);
    ASSERT_TRUE(p.selectArea(p.areaRecord(1)));
    EXPECT_EQ(p.messageNumber(1), 1u);
    // The board after the repeated run is still found: more index records
    // than boards are looked up.
    EXPECT_EQ(p.messageCount(p.areaRecord(2)), 1);
    ASSERT_TRUE(p.selectArea(p.areaRecord(2)));
    EXPECT_EQ(p.messageNumber(1), 4u);
}

TEST_F(OmenPacketTest, AMessageOfAnUnknownBoardIsStoredButCountedInNoArea) {
    twoBoards()
        .message({.number = 1, .board = "1"})
        .message({.number = 2, .board = "99", .to = "JOHN DOE"})
        .message({.number = 3, .board = "2"})
        .write(work());
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    OmenPacket& p = omen();
    EXPECT_EQ(p.importedMessages(), 3u);
    EXPECT_EQ(+idxRecord(1).number, 2u);
    // The header keeps the board number from the packet even though no area carries it.
    EXPECT_EQ(+idxRecord(1).family_word, 99);
    EXPECT_EQ(p.messageCount(p.areaRecord(1)), 1);
    // Message 2 is addressed to the user but must not raise the count of the board whose run came
    // before it.
    EXPECT_EQ(p.personalCount(p.areaRecord(1)), 0);
    ASSERT_TRUE(p.selectArea(p.areaRecord(2)));
    // The stored message of board 99 takes header 1, so the run of board 2 has to start at header
    // 2 and must not land on the stranger.
    EXPECT_EQ(p.messageNumber(1), 3u);
}

TEST_F(OmenPacketTest, AMessageOfAnUnknownBoardInsideARunDoesNotJoinIt) {
    twoBoards()
        .message({.number = 1, .board = "1"})
        .message({.number = 2, .board = "7"})
        .message({.number = 3, .board = "1"})
        .write(work());
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    msgbase::MailPacket& p = omen();
    ASSERT_TRUE(p.selectArea(p.areaRecord(1)));
    // The message of board 7 ends the run, so message 3 opens a second run of board 1, which the
    // lookup does not reach.
    EXPECT_EQ(p.messageCount(p.areaRecord(1)), 1);
    EXPECT_EQ(p.messageNumber(1), 1u);
    // A number past the end of the area gives 0.
    EXPECT_EQ(p.messageNumber(2), 0u);
}

TEST_F(OmenPacketTest, LongLinesAreStoredAsSeveralLines) {
    const std::string line(600, 'x');
    twoBoards().message({.board = "1", .lines = {"first", line, "last"}}).write(work());
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    // A stored line holds at most 254 characters: 600 are split into 254, 254 and 92, each with
    // its own carriage return, and the neighbouring lines stay whole.
    EXPECT_EQ(readFile(work() / "MSGS.DAT"), "first\r" + std::string(254, 'x') + "\r" + std::string(254, 'x') +
                                                 "\r" + std::string(92, 'x') + "\rlast\r");
}

TEST_F(OmenPacketTest, LineFeedsAloneEndLinesToo) {
    twoBoards().lineEnd("\n").message({.board = "1", .lines = {"a", "b"}}).write(work());
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    // The stored text is the same as for lines that end in carriage return and line feed.
    EXPECT_EQ(readFile(work() / "MSGS.DAT"), "a\rb\r");
    EXPECT_EQ(omen().messageCount(omen().areaRecord(1)), 1);
}

TEST_F(OmenPacketTest, AnEmptyMessageFileGivesAPacketWithoutMessages) {
    // Without a message the builder writes an empty message file; this is a valid packet, unlike
    // one where that file does not exist.
    twoBoards().write(work());
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    EXPECT_EQ(omen().importedMessages(), 0u);
    EXPECT_EQ(readFile(work() / "MSGS.MIX"), "");
}

TEST_F(OmenPacketTest, TheBulletinIsListedWhenThePacketHasOne) {
    twoBoards().bulletin("Welcome!\r\n").write(work());
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    ASSERT_EQ(omen().bulletins().size(), 1u);
    EXPECT_EQ(omen().bulletins()[0].name, "BULLETAB.BBS");
    EXPECT_EQ(omen().bulletins()[0].date.size(), 16u);
    msgbase::theOpenPacket().end();
    // The list follows what is on disk at the opening, so the second opening of the same packet
    // has none.
    fs::remove(work() / "BULLETAB.BBS");
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    EXPECT_TRUE(omen().bulletins().empty());
}

TEST_F(OmenPacketTest, TheNewFilesListIsTheBoardsNfileFile) {
    twoBoards().write(work());
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    EXPECT_EQ(omen().newFilesListPath(), "");
    msgbase::theOpenPacket().end();
    // The name must carry this packet's board id, in any case. The path comes back as the file is
    // spelt on disk, since an upper-case one would not open on a case-sensitive file system.
    twoBoards().file("NFILECD.BBS", "other board\r\n").file("nfileab.bbs", "FILE.ZIP  A file\r\n").write(work());
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    EXPECT_EQ(omen().newFilesListPath(), (work() / "nfileab.bbs").string());
}

TEST_F(OmenPacketTest, ExtractTextCopiesTheCurrentMessage) {
    twoBoards().message({.board = "1", .lines = {"one", "two"}}).write(work());
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    ASSERT_TRUE(omen().selectArea(omen().areaRecord(1)));
    // extractText takes the message loaded last, so an area must be selected and a message loaded
    // first.
    ASSERT_TRUE(omen().loadMessage(1));
    const std::string path = omen().extractText(work().string());
    EXPECT_EQ(path, (work() / "TMP_ANSI.").string());
    EXPECT_EQ(readFile(path), "one\rtwo\r");
}

TEST_F(OmenPacketTest, HeaderListModeCopiesTheListRecord) {
    twoBoards().message({.board = "1", .to = "FROM FILE"}).write(work());
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    ASSERT_TRUE(omen().selectArea(omen().areaRecord(1)));
    msgbase::MessageHeader list[1] = {};
    list[0].number = 42;
    setFieldText(list[0].from, "LISTED");
    setFieldText(list[0].to, "LIST TO");
    // From here on message numbers index the list instead of the area: number 1 is the record
    // prepared above, and number 2 is past its single entry and does not load.
    msgbase::theOpenPacket().setHeaderList(list, 1);
    EXPECT_TRUE(omen().loadMessage(1));
    EXPECT_EQ(+msgbase::currentHeader().number, 42u);
    EXPECT_EQ(omen().messageFrom(1), "LISTED");
    EXPECT_FALSE(omen().loadMessage(2));
    // The addressee always comes from the file.
    EXPECT_EQ(omen().messageTo(1), "FROM FILE");
    // The array is local to this test while the open packet is global, so the list is taken away
    // before the array goes.
    msgbase::theOpenPacket().clearHeaderList();
}

TEST_F(OmenPacketTest, InformationOnlyModeReadsTheHostInformationFile) {
    twoBoards().sysop("Sam Sysop").write(work());
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    msgbase::theOpenPacket().end();
    // Only the host information file of the first opening is left, so all that follows can come
    // from nowhere else.
    fs::remove_all(work());
    ASSERT_EQ(open(true), msgbase::OPEN_OK);
    msgbase::MailPacket& p = omen();
    EXPECT_EQ(p.info.area_count, 2);
    EXPECT_EQ(p.info.user_name, "John Doe");
    EXPECT_EQ(p.info.alias, "Johnny");
    EXPECT_EQ(p.info.sysop_name, "Sam Sysop");
    EXPECT_EQ(p.info.bbs_name, "Omen Test BBS");
    EXPECT_EQ(p.areaTitle(2), "Chat");
    msgbase::theOpenPacket().end();
    fs::remove(data() / "AB.INF");
    // In this mode an absent host information file is reported as OPEN_NO_MEMORY, not as
    // OPEN_FILE_ERROR.
    EXPECT_EQ(open(true), msgbase::OPEN_NO_MEMORY);
}

// --- board ids and names -----------------------------------------------------------

TEST(OmenBoardId, OnlyTwoLettersOrDigitsAreABoardId) {
    for (const char* good : {"AB", "ab", "01", "Z9"}) EXPECT_TRUE(usableOmenBoardId(good)) << good;
    // The id becomes part of file names, so dots, slashes and wildcards are refused along with
    // wrong lengths. The last literal is in two pieces because "\x01A" would be read as one
    // hexadecimal number.
    for (const char* bad : {"", "A", "ABC", "..", "A.", "/A", "A*", "A?", "-A", "A ", "\x01" "A"})
        EXPECT_FALSE(usableOmenBoardId(bad)) << bad;
}

TEST(OmenBoardId, TheBoardIdComesFromTheMessageFileName) {
    testing::TempDir dir;
    EXPECT_EQ(omenBoardIdIn(dir.path().string()), "");
    // None of these three names has a usable id: the first has none, the second one character and
    // the third a dash. They are passed over, not taken in part.
    writeFile(dir / "NEWMSG.TXT", "");
    writeFile(dir / "NEWMSGA.TXT", "");
    writeFile(dir / "NEWMSG-.TXT", "");
    EXPECT_EQ(omenBoardIdIn(dir.path().string()), "");
    writeFile(dir / "newmsgq7.txt", "");
    // The file name is matched in any case, but the id keeps the case it has on disk.
    EXPECT_EQ(omenBoardIdIn(dir.path().string()), "q7");
}

TEST(OmenBoardId, EveryFileNameCarriesTheBoardId) {
    EXPECT_EQ(omenMessageFileName("Q7"), "NEWMSGQ7.TXT");
    EXPECT_EQ(omenBoardListName("Q7"), "SYSTEMQ7.BBS");
    EXPECT_EQ(omenInfoFileName("Q7"), "INFOQ7.BBS");
    EXPECT_EQ(omenLongNamesFileName("Q7"), "BNAMESQ7.BBS");
    EXPECT_EQ(omenBulletinName("Q7"), "BULLETQ7.BBS");
    EXPECT_EQ(omenReplyStoreName("Q7"), "OMENQ7.UPL");
    EXPECT_EQ(omenReplyHeaderName("Q7"), "HEADERQ7.BBS");
    // Replies count from 0 and the number has at least two digits, so the first text is 00.
    EXPECT_EQ(omenReplyTextName("Q7", 0), "MSGQ700.TXT");
    EXPECT_EQ(omenReplyTextName("Q7", 12), "MSGQ712.TXT");
    EXPECT_EQ(omenSelectionName("Q7"), "SELECTQ7.CNF");
    EXPECT_EQ(omenHostInfoName("Q7"), "Q7.INF");
    EXPECT_EQ(omenReturnIdentifier("Q7"), "RETURNQ7");
}

TEST_F(OmenPacketTest, TheFilesOfAnotherBoardIdAreNotRead) {
    twoBoards().write(work());
    // The folder holds a complete packet for AB, but each name is built from the configured id, so
    // nothing in it fits CD. The second id is not two letters or digits and is refused as well.
    g_settings.board_id = "CD";
    EXPECT_EQ(open(), msgbase::OPEN_FILE_ERROR);
    g_settings.board_id = "../";
    EXPECT_EQ(open(), msgbase::OPEN_FILE_ERROR);
    // A refused opening must not leave a host information file for a board that was never read.
    EXPECT_FALSE(fs::exists(data() / "CD.INF"));
}

// --- what does not follow the layout ---------------------------------------------------

TEST_F(OmenPacketTest, AMissingMessageFileOrBoardListIsAFileError) {
    twoBoards().message({.board = "1"}).write(work());
    fs::remove(work() / "NEWMSGAB.TXT");
    EXPECT_EQ(open(), msgbase::OPEN_FILE_ERROR);
    // Written anew so that the message file is back and only the board list is absent in the
    // second half.
    twoBoards().message({.board = "1"}).write(work());
    fs::remove(work() / "SYSTEMAB.BBS");
    EXPECT_EQ(open(), msgbase::OPEN_FILE_ERROR);
}

TEST_F(OmenPacketTest, MessagesThatDoNotFollowTheLayoutStopTheImport) {
    // This message is complete except for its end byte, 0x03; the case that uses it adds that byte
    // and then something more.
    const std::string good = "\x01#1  1:General  12-24-26  09:00  -/-  ()\r\nA => B\r\nSubj: S\x02text\r\n";
    // Each case breaks one rule of the layout: a start byte, number and board joined by a colon,
    // fields two spaces apart, attributes in parentheses, " => " between the names, and 0x02 at
    // the end of the subject.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"no header start", "#1  1:General  12-24-26  09:00  -/-  ()\r\nA => B\r\nS\x02t\r\n\x03\r\n"},
        {"board without colon", "\x01#1  1 General  12-24-26  09:00  -/-  ()\r\nA => B\r\nS\x02t\r\n\x03\r\n"},
        {"four separators", "\x01#1  1:General  12-24-26  09:00 -/- ()\r\nA => B\r\nS\x02t\r\n\x03\r\n"},
        {"attributes without parentheses", "\x01#1  1:General  12-24-26  09:00  -/-  P\r\nA => B\r\nS\x02t\r\n\x03\r\n"},
        {"no arrow", "\x01#1  1:General  12-24-26  09:00  -/-  ()\r\nA -> B\r\nS\x02t\r\n\x03\r\n"},
        {"no subject end", "\x01#1  1:General  12-24-26  09:00  -/-  ()\r\nA => B\r\nSubject\r\n\x03\r\n"},
        {"bytes after the last end", good + "\x03garbage\r\n"},
        {"cut after the header line", "\x01#1  1:General  12-24-26  09:00  -/-  ()\r\n"},
    };
    for (const auto& [what, text] : cases) {
        twoBoards().write(work());
        writeFile(work() / "NEWMSGAB.TXT", text);
        // The recorder keeps collecting over all openings, and an "end" left from the case before
        // would satisfy the check below.
        progress.events.clear();
        EXPECT_EQ(open(), msgbase::OPEN_FILE_ERROR) << what;
        // The box went again.
        ASSERT_FALSE(progress.events.empty()) << what;
        EXPECT_EQ(progress.events.back(), "end") << what;
    }
}

TEST_F(OmenPacketTest, AFileEndingInsideATextKeepsTheMessagesUpToThere) {
    twoBoards()
        .message({.number = 1, .board = "1", .lines = {"a"}})
        .message({.number = 2, .board = "1", .lines = {"b", "c"}})
        .write(work());
    std::string text = readFile(work() / "NEWMSGAB.TXT");
    // Cuts from the last end byte on, so the text of message 2 is there but never closed. A
    // message whose header is complete counts even so, while one cut inside its header refuses the
    // packet.
    text.resize(text.rfind("\x03"));  // no end of the last message
    writeFile(work() / "NEWMSGAB.TXT", text);
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    EXPECT_EQ(omen().importedMessages(), 2u);
    EXPECT_EQ(omen().messageCount(omen().areaRecord(1)), 2);
}

TEST_F(OmenPacketTest, AMessageFileCutAnywhereOpensOrIsRefused) {
    OmenBuilder b = twoBoards();
    b.message({.number = 1, .board = "1", .links = "-/2", .lines = {"one", "two"}})
        .message({.number = 2, .board = "2", .links = "1/-", .attributes = "(P)", .to = "JOHN DOE"})
        .message({.number = 3, .board = "1"});
    b.write(work());
    const std::string full = b.messageFile();
    // Runs from the empty file up to and including the whole one, so each possible break inside a
    // header, text or end mark is tried.
    for (size_t cut = 0; cut <= full.size(); ++cut) {
        writeFile(work() / "NEWMSGAB.TXT", full.substr(0, cut));
        const int r = open();
        // Whether a cut is accepted depends on where it falls; what counts is that no other result
        // comes back.
        ASSERT_TRUE(r == msgbase::OPEN_OK || r == msgbase::OPEN_FILE_ERROR) << cut;
        if (r == msgbase::OPEN_OK) {
            EXPECT_LE(omen().importedMessages(), 3u);
            dump();  // every message that is counted can be read
        }
        msgbase::theOpenPacket().end();
    }
}

TEST_F(OmenPacketTest, ABoardListCutAnywhereGivesTheWholeBoards) {
    OmenBuilder b = twoBoards();
    b.write(work());
    const std::string list = b.boardList();
    for (size_t cut = 0; cut <= list.size(); ++cut) {
        writeFile(work() / "SYSTEMAB.BBS", list.substr(0, cut));
        ASSERT_EQ(open(), msgbase::OPEN_OK) << cut;
        // The BBS name takes 41 bytes, its length byte included, and each board 20: a cut at 60
        // gives no board, 61 gives one and 81 both. The test for less than 41 keeps the unsigned
        // subtraction from wrapping round.
        EXPECT_EQ(omen().info.area_count, cut < 41 ? 0 : (cut - 41) / 20) << cut;
        msgbase::theOpenPacket().end();
    }
}

TEST_F(OmenPacketTest, ALengthByteBeyondTheNameIsCut) {
    OmenBuilder b = twoBoards();
    b.write(work());
    std::string list = b.boardList();
    // The first byte is the length of the BBS name. 255 is far more than the 40 characters of the
    // field and must not draw in the boards behind it.
    list[0] = '\xFF';
    // The first board starts at 41 and keeps the length of its title in its fourth byte; the 16
    // characters after it are the limit.
    list[41 + 3] = '\xFF';
    writeFile(work() / "SYSTEMAB.BBS", list);
    ASSERT_EQ(open(), msgbase::OPEN_OK);
    EXPECT_EQ(omen().info.bbs_name, "Omen Test BBS");  // the rest of the field is zeros
    EXPECT_EQ(omen().areaTitle(1), "General");
}

}  // namespace
}  // namespace quillon::packets
