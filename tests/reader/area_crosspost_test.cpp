// The crosspost selection and its tag file "ATAGGED.DAT".

#include "reader/crosspost_tags.h"

#include <gtest/gtest.h>

#include "area_list_fixture.h"
#include "msgbase/bluewave_records.h"
#include "ui/screen.h"

namespace quillon::reader {
namespace {

using testing::readFile;
using testing::screenRows;
using testing_support::AreaListFixture;
using testing_support::shotRows;

// Builds a packet of areas and runs the selection on it. The areas are added before open, and the
// keys are queued before crosspostAreas, which handles them in one call.
class CrosspostTest : public AreaListFixture {
protected:
    // Area a gets the tag "TAGa" and the name "Area a", and all of them carry AF_POST.
    void areas(int n) {
        for (int a = 1; a <= n; ++a)
            b.area(std::to_string(a), "TAG" + std::to_string(a), "Area " + std::to_string(a), msgbase::AF_POST);
    }
    // The raw bytes, one for each area: 1 is tagged, 0 is not, and area n is at offset n - 1.
    std::string tagFile() { return readFile(work() / kTagFileName); }
};

TEST_F(CrosspostTest, SpaceTagsAreasAndEnterKeepsTheFileOpen) {
    areas(5);
    open();
    // Tag 2 and 4, tag and untag 5, confirm.
    con().extended(ui::scan::kDown).type(" ");
    con().extended(ui::scan::kDown).extended(ui::scan::kDown).type(" ");
    // The second space takes back the first, so area 5 ends as 0. The bar stays where it is after
    // a space, which is why the downs are counted in full.
    con().extended(ui::scan::kDown).type("  ");
    con().type("\r");
    const std::string before = screenRows(2, 25);
    EXPECT_TRUE(crosspostAreas());
    EXPECT_EQ(screenRows(2, 25), before);
    // The length is given because the text begins with a zero byte, at which a plain C string
    // would end.
    EXPECT_EQ(tagFile(), std::string("\0\1\0\1\0", 5));
    EXPECT_TRUE(crosspostTags().isOpen()) << "open for the composer";
    EXPECT_EQ(crosspostTags().taggedAreas(), (std::vector<int>{2, 4}));
}

TEST_F(CrosspostTest, TaggedAreasShowASquareAndTheWindowItsTitle) {
    areas(3);
    open();
    auto& rec = testing::resetRecordingScreen();
    // One step down, a tag, another step and Enter.
    rec.extended(ui::scan::kDown).type(" ").extended(ui::scan::kDown).type("\r");
    EXPECT_TRUE(crosspostAreas());
    // The shot before the last move: area 2 tagged, the bar on it.
    const std::string shot = rec.shots.back();
    EXPECT_EQ(shotRows(shot, 3, 9), R"(▒▒┌──────────────────────── Crosspost; which area(s) ────────────────────────┐▒▒
▒▒│  Area Type   Description                                 Area tag        │▒▒
▒▒├──────────────────────────────────────────────────────────────────────────┤▒▒
▒▒│     1 Local  Area 1                                      TAG1            │▒▒
▒▒│■    2 Local  Area 2                                      TAG2            │▒▒
▒▒│     3 Local  Area 3                                      TAG3            │▒▒
▒▒│                                                                          │▒▒
)");
    EXPECT_NE(shotRows(shot, 24, 24).find(" Space tags an area "), std::string::npos);
}

TEST_F(CrosspostTest, ConfirmedWithoutTagsLeavesZeros) {
    areas(4);
    open();
    con().type("\r");
    EXPECT_TRUE(crosspostAreas());
    EXPECT_EQ(tagFile(), std::string(4, '\0'));
    EXPECT_TRUE(crosspostTags().taggedAreas().empty()) << "the composer posts no copy";
}

TEST_F(CrosspostTest, EscapeClosesTheFileAndReturnsFalse) {
    areas(3);
    open();
    // The space tags area 1, where the bar starts, before Escape gives up.
    con().type(" \x1b");
    EXPECT_FALSE(crosspostAreas());
    EXPECT_FALSE(crosspostTags().isOpen());
    EXPECT_EQ(tagFile(), std::string("\1\0\0", 3)) << "the toggle was written at once";
}

TEST_F(CrosspostTest, EverySelectionStartsFromZeros) {
    areas(3);
    open();
    con().type(" \r");
    EXPECT_TRUE(crosspostAreas());
    EXPECT_EQ(tagFile(), std::string("\1\0\0", 3));
    // The second run tags nothing, so a 1 in the file could only be left over from the first.
    con().type("\r");
    EXPECT_TRUE(crosspostAreas());
    EXPECT_EQ(tagFile(), std::string(3, '\0'));
}

TEST_F(CrosspostTest, FileThatCannotBeCreatedMeansNoCrosspost) {
    areas(2);
    open();
    // The folder does not exist, so the tag file cannot be created in it. The selection must give
    // up before it draws a list.
    setFieldText(frame::config().work_dir, (dir.path() / "missing" / "dir").string());
    const std::string before = screenRows(2, 25);
    EXPECT_FALSE(crosspostAreas());
    EXPECT_EQ(screenRows(2, 25), before);
    EXPECT_FALSE(crosspostTags().isOpen());
    EXPECT_EQ(con().keysLeft(), 0u) << "no list was run";
}

TEST_F(CrosspostTest, NoPacketNoSelection) {
    // No packet was opened, so the call has to return before it creates the file.
    EXPECT_FALSE(crosspostAreas());
    EXPECT_FALSE(std::filesystem::exists(work() / kTagFileName));
}

// The tag file on its own: more areas than the window holds.
TEST(CrosspostTags, WindowStartsAtTheWantedAreaAndTogglesWriteOneByte) {
    testing::TempDir dir;
    const std::string path = (dir.path() / kTagFileName).string();
    CrosspostTags tags;
    ASSERT_TRUE(tags.create(path, 10000));
    EXPECT_EQ(readFile(path), std::string(10000, '\0'));

    struct Case {
        int area;
        int window_first;
    };
    // Reads move the window only when the area lies outside it.
    const Case cases[] = {{1, 1},       {4096, 1},    {4097, 4097}, {8192, 4097},
                          {8193, 8193}, {9500, 8193}, {100, 100}};
    // The order of the cases matters, as each starts from the window the last one left. A window
    // covers 4096 areas: from 4097 it reaches 8192, and 8193 moves it. It begins at the area asked
    // for and not at a multiple, so going back to 100 gives 100.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area);
        EXPECT_FALSE(tags.tagged(c.area));
        EXPECT_EQ(tags.windowFirst(), c.window_first);
    }
    EXPECT_LE(tags.windowSize(), kTagWindowBytes);

    EXPECT_TRUE(tags.toggle(5000));
    EXPECT_TRUE(tags.toggle(10000));
    EXPECT_TRUE(tags.toggle(1));
    // Toggling area 1 twice brings its byte back to 0, so it is missing from the expected bytes.
    EXPECT_TRUE(tags.toggle(1));
    std::string expected(10000, '\0');
    // Area 5000 is at offset 4999.
    expected[4999] = 1;
    expected[9999] = 1;
    EXPECT_EQ(readFile(path), expected);
    EXPECT_TRUE(tags.tagged(5000));
    EXPECT_TRUE(tags.tagged(10000));
    EXPECT_FALSE(tags.tagged(1));
    EXPECT_EQ(tags.taggedAreas(), (std::vector<int>{5000, 10000}));

    // Areas outside the file are never tagged and cannot be toggled.
    EXPECT_FALSE(tags.tagged(0));
    EXPECT_FALSE(tags.tagged(10001));
    // A refused toggle must not make the file longer, as the size check confirms.
    EXPECT_FALSE(tags.toggle(10001));
    EXPECT_EQ(readFile(path).size(), 10000u);
}

TEST(CrosspostTags, AFileCutShortReadsAsUntaggedBeyondItsEnd) {
    testing::TempDir dir;
    const std::string path = (dir.path() / kTagFileName).string();
    CrosspostTags tags;
    ASSERT_TRUE(tags.create(path, 100));
    // Someone cuts the file under the selection before it is read.
    testing::writeFile(path, std::string(20, '\1'));
    EXPECT_FALSE(tags.tagged(50)) << "beyond the real end of the file";
    EXPECT_TRUE(tags.tagged(15));
    EXPECT_EQ(tags.windowFirst(), 15);
    // From area 15 to the last one in the file, 20, there are six bytes.
    EXPECT_EQ(tags.windowSize(), 6u) << "only what the file holds";
    EXPECT_TRUE(tags.tagged(20));
    EXPECT_FALSE(tags.tagged(21));
    // Area 60 is within the 100 the file was created for, but past the 20 bytes now there, so the
    // toggle fails.
    EXPECT_FALSE(tags.toggle(60));
    EXPECT_EQ(readFile(path).size(), 20u) << "nothing written past the end";
}

}  // namespace
}  // namespace quillon::reader
