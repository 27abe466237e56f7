/*
 * Loads, edits and saves three filter lists, each kept twice: as a reply file for the board and as
 * a block at a fixed offset in the reader's own board data file. The two-character id from the
 * packet's identifier goes into the file names, and an unusable id stops the work early. Loading
 * takes the reply file first, then the block, then empty entries. Saving moves the filled entries
 * to the front, writes both results under scratch names and renames them afterwards, so a failed
 * write leaves the old file in place. editList joins these steps and marks the open packet when a
 * reply must be built.
 */
#include "reader/omen_filter_lists.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "frame/config_record.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"
#include "reader/offline_config.h"
#include "ui/colour_slots.h"
#include "ui/dialogs.h"
#include "ui/language_strings.h"
#include "ui/line_editor.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::reader {

namespace {

// Entries are read and written as raw memory, so this is also the record size on disk, 73 bytes by
// the offsets below.
constexpr size_t kEntrySize = sizeof(FilterEntry);
// Lines read from a text reply file, whatever the list's entry count.
constexpr int kMostLines = 100;

// Indexed by the value of FilterList, so the rows must keep its order. The columns are the entry
// count, the longest text, the offset in the board data file, whether the reply file is binary,
// and the title.
constexpr FilterListLayout kLayouts[] = {
    {100, 72, 0, true, kLangSkipListTitle},
    {100, 72, 7300, false, kLangWordSkipListTitle},
    {50, 40, 14600, false, kLangTrashListTitle},
};
// The blocks must follow one another without a gap, because boardDataWith builds a new file by
// appending them: 100 entries of 73 bytes put the second at 7300 and the third at 14600.
static_assert(kLayouts[1].block_offset == kLayouts[0].block_offset + kLayouts[0].entries * long(kEntrySize));
static_assert(kLayouts[2].block_offset == kLayouts[1].block_offset + kLayouts[1].entries * long(kEntrySize));

// The scratch names the board data file and a reply file are written
// under; two names, so that a Data files directory that is also the
// Reply work path keeps both.
constexpr const char* kBoardScratch = "FILTDATA.$$$";
constexpr const char* kReplyScratch = "FILTREPL.$$$";

std::string entryText(const FilterEntry& e, int longest) {
    const char* end = std::find(e.text.data(), e.text.data() + longest, '\0');
    return std::string(e.text.data(), end);
}

void setEntryText(FilterEntry& e, const std::string& text, int longest) {
    // Cleared first, so that a shorter text leaves nothing of the old one behind in the bytes that
    // go to disk.
    e.text.fill('\0');
    std::memcpy(e.text.data(), text.data(), std::min<size_t>(text.size(), size_t(longest)));
}

bool usableBoardId(const std::string& id) {
    // The id becomes part of file names, so it must be two printable ASCII characters without
    // separators, wildcards, blanks or dots: "7A" passes, "-A" and "A." do not.
    if (id.size() != 2 || id[0] == '-') return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u > ' ' && u < 0x7F && !std::strchr("/\\:*?\"<>|.", c);
    });
}

// Step 2 of loading: the reply file's records or lines.
std::vector<FilterEntry> readReplyFile(const FilterListLayout& layout, const std::string& path) {
    // The result has the layout's full entry count whatever the file holds; boardDataWith relies
    // on that size when it appends blocks.
    std::vector<FilterEntry> entries(size_t(layout.entries));
    std::FILE* f = platform::openFile(path, "rb");
    if (!f) return entries;
    if (layout.binary) {
        for (FilterEntry& e : entries) {
            // A short record at the end may be half filled, so it is cleared and reading stops.
            if (std::fread(e.text.data(), 1, kEntrySize, f) != kEntrySize) {
                e = FilterEntry{};
                break;
            }
            e.text.back() = '\0';
        }
    } else {
        // One more character than an entry holds, for the carriage return
        // of a line that fills it; the rest of a longer line is dropped.
        const size_t keep = size_t(layout.longest) + 1;
        std::string line;
        int lines = 0;
        const auto store = [&] {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // Lines past the entry count are counted but not kept: of 100 lines in a Trash file
            // the first 50 are stored. An empty line keeps its place as an empty entry.
            if (lines < layout.entries) setEntryText(entries[size_t(lines)], line, layout.longest);
            ++lines;
            line.clear();
        };
        int c;
        while (lines < kMostLines && (c = std::fgetc(f)) != EOF) {
            if (c == '\n')
                store();
            else if (line.size() < keep)
                line += static_cast<char>(c);
        }
        if (lines < kMostLines && !line.empty()) store();
    }
    std::fclose(f);
    return entries;
}

// Step 3 of loading: the block, as far as the file holds it.
std::vector<FilterEntry> readBlock(const FilterListLayout& layout, const std::string& path) {
    std::vector<FilterEntry> entries(size_t(layout.entries));
    platform::DosFile file;
    if (!file.open(path, platform::OpenMode::Read) || !file.seek(layout.block_offset)) return entries;
    const size_t got = file.read(entries.data(), entries.size() * kEntrySize);
    for (size_t k = 0; k < entries.size(); ++k) {
        // Whole entries alone are used: 100 bytes read give one entry, and the 27 bytes of the
        // second are cleared.
        if (k >= got / kEntrySize)
            entries[k] = FilterEntry{};
        else
            entries[k].text.back() = '\0';
    }
    return entries;
}

std::string replyPath(const FilterListPlaces& places, const std::string& name) {
    return platform::findCaseless(places.reply_dir, name);
}

// Writes bytes to the scratch name in dir; its path, or "" when it cannot
// be written.
std::string writeScratch(const std::string& dir, const char* name, const std::string& bytes) {
    const std::string path = platform::caselessPath(dir, name);
    if (path.empty()) return "";
    platform::deleteFile(path);
    platform::DosFile file;
    bool ok = file.open(path, platform::OpenMode::Create) && file.write(bytes);
    file.close();
    if (!ok) {
        platform::deleteFile(path);
        return "";
    }
    return path;
}

bool moveIntoPlace(const std::string& scratch, const std::string& target) {
    if (std::rename(scratch.c_str(), target.c_str()) == 0) return true;
    platform::deleteFile(scratch);
    return false;
}

std::string blockBytes(const std::vector<FilterEntry>& entries) {
    return std::string(reinterpret_cast<const char*>(entries.data()), entries.size() * kEntrySize);
}

// The board data file with the list's block put in. An absent file starts
// with the blocks before the list's, from their reply files.
std::optional<std::string> boardDataWith(FilterList list, const std::string& board_id,
                                         const FilterListPlaces& places, const std::string& block) {
    const FilterListLayout& layout = filterListLayout(list);
    const std::string path = platform::findCaseless(places.data_dir, boardDataFileName(board_id));
    std::string data;
    if (!path.empty() && platform::fileExists(path)) {
        std::optional<std::string> bytes = platform::readWholeFile(path);
        // An existing file that cannot be read stops the save of the board file; starting afresh
        // would blank the other lists' blocks.
        if (!bytes) return std::nullopt;
        data = std::move(*bytes);
    } else {
        // For Trash this gives the Skip and WordSkip blocks, 14600 bytes, so that its own block
        // lands at its offset. Skip has nothing before it. An absent reply file gives an empty
        // block of full size.
        for (int k = 0; k < static_cast<int>(list); ++k) {
            const auto earlier = static_cast<FilterList>(k);
            const std::string reply = replyPath(places, filterReplyFileName(earlier, board_id));
            const FilterListLayout& l = filterListLayout(earlier);
            data += blockBytes(!reply.empty() && platform::fileExists(reply) ? readReplyFile(l, reply)
                                                                            : std::vector<FilterEntry>(size_t(l.entries)));
        }
    }
    const size_t offset = size_t(layout.block_offset);
    // A file too short for the block is padded with zero bytes; the replacement has the same
    // length as what it covers, so blocks after it stay where they are.
    if (data.size() < offset + block.size()) data.resize(offset + block.size(), '\0');
    data.replace(offset, block.size(), block);
    return data;
}

void tellFailure(const std::string& file, const std::string& what) {
    ui::MessageBox box;
    box.lines = {"Cannot write the file " + file + ".", what};
    ui::informBox(box);
}

void editList(FilterList list, const std::string& board_id) {
    const FilterListLayout& layout = filterListLayout(list);
    const FilterListPlaces places = filterListPlaces();
    if (!usableBoardId(board_id)) return;
    std::vector<FilterEntry> entries = loadFilterList(list, board_id, places);
    {
        ui::ScreenGuard guard;
        editFilterList(layout.title, entries, layout.longest);
    }
    const bool filled = std::any_of(entries.begin(), entries.end(), [](const FilterEntry& e) { return e.text[0]; });
    // BoardFileFailed also marks the packet, because the reply file is already in place by then.
    // The test of filled leaves out an emptied list, which has no reply file.
    const FilterSave saved = saveFilterList(list, board_id, places, entries);
    // A reply file on its way to the board: the reply packet must be built.
    if (filled && (saved == FilterSave::Written || saved == FilterSave::BoardFileFailed))
        if (msgbase::MailPacket* p = msgbase::openedPacket()) p->offline_config_changed = true;
    if (saved == FilterSave::ReplyFileFailed)
        tellFailure(filterReplyFileName(list, board_id), "The list is left as it was; the changes are not saved.");
    if (saved == FilterSave::BoardFileFailed)
        tellFailure(boardDataFileName(board_id), "The reader could not keep its own copy of the list.");
}

}  // namespace

const FilterListLayout& filterListLayout(FilterList list) { return kLayouts[static_cast<int>(list)]; }

std::string omenBoardId() {
    const std::string& id = msgbase::theOpenPacket().identifier();
    // RETURN7A gives 7A. Anything that does not fit gives an empty id, which usableBoardId turns
    // down, so the list editors do nothing.
    if (id.size() != 8 || platform::upperAscii(id.substr(0, 6)) != "RETURN") return "";
    return id.substr(6);
}

std::string filterReplyFileName(FilterList list, const std::string& board_id) {
    if (!usableBoardId(board_id)) return "";
    switch (list) {
    case FilterList::Skip: return "SKIP" + board_id + ".PST";
    case FilterList::WordSkip: return "WORDSKIP.PST";
    case FilterList::Trash: return "TRASH" + board_id + ".PST";
    }
    return "";
}

std::string boardDataFileName(const std::string& board_id) {
    return usableBoardId(board_id) ? board_id + ".DAT" : "";
}

FilterListPlaces filterListPlaces() {
    return {platform::normalizePath(fieldText(frame::config().data_dir)),
            msgbase::theOpenPacket().settings().reply_work_dir};
}

std::vector<FilterEntry> loadFilterList(FilterList list, const std::string& board_id,
                                        const FilterListPlaces& places) {
    const FilterListLayout& layout = filterListLayout(list);
    if (!usableBoardId(board_id)) return std::vector<FilterEntry>(size_t(layout.entries));
    const std::string reply = replyPath(places, filterReplyFileName(list, board_id));
    // An existing reply file comes first because it is what will go to the board; the block is
    // read just when there is none.
    if (!reply.empty() && platform::fileExists(reply)) return readReplyFile(layout, reply);
    const std::string board = platform::findCaseless(places.data_dir, boardDataFileName(board_id));
    if (!board.empty() && platform::fileExists(board)) return readBlock(layout, board);
    return std::vector<FilterEntry>(size_t(layout.entries));
}

// Both new files are written under scratch names before either old one is replaced. The reply file
// has its turn first, so ReplyFileFailed means that nothing changed, and BoardFileFailed that the
// reply file has already been replaced or removed.
FilterSave saveFilterList(FilterList list, const std::string& board_id, const FilterListPlaces& places,
                          const std::vector<FilterEntry>& entries) {
    const FilterListLayout& layout = filterListLayout(list);
    if (!usableBoardId(board_id)) return FilterSave::NoBoard;
    const std::string reply_name = filterReplyFileName(list, board_id);

    // The filled entries, in order, as the block and the reply file hold them.
    std::vector<FilterEntry> block(size_t(layout.entries));
    std::string reply;
    size_t filled = 0;
    for (const FilterEntry& e : entries) {
        const std::string text = entryText(e, layout.longest);
        // Gaps are closed: entries 1 and 3, when filled, become 1 and 2. Anything beyond the
        // block's size is dropped.
        if (text.empty()) continue;
        if (filled == block.size()) break;
        setEntryText(block[filled], text, layout.longest);
        // The reply file holds just the filled entries, the block its full count: two Skip entries
        // make a reply of 146 bytes beside a block of 7300.
        if (layout.binary)
            reply.append(block[filled].text.data(), kEntrySize);
        else
            reply += text + "\r\n";
        ++filled;
    }

    std::string reply_scratch;
    if (places.reply_dir.empty()) return FilterSave::ReplyFileFailed;
    if (filled > 0) {
        reply_scratch = writeScratch(places.reply_dir, kReplyScratch, reply);
        if (reply_scratch.empty()) return FilterSave::ReplyFileFailed;
    }
    const std::optional<std::string> data = boardDataWith(list, board_id, places, blockBytes(block));
    const std::string board_scratch = data ? writeScratch(places.data_dir, kBoardScratch, *data) : "";

    if (filled > 0) {
        if (!moveIntoPlace(reply_scratch, platform::caselessPath(places.reply_dir, reply_name))) {
            if (!board_scratch.empty()) platform::deleteFile(board_scratch);
            return FilterSave::ReplyFileFailed;
        }
    } else {
        // With the list emptied an old reply file must go, as loadFilterList would prefer it to
        // the empty block and bring the old entries back.
        const std::string old = replyPath(places, reply_name);
        if (!old.empty()) platform::deleteFile(old);
    }
    if (board_scratch.empty() ||
        !moveIntoPlace(board_scratch, platform::caselessPath(places.data_dir, boardDataFileName(board_id))))
        return FilterSave::BoardFileFailed;
    return filled > 0 ? FilterSave::Written : FilterSave::Emptied;
}

void removeFilterListScratch(const std::string& directory) {
    for (const char* name : {kBoardScratch, kReplyScratch}) {
        const std::string path = platform::findCaseless(directory, name);
        if (!path.empty()) platform::deleteFile(path);
    }
}

void omenFilterMenu() {
    // Taken once for all three lists. An empty id disables them, while the area selection works
    // without it.
    const std::string board_id = omenBoardId();
    const int longest = ui::longestString(kLangFilterSkipList, kLangFilterAreas);
    ui::ScreenGuard guard;
    ui::Menu menu;
    for (int i = 0; i < 4; ++i) {
        ui::MenuEntry e;
        e.label = ui::lang(kLangFilterSkipList + i);
        e.col = 7;
        e.row = 14 + i;
        e.bar_x1 = 6;
        e.bar_x2 = longest + 8;
        menu.entries.push_back(e);
    }
    ui::useMainColours(menu);
    for (;;) {
        ui::drawWindow(5, 13, longest + 9, 18, ui::colour(kSlotMainWindow), ui::colour(kSlotMainTitle));
        ui::drawMenu(menu);
        switch (ui::runMenu(menu)) {
        case 0: return;
        case 1: editSkipList(board_id); break;
        case 2: editWordSkipList(board_id); break;
        case 3: editTrashList(board_id); break;
        case 4: areaSelection(); break;
        default: break;
        }
    }
}

void editSkipList(const std::string& board_id) { editList(FilterList::Skip, board_id); }
void editWordSkipList(const std::string& board_id) { editList(FilterList::WordSkip, board_id); }
void editTrashList(const std::string& board_id) { editList(FilterList::Trash, board_id); }

void editFilterList(int title, std::vector<FilterEntry>& entries, int longest) {
    const int columns = ui::screen().screen_width();
    const int rows = ui::screen().screen_height();
    // The window is 76 columns wide: on 80 columns it runs from 3 to 78 and a text of 72 from 5 to
    // 76.
    const int x1 = columns / 2 - 37, x2 = columns / 2 + 38, col = columns / 2 - 35;
    const int count = static_cast<int>(entries.size());
    const int lines = std::min(rows - 7, count);
    if (count == 0 || lines < 1) return;
    const uint8_t body = ui::colour(kSlotMainWindow);
    const uint8_t text = ui::colour(kSlotMainText);
    ui::drawWindow(x1, 3, x2, rows - 3, body, ui::colour(kSlotMainTitle), ui::lang(title));
    for (int l = 1; l <= lines; ++l) ui::putString(col, 3 + l, entryText(entries[size_t(l - 1)], longest), text);

    int n = 0;  // the entry edited, at window line l
    // The top line shows entry n - l + 1. n and l move together until l reaches an edge; from
    // there on the text scrolls under it.
    int l = 1;
    for (;;) {
        std::string edited = entryText(entries[size_t(n)], longest);
        const int code = ui::editField(col, 3 + l, longest, longest, edited, ui::EF_NO_MARKS | ui::EF_NAV_EXIT, text,
                                       text, ui::colour(kSlotMainHotKey));
        // Stored before the key is looked at, so leaving with Escape takes this step too.
        setEntryText(entries[size_t(n)], edited, longest);
        if (code == ui::EDIT_ESCAPE) break;
        if ((code == ui::EDIT_DONE || code == ui::EDIT_NEXT) && n + 1 < count) {
            ++n;
            if (l < lines) {
                ++l;
            } else {
                // The scroll frees the bottom line, which is cleared here and filled by the next
                // editField. The frame columns x1 and x2 stay outside the scrolled part.
                ui::scrollRectUp(x1 + 1, 4, x2 - 1, 3 + lines);
                ui::fillRect(x1 + 1, 3 + lines, x2 - 1, 3 + lines, body);
            }
        } else if (code == ui::EDIT_PREV && n > 0) {
            --n;
            if (l > 1) {
                --l;
            } else {
                ui::scrollRectDown(x1 + 1, 4, x2 - 1, 3 + lines);
                ui::fillRect(x1 + 1, 4, x2 - 1, 4, body);
            }
        }
    }
    ui::hideCursor();
}

}  // namespace quillon::reader
