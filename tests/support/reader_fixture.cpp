/*
 * Brings the reader's global state to a known start, opens a built packet and records what the
 * screen shows. The constructor resets hooks, options, search and preferences, wires the program
 * and writes the key file; the destructor closes the packet and resets much of that state again.
 * Between the two, a test fills the builder and prefs, calls open(), and types keys into the
 * headless console. The snapshot key reaches snapshot() through the address book hook, which
 * stores text and attributes side by side.
 */
#include "support/reader_fixture.h"

#include <gtest/gtest.h>

#include "app/wiring.h"
#include "compose/translation_tables.h"
#include "frame/config_record.h"
#include "frame/reader_commands.h"
#include "msgbase/open_packet.h"
#include "platform/data_files.h"
#include "platform/fixed_text.h"
#include "reader/reader_hooks.h"
#include "reader/reader_search.h"
#include "reader/text_renderer.h"
#include "support/screen_fixture.h"
#include "ui/texts.h"

namespace quillon::testing {

namespace {

// The test key bindings: the arrows, plain letters for the rest.
std::string keyFileBytes() {
    using frame::ReaderCommand;
    struct B {
        uint8_t ch, scan;
        ReaderCommand command;
    };
    // A key with a character has scan code 0, and a key without one has character 0 and its scan
    // code. The letters must agree with the constants in namespace rk, which tests type.
    const B bindings[] = {
        {0, 0x48, ReaderCommand::LineUp},
        {0, 0x50, ReaderCommand::LineDown},
        {0, 0x49, ReaderCommand::PageUp},
        {0, 0x51, ReaderCommand::PageDown},
        {0, 0x47, ReaderCommand::TextStart},
        {0, 0x4F, ReaderCommand::TextEnd},
        {'n', 0, ReaderCommand::NextMessage},
        {'p', 0, ReaderCommand::PreviousMessage},
        {']', 0, ReaderCommand::NextInThread},
        {'[', 0, ReaderCommand::PreviousInThread},
        {'g', 0, ReaderCommand::NextGroup},
        {'h', 0, ReaderCommand::PreviousGroup},
        {'<', 0, ReaderCommand::FirstMessage},
        {'>', 0, ReaderCommand::LastMessage},
        {'j', 0, ReaderCommand::JumpToMessage},
        {'q', 0, ReaderCommand::Quit},
        {'t', 0, ReaderCommand::TitleScan},
        {'k', 0, ReaderCommand::ToggleHiddenLines},
        {'a', 0, ReaderCommand::ViewAnsi},
        {'z', 0, ReaderCommand::ShowAddressBook},
        {'x', 0, ReaderCommand::AdoptToAddressBook},
        {'r', 0, ReaderCommand::ToggleReplyMark},
        {'s', 0, ReaderCommand::ToggleSaveMark},
        {'i', 0, ReaderCommand::TogglePrintMark},
        {'d', 0, ReaderCommand::ToggleDeleteMark},
        {'*', 0, ReaderCommand::ToggleRead},
        {'~', 0, ReaderCommand::ToggleReplied},
        {'v', 0, ReaderCommand::ToggleSaved},
        {'w', 0, ReaderCommand::TogglePrinted},
        {'o', 0, ReaderCommand::ToggleRot13},
        {'/', 0, ReaderCommand::KeywordSearch},
        {'f', 0, ReaderCommand::ToggleReformat},
        {27, 0, ReaderCommand::Quit},
    };
    std::string bytes;
    // Each binding takes three bytes in the order character, scan code, command, with nothing
    // between them, so LineUp begins with 0 and 0x48.
    for (const B& b : bindings) {
        bytes.push_back(static_cast<char>(b.ch));
        bytes.push_back(static_cast<char>(b.scan));
        bytes.push_back(static_cast<char>(b.command));
    }
    return bytes;
}

}  // namespace

void setReaderLanguage() {
    // Entries not assigned below stay empty. Each kLang index used here must be below 275, since
    // operator[] does not check it.
    std::vector<std::string> s(275);
    s[kLangPersonalCaption] = "Personal mail";
    s[kLangReplyMarkCaption] = "Marked for reply";
    s[kLangAreaCaption] = "Area %s";
    s[kLangScanArea] = "Area";
    s[kLangScanNumber] = "Msg#";
    s[kLangScanFrom] = "From";
    s[kLangScanTo] = "To";
    s[kLangScanSubject] = "Subject";
    s[kLangMessageCaption] = "Msg  :";
    s[kLangFromCaption] = "From :";
    s[kLangToCaption] = "To   :";
    s[kLangSubjectCaption] = "Subj :";
    s[kLangWait] = "Please wait...";
    s[kLangRepliesTo] = "Reply to ";
    s[kLangRepliedBy] = "Replies: ";
    s[kLangLineCount] = "Lines: ";
    s[kLangJumpPrompt] = "Message:";
    s[kLangFormatFailed] = "This message cannot be shown";
    s[kLangSearchEnded] = "The search filter was removed";
    ui::setLanguageStrings(std::move(s));
}

ReaderBench::ReaderBench() {
    MessageBaseState::reset();
    resetHeadlessScreen();
    setReaderLanguage();
    // The reader as the program is wired; tests plug recorders over that.
    reader::resetReaderHooks();
    // Wiring comes after the hook reset and before the bench's own hook, so that neither the reset
    // nor the wiring can undo that hook.
    app::wireProgram();
    reader::renderOptions() = reader::RenderOptions{};
    reader::readerSearch() = reader::ReaderSearch{};
    compose::resetActiveTables();
    frame::setConfigDefaults(frame::config());
    frame::config().display_flags = 0;
    setFieldText(frame::config().work_dir, dir.path().string());
    frame::resetPreferenceState();
    frame::setPreferenceDataDirectory(dir.path().string());
    // Called before the test can touch prefs, so that a test's changes are made on top of the
    // built-in preferences.
    frame::setBuiltinPreferences(prefs);
    platform::setStartDirectory(dir.path().string());
    platform::setInstalledDataDirectory((dir.path() / "no-data").string());
    writeFile(dir / "READMSG.KBD", keyFileBytes());
    // The hook holds a pointer to this bench, which is one reason why the bench cannot be copied
    // and why the destructor resets the hooks.
    reader::readerHooks().address_book = [this] { snapshot(); };
}

ReaderBench::~ReaderBench() {
    // The members, dir among them, are destroyed only after this body, so the scratch directory
    // object still exists while the packet closes.
    msgbase::closePacket();
    reader::resetReaderHooks();
    reader::readerSearch() = reader::ReaderSearch{};
    reader::renderOptions() = reader::RenderOptions{};
    frame::resetPreferenceState();
    platform::setInstalledDataDirectory("");
    MessageBaseState::reset();
}

void ReaderBench::open() {
    std::string base = builder.write(dir / "work");
    // The chosen preferences are saved as the default level and the state in memory is then reset,
    // so what the test chose has to come back from the file. Changes made to prefs after open()
    // are not saved by it.
    frame::effectivePreferences() = prefs;
    frame::savePreferenceLevel(frame::PREF_LEVEL_DEFAULT);
    frame::resetPreferenceState();
    frame::setPreferenceDataDirectory(dir.path().string());
    // A failed ASSERT_EQ returns from open() only; the calling test goes on unless it checks for
    // the failure itself.
    ASSERT_EQ(msgbase::openPacket(base, msgbase::FAMILY_BLUEWAVE), 0);
}

// The pointer is not checked here, so open() must have succeeded first.
msgbase::MailPacket& ReaderBench::packet() { return *msgbase::openedPacket(); }
platform::HeadlessConsole& ReaderBench::con() { return headlessConsole(); }

void ReaderBench::setTitleScan(bool on) {
    if (on)
        prefs.read_flags |= frame::RF_TITLE_SCAN;
    else
        prefs.read_flags &= static_cast<uint16_t>(~frame::RF_TITLE_SCAN);
}

void ReaderBench::setSort(uint8_t sort) { prefs.read_sort = sort; }

// Removing a file that is already gone is not an error, so a second call does no harm.
void ReaderBench::removeKeyFile() { std::filesystem::remove(dir / "READMSG.KBD"); }

uint16_t ReaderBench::status(int area, int n) {
    msgbase::MailPacket& p = packet();
    msgbase::AreaRef ref = p.areaRecord(area);
    // The area stays selected in the packet after the call.
    p.selectArea(ref);
    return p.readStatus(n);
}

void ReaderBench::snapshot() {
    // Both lists grow together, so shots[i] and shot_attributes[i] belong to the same moment.
    shots.push_back(screenText());
    shot_attributes.push_back(platform::HeadlessConsole::dumpAttributes(platform::video()));
}

}  // namespace quillon::testing
