// The area change list: one byte per area, the 1024-byte window and its
// reloading, single-byte writes, files shorter or longer than the number of
// areas, the whole-list copies a family keeps.

#include "msgbase/area_changes.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_paths.h"

namespace quillon::msgbase {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::writeFile;

class AreaChangesTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string path() const { return (dir / AreaChanges::kFileName).string(); }
};

TEST_F(AreaChangesTest, CreateWritesOneZeroBytePerArea) {
    AreaChanges c;
    ASSERT_TRUE(c.create(path(), 5));
    EXPECT_EQ(readFile(path()), std::string(5, '\0'));
    writeFile(path(), std::string(9, '\2'));
    ASSERT_TRUE(c.create(path(), 3));  // an old file is emptied first
    EXPECT_EQ(readFile(path()), std::string(3, '\0'));
    AreaChanges none;
    EXPECT_FALSE(none.create((dir / "missing" / "OFFLINE.TMP").string(), 3));
    EXPECT_FALSE(none.isOpen());
}

TEST_F(AreaChangesTest, EachSetWritesItsByteAtOnce) {
    AreaChanges c;
    ASSERT_TRUE(c.create(path(), 4));
    EXPECT_EQ(c.get(2), AREA_UNCHANGED);  // the window now holds areas 1..4
    EXPECT_TRUE(c.set(2, AREA_ADD));
    EXPECT_TRUE(c.set(4, AREA_DROP));
    EXPECT_EQ(readFile(path()), std::string("\0\1\0\2", 4));
    EXPECT_EQ(c.get(2), AREA_ADD);  // and the window follows
    EXPECT_EQ(c.get(4), AREA_DROP);
    EXPECT_TRUE(c.set(2, AREA_UNCHANGED));
    EXPECT_EQ(c.get(2), AREA_UNCHANGED);
    EXPECT_EQ(readFile(path()), std::string("\0\0\0\2", 4));
}

TEST_F(AreaChangesTest, RefusesAreasOutsideTheListAndUnknownValues) {
    AreaChanges c;
    ASSERT_TRUE(c.create(path(), 3));
    EXPECT_FALSE(c.set(0, AREA_ADD));
    EXPECT_FALSE(c.set(4, AREA_ADD));
    EXPECT_FALSE(c.set(1, 3));
    EXPECT_EQ(c.get(0), AREA_UNCHANGED);
    EXPECT_EQ(c.get(4), AREA_UNCHANGED);
    EXPECT_EQ(readFile(path()), std::string(3, '\0'));
    AreaChanges closed;
    EXPECT_FALSE(closed.set(1, AREA_ADD));
    EXPECT_EQ(closed.get(1), AREA_UNCHANGED);
}

TEST_F(AreaChangesTest, TheWindowHolds1024AreasAndReloadsFromTheAreaRead) {
    AreaChanges c;
    ASSERT_TRUE(c.create(path(), 2500));
    ASSERT_TRUE(c.set(1024, AREA_ADD));
    ASSERT_TRUE(c.set(1025, AREA_DROP));
    ASSERT_TRUE(c.set(2500, AREA_ADD));
    EXPECT_EQ(c.windowLast(), 0) << "writes alone fill no window";

    EXPECT_EQ(c.get(1), AREA_UNCHANGED);
    EXPECT_EQ(c.windowFirst(), 1);
    EXPECT_EQ(c.windowLast(), 1024);
    EXPECT_EQ(c.get(1024), AREA_ADD);  // the last byte of the window
    EXPECT_EQ(c.windowFirst(), 1);
    EXPECT_EQ(c.get(1025), AREA_DROP);  // the first past it reloads
    EXPECT_EQ(c.windowFirst(), 1025);
    EXPECT_EQ(c.windowLast(), 2048);
    EXPECT_EQ(c.get(2500), AREA_ADD);  // the last window is short
    EXPECT_EQ(c.windowFirst(), 2500);
    EXPECT_EQ(c.windowLast(), 2500);
    EXPECT_EQ(c.get(1024), AREA_ADD);  // backwards too
    EXPECT_EQ(c.windowFirst(), 1024);
    // A write into the window shows at once, one outside it leaves it be.
    ASSERT_TRUE(c.set(1100, AREA_DROP));
    EXPECT_EQ(c.get(1100), AREA_DROP);
    ASSERT_TRUE(c.set(3, AREA_ADD));
    EXPECT_EQ(c.windowFirst(), 1024);
    EXPECT_EQ(c.get(3), AREA_ADD);
    c.emptyWindow();
    EXPECT_EQ(c.windowLast(), 0);
}

TEST_F(AreaChangesTest, ForEachChangeVisitsTheMarkedAreasInOrderAcrossWindows) {
    AreaChanges c;
    ASSERT_TRUE(c.create(path(), 3000));
    for (int a : {2999, 1, 1024, 1025, 2048}) ASSERT_TRUE(c.set(a, a % 2 ? AREA_ADD : AREA_DROP));
    std::string seen;
    c.forEachChange([&](int area, uint8_t v) { seen += std::to_string(area) + ":" + std::to_string(v) + " "; });
    EXPECT_EQ(seen, "1:1 1024:2 1025:1 2048:2 2999:1 ");
}

struct BadFileCase {
    const char* what;
    std::string bytes;
    int areas;
    std::string expected;  // the marks read, one digit per area
};

TEST_F(AreaChangesTest, AFileOfAnotherLengthOrWithStrangeBytesReadsSafely) {
    const BadFileCase cases[] = {
        {"shorter than the areas", std::string("\1\2", 2), 5, "12000"},
        {"empty", "", 3, "000"},
        {"longer than the areas", std::string("\2\1\2\1\1\1\1", 7), 3, "212"},
        {"bytes that are no change value", std::string("\3\377\1", 3), 3, "001"},
    };
    for (const BadFileCase& t : cases) {
        SCOPED_TRACE(t.what);
        writeFile(path(), t.bytes);
        AreaChanges c;
        ASSERT_TRUE(c.open(path(), t.areas));
        std::string got;
        for (int a = 1; a <= t.areas; ++a) got += char('0' + c.get(a));
        EXPECT_EQ(got, t.expected);
        EXPECT_EQ(c.get(t.areas + 1), AREA_UNCHANGED);
        // A mark on the last area lands at its own offset, and nothing
        // past the list is touched.
        EXPECT_TRUE(c.set(t.areas, AREA_DROP));
        EXPECT_EQ(c.get(t.areas), AREA_DROP);
        const std::string after = readFile(path());
        ASSERT_GE(after.size(), size_t(t.areas));
        EXPECT_EQ(after[size_t(t.areas - 1)], '\2');
        if (t.bytes.size() > size_t(t.areas)) {
            EXPECT_EQ(after.substr(size_t(t.areas)), t.bytes.substr(size_t(t.areas)));
        }
    }
    AreaChanges missing;
    EXPECT_FALSE(missing.open((dir / "NONE.TMP").string(), 3));
}

TEST_F(AreaChangesTest, RewriteReplacesTheWholeList) {
    AreaChanges c;
    ASSERT_TRUE(c.create(path(), 2100));
    EXPECT_EQ(c.get(5), AREA_UNCHANGED);
    ASSERT_TRUE(c.rewrite([](int area) { return area % 1000 == 0 ? AREA_DROP : AREA_UNCHANGED; }));
    EXPECT_EQ(c.get(5), AREA_UNCHANGED);
    EXPECT_EQ(c.get(1000), AREA_DROP);
    EXPECT_EQ(c.get(2000), AREA_DROP);
    const std::string bytes = readFile(path());
    ASSERT_EQ(bytes.size(), 2100u);
    EXPECT_EQ(bytes[999], '\2');
    EXPECT_EQ(bytes[1999], '\2');
    EXPECT_EQ(bytes[998], '\0');
}

TEST_F(AreaChangesTest, AWholeCopyGoesOutAndComesBack) {
    AreaChanges c;
    ASSERT_TRUE(c.create(path(), 4));
    ASSERT_TRUE(c.set(1, AREA_DROP));
    ASSERT_TRUE(c.set(3, AREA_ADD));
    const std::string copy = (dir / "AREAS.DAT").string();
    ASSERT_TRUE(c.saveTo(copy));
    EXPECT_EQ(readFile(copy), std::string("\2\0\1\0", 4));
    EXPECT_FALSE(std::filesystem::exists(copy + "$"));

    AreaChanges fresh;
    ASSERT_TRUE(fresh.create(path(), 4));
    ASSERT_TRUE(fresh.loadFrom(copy));
    EXPECT_EQ(readFile(path()), std::string("\2\0\1\0", 4));
    EXPECT_EQ(fresh.get(3), AREA_ADD);

    // A copy longer than the list gives only the list's areas, a shorter
    // one no change for the rest; a missing one changes nothing.
    writeFile(copy, std::string("\1\1\1\1\1\1", 6));
    ASSERT_TRUE(fresh.loadFrom(copy));
    EXPECT_EQ(readFile(path()), std::string("\1\1\1\1", 4));
    writeFile(copy, std::string("\2", 1));
    ASSERT_TRUE(fresh.loadFrom(copy));
    EXPECT_EQ(readFile(path()), std::string("\2\0\0\0", 4));
    EXPECT_FALSE(fresh.loadFrom((dir / "NONE.DAT").string()));
    EXPECT_EQ(readFile(path()), std::string("\2\0\0\0", 4));
    EXPECT_FALSE(fresh.saveTo((dir / "no" / "AREAS.DAT").string()));
}

}  // namespace
}  // namespace quillon::msgbase
