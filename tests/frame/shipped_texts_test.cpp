// The language and colour files the program ships with.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "frame/colour_file.h"
#include "frame/language_file.h"
#include "support/test_paths.h"
#include "ui/texts.h"

namespace quillon::frame {
namespace {

using testing::dataBuildDir;
using testing::readFile;

// Goes through the parser only, not through loadLanguageFile(). The result is indexed by the kLang
// constants.
std::vector<std::string> shippedStrings(const char* name) {
    return parseLanguageText(readFile(dataBuildDir() / name));
}

// How an installer counts the entries of a file: lines that are not empty,
// after leading spaces, and do not start with ";".
int installerEntryCount(const std::string& text) {
    // Only spaces are skipped, so a line holding just a tab counts as an entry. Four lines "a", an
    // empty one, ";b" and "c" give 2.
    int count = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        // A last line without a line feed is taken to the end of the text and still counted;
        // setting pos to the size then ends the loop.
        std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? text.size() : nl + 1;
        size_t first = line.find_first_not_of(' ');
        // The test for a carriage return keeps empty lines from counting in a file with DOS line
        // ends.
        if (first != std::string::npos && line[first] != ';' && line[first] != '\r') ++count;
    }
    return count;
}

// Lists the printf marks in the order they appear, so comparing two lists also catches swapped
// ones. "%-5s %3ld%%" gives "%-5s", "%3ld" and "%%". A blank counts as a flag, as it does in
// printf, so the plain text "50% done" yields "% d".
std::vector<std::string> placeholders(const std::string& s) {
    static const std::regex mark("%[-+ #0]*[0-9]*(\\.[0-9]+)?[hlL]*[diouxXcs%]");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(s.begin(), s.end(), mark); it != std::sregex_iterator(); ++it)
        out.push_back(it->str());
    return out;
}

// Width on screen: the "~" of a labelled item takes no column.
size_t shownWidth(const std::string& s) { return s.size() - std::count(s.begin(), s.end(), '~'); }

const char* const kLanguageFiles[] = {"LANGUAGE.DAT", "language.eng", "language.fin"};

TEST(ShippedLanguage, EveryFileHoldsAll275Strings) {
    for (const char* name : kLanguageFiles) {
        SCOPED_TRACE(name);
        const std::string text = readFile(dataBuildDir() / name);
        // The parser and the installer's count must agree on the file. An entry seen by only one
        // of them would shift the number of every string after it.
        EXPECT_EQ(parseLanguageText(text).size(), 275u);
        EXPECT_EQ(installerEntryCount(text), 275);
        EXPECT_EQ(loadLanguageFile((dataBuildDir() / name).string()), LanguageLoad::Loaded);
        for (int m = 1; m <= 12; ++m) {
            SCOPED_TRACE(m);
            // The abbreviations come from the file loaded just above, so a translation with a
            // month of another length is caught.
            EXPECT_EQ(monthAbbreviation(m).size(), 3u);
        }
        // After loading, the months are reached through monthAbbreviation() and their own string
        // reads as empty, although the file does hold text there.
        EXPECT_EQ(languageString(kLangMonthNames), "");
        // 274 is the last index, so this shows that loading got to the end of the file.
        EXPECT_NE(languageString(274), "");
    }
}

TEST(ShippedLanguage, EnglishInstallerCopyIsTheShippedFile) {
    // Compared byte for byte, so a change to one of the two files has to be made in the other.
    EXPECT_EQ(readFile(dataBuildDir() / "LANGUAGE.DAT"), readFile(dataBuildDir() / "language.eng"));
}

TEST(ShippedLanguage, NoStringIsBlankOrMistakenForAComment) {
    for (const char* name : kLanguageFiles) {
        SCOPED_TRACE(name);
        const std::vector<std::string> s = shippedStrings(name);
        for (size_t k = 0; k < s.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_NE(s[k].find_first_not_of(' '), std::string::npos);
            // On an empty string this reads the terminating zero, which is defined, so the check
            // before it can report the failure and let the loop go on.
            EXPECT_NE(s[k][0], ';');
        }
    }
}

TEST(ShippedLanguage, FinnishKeepsThePlaceholdersOfEveryString) {
    const std::vector<std::string> en = shippedStrings("LANGUAGE.DAT");
    const std::vector<std::string> fi = shippedStrings("language.fin");
    ASSERT_EQ(en.size(), fi.size());
    int with_placeholders = 0;
    for (size_t k = 0; k < en.size(); ++k) {
        SCOPED_TRACE(std::to_string(k) + ": " + en[k]);
        // A mark that is missing, added, changed or moved in the translation would no longer match
        // the arguments meant for the English text.
        EXPECT_EQ(placeholders(fi[k]), placeholders(en[k]));
        if (!placeholders(en[k]).empty()) ++with_placeholders;
        // Only labelled items carry the hot-key mark, in both languages.
        EXPECT_EQ(fi[k].find('~') != std::string::npos, en[k].find('~') != std::string::npos);
    }
    // Two empty lists are equal, so without this the test would also pass if no marks were found
    // at all.
    EXPECT_GT(with_placeholders, 10);
}

TEST(ShippedLanguage, FinnishIsInTheScreenCharacterSet) {
    const std::vector<std::string> fi = shippedStrings("language.fin");
    // One byte for each letter is what lets the width checks take size() as a number of columns;
    // in UTF-8 an ä would count twice. The second escape ends at 84 because v is not a hex digit.
    EXPECT_EQ(fi[0], "P\x84\x84valikko");  // ä is 0x84 in code page 437
}

// Widths the screens leave for a string.
struct Limit {
    // Both ends are included, and a single string has its constant twice. A range takes in every
    // number between its ends, so a string inserted there comes under the same width.
    int first, last;
    // Counted in columns without the "~". Columns 42 to 70, for example, leave 70 - 42 + 1 = 29.
    size_t width;
    const char* why;
};
const Limit kLimits[] = {
    {kLangMainMenuTitle, kLangMainMenuQuit, 68, "main menu window"},
    {kLangPacketListTitle, kLangPacketListTitle, 70, "packet list title"},
    {kLangPacketListHeader, kLangPacketListHeader, 72, "packet list header, columns 5-76: a blank before the frame"},
    {kLangPacketMenuTitle, kLangPacketMenuTitle, 29, "packet menu title"},
    {kLangPacketMenuRead, kLangPacketMenuClose, 29, "packet menu items, columns 42-70"},
    {kLangInfoTitle, kLangInfoTitle, 29, "packet information title"},
    {kLangInfoFamily, kLangInfoUserName, 11, "packet information labels, columns 6-16"},
    {kLangRepliesUnsettled, kLangRepliesUnsettled, 18, "packet information value, columns 18-35"},
    {kLangReadingCaption, kLangReadingCaption, 72, "reading area list caption"},
    {kLangScanArea, kLangScanArea, 9, "outbound heading, columns 3-11"},
    {kLangScanFrom, kLangScanTo, 12, "outbound headings, 12 columns"},
    {kLangReplyMarkNone, kLangReplyMarkNone, 30, "reply-mark box, 30 columns inside"},
    {kLangPickCaptionLeft, kLangPickCaptionLeft, 57, "pick list caption, columns 5-61"},
    {kLangPickCaptionTag, kLangPickCaptionTag, 15, "area tag caption"},
    {kLangNetmailAreaHeading, kLangNetmailAreaHeading, 73, "netmail list heading"},
    {kLangAdoptTaglineLabel, kLangAdoptFileLabel, 6, "tagline dialog labels beside a 68-column field"},
    {kLangReplyOnlyMenuTitle, kLangReplyOnlyMenuTitle, 29, "reply-only menu title"},
    {kLangReplyOnlyOutbound, kLangReplyOnlyLeave, 29, "reply-only menu items"},
    {kLangCommandLinePacketNotFound, kLangCommandLinePacketNotFound, 74, "packet-not-found window"},
    {kLangTaglineListFile, kLangTaglineListFile, 5, "tagline list file label, columns 5-9"},
    {kLangTaglineKeyRandom, kLangTaglineKeyRandom, 7, "key name"},
    {kLangTaglineKeyMoveRandom, kLangTaglineKeyMoveRandom, 7, "key name"},
    {kLangTaglineKeySearch, kLangTaglineKeySearch, 7, "key name"},
    {kLangTaglineKeySearchAgain, kLangTaglineKeySearchAgain, 7, "key name"},
    {kLangTaglineKeyOtherFile, kLangTaglineKeyOtherFile, 7, "key name"},
    {kLangTaglineKeyType, kLangTaglineKeyType, 7, "key name"},
    {kLangTaglineHelpRandom, kLangTaglineHelpRandom, 13, "key help, columns 14-26"},
    {kLangTaglineHelpMoveRandom, kLangTaglineHelpMoveRandom, 13, "key help, columns 14-26"},
    {kLangTaglineHelpSearch, kLangTaglineHelpSearch, 14, "key help, columns 36-49"},
    {kLangTaglineHelpSearchAgain, kLangTaglineHelpSearchAgain, 14, "key help, columns 36-49"},
    {kLangTaglineHelpOtherFile, kLangTaglineHelpOtherFile, 18, "key help, columns 59-76"},
    {kLangTaglineHelpType, kLangTaglineHelpType, 18, "key help, columns 59-76"},
    {kLangSearchTitle, kLangSearchTitle, 57, "search dialog title"},
    {kLangSearchHeading, kLangSearchHeading, 48, "search heading, columns 22-69"},
    {kLangSearchExplanation1, kLangSearchExplanation4, 57, "search explanations from column 12"},
    {kLangSearchBottomLine, kLangSearchBottomLine, 59, "search dialog bottom line"},
};

TEST(ShippedLanguage, StringsFitTheirPlaces) {
    for (const char* name : kLanguageFiles) {
        SCOPED_TRACE(name);
        const std::vector<std::string> s = shippedStrings(name);
        // Must hold before s is indexed by the constants of kLimits.
        ASSERT_EQ(s.size(), 275u);
        for (const Limit& l : kLimits)
            for (int k = l.first; k <= l.last; ++k) {
                SCOPED_TRACE(std::to_string(k) + " " + l.why + ": " + s[k]);
                EXPECT_LE(shownWidth(s[k]), l.width);
            }
        // Rows 16 and 17 of the search dialog share 58 columns between an
        // explanation and a key text on the right.
        size_t right = std::max(s[kLangSearchStartKey].size(), s[kLangSearchClearKey].size());
        // right is the longer of the two key texts, and the 1 is the blank in front of it. With a
        // key text of 14 the explanation may have 43 characters, as 43 + 1 + 14 = 58.
        EXPECT_LE(s[kLangSearchExplanation1].size() + 1 + right, 58u);
        EXPECT_LE(s[kLangSearchExplanation2].size() + 1 + right, 58u);
        // Here the raw length counts, "~" included.
        for (int k = 0; k < 275; ++k) EXPECT_LE(s[k].size(), 80u);
    }
}

// Labelled items shown together: one "~" each, the hot keys distinct.
struct HotKeyGroup {
    std::vector<int> strings;
    const char* where;
    // Written in capitals, because the hot key is made a capital before it is looked up here. An
    // empty text refuses nothing.
    const char* refused;  // letters the screen uses otherwise
};
// A letter may serve again in another group, since only the items of one group are compared. A
// group of one string has nothing to clash with, but it still needs exactly one mark and must keep
// off the refused letters.
const HotKeyGroup kGroups[] = {
    {{kLangMainMenuOpenPacket, kLangMainMenuReplyOnly, kLangMainMenuSetup, kLangMainMenuQuit},
     "main menu", ""},
    {{kLangQuitYes, kLangQuitNo}, "quit question", ""},
    {{kLangPacketMenuRead, kLangPacketMenuOutbound, kLangPacketMenuEnterMessage,
      kLangPacketMenuBulletins, kLangPacketMenuFiles, kLangPacketMenuOffline,
      kLangPacketMenuClose}, "packet menu", ""},
    {{kLangDeletePacket, kLangDeleteReplyPacket}, "delete dialog", ""},
    {{kLangCloseBookmarks, kLangCloseDescription, kLangCloseRename, kLangCloseDelete,
      kLangCloseMove}, "close dialog", "J"},
    {{kLangOldReplyLoad, kLangOldReplyDelete, kLangOldReplyNotNow}, "old reply packet", ""},
    // Ctrl + letter: H, I, J and M are Backspace, Tab, line feed and Enter.
    {{kLangAttributeCrash, kLangAttributeDirect, kLangAttributeImmediate, kLangAttributeFileAttach,
      kLangAttributeFileRequest, kLangAttributeHold, kLangAttributeKillSent}, "netmail attributes", "HIJM"},
    // Alt + letter: Alt-A picks the area, Alt-J opens the shell.
    {{kLangOptionImport, kLangOptionSignature, kLangOptionNoTagline, kLangOptionRot13,
      kLangOptionStripBlanks, kLangOptionCrosspost, kLangOptionCarbonList, kLangOptionCarbonCopies,
      kLangOptionPgp}, "composer options", "AJ"},
    {{kLangAfterEditSave, kLangAfterEditAgain, kLangAfterEditDiscard, kLangAfterEditSaveLast},
     "menu after editing", ""},
    {{kLangPgpAppendKey, kLangPgpClearSign, kLangPgpEncryptSign, kLangPgpDecrypt}, "PGP options", "J"},
    {{kLangReplyOnlyOutbound, kLangReplyOnlyEnterMessage, kLangReplyOnlyOffline,
      kLangReplyOnlyRequests, kLangReplyOnlyLeave}, "reply-only menu", ""},
    {{kLangDoorHotKeys, kLangDoorExpertMenus, kLangDoorGraphics, kLangDoorOwnMessages,
      kLangDoorPassword, kLangDoorPasswordType}, "door settings", ""},
    {{kLangOfflineAreas, kLangOfflineKeywords, kLangOfflineFilters, kLangOfflineMacros,
      kLangOfflineDoorSettings, kLangOfflineItem6}, "offline configuration menu", ""},
    {{kLangFilterSkipList, kLangFilterWordSkipList, kLangFilterTrashList, kLangFilterAreas},
     "filter menu", ""},
    {{kLangSaveTextOnly}, "save dialog", "J"},
    {{kLangTypeTaglineAdd}, "tagline typing", "J"},
    {{kLangSearchFromHere}, "search dialog", "J"},
};

TEST(ShippedLanguage, HotKeysAreMarkedOnceAndDistinctInEveryGroup) {
    for (const char* name : kLanguageFiles) {
        SCOPED_TRACE(name);
        const std::vector<std::string> s = shippedStrings(name);
        for (const HotKeyGroup& g : kGroups) {
            SCOPED_TRACE(g.where);
            std::set<char> keys;
            for (int k : g.strings) {
                SCOPED_TRACE(s[k]);
                // An ASSERT, since the code below relies on the mark: without one, find() would
                // give npos, mark + 1 would wrap to 0, and the first letter would pass for the hot
                // key.
                ASSERT_EQ(std::count(s[k].begin(), s[k].end(), '~'), 1);
                size_t mark = s[k].find('~');
                ASSERT_LT(mark + 1, s[k].size());
                // The inner cast is needed because bytes above 0x7F are negative where char is
                // signed, and toupper() does not accept those. Making capitals lets "~Save" and
                // "~skip" clash, as they should.
                char key = static_cast<char>(std::toupper(static_cast<unsigned char>(s[k][mark + 1])));
                // In the default C locale this accepts only A to Z and 0 to 9, so a translation
                // cannot put the mark before an accented letter.
                EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(key)));
                EXPECT_EQ(std::string(g.refused).find(key), std::string::npos);
                EXPECT_TRUE(keys.insert(key).second) << "hot key " << key << " used twice";
            }
        }
    }
}

TEST(ShippedLanguage, YesNoLettersMatchTheirQuestions) {
    // Pairs a string of two answer letters, yes first and then no, with the question that shows
    // them to the user.
    struct Case {
        int letters;
        int question;  // -1: no question text shows them
    };
    const Case cases[] = {
        {kLangRestartYesNo, kLangRestartSecondLine},
        {kLangEmptyAreaYesNo, kLangEmptyAreaQuestion},
        {kLangPrivateYesNo, -1},
        {kLangEditYesNo, kLangEditQuestion},
        {kLangConfigurationYesNo, -1},
    };
    for (const char* name : kLanguageFiles) {
        SCOPED_TRACE(name);
        const std::vector<std::string> s = shippedStrings(name);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.letters);
            const std::string& yn = s[c.letters];
            ASSERT_EQ(yn.size(), 2u);
            EXPECT_NE(yn[0], yn[1]);
            EXPECT_TRUE(std::isupper(static_cast<unsigned char>(yn[0])));
            EXPECT_TRUE(std::isupper(static_cast<unsigned char>(yn[1])));
            if (c.question >= 0) {
                // The question shows the first letter as a capital and the second one small, so
                // "YN" must appear as "(Y/n)". Whoever translates the letters has to change the
                // question with them.
                std::string prompt = std::string("(") + yn[0] + "/" +
                                     static_cast<char>(std::tolower(static_cast<unsigned char>(yn[1]))) + ")";
                EXPECT_NE(s[c.question].find(prompt), std::string::npos) << s[c.question];
            }
        }
    }
}

TEST(ShippedColours, AllSlotsLoad) {
    const std::string text = readFile(dataBuildDir() / "COLORS.CFG");
    ColourTable slots{};
    // The slots are numbered 0 to 119. The parser and the installer's count must agree, and slot
    // 119 read back through ui::colour() shows that loading reached the last one.
    EXPECT_EQ(parseColourText(text, slots), 120u);
    EXPECT_EQ(installerEntryCount(text), 120);
    EXPECT_EQ(loadColourFile((dataBuildDir() / "COLORS.CFG").string()), ColourLoad::Loaded);
    EXPECT_EQ(ui::colour(119), slots[119]);
    // No line that only a tab holds: the installer would count it.
    EXPECT_EQ(text.find("\n\t\n"), std::string::npos);
}

TEST(ShippedColours, TextIsReadableAndRolesStandApart) {
    ColourTable c{};
    ASSERT_EQ(parseColourText(readFile(dataBuildDir() / "COLORS.CFG"), c), 120u);
    for (int slot = 0; slot < 120; ++slot) {
        SCOPED_TRACE(slot);
        // The low four bits are the foreground and the high four the background: 0x4E is 14 on 4
        // and passes, while 0x44 would be invisible.
        EXPECT_NE(c[slot] & 0x0F, (c[slot] >> 4) & 0x0F) << "foreground on its own background";
    }
    // Two slots that must not look alike. The whole attribute is compared, so a different
    // background alone is enough.
    struct Pair {
        int a, b;
        const char* why;
    };
    const Pair differ[] = {
        {kSlotMainText, kSlotMainHotKey, "menu text and hot keys"},
        {kSlotMainText, kSlotMainBar, "menu text and highlight bar"},
        {kSlotDesktopPattern, kSlotMainWindow, "desktop and windows"},
        {kSlotDialogText, kSlotDialogStress, "dialog text and emphasis"},
        {kSlotDialogText, kSlotDialogBar, "dialog text and its bar"},
        {kSlotHelpText, kSlotQuestionStress, "help text and emphasis"},
        {kSlotScanRow, kSlotScanBar, "title scan and its bar"},
        {kSlotMessageText, kSlotQuote, "text and quotes"},
        {kSlotMessageText, kSlotSearchHit, "text and search hits"},
        {kSlotPickAreaTitle, kSlotPickBar, "pick list and its bar"},
        {kSlotReadingAreaTitle, kSlotReadingBar, "area list and its bar"},
        {kSlotTaglineEntry, kSlotTaglineBar, "taglines and their bar"},
        {kSlotStatusSet, kSlotStatusClear, "status set and clear"},
        {kSlotMarkSet, kSlotMarkClear, "mark set and clear"},
    };
    for (const Pair& p : differ) {
        SCOPED_TRACE(p.why);
        EXPECT_NE(c[p.a], c[p.b]);
    }
    // Hot keys and labels share the window's background.
    EXPECT_EQ(c[kSlotMainWindow] & 0xF0, c[kSlotMainText] & 0xF0);
    EXPECT_EQ(c[kSlotMainWindow] & 0xF0, c[kSlotMainHotKey] & 0xF0);
    EXPECT_EQ(c[kSlotDialogBody] & 0xF0, c[kSlotDialogStress] & 0xF0);
}

}  // namespace
}  // namespace quillon::frame
