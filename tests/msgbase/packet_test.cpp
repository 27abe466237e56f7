// The family-independent packet object: openPacket / closePacket, the base
// behaviour a family inherits, the text width, the formatter seam.

#include "msgbase/open_packet.h"
#include "msgbase/packet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/fixed_text.h"
#include "support/bluewave_builder.h"
#include "support/test_paths.h"

namespace quillon::msgbase {
namespace {

namespace fs = std::filesystem;
using testing::BlueWaveBuilder;
using testing::MessageBaseState;
using testing::readFile;
using testing::TempDir;

// A family that keeps its headers in memory and counts header starts in
// messages, as the converted families do. It opens the area and index
// files that the Blue Wave builder writes.
class MemoryFamily : public MailPacket {
public:
    // Static, because the factory takes no arguments and the tests must fill this before an object
    // exists. The messages of all areas lie in one row, and an area's header start says where its
    // own begin.
    static inline std::vector<MessageHeader> headers;
    // Any value but OPEN_OK makes open() return it at once, before a file is touched.
    static inline int open_result = OPEN_OK;
    static inline int closes = 0;

    // Borrows the id of a family that has no object of its own unless a factory is set, so no real
    // family is replaced.
    MemoryFamily() : MailPacket(FAMILY_OMEN) {}
    int open(const std::string& base) override {
        if (open_result != OPEN_OK) return open_result;
        if (!area_file_.open(base + "INF", platform::OpenMode::ReadWrite)) return OPEN_FILE_ERROR;
        if (!index_file_.open(base + "MIX", platform::OpenMode::ReadWrite)) return OPEN_FILE_ERROR;
        if (!readAreaFileHeader()) return OPEN_FILE_ERROR;
        info.user_name = fieldText(area_header_.login_name);
        // What a foreign family would not have: the base clears them.
        info.netmail.crash = true;
        info.max_file_requests = 9;
        info.file_requests_allowed = 1;
        info.colour_new_files = 1;
        if (!allocateAreaWindow()) return OPEN_NO_MEMORY;
        // The base open comes last: it clears the values set above, and it makes the status file
        // through loadMessage(), which needs the headers and area data in place.
        return MailPacket::open(base);
    }
    void close() override {
        ++closes;
        MailPacket::close();
    }
    bool loadMessage(int n) override {
        // Message numbers start at 1 within the area. For message 2 of an area starting at 3, k is
        // 3 + 2 - 1 = 4, the fifth header.
        size_t k = firstMessageIndex() + size_t(n) - 1;
        // The check on n is needed besides the one on k: with a start of 3, message 0 would give k
        // = 2, a valid header that belongs to the area before.
        if (n < 1 || k >= headers.size()) return false;
        // The header must be in place before the base loadMessage() runs. It is copied afresh on
        // each load, so changes made to the current header do not reach the stored one.
        currentHeader() = headers[k];
        return MailPacket::loadMessage(n);
    }
};

std::unique_ptr<MailPacket> makeMemoryFamily() { return std::make_unique<MemoryFamily>(); }

MessageHeader header(const char* to, const char* subject) {
    MessageHeader h{};
    setFieldText(h.to, to);
    setFieldText(h.subject, subject);
    return h;
}

class PacketTest : public ::testing::Test {
protected:
    MessageBaseState state;
    TempDir dir;
    // The factory and the static members outlive a test. A factory left set would break the test
    // that expects OPEN_NOT_BUILT for FAMILY_OMEN. The headers need no reset, since
    // writeMemoryPacket() assigns them anew.
    void TearDown() override {
        theOpenPacket().setFactory(FAMILY_OMEN, nullptr);
        MemoryFamily::open_result = OPEN_OK;
        MemoryFamily::closes = 0;
    }
    // Areas "1" (3 messages) and "2" (2 messages) with header starts given
    // in messages.
    std::string writeMemoryPacket() {
        BlueWaveBuilder b("OMENPKT");
        auto& a1 = b.area("1", "ONE", "One");
        a1.header_start = 0;
        a1.total_messages = 3;
        auto& a2 = b.area("2", "TWO", "Two");
        // Equals the message count of the first area, as the headers of both areas follow each
        // other without a gap.
        a2.header_start = 3;
        a2.total_messages = 2;
        // The first three headers belong to area "1" and the last two to area "2". They must be
        // set before the packet is opened, because opening already loads messages to build the
        // status file.
        MemoryFamily::headers = {header("JOHN DOE", "Re: a"), header("All", "b"), header("x", "c"),
                                 header("johnny", "d"), header("y", "Re: e")};
        theOpenPacket().setFactory(FAMILY_OMEN, makeMemoryFamily);
        return b.write(dir.path());
    }
};

TEST_F(PacketTest, FamiliesWithoutAnObjectCannotBeOpened) {
    BlueWaveBuilder b;
    b.area("1", "A", "A");
    std::string base = b.write(dir.path());
    // The files on disk are good, so the refusal depends on the family alone. Ids that stand for
    // no family get the same answer as known ones without an object.
    for (uint8_t family : {uint8_t(0), FAMILY_HIPPO, FAMILY_OMEN, FAMILY_QWK, uint8_t(5), uint8_t(200)}) {
        SCOPED_TRACE(int(family));
        EXPECT_EQ(openPacket(base, family), OPEN_NOT_BUILT);
        EXPECT_EQ(openedPacket(), nullptr);
    }
    // A refused open must leave no status file behind.
    EXPECT_FALSE(fs::exists(dir / "TESTBBS.XTI"));
}

TEST_F(PacketTest, OpenAndClose) {
    closePacket();  // nothing open: nothing happens
    BlueWaveBuilder b;
    b.area("1", "A", "A");
    std::string base = b.write(dir.path());
    ASSERT_EQ(openPacket(base, FAMILY_BLUEWAVE), OPEN_OK);
    MailPacket* first = openedPacket();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->family(), FAMILY_BLUEWAVE);
    EXPECT_EQ(theOpenPacket().family(), FAMILY_BLUEWAVE);
    EXPECT_EQ(first->basePath(), base);
    closePacket();
    EXPECT_EQ(openedPacket(), nullptr);
    closePacket();
    // The base path ends in a dot because a family appends only the extension, such as "INF". A
    // failed open leaves no packet behind.
    EXPECT_EQ(openPacket((dir / "NOSUCH").string() + ".", FAMILY_BLUEWAVE), OPEN_FILE_ERROR);
    EXPECT_EQ(openedPacket(), nullptr);
}

TEST_F(PacketTest, TheOwnerKeepsThePacketsFactsUntilItsLifeEnds) {
    BlueWaveBuilder b("MYBBS");
    b.area("1", "A", "A");
    OpenPacket& owner = theOpenPacket();
    // The last two values of the request come back from the owner as archiverType() and
    // informationOnly().
    ASSERT_EQ(openPacket(OpenRequest{b.write(dir.path()), FAMILY_BLUEWAVE, "MYBBS", 2, true}), OPEN_OK);
    EXPECT_EQ(owner.packet(), openedPacket());
    EXPECT_TRUE(owner.informationOnly());
    MessageHeader list[1] = {};
    // The owner keeps a pointer to this array and no copy, so the array has to live until end() or
    // clearHeaderList() drops it.
    owner.setHeaderList(list, 1);
    // The closing steps after closePacket still ask for these.
    closePacket();
    EXPECT_EQ(owner.packet(), nullptr);
    EXPECT_EQ(owner.identifier(), "MYBBS");
    EXPECT_EQ(owner.family(), FAMILY_BLUEWAVE);
    EXPECT_EQ(owner.archiverType(), 2);
    // closePacket() ends only the packet object. The identifier, family, archiver type,
    // information flag and header list stay until end() resets them.
    owner.end();
    EXPECT_EQ(owner.identifier(), "");
    EXPECT_EQ(owner.family(), 0);
    EXPECT_EQ(owner.archiverType(), 0);
    EXPECT_FALSE(owner.informationOnly());
    EXPECT_FALSE(owner.headerListMode());

    // A family not built yet is still named, for the box that says so.
    EXPECT_EQ(openPacket(OpenRequest{b.write(dir.path()), FAMILY_QWK, "MYBBS", 1, false}), OPEN_NOT_BUILT);
    EXPECT_EQ(owner.packet(), nullptr);
    EXPECT_EQ(owner.family(), FAMILY_QWK);
    owner.end();
}

TEST_F(PacketTest, AFailedOpenClosesAndDiscardsTheObject) {
    std::string base = writeMemoryPacket();
    for (int rc : {OPEN_FILE_ERROR, OPEN_NO_MEMORY, OPEN_STATUS_CREATE, OPEN_STATUS_WRITE}) {
        SCOPED_TRACE(rc);
        MemoryFamily::open_result = rc;
        // Reset in each round, so that the count checked below belongs to this open alone.
        MemoryFamily::closes = 0;
        EXPECT_EQ(openPacket(base, FAMILY_OMEN), rc);
        // openPacket() itself closes an object whose open failed, as some of its files may be open
        // by then. Exactly one close is expected, before the object is discarded.
        EXPECT_EQ(MemoryFamily::closes, 1);
        EXPECT_EQ(openedPacket(), nullptr);
    }
}

TEST_F(PacketTest, BaseBehaviourOfAnotherFamily) {
    std::string base = writeMemoryPacket();
    ASSERT_EQ(openPacket(base, FAMILY_OMEN), OPEN_OK);
    MailPacket& p = *openedPacket();
    EXPECT_FALSE(p.info.netmail.crash);
    EXPECT_EQ(p.info.max_file_requests, 0);
    EXPECT_EQ(p.info.file_requests_allowed, 0);
    EXPECT_EQ(p.info.colour_new_files, 0);
    EXPECT_EQ(p.info.mixed_case, 1);
    // Opening selects no area; -1 stands for none until selectArea() is called.
    EXPECT_EQ(p.currentArea(), -1);

    // The status file was made through the family's own loadMessage.
    std::string xti = readFile(dir / "OMENPKT.XTI");
    // Two bytes for each of the 3 + 2 messages. Only the first message, to "JOHN DOE", has a bit
    // set; the one to "johnny" stays zero.
    ASSERT_EQ(xti.size(), 10u);
    // The length has to be given, since a string built from the literal alone would stop at the
    // first zero byte.
    EXPECT_EQ(xti, std::string("\x04\0\0\0\0\0\0\0\0\0", 10));  // this family takes no alias

    ASSERT_TRUE(p.selectArea(p.areaRecord(2)));
    EXPECT_EQ(p.firstMessageIndex(), 3u);  // header start counts messages
    EXPECT_EQ(p.messageCount(p.areaRecord(2)), 2);
    ASSERT_TRUE(p.loadMessage(2));
    EXPECT_EQ(fieldText(currentHeader().subject), "Re: e");
    // The setting works while a message is loaded, so the message must be loaded again before its
    // subject changes from "Re: e" to "e".
    MessageBaseState::setStripRe(true);
    ASSERT_TRUE(p.loadMessage(2));
    EXPECT_EQ(fieldText(currentHeader().subject), "e");
    setFieldText(currentHeader().subject, "Re: current");
    // The base takes the subject from the current header and ignores the number: message 1 of this
    // area has the subject "d". The "Re:" is stripped here as well.
    EXPECT_EQ(p.messageSubject(1), "current");

    // A family that does not override these gets empty answers: number 0, no names, no extracted
    // text, and a save that fails without creating a file.
    EXPECT_EQ(p.messageNumber(1), 0u);
    EXPECT_EQ(p.messageFrom(1), "");
    EXPECT_EQ(p.messageTo(1), "");
    EXPECT_EQ(p.extractText(dir.path().string()), "");
    EXPECT_FALSE(p.saveAreaFile((dir / "COPY.INF").string()));
    EXPECT_FALSE(fs::exists(dir / "COPY.INF"));
    EXPECT_EQ(p.unreadCount(p.areaRecord(1)), 3);
}

TEST_F(PacketTest, TextWidth) {
    struct Case {
        int columns, left, right, width;
    };
    // Without a right margin the width is columns - left, so 80 and 5 give 75. With one it is
    // right - left + 1, so 5 and 70 give 66, but never more than columns - left: 5 and 80 give 75,
    // not 76. A left margin of 0 counts as 1, and the result is at least 1, even when the margins
    // cross.
    const Case cases[] = {
        {80, 1, 0, 79},  {80, 0, 0, 79},   {80, 5, 0, 75},   {80, 5, 70, 66}, {80, 1, 79, 79},
        {80, 5, 80, 75}, {132, 1, 0, 131}, {80, 50, 10, 1}, {80, 200, 0, 1}, {80, 10, 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.columns << " " << c.left << " " << c.right);
        EXPECT_EQ(computeTextWidth(c.columns, c.left, c.right), c.width);
    }
}

TEST_F(PacketTest, TextWidthAtOpenComesFromMarginsAndScreen) {
    PacketSettings& settings = theOpenPacket().settings();
    // The settings must be in place before the open, which computes the width once and stores it
    // in info.
    settings.screen_columns = 100;
    settings.left_margin = 3;
    settings.right_margin = 72;
    BlueWaveBuilder b;
    b.area("1", "A", "A");
    ASSERT_EQ(openPacket(b.write(dir.path()), FAMILY_BLUEWAVE), OPEN_OK);
    // 72 - 3 + 1 = 70, which is below the limit of 100 - 3 = 97 set by the screen.
    EXPECT_EQ(openedPacket()->info.text_width, 70);
    closePacket();
    settings.right_margin = 0;
    ASSERT_EQ(openPacket(b.write(dir.path()), FAMILY_BLUEWAVE), OPEN_OK);
    EXPECT_EQ(openedPacket()->info.text_width, 100 - 3);
}

// Each method answers with its own word or count, so the test can tell which one the packet
// called. The format methods write into the packet they are given, which shows that the caller's
// own object is passed on.
class RecordingFormatter : public TextFormatter {
public:
    int calls = 0;
    bool formatText(MailPacket& p) override {
        ++calls;
        p.lines.count = 2;
        p.facts.msgid = "1:2/3 abc";
        return true;
    }
    std::string textLine(MailPacket&, int i) override { return "line " + std::to_string(i); }
    bool formatReplyText(MailPacket& p) override {
        p.lines.count = 1;
        return true;
    }
    std::string replyTextLine(MailPacket&, int i) override { return "reply " + std::to_string(i); }
    std::string writtenTextLine(MailPacket&, int i) override { return "written " + std::to_string(i); }
};

TEST_F(PacketTest, FormattingGoesThroughTheInstalledFormatter) {
    BlueWaveBuilder b;
    b.area("1", "A", "A").message("a", "b", "c", "text");
    ASSERT_EQ(openPacket(b.write(dir.path()), FAMILY_BLUEWAVE), OPEN_OK);
    MailPacket& p = *openedPacket();
    // A stale count. With no formatter installed, formatText() must fail and also clear it, or a
    // caller would go on to ask for lines that do not exist.
    p.lines.count = 5;
    EXPECT_FALSE(p.formatText());
    EXPECT_EQ(p.lines.count, 0);
    EXPECT_EQ(p.textLine(1), "");
    EXPECT_FALSE(p.formatReplyText());
    RecordingFormatter f;
    // Installed while the packet is open: the packet asks the owner for the formatter at each call
    // and does not keep the one it had at open.
    theOpenPacket().setTextFormatter(&f);
    EXPECT_TRUE(p.formatText());
    EXPECT_EQ(f.calls, 1);
    EXPECT_EQ(p.lines.count, 2);
    EXPECT_EQ(p.facts.msgid, "1:2/3 abc");
    EXPECT_EQ(p.textLine(2), "line 2");
    EXPECT_TRUE(p.formatReplyText());
    EXPECT_EQ(p.replyTextLine(1), "reply 1");
    EXPECT_EQ(p.writtenTextLine(2), "written 2");
    // The owner holds only a pointer to f, which is a local object, so it must be taken out before
    // the test ends. After that the packet gives empty lines again.
    theOpenPacket().setTextFormatter(nullptr);
    EXPECT_EQ(p.writtenTextLine(2), "");
}

TEST(CharsetNames, Utf8IsKnownByItsTwoSpellingsInAnyCase) {
    EXPECT_TRUE(charsetIsUtf8("UTF-8"));
    EXPECT_TRUE(charsetIsUtf8("utf-8"));
    EXPECT_TRUE(charsetIsUtf8("Utf8"));
    // An empty name is not taken for UTF-8. The whole name has to match, so a longer one such as
    // "UTF-8X" fails too.
    EXPECT_FALSE(charsetIsUtf8(""));
    EXPECT_FALSE(charsetIsUtf8("IBMPC"));
    EXPECT_FALSE(charsetIsUtf8("UTF-16"));
    EXPECT_FALSE(charsetIsUtf8("UTF-8X"));
    EXPECT_FALSE(charsetIsUtf8("LATIN-1"));
}

TEST_F(PacketTest, AreasWhereAUtf8MessageWasReadAreRememberedWhileOpen) {
    BlueWaveBuilder b;
    b.area("1", "A", "A").message("a", "b", "c", "text");
    b.area("2", "B", "B").message("a", "b", "c", "text");
    b.area("3", "C", "C");
    ASSERT_EQ(openPacket(b.write(dir.path()), FAMILY_BLUEWAVE), OPEN_OK);
    MailPacket& p = *openedPacket();
    // A family that records nothing never says UTF-8.
    EXPECT_FALSE(p.loadedMessageIsUtf8());
    p.noteUtf8Message();  // no area is current yet: nothing to note
    // Area numbers start at 1, so 0 and 4 lie outside the three areas. They must answer false and
    // not read past the record of marks.
    for (int a = 0; a <= 4; ++a) EXPECT_FALSE(p.areaHoldsUtf8(a)) << a;
    ASSERT_TRUE(p.selectArea(p.areaRecord(2)));
    // Takes no area number: the mark goes to the area selected last, here area 2.
    p.noteUtf8Message();
    EXPECT_FALSE(p.areaHoldsUtf8(1));
    EXPECT_TRUE(p.areaHoldsUtf8(2));
    EXPECT_FALSE(p.areaHoldsUtf8(3));
    EXPECT_FALSE(p.areaHoldsUtf8(4));
    closePacket();
    ASSERT_EQ(openPacket(b.write(dir.path()), FAMILY_BLUEWAVE), OPEN_OK);
    // The marks live in the packet object and not in its files, so a new open of the same packet
    // starts with none.
    EXPECT_FALSE(openedPacket()->areaHoldsUtf8(2));
}

TEST_F(PacketTest, ReplyTextCloses) {
    BlueWaveBuilder b;
    b.area("1", "A", "A");
    ASSERT_EQ(openPacket(b.write(dir.path()), FAMILY_BLUEWAVE), OPEN_OK);
    MailPacket& p = *openedPacket();
    testing::writeFile(dir / "R.TXT", "reply");
    ASSERT_TRUE(p.reply_text_file.open((dir / "R.TXT").string(), platform::OpenMode::Read));
    // The flag is kept apart from the file object, so the test sets both by hand, and
    // closeReplyText() has to reset both.
    p.reply_text_open = true;
    p.closeReplyText();
    EXPECT_FALSE(p.reply_text_open);
    EXPECT_FALSE(p.reply_text_file.isOpen());
}

TEST_F(PacketTest, HeaderListRecords) {
    EXPECT_FALSE(theOpenPacket().headerListMode());
    EXPECT_EQ(theOpenPacket().headerListRecord(1), nullptr);
    MessageHeader list[3] = {};
    // No packet is open here: the list belongs to the owner. Records count from 1, so record 1 is
    // list[0] and record 3 is list[2], while 0, 4 and -1 give null.
    theOpenPacket().setHeaderList(list, 3);
    EXPECT_TRUE(theOpenPacket().headerListMode());
    EXPECT_EQ(theOpenPacket().headerListRecord(0), nullptr);
    EXPECT_EQ(theOpenPacket().headerListRecord(1), &list[0]);
    EXPECT_EQ(theOpenPacket().headerListRecord(3), &list[2]);
    EXPECT_EQ(theOpenPacket().headerListRecord(4), nullptr);
    EXPECT_EQ(theOpenPacket().headerListRecord(-1), nullptr);
    // Drops the list without touching the array, so record 1 gives null again.
    theOpenPacket().clearHeaderList();
    EXPECT_FALSE(theOpenPacket().headerListMode());
    EXPECT_EQ(theOpenPacket().headerListRecord(1), nullptr);
}

}  // namespace
}  // namespace quillon::msgbase
