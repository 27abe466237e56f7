// The OMEN filter lists: loading from the reply file or the board data
// file, saving the filled entries to both, the reply file that goes away
// with its last entry, the earlier blocks of a new board data file, a
// reply file that cannot be made, the changed flag, and the menu and the
// list editor on screen.

#include "reader/omen_filter_lists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/config_record.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "platform/fixed_text.h"
#include "platform/headless_console.h"
#include "reader/new_message_area.h"
#include "reader/offline_config.h"
#include "support/bluewave_builder.h"
#include "support/screen_fixture.h"
#include "support/test_paths.h"
#include "ui/language_strings.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::reader {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::writeFile;

constexpr uint8_t kUp = 0x48, kDown = 0x50, kEnd = 0x4F;
// Where each list's block starts in the board data file. Records have 73 bytes, so 100 skip
// entries end at 7300, 100 word-skip entries at 14600 and 50 trash entries at 18250, the size of
// the whole file.
constexpr size_t kBlockSkip = 0, kBlockWords = 7300, kBlockTrash = 14600, kBoardSize = 18250;

std::vector<std::string> filterStrings() {
    // Strings not set below read "x", so a wrong index shows up on screen instead of giving an
    // empty text.
    std::vector<std::string> s(ui::kLanguageStringCount, "x");
    s[kLangSkipListTitle] = "Skip list";
    s[kLangWordSkipListTitle] = "Word skip list";
    s[kLangTrashListTitle] = "Trash list";
    s[kLangFilterSkipList] = "~Skip list";
    s[kLangFilterWordSkipList] = "~Word skip list";
    s[kLangFilterTrashList] = "~Trash list";
    s[kLangFilterAreas] = "~Area selection";
    s[kLangOfflineNotAllowed] = "Offline configuration is not allowed for this packet!";
    return s;
}

// The screen (text, and attributes as two hex digits a cell per row) each
// time a key is read, and the text of every presentation.
class ShotsConsole : public platform::HeadlessConsole {
public:
    struct Shot {
        std::string text;
        std::vector<std::string> attributes;
    };
    // The screen is kept before the key is handed out. shots[0] is thus the screen before the
    // first key, and shots[n] the one after n keys have been handled.
    platform::RawKey readKey() override {
        const platform::VideoMemory& v = platform::video();
        Shot s{dumpText(v), {}};
        const std::string all = dumpAttributes(v);
        // Cuts the attribute dump into rows. A last row without a line end is taken too: at is
        // then set to the end of the dump and the loop stops.
        for (size_t at = 0; at < all.size();) {
            const size_t nl = all.find('\n', at);
            s.attributes.push_back(all.substr(at, nl - at));
            at = nl == std::string::npos ? all.size() : nl + 1;
        }
        shots.push_back(std::move(s));
        return HeadlessConsole::readKey();
    }
    // Needed besides the shots for notices that go away by themselves: no key is read while they
    // show, so only a presentation can catch them.
    void present(const platform::VideoMemory& v) override {
        HeadlessConsole::present(v);
        seen.push_back(dumpText(v));
    }
    std::vector<Shot> shots;
    std::vector<std::string> seen;
};

std::string rowOf(const std::string& dump, int row) {
    // The line comes with its line end, which is cut off. An empty result is handed back as it is,
    // because its size less 1 would wrap around.
    const std::string line = testing::dumpLines(dump, row, row);
    return line.empty() ? line : line.substr(0, line.size() - 1);
}

// Columns first..last (1-based) of a row of a dump, blanks filled in.
std::string columns(const std::string& dump, int row, int first, int last) {
    const std::string line = rowOf(dump, row);
    // The dumps are UTF-8: count characters, not bytes.
    std::vector<std::string> cells;
    // The first byte of a character tells its length. A frame character such as "─" takes three
    // bytes but fills one screen column, so plain byte positions would be wrong after the first
    // frame line.
    for (size_t i = 0; i < line.size();) {
        size_t n = 1;
        const auto c = static_cast<unsigned char>(line[i]);
        if (c >= 0xF0)
            n = 4;
        else if (c >= 0xE0)
            n = 3;
        else if (c >= 0xC0)
            n = 2;
        cells.push_back(line.substr(i, n));
        i += n;
    }
    std::string out;
    // A column past the end of the row gives a blank, so a test can ask for cells to the right of
    // the last text.
    for (int col = first; col <= last; ++col) out += size_t(col) <= cells.size() ? cells[size_t(col - 1)] : " ";
    return out;
}

// Attribute of a cell of a shot.
std::string attrAt(const ShotsConsole::Shot& shot, int col, int row) {
    return shot.attributes[size_t(row - 1)].substr(size_t(col - 1) * 2, 2);
}

// An entry as it lies in the file: the text, then NULs up to 73 bytes. The text may have at most
// 72 characters to keep a NUL behind it.
std::string record(const std::string& text) {
    std::string r(73, '\0');
    r.replace(0, text.size(), text);
    return r;
}

// A block of the board data file: these entries, then zero ones.
std::string block(const std::vector<std::string>& texts, size_t entries) {
    std::string b;
    for (const std::string& t : texts) b += record(t);
    b.resize(entries * 73, '\0');
    return b;
}

// Entries without a text stay zero. There must be no more texts than count, since the copy does
// not check that.
std::vector<FilterEntry> entriesOf(const std::vector<std::string>& texts, size_t count) {
    std::vector<FilterEntry> e(count);
    for (size_t k = 0; k < texts.size(); ++k) std::copy(texts[k].begin(), texts[k].end(), e[k].text.begin());
    return e;
}

// Reads up to the first NUL, so the entry's array must have one.
std::string textOf(const FilterEntry& e) { return std::string(e.text.data()); }

// An OMEN packet that needs no files: enough for the menu and the flag.
class QuietOmenPacket : public msgbase::MailPacket {
public:
    QuietOmenPacket() : MailPacket(msgbase::FAMILY_OMEN) {}
    int open(const std::string&) override { return msgbase::OPEN_OK; }
};

class OmenFilterListsTest : public ::testing::Test {
protected:
    testing::MessageBaseState state;
    testing::TempDir dir;
    // The two directories are handed to the load and save functions as a value, so a test can
    // break one of them without touching the settings.
    FilterListPlaces places;
    // Not owned: the console belongs to the platform once SetUp() has handed it over.
    ShotsConsole* shots = nullptr;
    // The configuration record and the factory table outlive the fixture. Their earlier values are
    // kept here for TearDown().
    std::string kept_data_dir;
    msgbase::PacketFactory kept_factory = nullptr;

    void SetUp() override {
        testing::resetHeadlessScreen();
        auto owned = std::make_unique<ShotsConsole>();
        // Taken before the move below, after which owned is empty.
        shots = owned.get();
        platform::setConsole(std::move(owned));
        ui::screen().idle_enabled = false;
        ui::setLanguageStrings(filterStrings());
        setReplyPacketSettledCheck(nullptr);
        fs::create_directories(dir / "DATA");
        fs::create_directories(dir / "REPLY");
        places = {(dir / "DATA").string() + "/", (dir / "REPLY").string() + "/"};
        // Has to be read before the next line overwrites the field.
        kept_data_dir = fieldText(frame::config().data_dir);
        setFieldText(frame::config().data_dir, places.data_dir);
        msgbase::PacketSettings s;
        s.reply_work_dir = places.reply_dir;
        s.work_dir = (dir / "DATA").string() + "/";
        msgbase::theOpenPacket().setSettings(s);
        // Kept here because openOmen() replaces the factory, possibly several times in one test;
        // TearDown() puts this one back.
        kept_factory = msgbase::theOpenPacket().factory(msgbase::FAMILY_OMEN);
    }
    // The packet is closed first, then the factory, the data path, the menu hook and the strings
    // get their earlier or empty values again.
    void TearDown() override {
        msgbase::closePacket();
        msgbase::theOpenPacket().setFactory(msgbase::FAMILY_OMEN, kept_factory);
        setFieldText(frame::config().data_dir, kept_data_dir);
        setOmenFilterMenu(nullptr);
        ui::setLanguageStrings({});
    }
    platform::HeadlessConsole& con() { return testing::headlessConsole(); }

    // The default identifier gives the board id "AB", on which the file names in this fixture are
    // built. The path is empty because the packet opens no file.
    msgbase::MailPacket& openOmen(const std::string& identifier = "RETURNAB") {
        // The return type is written out because make_unique gives a pointer to the derived class,
        // while the factory has to return one to the base class.
        msgbase::theOpenPacket().setFactory(msgbase::FAMILY_OMEN, [] () -> std::unique_ptr<msgbase::MailPacket> {
            return std::make_unique<QuietOmenPacket>();
        });
        EXPECT_EQ(msgbase::openPacket(msgbase::OpenRequest{"", msgbase::FAMILY_OMEN, identifier, 1, false}),
                  msgbase::OPEN_OK);
        return *msgbase::openedPacket();
    }
    fs::path board() const { return dir / "DATA" / "AB.DAT"; }
    fs::path reply(const std::string& name) const { return dir / "REPLY" / name; }
    // The last presentation that holds text, or "".
    std::string lastSeenWith(const std::string& text) const {
        // Goes from the newest presentation back, so a text shown more than once is found in its
        // latest state.
        for (auto it = shots->seen.rbegin(); it != shots->seen.rend(); ++it)
            if (it->find(text) != std::string::npos) return *it;
        return "";
    }
};

// --- names and the board id ------------------------------------------------------

TEST_F(OmenFilterListsTest, FileNamesCarryTheBoardIdButTheWordSkipOneDoesNot) {
    EXPECT_EQ(filterReplyFileName(FilterList::Skip, "AB"), "SKIPAB.PST");
    // The word-skip name has no board id in it, so this reply file is called the same for each
    // board.
    EXPECT_EQ(filterReplyFileName(FilterList::WordSkip, "AB"), "WORDSKIP.PST");
    EXPECT_EQ(filterReplyFileName(FilterList::Trash, "AB"), "TRASHAB.PST");
    EXPECT_EQ(boardDataFileName("AB"), "AB.DAT");
    EXPECT_EQ(boardDataFileName("0z"), "0z.DAT");
    // An id that cannot be part of a file name gives no name at all.
    for (const char* bad : {"", "A", "ABC", "-A", "A/", "A\\", "..", "A.", "A:", "A*", "A?", "A "}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(boardDataFileName(bad), "");
        EXPECT_EQ(filterReplyFileName(FilterList::Skip, bad), "");
        // A save under such an id ends before it touches the disk, which the two empty directories
        // confirm after the loop.
        EXPECT_EQ(saveFilterList(FilterList::Skip, bad, places, entriesOf({"X"}, 100)), FilterSave::NoBoard);
    }
    EXPECT_TRUE(fs::is_empty(dir / "DATA"));
    EXPECT_TRUE(fs::is_empty(dir / "REPLY"));
}

TEST_F(OmenFilterListsTest, TheBoardIdComesFromTheReturnIdentifier) {
    // The id is what follows "RETURN". The word is matched in capitals or small letters, but the
    // id keeps its own case: "returnab" gives "ab".
    openOmen("RETURNX7");
    EXPECT_EQ(omenBoardId(), "X7");
    openOmen("returnab");
    EXPECT_EQ(omenBoardId(), "ab");
    // As long as a good identifier but without the word in front, so the last two characters alone
    // are not taken for an id.
    openOmen("PACKETAB");
    EXPECT_EQ(omenBoardId(), "");
    openOmen("RETURN");
    EXPECT_EQ(omenBoardId(), "");
}

TEST_F(OmenFilterListsTest, TheLayoutsAreTheFilesOnes) {
    const FilterListLayout& skip = filterListLayout(FilterList::Skip);
    const FilterListLayout& words = filterListLayout(FilterList::WordSkip);
    const FilterListLayout& trash = filterListLayout(FilterList::Trash);
    EXPECT_EQ(skip.entries, 100);
    // 72 characters and a NUL fill a 73-byte record. Trash entries end at 40 characters but lie in
    // records of the same size.
    EXPECT_EQ(skip.longest, 72);
    EXPECT_EQ(skip.block_offset, long(kBlockSkip));
    // The skip list's reply file is made of 73-byte records like its block. The other two are text
    // files with one entry a line.
    EXPECT_TRUE(skip.binary);
    EXPECT_EQ(words.entries, 100);
    EXPECT_EQ(words.longest, 72);
    EXPECT_EQ(words.block_offset, long(kBlockWords));
    EXPECT_FALSE(words.binary);
    EXPECT_EQ(trash.entries, 50);
    EXPECT_EQ(trash.longest, 40);
    EXPECT_EQ(trash.block_offset, long(kBlockTrash));
    EXPECT_FALSE(trash.binary);
}

// --- loading -------------------------------------------------------------------

TEST_F(OmenFilterListsTest, NothingOnDiskGivesEmptyLists) {
    for (FilterList list : {FilterList::Skip, FilterList::WordSkip, FilterList::Trash}) {
        const std::vector<FilterEntry> e = loadFilterList(list, "AB", places);
        // A list has its full number of entries even when no file exists, so callers can use any
        // index up to the last without a check.
        ASSERT_EQ(e.size(), size_t(filterListLayout(list).entries));
        for (const FilterEntry& x : e) EXPECT_EQ(x.text, FilterEntry{}.text);
    }
}

TEST_F(OmenFilterListsTest, TheReplyFileComesBeforeTheBlock) {
    writeFile(board(), block({"BLOCK SKIP"}, 100) + block({"BLOCK WORD"}, 100) + block({"BLOCK TRASH"}, 50));
    // No reply file exists yet, so each list comes from its own block. The same calls after the
    // files are written must give the reply texts.
    EXPECT_EQ(textOf(loadFilterList(FilterList::Skip, "AB", places)[0]), "BLOCK SKIP");
    EXPECT_EQ(textOf(loadFilterList(FilterList::WordSkip, "AB", places)[0]), "BLOCK WORD");
    EXPECT_EQ(textOf(loadFilterList(FilterList::Trash, "AB", places)[0]), "BLOCK TRASH");
    // Written in small letters on purpose: the file must be found whatever the case of its name.
    // It holds two records instead of 100, and the rest of the list is then empty.
    writeFile(reply("skipab.pst"), record("REPLY SKIP") + record("SECOND"));
    writeFile(reply("WORDSKIP.PST"), "REPLY WORD\r\n");
    writeFile(reply("TRASHAB.PST"), "REPLY TRASH\n");
    const std::vector<FilterEntry> skip = loadFilterList(FilterList::Skip, "AB", places);
    EXPECT_EQ(textOf(skip[0]), "REPLY SKIP");
    EXPECT_EQ(textOf(skip[1]), "SECOND");
    EXPECT_EQ(textOf(skip[2]), "");
    EXPECT_EQ(textOf(loadFilterList(FilterList::WordSkip, "AB", places)[0]), "REPLY WORD");
    EXPECT_EQ(textOf(loadFilterList(FilterList::Trash, "AB", places)[0]), "REPLY TRASH");
}

TEST_F(OmenFilterListsTest, TextReplyFilesGiveOneEntryALine) {
    // CR LF and LF ends, an empty line kept as a gap, a line longer than
    // an entry cut to it, a last line without its end.
    const std::string forty(40, 'f');
    // The third line is cut to 40 characters and its rest is thrown away, not carried into the
    // next entry. The fourth is exactly 40 long, and its CR must not count as a 41st character.
    writeFile(reply("TRASHAB.PST"), "L1\r\n\n" + forty + "+TOO LONG\r\n" + forty + "\r\nL5");
    const std::vector<FilterEntry> e = loadFilterList(FilterList::Trash, "AB", places);
    ASSERT_EQ(e.size(), 50u);
    EXPECT_EQ(textOf(e[0]), "L1");
    EXPECT_EQ(textOf(e[1]), "");
    EXPECT_EQ(textOf(e[2]), forty);
    EXPECT_EQ(textOf(e[3]), forty);
    EXPECT_EQ(textOf(e[4]), "L5");
    EXPECT_EQ(textOf(e[5]), "");
}

TEST_F(OmenFilterListsTest, OfTheTrashLinesOnlyTheFirstFiftyAreUsed) {
    std::string lines;
    // Ten lines more than the list has entries. T51 to T60 must be left out without making the
    // vector longer.
    for (int i = 1; i <= 60; ++i) lines += "T" + std::to_string(i) + "\r\n";
    writeFile(reply("TRASHAB.PST"), lines);
    const std::vector<FilterEntry> e = loadFilterList(FilterList::Trash, "AB", places);
    ASSERT_EQ(e.size(), 50u);
    EXPECT_EQ(textOf(e[0]), "T1");
    EXPECT_EQ(textOf(e[49]), "T50");
}

TEST_F(OmenFilterListsTest, ASkipRecordIsCutToItsTextAndAShortRecordIsDropped) {
    // A record without its NUL keeps 72 characters; a partial last record
    // is no entry.
    writeFile(reply("SKIPAB.PST"), std::string(73, 'x') + "PART");
    const std::vector<FilterEntry> e = loadFilterList(FilterList::Skip, "AB", places);
    EXPECT_EQ(textOf(e[0]), std::string(72, 'x'));
    EXPECT_EQ(textOf(e[1]), "");
}

TEST_F(OmenFilterListsTest, ABoardDataFileShorterThanABlockGivesWhatItHolds) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string skip0, skip1, words0;
    };
    // A record counts only when all its 73 bytes are there. "S2 cut" after one full record is
    // dropped, and so is "W1" when only these two bytes follow the skip block at 7300.
    const Case cases[] = {
        {"one record and a part", record("S1") + "S2 cut", "S1", "", ""},
        {"the skip block and one word record", block({"S1", "S2"}, 100) + record("W1"), "S1", "S2", "W1"},
        {"an empty file", "", "", "", ""},
        {"the skip block cut inside the word block", block({"S1"}, 100) + "W1", "S1", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(board(), c.bytes);
        const std::vector<FilterEntry> skip = loadFilterList(FilterList::Skip, "AB", places);
        const std::vector<FilterEntry> words = loadFilterList(FilterList::WordSkip, "AB", places);
        const std::vector<FilterEntry> trash = loadFilterList(FilterList::Trash, "AB", places);
        EXPECT_EQ(textOf(skip[0]), c.skip0);
        EXPECT_EQ(textOf(skip[1]), c.skip1);
        EXPECT_EQ(textOf(skip[99]), "");
        EXPECT_EQ(textOf(words[0]), c.words0);
        EXPECT_EQ(textOf(words[1]), "");
        EXPECT_EQ(textOf(trash[0]), "");
        // Here the trash block lies past the end of each file; the list still has its 50 entries,
        // with the first one empty.
        EXPECT_EQ(trash.size(), 50u);
    }
}

// --- saving --------------------------------------------------------------------

struct ListCase {
    FilterList list;
    const char* reply_file;
    std::string reply_bytes;  // of the entries "ONE" and "FIVE"
    size_t offset, entries, board_size;  // with no board data file before
};

const ListCase kListCases[] = {
    {FilterList::Skip, "SKIPAB.PST", record("ONE") + record("FIVE"), kBlockSkip, 100, 7300},
    {FilterList::WordSkip, "WORDSKIP.PST", "ONE\r\nFIVE\r\n", kBlockWords, 100, 14600},
    {FilterList::Trash, "TRASHAB.PST", "ONE\r\nFIVE\r\n", kBlockTrash, 50, kBoardSize},
};

TEST_F(OmenFilterListsTest, EntriesWithGapsAreSavedOneAfterAnother) {
    for (const ListCase& c : kListCases) {
        SCOPED_TRACE(c.reply_file);
        // Each list starts without a board data file, so its expected size shows how far a new
        // file is filled.
        fs::remove(board());
        std::vector<FilterEntry> e = entriesOf({"ONE"}, c.entries);
        // Entry 5, with three empty ones before it. Both files must hold it directly after "ONE",
        // as the second entry.
        e[4] = entriesOf({"FIVE"}, 1)[0];
        EXPECT_EQ(saveFilterList(c.list, "AB", places, e), FilterSave::Written);
        EXPECT_EQ(readFile(reply(c.reply_file)), c.reply_bytes);
        const std::string data = readFile(board());
        ASSERT_EQ(data.size(), c.board_size);
        // The blocks before are zero (no reply files of theirs), the list's
        // block holds the two entries first.
        EXPECT_EQ(data.substr(0, c.offset), std::string(c.offset, '\0'));
        EXPECT_EQ(data.substr(c.offset), block({"ONE", "FIVE"}, c.entries));
        // A new board data file takes the earlier blocks from reply files that exist. Left in
        // place, the skip file would put its entries where the next case expects zeros.
        fs::remove(reply(c.reply_file));
    }
}

TEST_F(OmenFilterListsTest, AnExistingBoardDataFileKeepsTheOtherBlocks) {
    // The four bytes after the last block belong to no list. A save must copy them too and not end
    // the file at 18250.
    const std::string before = block({"S"}, 100) + block({"W"}, 100) + block({"T"}, 50) + "tail";
    for (const ListCase& c : kListCases) {
        SCOPED_TRACE(c.reply_file);
        writeFile(board(), before);
        EXPECT_EQ(saveFilterList(c.list, "AB", places, entriesOf({"NEW"}, c.entries)), FilterSave::Written);
        std::string expected = before;
        // The new block is exactly as long as the old one, so nothing behind it moves and the
        // other blocks can be compared byte for byte.
        expected.replace(c.offset, c.entries * 73, block({"NEW"}, c.entries));
        EXPECT_EQ(readFile(board()), expected);
    }
    // Nothing is left under a scratch name.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "DATA"), fs::directory_iterator()), 1);
    // One reply file for each of the three lists, since this loop does not remove them.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "REPLY"), fs::directory_iterator()), 3);
}

TEST_F(OmenFilterListsTest, EmptyingAListDeletesItsReplyFileAndZeroesItsBlock) {
    for (const ListCase& c : kListCases) {
        SCOPED_TRACE(c.reply_file);
        const std::string before = block({"S"}, 100) + block({"W"}, 100) + block({"T"}, 50);
        writeFile(board(), before);
        writeFile(reply(c.reply_file), c.reply_bytes);
        // Entries that are all empty give their own result, Emptied, though the board data file is
        // written here as well. The editor does not set the packet's changed flag in that case.
        EXPECT_EQ(saveFilterList(c.list, "AB", places, std::vector<FilterEntry>(c.entries)), FilterSave::Emptied);
        EXPECT_FALSE(fs::exists(reply(c.reply_file)));
        std::string expected = before;
        // The block is filled with zeros and not cut out, so the blocks behind it keep their
        // offsets.
        expected.replace(c.offset, c.entries * 73, std::string(c.entries * 73, '\0'));
        EXPECT_EQ(readFile(board()), expected);
    }
}

TEST_F(OmenFilterListsTest, ANewBoardDataFileTakesTheEarlierBlocksFromTheirReplyFiles) {
    // Trash first, no board data file: the skip and word-skip blocks come
    // from their reply files, or are zero without one.
    struct Case {
        const char* what;
        bool skip_file, words_file;
    };
    for (const Case& c : {Case{"both reply files", true, true}, Case{"only the word-skip file", false, true},
                          Case{"no reply file", false, false}}) {
        SCOPED_TRACE(c.what);
        // All three files are removed first, because the case before may have left reply files
        // that this one expects to be missing.
        fs::remove(board());
        fs::remove(reply("SKIPAB.PST"));
        fs::remove(reply("WORDSKIP.PST"));
        // The two sources have different forms, 73-byte records here and lines with mixed ends
        // below, but both must end up as 73-byte records in the new file.
        if (c.skip_file) writeFile(reply("SKIPAB.PST"), record("S1") + record("S2"));
        if (c.words_file) writeFile(reply("WORDSKIP.PST"), "W1\r\nW2\n");
        // The trash block starts at 14600, so the 14600 bytes before it have to be filled from
        // somewhere when the file is new.
        EXPECT_EQ(saveFilterList(FilterList::Trash, "AB", places, entriesOf({"T1"}, 50)), FilterSave::Written);
        const std::string expected = block(c.skip_file ? std::vector<std::string>{"S1", "S2"} : std::vector<std::string>{}, 100) +
                                     block(c.words_file ? std::vector<std::string>{"W1", "W2"} : std::vector<std::string>{}, 100) +
                                     block({"T1"}, 50);
        EXPECT_EQ(readFile(board()), expected);
        // The earlier lists' reply files stay as they were.
        EXPECT_EQ(fs::exists(reply("SKIPAB.PST")), c.skip_file);
        EXPECT_EQ(fs::exists(reply("WORDSKIP.PST")), c.words_file);
    }
}

TEST_F(OmenFilterListsTest, AReplyFileThatCannotBeMadeLeavesTheBoardDataFileAsItWas) {
    const std::string before = block({"OLD SKIP"}, 100) + block({"OLD WORD"}, 100);
    struct Case {
        const char* what;
        // Puts the obstacle of the case in place: it changes the path in places, or makes a
        // directory with the reply file's name.
        std::function<void()> block_it;
    };
    const Case cases[] = {
        {"no Reply work path", [&] { places.reply_dir = (dir / "MISSING").string() + "/"; }},
        {"no Reply work path set", [&] { places.reply_dir.clear(); }},
        {"a directory in place of the reply file", [&] { fs::create_directories(reply("SKIPAB.PST")); }},
    };
    // The path as it was. It is set again before each case, so that a case has its own obstacle
    // and not that of the one before.
    const std::string reply_dir = places.reply_dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(board(), before);
        places.reply_dir = reply_dir;
        c.block_it();
        EXPECT_EQ(saveFilterList(FilterList::Skip, "AB", places, entriesOf({"NEW"}, 100)),
                  FilterSave::ReplyFileFailed);
        // The reply file is made first, and the board data file is touched only when that has
        // worked. A failure thus cannot leave the two with different lists.
        EXPECT_EQ(readFile(board()), before);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir / "DATA"), fs::directory_iterator()), 1);
    }
    // The directory in the way must neither be removed nor replaced, and no half-written file may
    // lie beside it.
    EXPECT_TRUE(fs::is_directory(reply("SKIPAB.PST")));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "REPLY"), fs::directory_iterator()), 1);
}

TEST_F(OmenFilterListsTest, ABoardDataFileThatCannotBeWrittenIsReportedButTheReplyFileIsMade) {
    // This time the second step fails. The reply file is already written by then and stays, so the
    // result BoardFileFailed does not mean that nothing was saved.
    fs::create_directories(board());  // a directory in its place
    EXPECT_EQ(saveFilterList(FilterList::Trash, "AB", places, entriesOf({"T"}, 50)), FilterSave::BoardFileFailed);
    EXPECT_EQ(readFile(reply("TRASHAB.PST")), "T\r\n");
    EXPECT_TRUE(fs::is_directory(board()));
    // The new contents are not left behind under the scratch name when they cannot take the place
    // of the board data file.
    EXPECT_FALSE(fs::exists(dir / "DATA" / "FILTDATA.$$$"));
}

TEST_F(OmenFilterListsTest, ScratchFilesLeftBehindAreRemoved) {
    writeFile(reply("FILTREPL.$$$"), "half");
    // One of the two names is in small letters: the clean-up must find them in either case, and
    // must leave the real reply file alone.
    writeFile(reply("filtdata.$$$"), "half");
    writeFile(reply("TRASHAB.PST"), "T\r\n");
    removeFilterListScratch(places.reply_dir);
    EXPECT_FALSE(fs::exists(reply("FILTREPL.$$$")));
    EXPECT_FALSE(fs::exists(reply("filtdata.$$$")));
    EXPECT_TRUE(fs::exists(reply("TRASHAB.PST")));
}

// --- editing through the screens ---------------------------------------------------

TEST_F(OmenFilterListsTest, EditingWithGapsWritesTheListAndSetsTheChangedFlag) {
    openOmen();
    // "ONE" on entry 1, "FIVE" on entry 5.
    con().type("ONE\r").extended(kDown).type("\r\r").type("FIVE\x1b");
    // Enter leads from entry 1 to 2, Down to 3 and the two further Enters to 5. Escape ends the
    // editor, and what was typed is saved.
    editSkipList("AB");
    EXPECT_EQ(readFile(reply("SKIPAB.PST")), record("ONE") + record("FIVE"));
    EXPECT_EQ(readFile(board()), block({"ONE", "FIVE"}, 100));
    EXPECT_TRUE(msgbase::openedPacket()->offline_config_changed);
}

TEST_F(OmenFilterListsTest, EmptyingEveryEntryDoesNotSetTheChangedFlag) {
    openOmen();
    // The texts come from the board data file alone, with no reply file. The word-skip block
    // behind them must survive the save.
    writeFile(board(), block({"ONE", "TWO"}, 100) + block({"W"}, 100));
    // End and back over both texts; Down between them.
    con().extended(kEnd).type("\b\b\b").extended(kDown).extended(kEnd).type("\b\b\b\x1b");
    editSkipList("AB");
    EXPECT_FALSE(fs::exists(reply("SKIPAB.PST")));
    EXPECT_EQ(readFile(board()), block({}, 100) + block({"W"}, 100));
    // The board data file did change, but without a reply file there is nothing to send, so the
    // packet does not count as changed.
    EXPECT_FALSE(msgbase::openedPacket()->offline_config_changed);
}

TEST_F(OmenFilterListsTest, AFortyCharacterTrashEntryIsOneLineAndComesBackWhole) {
    openOmen();
    const std::string forty = "0123456789ABCDEFGHIJ0123456789abcdefghij";
    ASSERT_EQ(forty.size(), 40u);
    // Fills the field to its last column. The text must neither lose its last character nor run on
    // into a second entry.
    con().type(forty + "\x1b");
    editTrashList("AB");
    EXPECT_EQ(readFile(reply("TRASHAB.PST")), forty + "\r\n");
    EXPECT_EQ(textOf(loadFilterList(FilterList::Trash, "AB", places)[0]), forty);
    // With the reply file gone, the second load can only come from the block, so both copies are
    // shown to hold all 40 characters.
    fs::remove(reply("TRASHAB.PST"));
    EXPECT_EQ(textOf(loadFilterList(FilterList::Trash, "AB", places)[0]), forty);
    EXPECT_EQ(readFile(board()).substr(kBlockTrash, 73), record(forty));
}

TEST_F(OmenFilterListsTest, AReplyFileThatCannotBeMadeIsToldAndNothingChanges) {
    openOmen();
    const std::string before = block({"OLD"}, 100);
    writeFile(board(), before);
    // A directory with the reply file's name makes the save fail in its first step.
    fs::create_directories(reply("SKIPAB.PST"));
    // Escape ends the editor and starts the save; the blank then answers the message about the
    // file.
    con().type("NEW\x1b").type(" ");
    editSkipList("AB");
    const std::string box = lastSeenWith("Cannot write the file SKIPAB.PST.");
    ASSERT_FALSE(box.empty());
    EXPECT_NE(box.find("The list is left as it was; the changes are not saved."), std::string::npos);
    EXPECT_EQ(readFile(board()), before);
    // The flag is set only after a list was written, so a failed save leaves the packet as it was,
    // although text was typed.
    EXPECT_FALSE(msgbase::openedPacket()->offline_config_changed);
    // The next edit starts from the list as it was.
    EXPECT_EQ(textOf(loadFilterList(FilterList::Skip, "AB", places)[0]), "OLD");
}

TEST_F(OmenFilterListsTest, TheEditorWindowAndItsEntries) {
    std::vector<FilterEntry> e = entriesOf({"FIRST", "SECOND"}, 100);
    // Entries 18 and 19: the last one that fits in the window and the first one that does not.
    e[17] = entriesOf({"EIGHTEENTH"}, 1)[0];
    e[18] = entriesOf({"HIDDEN"}, 1)[0];
    con().type("\x1b");
    editFilterList(kLangSkipListTitle, e, 72);
    ASSERT_FALSE(shots->shots.empty());
    // The first screen was taken before the Escape, so it shows the editor as it opens.
    const ShotsConsole::Shot& s = shots->shots.front();
    // (3, 3) to (78, 22) on 80 x 25, titled.
    EXPECT_EQ(columns(s.text, 3, 2, 79), " ┌" + [] {
        std::string line;
        for (int i = 0; i < 32; ++i) line += "─";
        line += " Skip list ";
        for (int i = 0; i < 31; ++i) line += "─";
        return line;
    }() + "┐ ");
    EXPECT_EQ(attrAt(s, 3, 4), "03");
    EXPECT_EQ(attrAt(s, 40, 3), "04");
    // The entry under the cursor is the field (72 wide from column 5).
    std::string field = "FIRST";
    // The field shows its unused places as "░". "FIRST" has five characters, so 67 more fill the
    // width of 72.
    for (int i = 0; i < 67; ++i) field += "░";
    EXPECT_EQ(columns(s.text, 4, 3, 78), "│ " + field + " │");
    EXPECT_EQ(columns(s.text, 5, 3, 12), "│ SECOND  ");
    // The entry under the cursor on row 4 and the plain one on row 5 have the same attribute. Only
    // the filling tells them apart.
    EXPECT_EQ(attrAt(s, 5, 5), "05");
    EXPECT_EQ(attrAt(s, 5, 4), "05");
    // Entries 1 to 18 on rows 4 to 21; the 19th is hidden.
    EXPECT_EQ(columns(s.text, 21, 3, 16), "│ EIGHTEENTH  ");
    EXPECT_EQ(s.text.find("HIDDEN"), std::string::npos);
    EXPECT_EQ(columns(s.text, 22, 3, 3), "└");
    EXPECT_EQ(columns(s.text, 22, 78, 78), "┘");
}

TEST_F(OmenFilterListsTest, TheEditorFollowsTheScreenSize) {
    // The window stays 76 columns wide and is centred, with 12 free on each side of 100. Its
    // height grows with the screen, from 18 to 23 entry lines.
    ui::setScreenSize(100, 30);
    std::vector<FilterEntry> e(50);
    for (int k = 0; k < 50; ++k) e[size_t(k)] = entriesOf({"N" + std::to_string(k + 1)}, 1)[0];
    con().type("\x1b");
    editFilterList(kLangTrashListTitle, e, 40);
    const ShotsConsole::Shot& s = shots->shots.front();
    // (13, 3) to (88, 27); 23 lines of entries from column 15.
    EXPECT_EQ(columns(s.text, 3, 13, 13), "┌");
    EXPECT_EQ(columns(s.text, 3, 88, 88), "┐");
    EXPECT_EQ(columns(s.text, 27, 13, 13), "└");
    EXPECT_EQ(columns(s.text, 4, 15, 17), "N1░");
    EXPECT_EQ(columns(s.text, 4, 55, 55), " ");  // the field is 40 wide
    EXPECT_EQ(columns(s.text, 26, 13, 18), "│ N23 ");
    EXPECT_EQ(s.text.find("N24"), std::string::npos);
}

TEST_F(OmenFilterListsTest, TheEditorScrollsAtTheBottomAndTheTopLine) {
    std::vector<FilterEntry> e(100);
    for (int k = 0; k < 100; ++k) e[size_t(k)] = entriesOf({"E" + std::to_string(k + 1)}, 1)[0];
    // 18 lines: entry 19 scrolls the lines up; back up to entry 1 scrolls
    // them down again at the top line; Up on entry 1 stays.
    for (int i = 0; i < 18; ++i) con().type("\r");
    // After 18 Enters the cursor is on entry 19, and the screen before the next key is shots[18].
    const size_t at_19 = 18;
    for (int i = 0; i < 17; ++i) con().extended(kUp);
    // The 17 steps up add as many screens, 18 + 17 = 35. They go from the bottom line to the top
    // line of the same window, so nothing scrolls yet.
    const size_t at_2 = 35;
    con().extended(kUp).extended(kUp).type("\x1b");
    editFilterList(kLangSkipListTitle, e, 72);
    // 18 Enters, 19 times Up and the Escape are 38 keys, with one screen before each.
    ASSERT_GE(shots->shots.size(), 38u);
    const std::string& before = shots->shots[at_19 - 1].text;  // on entry 18, the bottom line
    EXPECT_EQ(columns(before, 4, 5, 7), "E1 ");
    EXPECT_EQ(columns(before, 21, 5, 8), "E18░");
    const std::string& scrolled = shots->shots[at_19].text;  // on entry 19
    EXPECT_EQ(columns(scrolled, 4, 5, 7), "E2 ");
    // Entry 18 has moved up a line and lost its filling, so the line that the cursor left was
    // drawn again as plain text.
    EXPECT_EQ(columns(scrolled, 20, 5, 8), "E18 ");
    EXPECT_EQ(columns(scrolled, 21, 5, 8), "E19░");
    // The frame has to stay where it is when the lines inside it scroll.
    EXPECT_EQ(columns(scrolled, 21, 3, 3), "│");
    EXPECT_EQ(columns(scrolled, 21, 78, 78), "│");
    const std::string& top = shots->shots[at_2].text;  // on entry 2, the top line
    EXPECT_EQ(columns(top, 4, 5, 7), "E2░");
    EXPECT_EQ(columns(top, 21, 5, 8), "E19 ");
    const std::string& down = shots->shots[at_2 + 1].text;  // on entry 1
    EXPECT_EQ(columns(down, 4, 5, 7), "E1░");
    EXPECT_EQ(columns(down, 5, 5, 7), "E2 ");
    EXPECT_EQ(columns(down, 21, 5, 8), "E18 ");
    // The whole screen is compared: a further Up must neither wrap round to the last entry nor
    // scroll.
    EXPECT_EQ(shots->shots[at_2 + 2].text, down);  // Up on entry 1
    // Moving through the list puts each field's text back into its entry, so the texts are
    // compared once more after the walk.
    for (int k = 0; k < 100; ++k) EXPECT_EQ(textOf(e[size_t(k)]), "E" + std::to_string(k + 1));
}

TEST_F(OmenFilterListsTest, TheEditorStopsAtTheLastEntry) {
    std::vector<FilterEntry> e(50);
    for (int k = 0; k < 50; ++k) e[size_t(k)] = entriesOf({"T" + std::to_string(k + 1)}, 1)[0];
    // 49 Enters reach entry 50 and two more are left over. They must not leave the list or move
    // past its last entry.
    for (int i = 0; i < 51; ++i) con().type("\r");
    con().type("X\x1b");
    editFilterList(kLangTrashListTitle, e, 40);
    // The last screen was taken before the Escape, so the X is already in it. It stands before
    // "T50", because the cursor is at the start of the field on arrival.
    const std::string& last = shots->shots.back().text;
    // Entries 33 to 50, the last one still under the cursor.
    EXPECT_EQ(columns(last, 4, 5, 8), "T33 ");
    EXPECT_EQ(columns(last, 21, 5, 9), "XT50░");
    EXPECT_EQ(textOf(e[49]), "XT50");
    EXPECT_EQ(textOf(e[48]), "T49");
}

TEST_F(OmenFilterListsTest, TheMenuWindowItemsAndBar) {
    openOmen();
    // Four keys give four screens: the menu as it opens, after Up, and after each of the two
    // Downs.
    con().extended(kUp).extended(kDown).extended(kDown).type("\x1b");
    omenFilterMenu();
    ASSERT_GE(shots->shots.size(), 4u);
    const ShotsConsole::Shot& s = shots->shots[0];
    // (5, 13) to (24, 18): the longest item is 15 with its "~".
    std::string frame = "┌";
    for (int i = 0; i < 18; ++i) frame += "─";
    frame += "┐";
    EXPECT_EQ(columns(s.text, 13, 5, 24), frame);
    EXPECT_EQ(columns(s.text, 14, 4, 24), " │ Skip list        │");
    EXPECT_EQ(columns(s.text, 15, 5, 24), "│ Word skip list   │");
    EXPECT_EQ(columns(s.text, 16, 5, 24), "│ Trash list       │");
    EXPECT_EQ(columns(s.text, 17, 5, 24), "│ Area selection   │");
    EXPECT_EQ(columns(s.text, 18, 5, 5), "└");
    EXPECT_EQ(columns(s.text, 18, 24, 24), "┘");
    EXPECT_EQ(attrAt(s, 5, 14), "03");
    // The bar on item 1, columns 6 to 23; hot keys in slot 7.
    for (int col = 6; col <= 23; ++col) EXPECT_EQ(attrAt(s, col, 14), "08") << col;
    EXPECT_EQ(attrAt(s, 7, 15), "07");
    EXPECT_EQ(attrAt(s, 8, 15), "05");
    // Up wraps to item 4, Down back to item 1, Down to item 2.
    EXPECT_EQ(attrAt(shots->shots[1], 7, 17), "08");
    EXPECT_EQ(attrAt(shots->shots[1], 7, 14), "07");
    EXPECT_EQ(attrAt(shots->shots[2], 7, 14), "08");
    EXPECT_EQ(attrAt(shots->shots[3], 7, 15), "08");
}

TEST_F(OmenFilterListsTest, TheMenuRunsItsItemsAndComesBack) {
    openOmen();
    // Hot key T (the bar goes with it), Enter on item 2 after Up, hot key S,
    // hot key A (the area selection, not allowed for this packet).
    con().type("t").type("\x1b");
    // This depends on the bar having moved to item 3 with the hot key T: one step up from there is
    // item 2, which Enter opens.
    con().extended(kUp).type("\r").type("\x1b");
    con().type("S").type("\x1b");
    // The notice takes no key, so a pause is queued for it. The next Escape is then for the menu.
    con().type("A").pause(3000);
    con().type("\x1b");
    omenFilterMenu();
    std::vector<std::string> titles;
    // Uses the presentations, since the notice appears without a key being read. A title seen
    // several times in a row is noted once.
    for (const std::string& s : shots->seen) {
        // The frame characters around a title tell the editor's window from the menu items, which
        // carry the same words.
        for (const char* t : {"─ Trash list ─", "─ Word skip list ─", "─ Skip list ─", "not allowed for this packet"})
            if (s.find(t) != std::string::npos && (titles.empty() || titles.back() != t)) titles.push_back(t);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"─ Trash list ─", "─ Word skip list ─", "─ Skip list ─",
                                                "not allowed for this packet"}));
    // After every item the menu is there again.
    EXPECT_NE(shots->shots.back().text.find("│ Area selection   │"), std::string::npos);
    // The editor's window must be gone from the last screen, not merely be covered in part by the
    // menu.
    EXPECT_EQ(shots->shots.back().text.find("─ Trash list ─"), std::string::npos);
    // Nothing was typed: no list was written.
    EXPECT_FALSE(fs::exists(reply("TRASHAB.PST")));
    EXPECT_FALSE(msgbase::openedPacket()->offline_config_changed);
}

TEST_F(OmenFilterListsTest, TheOfflineConfigurationOfAnOmenPacketOpensTheMenu) {
    openOmen();
    // This is the link between the two parts: the offline configuration calls this menu for an
    // OMEN packet only when it has been set.
    setOmenFilterMenu(omenFilterMenu);
    // T opens the trash list, NEW goes into its first entry, and Escape saves it. The second
    // Escape leaves the menu, with no question about sending after it.
    con().type("TNEW\x1b").type("\x1b");
    offlineConfiguration();
    EXPECT_EQ(readFile(reply("TRASHAB.PST")), "NEW\r\n");
    // The flag set by the editor must still be set when the configuration has ended.
    EXPECT_TRUE(msgbase::openedPacket()->offline_config_changed);
}

}  // namespace
}  // namespace quillon::reader
