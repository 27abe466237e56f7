// The tagline selection list, the typing dialog and the choice by usage,
// on the headless screen with scripted keys.

#include "compose/tagline_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compose/tagline_choice.h"
#include "compose/tagline_dialogs.h"
#include "frame/language_file.h"
#include "support/data_directories.h"
#include "support/scoped_state.h"
#include "support/screen_fixture.h"
#include "support/test_paths.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::compose {
namespace {

using quillon::testing::readFile;
using quillon::testing::writeFile;

constexpr uint8_t kUp = 0x48, kDown = 0x50, kPgUp = 0x49, kPgDn = 0x51, kHome = 0x47, kEnd = 0x4F,
                  kAltJ = 0x24, kAltR = 0x13, kAltV = 0x2F, kAltS = 0x1F, kAltA = 0x1E, kAltF = 0x21,
                  kAltM = 0x32;

class TaglineScreens : public quillon::testing::ScreenTest, protected quillon::testing::DataDirectories {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        prepare();
    }
    // The fixture's state on a fresh screen (also after a test installs a
    // recording console).
    void prepare() {
        ui::screen().idle_enabled = false;  // no clock in the snapshots
        ui::setLanguageStrings(
            frame::parseLanguageText(readFile(quillon::testing::dataBuildDir() / "LANGUAGE.DAT")));
        // Alt-J takes a snapshot of the screen in the middle of a loop and
        // notes the text under the list's highlight bar.
        ui::setShellHandler([this] {
            shots.push_back(quillon::testing::screenText());
            std::string bar;
            for (int row = 6; row <= 20; ++row) {
                if (ui::cellAt(4, row) >> 8 != kSlotTaglineBar) continue;
                bar = quillon::testing::dumpLines(shots.back(), row, row);
                bar = bar.substr(bar.find_first_not_of(" \xe2\x94\x82"));
                bar = bar.substr(0, bar.find("  "));
            }
            bars.push_back(bar);
        });
    }
    quillon::testing::RecordingConsole& recording() {
        quillon::testing::RecordingConsole& rec = quillon::testing::resetRecordingScreen();
        prepare();
        return rec;
    }
    void TearDown() override { ui::setShellHandler(nullptr); }

    // Rows first..last of snapshot n.
    std::string shotRows(size_t n, int first, int last) {
        EXPECT_LT(n, shots.size());
        return n < shots.size() ? quillon::testing::dumpLines(shots[n], first, last) : "";
    }
    std::string run(std::string file = "MINE.TAG") {
        name = file;
        return taglineSelectionList(name, manager, random);
    }

    quillon::testing::InDirectory here{start.path()};
    std::vector<std::string> shots;
    // The text under the highlight bar in each snapshot ("" for none).
    std::vector<std::string> bars;
    std::string name;
    std::string manager;
    uint32_t next_random = 0;
    RandomSource random = [this] { return next_random; };
};

// "Line 1" .. "Line n", CR LF.
std::string numbered(int n) {
    std::string file;
    for (int i = 1; i <= n; ++i) file += "Line " + std::to_string(i) + "\r\n";
    return file;
}

const char* const kSample =
    "; not listed\r\n[COMMENT]My own taglines\r\nFirst tagline\r\n[ALTLIST]OTHER.TAG\r\n"
    "[EXTERNAL]Ask the manager\r\nSecond tagline\r\n";

TEST_F(TaglineScreens, TheListShowsTheFileWithItsKeys) {
    writeFile(start / "MINE.TAG", std::string(kSample) + std::string(100, 'x') + "\r\n");
    con().extended(kAltJ).key(27);
    EXPECT_EQ(run(), "");
    EXPECT_EQ(shotRows(0, 3, 25), R"(  ┌───────────────────────────── Select tagline ─────────────────────────────┐
  │ File: MINE.TAG                                                           │
  ├──────────────────────────────────────────────────────────────────────────┤
  │ My own taglines                                                          │
  │ First tagline                                                            │
  │ OTHER.TAG                                                                │
  │ Ask the manager                                                          │
  │ Second tagline                                                           │
  │ xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx │
  │                                                                          │
  │                                                                          │
  │                                                                          │
  │                                                                          │
  │                                                                          │
  │                                                                          │
  │                                                                          │
  │                                                                          │
  │                                                                          │
  ├──────────────────────────────────────────────────────────────────────────┤
  │  Alt-R   Random        Alt-S   Search         Alt-F   Another file       │
  │  Alt-V   Show random   Alt-A   Search again   Alt-M   Type a tagline     │
  └──────────────────────────────────────────────────────────────────────────┘

)");
    // The list is gone afterwards.
    EXPECT_EQ(quillon::testing::screenRows(3, 24).find("Select tagline"), std::string::npos);
}

TEST_F(TaglineScreens, EachKindOfLineHasItsColourAndTheBarStartsOnTheFirst) {
    writeFile(start / "MINE.TAG", kSample);
    std::vector<std::string> attrs;
    ui::setShellHandler([&] {
        for (int row = 6; row <= 10; ++row) attrs.push_back(quillon::testing::screenAttributes(row, 4, 6));
        attrs.push_back(quillon::testing::screenAttributes(4, 5, 5) + quillon::testing::screenAttributes(4, 11, 11));
        attrs.push_back(quillon::testing::screenAttributes(22, 6, 6) + quillon::testing::screenAttributes(22, 14, 14));
        attrs.push_back(quillon::testing::screenAttributes(6, 77, 78));
    });
    con().extended(kAltJ).key(27);
    run();
    // Slot n has attribute n: 0x74 bar (116), 0x72 comment (114), 0x70
    // tagline (112), 0x73 altlist (115), 0x71 external (113), 0x6c window.
    EXPECT_EQ(attrs, (std::vector<std::string>{"747474", "6C7070", "6C7373", "6C7171", "6C7070", "6E6F", "6E6F",
                                               "746C"}));
}

TEST_F(TaglineScreens, EnterChoosesATaglineAndNothingElse) {
    writeFile(start / "MINE.TAG", std::string(kSample) + std::string(100, 'x') + "\r\n");
    // A comment takes no Enter: the list stays, and Escape leaves it.
    con().key('\r').extended(kAltJ).key(27);
    EXPECT_EQ(run(), "");
    EXPECT_EQ(bars.back(), "My own taglines");
    con().extended(kDown).key('\r');
    EXPECT_EQ(run(), "First tagline");
    con().extended(kEnd).extended(kUp).key('\r');
    EXPECT_EQ(run(), "Second tagline");
    // A long line comes cut to the screen width less 8.
    con().extended(kEnd).key('\r');
    EXPECT_EQ(run(), std::string(72, 'x'));
    EXPECT_EQ(con().keysLeft(), 0u);
}

TEST_F(TaglineScreens, MovingAndScrolling) {
    writeFile(start / "MINE.TAG", numbered(40));  // 15 rows show at a time
    struct Case {
        const char* what;
        std::vector<uint8_t> keys;
        const char* bar;
        const char* first_row;
    };
    const Case cases[] = {
        {"start", {}, "Line 1", "Line 1"},
        {"up at the top", {kUp}, "Line 1", "Line 1"},
        {"down to the last row", std::vector<uint8_t>(14, kDown), "Line 15", "Line 1"},
        {"one more scrolls by one", std::vector<uint8_t>(15, kDown), "Line 16", "Line 2"},
        {"page down", {kPgDn}, "Line 15", "Line 15"},
        {"two pages down", {kPgDn, kPgDn}, "Line 29", "Line 26"},
        {"page up after page down", {kPgDn, kPgDn, kPgUp}, "Line 15", "Line 12"},
        {"end", {kEnd}, "Line 40", "Line 26"},
        {"down at the end", {kEnd, kDown}, "Line 40", "Line 26"},
        {"home", {kEnd, kHome}, "Line 1", "Line 1"},
        {"up at the window's top scrolls by one", {kPgDn, kUp}, "Line 14", "Line 14"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shots.clear();
        bars.clear();
        for (uint8_t k : c.keys) con().extended(k);
        con().extended(kAltJ).key(27);
        run();
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(bars[0], c.bar);
        EXPECT_NE(shotRows(0, 6, 6).find(std::string(c.first_row) + " "), std::string::npos) << shotRows(0, 6, 6);
    }
}

TEST_F(TaglineScreens, RandomKeysPickOnlyTaglines) {
    writeFile(start / "MINE.TAG", kSample);
    // Alt-R chooses at once: the random number counts taglines only.
    next_random = 1;
    con().extended(kAltR);
    EXPECT_EQ(run(), "Second tagline");
    next_random = 2;  // 2 modulo 2 taglines: the first
    con().extended(kAltR);
    EXPECT_EQ(run(), "First tagline");
    // Alt-V moves the bar and the list stays.
    next_random = 1;
    con().extended(kAltV).extended(kAltJ).key('\r');
    EXPECT_EQ(run(), "Second tagline");
    EXPECT_EQ(bars.back(), "Second tagline");
    // Without any tagline line both keys do nothing.
    writeFile(start / "MINE.TAG", "[COMMENT]only\r\n[ALTLIST]X.TAG\r\n");
    con().extended(kAltR).extended(kAltV).extended(kAltJ).key(27);
    EXPECT_EQ(run(), "");
    EXPECT_EQ(bars.back(), "only");
}

TEST_F(TaglineScreens, SearchAndSearchAgain) {
    writeFile(start / "MINE.TAG", numbered(40));
    // "line 3" is upper-cased as it is typed; the line found comes to the top.
    con().extended(kAltS).extended(kAltJ).type("line 3\r").extended(kAltJ);
    con().extended(kAltA).extended(kAltJ).key(27);
    run();
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_EQ(shotRows(0, 9, 15), R"(  │ Line 4                                                                   │
  │ Line 5    ┌───────────────── Search tagline ────────────────┐            │
  │ Line 6    │                                                 │            │
  │ Line 7    │ ░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░ │            │
  │ Line 8    │                                                 │            │
  │ Line 9    └─────────────────────────────────────────────────┘            │
  │ Line 10                                                                  │
)");
    EXPECT_EQ(bars[1], "Line 3");
    EXPECT_NE(shotRows(1, 6, 6).find("Line 3 "), std::string::npos);
    EXPECT_EQ(bars[2], "Line 30");
    EXPECT_NE(shotRows(2, 6, 6).find("Line 30"), std::string::npos);
}

TEST_F(TaglineScreens, ASearchWithoutAHitSaysSo) {
    writeFile(start / "MINE.TAG", numbered(5));
    quillon::testing::RecordingConsole& rec = recording();
    // Alt-A with nothing searched yet asks for the text too.
    rec.extended(kAltA).type("Nowhere\r").pause(2500).extended(kAltJ).key(27);
    run();
    bool noticed = false;
    for (const std::string& shot : rec.shots) noticed |= shot.find("Tagline not found.") != std::string::npos;
    EXPECT_TRUE(noticed);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0], "Line 1");
    EXPECT_EQ(rec.keysLeft(), 0u);
}

TEST_F(TaglineScreens, AnotherFileWithAltFAndAltList) {
    writeFile(start / "MINE.TAG", kSample);
    writeFile(start / "other.tag", "Other one\r\nOther two\r\n");
    // Alt-F: the name is upper-cased; the file is found in any case.
    con().extended(kAltF).type("other.tag\r").extended(kAltJ).extended(kDown).key('\r');
    EXPECT_EQ(run(), "Other two");
    EXPECT_EQ(name, "OTHER.TAG");
    EXPECT_NE(shotRows(0, 4, 4).find("File: OTHER.TAG"), std::string::npos);
    EXPECT_EQ(bars[0], "Other one");
    // [ALTLIST]: Enter switches the list.
    con().extended(kDown).extended(kDown).key('\r').key('\r');
    EXPECT_EQ(run(), "Other one");
    EXPECT_EQ(name, "OTHER.TAG");
    EXPECT_EQ(con().keysLeft(), 0u);
}

TEST_F(TaglineScreens, AMissingOtherFile) {
    writeFile(start / "MINE.TAG", kSample);
    // Alt-F on a missing file: a notice, the list stays on its file.
    quillon::testing::RecordingConsole& rec = recording();
    rec.extended(kAltF).type("NONE.TAG\r").pause(2500).extended(kAltJ).key(27);
    EXPECT_EQ(run(), "");
    bool noticed = false;
    for (const std::string& shot : rec.shots) noticed |= shot.find("Tagline file not found!") != std::string::npos;
    EXPECT_TRUE(noticed);
    EXPECT_EQ(name, "MINE.TAG");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_NE(shotRows(0, 4, 4).find("File: MINE.TAG"), std::string::npos);
    // An [ALTLIST] line naming a missing file closes the list without a tagline.
    rec.extended(kDown).extended(kDown).key('\r');
    EXPECT_EQ(run(), "");
    EXPECT_EQ(rec.keysLeft(), 0u);
}

TEST_F(TaglineScreens, TypingATagline) {
    writeFile(start / "MINE.TAG", kSample);
    // Alt-M in the list: the typed tagline is chosen at once.
    con().extended(kAltM).extended(kAltJ).type("Typed here\r");
    EXPECT_EQ(run(), "Typed here");
    EXPECT_EQ(shotRows(0, 10, 15), R"(  ┌───────────────────────────── Type a tagline ─────────────────────────────┐
  │                                                                          │
  │ ░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░│
  │                                                                          │
  │                        Add it to the tagline file                        │
  └──────────────────────────────────────────────────────────────────────────┘
)");
    EXPECT_EQ(readFile(start / "MINE.TAG"), kSample);
    // Escape in the dialog goes back to the list.
    con().extended(kAltM).type("gone").key(27).key(27);
    EXPECT_EQ(run(), "");
}

TEST_F(TaglineScreens, ATypedTaglineIsAddedToTheFileWhenAsked) {
    writeFile(start / "MINE.TAG", kSample);
    // Alt-A is the switch's hot key; it toggles and typing goes on.
    const uint8_t kAltAdd = 0x1E;
    con().type("Keep ").extended(kAltAdd).extended(kAltJ).type("me\r");
    EXPECT_EQ(typeTagline("MINE.TAG"), "Keep me");
    EXPECT_NE(shotRows(0, 14, 14).find("√ Add it to the tagline file"), std::string::npos) << shotRows(0, 14, 14);
    EXPECT_EQ(readFile(start / "MINE.TAG"), std::string(kSample) + "Keep me\r\n");
    // Toggled twice: off again, nothing added.
    con().type("Not me").extended(kAltAdd).extended(kAltAdd).key('\r');
    EXPECT_EQ(typeTagline("MINE.TAG"), "Not me");
    // On, but Escape: nothing added, no tagline.
    con().type("Nor me").extended(kAltAdd).key(27);
    EXPECT_EQ(typeTagline("MINE.TAG"), "");
    EXPECT_EQ(readFile(start / "MINE.TAG"), std::string(kSample) + "Keep me\r\n");
}

TEST_F(TaglineScreens, NoListForAMissingOrEmptyFile) {
    EXPECT_EQ(run("MISSING.TAG"), "");
    writeFile(start / "EMPTY.TAG", "");
    EXPECT_EQ(run("EMPTY.TAG"), "");
    writeFile(start / "EMPTY.TAG", "; only a comment\r\n\r\n");
    EXPECT_EQ(run("EMPTY.TAG"), "");
    EXPECT_EQ(ui::cellAt(3, 3) & 0xFF, ' ');
}

}  // namespace
}  // namespace quillon::compose
