// The new-files list: the line index as a table of cases and over large
// files (a million lines, no line ends at all), the ANSI line painter, and
// the viewer on the headless screen with its keys.

#include "reader/new_files_list.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "msgbase/open_packet.h"
#include "support/compose_bench.h"
#include "support/reader_fixture.h"
#include "support/screen_fixture.h"
#include "support/test_paths.h"
#include "ui/screen.h"

namespace quillon::reader {
namespace {

namespace fs = std::filesystem;
using testing::ComposeBench;

constexpr uint8_t kUp = 0x48, kDown = 0x50, kPgDn = 0x51, kEnd = 0x4F, kHome = 0x47, kLeft = 0x4B, kRight = 0x4D,
                  kAltR = 0x13;

struct Line {
    uint32_t offset;
    int length;
    bool operator==(const Line& o) const { return offset == o.offset && length == o.length; }
};
std::ostream& operator<<(std::ostream& os, const Line& l) { return os << "{" << l.offset << "," << l.length << "}"; }

std::vector<Line> linesOf(const NewFilesIndex& index) {
    std::vector<Line> lines;
    for (size_t i = 0; i < index.count(); ++i) lines.push_back({index.offsets[i], index.lengths[i]});
    return lines;
}

TEST(NewFilesIndex, DisplayLinesOfAList) {
    const std::string x250 = std::string(249, 'x');
    struct Case {
        const char* name;
        std::string text;
        std::vector<Line> lines;
    };
    const Case cases[] = {
        {"CR LF line ends", "ab\r\ncd\r\n", {{0, 2}, {4, 2}}},
        {"CR alone", "ab\rcd", {{0, 2}, {3, 2}}},
        {"LF alone", "ab\ncd\n", {{0, 2}, {3, 2}}},
        {"blank lines inside stay", "a\r\n\r\nb\r\n", {{0, 1}, {3, 0}, {5, 1}}},
        {"trailing blanks and NULs do not count", std::string("ab  \0 \r\n", 8), {{0, 2}}},
        {"empty lines at the end are not counted", "a\r\n\r\n   \r\n\r\n", {{0, 1}}},
        {"only empty lines", "\r\n\r\n", {}},
        {"nothing", "", {}},
        // 300 characters with a blank at position 250: 249 and 50.
        {"broken after the last blank", x250 + " " + std::string(50, 'y'), {{0, 249}, {250, 50}}},
        {"the 256th character a blank", std::string(255, 'x') + " " + std::string(10, 'y'), {{0, 255}, {256, 10}}},
        {"no blank: cut after 255", std::string(300, 'z'), {{0, 255}, {255, 45}}},
        {"a cut line ends at its line end", std::string(255, 'z') + "\r\nq", {{0, 255}, {257, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(linesOf(indexNewFilesText(c.text)), c.lines);
    }
}

TEST(NewFilesIndex, AMillionLinesReadInBlocks) {
    testing::TempDir dir;
    const fs::path list = dir / "NEWFILES.TXT";
    std::string text;
    const int count = 1000000;
    text.reserve(size_t(count) * 41);
    char line[64];
    for (int i = 0; i < count; ++i) {
        // 38 characters and CR LF: line ends fall on every place of a block.
        std::snprintf(line, sizeof line, "FILE%06d.ZIP  12345  A file number %06d\r\n", i, i);
        text += line;
    }
    testing::writeFile(list, text);
    const auto started = std::chrono::steady_clock::now();
    NewFilesIndex index;
    ASSERT_TRUE(indexNewFilesList(list.string(), index));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    ASSERT_EQ(index.count(), size_t(count));
    const size_t len = std::strlen(line) - 2;
    for (size_t i : {size_t(0), size_t(1), size_t(12345), size_t(count - 1)}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(index.offsets[i], i * (len + 2));
        EXPECT_EQ(index.lengths[i], len);
    }
    NewFilesIndex missing;
    EXPECT_FALSE(indexNewFilesList((dir / "none").string(), missing));
}

TEST(NewFilesIndex, AListWithoutLineEndsBecomesLinesOfAtMost255) {
    std::string text;
    for (int i = 0; i < 40000; ++i) text += "word" + std::to_string(i) + (i % 7 == 0 ? "  " : " ");
    const NewFilesIndex index = indexNewFilesText(text);
    ASSERT_GT(index.count(), 1000u);
    for (size_t i = 0; i < index.count(); ++i) {
        ASSERT_LE(index.lengths[i], 255) << i;
        ASSERT_LE(size_t(index.offsets[i]) + index.lengths[i], text.size()) << i;
        if (i > 0) {
            ASSERT_GT(index.offsets[i], index.offsets[i - 1]) << i;
        }
    }
    // Every word is on some line, none is broken.
    const std::string last = text.substr(index.offsets.back(), index.lengths.back());
    EXPECT_EQ(last.substr(last.rfind(' ') + 1), "word39999");
}

TEST(NewFilesIndex, ALongerListThanTheIndexHoldsShowsItsFirstLines) {
    std::string text;
    const size_t lines = NEW_FILES_INDEX_LIMIT + 3;
    text.reserve(lines * 2);
    for (size_t i = 0; i < lines; ++i) text += "a\n";
    const NewFilesIndex index = indexNewFilesText(text);
    ASSERT_EQ(index.count(), NEW_FILES_INDEX_LIMIT);
    EXPECT_EQ(index.offsets.back(), (NEW_FILES_INDEX_LIMIT - 1) * 2);
    EXPECT_EQ(index.lengths.back(), 1);
}

class NewFilesScreen : public ::testing::Test {
protected:
    ComposeBench bench;
    std::vector<std::string> lines;

    void SetUp() override { bench.builder.area("1", "LOCAL", "Local chat"); }

    // A list of n lines "Line k ..." in the Work path.
    void writeList(int n, const std::string& name = "NEWFILES.TXT") {
        std::string text;
        for (int k = 1; k <= n; ++k) {
            lines.push_back("Line " + std::to_string(k) + " FILE" + std::to_string(k) + ".ZIP");
            text += lines.back() + "\r\n";
        }
        text += "\r\n\r\n";
        fs::create_directories(bench.dir / "work");
        testing::writeFile(bench.dir / "work" / name, text);
    }
    std::string rows(int first, int last) { return testing::dumpLines(bench.rec->shots.back(), first, last); }
};

TEST_F(NewFilesScreen, TheBarsAndTheFirstScreen) {
    writeList(40);
    bench.open();
    bench.con().type("\x1b");
    showNewFiles();
    const std::string shot = bench.rec->shots.back();
    EXPECT_NE(testing::dumpLines(shot, 1, 1).find("NEWFILES.TXT"), std::string::npos) << shot;
    EXPECT_EQ(testing::dumpLines(shot, 2, 3), "Line 1 FILE1.ZIP\nLine 2 FILE2.ZIP\n");
    EXPECT_EQ(testing::dumpLines(shot, 24, 25), "Line 23 FILE23.ZIP\nRow:    1  Col:   1" + std::string(38, ' ') +
                                                    "<Alt-R> Request files\n");
}

TEST_F(NewFilesScreen, KeysMoveTheViewAndEndShowsTheLastLineOnTheLastRow) {
    writeList(40);
    bench.open();
    struct Step {
        const char* name;
        uint8_t scan;
        const char* top;  // the first text row afterwards
        const char* row_field;
    };
    const Step steps[] = {
        {"Up at the top does nothing", kUp, "Line 1 FILE1.ZIP", "   1"},
        {"Down", kDown, "Line 2 FILE2.ZIP", "   2"},
        {"Page down moves by a page less one line", kPgDn, "Line 24 FILE24.ZIP", "  24"},
        {"Home", kHome, "Line 1 FILE1.ZIP", "   1"},
        {"End", kEnd, "Line 18 FILE18.ZIP", "  18"},
        {"Page down with a full screen makes the last line the top", kPgDn, "Line 40 FILE40.ZIP", "  40"},
        {"Page down without a full screen does nothing", kPgDn, "Line 40 FILE40.ZIP", "  40"},
        {"Down at the last line does nothing", kDown, "Line 40 FILE40.ZIP", "  40"},
        {"Up", kUp, "Line 39 FILE39.ZIP", "  39"},
    };
    for (const Step& s : steps) bench.con().extended(s.scan);
    bench.con().type("\x1b");
    showNewFiles();
    // One shot per key wait: the first screen, then one after each step.
    const auto& shots = bench.rec->shots;
    ASSERT_GE(shots.size(), std::size(steps) + 1);
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(steps[i].name);
        const std::string& shot = shots[shots.size() - std::size(steps) + i];
        EXPECT_EQ(testing::dumpLines(shot, 2, 2), std::string(steps[i].top) + "\n");
        EXPECT_EQ(testing::dumpLines(shot, 25, 25).substr(5, 4), steps[i].row_field);
    }
    // After End the last line stands on the last text row.
    EXPECT_EQ(testing::dumpLines(shots[shots.size() - 5], 24, 24), "Line 40 FILE40.ZIP\n");
}

TEST_F(NewFilesScreen, APlainListShiftsSidewaysByEight) {
    writeList(3);
    bench.open();
    bench.con().extended(kRight).extended(kRight).extended(kLeft).extended(kLeft).extended(kLeft).type("\x1b");
    showNewFiles();
    const auto& shots = bench.rec->shots;
    const size_t at = shots.size() - 6;
    EXPECT_EQ(testing::dumpLines(shots[at + 1], 2, 2), "ILE1.ZIP\n");  // from column 9
    EXPECT_EQ(testing::dumpLines(shots[at + 1], 25, 25).substr(11, 8), "Col:   9");
    EXPECT_EQ(testing::dumpLines(shots[at + 2], 2, 2), "\n");  // not longer than the offset
    EXPECT_EQ(testing::dumpLines(shots[at + 4], 2, 2), "Line 1 FILE1.ZIP\n");
    EXPECT_EQ(testing::dumpLines(shots[at + 5], 2, 2), "Line 1 FILE1.ZIP\n");  // not below column 1
}

TEST_F(NewFilesScreen, AColouredListIsPaintedAndNotShifted) {
    fs::create_directories(bench.dir / "work");
    testing::writeFile(bench.dir / "work" / "NEWFILES.ANS", "\x1b[1;31mRed\r\nStill red \x1b[0mplain\x1b\r\n");
    bench.builder.header.new_file_list_type = 2;
    bench.open();
    ASSERT_TRUE(bench.packet().info.colour_new_files);
    testing::ShotConsole& shots = testing::resetShotScreen();
    shots.extended(kRight).type("\x1b");
    showNewFiles();
    EXPECT_EQ(testing::dumpLines(shots.last_text, 2, 3), "Red\nStill red plain\n");
    const std::string attrs = testing::dumpLines(shots.last_attributes, 2, 3);
    EXPECT_EQ(attrs.substr(0, 6), "0C0C0C");                // bright red
    EXPECT_EQ(attrs.substr(161, 4), "0C0C");                // carried to the next line
    EXPECT_EQ(attrs.substr(161 + 2 * 10, 4), "0707");       // after ESC [ 0 m
}

TEST_F(NewFilesScreen, WithoutAListANoticeAndThenTheRequestForm) {
    bench.open();
    bench.con().type(" ").type("\x1b");  // the notice, the form
    showNewFiles();
    EXPECT_TRUE(bench.shown("This packet has no new-files list."));
    EXPECT_TRUE(bench.shown("File request  1:"));
    EXPECT_EQ(bench.con().keysLeft(), 0u);
}

TEST_F(NewFilesScreen, AltROpensTheRequestFormAndTheListComesBack) {
    writeList(5);
    bench.open();
    bench.con().extended(kAltR).type("wanted.zip").extended(0x44).type("\x1b");
    showNewFiles();
    EXPECT_EQ(testing::readFile(bench.replies / "TESTBBS.REQ"), std::string("WANTED.ZIP\0\0\0", 13));
    EXPECT_EQ(testing::dumpLines(bench.rec->shots.back(), 2, 2), "Line 1 FILE1.ZIP\n");
}

TEST(AnsiLinePainter, Sequences) {
    testing::resetHeadlessScreen();
    struct Case {
        const char* name;
        std::string line;
        uint8_t start;
        uint8_t end;
        std::string text;
    };
    const Case cases[] = {
        {"bright red", "\x1b[1;31mA", 7, 0x0C, "A"},
        {"reset", "\x1b[0mA", 0x1C, 0x07, "A"},
        {"no parameter resets", "\x1b[mA", 0x1C, 0x07, "A"},
        {"background keeps the foreground", "\x1b[44mA", 0x0E, 0x1E, "A"},
        {"blink and reverse", "\x1b[5m\x1b[7mA", 7, 0x70, "A"},
        {"blink added", "\x1b[5mA", 7, 0x87, "A"},
        {"hidden", "\x1b[8mA", 7, 0x00, "A"},
        {"cursor right", "A\x1b[3CB", 7, 7, "A   B"},
        {"cursor right by one", "A\x1b[CB", 7, 7, "A B"},
        {"a lone escape is dropped", "A\x1b" "B", 7, 7, "AB"},
        {"unknown finals ignored", "A\x1b[2JB", 7, 7, "AB"},
        {"leading question mark", "\x1b[?1;33mA", 7, 0x0E, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::clearScreen();
        EXPECT_EQ(paintAnsiLine(5, c.line, c.start), c.end);
        EXPECT_EQ(testing::screenRows(5, 5), c.text + "\n");
    }
    // Nothing is drawn past the screen width, whatever the line says.
    ui::clearScreen();
    paintAnsiLine(5, std::string(100, 'x') + "\x1b[200Cy", 7);
    EXPECT_EQ(testing::screenRows(5, 5), std::string(80, 'x') + "\n");
}

}  // namespace
}  // namespace quillon::reader
