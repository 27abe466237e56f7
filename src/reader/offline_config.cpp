/*
 * Runs the screens that edit a packet's offline settings and decides at the end whether the
 * configuration files stay to be sent. For Blue Wave the menu opens the shared change list,
 * settles what happens to earlier files, loads and saves once for a baseline, runs its items and
 * compares the text afterwards. Each editor reads the current record, works on local copies and
 * writes just its own fields back through a callback, so one editor does not undo another. The
 * change list is the shared state: areaSelection tells from its being open that the menu owns it.
 */
#include "reader/offline_config.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <utility>

#include "msgbase/bluewave_offline.h"
#include "msgbase/bluewave_packet.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"
#include "reader/new_message_area.h"
#include "ui/colour_slots.h"
#include "ui/dialogs.h"
#include "ui/language_strings.h"
#include "ui/line_editor.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::reader {

namespace {

using msgbase::OfflineConfigRecord;

// Empty until setOmenFilterMenu is called. Calling an empty std::function throws, so
// offlineConfiguration tests it first.
std::function<void()> g_omen_filter_menu;

int screenWidth() { return ui::screen().screen_width(); }
int screenHeight() { return ui::screen().screen_height(); }

// Ignores case for the old password. The size test comes first because std::equal reads b for as
// long as a lasts, and the casts keep negative characters away from std::toupper.
bool sameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

// A short notice in dialog colours for two seconds.
void shortNotice(int text) {
    ui::MessageBox box;
    box.lines = {ui::lang(text)};
    ui::noticeBox(box, 2);
}

// --- the editors' window ------------------------------------------------------

// Edits entries one after another at (col, first_row + k): Enter and Down
// go to the next entry, Up to the one before (neither beyond the ends),
// Escape ends.
void editEntries(std::vector<std::string>& entries, int col, int first_row, int max_length, int width,
                 unsigned flags) {
    const uint8_t text = ui::colour(kSlotMainText);
    const uint8_t hot = ui::colour(kSlotMainHotKey);
    const int last = static_cast<int>(entries.size()) - 1;
    // All entries are drawn first, since editField below handles one at a time. The list needs at
    // least one entry: the loop goes straight to entries[0].
    for (int k = 0; k <= last; ++k) ui::putString(col, first_row + k, entries[size_t(k)], text);
    int k = 0;
    for (;;) {
        const int code = ui::editField(col, first_row + k, max_length, width, entries[size_t(k)],
                                       flags | ui::EF_NO_MARKS | ui::EF_NAV_EXIT, text, text, hot);
        // Escape is the one way out and does not undo the entries edited before it, so the callers
        // store the list afterwards.
        if (code == ui::EDIT_ESCAPE) break;
        if (code == ui::EDIT_DONE || code == ui::EDIT_NEXT) k = std::min(k + 1, last);
        if (code == ui::EDIT_PREV) k = std::max(k - 1, 0);
    }
    ui::hideCursor();
}

void editorWindow(int x1, int y1, int x2, int y2) {
    ui::drawWindow(x1, y1, x2, y2, ui::colour(kSlotMainWindow), ui::colour(kSlotMainTitle));
}

// --- the Blue Wave menu's start and end ------------------------------------------

std::optional<std::string> fileBytes(const std::string& path) {
    // No path and no readable file both give nothing, which offlineConfigMenu treats as no change.
    if (path.empty()) return std::nullopt;
    return platform::readWholeFile(path);
}

// Text and record go together, because offlineConfigMenu takes either one alone for an earlier
// configuration.
void deleteConfigurationFiles() {
    for (const std::string& path : {msgbase::offlineConfigPath(), msgbase::offlineRecordPath()})
        if (!path.empty()) platform::deleteFile(path);
}

// The copy of the configuration text from before the menu, named beside
// it by older versions of the menu; it holds the password and must not
// travel in a reply packet.
void deleteStartCopy() {
    const msgbase::OpenPacket& owner = msgbase::theOpenPacket();
    const std::string& dir = owner.settings().reply_work_dir;
    if (dir.empty() || owner.identifier().empty()) return;
    const std::string copy = platform::findCaseless(dir, owner.identifier() + ".OL~");
    if (!copy.empty()) platform::deleteFile(copy);
}

ui::Menu offlineMenu(int longest) {
    ui::Menu menu;
    // Labels come from consecutive language strings and their order must match the cases in
    // runOfflineMenu. Rows 14 to 19 fit the window drawn there from 13 to 20.
    for (int i = 0; i < 6; ++i) {
        ui::MenuEntry e;
        e.label = ui::lang(kLangOfflineAreas + i);
        e.col = 7;
        e.row = 14 + i;
        e.bar_x1 = 6;
        e.bar_x2 = longest + 8;
        menu.entries.push_back(e);
    }
    ui::useMainColours(menu);
    return menu;
}

void runOfflineMenu() {
    const int longest = ui::longestString(kLangOfflineAreas, kLangOfflineItem6);
    ui::Menu menu = offlineMenu(longest);
    for (;;) {
        editorWindow(5, 13, longest + 9, 20);
        ui::drawMenu(menu);
        switch (ui::runMenu(menu)) {
        case 0: return;
        case 1: areaSelection(); break;
        case 2: editWordList(0); break;
        case 3: editWordList(1); break;
        case 4: editMacros(); break;
        case 5: editDoorSettings(); break;
        default: break;  // item 6 has no action
        }
    }
}

}  // namespace

msgbase::AreaChanges& offlineAreaChanges() {
    static msgbase::AreaChanges changes;
    return changes;
}

void setOmenFilterMenu(std::function<void()> menu) { g_omen_filter_menu = std::move(menu); }

void offlineConfiguration() {
    msgbase::MailPacket* p = msgbase::openedPacket();
    if (!p || !replyPacketSettled()) return;
    switch (p->family()) {
    case msgbase::FAMILY_BLUEWAVE: offlineConfigMenu(); break;
    case msgbase::FAMILY_OMEN:
        if (g_omen_filter_menu) {
            g_omen_filter_menu();
            break;
        }
        areaSelection();
        break;
    default: areaSelection(); break;
    }
}

void offlineConfigMenu() {
    msgbase::MailPacket* p = msgbase::openedPacket();
    if (!p) return;
    msgbase::AreaChanges& changes = offlineAreaChanges();
    // Opened before the earlier files are touched, so a failure here leaves them as they were.
    if (!openAreaChanges(changes)) return;
    ui::ScreenGuard guard;

    bool existed = false;
    const std::string olc = msgbase::offlineConfigPath();
    const std::string pdq = msgbase::offlineRecordPath();
    // After this block existed means that an earlier configuration was found and accepted. On a
    // refusal the files go before loading, so that loadOfflineConfig does not find them, and the
    // session counts as new.
    if ((!olc.empty() && platform::fileExists(olc)) || (!pdq.empty() && platform::fileExists(pdq))) {
        existed = confirmChoice(ui::lang(kLangUseEarlierConfiguration));
        if (!existed) deleteConfigurationFiles();
    }
    // Saving straight after loading writes the text in the form the final save will give it. The
    // snapshot below is taken after this save, so the comparison shows what the menu changed and
    // not a difference in layout.
    p->loadOfflineConfig(changes);
    p->saveOfflineConfig(changes);
    // The starting state is kept in memory, not in a copy beside the
    // text: the text holds the password.
    deleteStartCopy();
    const std::optional<std::string> before = fileBytes(msgbase::offlineConfigPath());

    runOfflineMenu();

    p->saveOfflineConfig(changes);
    const std::optional<std::string> after = fileBytes(msgbase::offlineConfigPath());
    // A missing text on either side counts as equal.
    const bool equal = !before || !after || *before == *after;
    // Changed text is kept if the user agrees and deleted otherwise, even when it began as an
    // accepted earlier one. Unchanged text is kept if it existed before and deleted if this
    // session made it. The question is asked just for a change, since && stops when the texts are
    // equal.
    if ((!equal && !confirmChoice(ui::lang(kLangSendChangedConfiguration))) || (equal && !existed)) {
        deleteConfigurationFiles();
        // Nothing is left to send.
        p->offline_config_changed = false;
    }
    changes.close();
}

bool confirmChoice(const std::string& text) {
    const std::string& letters = ui::lang(kLangConfigurationYesNo);
    // The first letter means yes and the second no; a string of one letter leaves no at 'N', an
    // empty one gives 'Y' and 'N'. Both are made upper case to match the typed key below.
    const char yes = letters.empty() ? 'Y' : static_cast<char>(std::toupper(static_cast<unsigned char>(letters[0])));
    const char no = letters.size() < 2 ? 'N' : static_cast<char>(std::toupper(static_cast<unsigned char>(letters[1])));
    ui::ScreenGuard guard;
    const std::string shown = text + "  ";
    const int w = static_cast<int>(shown.size()) + 5;
    const int x1 = (screenWidth() - w) / 2 + 1;
    ui::drawWindow(x1, 13, x1 + w - 1, 15, ui::colour(kSlotQuestionBody), ui::colour(kSlotQuestionTitle));
    const int col = ui::centredColumn(static_cast<int>(shown.size()) + 1);
    ui::putString(col, 14, shown, ui::colour(kSlotQuestionStress));
    const int letter_col = col + static_cast<int>(shown.size());
    ui::putChar(letter_col, 14, static_cast<uint8_t>(yes), ui::colour(kSlotHelpText));
    ui::gotoXY(letter_col, 14);
    const uint8_t h = ui::screen().char_height;
    ui::setCursorShape(static_cast<uint8_t>(h - 3), static_cast<uint8_t>(h - 2));
    bool answer = false;
    for (;;) {
        const ui::KeyPress k = ui::readKeyPress();
        if (k.extended()) {
            if (k.scan == ui::scan::kAltJ) ui::runShell();
            continue;
        }
        const char c = static_cast<char>(std::toupper(k.ch));
        if (k.ch == 13 || c == yes) {
            answer = true;
            break;
        }
        if (k.ch == 27 || c == no) break;
    }
    ui::hideCursor();
    return answer;
}

void editWordList(int which) {
    msgbase::MailPacket* p = msgbase::openedPacket();
    if (!p) return;
    ui::ScreenGuard guard;
    editorWindow(29, 4, 52, 15);
    const OfflineConfigRecord r = msgbase::currentOfflineRecord(*p);
    const auto& list = which == 0 ? r.keywords : r.filters;
    std::vector<std::string> entries;
    for (const auto& field : list) entries.push_back(fieldText(field));
    editEntries(entries, 31, 5, msgbase::kOfflineWordLength, msgbase::kOfflineWordLength, 0);
    // The callback gets the record to be changed and touches just the chosen list, so the other
    // settings keep their values. entries was built from the same list, so k stays within target.
    msgbase::updateOfflineRecord(*p, [&](OfflineConfigRecord& rec) {
        auto& target = which == 0 ? rec.keywords : rec.filters;
        for (size_t k = 0; k < entries.size(); ++k) setFieldText(target[k], entries[k]);
    });
}

void editMacros() {
    msgbase::MailPacket* p = msgbase::openedPacket();
    if (!p) return;
    ui::ScreenGuard guard;
    editorWindow(1, 4, 80, 8);
    const OfflineConfigRecord r = msgbase::currentOfflineRecord(*p);
    std::vector<std::string> entries;
    for (const auto& field : r.macros) entries.push_back(fieldText(field));
    editEntries(entries, 2, 5, msgbase::kOfflineMacroLength, msgbase::kOfflineMacroLength + 1, ui::EF_UPPER);
    msgbase::updateOfflineRecord(*p, [&](OfflineConfigRecord& rec) {
        for (size_t k = 0; k < entries.size(); ++k) setFieldText(rec.macros[k], entries[k]);
    });
}

void editDoorSettings() {
    msgbase::MailPacket* p = msgbase::openedPacket();
    if (!p) return;
    const OfflineConfigRecord r = msgbase::currentOfflineRecord(*p);
    // The three values are worked on here and stored together when the menu is left, so there is
    // no way to abandon changes. flags starts as the full word, so bits outside kFlags survive.
    uint16_t flags = r.door_flags;
    uint8_t type = r.password_type;
    std::string password = msgbase::plainPassword(r.password);

    ui::ScreenGuard guard;
    const int longest = ui::longestString(kLangDoorHotKeys, kLangDoorPasswordType);
    editorWindow(25, 9, longest + 36, 17);
    // Row 14 stays blank between the switches and the password items. Index i is item i + 1, for
    // kFlags too.
    static constexpr int kRows[] = {10, 11, 12, 13, 15, 16};
    static constexpr uint16_t kFlags[] = {msgbase::DF_MENU_HOT_KEYS, msgbase::DF_EXPERT_MENUS,
                                          msgbase::DF_DOOR_GRAPHICS, msgbase::DF_OWN_MESSAGES};
    ui::Menu menu;
    for (int i = 0; i < 6; ++i) {
        ui::MenuEntry e;
        e.label = ui::lang(kLangDoorHotKeys + i);
        e.col = 27;
        e.row = kRows[i];
        e.bar_x1 = 26;
        e.bar_x2 = longest + 26;
        menu.entries.push_back(e);
    }
    ui::useMainColours(menu);
    const auto drawValues = [&] {
        // Padded to one width so that a shorter value wipes a longer one, as with "No " after
        // "Yes".
        static const char* const kTypes[] = {"None  ", "Door  ", "Reader", "Both  "};
        const uint8_t attr = ui::colour(kSlotMainHotKey);
        for (int i = 0; i < 4; ++i) ui::putString(longest + 28, kRows[i], (flags & kFlags[i]) ? "Yes" : "No ", attr);
        ui::putString(longest + 28, kRows[4], "******", attr);
        ui::putString(longest + 28, kRows[5], kTypes[type & 3], attr);
    };
    ui::drawMenu(menu);
    for (;;) {
        drawValues();
        const int item = ui::runMenu(menu);
        if (item == 0) break;
        // Items 1 to 4 flip their bit; item 6 steps through 0, 1, 2, 3 and back to 0.
        if (item <= 4) flags ^= kFlags[item - 1];
        if (item == 5) changePassword(password);
        if (item == 6) type = static_cast<uint8_t>((type + 1) & 3);
    }
    msgbase::updateOfflineRecord(*p, [&](OfflineConfigRecord& rec) {
        rec.door_flags = flags;
        rec.password_type = type;
        msgbase::storePassword(rec.password, password);
    });
}

void changePassword(std::string& password) {
    ui::ScreenGuard guard;
    const int w = std::max(ui::longestString(kLangPasswordOld, kLangPasswordRepeated), 20) + 6;
    const int x1 = (screenWidth() - w) / 2 + 1;
    const int y1 = screenHeight() / 2 - 3;
    const int field_col = screenWidth() / 2 - 10;
    // One prompt and its field; the typed text, or nothing on Escape.
    const auto ask = [&](int prompt) -> std::optional<std::string> {
        ui::drawWindow(x1, y1, x1 + w - 1, y1 + 5, ui::colour(kSlotDialogBody), ui::colour(kSlotDialogTitle));
        ui::putCentred(y1 + 2, ui::lang(prompt), ui::colour(kSlotDialogText));
        std::string text;
        const int code = ui::editField(field_col, y1 + 3, msgbase::kOfflinePasswordLength,
                                       msgbase::kOfflinePasswordLength, text,
                                       ui::EF_UPPER | ui::EF_NO_MARKS | ui::EF_PASSWORD, ui::colour(kSlotMainText),
                                       ui::colour(kSlotMainText), ui::colour(kSlotMainHotKey));
        ui::hideCursor();
        // Escape must differ from an empty text, which is a valid answer that clears the password.
        if (code == ui::EDIT_ESCAPE) return std::nullopt;
        return text;
    };
    if (!password.empty()) {
        const std::optional<std::string> old = ask(kLangPasswordOld);
        if (!old) return;
        if (!sameText(*old, password)) {
            shortNotice(kLangPasswordWrongOld);
            return;
        }
    }
    const std::optional<std::string> first = ask(kLangPasswordNew);
    // An empty new password takes effect at once, without the repeat prompt; Escape leaves the old
    // one.
    if (!first || first->empty()) {
        if (first) password.clear();
        return;
    }
    const std::optional<std::string> again = ask(kLangPasswordRepeated);
    if (!again) return;
    // Plain comparison is enough here because both fields turn their text to upper case; the
    // stored old password may not be, hence sameText above.
    if (*again == *first)
        password = *first;
    else
        shortNotice(kLangPasswordsDiffer);
}

}  // namespace quillon::reader
