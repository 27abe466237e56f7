// The search filter: the matching rules (fields, options, phrases broken
// over lines), the hiding of what matched nothing over an area and over the
// personal-mail list, and the dialog as the reader's search command.

#include "reader/search_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "area_list_fixture.h"
#include "frame/language_file.h"
#include "msgbase/open_packet.h"
#include "msgbase/status_file.h"
#include "reader/personal_index.h"
#include "reader/reader_hooks.h"
#include "reader/reader_search.h"
#include "reader/text_renderer.h"
#include "support/reader_fixture.h"
#include "support/screen_fixture.h"
#include "support/test_paths.h"
#include "ui/texts.h"

namespace quillon::reader {
namespace {

using testing::ReaderBench;

TEST(SearchFilterMatch, PhrasesAcrossLinesAndWordRules) {
    const std::vector<std::string> lines = {"we met at the old", "mill yesterday", "", "concatenate cat.",
                                            "aaab"};
    struct Case {
        const char* pattern;
        bool ignore_case, whole_word, expected;
    };
    const Case cases[] = {
        {"old mill", true, false, true},        // broken at the line end
        {"OLD MILL", true, false, true},        // case-blind
        {"OLD MILL", false, false, false},      // case must match
        {"the old ", true, false, true},        // ends on the space at the line end
        {"old  mill", true, false, false},      // one line end is one space
        {"yesterday concatenate", true, false, false},  // the empty line lies between
        {"cat", true, true, true},              // "cat." is a whole word
        {"concat", true, true, false},          // part of a word
        {"aab", true, false, true},             // a partial match starts again one on
        {"mill yesterday", true, true, true},
        {"ill", true, true, false},
        {"", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(linesContain(lines, c.pattern, c.ignore_case, c.whole_word), c.expected);
    }
}

TEST(SearchFilterMatch, OptionsLeaveFieldsOut) {
    SearchedMessage m;
    m.from = "Ann Smith";
    m.to = "Bob Jones";
    m.subject = "Garden party";
    m.lines = {"Bring a cake."};
    struct Case {
        const char* text;
        const char* options;
        bool expected;
    };
    const Case cases[] = {
        {"ann", "", true},       {"ann", "F", false},  {"bob", "T", false}, {"bob", "F", true},
        {"garden", "S", false},  {"cake", "X", false}, {"cake", "FTS", true}, {"CAKE", "@", false},
        {"cake", "@", true},     {"party", "!", true}, {"part", "!", false}, {"bring", "FTSX", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + "/" + c.options);
        EXPECT_EQ(messageMatches(m, {SearchWord{c.text, c.options}}), c.expected);
    }
    // Any word that matches is enough; empty words are skipped.
    EXPECT_TRUE(messageMatches(m, {SearchWord{"", ""}, SearchWord{"nothing", ""}, SearchWord{"cake", ""}}));
    EXPECT_FALSE(messageMatches(m, {SearchWord{"", ""}, SearchWord{"nothing", ""}}));
}

// A packet of five messages in area 1 opened on the reader bench, with the
// shipped texts.
class SearchFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& a = bench.builder.area("1", "LOCAL", "Local chat");
        a.message("Ann", "All", "Apples", "Red apples\r");
        a.message("Bob", "All", "Pears", "Green pears\r");
        a.message("Cy", "All", "Plums", "Blue plums and apples\r");
        a.message("Dee", "All", "Figs", "Brown figs\r");
        a.message("Eve", "All", "More apples", "none\r");
        bench.open();
        ui::setLanguageStrings(
            frame::parseLanguageText(testing::readFile(testing::sourceDir() / "data" / "language.eng")));
        readerPlace() = ReaderPlace{1, 1};
        // The reader calls the search with the area of its list current.
        ASSERT_TRUE(packet().selectArea(packet().areaRecord(1)));
    }
    msgbase::MailPacket& packet() { return bench.packet(); }
    // The messages of area 1 that the filter hides.
    std::vector<int> hidden() {
        std::vector<int> out;
        for (int n = 1; n <= 5; ++n)
            if (bench.status(1, n) & msgbase::ST_SEARCH_EXCLUDED) out.push_back(n);
        return out;
    }
    ReaderBench bench;
};

TEST_F(SearchFilterTest, HidesWhatMatchesNothingFromTheFirstOrTheGivenMessage) {
    EXPECT_EQ(applySearchFilter(packet(), {SearchWord{"apples", ""}}, 1, false), 3);
    EXPECT_EQ(hidden(), (std::vector<int>{2, 4}));

    for (int n = 1; n <= 5; ++n) packet().writeStatus(n, 0);
    // From message 3 on: 1 and 2 are not looked at; 4 is the last hidden.
    EXPECT_EQ(applySearchFilter(packet(), {SearchWord{"apples", "X"}}, 3, false), 1);
    EXPECT_EQ(hidden(), (std::vector<int>{3, 4}));
}

TEST_F(SearchFilterTest, NothingMatchedShowsEveryMessageAgain) {
    packet().writeStatus(2, msgbase::ST_READ);
    EXPECT_EQ(applySearchFilter(packet(), {SearchWord{"apples", "FTSX"}}, 1, false), 0);
    EXPECT_TRUE(hidden().empty());
    // Other status bits stay.
    EXPECT_EQ(bench.status(1, 2), msgbase::ST_READ);
}

TEST_F(SearchFilterTest, DialogSearchesOnF10AndDrawsItsForm) {
    auto& con = bench.con();
    // Text 1 "pears", Tab to its options, "x" (upper-cased), Tab to text 2
    // "FIGS" with "@" (case must match: no hit), then F10.
    con.type("pears\tx\tFIGS\t@").extended(0x44);
    ASSERT_TRUE(searchFilter(1, false));
    EXPECT_EQ(hidden(), (std::vector<int>{1, 3, 4, 5}));
    ASSERT_EQ(activeSearchWords().size(), 2u);
    EXPECT_EQ(activeSearchWords()[0].text, "pears");
    EXPECT_EQ(activeSearchWords()[0].options, "X");
    EXPECT_EQ(activeSearchWords()[1].options, "@");
}

TEST_F(SearchFilterTest, DialogScreen) {
    auto& rec = testing::resetRecordingScreen();
    rec.type("apples").extended(0x21).key(0x1b);  // Alt-F: from this message on
    EXPECT_FALSE(searchFilter(1, false));
    ASSERT_FALSE(rec.shots.empty());
    // The window from column 40 - 30 to 40 + 30, rows 3 to 21; the texts at
    // column 22, the options at 55, the check mark at 19.
    EXPECT_EQ(testing_support::shotRows(rec.shots.back(), 3, 21), R"(         ┌───────────────────── Search messages ─────────────────────┐
         │                                                           │
         │           Text to search for               Options        │
         │       #1: apples░░░░░░░░░░░░░░░░░░░░░░░░                  │
         │       #2:                                                 │
         │       #3:                                                 │
         │       #4:                                                 │
         │       #5:                                                 │
         │                                                           │
         │        √ Search from this message on                      │
         │                                                           │
         ├───────────────────────────────────────────────────────────┤
         │                                                           │
         │ Options: ! whole words only                  F10 = search │
         │          @ case must match                   F5 = clear   │
         │          F T S skip From, To, Subject                     │
         │          X skip the message text                          │
         │                                                           │
         └─────────────────────── Esc = cancel ──────────────────────┘
)");
    // Escape searched nothing.
    EXPECT_TRUE(hidden().empty());
}

TEST_F(SearchFilterTest, NoMatchSaysSoAndASecondSearchIsRefused) {
    auto& rec = testing::resetRecordingScreen();
    rec.type("kiwi").extended(0x44).pause(3000);
    EXPECT_FALSE(searchFilter(1, false));
    EXPECT_TRUE(hidden().empty());
    bool said = false;
    for (const std::string& s : rec.shots) said = said || s.find("No message matched the search.") != std::string::npos;
    EXPECT_TRUE(said);

    // While a filter is active nothing is searched and nothing changes.
    readerSearch().active = true;
    packet().writeStatus(2, msgbase::ST_SEARCH_EXCLUDED);
    rec.shots.clear();
    rec.pause(3000);
    EXPECT_FALSE(searchFilter(1, false));
    EXPECT_EQ(hidden(), (std::vector<int>{2}));
    said = false;
    for (const std::string& s : rec.shots) said = said || s.find("A search is active already!") != std::string::npos;
    EXPECT_TRUE(said);
    readerSearch().active = false;
}

// A word that the 4096-byte text buffer holds only in part: the message
// text is read on across the buffer's end.
TEST(SearchFilterWindow, AWordAcrossTheTextBuffersEndIsFound) {
    ReaderBench bench;
    std::string filler;
    for (int i = 0; i < 66; ++i) filler += std::string(60, 'x') + "\r";
    filler += std::string(55, 'y') + "\r";  // 4,082 bytes
    // After the text's leading blank "HAYSTACK" starts at byte 4,092 of the
    // text file and ends at 4,099.
    auto& a = bench.builder.area("1", "LOCAL", "Local chat");
    a.message("Ann", "All", "Long", filler + "find the HAYSTACK here\r");
    a.message("Bob", "All", "Short", "nothing\r");
    bench.open();
    readerPlace() = ReaderPlace{1, 1};
    msgbase::MailPacket& p = bench.packet();
    ASSERT_TRUE(p.selectArea(p.areaRecord(1)));
    EXPECT_EQ(applySearchFilter(p, {SearchWord{"haystack", "!"}}, 1, false), 1);
    EXPECT_EQ(bench.status(1, 1) & msgbase::ST_SEARCH_EXCLUDED, 0);
    EXPECT_NE(bench.status(1, 2) & msgbase::ST_SEARCH_EXCLUDED, 0);
}

// A message read as UTF-8 is searched in the characters the screen shows:
// its sender and its text through their code page 437 forms.
TEST(SearchFilterUtf8, FieldsAndTextAreSearchedAsShown) {
    ReaderBench bench;
    auto& a = bench.builder.area("1", "LOCAL", "Local chat");
    a.message("J\xC3\xBCrgen", "All", "Gr\xC3\xBC\xC3\x9F""e", "\x01""CHRS: UTF-8 4\rSch\xC3\xB6n hier\r");
    a.message("Bob", "All", "Plain", "nothing\r");
    bench.open();
    readerPlace() = ReaderPlace{1, 1};
    msgbase::MailPacket& p = bench.packet();
    ASSERT_TRUE(p.selectArea(p.areaRecord(1)));
    // "\x81" is u-umlaut, "\x94" o-umlaut in code page 437.
    struct Case {
        const char* text;
        const char* options;
    };
    for (const Case& c : {Case{"J\x81rgen", "TSX"}, Case{"Sch\x94n", "FTS"}}) {
        SCOPED_TRACE(c.options);
        EXPECT_EQ(applySearchFilter(p, {SearchWord{c.text, c.options}}, 1, false), 1);
        EXPECT_EQ(bench.status(1, 1) & msgbase::ST_SEARCH_EXCLUDED, 0);
        EXPECT_NE(bench.status(1, 2) & msgbase::ST_SEARCH_EXCLUDED, 0);
        p.writeStatus(2, 0);
    }
}

// Through the reader: the search command opens the dialog, the reader then
// shows the first message that matched.
TEST_F(SearchFilterTest, TheReaderShowsTheMessagesThatMatched) {
    bench.setTitleScan(false);
    bench.setSort(0);
    bench.open();
    readerPlace() = ReaderPlace{1, 1};
    auto& con = bench.con();
    con.type(std::string(1, testing::rk::kSearch)).type("plums").extended(0x44);
    con.type(std::string(1, testing::rk::kSnapshot)).type(std::string(1, testing::rk::kNext));
    con.type(std::string(1, testing::rk::kSnapshot)).pause(4000).type(std::string(1, testing::rk::kQuit));
    try {
        readArea(1);
    } catch (const platform::KeyScriptExhausted&) {
        ADD_FAILURE() << "the reader still waited for a key";
    }
    ASSERT_GE(bench.shots.size(), 1u);
    EXPECT_NE(bench.shots[0].find("Plums"), std::string::npos);
}

// The personal-mail list: the entries of the personal index are searched,
// each in its own area.
class PersonalSearchTest : public testing_support::AreaListFixture {};

TEST_F(PersonalSearchTest, SearchesTheEntriesOfThePersonalIndex) {
    b.area("1", "ONE", "One")
        .message("Ann", "John Doe", "First", "about boats\r")
        .message("Bob", "All", "Second", "about boats\r");
    b.area("2", "TWO", "Two").message("Cy", "John Doe", "Third", "about trains\r");
    b.area("3", "THREE", "Three").message("Dee", "John Doe", "Fourth", "boats again\r");
    open();
    msgbase::theOpenPacket().setTextFormatter(&textRenderer());
    int matched = -1;
    on_read = [&](int) { matched = applySearchFilter(*msgbase::openedPacket(), {SearchWord{"boats", ""}}, 1, true); };
    con().type("\r");
    personalMailScan();
    EXPECT_EQ(matched, 2);
    EXPECT_EQ(status(1, 1) & msgbase::ST_SEARCH_EXCLUDED, 0);
    EXPECT_EQ(status(1, 2) & msgbase::ST_SEARCH_EXCLUDED, 0) << "not in the personal list";
    EXPECT_NE(status(2, 1) & msgbase::ST_SEARCH_EXCLUDED, 0);
    EXPECT_EQ(status(3, 1) & msgbase::ST_SEARCH_EXCLUDED, 0);
}

}  // namespace
}  // namespace quillon::reader
