// The QWK area requests: the change list becomes private "ADD" and "DROP"
// messages to the control name in the reply store, each with its own text,
// and they reach the reply file; the list opened again shows them; the
// list saved again replaces them.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "msgbase/area_changes.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "msgbase/reply_records.h"
#include "packets/qwk/qwk_packet.h"
#include "platform/fixed_text.h"
#include "support/packet_life.h"
#include "support/qwk_builder.h"
#include "support/test_paths.h"

namespace quillon::packets {
namespace {

namespace fs = std::filesystem;
using msgbase::AREA_ADD;
using msgbase::AREA_DROP;
using testing::QwkBuilder;
using testing::readFile;

// The factory takes no arguments, so the settings reach the packet through this variable; SetUp
// must fill it before a packet is opened.
QwkSettings g_settings;
std::unique_ptr<msgbase::MailPacket> makeTestQwkPacket() { return std::make_unique<QwkPacket>(g_settings); }

// Gives each test a built QWK packet with three areas, an empty reply directory and a change list.
// Areas are counted from 1 and are not the conference numbers: areas 1, 2 and 3 are conferences 0,
// 7 and 12.
class QwkOfflineTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const fs::path& d : {work(), data(), replies()}) fs::create_directories(d);
        g_settings = QwkSettings{};
        g_settings.data_dir = data().string() + "/";
        // The open packet is one object shared by the whole program, so the factory set here must
        // be taken back in TearDown.
        msgbase::theOpenPacket().setFactory(msgbase::FAMILY_QWK, makeTestQwkPacket);
        msgbase::PacketSettings s;
        s.reply_work_dir = replies().string() + "/";
        s.work_dir = work().string() + "/";
        msgbase::theOpenPacket().setSettings(s);
        QwkBuilder b;
        b.bbsId("MYBBS").conference("0", "Main").conference("7", "Seven").conference("12", "Twelve");
        // The control name becomes the addressee of the requests, and the two control types
        // announce that the door takes both ADD and DROP.
        b.doorId("CONTROLNAME = QMAIL\r\nCONTROLTYPE = ADD\r\nCONTROLTYPE = DROP\r\n");
        b.write(work());
    }
    void TearDown() override {
        changes.close();
        msgbase::theOpenPacket().end();
        msgbase::theOpenPacket().setFactory(msgbase::FAMILY_QWK, nullptr);
    }
    fs::path work() const { return tmp_ / "WORK"; }
    fs::path data() const { return tmp_ / "DATA"; }
    fs::path replies() const { return tmp_ / "REPLY"; }

    // Opens the packet, then its replies, then an empty change list; the list comes last because
    // it needs the packet's area count. The checks are EXPECT and not ASSERT, since ASSERT cannot
    // be used in a function that returns a value. The reference holds until TearDown ends the
    // packet.
    msgbase::MailPacket& open() {
        msgbase::OpenRequest request;
        request.base_path = work().string() + "/PKT.";
        request.family = msgbase::FAMILY_QWK;
        request.identifier = "PKT";
        EXPECT_EQ(msgbase::openPacket(request), msgbase::OPEN_OK);
        msgbase::MailPacket& p = *msgbase::openedPacket();
        p.openReplies();
        EXPECT_TRUE(p.reply_store_open);
        EXPECT_TRUE(changes.create((work() / "OFFLINE.TMP").string(), p.info.area_count));
        return p;
    }
    // The requests in the store: "subject tag to text-file", in order.
    std::vector<std::string> stored(msgbase::MailPacket& p) {
        // Gives lines such as "ADD 7 QMAIL private". Every loadReply() refills the one shared
        // view, so its fields are turned into text before the next reply is loaded.
        std::vector<std::string> out;
        for (int n = 1; n <= p.info.reply_count; ++n) {
            EXPECT_TRUE(p.loadReply(n));
            const msgbase::ReplyView& v = msgbase::replyView();
            out.push_back(fieldText(v.subject) + " " + fieldText(v.area_tag) + " " + fieldText(v.addressee) +
                          ((v.replyFlags & msgbase::RV_PRIVATE) ? " private" : ""));
        }
        return out;
    }
    // One digit for each area in order: 0 for no mark, 1 for AREA_ADD, 2 for AREA_DROP. "201"
    // means drop area 1 and add area 3.
    std::string marks() {
        std::string s;
        for (int a = 1; a <= changes.areaCount(); ++a) s += char('0' + changes.get(a));
        return s;
    }

    // Members are destroyed in reverse order, so the change list goes before the directory that
    // holds its OFFLINE.TMP.
    testing::TempDir tmp_;
    msgbase::AreaChanges changes;
};

TEST_F(QwkOfflineTest, EachMarkBecomesAPrivateRequestToTheControlName) {
    msgbase::MailPacket& p = open();
    ASSERT_EQ(p.info.area_count, 3);
    ASSERT_TRUE(changes.set(2, AREA_ADD));
    ASSERT_TRUE(changes.set(3, AREA_DROP));
    // Set beforehand so that the check below shows saving clears it.
    p.offline_config_changed = true;
    p.saveOfflineConfig(changes);
    EXPECT_EQ(stored(p), (std::vector<std::string>{"ADD 7 QMAIL private", "DROP 12 QMAIL private"}));
    // The count of replies says whether to send: no flag of its own.
    EXPECT_FALSE(p.offline_config_changed);
    ASSERT_TRUE(p.loadReply(1));
    EXPECT_EQ(fieldText(msgbase::replyView().from), "JOHN DOE");
    // Each request has a text file of its own.
    ASSERT_TRUE(p.loadReply(1));
    // Kept as a copy, because loading reply 2 overwrites the view.
    const std::string first = fieldText(msgbase::replyView().text_file);
    ASSERT_TRUE(p.loadReply(2));
    const std::string second = fieldText(msgbase::replyView().text_file);
    EXPECT_NE(first, second);
    EXPECT_EQ(readFile(replies() / first), "ADD\r\n");
    EXPECT_EQ(readFile(replies() / second), "DROP\r\n");
}

TEST_F(QwkOfflineTest, TheRequestsReachTheReplyFile) {
    msgbase::MailPacket& p = open();
    ASSERT_TRUE(changes.set(1, AREA_DROP));
    ASSERT_TRUE(changes.set(2, AREA_ADD));
    ASSERT_TRUE(changes.set(3, AREA_ADD));
    p.saveOfflineConfig(changes);
    // The reply file is written on closing, so it can be read only after this.
    p.closeReplies();
    const std::string msg = readFile(replies() / "MYBBS.MSG");
    // One block for the file header and two for each of three requests: 1 + 3 * 2 = 7.
    ASSERT_EQ(msg.size(), 7u * 128);  // the first block, then header and text of each
    const struct {
        const char* conference;
        uint16_t number;
        const char* subject;
        const char* text;
    } expected[] = {{"0", 0, "DROP", "DROP\xE3"}, {"7", 7, "ADD", "ADD\xE3"}, {"12", 12, "ADD", "ADD\xE3"}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Request i has its header in block 1 + 2i and its text in the next: for i = 2 these are
        // blocks 5 and 6, at bytes 640 and 768.
        const std::string header = msg.substr((1 + 2 * i) * 128, 128);
        const std::string text = msg.substr((2 + 2 * i) * 128, 128);
        // The asterisk is the QWK status of a private message.
        EXPECT_EQ(header[0], '*');
        // In a reply file the message number field carries the conference number as text; the
        // binary field checked below repeats it.
        EXPECT_EQ(trimRight(header.substr(1, 7)), expected[i].conference);
        EXPECT_EQ(trimRight(header.substr(21, 25)), "QMAIL");
        EXPECT_EQ(trimRight(header.substr(46, 25)), "JOHN DOE");
        EXPECT_EQ(trimRight(header.substr(71, 25)), expected[i].subject);
        // The block count includes the header, so a one-block text gives 2.
        EXPECT_EQ(trimRight(header.substr(116, 6)), "2");
        // Low byte first. The casts keep a byte above 127 from turning negative where char is
        // signed.
        EXPECT_EQ(uint8_t(header[123]) | uint8_t(header[124]) << 8, expected[i].number);
        // The byte E3 ends a line in QWK text, in place of the CR LF of the stored text file.
        EXPECT_EQ(trimRight(text), expected[i].text);
    }
    // The texts went with the store.
    for (const auto& e : fs::directory_iterator(replies())) EXPECT_EQ(e.path().filename(), "MYBBS.MSG");
}

TEST_F(QwkOfflineTest, TheListOpenedAgainShowsTheRequestsAndSavingReplacesThem) {
    msgbase::MailPacket& p = open();
    // A reply of the user's own stays whatever the list does.
    ASSERT_TRUE(testing::storeTestReply(replies(), {"John Doe", "Sysop", "Hello", "7", "00001.MSG"}));
    ASSERT_EQ(p.info.reply_count, 1);
    ASSERT_TRUE(changes.set(1, AREA_DROP));
    ASSERT_TRUE(changes.set(3, AREA_ADD));
    p.saveOfflineConfig(changes);
    ASSERT_EQ(p.info.reply_count, 3);

    // Creating the list again clears its marks, so those seen next can only come from the requests
    // in the store.
    ASSERT_TRUE(changes.create((work() / "OFFLINE.TMP").string(), 3));
    p.loadOfflineConfig(changes);
    EXPECT_EQ(marks(), "201");
    // Saved again unchanged: the store stays as it is, byte for byte.
    const std::string store = readFile(replies() / "MYBBS.UPL");
    p.saveOfflineConfig(changes);
    EXPECT_EQ(readFile(replies() / "MYBBS.UPL"), store);

    // Area 1 unmarked, area 2 added, area 3 as it was.
    ASSERT_TRUE(changes.set(1, 0));
    ASSERT_TRUE(changes.set(2, AREA_ADD));
    p.saveOfflineConfig(changes);
    // A request that is still wanted keeps its place and a new one goes to the end, so conference
    // 12 stands before 7 here. The DROP for conference 0 is gone with its mark.
    EXPECT_EQ(stored(p), (std::vector<std::string>{"Hello 7 Sysop", "ADD 12 QMAIL private", "ADD 7 QMAIL private"}));
    // No text file of a request that went is left behind.
    int texts = 0;
    for (const auto& e : fs::directory_iterator(replies()))
        if (e.path().extension() == ".MSG") ++texts;
    // The user's own text and one for each of the two ADD requests.
    EXPECT_EQ(texts, 3);
    // Nothing marked: only the user's reply is left.
    ASSERT_TRUE(changes.create((work() / "OFFLINE.TMP").string(), 3));
    p.saveOfflineConfig(changes);
    EXPECT_EQ(stored(p), std::vector<std::string>{"Hello 7 Sysop"});
}

TEST_F(QwkOfflineTest, AnInactiveRequestIsNoMarkAndStays) {
    msgbase::MailPacket& p = open();
    ASSERT_TRUE(changes.set(2, AREA_ADD));
    p.saveOfflineConfig(changes);
    // Reply 1 is the ADD request just saved; it stays in the store but no longer counts as a
    // request.
    ASSERT_TRUE(p.setReplyInactive(1, true));
    ASSERT_TRUE(changes.create((work() / "OFFLINE.TMP").string(), 3));
    p.loadOfflineConfig(changes);
    EXPECT_EQ(marks(), "000");
    ASSERT_TRUE(changes.set(3, AREA_DROP));
    p.saveOfflineConfig(changes);
    // Area 2 had no mark in the saved list, which would have withdrawn an active request. The
    // inactive one is left alone and the new one is added after it.
    EXPECT_EQ(stored(p), (std::vector<std::string>{"ADD 7 QMAIL private", "DROP 12 QMAIL private"}));
}

TEST_F(QwkOfflineTest, AStoreThatIsNotOpenGetsNothing) {
    msgbase::MailPacket& p = open();
    // The packet itself stays open, so p is still valid; only the reply store is closed.
    p.closeReplies();
    ASSERT_TRUE(changes.set(2, AREA_ADD));
    p.saveOfflineConfig(changes);
    p.loadOfflineConfig(changes);
    EXPECT_FALSE(p.reply_store_open);
    // Neither call may open the store by itself, and saving must not leave a request text behind
    // without one.
    EXPECT_FALSE(fs::exists(replies() / "ADD00001.MSG"));
}

}  // namespace
}  // namespace quillon::packets
