/*
 * Prepares a demo home with a shell script and drives the built program in it through tmux, by
 * sending keys and waiting for text on the pane. SetUp() fills the program path and the language
 * strings that the later steps look up. Each step starts on the screen where the one before it
 * ended and waits for the next screen before it returns, so the steps must be called in the order
 * of the menus. A failed ASSERT leaves only its own step, which is why nested steps are wrapped in
 * ASSERT_NO_FATAL_FAILURE.
 */
#include "support/demo_home.h"

#include <algorithm>
#include <cstdlib>
#include <regex>

#include "frame/language_file.h"
#include "platform/fixed_text.h"
#include "support/test_paths.h"
#include "support/tmux_session.h"
#include "ui/language_strings.h"

namespace quillon::testing {

namespace fs = std::filesystem;

bool makeDemoHome(const fs::path& dir) {
    const std::string script = (sourceDir() / "scripts" / "make-demo-home").string();
    // Only standard output is dropped; the script's error messages still reach the test's output.
    const std::string command =
        shellWord(script) + " " + shellWord(binaryDir().string()) + " " + shellWord(dir.string()) + " >/dev/null";
    return std::system(command.c_str()) == 0;
}

std::vector<std::string> demoLanguage(const fs::path& dir) {
    return frame::parseLanguageText(readFile(dir / "LANGUAGE.DAT"));
}

frame::ConfigRecord demoConfig(const fs::path& dir) {
    frame::ConfigRecord cfg;
    frame::setConfigDefaults(cfg);
    // The parameter accepts only fields of exactly 256 characters, so a directory field of another
    // size would not compile. Each path ends in "/".
    const auto set = [&](char (&field)[256], const char* name) { setFieldText(field, (dir / name).string() + "/"); };
    set(cfg.data_dir, "DATA");
    set(cfg.packet_dir, "DOWNLOAD");
    set(cfg.reply_packet_dir, "UPLOAD");
    set(cfg.work_dir, "WORK");
    set(cfg.reply_work_dir, "REPLY");
    set(cfg.unpacked_dir, "PACKETS");
    set(cfg.old_packet_dir, "OLDPKTS");
    return cfg;
}

void writeDemoConfig(const fs::path& dir, const frame::ConfigRecord& cfg) {
    // The file is the bytes of the record in memory, so its size and layout follow ConfigRecord
    // directly.
    writeFile(dir / "QlnDOS.CFG", std::string(reinterpret_cast<const char*>(&cfg), sizeof cfg));
}

std::string withoutHotkeyMark(std::string label) {
    label.erase(std::remove(label.begin(), label.end(), '~'), label.end());
    return label;
}

std::string hotkeyOf(const std::string& label) {
    const size_t at = label.find('~');
    // A "~" at the very end has no letter after it and gives "" as well; "Cl~ose" gives "o".
    return at == std::string::npos || at + 1 >= label.size() ? "" : label.substr(at + 1, 1);
}

bool waitFor(TmuxSession& t, const std::string& text) { return t.waitFor(text, kPatience); }

bool waitForRegex(TmuxSession& t, const std::string& pattern) {
    // Compiled once for all polls. The search finds the pattern anywhere in the pane, not just as
    // a whole match.
    const std::regex re(pattern);
    return t.waitUntil([&re](const std::string& pane) { return std::regex_search(pane, re); }, kPatience);
}

bool unzipInto(const fs::path& archive, const fs::path& dir) {
    // The word is echoed only when both cd and unzip succeeded, and -q keeps unzip from printing
    // anything before it. The archive path is used after the cd, so a relative one would be looked
    // up inside dir.
    return commandOutput("cd " + shellWord(dir.string()) + " && unzip -q " + shellWord(archive.string()) +
                         " && echo unzipped") == "unzipped\n";
}

void DemoHomeTest::SetUp() {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    program = binaryDir() / "quillon";
    ASSERT_TRUE(fs::exists(program));
    ASSERT_TRUE(makeDemoHome(home.path()));
    strings = demoLanguage(home.path());
    // The steps index this list with the kLang constants, so a list of another length has to stop
    // the test here.
    ASSERT_EQ(strings.size(), 275u);
}

void DemoHomeTest::useStandInEditor(const std::vector<std::string>& lines) {
    std::string text;
    // The lines become part of a single-quoted printf format: {"Hi", "Bye"} gives printf
    // 'Hi\nBye\n', and printf turns each \n into a line end. Lines must therefore hold no single
    // quote, and "%" or a backslash has its printf meaning.
    for (const std::string& l : lines) text += l + "\\n";
    stand_in_editor = home / "editor.sh";
    writeFile(stand_in_editor, "#!/bin/sh\nprintf '" + text + "' >> \"$1\"\n");
    fs::permissions(stand_in_editor, fs::perms::owner_all);
}

std::string DemoHomeTest::readerScript(const std::string& more_env) const {
    // more_env is joined on directly, hence its leading space. The word "finished" is printed once
    // the program has ended, whatever its status, and quit() waits for it.
    std::string env = "COMSPEC=/bin/sh ASAN_OPTIONS=detect_leaks=0";
    if (!stand_in_editor.empty())
        env += " VISUAL=" + shellWord(stand_in_editor.string()) + " EDITOR=" + shellWord(stand_in_editor.string());
    return "cd " + shellWord(home.path().string()) + " && export " + env + more_env + "; " +
           shellWord(program.string()) + "; echo finished; sleep 60";
}

void DemoHomeTest::toMainMenu(TmuxSession& t) {
    ASSERT_TRUE(waitFor(t, "Public beta version info")) << t.last();
    t.keys("x");
    ASSERT_TRUE(waitFor(t, strings[kLangMainMenuTitle])) << t.last();
}

// The bar must stand on row `first` when this is called, because the number of Down keys is
// counted from there: with first 6 and the text on row 8, two are sent. Rows above `first` are not
// searched, so a title with the same text does not count, and the topmost match wins. Text found
// only above `first` leaves wanted at -1 and fails the test.
void DemoHomeTest::choose(TmuxSession& t, const std::string& text, int first) {
    ASSERT_TRUE(waitFor(t, text)) << t.last();
    const std::string pane = t.last();
    int wanted = -1;
    for (int r = first; r <= 25 && wanted < 0; ++r)
        if (TmuxSession::cells(pane, r, 1, 80).find(text) != std::string::npos) wanted = r;
    ASSERT_GE(wanted, first) << pane;
    for (int row = first; row < wanted; ++row) t.keys("Down");
    t.keys("Enter");
}

void DemoHomeTest::openFromPacketList(TmuxSession& t, const std::string& name, bool from_top) {
    ASSERT_TRUE(waitFor(t, strings[kLangPacketListTitle])) << t.last();
    // choose() counts from the first entry, so a list whose bar may stand elsewhere needs
    // from_top.
    if (from_top) t.keys("Home");
    // Entries start on row 6 with the bar on the first.
    ASSERT_NO_FATAL_FAILURE(choose(t, name, 6));
    ASSERT_TRUE(waitFor(t, strings[kLangPacketMenuTitle])) << t.last();
}

void DemoHomeTest::toAreaList(TmuxSession& t) {
    t.keys(hotkeyOf(strings[kLangPacketMenuRead]));
    ASSERT_TRUE(waitFor(t, strings[kLangPersonalResult])) << t.last();
    t.keys("Escape");
    // Waiting for the result to go keeps the following keys from being sent while it is still up.
    ASSERT_TRUE(t.waitGone(strings[kLangPersonalResult], kPatience)) << t.last();
    ASSERT_TRUE(waitFor(t, strings[kLangAreaListTitle])) << t.last();
}

void DemoHomeTest::toTitleScan(TmuxSession& t) {
    ASSERT_NO_FATAL_FAILURE(toAreaList(t));
    t.keys("Enter");
    // The pattern allows any number of spaces between the two column titles.
    ASSERT_TRUE(waitForRegex(t, "Msg# +From")) << t.last();
}

void DemoHomeTest::saveToTaglineList(TmuxSession& t) {
    t.keys("F10");
    ASSERT_TRUE(waitFor(t, "Save the message")) << t.last();
    t.keys("Enter");
    ASSERT_TRUE(waitFor(t, "Select tagline")) << t.last();
}

void DemoHomeTest::saveWithoutTagline(TmuxSession& t, const std::string& back_text) {
    ASSERT_NO_FATAL_FAILURE(saveToTaglineList(t));
    t.keys("Escape");
    ASSERT_TRUE(t.waitGone("Select tagline", kPatience)) << t.last();
    ASSERT_TRUE(waitFor(t, back_text)) << t.last();
}

void DemoHomeTest::backToPacketMenu(TmuxSession& t) {
    // Each Escape leaves one level, from the message to the title scan, the area list and the
    // packet menu. The wait after each one keeps the next key from arriving too early.
    t.keys("Escape");
    ASSERT_TRUE(waitForRegex(t, "Msg# +From")) << t.last();
    t.keys("Escape");
    ASSERT_TRUE(waitFor(t, strings[kLangAreaListTitle])) << t.last();
    t.keys("Escape");
    ASSERT_TRUE(waitFor(t, strings[kLangPacketMenuTitle])) << t.last();
}

void DemoHomeTest::closePacket(TmuxSession& t, bool move) {
    t.keys(hotkeyOf(strings[kLangPacketMenuClose]));
    ASSERT_TRUE(waitFor(t, strings[kLangCloseFirstLine])) << t.last();
    if (move) {
        t.keys(hotkeyOf(strings[kLangCloseMove]));
        // The tick is awaited before Enter, so the dialog is not accepted with the box still
        // empty. The label on screen has no "~", so it is removed from the expected text.
        ASSERT_TRUE(waitFor(t, "[√] " + withoutHotkeyMark(strings[kLangCloseMove]))) << t.last();
    }
    t.keys("Enter");
    ASSERT_TRUE(waitFor(t, strings[kLangMainMenuTitle])) << t.last();
}

void DemoHomeTest::quit(TmuxSession& t) {
    t.keys("Escape");
    ASSERT_TRUE(waitFor(t, strings[kLangQuitTitle])) << t.last();
    t.keys("Enter");
    ASSERT_TRUE(waitFor(t, "finished")) << t.last();
}

}  // namespace quillon::testing
