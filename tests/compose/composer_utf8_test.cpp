// Answering UTF-8 messages: the work file of a reply holds the original
// characters, the stored text is the user's UTF-8 with the UTF-8 kludge
// line at its top, and everything else is written in code page 437 as
// always. Whole calls with an editor stand-in that keeps a copy of the
// work file it was given.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "compose/composer.h"
#include "frame/preferences.h"
#include "msgbase/open_packet.h"
#include "msgbase/reply_records.h"
#include "msgbase/reply_store.h"
#include "platform/fixed_text.h"
#include "reader/area_pick_list.h"
#include "support/compose_bench.h"
#include "support/qwk_builder.h"
#include "support/reader_fixture.h"
#include "support/scoped_state.h"
#include "support/screen_fixture.h"
#include "ui/texts.h"

namespace quillon::compose {
namespace {

using testing::ComposeBench;
using testing::kScanF10;

constexpr uint16_t kLocalFlags = msgbase::AF_SCANNED | msgbase::AF_POST;
const std::string kKludge = "\x01" "CHRS: UTF-8 4\r\n";

// The editor keeps what it was given in SEEN.TXT and adds a UTF-8 line.
constexpr const char* kKeepAndAnswer =
    "cp \"$1\" SEEN.TXT 2>/dev/null; printf 'Danke sch\\303\\266n, \\346\\227\\245\\346\\234\\254\\n' >> \"$1\"";
const std::string kAnswerUtf8 = "Danke sch\xC3\xB6n, \xE6\x97\xA5\xE6\x9C\xAC";

class ComposeUtf8 : public ::testing::Test {
protected:
    ComposeBench bench;

    ComposeUtf8() {
        bench.builder.area("1", "UTF8", "UTF-8 chat", kLocalFlags)
            .message("J\xC3\xBCrgen Gro\xC3\x9F", "All", "Gr\xC3\xBC\xC3\x9F" "e",
                     "\x01" "CHRS: UTF-8 4\rGr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln \xE2\x94\x80 \xCE\xB1\xCE\xB2\r");
        bench.builder.area("2", "PLAIN", "Plain chat", kLocalFlags)
            .message("Ann Smith", "All", "Caf\x82", "Un caf\x82 noir\r");
        bench.builder.area("3", "OTHER", "Other chat", kLocalFlags);
        // No quote header: the work file is the quote alone.
        setFieldText(frame::config().reply_other_area_text, "");
    }

    void open() {
        bench.open();
        bench.useEditor(kKeepAndAnswer);
    }

    // The area's preferences as the tests want them: no quote header, and
    // UTF-8 answering as `utf8_answers` says.
    void settle() {
        frame::effectivePreferences().entry_flags = 0;
        frame::effectivePreferences().utf8_answers = utf8_answers;
    }

    int reply(int area) {
        bench.show(area, 1);
        settle();
        ComposeRequest r;
        r.area_tag = bench.packet().areaTag(area);
        r.mode = COMPOSE_REPLY;
        r.reading_area = area;
        r.answered_number = bench.packet().messageNumber(1);
        r.to = fieldText(msgbase::currentHeader().from);
        r.subject = fieldText(msgbase::currentHeader().subject);
        bench.con().extended(kScanF10).type("s");
        return composeMessage(r);
    }

    int newMessage(int area) {
        ComposeRequest r;
        r.area_tag = bench.packet().areaTag(area);
        r.mode = COMPOSE_NEW;
        r.reading_area = area;
        r.to = std::string("All");
        settle();
        bench.con().type("\tNews\r").type("s");
        return composeMessage(r);
    }

    std::string seen() { return testing::readFile(bench.dir / "SEEN.TXT"); }

    uint8_t utf8_answers = frame::UTF8_ANSWERS_YES;
};

TEST_F(ComposeUtf8, AReplyToAUtf8MessageQuotesAndStoresUtf8WithTheKludge) {
    open();
    ASSERT_EQ(reply(1), COMPOSE_DONE);
    // The editor saw the original characters, quoted under the author's
    // initials.
    EXPECT_EQ(seen(), " JG> Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln \xE2\x94\x80 \xCE\xB1\xCE\xB2\n\n");
    // Stored as written, the kludge line first.
    EXPECT_EQ(bench.text(1), kKludge + " JG> Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln \xE2\x94\x80 \xCE\xB1\xCE\xB2\r\n\r\n" +
                                 kAnswerUtf8 + "\r\n");
    const msgbase::ReplyRecord rec = bench.record(1);
    EXPECT_EQ(fieldText(rec.to), "J\xC3\xBCrgen Gro\xC3\x9F");
    EXPECT_EQ(fieldText(rec.subject), "Gr\xC3\xBC\xC3\x9F" "e");
    EXPECT_TRUE(msgbase::replyTextIsUtf8(bench.text(1)));
}

TEST_F(ComposeUtf8, AReplyToACodePage437MessageIsUnchanged) {
    open();
    ASSERT_EQ(reply(2), COMPOSE_DONE);
    // The editor gets UTF-8 made from code page 437, and the text comes
    // back into code page 437: the characters code page 437 lacks are "?".
    EXPECT_EQ(seen(), " AS> Un caf\xC3\xA9 noir\n\n");
    EXPECT_EQ(bench.text(1), " AS> Un caf\x82 noir\r\n\r\nDanke sch\x94n, ??\r\n");
    EXPECT_FALSE(msgbase::replyTextIsUtf8(bench.text(1)));
    EXPECT_EQ(fieldText(bench.record(1).subject), "Caf\x82");
}

TEST_F(ComposeUtf8, ThePreferenceTurnsUtf8AnsweringOff) {
    open();
    utf8_answers = frame::UTF8_ANSWERS_NO;
    ASSERT_EQ(reply(1), COMPOSE_DONE);
    // The quote of the screen's glyphs, the reply in code page 437.
    EXPECT_EQ(seen(), " JG> Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln \xE2\x94\x80 \xCE\xB1?\n\n");
    EXPECT_EQ(bench.text(1), " JG> Gr\x81\xE1" "e aus K\x94ln \xC4 \xE0?\r\n\r\nDanke sch\x94n, ??\r\n");
}

TEST_F(ComposeUtf8, ANewMessageIsUtf8OnlyInAnAreaWhereAUtf8MessageWasRead) {
    open();
    // Nothing read yet: code page 437.
    ASSERT_EQ(newMessage(1), COMPOSE_DONE);
    EXPECT_EQ(bench.text(1), "Danke sch\x94n, ??\r\n");
    bench.show(1, 1);
    ASSERT_TRUE(bench.packet().lines.utf8);
    ASSERT_EQ(newMessage(1), COMPOSE_DONE);
    EXPECT_EQ(bench.text(2), kKludge + kAnswerUtf8 + "\r\n");
    EXPECT_EQ(fieldText(bench.record(2).subject), "News");
    // Another area stays as it was.
    ASSERT_EQ(newMessage(3), COMPOSE_DONE);
    EXPECT_EQ(bench.text(3), "Danke sch\x94n, ??\r\n");
}

TEST_F(ComposeUtf8, AUtf8ReplyEditedAgainStaysUtf8WithOneKludge) {
    open();
    ASSERT_EQ(reply(1), COMPOSE_DONE);
    const std::string first = bench.text(1);
    ComposeRequest again;
    again.area_tag = "UTF8";
    again.mode = COMPOSE_REEDIT;
    again.answered_number = 1;
    bench.con().extended(kScanF10).type("y");
    ASSERT_EQ(composeMessage(again), COMPOSE_DONE);
    // The editor saw the text without the kludge line.
    EXPECT_EQ(seen().find('\x01'), std::string::npos);
    EXPECT_EQ(bench.text(1), first + kAnswerUtf8 + "\r\n");
}

// A QWK packet whose HEADERS.DAT marks its message as UTF-8.
class ComposeUtf8Qwk : public ::testing::Test {
protected:
    ComposeBench bench;

    void open(const std::string& headers) {
        testing::QwkBuilder b;
        b.bbsId("MYBBS").conference("0", "Main");
        testing::QwkMessage m;
        m.from = "JUERGEN";
        m.subject = "Gruesse";
        m.lines = {"Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln", "\xE3\x81\x82 ok"};
        b.message(m);
        const std::filesystem::path work = bench.dir / "work";
        std::filesystem::create_directories(work);
        b.file("HEADERS.DAT", headers);
        b.write(work);
        setFieldText(frame::config().data_dir, (bench.dir / "data").string() + "/");
        std::filesystem::create_directories(bench.dir / "data");
        ASSERT_EQ(msgbase::openPacket((work / "MYBBS.").string(), msgbase::FAMILY_QWK), 0);
        msgbase::theOpenPacket().settings().reply_work_dir = bench.replies.string() + "/";
        bench.packet().openReplies();
        reader::selectAreaTables(1);
        in_dir = std::make_unique<testing::InDirectory>(bench.dir.path());
        bench.useEditor(kKeepAndAnswer);
    }

    int reply() {
        bench.show(1, 1);
        frame::effectivePreferences().entry_flags = 0;
        ComposeRequest r;
        r.area_tag = bench.packet().areaTag(1);
        r.mode = COMPOSE_REPLY;
        r.reading_area = 1;
        r.answered_number = bench.packet().messageNumber(1);
        r.to = fieldText(msgbase::currentHeader().from);
        r.subject = fieldText(msgbase::currentHeader().subject);
        bench.con().extended(kScanF10).type("s");
        return composeMessage(r);
    }

    std::string seen() { return testing::readFile(bench.dir / "SEEN.TXT"); }
    std::unique_ptr<testing::InDirectory> in_dir;
};

TEST_F(ComposeUtf8Qwk, AReplyToAMessageHeadersDatCallsUtf8IsStoredInUtf8) {
    // The message's header block is block 2.
    open("[80]\nUtf8: true\n");
    bench.show(1, 1);
    ASSERT_TRUE(bench.packet().loadedMessageIsUtf8());
    ASSERT_EQ(reply(), COMPOSE_DONE);
    EXPECT_EQ(seen(), " J> Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln\n J> \xE3\x81\x82 ok\n\n");
    // QWK's kludge lines are "@" lines.
    EXPECT_EQ(bench.text(1), "@CHRS: UTF-8 4\r\n J> Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln\r\n J> \xE3\x81\x82 ok\r\n\r\n" +
                                 kAnswerUtf8 + "\r\n");
    EXPECT_TRUE(msgbase::replyTextIsUtf8(bench.text(1)));

    // The reply file carries the text's bytes, line ends as 0xE3.
    bench.packet().closeReplies();
    const std::string msg = testing::readFile(bench.replies / "MYBBS.MSG");
    EXPECT_NE(msg.find("@CHRS: UTF-8 4\xE3 J> Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln\xE3 J> \xE3\x81\x82 ok\xE3\xE3" +
                       kAnswerUtf8 + "\xE3"),
              std::string::npos);
}

TEST_F(ComposeUtf8Qwk, WithoutTheUtf8MarkTheReplyIsCodePage437) {
    open("[80]\nSubject: Gruesse\n");
    bench.show(1, 1);
    ASSERT_FALSE(bench.packet().loadedMessageIsUtf8());
    ASSERT_EQ(reply(), COMPOSE_DONE);
    // The bytes of the text through the table as always (0xE3 ends a
    // line there), the answer in code page 437.
    EXPECT_EQ(bench.text(1),
              " J> Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln\r\n\r\n J> \x81\x82 ok\r\n\r\nDanke sch\x94n, ??\r\n");
}

}  // namespace
}  // namespace quillon::compose
