/*
 * Lets the user pick, add, delete and edit the character translation tables kept as fixed-size
 * records in one file. selectTable holds that file open for its whole run and works on a ListView,
 * the copy of the records in memory; insert and delete change the file first and then load the
 * copy again, while an edit changes the copy and writes that one record back. Record number and
 * position in the list are therefore the same index, and clampView has to run after a change to
 * the records or the current entry, before drawList. editTable and askDeleteTable draw over the
 * list and rely on their screen guards to bring it back.
 */
#include "compose/table_editor.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/data_files.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"
#include "ui/line_editor.h"
#include "ui/screen.h"

namespace quillon::compose {

namespace {

using platform::DosFile;
using platform::OpenMode;

constexpr uint8_t kBoxBody = 0x19;
constexpr uint8_t kBoxTitle = 0x1F;
constexpr uint8_t kHelp = 0x17;
constexpr uint8_t kEntry = 0x1F;
constexpr uint8_t kBar = 0x70;
constexpr uint8_t kGridCode = 0x1F;
constexpr uint8_t kGridTranslation = 0x17;
constexpr uint8_t kGridCursor = 0x40;
constexpr uint8_t kQuestionBody = 0x4C;
constexpr uint8_t kQuestionTitle = 0x4F;
constexpr uint8_t kQuestionItem = 0x40;

// Compared with k.scan only for extended keys; plain characters arrive in k.ch and are handled
// separately.
constexpr uint8_t kScanAltT = 0x14;
constexpr uint8_t kScanAltN = 0x31;

// The rows 7 to 21 lie just inside the frame that drawListScreen draws from row 6 to row 22, so
// these two values and that window have to change together.
constexpr int kListFirstRow = 7;
constexpr int kListRows = 15;

// Read anew at each use, so the windows are centred for the current screen width; at 80 columns it
// is 40 and the grid window runs from column 1 to column 80.
int half() { return ui::screen().screen_width() / 2; }

// --- the file -------------------------------------------------------------

// Opens the start directory's table file for update. When it is missing it
// is made, as a copy of the installed tables when there are any, so that
// the list shows the tables the program reads.
bool openTablesForUpdate(DosFile& file) {
    const std::string path = tablesFileForEditing();
    if (path.empty()) return false;
    // The user's own settings file may be a link to one kept elsewhere.
    if (file.open(path, OpenMode::ReadWrite, platform::Links::Follow)) return true;
    // A file that exists but could not be opened for writing is left alone here; copying over it
    // would destroy the user's tables.
    if (!platform::fileExists(path)) {
        const std::string shipped = tablesFileForReading();
        // Both paths are normalized before they are compared, so that two spellings of one file do
        // not lead to a file being copied onto itself.
        if (!shipped.empty() && platform::normalizePath(shipped) != platform::normalizePath(path)) {
            platform::copyFile(shipped, path);
        }
    }
    // Covers both cases: it opens the copy just made, or creates an empty file when there was
    // nothing to copy. The list then starts with no records.
    return file.open(path, OpenMode::ReadWriteCreate, platform::Links::Follow);
}

// The division drops an incomplete record at the end of the file, so the result is also the index
// at which the next record is to be written.
int64_t wholeRecords(const DosFile& file) {
    const int64_t size = file.size();
    return size > 0 ? size / static_cast<int64_t>(TABLE_RECORD_SIZE) : 0;
}

// Reads at most MAX_TABLES records straight into the structures, so their layout in memory must
// match the file. A failed seek or a short read gives an empty list instead of half-filled
// records.
std::vector<TranslationTableRecord> loadRecords(DosFile& file) {
    int64_t count = wholeRecords(file);
    if (count > static_cast<int64_t>(MAX_TABLES)) count = MAX_TABLES;
    std::vector<TranslationTableRecord> records(static_cast<size_t>(count));
    const size_t bytes = records.size() * TABLE_RECORD_SIZE;
    if (bytes > 0 && (!file.seek(0) || file.read(records.data(), bytes) != bytes)) records.clear();
    return records;
}

// Writing at the index equal to wholeRecords() appends; a smaller index replaces that record in
// place.
void writeRecord(DosFile& file, size_t index, const TranslationTableRecord& r) {
    if (file.seek(static_cast<int64_t>(index * TABLE_RECORD_SIZE))) file.write(&r, sizeof r);
}

// Removes record `index`: the ones after it move up, the file gets one
// record shorter.
void removeRecord(DosFile& file, size_t index) {
    auto all = file.readAll();
    if (!all) return;
    const size_t start = index * TABLE_RECORD_SIZE;
    // An index past the last whole record changes nothing; without this test the erase would run
    // beyond the data.
    if (start + TABLE_RECORD_SIZE > all->size()) return;
    all->erase(start, TABLE_RECORD_SIZE);
    // Only the part from the removed record on is rewritten. The truncation has to follow, or the
    // old last record would remain a second time: of records A, B, C with B removed, the write
    // gives A, C, C and the truncation A, C.
    if (file.seek(static_cast<int64_t>(start))) {
        file.write(all->data() + start, all->size() - start);
        file.truncate(static_cast<int64_t>(all->size()));
    }
}

// --- the list --------------------------------------------------------------

struct ListView {
    std::vector<TranslationTableRecord> records;
    size_t top = 0;  // first record shown
    size_t cur = 0;  // current record
};

// The row is blanked before the index is tested, so rows below the last record are cleared as
// well, for example after a deletion.
void drawListRow(const ListView& v, int row, size_t index) {
    const int h = half();
    ui::fillRect(h - 22, row, h + 21, row, kBoxBody);
    if (index >= v.records.size()) return;
    const TranslationTableRecord& r = v.records[index];
    char number[24];
    std::snprintf(number, sizeof number, "%3i", static_cast<int>(index + 1));
    ui::putString(h - 21, row, number, kEntry);
    ui::putString(h - 17, row, r.type == TABLE_INBOUND ? "In " : "Out", kEntry);
    ui::putString(h - 13, row, fieldText(r.name), kEntry);
    // Comes after the texts, because each of them sets its own colour and would break up the bar.
    if (index == v.cur) ui::setAttrRect(h - 22, row, h + 21, row, kBar);
}

void drawList(const ListView& v) {
    for (int i = 0; i < kListRows; ++i) drawListRow(v, kListFirstRow + i, v.top + static_cast<size_t>(i));
}

void drawListScreen() {
    const int h = half();
    ui::drawWindow(h - 35, 2, h + 36, 4, kBoxBody, kBoxTitle, "Translation table setup");
    ui::putCentred(3, "(INS)ert/(DEL)ete/(E)dit, (ENTER) to select or use (D)efault table", kHelp);
    ui::drawWindow(h - 23, 6, h + 22, 22, kBoxBody, kBoxTitle);
}

// Keeps the current record on the page.
void clampView(ListView& v) {
    if (v.records.empty()) {
        v.cur = v.top = 0;
        return;
    }
    if (v.cur >= v.records.size()) v.cur = v.records.size() - 1;
    if (v.cur < v.top) v.top = v.cur;
    if (v.cur >= v.top + kListRows) v.top = v.cur - kListRows + 1;
}

// --- the table editor --------------------------------------------------------

struct GridCursor {
    int code = 0;
    bool on_code = false;  // choosing a new translation: on the first character
};

// The grid has 16 columns of 16 codes, counted downwards, each cell five columns wide. On an
// 80-column screen code 65 is in column 4 and row 1 of the grid, which puts it at screen column 2
// + 20 = 22, row 8; its translation stands at column 23.
void cellPosition(int code, int& col, int& row) {
    col = half() - 38 + 5 * (code / 16);
    row = 7 + code % 16;
}

void drawCell(const TranslationTableRecord& r, int code) {
    int col, row;
    cellPosition(code, col, row);
    ui::putChar(col, row, static_cast<uint8_t>(code), kGridCode);
    ui::putChar(col + 1, row, r.table[code], kGridTranslation);
}

// Marks the code while a new translation is being chosen, otherwise the translation beside it.
// Only the colour changes, so drawCell on the same code removes the cursor again.
void showCursor(const GridCursor& c) {
    int col, row;
    cellPosition(c.code, col, row);
    ui::setAttr(c.on_code ? col : col + 1, row, kGridCursor);
}

void drawEditorTitle(const TranslationTableRecord& r) {
    const int h = half();
    const std::string title = fieldText(r.name) + (r.type == TABLE_INBOUND ? " (In)" : " (Out)");
    ui::drawWindow(h - 35, 2, h + 36, 4, kBoxBody, kBoxTitle, title);
    ui::putCentred(3, "ALT-N = Table name, ALT-T = Table type (in/out), ENTER = edit", kHelp);
}

void drawGrid(const TranslationTableRecord& r) {
    const int h = half();
    ui::drawWindow(h - 39, 6, h + 40, 23, kBoxBody, kBoxTitle);
    for (int code = 0; code < 256; ++code) drawCell(r, code);
}

// Uses the title window's text row for the input, so the caller has to draw the title again
// afterwards. Escape keeps the old name.
void editName(TranslationTableRecord& r) {
    const int h = half();
    ui::fillRect(h - 34, 3, h + 35, 3, kBoxBody);
    ui::putString(h - 33, 3, "Charset:", kHelp);
    std::string name = fieldText(r.name);
    ui::editState().edit_resume_column = 0;
    const int how = ui::editField(h - 24, 3, 20, 20, name, ui::EF_UPPER, kEntry, kHelp, kHelp);
    if (how != ui::EDIT_ESCAPE) setFieldText(r.name, name);
}

}  // namespace

bool askDeleteTable() {
    const int h = half();
    ui::ScreenGuard guard;
    ui::drawWindow(h - 20, 9, h + 21, 14, kQuestionBody, kQuestionTitle, "Really delete translation table?");
    const char* items[2] = {"Yes, please", "No, don't!"};
    // Enter straight away therefore deletes nothing.
    int selected = 1;  // "No" first
    auto draw = [&] {
        for (int i = 0; i < 2; ++i) {
            const int row = 11 + i;
            ui::fillRect(h - 19, row, h + 20, row, kQuestionItem);
            ui::putCentred(row, items[i], kQuestionItem);
            if (i == selected) ui::setAttrRect(h - 19, row, h + 20, row, kBar);
        }
    };
    draw();
    for (;;) {
        const ui::KeyPress k = ui::readKeyPress();
        if (k.extended()) {
            if (k.scan == ui::scan::kUp || k.scan == ui::scan::kDown) {
                // With two items, Up and Down do the same: 1 - 0 is 1 and 1 - 1 is 0.
                selected = 1 - selected;
                draw();
            } else if (k.scan == ui::scan::kAltJ) {
                ui::runShell();
            }
            continue;
        }
        const int ch = k.ch >= 'a' && k.ch <= 'z' ? k.ch - 32 : k.ch;
        if (ch == 'Y') return true;
        if (ch == 'N' || ch == 27) return false;
        if (ch == '\r') return selected == 0;
    }
}

// Changes go into the record at once, and Escape only ends the editor without undoing them. The
// one thing Escape drops is a translation still being chosen, since the table is written at the
// second Enter.
void editTable(TranslationTableRecord& r) {
    ui::ScreenGuard guard;
    drawEditorTitle(r);
    drawGrid(r);
    GridCursor c;
    // The code whose translation is being chosen, or -1 when none is; c.on_code is true exactly
    // while this is not negative.
    int remembered = -1;
    showCursor(c);

    auto moveTo = [&](int code) {
        // The old cell has to be redrawn before c.code changes, or its cursor colour would stay
        // behind.
        drawCell(r, c.code);
        c.code = code & 0xFF;
        showCursor(c);
    };

    for (;;) {
        const ui::KeyPress k = ui::readKeyPress();
        if (k.extended()) {
            const int col = c.code / 16, row = c.code % 16;
            switch (k.scan) {
            // Adding 15 modulo 16 is one step back without going negative: from column 0 it leads
            // to column 15. Each arrow wraps within its own row or column, so the code stays
            // between 0 and 255.
            case ui::scan::kLeft: moveTo(((col + 15) % 16) * 16 + row); break;
            case ui::scan::kRight: moveTo(((col + 1) % 16) * 16 + row); break;
            case ui::scan::kUp: moveTo(col * 16 + (row + 15) % 16); break;
            case ui::scan::kDown: moveTo(col * 16 + (row + 1) % 16); break;
            case kScanAltT:
                r.type = r.type == TABLE_INBOUND ? TABLE_OUTBOUND : TABLE_INBOUND;
                drawEditorTitle(r);
                break;
            case kScanAltN:
                editName(r);
                drawEditorTitle(r);
                break;
            case ui::scan::kAltJ: ui::runShell(); break;
            default: break;
            }
            continue;
        }
        if (k.ch == 27) return;
        if (k.ch == '\r') {
            // The first Enter picks the code to change, the second the character it becomes. Enter
            // on 65, a move to 66 and Enter again store table[65] = 66, and the cursor goes back
            // to 65.
            if (remembered < 0) {
                remembered = c.code;
                drawCell(r, c.code);
                c.on_code = true;
                showCursor(c);
            } else {
                r.table[remembered] = static_cast<uint8_t>(c.code);
                drawCell(r, c.code);
                c.code = remembered;
                c.on_code = false;
                remembered = -1;
                drawCell(r, c.code);
                showCursor(c);
            }
            continue;
        }
        // Typing a character jumps to its cell, in both phases; codes below 0x20 can be reached
        // only with the arrows.
        if (k.ch >= 0x20 && k.ch <= 0xFF) moveTo(k.ch);
    }
}

bool selectTable(std::string* name_out, TranslationTable* table_out) {
    DosFile file;
    if (!openTablesForUpdate(file)) return false;
    ui::ScreenGuard guard;
    drawListScreen();
    ListView v;
    v.records = loadRecords(file);
    drawList(v);

    for (;;) {
        const ui::KeyPress k = ui::readKeyPress();
        if (k.extended()) {
            switch (k.scan) {
            case ui::scan::kUp:
                if (v.cur > 0) {
                    --v.cur;
                    clampView(v);
                    drawList(v);
                }
                break;
            case ui::scan::kDown:
                if (v.cur + 1 < v.records.size()) {
                    ++v.cur;
                    clampView(v);
                    drawList(v);
                }
                break;
            case ui::scan::kInsert:
                if (wholeRecords(file) < static_cast<int64_t>(MAX_TABLES)) {
                    TranslationTableRecord added;
                    std::memset(&added, 0, sizeof added);
                    setFieldText(added.name, "UNKNOWN");
                    // A new table takes the type of the current one; an empty list has no current
                    // record to read.
                    added.type = v.records.empty() ? TABLE_INBOUND : v.records[v.cur].type;
                    // Replaces the zeros from memset, which would otherwise translate every
                    // character to 0.
                    setIdentity(added.table);
                    writeRecord(file, static_cast<size_t>(wholeRecords(file)), added);
                    v.records = loadRecords(file);
                    v.cur = v.records.empty() ? 0 : v.records.size() - 1;
                    clampView(v);
                    drawList(v);
                }
                break;
            case ui::scan::kDelete:
                if (!v.records.empty() && askDeleteTable()) {
                    removeRecord(file, v.cur);
                    v.records = loadRecords(file);
                    // cur keeps its value, so the record after the deleted one becomes current;
                    // when the last one was deleted, this steps back to the new last.
                    clampView(v);
                    drawList(v);
                }
                break;
            case ui::scan::kAltJ: ui::runShell(); break;
            default: break;
            }
            continue;
        }
        const int ch = k.ch >= 'a' && k.ch <= 'z' ? k.ch - 32 : k.ch;
        if (ch == 27) return false;
        if (ch == 'E' && !v.records.empty()) {
            editTable(v.records[v.cur]);
            // Written whichever way the user left the editor, because its changes are already in
            // the record.
            writeRecord(file, v.cur, v.records[v.cur]);
            drawList(v);
        } else if (ch == '\r' && !v.records.empty()) {
            if (name_out) *name_out = fieldText(v.records[v.cur].name);
            if (table_out) std::memcpy(table_out->data(), v.records[v.cur].table, table_out->size());
            return true;
        } else if (ch == 'D') {
            if (name_out) name_out->clear();
            if (table_out) *table_out = identityTable();
            return true;
        }
    }
}

}  // namespace quillon::compose
