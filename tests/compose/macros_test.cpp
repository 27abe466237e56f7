/*
 * Checks expandMacros by comparing its whole result with an expected text, and parseAddress by
 * comparing the four numbers it finds. Most tests take the struct from sampleSources, change the
 * fields they are about and hand it over, which keeps them apart from program state. The tagline
 * test plugs in a fake that notes the calls made to it. The last two tests work on program-wide
 * state instead: they open a sample packet with beginPacket, look at what currentMacroSources or
 * the window title makes of it, and close it at the end.
 */
#include "compose/macros.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "frame/config_record.h"
#include "msgbase/open_packet.h"
#include "packets/packet_open.h"
#include "platform/fixed_text.h"
#include "platform/headless_console.h"
#include "support/packet_life.h"

namespace quillon::compose {
namespace {

struct Case {
    std::string source;
    std::string expected;
};

void checkCases(const std::vector<Case>& cases, const MacroSources& src) {
    for (const Case& c : cases) {
        SCOPED_TRACE("[" + c.source + "]");
        EXPECT_EQ(expandMacros(c.source, src), c.expected);
    }
}

// Message and reply hold different names, subjects and dates, so a macro that reads the wrong
// header shows up. The three-word names make the middle word matter: first-name and last-name
// macros must step over "B" and "Jane".
MacroSources sampleSources() {
    MacroSources src;
    src.message = {"Ann B Other", "John Smith", "Hello world", "07 Mar 97  12:34"};
    src.reply = {"Sam Q Public", "Mary Jane Watson", "Re: Hello world", "08 Mar 97  09:00"};
    src.area_tag = "comp.os.msdos";
    src.area_title = "MS-DOS programming";
    src.family = msgbase::FAMILY_BLUEWAVE;
    src.bbs_name = "The Board";
    src.sysop_name = "Sys Op";
    src.now = {1997, 3, 7, 23, 59, 59};
    return src;
}

// @AT@ and @LAT@ start from the same tag and turn its dots into underscores, but @AT@ also makes
// capitals and stops after 8 characters, so "comp.os.msdos" ends at its second dot as "COMP_OS_".
// @N@, @FN@ and @LN@ must agree with @RTO@, @RFTO@ and @RLTO@.
TEST(MacrosTest, EveryValue) {
    checkCases(
        {
            {"@AT@", "COMP_OS_"},
            {"@LAT@", "comp_os_msdos"},
            {"@AREA@", "MS-DOS programming"},
            {"@FROM@", "Ann B Other"},
            {"@FFROM@", "Ann"},
            {"@LFROM@", "Other"},
            {"@TO@", "John Smith"},
            {"@FTO@", "John"},
            {"@LTO@", "Smith"},
            {"@SUBJ@", "Hello world"},
            {"@DATE@", "07 Mar 97  12:34"},
            {"@RFROM@", "Sam Q Public"},
            {"@RFFROM@", "Sam"},
            {"@RLFROM@", "Public"},
            {"@RTO@", "Mary Jane Watson"},
            {"@N@", "Mary Jane Watson"},
            {"@RFTO@", "Mary"},
            {"@FN@", "Mary"},
            {"@RLTO@", "Watson"},
            {"@LN@", "Watson"},
            {"@RSUBJ@", "Re: Hello world"},
            {"@RDATE@", "08 Mar 97  09:00"},
            {"@D@", "07 Mar 97"},
            {"@DD@", "07"},
            {"@DM@", "Mar"},
            {"@DY@", "97"},
            {"@T@", "23:59:59"},
            {"@FORMAT@", "BW"},
            {"@VER@", "0.60b"},
            {"@OS@", "D"},
            {"@LONGOS@", "DOS"},
            {"@BBS@", "The Board"},
            {"@SYSOP@", "Sys Op"},
            {"@CR@", "\r\n"},
            {"@PID@", std::to_string(::getpid())},
            // No tagline state: nothing to insert, nothing to choose.
            {"@TAG@", ""},
            {"@GETTAG@", ""},
            // Names are compared in upper case.
            {"@from@", "Ann B Other"},
            {"@Lto@", "Smith"},
        },
        sampleSources());
}

// Two signs in a row are the subtle rows. In "@@FROM@" the first two enclose an empty name, which
// is put back; "FROM" is then plain text and the last sign opens a name that has no end, so
// nothing is expanded. In "@FROM@@TO@" the second sign has closed a name, so the third opens a new
// one.
TEST(MacrosTest, Scanning) {
    checkCases(
        {
            {"", ""},
            {"plain text", "plain text"},
            {" * Original msg was to @TO@@CR@@CR@", " * Original msg was to John Smith\r\n\r\n"},
            {"@FROM@@TO@", "Ann B OtherJohn Smith"},
            {"Quillon/@OS@ - @BBS@", "Quillon/D - The Board"},
            // A blank, CR or LF inside a name gives the text back as it was.
            {"a@b c", "a@b c"},
            {"a @ b", "a @ b"},
            {"mail me@host.com now", "mail me@host.com now"},
            {"@FR\rOM@", "@FR\rOM@"},
            {"@FR\nOM@ x", "@FR\nOM@ x"},
            // An unfinished name at the end is copied back.
            {"me@host.com", "me@host.com"},
            {"x@FROM", "x@FROM"},
            {"@", "@"},
            // "@@" is an unknown empty name.
            {"@@", "@@"},
            {"a@@b", "a@@b"},
            {"@@FROM@", "@@FROM@"},
            // Unknown names come back as written.
            {"@Foo@", "@Foo@"},
            {"@foo.bar@", "@foo.bar@"},
            // A value is not expanded again.
            {"@SUBJ@", "@TO@ here"},
        },
        [] {
            MacroSources src = sampleSources();
            src.message.subject = "@TO@ here";
            return src;
        }());
}

// "." gives a largest width and ":" an exact one, padded with blanks; R and C pad as well, on the
// left or on both sides. A number after a later ":" is an offset counted from 0: in "John Smith"
// the S is at 5, so "@TO:12:5@" takes the five letters of "Smith" and adds seven blanks. Put-back
// text obeys the width too: "@FOO.5@" has 7 characters and is cut to 5.
TEST(MacrosTest, Parameters) {
    checkCases(
        {
            {"@TO.4@", "John"},
            {"@TO:12@", "John Smith  "},
            {"@TO.12@", "John Smith"},
            {"@TO.12R@", "  John Smith"},
            {"@to.12r@", "  John Smith"},
            {"@TO.12C@", " John Smith "},
            // The extra blank of an odd difference goes to the right.
            {"@TO.13C@", " John Smith  "},
            {"@TO.4R@", "John"},
            {"@TO.4C@", "John"},
            {"@TO.3:5@", "Smi"},
            {"@TO:12:5@", "Smith       "},
            {"@TO.12R:5@", "       Smith"},
            {"@TO.12C:5@", "   Smith    "},
            {"@TO.8R:5@", "     Smi"},
            // Width 0: the value from the offset on; centred or right, whole.
            {"@TO.0@", "John Smith"},
            {"@TO.0:5@", "Smith"},
            {"@TO.0R:5@", "John Smith"},
            {"@TO.x@", "John Smith"},
            // An offset past the value leaves nothing, or blanks when padded.
            {"@TO.20:50@", ""},
            {"@TO:3:50@", "   "},
            {"@TO.12R:50@", "            "},
            // ":" after "." belongs to the parameter; the first "." counts.
            {"@DD.1@", "0"},
            {"@DATE.2.5@", "07"},
            // Unknown names: the width applies to the text put back.
            {"@FOO.5@", "@FOO."},
            {"@FOO:8@", "@FOO:8@ "},
            {"@Foo.9R@", " @Foo.9R@"},
        },
        sampleSources());
}

TEST(MacrosTest, Limits) {
    const MacroSources src = sampleSources();
    // A source of 255 characters is expanded completely.
    const std::string plain(255, 'x');
    EXPECT_EQ(expandMacros(plain, src), plain);
    // 251 characters plus the four of "@DD@" make 255, so the closing sign is the last character
    // still inside the limit. The result is shorter, 253.
    const std::string with_macro = std::string(251, 'x') + "@DD@";
    ASSERT_EQ(with_macro.size(), 255u);
    EXPECT_EQ(expandMacros(with_macro, src), std::string(251, 'x') + "07");
    // Nothing grows past 255 characters: not one value, not the whole.
    EXPECT_EQ(expandMacros("@TO:999@", src), "John Smith" + std::string(245, ' '));
    EXPECT_EQ(expandMacros("@TO:200@@TO:200@", src).size(), EXPANDED_TEXT_MAX);
    EXPECT_EQ(expandMacros(std::string(300, 'y'), src), std::string(255, 'y'));
    MacroSources long_subject = src;
    long_subject.message.subject = std::string(400, 's');
    EXPECT_EQ(expandMacros("<@SUBJ@>", long_subject), "<" + std::string(254, 's'));
}

// The tag is cut to 8 characters: in "../../etc/passwd" the first eight are "../../et", six dots
// and slashes that become underscores and two letters that become capitals. @LAT@ keeps the letter
// case and stops after 20.
TEST(MacrosTest, AreaTagsAsFileNames) {
    const Case cases[] = {
        {"comp.os.msdos", "COMP_OS_"},
        {"a b,c", "A_B_C"},
        {"LOCAL", "LOCAL"},
        {"", ""},
        // A tag from the packet never names a path or an option.
        {"../../etc/passwd", "______ET"},
        {"fido\\net", "FIDO_NET"},
        {"-rf", "_RF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        MacroSources src = sampleSources();
        src.area_tag = c.source;
        EXPECT_EQ(expandMacros("@AT@", src), c.expected);
    }
    MacroSources src = sampleSources();
    src.area_tag = "Very.Long Area,Tag/With-More";
    EXPECT_EQ(expandMacros("@LAT@", src), "Very_Long_Area_Tag_W");
}

// A name of one word is its own first and last name. An empty name gives empty text and does not
// make the macro unknown, or it would come back as written.
TEST(MacrosTest, NamesOfOneWord) {
    MacroSources src = sampleSources();
    src.message.from = "Cher";
    src.reply.to = "Sysop";
    checkCases({{"@FFROM@|@LFROM@", "Cher|Cher"}, {"@RFTO@|@RLTO@|@FN@|@LN@", "Sysop|Sysop|Sysop|Sysop"}}, src);
    src.message.from = "";
    checkCases({{"[@FROM@|@FFROM@|@LFROM@]", "[||]"}}, src);
}

// Numbers below 10 get a leading zero and the year is cut to two digits, so 2000 must print as
// "00" and not as "0".
TEST(MacrosTest, DatesAndTimes) {
    struct DateCase {
        platform::LocalTime now;
        std::string expected;  // "@D@|@DD@|@DM@|@DY@|@T@"
    };
    const DateCase cases[] = {
        {{1997, 3, 7, 23, 59, 59}, "07 Mar 97|07|Mar|97|23:59:59"},
        {{2000, 1, 1, 0, 0, 0}, "01 Jan 00|01|Jan|00|00:00:00"},
        {{2026, 12, 31, 9, 5, 3}, "31 Dec 26|31|Dec|26|09:05:03"},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.expected);
        MacroSources src = sampleSources();
        src.now = c.now;
        EXPECT_EQ(expandMacros("@D@|@DD@|@DM@|@DY@|@T@", src), c.expected);
    }
    // The month names are the language file's.
    MacroSources src = sampleSources();
    // The table counts from 0 while the month in now counts from 1: month 3 is months[2]. The byte
    // 0x84 must pass through unchanged; the escape ends before the r, which is no hex digit.
    src.months[2] = "M\x84r";
    EXPECT_EQ(expandMacros("@D@ @DM@", src), "07 M\x84r 97 M\x84r");
}

// Family numbers without a name, 0 and 9, give empty text: @FORMAT@ itself is known, so it is not
// put back.
TEST(MacrosTest, FamilyNames) {
    const std::pair<uint8_t, std::string> cases[] = {
        {msgbase::FAMILY_BLUEWAVE, "BW"}, {msgbase::FAMILY_HIPPO, "Hippo"}, {msgbase::FAMILY_OMEN, "OMEN"},
        {msgbase::FAMILY_QWK, "QWK"},     {0, ""},                          {9, ""}};
    for (const auto& [family, name] : cases) {
        MacroSources src = sampleSources();
        src.family = family;
        EXPECT_EQ(expandMacros("@FORMAT@", src), name) << int(family);
    }
}

// Keeps the file names it is asked for and makes the new tagline from their count, so a result
// such as "tagline 2" tells which choice it came from.
class FakeTaglines : public TaglineMacros {
public:
    std::string currentTagline() override { return current; }
    void chooseTagline(const std::string& file_name) override {
        files.push_back(file_name);
        current = "tagline " + std::to_string(files.size());
    }
    std::string current = "old one";
    std::vector<std::string> files;
};

// The fake lives through the whole test, so the order of the calls matters: @TAG@ reads the
// current text, while @GETTAG@ replaces it with the next number and inserts nothing itself.
TEST(MacrosTest, Taglines) {
    FakeTaglines tags;
    MacroSources src = sampleSources();
    src.taglines = &tags;
    EXPECT_EQ(expandMacros("... @TAG@", src), "... old one");
    // @GETTAG@ then @TAG@ in one line: the tagline just chosen.
    EXPECT_EQ(expandMacros("@GETTAG@... @TAG@", src), "... tagline 1");
    // A parameter names the file for that one choice, as written; no width.
    EXPECT_EQ(expandMacros("@GETTAG.Funny.TAG@[@TAG@]", src), "[tagline 2]");
    EXPECT_EQ(expandMacros("@gettag:5@", src), "");
    EXPECT_EQ(tags.files, (std::vector<std::string>{"", "Funny.TAG", "5"}));
    // The "@gettag:5@" above made the third choice, with "5" as file name. The current text is now
    // "tagline 3", and width 7 cuts it down to the word.
    EXPECT_EQ(expandMacros("@TAG.7@", src), "tagline");
}

// Numbers fill zone, net, node and point from the left, whichever separator stands between them:
// "2/3" is zone 2 and net 3, not net and node. A fifth number is left out. Reading stops at a part
// that is empty, no number or above 65535: "1:99999/1" keeps zone 1 and drops the rest, the valid
// last 1 included.
TEST(MacrosTest, Addresses) {
    struct AddressCase {
        std::string text;
        FidoAddress expected;
    };
    const AddressCase cases[] = {
        {"1:2/3.4", {1, 2, 3, 4}},
        {"1:2/3", {1, 2, 3, 0}},
        {"2/3", {2, 3, 0, 0}},
        {"1:2", {1, 2, 0, 0}},
        {"1", {1, 0, 0, 0}},
        {"1:2/3.4@fidonet", {1, 2, 3, 4}},
        {"1:2/3@fidonet", {1, 2, 3, 0}},
        {"21:1/100.7@fsxnet", {21, 1, 100, 7}},
        {"  1:2/3  ", {1, 2, 3, 0}},
        {"1 2\t3 4 5", {1, 2, 3, 4}},
        {"1.2:3/4", {1, 2, 3, 4}},
        {"1:2/3.4.5", {1, 2, 3, 4}},
        {"65535:65535/65535.65535", {65535, 65535, 65535, 65535}},
        {"0:0/0.0", {0, 0, 0, 0}},
        // Invalid parts end the reading; what was read stays.
        {"", {0, 0, 0, 0}},
        {"abc", {0, 0, 0, 0}},
        {"fidonet 1:2/3", {0, 0, 0, 0}},
        {"-1:2/3", {0, 0, 0, 0}},
        {"+1:2/3", {0, 0, 0, 0}},
        {"65536:1/1", {0, 0, 0, 0}},
        {"1:99999/1", {1, 0, 0, 0}},
        {"1:2/x", {1, 2, 0, 0}},
        {"1x:2/3", {1, 0, 0, 0}},
        {"1::2/3", {1, 0, 0, 0}},
        {"1:2//3", {1, 2, 0, 0}},
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE("[" + c.text + "]");
        const FidoAddress a = parseAddress(c.text);
        EXPECT_EQ(a, c.expected) << a.zone << ":" << a.net << "/" << a.node << "." << a.point;
    }
}

// What the program has at hand: the current header, the open packet and
// the clock.
TEST(MacrosTest, CurrentSources) {
    testing::PacketHome home;
    platform::HeadlessConsole& con = platform::installHeadless();
    // @D@ and @T@ come from the console's clock, so it is set before the sources are read;
    // otherwise the expected text would change with the day.
    con.setTime({2024, 2, 1, 8, 30, 0});
    home.zipPacket(testing::samplePacket(), "MYBBS.SU1");
    packets::PacketSelection sel;
    sel.browse_dir = home.packets().string() + "/";
    sel.file_name = "MYBBS.SU1";
    ASSERT_TRUE(packets::beginPacket(sel));
    msgbase::MailPacket* p = msgbase::openedPacket();
    ASSERT_TRUE(p->selectArea(p->areaRecord(1)));
    ASSERT_TRUE(p->loadMessage(1));
    EXPECT_EQ(expandMacros("@FROM@|@TO@|@SUBJ@|@FORMAT@|@BBS@|@SYSOP@|@D@ @T@", currentMacroSources()),
              "Ann|All|Hello|BW|Test Board|Sam Sysop|01 Feb 24 08:30:00");
    packets::closeOpenedPacket();
}

// The window title follows the configured "Title Name" once a packet is
// open.
TEST(MacrosTest, WindowTitleWhenAPacketOpens) {
    testing::PacketHome home;
    platform::HeadlessConsole& con = platform::installHeadless();
    home.zipPacket(testing::samplePacket(), "MYBBS.SU1");
    packets::PacketSelection sel;
    sel.browse_dir = home.packets().string() + "/";
    sel.file_name = "MYBBS.SU1";

    con.setWindowTitle("Quillon/DOS");
    ASSERT_TRUE(packets::beginPacket(sel));
    EXPECT_EQ(con.windowTitle(), "Quillon/D - Test Board");
    packets::closeOpenedPacket();

    // The title is expanded when a packet opens, so the new template must be in the configuration
    // before the second beginPacket.
    setFieldText(frame::config().title_name, "@SYSOP@ at @BBS@ (@FORMAT@)");
    ASSERT_TRUE(packets::beginPacket(sel));
    EXPECT_EQ(con.windowTitle(), "Sam Sysop at Test Board (BW)");
    packets::closeOpenedPacket();
}

}  // namespace
}  // namespace quillon::compose
