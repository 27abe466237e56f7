/*
 * Shows a tagline file as a full-screen list and returns the tagline taken from it, or an empty
 * string when it is left without one. run() reads keys and passes them to the movement, search,
 * file and choice methods, which keep the bar inside the visible window and redraw. Switching
 * files replaces the list in place and writes the new name through to the caller's string. Results
 * that can leave the list open are optional: no value means carry on, while any string, even an
 * empty one, closes it.
 */
#include "compose/tagline_list.h"

#include <algorithm>
#include <optional>

#include "compose/tagline_dialogs.h"
#include "platform/dos_files.h"
#include "ui/line_editor.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::compose {

namespace {

namespace altkey {
// Alt with a letter arrives as an extended key, so run() matches it by scan code instead of by
// character.
constexpr int kA = 0x1E;
constexpr int kF = 0x21;
constexpr int kM = 0x32;
constexpr int kR = 0x13;
constexpr int kS = 0x1F;
constexpr int kV = 0x2F;
}  // namespace altkey

constexpr const char* kListTitle = "Select tagline";
constexpr const char* kSearchTitle = "Search tagline";
constexpr const char* kNotFound = "Tagline not found.";
constexpr size_t kShownFileName = 65;

int lineSlot(TaglineKind kind) {
    switch (kind) {
        case TaglineKind::Comment:
            return kSlotTaglineComment;
        case TaglineKind::AltList:
            return kSlotTaglineAltList;
        case TaglineKind::External:
            return kSlotTaglineExternal;
        case TaglineKind::Tagline:
            break;
    }
    return kSlotTaglineEntry;
}

// A small box with one upper-casing field; the text, or nothing on
// Escape or an empty field.
std::optional<std::string> askInBox(int half_width, const std::string& title, int length) {
    const int w = ui::screen().screen_width();
    ui::ScreenGuard guard;
    ui::drawWindow(w / 2 - half_width, 10, w / 2 + half_width, 14, ui::colour(kSlotQuestionBody),
                   ui::colour(kSlotQuestionTitle), title);
    std::string text;
    // The field fits the box when length is 2 * half_width - 3: half_width 25 with length 47
    // leaves one blank column inside each side of the frame. EF_UPPER matters to search(), which
    // looks for this text in upper-cased lines.
    const int rc = ui::editField(w / 2 - half_width + 2, 12, length, length, text, ui::EF_UPPER,
                                 ui::colour(kSlotMainText), ui::colour(kSlotMainHotKey),
                                 ui::colour(kSlotFieldScrollMark));
    guard.restore();
    if (rc == ui::EDIT_ESCAPE || text.empty()) return std::nullopt;
    return text;
}

class TaglineListScreen {
public:
    TaglineListScreen(std::string& file, TaglineList list, const std::string& manager_command,
                      const RandomSource& random)
        : file_(file), list_(std::move(list)), manager_command_(manager_command), random_(random) {}

    std::string run();

private:
    int width() const { return ui::screen().screen_width(); }
    int height() const { return ui::screen().screen_height(); }
    // The ten other rows are the frame, the file name, the two rules, the help and the space above
    // the window. At height 25 the list has 15 rows, 6 to 20, with the lower rule on 21.
    int rows() const { return std::max(1, height() - 10); }
    int count() const { return static_cast<int>(list_.lines.size()); }

    void drawFrame();
    void drawLines();
    void moveTo(int line);
    void showAtTop(int line);
    bool switchTo(const std::string& name);
    void search(int from);
    // Alt-S: asks for the text and searches from the highlighted line on.
    void askSearch();
    // The tagline Enter takes on the highlighted line; nothing when the
    // list stays open.
    std::optional<std::string> enter();

    // A reference to the caller's string, which must outlive the screen; switchTo() changes it, so
    // the caller learns which file was last in use.
    std::string& file_;
    TaglineList list_;
    const std::string& manager_command_;
    const RandomSource& random_;
    int top_ = 0;
    int current_ = 0;
    // Kept in upper case for Alt-A; it survives a change of file and an Alt-S that is cancelled.
    std::string search_text_;
};

void TaglineListScreen::drawFrame() {
    const int w = width(), h = height();
    const uint8_t body = ui::colour(kSlotTaglineWindow);
    ui::drawWindow(3, 3, w - 2, h - 1, body, ui::colour(kSlotTaglineTitle), kListTitle);
    ui::putString(5, 4, ui::lang(kLangTaglineListFile), ui::colour(kSlotTaglineLabel));
    ui::putString(11, 4, file_.substr(0, kShownFileName), ui::colour(kSlotTaglineText));
    // Both rules join the window frame, with a tee at each end. The lower one is placed from the
    // bottom, so it follows the screen height.
    for (int row : {5, h - 4}) {
        ui::putChar(3, row, 0xC3, body);
        ui::fillRectWith(4, row, w - 3, row, 0xC4, body);
        ui::putChar(w - 2, row, 0xB4, body);
    }
    struct Help {
        int key, text, col;
        int row_offset;
    };
    static const Help help[] = {
        {kLangTaglineKeyRandom, kLangTaglineHelpRandom, 6, 3},
        {kLangTaglineKeySearch, kLangTaglineHelpSearch, 28, 3},
        {kLangTaglineKeyOtherFile, kLangTaglineHelpOtherFile, 51, 3},
        {kLangTaglineKeyMoveRandom, kLangTaglineHelpMoveRandom, 6, 2},
        {kLangTaglineKeySearchAgain, kLangTaglineHelpSearchAgain, 28, 2},
        {kLangTaglineKeyType, kLangTaglineHelpType, 51, 2},
    };
    for (const Help& k : help) {
        ui::putString(k.col, h - k.row_offset, ui::lang(k.key), ui::colour(kSlotTaglineLabel));
        ui::putString(k.col + 8, h - k.row_offset, ui::lang(k.text), ui::colour(kSlotTaglineText));
    }
    drawLines();
}

void TaglineListScreen::drawLines() {
    const int w = width();
    // Text starts in column 5, so w - 8 characters end in column w - 4, one blank short of the
    // last inside column.
    const size_t shown = static_cast<size_t>(std::max(0, w - 8));
    for (int i = 0; i < rows(); ++i) {
        const int row = 6 + i;
        const int line = top_ + i;
        // Each row is blanked first, or the rest of a longer line, or rows below the end of a
        // shorter list, would stay visible.
        ui::fillRect(4, row, w - 3, row, ui::colour(kSlotTaglineWindow));
        if (line >= count()) continue;
        const TaglineLine& l = list_.lines[static_cast<size_t>(line)];
        ui::putString(5, row, l.text.substr(0, shown), ui::colour(lineSlot(l.kind)));
        // The bar changes the attributes only, after the text is drawn; the other way round, the
        // text's own colour would cover it.
        if (line == current_) ui::setAttrRect(4, row, w - 3, row, ui::colour(kSlotTaglineBar));
    }
    ui::gotoXY(4, 6 + current_ - top_);
}

// Puts the bar on line, scrolling as little as keeps it in the window.
void TaglineListScreen::moveTo(int line) {
    // An empty list leaves current_ at 0, which is not a valid index then; enter() checks count()
    // for this reason.
    current_ = std::clamp(line, 0, std::max(0, count() - 1));
    if (current_ < top_) top_ = current_;
    if (current_ >= top_ + rows()) top_ = current_ - rows() + 1;
    drawLines();
}

void TaglineListScreen::showAtTop(int line) {
    top_ = current_ = line;
    drawLines();
}

// A file that cannot be read changes nothing, so the old list stays usable. A file without listed
// lines is accepted and shown empty.
bool TaglineListScreen::switchTo(const std::string& name) {
    std::optional<TaglineList> other = readTaglineFile(name);
    if (!other) return false;
    // This must come before list_ is replaced: enter() passes the text of a line inside list_, and
    // name refers to it until then.
    file_ = name;
    list_ = std::move(*other);
    top_ = current_ = 0;
    drawFrame();
    return true;
}

void TaglineListScreen::search(int from) {
    // Runs from the given line to the end without wrapping round. Lines of every kind are
    // searched, so the bar can land on a comment.
    for (int i = std::max(0, from); i < count(); ++i) {
        if (platform::upperAscii(list_.lines[static_cast<size_t>(i)].text).find(search_text_) !=
            std::string::npos) {
            showAtTop(i);
            return;
        }
    }
    taglineNotice(kNotFound);
}

void TaglineListScreen::askSearch() {
    if (std::optional<std::string> text = askInBox(25, kSearchTitle, 47)) {
        search_text_ = *text;
        search(current_);
    }
}

std::optional<std::string> TaglineListScreen::enter() {
    // switchTo() can leave an empty list open, and indexing it would go out of range.
    if (count() == 0) return std::nullopt;
    const TaglineLine& l = list_.lines[static_cast<size_t>(current_)];
    switch (l.kind) {
        case TaglineKind::Comment:
            return std::nullopt;
        case TaglineKind::External:
            // The answer closes the list even when it is empty, after the notice of a missing
            // answer file too.
            return askTaglineManager(manager_command_);
        case TaglineKind::AltList:
            // A list that names a missing file closes without a tagline.
            if (!switchTo(l.text)) return std::string();
            return std::nullopt;
        case TaglineKind::Tagline:
            break;
    }
    return fitTagline(l.text, width());
}

std::string TaglineListScreen::run() {
    ui::ScreenGuard guard;
    drawFrame();
    // One row less than the window, so that a line of the old page stays in view: 15 rows give
    // steps of 14.
    const int page = std::max(1, rows() - 1);
    for (;;) {
        const ui::KeyPress k = ui::readKeyPress();
        if (!k.extended()) {
            if (k.ch == 27) return "";
            if (k.ch == '\r') {
                // No value keeps the loop going, after a comment or a switch to another list, for
                // example.
                if (std::optional<std::string> chosen = enter()) return *chosen;
            }
            continue;
        }
        switch (k.scan) {
            case ui::scan::kUp:
                moveTo(current_ - 1);
                break;
            case ui::scan::kDown:
                moveTo(current_ + 1);
                break;
            case ui::scan::kPgUp:
                // top_ moves first, so the bar keeps its row: with page 14, top_ 20 and current_
                // 25 become 6 and 11. Near the start, moveTo() clamps the bar.
                top_ = std::max(0, top_ - page);
                moveTo(current_ - page);
                break;
            case ui::scan::kPgDn:
                // The last page stays full: with 40 lines and 15 rows, top_ goes from 20 to 25,
                // not 34. A list shorter than the window gives a negative limit, which becomes 0.
                top_ = std::max(0, std::min(top_ + page, count() - rows()));
                moveTo(current_ + page);
                break;
            case ui::scan::kHome:
                moveTo(0);
                break;
            case ui::scan::kEnd:
                moveTo(count() - 1);
                break;
            // Alt-R takes the random tagline at once, while Alt-V just moves the bar to one.
            // Without a tagline line, both do nothing.
            case altkey::kR:
                if (std::optional<size_t> pick = randomTaglineIndex(list_, random_))
                    return fitTagline(list_.lines[*pick].text, width());
                break;
            case altkey::kV:
                if (std::optional<size_t> pick = randomTaglineIndex(list_, random_))
                    moveTo(static_cast<int>(*pick));
                break;
            case altkey::kS:
                askSearch();
                break;
            case altkey::kA:
                // With nothing searched for yet, Alt-A acts as Alt-S. Otherwise it starts one line
                // below the bar, since starting on the bar would find the same line again.
                if (search_text_.empty())
                    askSearch();
                else
                    search(current_ + 1);
                break;
            case altkey::kF:
                if (std::optional<std::string> name = askInBox(35, ui::lang(kLangOtherTaglineFileTitle), 67)) {
                    if (!switchTo(*name)) taglineNotice(ui::lang(kLangTaglineFileNotFound));
                }
                break;
            case altkey::kM: {
                // Typing adds to the file now shown, which need not be the one the list was opened
                // with. An empty result returns to the list.
                std::string typed = typeTagline(file_);
                if (!typed.empty()) return typed;
                break;
            }
            case ui::scan::kAltJ:
                ui::runShell();
                break;
            default:
                break;
        }
    }
}

}  // namespace

std::string taglineSelectionList(std::string& file, const std::string& manager_command,
                                 const RandomSource& random) {
    std::optional<TaglineList> list = readTaglineFile(file);
    // A missing file or one without listed lines gives no tagline, and no screen is shown.
    if (!list || list->lines.empty()) return "";
    return TaglineListScreen(file, std::move(*list), manager_command, random).run();
}

}  // namespace quillon::compose
