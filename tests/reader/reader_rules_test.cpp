// The reader's small rules: proper case, the netmail point, sort keys and
// their stable order, key-table lookup, search hits.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compose/translation_tables.h"
#include "reader/reader_keys.h"
#include "reader/reader_names.h"
#include "reader/reader_sort.h"

namespace quillon::reader {
namespace {

// Capitals are only ever lowered, never raised, which is why "mcdonald" stays as it is. A letter
// keeps its capital at the start or after a space or punctuation, but a digit counts as part of
// the word: the second D in "R2D2" becomes small.
TEST(ProperCase, QwkNames) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"JOHN O'CONNOR-SMITH", "John O'Connor-Smith"},
        {"JOHN DOE", "John Doe"},
        {"ST.JOHN", "St.John"},
        {"A,B;C:D", "A,B;C:D"},
        {"R2D2 UNIT", "R2d2 Unit"},
        {"\x8E\x99\x8F ABC\x8E", "\x8E\x94\x86 Abc\x84"},  // Ä Ö Å
        {"mcdonald", "mcdonald"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(properCase(c.in), c.out);
    }
}

TEST(ProperCase, OnlyForQwkPackets) {
    compose::resetActiveTables();
    EXPECT_EQ(shownName("JOHN DOE", msgbase::FAMILY_QWK), "John Doe");
    EXPECT_EQ(shownName("JOHN DOE", msgbase::FAMILY_BLUEWAVE), "JOHN DOE");
}

// A zero origin_point falls through to INTL, and an INTL without a point falls through to the
// message identifier. In "1:1/1.5 2:123/456.9" the 5 stands before the space and is passed over,
// giving 9.
TEST(NetmailPoint, KludgeThenIntlThenMessageIdentifier) {
    struct Case {
        const char* name;
        uint8_t fmpt;
        const char* intl;
        const char* msgid;
        uint16_t expected;
    };
    const Case cases[] = {
        {"FMPT wins", 3, "1:1/1 2:123/456.9", "2:123/456.7 1a2b", 3},
        {"INTL point after the first space", 0, "1:1/1.5 2:123/456.9", "2:123/456.7 1a2b", 9},
        {"INTL without point, MSGID point", 0, "1:1/1 2:123/456", "2:123/456.7 1a2b3c4d", 7},
        {"MSGID without a space does not count", 0, "", "2:123/456.7", 0},
        {"nothing", 0, "", "", 0},
        {"dot after the MSGID address is not taken", 0, "", "2:123/456 a.b", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        msgbase::TextFacts f;
        f.origin_point = c.fmpt;
        f.intl = c.intl;
        f.msgid = c.msgid;
        EXPECT_EQ(netmailPoint(f), c.expected);
    }
}

TEST(UserName, IgnoresCaseAndChecksTheAlias) {
    msgbase::PacketInfo info;
    info.user_name = "John Doe";
    info.alias = "Johnny";
    EXPECT_TRUE(isUserName("JOHN DOE", info));
    EXPECT_TRUE(isUserName("johnny", info));
    EXPECT_FALSE(isUserName("All", info));
    EXPECT_FALSE(isUserName("", info));
    info.alias.clear();
    // The empty name now equals the empty alias, yet must not count as the user, or messages
    // without a name would look like the user's own.
    EXPECT_FALSE(isUserName("", info));
}

TEST(SortKeys, TranslatedUpperCasedAndStable) {
    compose::TranslationTable table = compose::identityTable();
    table[static_cast<unsigned char>('x')] = 'a';  // "x" sorts as "A"
    // Translation has to come before upper-casing: x becomes a, then A. The other way round, X
    // would miss the table entry for x.
    EXPECT_EQ(sortKey("Hello x", table), "HELLO A");
    EXPECT_EQ(sortKey("\x84", table), "\x84");  // only A-Z change case

    std::vector<std::string> keys = {"B", "A", "B", "A", "C", "A"};
    std::vector<uint16_t> order = {1, 2, 3, 4, 5, 6};
    sortByKeys(order, keys);
    // Equal keys keep their earlier order: the A entries 2, 4, 6, then B 1, 3, then C 5.
    EXPECT_EQ(order, (std::vector<uint16_t>{2, 4, 6, 1, 3, 5}));
}

// Each record is three bytes: character, scan code, command. The explicit lengths keep the zero
// bytes, which would otherwise end the string.
TEST(KeyTable, LookupRules) {
    // 'r' -> 37, extended F1 -> 7, 'X' -> 16, a later 'R' -> 99 (never
    // reached: the first entry wins), Ctrl-A (1) -> 5.
    std::string bytes = std::string("r\0\x25", 3) + std::string("\0\x3B\x07", 3) +
                        std::string("X\0\x10", 3) + std::string("R\0\x63", 3) +
                        std::string("\x01\0\x05", 3) + "zz";  // torn last record
    KeyTable t = KeyTable::fromBytes(bytes);
    // The repeated R still counts as a binding; only the two leftover bytes are dropped.
    EXPECT_EQ(t.bindings().size(), 5u);
    struct Case {
        int ch, scan, command;
    };
    // Letters match in either case. The scan code is used when the character is 0, so {0, 'r'}
    // doesn't find the entry for the letter r.
    const Case cases[] = {
        {'r', 0, 37}, {'R', 0, 37}, {'x', 0, 16}, {'X', 0, 16}, {0, 0x3B, 7},
        {0, 0x3C, 0}, {1, 0, 5},    {'q', 0, 0},  {0, 'r', 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ch * 256 + c.scan);
        ui::KeyPress k;
        k.ch = c.ch;
        k.scan = c.scan;
        EXPECT_EQ(frame::commandNumber(t.command(k)), c.command);
    }
}

// The 600 records are identical, so the count also shows that repeats are kept, not merged, up to
// the limit.
TEST(KeyTable, AtMost512Records) {
    std::string bytes;
    for (int i = 0; i < 600; ++i) bytes += std::string("\0\x3B\x07", 3);
    EXPECT_EQ(KeyTable::fromBytes(bytes).bindings().size(), 512u);
}

}  // namespace
}  // namespace quillon::reader
