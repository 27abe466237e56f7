// Choosing a tagline by usage, adding it to the work file, the macro mode,
// and the external tagline manager (small scripts as the manager).

#include "compose/tagline_choice.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "compose/tagline_dialogs.h"
#include "frame/config_record.h"
#include "frame/language_file.h"
#include "frame/preferences.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"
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

class TaglineChoosing : public quillon::testing::ScreenTest, protected quillon::testing::DataDirectories {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ui::screen().idle_enabled = false;
        ui::setLanguageStrings(
            frame::parseLanguageText(readFile(quillon::testing::dataBuildDir() / "LANGUAGE.DAT")));
        // Two of the four lines are taglines, First on list row 2 and Second on row 4. The tests
        // count on this order for their random numbers and their Down keys.
        writeFile(start / "MINE.TAG", "[COMMENT]c\r\nFirst\r\n[EXTERNAL]ask\r\nSecond @X@\r\n");
        choice.file = "MINE.TAG";
        // The number is read at each call, so a test can change next_random after the choice has
        // been set up.
        choice.random = [this] { return next_random; };
    }
    // A shell script in the start directory, as the tagline manager.
    std::string script(const std::string& name, const std::string& body) {
        // The full path is returned, so the command does not depend on a search path. The file
        // needs its execute permission to be started as a command.
        const std::filesystem::path path = start / name;
        writeFile(path, "#!/bin/sh\n" + body);
        ::chmod(path.c_str(), 0755);
        return path.string();
    }
    quillon::testing::RecordingConsole& recording() {
        // The reset puts a fresh recording console in place, so idle handling is switched off
        // again for it. Call this before queuing keys, since keys given to the earlier console
        // would not be seen.
        quillon::testing::RecordingConsole& rec = quillon::testing::resetRecordingScreen();
        ui::screen().idle_enabled = false;
        return rec;
    }
    static bool shown(const quillon::testing::RecordingConsole& rec, const std::string& text) {
        for (const std::string& shot : rec.shots)
            if (shot.find(text) != std::string::npos) return true;
        return false;
    }

    // The start directory belongs to a base class and therefore exists before this member makes it
    // current.
    quillon::testing::InDirectory here{start.path()};
    TaglineChoice choice;
    uint32_t next_random = 0;
};

TEST_F(TaglineChoosing, ByUsage) {
    choice.usage = TAGLINE_NONE;
    EXPECT_EQ(chooseTaglineText(choice), "");
    choice.usage = TAGLINE_RANDOM;
    // Random numbers count over the taglines alone: 1 gives the second tagline although it is the
    // fourth line of the file, and 0 gives the first.
    next_random = 1;
    EXPECT_EQ(chooseTaglineText(choice), "Second @X@");
    next_random = 0;
    EXPECT_EQ(chooseTaglineText(choice), "First");
    choice.usage = TAGLINE_LIST;
    con().type("\r");  // the comment: nothing
    // The list is still open after Enter on the comment, so one Down moves to First and Enter
    // takes it.
    con().extended(0x50).key('\r');
    EXPECT_EQ(chooseTaglineText(choice), "First");
    choice.usage = TAGLINE_TYPED;
    con().type("By hand\r");
    EXPECT_EQ(chooseTaglineText(choice), "By hand");
    choice.usage = TAGLINE_EXTERNAL;
    // The manager answers through a file in the current directory, not through its output. The
    // doubled backslashes leave \r and \n for the shell's printf to turn into bytes.
    choice.manager_command = script("manager", "printf 'From outside\\r\\n' > JH1.REP\n");
    EXPECT_EQ(chooseTaglineText(choice), "From outside");
    // A usage out of range is the list.
    choice.usage = 9;
    con().extended(0x50).key('\r');
    EXPECT_EQ(chooseTaglineText(choice), "First");
    // Nothing is left over, so neither the random choice nor the manager took keys meant for the
    // list or the typed line.
    EXPECT_EQ(con().keysLeft(), 0u);
}

TEST_F(TaglineChoosing, ARandomTaglineIsCutToTheScreen) {
    writeFile(start / "LONG.TAG", std::string(100, 'y') + "\r\n");
    choice.usage = TAGLINE_RANDOM;
    choice.file = "LONG.TAG";
    // Eight columns are kept free, so an 80-column screen leaves 72 of the 100 characters.
    EXPECT_EQ(chooseTaglineText(choice), std::string(72, 'y'));
    choice.file = "MISSING.TAG";
    // A file that cannot be found gives an empty tagline, the same as choosing none.
    EXPECT_EQ(chooseTaglineText(choice), "");
}

TEST_F(TaglineChoosing, TheTaglineGoesToTheEndOfTheWorkFile) {
    writeFile(start / "MSGTEMP.TXT", "Hello\r\n");
    choice.usage = TAGLINE_RANDOM;
    next_random = 1;
    // The expander works on the chosen tagline before it is written, so the work file gets "Second
    // expanded" and not the macro.
    auto expand = [](const std::string& text) {
        std::string out = text;
        const size_t at = out.find("@X@");
        if (at != std::string::npos) out.replace(at, 3, "expanded");
        return out;
    };
    EXPECT_TRUE(addTaglineToWorkFile("MSGTEMP.TXT", choice, expand));
    // An empty line is put between the message and the tagline, and the marker "... " is added
    // here; the tagline file does not contain it.
    EXPECT_EQ(readFile(start / "MSGTEMP.TXT"), "Hello\r\n\r\n... Second expanded\r\n");
    // No tagline (none chosen, or Escape in the list): nothing written.
    choice.usage = TAGLINE_LIST;
    con().key(27);
    EXPECT_FALSE(addTaglineToWorkFile("MSGTEMP.TXT", choice, expand));
    choice.usage = TAGLINE_NONE;
    EXPECT_FALSE(addTaglineToWorkFile("MSGTEMP.TXT", choice, expand));
    // The file is byte for byte as before, so a refused tagline leaves no empty line or bare
    // marker behind.
    EXPECT_EQ(readFile(start / "MSGTEMP.TXT"), "Hello\r\n\r\n... Second expanded\r\n");
    // A work file that cannot be written says so.
    choice.usage = TAGLINE_RANDOM;
    EXPECT_FALSE(addTaglineToWorkFile("nowhere/MSGTEMP.TXT", choice, expand));
}

TEST_F(TaglineChoosing, TheConfiguredChoiceComesFromThePreferencesAndTheConfiguration) {
    frame::PreferenceRecord& prefs = frame::effectivePreferences();
    // The preferences and the configuration are shared by all tests, so both are saved here and
    // restored at the end.
    const frame::PreferenceRecord kept = prefs;
    const std::string kept_manager = quillon::fieldText(frame::config().tagline_manager_cmd);
    prefs.tagline_usage = TAGLINE_RANDOM;
    quillon::setFieldText(prefs.tagline_file, "MINE.TAG");
    quillon::setFieldText(frame::config().tagline_manager_cmd, "tagman -q");
    const TaglineChoice configured = configuredTaglineChoice();
    EXPECT_EQ(configured.usage, TAGLINE_RANDOM);
    EXPECT_EQ(configured.file, "MINE.TAG");
    EXPECT_EQ(configured.manager_command, "tagman -q");
    writeFile(start / "MSGTEMP.TXT", "");
    // This form takes its choice from the preferences. Its random source is not the scripted one,
    // so either tagline is accepted, and without an expander @X@ stays as it is.
    EXPECT_TRUE(addTaglineToWorkFile("MSGTEMP.TXT", nullptr));
    const std::string added = readFile(start / "MSGTEMP.TXT");
    EXPECT_TRUE(added == "\r\n... First\r\n" || added == "\r\n... Second @X@\r\n") << added;
    prefs = kept;
    quillon::setFieldText(frame::config().tagline_manager_cmd, kept_manager);
}

TEST_F(TaglineChoosing, MacroModePicksAtRandomIntoTheCurrentTagline) {
    next_random = 1;
    chooseMacroTagline("MINE.TAG", nullptr, choice.random);
    EXPECT_EQ(currentTagline(), "Second @X@");
    // A file with no tagline line leaves no tagline.
    writeFile(start / "SECTIONS.TAG", "[COMMENT]a\r\n[ALTLIST]MINE.TAG\r\n[EXTERNAL]b\r\n");
    // The earlier tagline is cleared rather than kept. The [ALTLIST] line is not followed either,
    // although MINE.TAG has taglines to offer.
    chooseMacroTagline("SECTIONS.TAG", nullptr, choice.random);
    EXPECT_EQ(currentTagline(), "");
    // A tagline that asks for another tagline while it is expanded gets none.
    int nested = 0;
    MacroExpander expand = [&](const std::string& text) {
        ++nested;
        // This call comes while the outer one is still expanding. Its own pick must not replace
        // the outer result, which is the text with "!" added.
        chooseMacroTagline("MINE.TAG", nullptr, choice.random);
        return text + "!";
    };
    chooseMacroTagline("MINE.TAG", expand, choice.random);
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(currentTagline(), "Second @X@!");
}

TEST_F(TaglineChoosing, TheManagersAnswerFile) {
    struct Case {
        const char* what;
        std::string body;
        std::string expected;
    };
    // Each body is a shell script, so \303\266 and \224 are octal bytes: the first pair is UTF-8
    // for the letter that code page 437 stores as 0x94, the second is that byte itself. %0100d
    // prints 100 zeros, of which 75 are kept.
    const Case cases[] = {
        {"the first line, its end removed", "printf 'One\\r\\nTwo\\r\\n' > JH7.REP\n", "One"},
        {"a lower-case name, LF line end", "printf 'Lower\\n' > jhx.rep\n", "Lower"},
        {"no line end at all", "printf 'Bare' > JH1.REP\n", "Bare"},
        {"cut to 75 characters", "printf '%0100d\\r\\n' 0 > JH1.REP\n", std::string(75, '0')},
        {"UTF-8 becomes code page 437", "printf 'K\\303\\266ln\\r\\n' > JH1.REP\n", "K\x94ln"},
        {"code page 437 stays", "printf 'K\\224ln\\r\\n' > JH1.REP\n", "K\x94ln"},
        {"its own arguments", "printf '%s\\r\\n' \"$1\" > JH1.REP\n", "fromarg"},
    };
    for (const Case& c : cases) {
        // The argument goes to each script, but only the last one prints it.
        SCOPED_TRACE(c.what);
        // No key is scripted: nothing may wait for one.
        EXPECT_EQ(askTaglineManager(script("manager", c.body) + " fromarg"), c.expected);
        // The answer is deleted once read, in either case of its name, so an old one cannot be
        // taken for the next manager's.
        EXPECT_TRUE(platform::findFiles(".", TAGLINE_MANAGER_ANSWER).empty());
    }
    // It ran with the console handed back to the terminal.
    EXPECT_GE(con().suspendCount(), 1);
}

TEST_F(TaglineChoosing, AManagerThatLeavesNothingSaysSo) {
    quillon::testing::RecordingConsole& rec = recording();
    // Each failing call shows a message that uses up one pause. Three are queued for three calls,
    // and the final check finds none left.
    rec.pause(2500);
    EXPECT_EQ(askTaglineManager(script("quiet", "exit 0\n")), "");
    EXPECT_TRUE(shown(rec, "The tagline manager gave no tagline."));
    rec.pause(2500);
    // A command that cannot be started and an empty command end like a manager that ran and wrote
    // nothing: with an empty tagline.
    EXPECT_EQ(askTaglineManager("no-such-tagline-manager"), "");
    rec.pause(2500);
    EXPECT_EQ(askTaglineManager(""), "");
    EXPECT_EQ(rec.keysLeft(), 0u);
}

TEST_F(TaglineChoosing, TheScreenIsPutBackAfterTheManager) {
    ui::putString(1, 1, "Before", 7);
    EXPECT_EQ(askTaglineManager(script("manager", "printf 'Back\\r\\n' > JH1.REP\n")), "Back");
    // The text drawn before the manager ran is on the screen again without the caller redrawing
    // it.
    EXPECT_EQ(quillon::testing::screenRows(1, 1).substr(0, 6), "Before");
}

}  // namespace
}  // namespace quillon::compose
