/*
 * Collects search words in a dialog, tests the messages of the current list against them and marks
 * those that match nothing as excluded. searchFilter() drives this: editForm() fills the form,
 * applySearchFilter() walks the list through SearchedList, and messageMatches() judges the loaded
 * message. Status words change after the walk, because its outcome decides whether messages are
 * hidden or shown again. On success the words go to activeSearchWords() for highlighting, while
 * the reader's search switch is read here but not set.
 */
#include "reader/search_filter.h"

#include <algorithm>

#include "msgbase/open_packet.h"
#include "msgbase/status_file.h"
#include "platform/console.h"
#include "platform/fixed_text.h"
#include "reader/personal_index.h"
#include "reader/reader_hooks.h"
#include "reader/reader_search.h"
#include "reader/text_renderer.h"
#include "ui/colour_slots.h"
#include "ui/dialogs.h"
#include "ui/language_strings.h"
#include "ui/line_editor.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::reader {

namespace {

constexpr uint8_t kCheckMark = 0xFB;

// Whether pattern matches from line li, column s on (see linesContain).
bool matchesAt(const std::vector<std::string>& lines, size_t li, size_t s, std::string_view pattern,
               bool ignore_case, bool whole_word) {
    // k counts the pattern characters matched so far, pos is the column reached in the current
    // line.
    size_t k = 0;
    size_t pos = s;
    for (;;) {
        const std::string& line = lines[li];
        while (k < pattern.size() && pos < line.size() &&
               sameCharacter(static_cast<uint8_t>(line[pos]), static_cast<uint8_t>(pattern[k]), ignore_case)) {
            ++k;
            ++pos;
        }
        // The end of a line ends a word just as a separator does.
        if (k == pattern.size())
            return !whole_word || pos >= line.size() || isWordSeparator(static_cast<uint8_t>(line[pos]));
        // Either a character differs, or the line ended where the pattern wants something other
        // than a space.
        if (pos < line.size() || pattern[k] != ' ') return false;
        // The line ended where the pattern has a space: go on after it on
        // the next line.
        if (++k == pattern.size()) return true;
        // For "good day" the break after "good" stands for the space, and "day" must then begin
        // the next line at its first column; an indented line does not match. After the last line
        // there is nowhere to go on.
        if (++li == lines.size()) return false;
        pos = 0;
    }
}

bool fieldMatches(const SearchWord& word, const std::string& field, bool ignore_case, bool whole_word) {
    // A match at the start of the field is position 0, so the test must include it.
    return findText(word.text, field, ignore_case, whole_word) >= 0;
}

// Looks for capitals as given: the form edits options with EF_UPPER, and words from elsewhere need
// capitals too.
bool has(const std::string& options, char letter) { return options.find(letter) != std::string::npos; }

// The loaded message's fields and display lines; false when its text
// cannot be formatted.
bool readMessage(msgbase::MailPacket& packet, SearchedMessage& out) {
    if (!packet.formatText()) return false;
    // A copy, since decoding the UTF-8 fields changes the header in place.
    msgbase::MessageHeader h = msgbase::currentHeader();
    if (packet.lines.utf8) decodeUtf8Fields(h);
    out.from = fieldText(h.from);
    out.to = fieldText(h.to);
    out.subject = fieldText(h.subject);
    // The caller reuses one SearchedMessage for the whole walk, so the previous message's lines
    // must go.
    out.lines.clear();
    for (int i = 1; i <= packet.lines.count; ++i) out.lines.push_back(packet.textLine(i));
    return true;
}

// One message of the list searched: reaches it and keeps its status word.
class SearchedList {
public:
    SearchedList(msgbase::MailPacket& packet, bool personal_view) : packet_(packet) {
        if (personal_view) {
            index_ = openPersonalIndex();
            // Without an index the count is 0, so the loops never get to reach(), which takes a
            // null index for an area list.
            count_ = index_ != nullptr ? index_->count() : 0;
        } else {
            area_ = readerPlace().area;
            // An area out of range leaves the count at 0, and the search then finds nothing.
            if (area_ >= 1 && area_ <= packet.info.area_count) count_ = packet.messageCount(packet.areaRecord(area_));
        }
    }
    int count() const { return count_; }
    // Makes entry k the loaded message; false when it cannot be reached.
    bool load(int k) { return reach(k) && packet_.loadMessage(message_); }
    // An entry that cannot be reached reads as a word with no bits set.
    uint16_t status(int k) { return reach(k) ? packet_.readStatus(message_) : 0; }
    void setStatus(int k, uint16_t word) {
        if (reach(k)) packet_.writeStatus(message_, word);
    }

private:
    // Turns entry k into a message number. In an area list they are the same number and the area
    // must already be selected; a gathered entry names its own area, which is selected here first.
    bool reach(int k) {
        if (index_ == nullptr) {
            message_ = k;
            return true;
        }
        GatheredMessage e;
        if (!index_->entry(k, e) || e.area < 1 || e.area > packet_.info.area_count) return false;
        // Entries in a row from one area select it once. selected_ starts at 0, which is no valid
        // area, so the first entry makes a selection.
        if (e.area != selected_) {
            if (!packet_.selectArea(packet_.areaRecord(e.area))) return false;
            selected_ = e.area;
        }
        message_ = e.message;
        return true;
    }

    msgbase::MailPacket& packet_;
    PersonalIndex* index_ = nullptr;
    int area_ = 0;
    int count_ = 0;
    int selected_ = 0;
    int message_ = 0;
};

// --- the dialog -------------------------------------------------------------

struct SearchForm {
    std::vector<SearchWord> words = std::vector<SearchWord>(kSearchTexts);
    bool from_here = false;
};

// Columns follow from the screen width: at 80 the window runs from 10 to 70, texts start at 22 and
// options at 55.
struct Geometry {
    int w = 80;
    int x1() const { return w / 2 - 30; }
    int x2() const { return w / 2 + 30; }
    int textCol() const { return w / 2 - 18; }
    int optionCol() const { return w / 2 + 15; }
};

constexpr int kFirstRow = 6;

void drawCheck(const Geometry& g, bool on) {
    ui::putChar(g.w / 2 - 21, 12, on ? kCheckMark : ' ', ui::colour(kSlotMainWindow));
}

// Draws the dialog; the hot key of the from-here item.
char drawDialog(const Geometry& g, const SearchForm& form) {
    const uint8_t body = ui::colour(kSlotMainWindow);
    ui::drawWindow(g.x1(), 3, g.x2(), 21, body, ui::colour(kSlotMainTitle), ui::lang(kLangSearchTitle));
    ui::putString(g.textCol(), 5, ui::lang(kLangSearchHeading), body);
    for (int i = 0; i < kSearchTexts; ++i)
        ui::putString(g.w / 2 - 22, kFirstRow + i, "#" + std::to_string(i + 1) + ":", body);
    ui::MenuState& menu = ui::menuState();
    menu.menu_text_colour = body;
    menu.menu_hotkey_colour = ui::colour(kSlotMainHotKey);
    int hot_column = 0;
    const char hot = ui::drawLabel(g.w / 2 - 19, 12, ui::lang(kLangSearchFromHere), hot_column);
    drawCheck(g, form.from_here);
    // A rule across the window at row 14, with its two ends set on the frame.
    ui::putChar(g.x1(), 14, 0xC3, body);
    ui::fillRectWith(g.x1() + 1, 14, g.x2() - 1, 14, 0xC4, body);
    ui::putChar(g.x2(), 14, 0xB4, body);
    const int explanations[] = {kLangSearchExplanation1, kLangSearchExplanation2, kLangSearchExplanation3,
                                kLangSearchExplanation4};
    for (int i = 0; i < 4; ++i) ui::putString(g.w / 2 - 28, 16 + i, ui::lang(explanations[i]), body);
    const std::string& start = ui::lang(kLangSearchStartKey);
    const std::string& clear = ui::lang(kLangSearchClearKey);
    // Both key texts start in one column, chosen so that the longer one ends just inside the
    // frame: at 80 columns with 12 characters they start at 57 and end at 68, with the frame at
    // 70.
    const int right = g.w / 2 + 29 - static_cast<int>(std::max(start.size(), clear.size()));
    ui::putString(right, 16, start, body);
    ui::putString(right, 17, clear, body);
    ui::putCentred(21, ui::lang(kLangSearchBottomLine), body);
    const uint8_t field = ui::colour(kSlotFormField);
    for (int i = 0; i < kSearchTexts; ++i) {
        std::string text = form.words[static_cast<size_t>(i)].text;
        // Padding makes an empty field show its whole width in the field colour.
        text.resize(kSearchTextLength, ' ');
        ui::putString(g.textCol(), kFirstRow + i, text, field);
        std::string options = form.words[static_cast<size_t>(i)].options;
        options.resize(kSearchOptionLength, ' ');
        ui::putString(g.optionCol(), kFirstRow + i, options, field);
    }
    // Upper-cases the hot key for the editor's list: 'f' (102) becomes 'F' (70). A label without
    // one gives 0, which editForm() turns into an empty list.
    return static_cast<char>(hot >= 'a' && hot <= 'z' ? hot - 32 : hot);
}

// Edits the form; true when F10 asked for the search, false on Escape.
bool editForm(SearchForm& form) {
    const Geometry g{platform::video().width};
    ui::MenuStateGuard keep_menu;
    const char hot = drawDialog(g, form);
    ui::MenuState& menu = ui::menuState();
    menu.menu_hotkeys = hot != 0 ? std::string(1, hot) : std::string();
    menu.menu_hotkey_count = static_cast<int>(menu.menu_hotkeys.size());
    ui::resetEditState();
    const uint8_t field = ui::colour(kSlotFormField);
    const uint8_t mark = ui::colour(kSlotFieldScrollMark);
    const unsigned flags = ui::EF_NAV_EXIT | ui::EF_HOTKEYS | ui::EF_NO_MARKS;
    // Fields in order: text 1, options 1, text 2, ... options 5.
    int current = 0;
    for (;;) {
        // Two fields share a word and a row: field 5 is the options field of the third word, on
        // row 8.
        SearchWord& word = form.words[static_cast<size_t>(current / 2)];
        const int row = kFirstRow + current / 2;
        const bool option = current % 2 == 1;
        const int code = option ? ui::editField(g.optionCol(), row, kSearchOptionLength, kSearchOptionLength,
                                                word.options, flags | ui::EF_UPPER, field, field, mark)
                                : ui::editField(g.textCol(), row, kSearchTextLength, kSearchTextLength, word.text,
                                                flags, field, field, mark);
        ui::EditState& edit = ui::editState();
        // Tested before the return code, which would otherwise move to another field. current and
        // the resume column stay, so editing goes on in the same field.
        if (edit.alt_hotkey_hit != 0) {
            edit.alt_hotkey_hit = 0;
            form.from_here = !form.from_here;
            drawCheck(g, form.from_here);
            continue;
        }
        // A field entered by any other way than the hot key starts without the column of the one
        // just left.
        edit.edit_resume_column = 0;
        constexpr int kFields = 2 * kSearchTexts;
        switch (code) {
            case ui::EDIT_DONE:
            case ui::EDIT_NEXT:
                current = (current + 1) % kFields;
                break;
            case ui::EDIT_PREV:
                // Adding kFields first keeps the number from going negative: with ten fields, 0
                // goes back to 9.
                current = (current + kFields - 1) % kFields;
                break;
            case ui::EDIT_F10:
                return true;
            case ui::EDIT_F5:
                // Clears texts and options but leaves the from-here switch; the redraw then shows
                // the emptied fields.
                for (SearchWord& w : form.words) w = SearchWord{};
                drawDialog(g, form);
                current = 0;
                break;
            case ui::EDIT_ESCAPE:
                return false;
            default:
                break;
        }
    }
}

}  // namespace

bool linesContain(const std::vector<std::string>& lines, std::string_view pattern, bool ignore_case,
                  bool whole_word) {
    // Must come before pattern[0] is read.
    if (pattern.empty()) return false;
    // Where a match can start: the pattern's first character, in both
    // cases when case does not count.
    const auto first = static_cast<uint8_t>(pattern[0]);
    // Equal to first when case counts or the character is no letter, which spares nextStart() the
    // second search.
    const uint8_t other = !ignore_case                    ? first
                          : (first >= 'a' && first <= 'z') ? static_cast<uint8_t>(first - 32)
                          : (first >= 'A' && first <= 'Z') ? static_cast<uint8_t>(first + 32)
                                                           : first;
    // The next place at or after `from` where the first character stands.
    auto nextStart = [&](std::string_view line, size_t from) {
        const size_t a = line.find(static_cast<char>(first), from);
        if (other == first) return a;
        // npos is the largest size_t, so the minimum is the place that was found when one of the
        // two is missing.
        return std::min(a, line.find(static_cast<char>(other), from));
    };
    for (size_t li = 0; li < lines.size(); ++li) {
        const std::string_view line = lines[li];
        // Moves on by one column after a failed try, so overlapping starts count: "aab" in "aaab"
        // fails at 0 and matches at 1.
        for (size_t s = nextStart(line, 0); s != std::string_view::npos; s = nextStart(line, s + 1)) {
            // A match at the start of a line needs no separator before it.
            if (whole_word && s > 0 && !isWordSeparator(static_cast<uint8_t>(line[s - 1]))) continue;
            if (matchesAt(lines, li, s, pattern, ignore_case, whole_word)) return true;
        }
    }
    return false;
}

// The words are alternatives: one hit in one place is enough. The letters F, T, S and X take away
// sender, addressee, subject and text, so the options "FT" leave subject and text to search; '@'
// makes case count and '!' asks for whole words.
bool messageMatches(const SearchedMessage& message, const std::vector<SearchWord>& words) {
    for (const SearchWord& word : words) {
        if (word.text.empty()) continue;
        const bool ignore_case = !has(word.options, '@');
        const bool whole_word = has(word.options, '!');
        if (!has(word.options, 'F') && fieldMatches(word, message.from, ignore_case, whole_word)) return true;
        if (!has(word.options, 'T') && fieldMatches(word, message.to, ignore_case, whole_word)) return true;
        if (!has(word.options, 'S') && fieldMatches(word, message.subject, ignore_case, whole_word)) return true;
        if (!has(word.options, 'X') && linesContain(message.lines, word.text, ignore_case, whole_word))
            return true;
    }
    return false;
}

int applySearchFilter(msgbase::MailPacket& packet, const std::vector<SearchWord>& words, int first,
                      bool personal_view) {
    // The walk changes the packet's loaded message and, for the personal list, its selected area;
    // neither is put back here.
    SearchedList list(packet, personal_view);
    // The messages that match nothing are hidden once the search is over,
    // and only when something matched: a search that finds nothing leaves
    // every status word as it was.
    std::vector<int> misses;
    int matched = 0;
    SearchedMessage message;
    // Messages before the starting one are not tested, so they are not hidden either; a start
    // below 1 is taken as 1.
    for (int k = std::max(first, 1); k <= list.count(); ++k) {
        // A message that cannot be loaded or formatted is neither a match nor a miss and keeps its
        // status word.
        if (!list.load(k) || !readMessage(packet, message)) continue;
        if (messageMatches(message, words))
            ++matched;
        else
            misses.push_back(k);
    }
    if (matched > 0) {
        // The word is read again and one bit added, so the other flags survive: 0x0001 becomes
        // 0x8001.
        for (int k : misses) list.setStatus(k, static_cast<uint16_t>(list.status(k) | msgbase::ST_SEARCH_EXCLUDED));
        return matched;
    }
    // Nothing matched: every message of the list is shown.
    for (int k = 1; k <= list.count(); ++k) {
        // Runs over the whole list, not from first, and writes just the words that carry the bit.
        const uint16_t word = list.status(k);
        if (word & msgbase::ST_SEARCH_EXCLUDED)
            list.setStatus(k, static_cast<uint16_t>(word & ~msgbase::ST_SEARCH_EXCLUDED));
    }
    return 0;
}

bool searchFilter(int first_message, bool personal_view) {
    msgbase::MailPacket* packet = msgbase::openedPacket();
    if (packet == nullptr) return false;
    // A second search is refused while a filter is on.
    if (readerSearch().active) {
        ui::MessageBox box;
        box.lines = {ui::lang(kLangSearchActive)};
        ui::noticeBox(box, 2);
        return false;
    }
    ui::SavedScreen saved = ui::saveScreen();
    SearchForm form;
    const bool search = editForm(form);
    // The dialog is taken off before the search starts, whether it was confirmed or left.
    ui::restoreScreen(saved);
    if (!search) return false;
    // Empty texts are dropped, so neither the search nor the highlighting meets them.
    std::vector<SearchWord> words;
    for (const SearchWord& w : form.words)
        if (!w.text.empty()) words.push_back(w);
    // Without a search text nothing can match.
    const int matched =
        words.empty() ? 0 : applySearchFilter(*packet, words, form.from_here ? first_message : 1, personal_view);
    // With no words at all applySearchFilter() was not called, so the status words are untouched;
    // the earlier highlighted words stay in both cases.
    if (matched == 0) {
        ui::MessageBox box;
        box.lines = {ui::lang(kLangNothingMatched)};
        ui::noticeBox(box, 2);
        return false;
    }
    activeSearchWords() = words;
    return true;
}

}  // namespace quillon::reader
