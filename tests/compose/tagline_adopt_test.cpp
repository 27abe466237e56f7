// Adopting a message's tagline: finding it in the display lines, storing
// it once, and the reader's "Steal tagline" and "Steal and edit tagline"
// on a real packet.

#include "compose/tagline_adopt.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "compose/translation_tables.h"
#include "frame/language_file.h"
#include "frame/reader_commands.h"
#include "platform/console.h"
#include "platform/fixed_text.h"
#include "reader/reader_hooks.h"
#include "reader/reader_screen.h"
#include "support/reader_fixture.h"
#include "support/scoped_state.h"
#include "support/screen_fixture.h"
#include "support/test_paths.h"
#include "ui/texts.h"

namespace quillon::compose {
namespace {

using quillon::testing::readFile;
using quillon::testing::writeFile;

std::string taglineOf(const std::vector<std::string>& lines) {
    return messageTagline([&](int i) { return lines.at(static_cast<size_t>(i - 1)); },
                          static_cast<int>(lines.size()));
}

TEST(AdoptTest, TheLastLineStartingWithTheMarkerGivesTheTagline) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::string expected;
    };
    // The marker is three dots and a blank in the first column. "...packed" fails on its fourth
    // character, and so does ".... four", where that character is another dot. With two marked
    // lines the later one counts, and a marker with nothing after it gives the same empty result
    // as no marker at all.
    const Case cases[] = {
        {"none", {"Hello", "Bye"}, ""},
        {"no lines", {}, ""},
        {"the usual place", {"Hello", "", "... Read it offline", "--- Quillon", " * Origin: Here (1:2/3)"},
         "Read it offline"},
        {"the last of two", {"... first", "text", "... second"}, "second"},
        {"on the first line", {"... at the top", "text"}, "at the top"},
        {"no blank after the dots", {"...packed", "text"}, ""},
        {"two dots", {".. short"}, ""},
        {"not at the start of the line", {" ... indented", "x ... inside"}, ""},
        {"the marker alone", {"... "}, ""},
        {"trailing blanks go", {"... spaced   "}, "spaced"},
        {"more dots belong to the tagline", {".... four"}, ""},
        {"dots after the marker", {"... ...and more"}, "...and more"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(taglineOf(c.lines), c.expected);
    }
}

TEST(AdoptTest, TheTaglineGoesThroughTheInboundTable) {
    TranslationTable table = identityTable();
    // Only the small e is mapped, so the expected text shows that each e in the tagline is
    // translated and the other letters pass unchanged.
    table['e'] = 'E';
    inboundTable() = table;
    EXPECT_EQ(taglineOf({"... see here"}), "sEE hErE");
    // The active tables are shared by the whole process, so this one must be put back or later
    // tests would read through it.
    resetActiveTables();
}

TEST(AdoptTest, StoringOnceOnly) {
    quillon::testing::TempDir dir;
    // The names below are relative, so the temporary directory has to be the current one before
    // anything is stored.
    quillon::testing::InDirectory here(dir.path());
    // An empty tagline is turned down before the file is touched; the next check shows that not
    // even an empty file appears.
    EXPECT_EQ(storeAdoptedTagline("ADOPT.TAG", ""), AdoptResult::Nothing);
    EXPECT_FALSE(std::filesystem::exists(dir / "ADOPT.TAG"));
    EXPECT_EQ(storeAdoptedTagline("ADOPT.TAG", "Stolen fair and square"), AdoptResult::Stored);
    // Both the file name and the text differ in case from what was stored. The result holds only
    // if the file is found and its lines are compared without regard to case.
    EXPECT_EQ(storeAdoptedTagline("adopt.tag", "STOLEN FAIR AND SQUARE"), AdoptResult::InFileAlready);
    EXPECT_EQ(storeAdoptedTagline("ADOPT.TAG", "Another"), AdoptResult::Stored);
    EXPECT_EQ(readFile(dir / "ADOPT.TAG"), "Stolen fair and square\r\nAnother\r\n");
    // A missing directory is not created; the failure comes back as a result value.
    EXPECT_EQ(storeAdoptedTagline("no/such/dir/ADOPT.TAG", "x"), AdoptResult::NotWritten);
}

constexpr char kSteal = 'b';
constexpr char kStealEdit = 'c';
// The Tab is a plain character and goes through key(); the other four are codes for extended().
constexpr uint8_t kAltC = 0x2E, kTab = 9, kEnd = 0x4F, kDown = 0x50, kRight = 0x4D;

// The reader on a packet whose first message has a tagline and whose
// second has none, with the steal commands bound and the hook plugged in.
class StealInTheReader : public ::testing::Test {
protected:
    void SetUp() override {
        bench.setTitleScan(false);
        quillon::setFieldText(bench.prefs.tagline_adopt_file, "ADOPT.TAG");
        bench.builder.area("1", "LOCAL", "Local chat")
            .message("Ann", "John Doe", "hello", "Some words here\r\r... Written offline\r--- Reader\r")
            .message("Bob", "Ann", "plain", "No tagline in this one\r");
        bench.open();
        std::string kbd = readFile(bench.dir / "READMSG.KBD");
        // An entry is three bytes: the key, a zero and the command number. The brace list keeps
        // the zero, where appending a C string would stop at it.
        kbd += std::string{kSteal, '\0', static_cast<char>(frame::ReaderCommand::StealTagline)};
        kbd += std::string{kStealEdit, '\0', static_cast<char>(frame::ReaderCommand::StealAndEditTagline)};
        writeFile(bench.dir / "READMSG.KBD", kbd);
        std::vector<std::string> strings;
        for (int n = 0; n < ui::kLanguageStringCount; ++n) strings.push_back(ui::lang(n));
        const std::vector<std::string> shipped =
            frame::parseLanguageText(readFile(quillon::testing::dataBuildDir() / "LANGUAGE.DAT"));
        // Only these nine strings come from the shipped language file; the others keep their
        // current values. If either list is too short, at() throws.
        for (int n : {105, 106, 107, 108, 109, 110, 111, 112, 113}) strings.at(n) = shipped.at(n);
        ui::setLanguageStrings(strings);
        auto owned = std::make_unique<quillon::testing::RecordingConsole>();
        // The raw pointer has to be taken before the move empties the unique_ptr. The console
        // belongs to the platform layer from then on, and rec only borrows it.
        rec = owned.get();
        platform::setConsole(std::move(owned));
        reader::readerHooks().adopt_tagline = adoptTagline;
    }
    // The hooks are global, so the steal function must be unplugged before another test uses the
    // reader.
    void TearDown() override { reader::resetReaderHooks(); }

    // Tests queue their keys first, because this adds the quit key behind them. An empty queue
    // afterwards proves that each scripted key was taken, so a dialog that opened or closed
    // unexpectedly shows up here.
    void read() {
        rec->type(std::string(1, quillon::testing::rk::kQuit));
        reader::readArea(1);
        EXPECT_EQ(rec->keysLeft(), 0u);
    }
    // Boxes are gone by the time the reader ends, so the recorded screens are searched rather than
    // the final one.
    bool shown(const std::string& text) const {
        for (const std::string& shot : rec->shots)
            if (shot.find(text) != std::string::npos) return true;
        return false;
    }
    // Searching from the end gives the dialog as it stood after the last edit, not as it first
    // opened.
    std::string lastShotWith(const std::string& text) const {
        for (auto it = rec->shots.rbegin(); it != rec->shots.rend(); ++it)
            if (it->find(text) != std::string::npos) return *it;
        return "";
    }
    std::string adopted() const {
        const std::filesystem::path p = bench.dir / "ADOPT.TAG";
        return std::filesystem::exists(p) ? readFile(p) : "<none>";
    }

    // The bench must stay declared before the next member, which takes its directory from it and
    // is destroyed first.
    quillon::testing::ReaderBench bench;
    quillon::testing::InDirectory here{bench.dir.path()};
    quillon::testing::RecordingConsole* rec = nullptr;
};

TEST_F(StealInTheReader, StealShowsTheTaglineAndStoresItOnce) {
    rec->type(std::string(1, kSteal)).pause(2500);
    read();
    const std::string box = lastShotWith("Tagline stolen");
    EXPECT_EQ(quillon::testing::dumpLines(box, 12, 16), R"(                             ┌── Tagline stolen ──┐
                             │                    │
                             │  Written offline   │
                             │                    │
                             └────────────────────┘
)");
    EXPECT_EQ(adopted(), "Written offline\r\n");
    // The second time the file has it already and stays as it is (the
    // reader comes back on the first unread message: back to the first).
    rec->shots.clear();
    rec->type(std::string(1, quillon::testing::rk::kFirst)).type(std::string(1, kSteal)).pause(2500).pause(2500);
    read();
    // The recorded screens were cleared after the first run, so this text can only come from the
    // second steal.
    EXPECT_TRUE(shown("That tagline is in the file already!"));

    EXPECT_EQ(adopted(), "Written offline\r\n");
}

TEST_F(StealInTheReader, AMessageWithoutATaglineSaysSo) {
    rec->type(std::string(1, quillon::testing::rk::kNext)).type(std::string(1, kSteal)).pause(2500);
    read();
    EXPECT_TRUE(shown("No tagline found in this message!"));
    EXPECT_FALSE(shown("Tagline stolen"));
    EXPECT_EQ(adopted(), "<none>");
}

TEST_F(StealInTheReader, TheEditingDialogChangesTaglineAndFile) {
    rec->type(std::string(1, kStealEdit));
    // End puts the cursor behind the found tagline, so " too" is added to it. After Tab, typing
    // replaces the suggested ADOPT.TAG as a whole, and Enter confirms both fields.
    rec->extended(kEnd).type(" too").key(kTab).type("OTHER.TAG").key('\r');
    read();
    const std::string dialog = lastShotWith("Steal tagline");
    EXPECT_EQ(quillon::testing::dumpLines(dialog, 12, 19),
              R"( ┌────────────────────────────── Steal tagline ──────────────────────────────┐
 │                                                                           │
 │Line: Written offline too                                                  │
 │File: OTHER.TAG░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░ │
 │                                                                           │
 │Alt-C = cut the tagline out of the message                                 │
 │                                                                           │
 └───────────────────────────────────────────────────────────────────────────┘
)");
    EXPECT_EQ(readFile(bench.dir / "OTHER.TAG"), "Written offline too\r\n");
    // The changed name holds for this steal in place of the configured file, which is not created.
    EXPECT_EQ(adopted(), "<none>");
}

TEST_F(StealInTheReader, EscapeInTheDialogStoresNothing) {
    rec->type(std::string(1, kStealEdit)).type("\x1b");
    read();
    // The dialog did open, so the missing file below is due to Escape and not to a key that did
    // nothing.
    EXPECT_TRUE(shown("Steal tagline"));
    EXPECT_EQ(adopted(), "<none>");
}

TEST_F(StealInTheReader, CutModeTakesPartOfAnyLine) {
    // Line 1 ("Some words here") is on row 7: from column 6 to 10.
    rec->type(std::string(1, kStealEdit)).extended(kAltC);
    // Five steps right from column 1 reach column 6, the w of "words"; four more reach column 10,
    // its s. Both ends belong to the cut.
    for (int i = 0; i < 5; ++i) rec->extended(kRight);
    rec->key('\r');
    for (int i = 0; i < 4; ++i) rec->extended(kRight);
    // The first Enter marks the end and returns to the dialog, the second accepts the dialog with
    // the cut text as its tagline.
    rec->key('\r').key('\r');
    read();
    EXPECT_TRUE(shown("Move to the start of the tagline and press Enter"));
    EXPECT_TRUE(shown("Move to the end of the tagline and press Enter"));
    EXPECT_EQ(adopted(), "words\r\n");
}

TEST_F(StealInTheReader, EscapeInCutModeKeepsTheCandidate) {
    // Escape leaves cut mode only. The dialog is still open with the tagline it found, and the
    // final Enter stores that.
    rec->type(std::string(1, kStealEdit)).extended(kAltC).extended(kDown).key(27).key('\r');
    read();
    EXPECT_EQ(adopted(), "Written offline\r\n");
}

}  // namespace
}  // namespace quillon::compose
