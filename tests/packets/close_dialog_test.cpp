// The close dialog: the boxes it starts with, the rules between them, the
// name it proposes, its editors and its keys on the headless screen.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "frame/config_record.h"
#include "packets/close_dialog.h"
#include "packets/packet_open.h"
#include "support/packet_life.h"
#include "support/screen_fixture.h"
#include "ui/screen.h"

namespace quillon::packets {
namespace {

namespace fs = std::filesystem;
using testing::dumpLines;
using testing::TempDir;
using testing::writeFile;

// Tests the close dialog in two layers: its rules as tables of plain calls, then the dialog and
// its editors driven by keys on a headless screen. Keys are queued before the call that reads
// them, and the outcome is read from the choices in openPacketState(), which outlive a single run
// of the dialog. The screen fixture puts MYBBS.QWK and MYBBS.005 into the packet directory, which
// is why MYBBS.006 is the proposed name there.
TEST(CloseDialogRules, NumberedExtension) {
    struct Case {
        const char* name;
        bool numbered;
    };
    // The part after the last dot has to be exactly three digits: "A.B.123" counts, while
    // "MYBBS.01" and "MYBBS.0001" have the wrong length and "001" has no dot at all.
    const Case cases[] = {{"MYBBS.001", true}, {"MYBBS.999", true}, {"MYBBS.QWK", false}, {"MYBBS.01A", false},
                          {"MYBBS.01", false}, {"MYBBS.0001", false}, {"MYBBS", false}, {"001", false},
                          {"A.B.123", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hasNumberedExtension(c.name), c.numbered);
    }
}

TEST(CloseDialogRules, ProposedName) {
    struct Case {
        std::vector<std::string> files;
        bool omen;
        const char* expected;
    };
    // The proposal is the highest number in use plus one, so gaps are not filled: with .005 and
    // .002 present it is .006. Names match regardless of case and the result is in capitals.
    // Extensions such as .12A and other base names such as MYBBSX are ignored, and with no
    // numbered file the count starts at .001.
    const Case cases[] = {
        {{"MYBBS.QWK"}, false, "MYBBS.001"},
        {{"MYBBS.QWK", "MYBBS.005", "MYBBS.002"}, false, "MYBBS.006"},
        {{"mybbs.qwk", "mybbs.004"}, false, "MYBBS.005"},
        {{"MYBBS.QWK", "MYBBS.12A", "OTHER.009"}, false, "MYBBS.001"},
        {{"MYBBS.QWK", "MYBBSX.007"}, false, "MYBBS.001"},
        {{"OMENAB.ZIP", "OMENAB.010"}, true, "OMENAB.011"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // A new directory for each case keeps the numbered files of one row from raising the
        // number expected in the next.
        TempDir dir;
        for (const auto& f : c.files) writeFile(dir / f, "x");
        // In the Omen case the identifier is RETURNAB but the packet files are called OMENAB, so
        // the base name is formed from the last argument, "AB".
        EXPECT_EQ(proposedPacketName(dir.path().string(), c.omen ? "RETURNAB" : "MYBBS", c.omen, "AB"),
                  c.expected);
    }
}

TEST(CloseDialogRules, BoxesAtStart) {
    struct Case {
        uint16_t flags;
        const char* description;
        const char* file;
        bool bookmarks, described, rename, move;
    };
    using namespace frame;
    // The rename option has no effect on a packet that already has a numbered extension: MYBBS.003
    // starts unchecked, while MYBBS.SU1 is not numbered and starts checked. The description box
    // follows from the text being non-empty, not from a flag.
    const Case cases[] = {
        {0, "", "MYBBS.QWK", false, false, false, false},
        {PF_AUTO_BOOKMARKS, "", "MYBBS.QWK", true, false, false, false},
        {PF_AUTO_RENAME, "", "MYBBS.QWK", false, false, true, false},
        {PF_AUTO_RENAME, "", "MYBBS.003", false, false, false, false},
        {PF_AUTO_MOVE, "Old news", "MYBBS.QWK", false, true, false, true},
        {PF_AUTO_RENAME | PF_AUTO_MOVE | PF_AUTO_BOOKMARKS, "x", "MYBBS.SU1", true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.flags << " " << c.file);
        const CloseChoices ch = initialCloseChoices(c.flags, c.description, c.file, "MYBBS.001");
        EXPECT_EQ(ch.save_bookmarks, c.bookmarks);
        EXPECT_EQ(ch.description_set, c.described);
        EXPECT_EQ(ch.rename, c.rename);
        // No combination of options in the table checks the delete box; it takes a key from the
        // user.
        EXPECT_FALSE(ch.delete_packet);
        EXPECT_EQ(ch.move, c.move);
        EXPECT_EQ(ch.new_name, "MYBBS.001");
        EXPECT_EQ(ch.description, c.description);
    }
}

TEST(CloseDialogRules, BoxesExcludeEachOther) {
    struct Step {
        CloseBox box;
        bool on;
        bool rename, del, move;
    };
    // From rename and move both checked.
    const Step steps[] = {
        {CloseBox::Delete, true, false, true, false},   // delete unchecks rename and move
        {CloseBox::Rename, true, true, false, false},   // rename unchecks delete
        {CloseBox::Delete, true, false, true, false},
        {CloseBox::Move, true, false, false, true},     // move unchecks delete
        {CloseBox::Rename, true, true, false, true},    // rename and move go together
        {CloseBox::Move, false, true, false, false},
        {CloseBox::Delete, false, true, false, false},  // unchecking changes nothing else
        {CloseBox::SaveBookmarks, true, true, false, false},
    };
    CloseChoices c;
    // Sets the fields directly, without setCloseBox, to get the starting state that the first row
    // has to undo.
    c.rename = c.move = true;
    for (const Step& s : steps) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(s.box) << " " << s.on);
        setCloseBox(c, s.box, s.on);
        EXPECT_EQ(c.rename, s.rename);
        EXPECT_EQ(c.delete_packet, s.del);
        EXPECT_EQ(c.move, s.move);
    }
    EXPECT_TRUE(c.save_bookmarks);
}

class CloseDialogScreen : public testing::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        OpenPacketState& st = openPacketState();
        st.browse_dir = home.packets().string() + "/";
        st.file_name = "MYBBS.QWK";
        writeFile(home.packets() / "MYBBS.QWK", "x");
        // With .005 present the proposed name becomes MYBBS.006, which sets it apart from the .001
        // of an empty directory.
        writeFile(home.packets() / "MYBBS.005", "x");
    }
    testing::PacketHome home;
};

TEST_F(CloseDialogScreen, ShowsFiveBoxesCheckedFromTheOptions) {
    frame::config().packet_flags = frame::PF_AUTO_RENAME | frame::PF_AUTO_BOOKMARKS;
    // Esc is queued in advance because runCloseDialog reads keys until the dialog ends; it then
    // returns false.
    con().type("\x1b");
    EXPECT_FALSE(runCloseDialog());
    // The screen is back; the dialog was on it while it waited.
    EXPECT_EQ(testing::screenRows(2, 25), std::string(24, '\n'));
    // Leaving by Esc still keeps the choices the dialog started with, so they can be checked after
    // it is gone.
    const CloseChoices& c = openPacketState().choices;
    EXPECT_TRUE(c.initialised);
    EXPECT_TRUE(c.save_bookmarks);
    EXPECT_TRUE(c.rename);
    EXPECT_EQ(c.new_name, "MYBBS.006");
}

TEST_F(CloseDialogScreen, Snapshot) {
    // The recording screen keeps pictures taken during the run, which are needed because the
    // dialog has been erased by the time the call returns.
    auto& rec = testing::resetRecordingScreen();
    frame::config().packet_flags = frame::PF_AUTO_RENAME | frame::PF_AUTO_MOVE;
    rec.type("\x1b");
    EXPECT_FALSE(runCloseDialog());
    ASSERT_FALSE(rec.shots.empty());
    EXPECT_EQ(dumpLines(rec.shots.back(), 7, 17), R"(                         ┌────────────────────────────┐
                         │                            │
                         │  Closing packet MYBBS.QWK  │
                         │                            │
                         │  [ ] Save bookmarks        │
                         │  [ ] Description           │
                         │  [√] Rename packet         │
                         │  [ ] Delete packet         │
                         │  [√] Move to old packets   │
                         │                            │
                         └────────────────────────────┘
)");
}

TEST_F(CloseDialogScreen, HotKeysToggleAndOpenTheEditors) {
    // With no options set every box starts unchecked, so each checked box below is the work of a
    // key.
    frame::config().packet_flags = 0;
    auto& c = con();
    c.type("s");                       // bookmarks on
    c.type("e");                       // delete on
    c.type("r").type("\r");            // rename editor, proposed name taken: rename on, delete off
    c.extended(0x32);                  // Alt-M: move on
    c.type("d").type("Weekend mail\r");  // description editor
    c.type("\r");
    EXPECT_TRUE(runCloseDialog());
    const CloseChoices& ch = openPacketState().choices;
    EXPECT_TRUE(ch.save_bookmarks);
    EXPECT_TRUE(ch.rename);
    EXPECT_EQ(ch.new_name, "MYBBS.006");
    EXPECT_FALSE(ch.delete_packet);
    EXPECT_TRUE(ch.move);
    EXPECT_TRUE(ch.description_set);
    EXPECT_EQ(ch.description, "Weekend mail");
    // Proves that each editor and the dialog consumed exactly the keys meant for them; had one
    // ended early, the rest would have stayed in the queue.
    EXPECT_EQ(c.keysLeft(), 0u);
}

TEST_F(CloseDialogScreen, EscapeOrAnEmptyTextUnchecksTheEditorsBox) {
    CloseChoices& ch = openPacketState().choices;
    // Starts with both the description and rename boxes checked, so the editors have something to
    // uncheck.
    ch = initialCloseChoices(frame::PF_AUTO_RENAME, "Old text", "MYBBS.QWK", "MYBBS.006");
    con().type("x\x1b");  // typed over, then Esc
    EXPECT_FALSE(editDescription("MYBBS.QWK", ch));
    EXPECT_FALSE(ch.description_set);
    // Every character deleted: an empty name.
    for (int i = 0; i < 12; ++i) con().extended(0x53);
    con().type("\r");
    EXPECT_FALSE(editNewName("MYBBS.QWK", ch));
    EXPECT_FALSE(ch.rename);
    for (int i = 0; i < 12; ++i) con().extended(0x53);
    con().type("MYBBS.777\r");
    // Accepting a non-empty name checks the box again after the empty name had cleared it.
    EXPECT_TRUE(editNewName("MYBBS.QWK", ch));
    EXPECT_TRUE(ch.rename);
    EXPECT_EQ(ch.new_name, "MYBBS.777");
}

TEST_F(CloseDialogScreen, ChoicesSurviveEscapeAndReturn) {
    frame::config().packet_flags = frame::PF_AUTO_BOOKMARKS;
    // The option has the box checked, "s" unchecks it and Esc leaves the dialog.
    con().type("s\x1b");
    EXPECT_FALSE(runCloseDialog());
    EXPECT_FALSE(openPacketState().choices.save_bookmarks);
    // The second run goes straight to Enter. Had it started from the options again, the bookmarks
    // box would be checked; it stays unchecked because the choices were already initialised.
    con().type("\r");
    EXPECT_TRUE(runCloseDialog());
    EXPECT_FALSE(openPacketState().choices.save_bookmarks);
}

}  // namespace
}  // namespace quillon::packets
