/*
 * Edits preference records in place through nested menus and three option screens. The effective
 * record is the working copy and the lower-level record supplies what "Default" would give, so
 * preferenceOptions resolves the lower one before a screen can open. Each screen then loads its
 * level, repairs codes it cannot show, changes the working copy key by key and saves it on Escape.
 * Tables of rows describe the fields by bit or byte offset, which lets one set of drawing and
 * editing functions serve them all. Since editing overwrites the effective record, preferenceMenu
 * rebuilds it at the end.
 */
#include "frame/preference_editor.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "frame/preferences.h"
#include "frame/setup_screens.h"
#include "platform/fixed_text.h"
#include "ui/colour_slots.h"
#include "ui/dialogs.h"
#include "ui/hooks.h"
#include "ui/line_editor.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::frame {

namespace {

using ui::colour;

constexpr int kEnter = 13;
constexpr int kEscape = 27;

// --- the two menus -----------------------------------------------------------

struct MenuShape {
    int x1, y1, x2, y2;
    const char* title;
    int item_col;
    int bar_from, bar_to;
};

// A vertical menu of three entries on the rows under the window's top;
// Up and Down wrap round, Enter calls choose with the entry (from 0),
// Escape leaves.
void runMenu(const MenuShape& m, const char* const (&items)[3], const std::function<void(int)>& choose) {
    ui::ScreenGuard guard;
    ui::drawWindow(m.x1, m.y1, m.x2, m.y2, colour(kSlotMainWindow), colour(kSlotMainTitle), m.title);
    for (int i = 0; i < 3; ++i) ui::putString(m.item_col, m.y1 + 1 + i, items[i], colour(kSlotMainText));
    int selected = 0;
    // Switching the bar off recolours the row as window background, so the item is written again
    // to get its text colour back.
    auto bar = [&](bool on) {
        const int row = m.y1 + 1 + selected;
        ui::setAttrRect(m.bar_from, row, m.bar_to, row, colour(on ? kSlotMainBar : kSlotMainWindow));
        if (!on) ui::putString(m.item_col, row, items[selected], colour(kSlotMainText));
    };
    bar(true);
    for (;;) {
        const ui::KeyPress k = ui::readKeyPress();
        if (!k.extended()) {
            if (k.ch == kEscape) return;
            // The menu stays open after choose returns, with the same entry selected; only Escape
            // leaves the loop.
            if (k.ch == kEnter) choose(selected);
        } else if (k.scan == ui::scan::kUp || k.scan == ui::scan::kDown) {
            bar(false);
            // Adding 2 modulo 3 is one step up without going negative: from entry 0 it gives 2,
            // from 2 it gives 1.
            selected = (selected + (k.scan == ui::scan::kDown ? 1 : 2)) % 3;
            bar(true);
        } else if (k.scan == ui::scan::kAltJ) {
            ui::runShell();
        }
    }
}

// --- values ------------------------------------------------------------------

constexpr int kValueCol = 45;
// The inherit star sits just left of the value, outside the range drawValue clears, so it has to
// be written on every draw.
constexpr int kMarkCol = 44;
constexpr int kValueEndCol = 65;
constexpr int kNumberEndCol = 50;
constexpr int kTextWidth = 20;
// The largest count that survives the cast to uint16_t when editItem stores it.
constexpr unsigned kMaxSplitLines = 65535;

std::string padded(std::string text, size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

// YesNoByte: a yes/no kept in a byte of its own rather than as a flag pair,
// with the codes of utf8_answers (0 inherit, 1 yes, 2 no).
enum class Kind { YesNo, YesNoByte, Choice, Text, Number };

// One row of a read or entry mode screen.
struct Item {
    const char* label;
    Kind kind;
    // yes/no: the value bit in entry_flags (entry) or read_flags.
    bool entry = false;
    // The inherit bit is not stored here: it is the next higher bit, value_bit << 1, in the same
    // flags word.
    unsigned value_bit = 0;
    // choice: the field, its inherit code, its names and padded width.
    size_t offset = 0;
    // Doubles as the limit for names: codes below it index that array, which therefore needs at
    // least inherit_code entries.
    uint8_t inherit_code = 0;
    const char* const* names = nullptr;
    size_t width = 0;
    // text: the field (at offset), its size, how many characters it takes
    // and its bit in text_inherit.
    size_t size = 0;
    // The limit while typing, separate from size, which is the room in the record.
    int max_length = 0;
    uint16_t text_bit = 0;
};

Item yesNo(const char* label, bool entry, unsigned value_bit) {
    Item i{label, Kind::YesNo};
    i.entry = entry;
    i.value_bit = value_bit;
    return i;
}

Item yesNoByte(const char* label, size_t offset) {
    Item i{label, Kind::YesNoByte};
    i.offset = offset;
    return i;
}

Item choice(const char* label, size_t offset, uint8_t inherit_code, const char* const* names, size_t width) {
    Item i{label, Kind::Choice};
    i.offset = offset;
    i.inherit_code = inherit_code;
    i.names = names;
    i.width = width;
    return i;
}

Item text(const char* label, size_t offset, size_t size, int max_length, uint16_t bit) {
    Item i{label, Kind::Text};
    i.offset = offset;
    i.size = size;
    i.max_length = max_length;
    i.text_bit = bit;
    return i;
}

// Needs no offset, because the number code names split_lines directly; only the inherit bit is
// looked up through the item.
Item number(const char* label) {
    Item i{label, Kind::Number};
    i.text_bit = TI_SPLIT_LINES;
    return i;
}

// Widens either flags field to unsigned, so callers can shift and mask without caring that one is
// a byte and the other 16 bits.
unsigned flagsOf(const PreferenceRecord& r, bool entry) { return entry ? r.entry_flags : r.read_flags; }

void setFlags(PreferenceRecord& r, bool entry, unsigned flags) {
    if (entry)
        r.entry_flags = static_cast<uint8_t>(flags);
    else
        r.read_flags = static_cast<uint16_t>(flags);
}

// The offset must come from offsetof on PreferenceRecord and point at a one-byte field; nothing
// here checks it. The reference lets callers change the record directly.
uint8_t& choiceOf(PreferenceRecord& r, const Item& item) { return *(reinterpret_cast<uint8_t*>(&r) + item.offset); }
uint8_t choiceOf(const PreferenceRecord& r, const Item& item) {
    return *(reinterpret_cast<const uint8_t*>(&r) + item.offset);
}
char* textOf(PreferenceRecord& r, size_t offset) { return reinterpret_cast<char*>(&r) + offset; }
const char* textOf(const PreferenceRecord& r, size_t offset) { return reinterpret_cast<const char*>(&r) + offset; }
std::string textOf(const PreferenceRecord& r, size_t offset, size_t size) { return fieldText(textOf(r, offset), size); }

// The lower level's text of a field copied over the level's own.
void copyLowerText(size_t offset, size_t size) {
    std::memcpy(textOf(effectivePreferences(), offset), textOf(lowerLevelPreferences(), offset), size);
}

bool textInherited(const PreferenceRecord& r, uint16_t bit) { return (r.text_inherit & bit) != 0; }

void setTextInherited(PreferenceRecord& r, uint16_t bit, bool on) {
    r.text_inherit = static_cast<uint16_t>(on ? r.text_inherit | bit : r.text_inherit & ~bit);
}

std::string choiceName(const Item& item, uint8_t value) {
    if (value < item.inherit_code) return item.names[value];
    return std::to_string(value);  // out of range in a lower level's file
}

// What a row shows now; a text or number inherited shows the lower level's.
std::string valueText(const Item& item) {
    const PreferenceRecord& own = effectivePreferences();
    const PreferenceRecord& low = lowerLevelPreferences();
    switch (item.kind) {
    case Kind::YesNo: {
        const unsigned flags = flagsOf(own, item.entry);
        // The inherit bit is tested first, so it wins over a value bit that happens to be set as
        // well. The four texts are padded to 13 characters each.
        if (flags & (item.value_bit << 1))
            return (flagsOf(low, item.entry) & item.value_bit) ? "Default (Yes)" : "Default (No) ";
        return (flags & item.value_bit) ? "Yes          " : "No           ";
    }
    case Kind::YesNoByte: {
        const uint8_t v = choiceOf(own, item);
        // A lower value other than No is shown as Yes.
        if (v == UTF8_ANSWERS_INHERIT) return choiceOf(low, item) != UTF8_ANSWERS_NO ? "Default (Yes)" : "Default (No) ";
        return v == UTF8_ANSWERS_YES ? "Yes          " : "No           ";
    }
    case Kind::Choice: {
        const uint8_t v = choiceOf(own, item);
        // With read_sort inherited and 1 in the lower record, the row reads "Default (Subject)".
        if (v == item.inherit_code) return "Default (" + choiceName(item, choiceOf(low, item)) + ")";
        return padded(choiceName(item, v), item.width);
    }
    case Kind::Text: {
        // Reads straight from the lower record when inherited, so the level's own copy may hold
        // old text without it being shown.
        const PreferenceRecord& from = textInherited(own, item.text_bit) ? low : own;
        return textOf(from, item.offset, item.size).substr(0, kTextWidth);
    }
    case Kind::Number: {
        const PreferenceRecord& from = textInherited(own, item.text_bit) ? low : own;
        return std::to_string(from.split_lines);
    }
    }
    return "";
}

bool hasMark(const Item& item) { return item.kind == Kind::Text || item.kind == Kind::Number; }

void drawValue(const Item& item, int row) {
    // Cleared first, because a new value can be shorter than the one it replaces.
    ui::fillRect(kValueCol, row, kValueEndCol, row, colour(kSlotMainWindow));
    if (hasMark(item)) {
        const bool inherited = textInherited(effectivePreferences(), item.text_bit);
        ui::putChar(kMarkCol, row, inherited ? '*' : ' ', colour(inherited ? kSlotFieldScrollMark : kSlotMainWindow));
    }
    ui::putString(kValueCol, row, valueText(item), colour(kSlotMainHotKey));
}

// Steps No, Yes, Default, No. With value_bit 1 the pair runs 0, 1, 2, 0. If both bits are set, the
// middle branch drops the value bit and keeps the inherit bit, so the pair comes back to a regular
// state.
void cycleYesNo(const Item& item) {
    PreferenceRecord& r = effectivePreferences();
    const unsigned value = item.value_bit;
    const unsigned inherit = value << 1;
    unsigned flags = flagsOf(r, item.entry);
    if ((flags & (value | inherit)) == 0)
        flags |= value;
    else if (flags & value)
        flags = (flags & ~value) | inherit;
    else
        flags &= ~inherit;
    setFlags(r, item.entry, flags);
}

// No -> Yes -> Default -> No, as for a flag pair.
void cycleYesNoByte(const Item& item) {
    uint8_t& v = choiceOf(effectivePreferences(), item);
    v = v == UTF8_ANSWERS_NO ? UTF8_ANSWERS_YES : v == UTF8_ANSWERS_YES ? UTF8_ANSWERS_INHERIT : UTF8_ANSWERS_NO;
}

void stepChoice(const Item& item) {
    uint8_t& v = choiceOf(effectivePreferences(), item);
    // The inherit code follows the last named value, so it is reached like any other step. With
    // inherit code 4 the values run 0, 1, 2, 3, 4, 0; a code above it also goes to 0.
    v = v >= item.inherit_code ? 0 : static_cast<uint8_t>(v + 1);
}

int editValue(int row, std::string& value, int max_length, int width, unsigned extra_flags) {
    // The resume position is shared editor state; it is zeroed so that one left from another field
    // does not carry over into this one.
    ui::editState().edit_resume_column = 0;
    ui::editState().edit_resume_offset = 0;
    return ui::editField(kValueCol, row, max_length, width, value, ui::EF_HOTKEYS | ui::EF_NAV_EXIT | extra_flags,
                         colour(kSlotMainText), colour(kSlotMainHotKey), colour(kSlotFieldScrollMark));
}

void outOfRange() {
    ui::MessageBox box;
    box.lines = {"Number out of range!", "Allowed: 0 to " + std::to_string(kMaxSplitLines)};
    box.stress_line = 0;
    ui::informBox(box);
}

// Enter on a text or number row. F10 makes the field inherited; any other
// ending makes the typed text the level's own value. A line count above
// what the record holds is refused and the field left as it was.
void editItem(const Item& item, int row) {
    PreferenceRecord& r = effectivePreferences();
    const PreferenceRecord& low = lowerLevelPreferences();
    const bool inherited = textInherited(r, item.text_bit);
    if (item.kind == Kind::Number) {
        // The edit starts from the number the row shows, which is the lower level's while the
        // field is inherited.
        std::string typed = std::to_string(inherited ? low.split_lines : r.split_lines);
        const int code = editValue(row, typed, 5, 5, ui::EF_DIGITS);
        // Wipes the edit field at once, so the digits are gone before a message box or the redraw
        // by runOptionScreen.
        ui::fillRect(kValueCol, row, kNumberEndCol, row, colour(kSlotMainWindow));
        if (code == ui::EDIT_F10) {
            // The number is copied along with setting the bit, so the record does not keep a stale
            // count beside an inherit mark.
            r.split_lines = low.split_lines;
            setTextInherited(r, item.text_bit, true);
            return;
        }
        // Five digits allow up to 99999, hence the check: 65535 is stored, 70000 is refused. An
        // emptied field converts to 0, which is in range.
        const unsigned long lines = std::strtoul(typed.c_str(), nullptr, 10);
        if (lines > kMaxSplitLines) {
            outOfRange();
            return;
        }
        r.split_lines = static_cast<uint16_t>(lines);
        setTextInherited(r, item.text_bit, false);
        return;
    }
    // Brings the lower text into the own field first, so typing starts from what the row showed.
    if (inherited) copyLowerText(item.offset, item.size);
    std::string typed = textOf(r, item.offset, item.size);
    const int code = editValue(row, typed, item.max_length, kTextWidth, 0);
    if (code == ui::EDIT_F10) {
        // Undoes whatever was typed by taking the lower text again, then marks the field
        // inherited.
        copyLowerText(item.offset, item.size);
        setTextInherited(r, item.text_bit, true);
        return;
    }
    setFieldText(textOf(r, item.offset), item.size, typed);
    setTextInherited(r, item.text_bit, false);
}

// The screen of rows `items` at (12,14)-(66,bottom): a bar over the
// labels, Enter changing the row's value, Escape saving the level.
// on_f10 handles F10 on a row (the read mode's table list), or is empty.
void runOptionScreen(int level, std::string_view name, int bottom, const char* title, const Item* items, int count,
                     const std::function<void(const Item&, int row)>& on_f10) {
    ui::ScreenGuard guard;
    ui::drawWindow(12, 14, 66, bottom, colour(kSlotMainWindow), colour(kSlotMainTitle), title);
    constexpr int first_row = 15;
    for (int i = 0; i < count; ++i) {
        ui::putString(14, first_row + i, items[i].label, colour(kSlotMainText));
        drawValue(items[i], first_row + i);
    }
    int selected = 0;
    auto bar = [&](bool on) {
        const int row = first_row + selected;
        // The bar covers the label columns only, so values from column 45 on keep their own
        // colour.
        ui::setAttrRect(13, row, 41, row, colour(on ? kSlotMainBar : kSlotMainWindow));
        if (!on) ui::putString(14, row, items[selected].label, colour(kSlotMainText));
    };
    bar(true);
    for (;;) {
        const ui::KeyPress k = ui::readKeyPress();
        // Bound afresh for each key, because the selection may have moved since the last one.
        const Item& item = items[selected];
        const int row = first_row + selected;
        if (!k.extended()) {
            if (k.ch == kEscape) break;
            if (k.ch != kEnter) continue;
            switch (item.kind) {
            case Kind::YesNo: cycleYesNo(item); break;
            case Kind::YesNoByte: cycleYesNoByte(item); break;
            case Kind::Choice: stepChoice(item); break;
            case Kind::Text:
            case Kind::Number: editItem(item, row); break;
            }
            // Drawn from the record rather than from the typed text, so a refused number shows its
            // old value again.
            drawValue(item, row);
        } else if (k.scan == ui::scan::kUp || k.scan == ui::scan::kDown) {
            bar(false);
            // Up adds count - 1, which is one step back modulo count: with ten rows, row 0 goes to
            // row 9.
            selected = (selected + (k.scan == ui::scan::kDown ? 1 : count - 1)) % count;
            // The old row is unlit before selected changes and the new one lit after it, as bar
            // works on the current selection.
            bar(true);
        } else if (k.scan == ui::scan::kF10 && on_f10) {
            on_f10(item, row);
            drawValue(item, row);
        } else if (k.scan == ui::scan::kAltJ) {
            ui::runShell();
        }
    }
    // Reached by Escape alone. The whole record is written, including repairs made by the calling
    // screen, even if no row was changed.
    savePreferenceLevel(level, name);
}

// Cuts a text field to `length` characters.
void cutText(char* field, size_t size, size_t length) {
    // The terminator goes at index length, which exists only when length is below size; otherwise
    // the field is left alone.
    if (length < size) field[length] = '\0';
}

// These arrays are indexed by the stored code, so their order is part of the file format. The
// built-in codes read_sort 1, reply_sort 2 and tagline_usage 2 show as "Subject", "Area" and
// "Prompt".
constexpr const char* kReadSortNames[] = {"None", "Subject", "From", "To"};
constexpr const char* kReplySortNames[] = {"None", "To", "Area", "Subject"};
// Pictures of a quote of a quote: initials twice, ">" only, initials once.
constexpr const char* kQuoteStyleNames[] = {"AB>CD>", ">>>>>>", "AB>>>>"};
constexpr const char* kTaglineUsageNames[] = {"None", "Random", "Prompt", "Manual", "External"};

// --- the file names screen ------------------------------------------------------

struct FileField {
    const char* label;
    size_t offset;
    size_t size;
    int max_length;
    uint16_t bit;
};

// Where a text field of the record lives and how large it is.
#define PREF_TEXT(field) offsetof(PreferenceRecord, field), sizeof(PreferenceRecord::field)
// PREF_TEXT fills two members at once, so offset and size must stay next to each other in
// FileField, in that order. The order of the rows here is the order on the screen and of moving
// between fields.
constexpr FileField kFileFields[] = {
    {"Signature file    :", PREF_TEXT(signature_file), 80, TI_SIGNATURE_FILE},
    {"Save msgs to file :", PREF_TEXT(message_save_file), 80, TI_MESSAGE_SAVE_FILE},
    {"Reply save file   :", PREF_TEXT(reply_save_file), 80, TI_REPLY_SAVE_FILE},
    {"Tagline file      :", PREF_TEXT(tagline_file), 80, TI_TAGLINE_FILE},
    {"Tagl. adopt file  :", PREF_TEXT(tagline_adopt_file), 80, TI_TAGLINE_ADOPT_FILE},
    {"Your alias name   :", PREF_TEXT(alias_name), 35, TI_ALIAS_NAME},
    {"Editor cmd line   :", PREF_TEXT(editor_command), 80, TI_EDITOR_COMMAND},
};

// The 35 characters shown occupy columns 34 to 68; drawFileField clears one column more.
constexpr int kFileValueCol = 34;
constexpr int kFileMarkCol = 33;
constexpr int kFileValueWidth = 35;

void copyLowerText(const FileField& f) { copyLowerText(f.offset, f.size); }

// Shows the level's own field even when it is inherited, unlike valueText. Callers therefore copy
// the lower text into the record before drawing an inherited row.
void drawFileField(const FileField& f, int row) {
    const PreferenceRecord& r = effectivePreferences();
    const bool inherited = textInherited(r, f.bit);
    ui::fillRect(kFileValueCol, row, 69, row, colour(kSlotMainWindow));
    ui::putChar(kFileMarkCol, row, inherited ? '*' : ' ', colour(inherited ? kSlotFieldScrollMark : kSlotMainWindow));
    ui::putString(kFileValueCol, row, textOf(r, f.offset, f.size).substr(0, kFileValueWidth), colour(kSlotMainHotKey));
}

}  // namespace

void preferenceMenu() {
    // Kept because choosing a packet below changes the shared identifier; it is handed back at the
    // end.
    const std::string packet_before = preferencePacket();
    // Starts with no tagged areas, so targets left from an earlier visit cannot redirect a save.
    areaOverrideTargets() = AreaOverrideTargets{};
    static constexpr const char* kItems[3] = {"Default preferences", "Packet preference override",
                                              "Msg area preference override"};
    runMenu({8, 10, 39, 14, "Global", 10, 9, 38}, kItems, [](int i) {
        if (i == 0) {
            preferenceOptions(PREF_LEVEL_DEFAULT);
            return;
        }
        const std::optional<std::string> chosen =
            ui::askHook(setupHooks().preference_packet, std::optional<std::string>{});
        // Without a chosen packet nothing is changed and the menu simply goes on.
        if (!chosen) return;
        // Must come before the level is opened, as the preference file's name is made from this
        // identifier.
        setPreferencePacket(*chosen);
        if (i == 1)
            preferenceOptions(PREF_LEVEL_PACKET);
        else
            ui::callHook(setupHooks().area_override_picker);
    });
    // The screens have left a single, unresolved level in the effective record; this resolves the
    // levels again and restores the packet identifier.
    rebuildPreferences(packet_before);
}

// Resolves everything below the level into low. The default level rests on the built-in values, a
// packet on the default file, an area on the packet and then the default file, with the built-in
// values last. If the packet inherits a flag and the default file says Yes, an area row shows
// "Default (Yes)".
void preferenceOptions(int level, std::string_view name) {
    PreferenceRecord& low = lowerLevelPreferences();
    PreferenceRecord& work = effectivePreferences();
    if (level == PREF_LEVEL_DEFAULT) {
        setBuiltinPreferences(low);
    } else {
        readPreferenceLevel(level == PREF_LEVEL_AREA ? PREF_LEVEL_PACKET : PREF_LEVEL_DEFAULT);
        // readPreferenceLevel loads into the effective record only, so work serves as a scratch
        // buffer and the result is copied out before the next read.
        low = work;
        if (level == PREF_LEVEL_AREA) {
            readPreferenceLevel(PREF_LEVEL_DEFAULT);
            inheritFrom(low, work);
        }
        // Work now holds the built-in values, not the level to be edited; each screen loads that
        // itself when it opens.
        setBuiltinPreferences(work);
        inheritFrom(low, work);
    }
    static constexpr const char* kItems[3] = {"Message read mode options", "Message entry mode options",
                                              "File names & other options"};
    // A copy of its own, since a string_view does not keep the caller's text alive while the menu
    // runs.
    const std::string kept_name(name);
    runMenu({10, 12, 41, 16, "Options", 12, 11, 40}, kItems, [level, &kept_name](int i) {
        if (i == 0) readModeScreen(level, kept_name);
        if (i == 1) entryModeScreen(level, kept_name);
        if (i == 2) fileNameScreen(level, kept_name);
    });
}

void readModeScreen(int level, std::string_view name) {
    readPreferenceLevel(level, name);
    PreferenceRecord& r = effectivePreferences();
    // A code above the inherit code has no name to show, so it is replaced before the rows are
    // drawn: by 1 here, by the inherit code for the UTF-8 answers.
    if (r.read_sort > READ_SORT_INHERIT) r.read_sort = 1;
    if (r.utf8_answers > UTF8_ANSWERS_NO) r.utf8_answers = UTF8_ANSWERS_INHERIT;
    // Brings a longer text from the file down to the 20 characters the row's editor accepts.
    cutText(r.inbound_table, sizeof r.inbound_table, 20);
    const Item items[] = {
        yesNo("Automatically to title scan  :", false, RF_TITLE_SCAN),
        yesNo("Personal mail scan           :", false, RF_PERSONAL_SCAN),
        yesNo("Beep on personal messages    :", false, RF_BEEP_PERSONAL),
        choice("Read msgs sorted on          :", offsetof(PreferenceRecord, read_sort), READ_SORT_INHERIT,
               kReadSortNames, 17),
        yesNo("Automatic area advantage     :", false, RF_AREA_ADVANCE),
        yesNo("Only display areas with msgs :", false, RF_ONLY_AREAS_WITH_MSGS),
        yesNo("Treat '\x8D' as normal char     :", false, RF_SOFT_CR_NORMAL),
        yesNo("Strip RE: from subjects      :", false, RF_STRIP_RE),
        text("Inbound translation table    :", PREF_TEXT(inbound_table), 20, TI_INBOUND_TABLE),
        yesNoByte("Answer UTF-8 msgs in UTF-8   :", offsetof(PreferenceRecord, utf8_answers)),
    };
    constexpr int count = sizeof items / sizeof items[0];
    // Position of the inbound table row in items, counted from 0; it has to follow when rows are
    // added or moved above it.
    constexpr int table_item = 8;
    // F10 on the table row picks the table from the list of tables.
    auto pick_table = [&items](const Item& item, int) {
        // Comparing addresses works because runOptionScreen passes references into this same
        // array, not copies.
        if (&item != &items[table_item]) return;
        std::string picked;
        // A false answer leaves both the field and its inherit bit as they were.
        if (!ui::askHook(setupHooks().table_name, false, picked)) return;
        PreferenceRecord& rec = effectivePreferences();
        setFieldText(rec.inbound_table, sizeof rec.inbound_table, picked.substr(0, 20));
        // A picked table is the level's own value, even if it equals the inherited one.
        setTextInherited(rec, TI_INBOUND_TABLE, false);
    };
    // The window reaches one row lower for the UTF-8 answers row.
    runOptionScreen(level, name, 25, "Read mode options", items, count, pick_table);
}

void entryModeScreen(int level, std::string_view name) {
    readPreferenceLevel(level, name);
    PreferenceRecord& r = effectivePreferences();
    // The same repair as in the read mode screen; the substitute 2 is also the built-in value of
    // these three fields.
    if (r.quote_style > QUOTE_STYLE_INHERIT) r.quote_style = 2;
    if (r.reply_sort > REPLY_SORT_INHERIT) r.reply_sort = 2;
    if (r.tagline_usage > TAGLINE_USAGE_INHERIT) r.tagline_usage = 2;
    cutText(r.quote_header, sizeof r.quote_header, 70);
    cutText(r.outbound_table, sizeof r.outbound_table, 20);
    const Item items[] = {
        yesNo("Insert quote header          :", true, EN_QUOTE_HEADER),
        yesNo(" - Only when orig not to you :", true, EN_HEADER_ONLY_NOT_TO_YOU),
        yesNo("Automatically save new msgs  :", true, EN_AUTO_SAVE),
        choice("Quote style                  :", offsetof(PreferenceRecord, quote_style), QUOTE_STYLE_INHERIT,
               kQuoteStyleNames, 19),
        choice("Read replies sorted on       :", offsetof(PreferenceRecord, reply_sort), REPLY_SORT_INHERIT,
               kReplySortNames, 17),
        choice("Tagline usage                :", offsetof(PreferenceRecord, tagline_usage), TAGLINE_USAGE_INHERIT,
               kTaglineUsageNames, 21),
        text("Quote header                 :", PREF_TEXT(quote_header), 70, TI_QUOTE_HEADER),
        number("Auto split msg to # lines    :"),
        yesNo("Quoting: Remove spaces       :", true, EN_REMOVE_SPACES),
        text("Outbound translation table   :", PREF_TEXT(outbound_table), 20, TI_OUTBOUND_TABLE),
    };
    // With no handler F10 on a selected row does nothing. Inside a text or number edit it still
    // works, because editItem deals with it there.
    runOptionScreen(level, name, 25, "Entry mode options", items, sizeof items / sizeof items[0], nullptr);
}

// Has no bar: the cursor is in an edit field from the start, and the code that ends one edit
// decides which field comes next.
void fileNameScreen(int level, std::string_view name) {
    readPreferenceLevel(level, name);
    ui::ScreenGuard guard;
    ui::drawWindow(12, 14, 70, 22, colour(kSlotMainWindow), colour(kSlotMainTitle), "File names & other options");
    constexpr int count = sizeof kFileFields / sizeof kFileFields[0];
    constexpr int first_row = 15;
    for (int i = 0; i < count; ++i) {
        const FileField& f = kFileFields[i];
        // Puts the lower text into the record, because drawFileField looks nowhere else.
        if (textInherited(effectivePreferences(), f.bit)) copyLowerText(f);
        ui::putString(14, first_row + i, f.label, colour(kSlotMainText));
        drawFileField(f, first_row + i);
    }
    int i = 0;
    for (;;) {
        const FileField& f = kFileFields[i];
        const int row = first_row + i;
        PreferenceRecord& r = effectivePreferences();
        if (textInherited(r, f.bit)) copyLowerText(f);
        std::string typed = textOf(r, f.offset, f.size);
        ui::editState().edit_resume_column = 0;
        ui::editState().edit_resume_offset = 0;
        const int code = ui::editField(kFileValueCol, row, f.max_length, kFileValueWidth, typed,
                                       ui::EF_HOTKEYS | ui::EF_NAV_EXIT, colour(kSlotMainText),
                                       colour(kSlotMainHotKey), colour(kSlotFieldScrollMark));
        // Stored before the ending is examined, so text typed before Escape is in the record too.
        setFieldText(textOf(r, f.offset), f.size, typed);
        switch (code) {
        case ui::EDIT_DONE:
            setTextInherited(r, f.bit, false);
            // With seven fields, going on from index 6 leads to 0; going back from 0 gives (0 + 7
            // - 1) % 7 = 6.
            i = (i + 1) % count;
            break;
        case ui::EDIT_NEXT: i = (i + 1) % count; break;
        case ui::EDIT_PREV: i = (i + count - 1) % count; break;
        case ui::EDIT_F10:
            setTextInherited(r, f.bit, true);
            // Replaces the typed text, which was stored just above, with the lower level's.
            copyLowerText(f);
            i = (i + 1) % count;
            break;
        case ui::EDIT_F5: break;
        default: break;
        }
        drawFileField(f, row);
        if (code == ui::EDIT_ESCAPE) break;
    }
    savePreferenceLevel(level, name);
}

#undef PREF_TEXT

}  // namespace quillon::frame
