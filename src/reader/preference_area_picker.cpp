/*
 * Lets the user choose an area of a packet and edit its preferences, with tags that name further
 * areas as targets of the edit. areaOverridePicker() opens the packet's area information, then
 * alternates between Picker::pick() and the preference editor until Escape. Each round starts with
 * index(), which matches area names to preference records again, because an edit may have changed
 * them. The Picker outlives the rounds, so tags last from one to the next, while the cursor starts
 * at the top each time.
 */
#include "reader/preference_area_picker.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "frame/preference_editor.h"
#include "frame/preferences.h"
#include "msgbase/host_areas.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"
#include "ui/colour_slots.h"
#include "ui/language_strings.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::reader {

namespace {

using ui::colour;

constexpr uint8_t kMarkChar = 0xFE;
// The window frame, the caption and the rule take rows 3 to 5.
constexpr int kFirstRow = 6;

struct AreaMark {
    bool tagged = false;
    int64_t record = 0;  // the area's record in the setup information file, 0 for none
};

class Picker {
public:
    // The loop runs backwards so that a lower area overwrites a higher one: if areas 2 and 5 share
    // a name, 5 is entered first and 2 replaces it.
    explicit Picker(msgbase::HostAreas& areas)
        : areas_(areas),
          hippo_(areas.hostFamily() == msgbase::FAMILY_HIPPO),
          count_(areas.info.area_count),
          marks_(static_cast<size_t>(count_)) {
        // Area by record name, the first of equal names, as a search from
        // the first area would find it.
        for (int a = count_; a >= 1; --a) by_name_[recordName(a)] = a;
    }

    // The name an area's record is stored under.
    std::string recordName(int area) { return hippo_ ? areas_.areaTitle(area) : areas_.areaTag(area); }

    // The areas tagged now, by record name, in area order.
    std::vector<std::string> taggedNames() {
        std::vector<std::string> names;
        for (int a = 1; a <= count_; ++a)
            if (marks_[a - 1].tagged) names.push_back(recordName(a));
        return names;
    }

    // Finds the area of every record of the setup information file.
    void index() {
        // Record numbers are positions in the name list, so those from an earlier call may no
        // longer hold.
        for (AreaMark& m : marks_) m.record = 0;
        const std::vector<std::string> names = frame::preferenceAreaRecordNames();
        for (size_t i = 0; i < names.size(); ++i) {
            const auto found = by_name_.find(names[i]);
            // A record whose name matches no area of this packet is passed over.
            if (found == by_name_.end()) continue;
            AreaMark& m = marks_[found->second - 1];
            // The first record of a name wins. Numbers start at 1 because 0 means that the area
            // has no record.
            if (m.record == 0) m.record = static_cast<int64_t>(i) + 1;
        }
    }

    // Runs the list; the chosen area, or 0 for Escape.
    int pick() {
        const int h = ui::screen().screen_height();
        // On a 25-row screen this is 18 list rows, 6 to 23, with the bottom frame on row 24.
        page_ = h - 7;
        visible_ = std::min(page_, count_);
        ui::drawWindow(3, 3, 78, h - 1, colour(kSlotPickWindow), colour(kSlotPickTitle), ui::lang(kLangAreaListTitle));
        ui::putString(5, 4, " Area Type  Description                                  Area tag",
                      colour(kSlotPickCaption));
        ui::fillRectWith(4, 5, 77, 5, 0xC4, colour(kSlotPickWindow));
        ui::putChar(3, 5, 0xC3, colour(kSlotPickWindow));
        ui::putChar(78, 5, 0xB4, colour(kSlotPickWindow));
        top_ = 0;
        cursor_ = 1;
        drawPage();
        for (;;) {
            const ui::KeyPress k = ui::readKeyPress();
            if (!k.extended()) {
                switch (k.ch) {
                case 13: return current();
                case 27: return 0;
                case ' ':
                    marks_[current() - 1].tagged = !marks_[current() - 1].tagged;
                    // Redrawn before moving, because moveOn() draws nothing when the cursor is
                    // already at the end of the list.
                    drawRow(cursor_, true);
                    moveOn();
                    break;
                case '*':
                case '+':
                case '-':
                    // Star inverts, plus sets and minus clears, for the whole list and not just
                    // the rows on screen.
                    for (AreaMark& m : marks_) m.tagged = k.ch == '*' ? !m.tagged : k.ch == '+';
                    drawTagMarks();
                    break;
                }
                continue;
            }
            switch (k.scan) {
            case ui::scan::kUp: up(); break;
            case ui::scan::kDown: down(); break;
            case ui::scan::kHome:
                cursor_ = 1;
                top_ = 0;
                drawPage();
                break;
            case ui::scan::kEnd:
                cursor_ = visible_;
                // With 50 areas and 18 rows, top_ becomes 32 and row 18 shows area 50; a list that
                // fits keeps top_ at 0.
                top_ = count_ - visible_;
                drawPage();
                break;
            case ui::scan::kPgUp: pageUp(); break;
            case ui::scan::kPgDn: pageDown(); break;
            case ui::scan::kDelete: removeRecord(); break;
            case ui::scan::kAltJ: ui::runShell(); break;
            }
        }
    }

    int count() const { return count_; }

private:
    int current() const { return top_ + cursor_; }

    void drawRow(int row_in_page, bool highlighted) {
        const int area = top_ + row_in_page;
        const int row = kFirstRow + row_in_page - 1;
        ui::fillRect(4, row, 77, row, colour(kSlotPickAreaTitle));
        const AreaMark& m = marks_[area - 1];
        if (m.record != 0) ui::putChar(4, row, kMarkChar, colour(kSlotPickOwnSettings));
        if (m.tagged) ui::putChar(5, row, kMarkChar, colour(kSlotPickMarks));
        const std::string number = fieldText(areas_.areaRecord(area).area_number);
        // Right-aligned to end in column 9: a three-digit number starts in column 7.
        ui::putString(10 - static_cast<int>(number.size()), row, number, colour(kSlotPickNumber));
        ui::putString(11, row, typeOf(area), colour(kSlotPickType));
        ui::putString(17, row, areas_.areaTitle(area).substr(0, 44), colour(kSlotPickAreaTitle));
        ui::putString(62, row, areas_.areaTag(area).substr(0, 15), colour(kSlotPickAreaTag));
        // Comes last, since it only recolours what the calls above have written.
        if (highlighted) ui::setAttrRect(4, row, 77, row, colour(kSlotPickBar));
    }

    // The order of the tests matters: QWK is answered without looking at the attributes, and the
    // netmail bit counts only for an area that is networked.
    std::string typeOf(int area) {
        const uint8_t family = areas_.hostFamily();
        if (family == msgbase::FAMILY_QWK) return "QWK";
        const uint16_t a = areas_.areaAttributes(area);
        if (!(a & msgbase::AA_NETWORKED)) return family == msgbase::FAMILY_OMEN ? "OMEN" : "Local";
        return (a & msgbase::AA_NETMAIL) ? "Net" : "Echo";
    }

    void drawPage() {
        for (int r = 1; r <= visible_; ++r) drawRow(r, r == cursor_);
    }

    void drawTagMarks() {
        for (int r = 1; r <= visible_; ++r) {
            const int row = kFirstRow + r - 1;
            const bool tagged = marks_[top_ + r - 1].tagged;
            ui::putChar(5, row, tagged ? kMarkChar : ' ', colour(tagged ? kSlotPickMarks : kSlotPickAreaTitle));
        }
        // Writing column 5 took the bar colour off that cell of the cursor row, so the row is
        // drawn again in full.
        drawRow(cursor_, true);
    }

    // A changed top_ needs the whole page; otherwise only the old and the new cursor row are
    // redrawn, the old one while cursor_ still points to it.
    void moveTo(int cursor, int top) {
        if (top != top_) {
            top_ = top;
            cursor_ = cursor;
            drawPage();
            return;
        }
        drawRow(cursor_, false);
        cursor_ = cursor;
        drawRow(cursor_, true);
    }

    void up() {
        // Noted even at the first area, so a following Space or Delete also goes by this key.
        last_down_ = false;
        if (current() == 1) return;
        if (cursor_ == 1)
            moveTo(1, top_ - 1);
        else
            moveTo(cursor_ - 1, top_);
    }

    void down() {
        last_down_ = true;
        if (current() == count_) return;
        if (cursor_ == visible_ && visible_ == page_)
            moveTo(cursor_, top_ + 1);
        else
            moveTo(cursor_ + 1, top_);
    }

    // After Space and Delete: one row on in the direction of the last Up
    // or Down.
    void moveOn() {
        const bool was_down = last_down_;
        if (was_down)
            down();
        else
            up();
        last_down_ = was_down;
    }

    void pageUp() {
        if (current() == 1) return;
        // From the top row the page moves by one row less than its height: with 18 rows, top_ 32
        // becomes 15, and area 33 goes from the first row to the last.
        if (cursor_ == 1)
            moveTo(1, std::max(0, top_ - (page_ - 1)));
        else
            moveTo(1, top_);
    }

    void pageDown() {
        if (current() == count_) return;
        if (count_ < page_)
            moveTo(count_, top_);
        else if (cursor_ != visible_)
            moveTo(visible_, top_);
        else
            moveTo(visible_, std::min(top_ + page_ - 1, count_ - visible_));
    }

    // Without a record Delete does nothing and the cursor stays. After a removal index() runs
    // again, since the positions of the remaining records may have changed; if the removal fails,
    // the mark stays but the cursor still moves on.
    void removeRecord() {
        AreaMark& m = marks_[current() - 1];
        if (m.record == 0) return;
        if (frame::removePreferenceRecord(m.record)) {
            m.record = 0;
            index();
        }
        drawRow(cursor_, true);
        moveOn();
    }

    msgbase::HostAreas& areas_;
    bool hippo_;
    int count_;
    // Area a has its entry at index a - 1.
    std::vector<AreaMark> marks_;
    std::unordered_map<std::string, int> by_name_;
    // Rows there is room for, while visible_ is how many of them the list fills.
    int page_ = 0;
    int visible_ = 0;
    int top_ = 0;     // areas scrolled off the top
    int cursor_ = 1;  // row of the page, from 1
    bool last_down_ = true;
};

}  // namespace

void areaOverridePicker() {
    const std::string identifier = frame::preferencePacket();
    const std::string inf_name = identifier + ".INF";
    // The identifier becomes part of a file name, so one that does not give a plain name ends
    // here, before a path is built.
    if (identifier.empty() || !platform::isPlainFileName(inf_name)) return;
    msgbase::HostAreas areas;
    const std::string dir = platform::normalizePath(frame::preferenceDataDirectory());
    if (!areas.openHostFile(platform::joinPath(dir, inf_name)) || areas.info.area_count == 0) return;
    if (!frame::ensurePreferenceFile()) return;

    Picker picker(areas);
    frame::AreaOverrideTargets& targets = frame::areaOverrideTargets();
    // These targets are shared with the preference editor; the names are filled in anew before
    // each edit.
    targets.active = true;
    for (;;) {
        ui::ScreenGuard guard;
        picker.index();
        const int chosen = picker.pick();
        if (chosen == 0) break;
        guard.restore();
        targets.names = picker.taggedNames();
        // The chosen area is passed on its own and need not be tagged.
        frame::preferenceOptions(frame::PREF_LEVEL_AREA, picker.recordName(chosen));
        if (!frame::ensurePreferenceFile()) break;
    }
    // Resets the shared targets on both ways out of the loop, so a later edit does not find the
    // tags of this one.
    targets = frame::AreaOverrideTargets{};
}

}  // namespace quillon::reader
