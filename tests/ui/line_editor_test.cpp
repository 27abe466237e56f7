/*
 * Drives editField with scripted keys and checks the edited text, the exit code and the look of
 * the field. The keys are queued first, because the call does not return until one of them ends
 * the edit. What the field shows in mid-edit is captured by queuing Alt-J, which runs a shell
 * handler that stores the row. Exits by hot key leave the hit letter and the cursor position in
 * editState(), and the next edit in hot-key mode starts from there, so some tests depend on the
 * order of two calls.
 */
#include "ui/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/screen_fixture.h"
#include "ui/menu.h"
#include "ui/screen.h"

namespace quillon::ui {
namespace {

using quillon::testing::screenAttributes;
using quillon::testing::screenRows;

constexpr uint8_t kText = 0x1F, kFill = 0x17, kMark = 0x1E;
// Column and row count from 1. With a width of 5 the field covers columns 10 to 14, and the scroll
// marks stand outside it in columns 9 and 15.
constexpr int kCol = 10, kRow = 5;

class LineEditor : public quillon::testing::ScreenTest {
protected:
    int edit(std::string& text, unsigned flags, int max_length = 20, int width = 5) {
        return editField(kCol, kRow, max_length, width, text, flags, kText, kFill, kMark);
    }
    // Alt-J runs the shell hook: the tests use it to look at the field in
    // the middle of an edit.
    void snapOnAltJ() {
        setShellHandler([this] { snaps.push_back(screenRows(kRow, kRow)); });
    }
    // Just queues the key. The snapshot is taken when editField reads it, so the place of this
    // call among the other queued keys decides which moment is seen.
    LineEditor& altJ() {
        con().extended(scan::kAltJ);
        return *this;
    }
    std::vector<std::string> snaps;
};

TEST_F(LineEditor, FullFieldDropsItsLastCharacterOrReplacesIt) {
    struct Case {
        const char* name;
        bool overwrite;
    };
    for (const Case c : {Case{"insert", false}, Case{"overwrite", true}}) {
        SCOPED_TRACE(c.name);
        quillon::testing::resetHeadlessScreen();
        platform::HeadlessConsole& k = con();
        if (c.overwrite) k.extended(scan::kInsert);
        // With room for five, the 6 arrives while the cursor is on the 5. Inserting pushes the 5
        // off the end and overwriting replaces it, so both modes end in 12346.
        k.type("123456\r");
        std::string text;
        EXPECT_EQ(edit(text, 0, 5, 5), EDIT_DONE);
        EXPECT_EQ(text, "12346");
    }
}

TEST_F(LineEditor, EntryDrawsTheFieldAndEndShowsTheTextPlainly) {
    snapOnAltJ();
    altJ();
    con().type("\r");
    std::string text = "ab";
    EXPECT_EQ(edit(text, 0), EDIT_DONE);
    EXPECT_EQ(snaps.at(0), "         ab░░░\n");
    EXPECT_EQ(screenRows(kRow, kRow), "         ab\n");
    EXPECT_EQ(screenAttributes(kRow, 10, 14), "1717171717");
    uint8_t s = 0, e = 0;
    getCursorShape(s, e);
    EXPECT_EQ(s, 0x20);  // hidden after the edit
}

TEST_F(LineEditor, EndAndHomeScrollWithMarks) {
    snapOnAltJ();
    con().extended(scan::kEnd);
    altJ();
    con().extended(scan::kHome);
    altJ();
    con().extended(scan::kEnd);
    con().type("\r");
    std::string text = "abcdefghij";
    EXPECT_EQ(edit(text, 0), EDIT_DONE);
    ASSERT_EQ(snaps.size(), 2u);
    // End puts the cursor one place past the tenth character. To keep that place inside a 5-wide
    // field the view starts at the seventh, giving ghij and one free cell; the left mark tells of
    // the hidden text before it.
    EXPECT_EQ(snaps[0], "        «ghij░\n");
    EXPECT_EQ(snaps[1], "         abcde»\n");
    // At the end the head of the text is shown; the marks stay as they were.
    EXPECT_EQ(screenRows(kRow, kRow), "        «abcde\n");
    EXPECT_EQ(screenAttributes(kRow, 9, 15), "1E17171717171E");
}

TEST_F(LineEditor, EntryShowsTheRightMarkForALongText) {
    snapOnAltJ();
    altJ();
    con().type("\r");
    std::string text = "abcdefghij";
    edit(text, 0);
    EXPECT_EQ(snaps.at(0), "         abcde»\n");
    // After the edit the field is in the fill colour; the mark stays.
    EXPECT_EQ(screenAttributes(kRow, 10, 15), "17171717171E");
}

TEST_F(LineEditor, TypingAtTheRightEdgeScrolls) {
    snapOnAltJ();
    con().type("abc");
    altJ();
    con().type("d");
    altJ();
    // After abcd the view starts at c with the cursor on the third column. Two Lefts bring it to
    // the first column, the third scrolls the view to b, and the fourth reaches a.
    con().extended(scan::kLeft).extended(scan::kLeft).extended(scan::kLeft);
    altJ();
    con().extended(scan::kLeft);
    altJ();
    con().type("\r");
    std::string text;
    EXPECT_EQ(edit(text, 0, 10, 3), EDIT_DONE);
    EXPECT_EQ(text, "abcd");
    ASSERT_EQ(snaps.size(), 4u);
    EXPECT_EQ(snaps[0], "        «bc░\n");
    EXPECT_EQ(snaps[1], "        «cd░\n");
    // Left from the first column scrolls back; at offset 0 the mark goes.
    EXPECT_EQ(snaps[2], "        «bcd\n");
    EXPECT_EQ(snaps[3], "         abc»\n");
    EXPECT_EQ(platform::video().cursor_col, kCol);  // cursor hidden but left on column 1
}

TEST_F(LineEditor, NoMarksFlagLeavesTheMarkColumnsAlone) {
    putChar(kCol - 1, kRow, '[', 7);
    putChar(kCol + 5, kRow, ']', 7);
    con().extended(scan::kEnd).type("\r");
    std::string text = "abcdefghij";
    edit(text, EF_NO_MARKS);
    EXPECT_EQ(screenRows(kRow, kRow), "        [abcde]\n");
}

TEST_F(LineEditor, FiltersDropRefusedKeys) {
    struct Case {
        const char* name;
        unsigned flags;
        std::string keys;
        std::string expected;
    };
    // The digits string is split after \x01 because a hex escape takes every hex digit that
    // follows, and the 3 would become part of it. Tab is refused there even with EF_NAV_EXIT, so
    // the digit filter wins over the Tab exit.
    const Case cases[] = {
        {"digits refuse minus, Tab, letters and controls", EF_DIGITS | EF_NAV_EXIT, "1-2\tx\x01" "3\r", "123"},
        {"digits with minus", EF_DIGITS | EF_MINUS, "-12-\r", "-12-"},
        {"minus alone does nothing", EF_MINUS, "-a\r", "-a"},
        {"hex upper-cases", EF_HEX, "a9fgZ-\r", "A9F"},
        {"upper", EF_UPPER, "ab1\r", "AB1"},
        {"plain takes everything printable", 0, "a-Z~\xB0\r", "a-Z~\xB0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quillon::testing::resetHeadlessScreen().type(c.keys);
        std::string text;
        EXPECT_EQ(edit(text, c.flags), EDIT_DONE);
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(con().keysLeft(), 0u);
    }
}

TEST_F(LineEditor, UpperCasesTheInitialText) {
    con().type("\r");
    std::string text = "mixed Case";
    edit(text, EF_UPPER, 20, 20);
    EXPECT_EQ(text, "MIXED CASE");
}

TEST_F(LineEditor, DigitsStillTakeEditingKeys) {
    // Typing gives 123, Backspace 12, then Home and Delete remove the 1 and leave 2. The filter
    // applies to typed characters, not to these editing keys.
    con().type("123").key(8).extended(scan::kHome).extended(scan::kDelete).type("\x1b");
    std::string text;
    EXPECT_EQ(edit(text, EF_DIGITS), EDIT_ESCAPE);
    EXPECT_EQ(text, "2");
}

TEST_F(LineEditor, ExitCodes) {
    struct Case {
        const char* name;
        unsigned flags;
        bool extended;
        uint8_t key;
        int code;
    };
    const Case cases[] = {
        {"Enter", 0, false, 13, EDIT_DONE},
        {"Escape", 0, false, 27, EDIT_ESCAPE},
        {"Tab", EF_NAV_EXIT, false, 9, EDIT_NEXT},
        {"Down", EF_NAV_EXIT, true, scan::kDown, EDIT_NEXT},
        {"Up", EF_NAV_EXIT, true, scan::kUp, EDIT_PREV},
        {"F10", EF_NAV_EXIT, true, scan::kF10, EDIT_F10},
        {"F5", EF_NAV_EXIT, true, scan::kF5, EDIT_F5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::HeadlessConsole& k = quillon::testing::resetHeadlessScreen();
        if (c.extended)
            k.extended(c.key);
        else
            k.key(c.key);
        std::string text = "x";
        EXPECT_EQ(edit(text, c.flags), c.code);
        EXPECT_EQ(k.keysLeft(), 0u);
    }
}

TEST_F(LineEditor, NavigationKeysAreIgnoredWithoutNavExit) {
    con().key(9).extended(scan::kDown).extended(scan::kUp).extended(scan::kF10).extended(scan::kF5);
    con().type("y\r");
    std::string text = "x";
    EXPECT_EQ(edit(text, 0), EDIT_DONE);
    EXPECT_EQ(text, "yx");
}

TEST_F(LineEditor, EscapeKeepsTheChanges) {
    // Escape changes the exit code but undoes nothing: abc, inserted before old, stays in the
    // string. A caller that wants to cancel has to keep its own copy.
    con().type("abc\x1b");
    std::string text = "old";
    EXPECT_EQ(edit(text, 0), EDIT_ESCAPE);
    EXPECT_EQ(text, "abcold");
}

TEST_F(LineEditor, BackspaceAndDeleteAtTheEndsDoNothing) {
    con().key(8).extended(scan::kEnd).extended(scan::kDelete).type("\r");
    std::string text = "abc";
    edit(text, 0);
    EXPECT_EQ(text, "abc");
}

TEST_F(LineEditor, BackspaceWithHiddenCharactersKeepsTheColumn) {
    snapOnAltJ();
    con().extended(scan::kEnd).key(8);
    altJ();
    con().type("\r");
    std::string text = "abcdefgh";  // End: offset 4, cursor on column 5
    // Removing the h moves the view back by one, from offset 4 to 3, so defg fills the cells and
    // the cursor stays on column 5.
    edit(text, 0);
    EXPECT_EQ(text, "abcdefg");
    EXPECT_EQ(snaps.at(0), "        «defg░\n");
}

TEST_F(LineEditor, DeleteInTheMiddle) {
    con().extended(scan::kRight).extended(scan::kDelete).type("\r");
    std::string text = "abc";
    edit(text, 0);
    EXPECT_EQ(text, "ac");
}

TEST_F(LineEditor, RightStopsAtTheEndOfTheTextAndAtMaxLength) {
    con().extended(scan::kRight).extended(scan::kRight).extended(scan::kRight).type("X\r");
    std::string text = "ab";
    edit(text, 0);
    EXPECT_EQ(text, "abX");
    quillon::testing::resetHeadlessScreen().extended(scan::kEnd).extended(scan::kRight).type("X\r");
    text = "abc";
    edit(text, 0, 3, 5);  // full: End goes to the last character
    EXPECT_EQ(text, "abX");
}

TEST_F(LineEditor, InsertTogglesTheCursorShape) {
    std::vector<int> shapes;
    setShellHandler([&] {
        uint8_t s = 0, e = 0;
        getCursorShape(s, e);
        shapes.push_back(s * 100 + e);
    });
    altJ();
    con().extended(scan::kInsert);
    altJ();
    con().type("Z\r");
    std::string text = "abc";
    edit(text, 0);
    EXPECT_EQ(shapes, (std::vector<int>{1314, 1414}));
    EXPECT_EQ(text, "Zbc");  // overwrite
}

TEST_F(LineEditor, PasswordShowsStars) {
    snapOnAltJ();
    con().type("pw");
    altJ();
    con().type("\r");
    std::string text;
    edit(text, EF_PASSWORD);
    EXPECT_EQ(text, "pw");
    EXPECT_EQ(snaps.at(0), "         **░░░\n");
    EXPECT_EQ(screenRows(kRow, kRow), "         **\n");
}

TEST_F(LineEditor, KeepShownLeavesTheScrolledView) {
    con().extended(scan::kEnd).type("\r");
    std::string text = "abcdefghij";
    edit(text, EF_KEEP_SHOWN);
    EXPECT_EQ(screenRows(kRow, kRow), "        «ghij░\n");
    quillon::testing::resetHeadlessScreen().type("\r");
    text = "abc";
    // EF_KEEP_SHOWN leaves the fill cells on the screen in the first half; their absence here
    // shows that a password field is drawn again at the end.
    edit(text, EF_KEEP_SHOWN | EF_PASSWORD);  // stars even so
    EXPECT_EQ(screenRows(kRow, kRow), "         ***\n");
}

TEST_F(LineEditor, ControlCharactersWithoutHotKeysAreInserted) {
    con().key(1).holdCtrl(true).key(13).holdCtrl(false).type("\r");
    std::string text;
    edit(text, 0);
    EXPECT_EQ(text, "\x01\r");
}

TEST_F(LineEditor, CtrlPTakesTheNextKeyLiterally) {
    // Character 16 is Ctrl-P. It strips the next key of its meaning, so 27 and the first 13 become
    // text, and the unprefixed 13 ends the edit.
    con().key(16).key(27).key(16).key(13).type("\r");
    std::string text;
    EXPECT_EQ(edit(text, 0), EDIT_DONE);
    EXPECT_EQ(text, "\x1b\r");
}

TEST_F(LineEditor, CtrlPBeforeAnExtendedKeyInsertsNothing) {
    // F1 has scan code 0x3B, which as a character would be a semicolon; neither half of the key
    // may reach the text.
    con().key(16).extended(scan::kF1).type("a\r");
    std::string text;
    edit(text, 0);
    EXPECT_EQ(text, "a");
}

TEST_F(LineEditor, HotKeyModeTypeOverOnAFreshEntry) {
    struct Case {
        const char* name;
        bool right_first;
        std::string expected;
    };
    for (const Case& c : {Case{"typing replaces", false, "X"}, Case{"a move disarms", true, "hXello"}}) {
        // In hot-key mode the first character typed on a fresh entry replaces the whole text.
        // Moving the cursor first turns that off, so X is inserted after the h.
        SCOPED_TRACE(c.name);
        platform::HeadlessConsole& k = quillon::testing::resetHeadlessScreen();
        if (c.right_first) k.extended(scan::kRight);
        k.type("X\r");
        std::string text = "hello";
        EXPECT_EQ(edit(text, EF_HOTKEYS), EDIT_DONE);
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(editState().edit_resume_column, 0);
    }
}

TEST_F(LineEditor, AltHotKeyEndsTheEditAndResumeComesBack) {
    menuState().menu_hotkeys = "SQ";
    menuState().menu_hotkey_count = 2;
    // Alt-X (0x2D) is no hot key here; Alt-S (0x1F) is.
    con().extended(scan::kRight).extended(scan::kRight).extended(0x2D).extended(0x1F);
    std::string text = "hello";
    EXPECT_EQ(edit(text, EF_HOTKEYS), EDIT_DONE);
    EXPECT_EQ(editState().alt_hotkey_hit, 'S');
    // The resume column counts from 1: two Rights from the first character give 3. A value of 0
    // means there is no position to resume.
    EXPECT_EQ(editState().edit_resume_column, 3);
    // Back into the field: no type-over, the cursor where it was.
    con().type("Z\r");
    EXPECT_EQ(edit(text, EF_HOTKEYS), EDIT_DONE);
    EXPECT_EQ(text, "heZllo");
    EXPECT_EQ(editState().alt_hotkey_hit, 0);
    EXPECT_EQ(editState().edit_resume_column, 0);
}

TEST_F(LineEditor, AltHotKeyCountLimitsTheList) {
    menuState().menu_hotkeys = "SQ";
    menuState().menu_hotkey_count = 1;
    con().extended(0x10).type("\r");  // Alt-Q: beyond the count
    std::string text = "a";
    edit(text, EF_HOTKEYS);
    EXPECT_EQ(editState().alt_hotkey_hit, 0);
}

TEST_F(LineEditor, AltLettersWithoutHotKeyModeAreIgnored) {
    menuState().menu_hotkeys = "S";
    menuState().menu_hotkey_count = 1;
    con().extended(0x1F).type("\r");
    std::string text = "a";
    EXPECT_EQ(edit(text, 0), EDIT_DONE);
    EXPECT_EQ(editState().alt_hotkey_hit, 0);
    EXPECT_EQ(con().keysLeft(), 0u);
}

TEST_F(LineEditor, CtrlHotKeyEndsTheEdit) {
    editState().ctrl_hotkeys = "Y";
    editState().ctrl_hotkey_count = 1;
    // Control character 25 matches hot key Y, the 25th letter. With the inserted 2 the text is
    // three characters long, so the cursor is to resume at column 4.
    con().extended(scan::kEnd).holdCtrl(true).key(2).key(25);  // Ctrl-B inserted, Ctrl-Y exits
    std::string text = "ab";
    EXPECT_EQ(edit(text, EF_HOTKEYS), EDIT_DONE);
    EXPECT_EQ(text, "ab\x02");
    EXPECT_EQ(editState().ctrl_hotkey_hit, 'Y');
    EXPECT_EQ(editState().edit_resume_column, 4);
}

// Backspace, Tab and Enter typed with Ctrl held are control characters
// like any other: a Ctrl hot key in hot-key mode, else inserted.
TEST_F(LineEditor, BackspaceTabAndEnterWithCtrlHeld) {
    struct Case {
        uint8_t key;
        bool hot;
        int code;
        const char* text;
        char hit;
    };
    const Case cases[] = {
        {8, false, EDIT_DONE, "ab\x08", 0},
        {9, false, EDIT_DONE, "ab\x09", 0},
        {13, false, EDIT_DONE, "ab\x0d", 0},
        {8, true, EDIT_DONE, "ab", 'H'},
        {9, true, EDIT_DONE, "ab", 'I'},
        {13, true, EDIT_DONE, "ab", 'M'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + (c.hot ? " hot-key mode" : " plain"));
        quillon::testing::resetHeadlessScreen();
        editState().ctrl_hotkeys = "HIM";
        editState().ctrl_hotkey_count = 3;
        con().extended(scan::kEnd).holdCtrl(true).key(c.key).holdCtrl(false).type("\r");
        std::string text = "ab";
        // EF_NAV_EXIT is set in both modes to show that Tab with Ctrl held does not leave as
        // EDIT_NEXT.
        EXPECT_EQ(edit(text, c.hot ? EF_HOTKEYS | EF_NAV_EXIT : EF_NAV_EXIT), c.code);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(editState().ctrl_hotkey_hit, c.hit);
        if (c.hot) {
            EXPECT_EQ(con().keysLeft(), 1u) << "the hot key ended the edit";
        } else {
            EXPECT_EQ(con().keysLeft(), 0u);
        }
    }
}

TEST_F(LineEditor, ResumeKeepsTheScrolledOffset) {
    menuState().menu_hotkeys = "S";
    menuState().menu_hotkey_count = 1;
    con().extended(scan::kEnd).extended(0x1F);
    std::string text = "abcdefghij";
    edit(text, EF_HOTKEYS);
    EXPECT_EQ(editState().edit_resume_column, 5);
    // Offset 6 and column 5 together name text position 11, just past the ten characters, so the K
    // typed on return is appended.
    EXPECT_EQ(editState().edit_resume_offset, 6);
    con().type("K\r");
    edit(text, EF_HOTKEYS);
    EXPECT_EQ(text, "abcdefghijK");
}

TEST_F(LineEditor, ResumePositionBeyondTheTextIsPulledBack) {
    // Both values lie far outside a three-character text. They are pulled back to the place just
    // past its end, and a resumed entry has no type-over, so Z is appended.
    editState().edit_resume_column = 40;
    editState().edit_resume_offset = 90;
    con().type("Z\r");
    std::string text = "abc";
    edit(text, EF_HOTKEYS);
    EXPECT_EQ(text, "abcZ");
}

TEST_F(LineEditor, AltJRunsTheShell) {
    int calls = 0;
    setShellHandler([&] { ++calls; });
    con().extended(scan::kAltJ).type("\r");
    std::string text;
    edit(text, 0);
    EXPECT_EQ(calls, 1);
}

TEST_F(LineEditor, FixedBufferIsCutToItsSize) {
    char buf[4] = "ab";
    // Four bytes hold three characters and the terminator, so the limit of 200 is cut to 3. The
    // text goes from ab to cab, cda and cde as each key pushes out the last character, and f then
    // replaces the e, giving cdf.
    con().type("cdef\r");
    EXPECT_EQ(editField(kCol, kRow, 200, 10, buf, 0, kText, kFill, kMark), EDIT_DONE);
    EXPECT_STREQ(buf, "cdf");
}

TEST_F(LineEditor, LongInitialTextIsCutToMaxLength) {
    con().type("\r");
    std::string text = "abcdefgh";
    edit(text, 0, 4, 10);
    EXPECT_EQ(text, "abcd");
}

}  // namespace
}  // namespace quillon::ui
