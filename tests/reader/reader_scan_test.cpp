// The title scan: columns, colours for the user's own and personal mail,
// the cursor bar, excluded messages and gathered lists.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "msgbase/open_packet.h"
#include "msgbase/status_file.h"
#include "reader/reader_hooks.h"
#include "reader/reader_screen.h"
#include "reader/reader_search.h"
#include "reader/reader_sort.h"
#include "support/reader_fixture.h"
#include "support/screen_fixture.h"
#include "ui/screen.h"

namespace quillon::reader {
namespace {

using testing::ReaderBench;

void run(int kind, GatheredList* list = nullptr) {
    try {
        readArea(kind, list);
    } catch (const platform::KeyScriptExhausted&) {
        ADD_FAILURE() << "the reader was still waiting for a key";
    }
}

struct ScanShot {
    std::string text;
    std::vector<std::string> row_attrs;  // attributes of rows 4..7, columns 1..80
};

// 'E' in the title scan takes a shot.
void shootOnE(std::vector<ScanShot>& shots) {
    readerHooks().new_message_in_area = [&shots](int) {
        ScanShot s;
        s.text = testing::screenText();
        for (int r = 4; r <= 7; ++r) s.row_attrs.push_back(testing::screenAttributes(r, 1, 80));
        shots.push_back(s);
    };
}

std::string firstRows(const std::string& text, int last) {
    std::istringstream in(text);
    std::string line, out;
    for (int r = 1; r <= last && std::getline(in, line); ++r) out += line + "\n";
    return out;
}

TEST(TitleScan, ColumnsAndColours) {
    ReaderBench bench;
    bench.setSort(SORT_NONE);
    auto& a = bench.builder.area("1", "LOCAL", "Local chat");
    a.message("Ann Other", "All", "Welcome to the area", "x\r");
    a.message("JOHN DOE", "Ann Other", "My own message", "x\r");
    a.message("Bob", "John Doe", "A letter for John", "x\r");
    bench.open();
    std::vector<ScanShot> shots;
    shootOnE(shots);
    bench.con().type("E").extended(0x50).type("E\x1b");
    run(1);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(firstRows(shots[0].text, 8), R"(──────────────────────────┤ Area LOCAL - Local chat ├───────────────────────────
Msg#    From              To                Subject
────────────────────────────────────────────────────────────────────────────────
      1 Ann Other         All               Welcome to the area
      2 JOHN DOE          Ann Other         My own message
      3 Bob               John Doe          A letter for John


)");
    auto attr = [](const std::string& row, int col) { return row.substr((col - 1) * 2, 2); };
    // Row 1 holds the cursor bar (65 = 0x41) over the whole row.
    std::string bar;
    for (int i = 0; i < 80; ++i) bar += "41";
    EXPECT_EQ(shots[0].row_attrs[0], bar);
    // Row 2: the user's own message: sender in 60 (0x3C); addressee 61.
    EXPECT_EQ(attr(shots[0].row_attrs[1], 1), "3A");   // number: rows colour 58
    EXPECT_EQ(attr(shots[0].row_attrs[1], 9), "3C");
    EXPECT_EQ(attr(shots[0].row_attrs[1], 27), "3D");
    EXPECT_EQ(attr(shots[0].row_attrs[1], 45), "3F");  // subject 63
    // Row 3: personal mail: addressee in 62 (0x3E), sender 59 (0x3B).
    EXPECT_EQ(attr(shots[0].row_attrs[2], 9), "3B");
    EXPECT_EQ(attr(shots[0].row_attrs[2], 27), "3E");
    // After Down the bar is on row 2 and row 1 is plain again.
    EXPECT_EQ(attr(shots[1].row_attrs[0], 9), "3B");
    EXPECT_EQ(attr(shots[1].row_attrs[1], 9), "41");
}

TEST(TitleScan, ExcludedMessagesInTheExcludedColourWhileASearchIsActive) {
    ReaderBench bench;
    bench.setSort(SORT_NONE);
    auto& a = bench.builder.area("1", "LOCAL", "Local chat");
    a.message("Ann", "All", "One", "x\r");
    a.message("Bob", "All", "Two", "x\r");
    bench.open();
    readerHooks().search_filter = [&](int, bool) {
        msgbase::MailPacket& p = bench.packet();
        p.writeStatus(2, p.readStatus(2) | msgbase::ST_SEARCH_EXCLUDED);
        return true;
    };
    std::vector<ScanShot> shots;
    shootOnE(shots);
    // Open message 1, search, jump to the title scan (the search stays).
    bench.con().type("\r/tE\x1b");
    run(1);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].row_attrs[1].substr(0, 2), "42");   // excluded 66
    EXPECT_EQ(shots[0].row_attrs[1].substr(16, 2), "42");
    EXPECT_FALSE(readerSearch().active);
    EXPECT_EQ(bench.status(1, 2) & msgbase::ST_SEARCH_EXCLUDED, 0);
}

TEST(TitleScan, MovesAndGroupsWithFixedKeys) {
    struct Case {
        const char* name;
        std::vector<uint8_t> extended;  // extended keys before the shot
        std::string plain;              // or plain keys
        int bar_row;                    // list row of the bar (1 = screen row 4)
    };
    const Case cases[] = {
        {"down twice", {0x50, 0x50}, "", 3},
        {"up at the top", {0x48}, "", 1},
        {"end", {0x4F}, "", 4},
        {"end then home", {0x4F, 0x47}, "", 1},
        {"tab: next group", {}, "\t", 3},
        {"tab twice", {}, "\t\t", 4},
        {"end, shift-tab", {0x4F, 0x0F}, "", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReaderBench bench;
        bench.setSort(SORT_SUBJECT);
        auto& a = bench.builder.area("1", "LOCAL", "Local chat");
        a.message("Ann", "All", "Apple", "x\r");
        a.message("Ann", "All", "APPLE", "x\r");
        a.message("Ann", "All", "Berry", "x\r");
        a.message("Ann", "All", "Cherry", "x\r");
        bench.open();
        std::vector<ScanShot> shots;
        shootOnE(shots);
        for (uint8_t k : c.extended) bench.con().extended(k);
        bench.con().type(c.plain + "E\x1b");
        run(1);
        ASSERT_EQ(shots.size(), 1u);
        for (int r = 1; r <= 4; ++r)
            EXPECT_EQ(shots[0].row_attrs[r - 1].substr(0, 2) == "41", r == c.bar_row) << "row " << r;
    }
}

// A gathered list held in memory.
class FixedList : public GatheredList {
public:
    std::vector<GatheredMessage> entries;
    int count() override { return static_cast<int>(entries.size()); }
    bool entry(int k, GatheredMessage& out) override {
        if (k < 1 || k > count()) return false;
        out = entries[k - 1];
        return true;
    }
};

TEST(TitleScan, GatheredListShowsAreaTagsAndReadsThroughTheEntries) {
    ReaderBench bench;
    bench.setSort(SORT_SUBJECT);
    bench.builder.area("1", "LOCAL", "Local chat").message("Ann", "John Doe", "Zeta", "In local\r");
    auto& b = bench.builder.area("2", "FIDOCHAT", "Fido chat");
    b.message("Bob", "All", "Other", "x\r");
    b.message("Cid", "John Doe", "Alpha", "In fido\r");
    bench.open();

    FixedList list;
    msgbase::MailPacket& p = bench.packet();
    for (auto [area, n] : {std::pair{1, 1}, std::pair{2, 2}}) {
        msgbase::AreaRef ref = p.areaRecord(area);
        p.selectArea(ref);
        p.loadMessage(n);
        GatheredMessage e;
        e.area = static_cast<uint16_t>(area);
        e.message = static_cast<uint16_t>(n);
        e.header = msgbase::currentHeader();
        list.entries.push_back(e);
    }
    std::vector<ScanShot> shots;
    shootOnE(shots);
    // Gathered order is kept (no sorting); Enter reads entry 2 and marks it.
    bench.con().type("E").extended(0x50).type("\r");
    bench.con().type(std::string(1, testing::rk::kSnapshot) + testing::rk::kReplyMark +
                     testing::rk::kQuit + "\x1b");
    run(LIST_PERSONAL, &list);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(firstRows(shots[0].text, 5), R"(───────────────────────────────┤ Personal mail ├────────────────────────────────
Area    From              To                Subject
────────────────────────────────────────────────────────────────────────────────
LOCAL   Ann               John Doe          Zeta
FIDOCHA Cid               John Doe          Alpha
)");
    ASSERT_EQ(bench.shots.size(), 1u);
    EXPECT_NE(bench.shots[0].find("Msg  : 2/2  #2"), std::string::npos);
    EXPECT_NE(bench.shots[0].find("In fido"), std::string::npos);
    EXPECT_EQ(bench.status(2, 2), msgbase::ST_PERSONAL | msgbase::ST_READ | msgbase::ST_MARK_REPLY);
    EXPECT_EQ(bench.status(1, 1), msgbase::ST_PERSONAL);
    EXPECT_EQ(bench.status(2, 1), 0);
}

TEST(TitleScan, GatheredKindWithoutAListDoesNothing) {
    ReaderBench bench;
    bench.builder.area("1", "LOCAL", "Local chat").message("Ann", "All", "One", "x\r");
    bench.open();
    ui::putString(1, 1, "menu", 0x1E);
    const std::string before = testing::screenText();
    // An empty key script: a scan that waited for a key would fail the run.
    run(LIST_PERSONAL, nullptr);
    run(LIST_REPLY_MARKS, nullptr);
    EXPECT_EQ(testing::screenText(), before);
    EXPECT_EQ(bench.status(1, 1), 0);
}

// A taller terminal gives a longer scan: the list follows a resize while it
// waits, with the bar on its message and the closing rule on the last row.
TEST(TitleScan, ATallerScreenShowsMoreMessages) {
    ReaderBench bench;
    bench.setSort(SORT_NONE);
    auto& a = bench.builder.area("1", "LOCAL", "Local chat");
    for (int m = 1; m <= 40; ++m) a.message("Ann", "All", "Subject " + std::to_string(m), "x\r");
    bench.open();
    std::vector<ScanShot> shots;
    shootOnE(shots);
    ui::setFollowTerminal(true);
    bench.con().extended(0x50).type("E").resizeTo(100, 40).type("E\x1b");
    run(1);
    ui::setFollowTerminal(false);
    ASSERT_EQ(shots.size(), 2u);
    // 80 x 25: messages 1 to 21 on rows 4 to 24.
    EXPECT_NE(shots[0].text.find("Subject 21"), std::string::npos);
    EXPECT_EQ(shots[0].text.find("Subject 22"), std::string::npos);
    // 100 x 40: messages 1 to 36 on rows 4 to 39, the rule on row 40.
    const std::string& tall = shots[1].text;
    EXPECT_NE(tall.find("Subject 36"), std::string::npos) << tall;
    EXPECT_EQ(tall.find("Subject 37"), std::string::npos) << tall;
    std::istringstream in(tall);
    std::string row;
    for (int r = 1; r <= 40 && std::getline(in, row); ++r) {
        if (r == 5) {
            EXPECT_NE(row.find("Subject 2"), std::string::npos) << row;
        }
        if (r == 40) {
            EXPECT_EQ(row.rfind("─", 0), 0u) << row;
        }
    }
    // The bar is still on message 2 (row 5).
    EXPECT_EQ(shots[1].row_attrs[1].substr(8 * 2, 2), "41");
    EXPECT_NE(shots[1].row_attrs[0].substr(8 * 2, 2), "41");
}

}  // namespace
}  // namespace quillon::reader
