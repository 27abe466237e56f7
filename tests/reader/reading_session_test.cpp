// Reading a packet end to end in a real terminal: quillon-readpkt runs in
// a tmux pane on a home laid out with the shipped data files, keys are sent
// as a user types them, and the pane, the exit status, the terminal modes
// and the status file are checked afterwards.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frame/preferences.h"
#include "support/bluewave_builder.h"
#include "support/demo_home.h"
#include "support/test_paths.h"
#include "support/tmux_session.h"

namespace quillon::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kLangAreaListTitle = 21;
constexpr int kLangReadingCaption = 62;
constexpr int kLangScanNumber = 69;
constexpr int kLangScanFrom = 70;
constexpr int kLangScanTo = 71;
constexpr int kLangScanSubject = 72;
constexpr int kLangMessageCaption = 73;
constexpr int kLangFromCaption = 74;
constexpr int kLangToCaption = 75;
constexpr int kLangSubjectCaption = 76;
constexpr int kLangPersonalResultTitle = 89;
constexpr int kLangReadThemAll = 92;

// "·": a count of 0 in the reading area list (code page 437 byte 250).
const std::string kMiddleDot = "\u00B7";

// The screen row (from 1) showing text, 0 when none does.
int rowOf(const std::string& pane, const std::string& text) {
    for (int r = 1; r <= 25; ++r)
        if (TmuxSession::cells(pane, r, 1, 80).find(text) != std::string::npos) return r;
    return 0;
}

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    size_t start = s.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : s.substr(start);
}

class ReadingSession : public ::testing::Test {
protected:
    void SetUp() override {
        if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
        program_ = binaryDir() / "tools" / "quillon-readpkt";
        ASSERT_TRUE(fs::exists(program_)) << program_;
        ASSERT_TRUE(makeDemoHome(home_.path()));
        strings_ = demoLanguage(home_.path());
        ASSERT_EQ(strings_.size(), 275u);
    }

    // Two areas; message 2 of the first is to the user. Subjects sort in
    // packet order, so the display order (sorted by subject) is the
    // packet's.
    std::string writePacket() {
        BlueWaveBuilder b("E2EBBS");
        b.area("1", "GENERAL", "General chat")
            .message("Ann Able", "All", "Alpha one", "Alpha text line\r")
            .message("Bob Baker", "John Doe", "Bravo two", "Bravo text line\r")
            .message("Cid Cole", "All", "Charlie three", "Charlie text line\r");
        b.area("2", "TECH", "Tech talk")
            .message("Dee Dunn", "All", "Delta four", "Delta text line\r")
            .message("Eve Eden", "All", "Echo five", "Echo text line\r");
        b.write(home_ / "PKT");
        return "PKT";
    }

    // Starts the program on dir (relative to the home) in an 80 x 25 pane.
    // Afterwards the pane's shell leaves the exit status and the terminal
    // modes in files of the home.
    void start(const std::string& dir) {
        const std::string script = "cd " + shellWord(home_.path().string()) + " && " +
                                   shellWord(program_.string()) + " " + shellWord(dir) +
                                   " 2>err.txt; echo $? > status.tmp && mv status.tmp status.txt;"
                                   " stty -a > stty.tmp && mv stty.tmp stty.txt; exec sleep 60";
        tmux_ = std::make_unique<TmuxSession>("sh -c " + shellWord(script));
        EXPECT_TRUE(tmux_->running()) << "tmux could not start a session";
    }

    // Waits for the program's end; its exit status, or -1 when it did not end.
    int exitStatus() {
        if (!TmuxSession::waitForFile((home_ / "status.txt").string())) return -1;
        return std::atoi(readFile(home_ / "status.txt").c_str());
    }

    // The terminal after the program: cooked and echoing.
    void expectSaneTerminal() {
        ASSERT_TRUE(TmuxSession::waitForFile((home_ / "stty.txt").string()));
        const std::string stty = readFile(home_ / "stty.txt");
        EXPECT_NE(stty.find(" icanon"), std::string::npos) << stty;
        EXPECT_EQ(stty.find("-icanon"), std::string::npos) << stty;
        EXPECT_NE(stty.find(" echo "), std::string::npos) << stty;
        EXPECT_EQ(stty.find("-echo "), std::string::npos) << stty;
    }

    std::vector<uint16_t> statusWords() {
        const std::string bytes = readFile(home_ / "PKT" / "E2EBBS.XTI");
        std::vector<uint16_t> words;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            words.push_back(static_cast<uint16_t>(static_cast<uint8_t>(bytes[i]) |
                                                  static_cast<uint8_t>(bytes[i + 1]) << 8));
        return words;
    }

    // The first personal-mail scan of the packet shows its result box:
    // leave it with Escape ("nothing") and wait for the area list.
    void passPersonalResult() {
        ASSERT_TRUE(tmux_->waitFor(strings_[kLangReadThemAll])) << tmux_->last();
        EXPECT_NE(tmux_->last().find(strings_[kLangPersonalResultTitle]), std::string::npos) << tmux_->last();
        tmux_->keys("Escape");
        ASSERT_TRUE(tmux_->waitGone(strings_[kLangReadThemAll])) << tmux_->last();
        ASSERT_TRUE(tmux_->waitFor("General chat")) << tmux_->last();
    }

    // The message view shows position/count on row 2.
    bool waitForView(const std::string& counter, const std::string& text_line) {
        return tmux_->waitUntil([&](const std::string& pane) {
            return TmuxSession::cells(pane, 2, 1, 80).find(counter) != std::string::npos &&
                   rowOf(pane, text_line) >= 7;
        });
    }

    TempDir home_;
    fs::path program_;
    std::vector<std::string> strings_;
    std::unique_ptr<TmuxSession> tmux_;
};

TEST_F(ReadingSession, AreasMessagesAndReadMarksFromStartToEnd) {
    start(writePacket());
    passPersonalResult();

    // The area list: title, one row per area, the three counts ending at
    // columns 62, 68 and 76, a zero count shown as a middle dot.
    std::string pane = tmux_->last();
    EXPECT_NE(TmuxSession::cells(pane, 3, 1, 80).find(strings_[kLangAreaListTitle]), std::string::npos) << pane;
    struct AreaRow {
        const char* number;
        const char* title;
        std::string messages, personal, unread;
    };
    const AreaRow rows[] = {{"1", "General chat", "3", "1", "3"}, {"2", "Tech talk", "2", kMiddleDot, "2"}};
    for (int i = 0; i < 2; ++i) {
        const AreaRow& want = rows[i];
        SCOPED_TRACE(want.title);
        const int r = 6 + i;
        EXPECT_EQ(trimmed(TmuxSession::cells(pane, r, 4, 9)), want.number) << pane;
        EXPECT_EQ(TmuxSession::cells(pane, r, 11, 10 + static_cast<int>(std::string(want.title).size())),
                  want.title)
            << pane;
        EXPECT_EQ(trimmed(TmuxSession::cells(pane, r, 58, 62)), want.messages) << pane;
        EXPECT_EQ(trimmed(TmuxSession::cells(pane, r, 64, 68)), want.personal) << pane;
        EXPECT_EQ(trimmed(TmuxSession::cells(pane, r, 72, 76)), want.unread) << pane;
    }

    // Enter on the first area: the title scan (the built-in preferences go
    // to it first), one row per message in display order.
    tmux_->keys("Enter");
    ASSERT_TRUE(tmux_->waitFor("Charlie three")) << tmux_->last();
    pane = tmux_->last();
    EXPECT_NE(TmuxSession::cells(pane, 1, 1, 80).find("General chat"), std::string::npos) << pane;
    const struct {
        const char* number;
        const char* from;
        const char* subject;
    } scan[] = {{"1", "Ann Able", "Alpha one"}, {"2", "Bob Baker", "Bravo two"}, {"3", "Cid Cole", "Charlie three"}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(scan[i].from);
        const std::string line = TmuxSession::cells(pane, 4 + i, 1, 80);
        EXPECT_EQ(trimmed(line.substr(0, 7)), scan[i].number) << pane;
        EXPECT_NE(line.find(scan[i].from), std::string::npos) << pane;
        EXPECT_NE(line.find(scan[i].subject), std::string::npos) << pane;
    }

    // Enter opens the message under the bar: the first unread one.
    tmux_->keys("Enter");
    ASSERT_TRUE(waitForView("1/3  #1", "Alpha text line")) << tmux_->last();
    pane = tmux_->last();
    EXPECT_NE(TmuxSession::cells(pane, 3, 1, 80).find("Ann Able"), std::string::npos) << pane;
    EXPECT_NE(TmuxSession::cells(pane, 5, 1, 80).find("Alpha one"), std::string::npos) << pane;

    // Next message, then back.
    tmux_->keys("Right");
    ASSERT_TRUE(waitForView("2/3  #2", "Bravo text line")) << tmux_->last();
    EXPECT_NE(TmuxSession::cells(tmux_->last(), 4, 1, 80).find("John Doe"), std::string::npos) << tmux_->last();
    tmux_->keys("Left");
    ASSERT_TRUE(waitForView("1/3  #1", "Alpha text line")) << tmux_->last();

    // Quit: back to the title scan, then out of the reader.
    tmux_->keys("Escape");
    ASSERT_TRUE(tmux_->waitFor("Charlie three")) << tmux_->last();
    ASSERT_EQ(rowOf(tmux_->last(), "Alpha text line"), 0) << tmux_->last();
    tmux_->keys("Escape");
    ASSERT_TRUE(tmux_->waitFor(strings_[kLangAreaListTitle])) << tmux_->last();

    // One message of the first area is still unread.
    ASSERT_TRUE(tmux_->waitUntil([](const std::string& p) {
        return trimmed(TmuxSession::cells(p, 6, 72, 76)) == "1";
    })) << tmux_->last();
    EXPECT_EQ(trimmed(TmuxSession::cells(tmux_->last(), 7, 72, 76)), "2") << tmux_->last();

    // The bar went on to the next area with unread mail: Enter opens it.
    tmux_->keys("Enter");
    ASSERT_TRUE(tmux_->waitFor("Echo five")) << tmux_->last();
    EXPECT_NE(TmuxSession::cells(tmux_->last(), 1, 1, 80).find("Tech talk"), std::string::npos) << tmux_->last();
    tmux_->keys("Escape");
    ASSERT_TRUE(tmux_->waitFor(strings_[kLangAreaListTitle])) << tmux_->last();

    // Escape leaves the list and the program.
    tmux_->keys("Escape");
    EXPECT_EQ(exitStatus(), 0) << readFile(home_ / "err.txt") << tmux_->capture();
    EXPECT_EQ(readFile(home_ / "err.txt"), "");
    expectSaneTerminal();

    // Read bits for exactly the two messages shown; the personal bit of
    // the message to the user as the status file was created.
    const std::vector<uint16_t> want = {0x0001, 0x0005, 0x0000, 0x0000, 0x0000};
    EXPECT_EQ(statusWords(), want);
}

TEST_F(ReadingSession, SecondRunStartsAtTheFirstUnreadMessage) {
    // A packet read once: the status file stays, and the next run counts
    // from it.
    start(writePacket());
    passPersonalResult();
    tmux_->keys("Enter");
    ASSERT_TRUE(tmux_->waitFor("Charlie three")) << tmux_->last();
    tmux_->keys("Enter");
    ASSERT_TRUE(waitForView("1/3  #1", "Alpha text line")) << tmux_->last();
    tmux_->keys("Escape");
    ASSERT_TRUE(tmux_->waitFor("Charlie three")) << tmux_->last();
    tmux_->keys("Escape");
    ASSERT_TRUE(tmux_->waitFor(strings_[kLangAreaListTitle])) << tmux_->last();
    tmux_->keys("Escape");
    ASSERT_EQ(exitStatus(), 0) << readFile(home_ / "err.txt");
    tmux_.reset();
    fs::remove(home_ / "status.txt");
    fs::remove(home_ / "stty.txt");

    start("PKT");
    passPersonalResult();
    std::string pane = tmux_->last();
    EXPECT_EQ(trimmed(TmuxSession::cells(pane, 6, 72, 76)), "2") << pane;
    // The reader starts at the first unread message: Enter in the title
    // scan shows message 2.
    tmux_->keys("Enter");
    ASSERT_TRUE(tmux_->waitFor("Charlie three")) << tmux_->last();
    tmux_->keys("Enter");
    ASSERT_TRUE(waitForView("2/3  #2", "Bravo text line")) << tmux_->last();
    tmux_->keys("Escape");
    ASSERT_TRUE(tmux_->waitFor("Charlie three")) << tmux_->last();
    tmux_->keys("Escape");
    ASSERT_TRUE(tmux_->waitFor(strings_[kLangAreaListTitle])) << tmux_->last();
    tmux_->keys("Escape");
    EXPECT_EQ(exitStatus(), 0) << readFile(home_ / "err.txt");
    expectSaneTerminal();
    const std::vector<uint16_t> want = {0x0001, 0x0005, 0x0000, 0x0000, 0x0000};
    EXPECT_EQ(statusWords(), want);
}

TEST_F(ReadingSession, PersonalMailReadFromTheScanResult) {
    // "Read them all" in the scan's result box: the reader on the gathered
    // list; the read mark goes to the message's own status word.
    start(writePacket());
    ASSERT_TRUE(tmux_->waitFor(strings_[kLangReadThemAll])) << tmux_->last();
    tmux_->keys("Enter");
    ASSERT_TRUE(tmux_->waitFor("Bravo two")) << tmux_->last();
    std::string pane = tmux_->last();
    EXPECT_EQ(rowOf(pane, "Alpha one"), 0) << pane;
    EXPECT_EQ(rowOf(pane, "Delta four"), 0) << pane;
    // The gathered list shows the area tag where an area shows the number.
    EXPECT_NE(TmuxSession::cells(pane, 4, 1, 80).find("GENERAL"), std::string::npos) << pane;
    tmux_->keys("Enter");
    ASSERT_TRUE(waitForView("1/1", "Bravo text line")) << tmux_->last();
    EXPECT_NE(TmuxSession::cells(tmux_->last(), 3, 1, 80).find("Bob Baker"), std::string::npos) << tmux_->last();
    tmux_->keys("Escape");
    ASSERT_TRUE(tmux_->waitUntil([](const std::string& p) {
        return rowOf(p, "Bravo two") > 0 && rowOf(p, "Bravo text line") == 0;
    })) << tmux_->last();
    tmux_->keys("Escape");
    ASSERT_TRUE(tmux_->waitFor(strings_[kLangAreaListTitle])) << tmux_->last();
    // The list counts again after the gathered reading.
    ASSERT_TRUE(tmux_->waitUntil([](const std::string& p) {
        return trimmed(TmuxSession::cells(p, 6, 72, 76)) == "2";
    })) << tmux_->last();
    tmux_->keys("Escape");
    EXPECT_EQ(exitStatus(), 0) << readFile(home_ / "err.txt");
    expectSaneTerminal();
    const std::vector<uint16_t> want = {0x0000, 0x0005, 0x0000, 0x0000, 0x0000};
    EXPECT_EQ(statusWords(), want);
}

TEST_F(ReadingSession, WithoutTitleScanEnterShowsTheMessageAndTheLastMoveLeaves) {
    // DEFAULT.INI in the data directory: no title scan first, no personal
    // mail scan.
    frame::PreferenceRecord prefs{};
    frame::setBuiltinPreferences(prefs);
    prefs.read_flags = static_cast<uint16_t>(prefs.read_flags & ~(frame::RF_TITLE_SCAN | frame::RF_TITLE_SCAN_INHERIT |
                                                                  frame::RF_PERSONAL_SCAN |
                                                                  frame::RF_PERSONAL_SCAN_INHERIT));
    writeFile(home_ / "DATA" / "DEFAULT.INI", std::string(reinterpret_cast<const char*>(&prefs), sizeof prefs));

    start(writePacket());
    ASSERT_TRUE(tmux_->waitFor("General chat")) << tmux_->last();
    EXPECT_EQ(tmux_->last().find(strings_[kLangReadThemAll]), std::string::npos) << tmux_->last();
    tmux_->keys("Enter");
    ASSERT_TRUE(waitForView("1/3  #1", "Alpha text line")) << tmux_->last();
    tmux_->keys("Right");
    ASSERT_TRUE(waitForView("2/3  #2", "Bravo text line")) << tmux_->last();
    tmux_->keys("Enter");  // Enter is bound to "next message" as well
    ASSERT_TRUE(waitForView("3/3  #3", "Charlie text line")) << tmux_->last();
    // Next at the last message leaves the reader: the area list again.
    tmux_->keys("Right");
    ASSERT_TRUE(tmux_->waitFor(strings_[kLangAreaListTitle])) << tmux_->last();
    ASSERT_TRUE(tmux_->waitUntil([](const std::string& p) {
        return TmuxSession::cells(p, 6, 76, 76) == kMiddleDot;
    })) << tmux_->last();

    // Escape in the message view leaves the reader at once.
    tmux_->keys("Enter");
    ASSERT_TRUE(waitForView("1/2  #1", "Delta text line")) << tmux_->last();
    tmux_->keys("Escape");
    ASSERT_TRUE(tmux_->waitFor(strings_[kLangAreaListTitle])) << tmux_->last();
    EXPECT_EQ(rowOf(tmux_->last(), "Echo five"), 0) << tmux_->last();
    tmux_->keys("Escape");
    EXPECT_EQ(exitStatus(), 0) << readFile(home_ / "err.txt");
    expectSaneTerminal();
    const std::vector<uint16_t> want = {0x0001, 0x0005, 0x0001, 0x0001, 0x0000};
    EXPECT_EQ(statusWords(), want);
}

TEST_F(ReadingSession, PacketThatDoesNotOpenEndsWithAReason) {
    // An area file too short for its header: the packet opening fails after
    // the screen was set up.
    writePacket();
    fs::create_directories(home_ / "BAD");
    writeFile(home_ / "BAD" / "BADBBS.INF", std::string(100, 'x'));

    struct Case {
        const char* dir;
        const char* reason;
    };
    const Case cases[] = {
        {"EMPTY", "no such directory"},
        {"DOWNLOAD", "no area file (*.INF) found"},
        {"BAD", "a packet file is missing or unreadable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        fs::remove(home_ / "status.txt");
        fs::remove(home_ / "stty.txt");
        start(c.dir);
        const int status = exitStatus();
        EXPECT_NE(status, 0);
        EXPECT_NE(status, -1);
        const std::string err = readFile(home_ / "err.txt");
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
        // One line.
        ASSERT_FALSE(err.empty());
        EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
        expectSaneTerminal();
        tmux_.reset();
    }
    // The failed opening left no status file behind.
    EXPECT_FALSE(fs::exists(home_ / "BAD" / "BADBBS.XTI"));
}

TEST_F(ReadingSession, CaptionsComeFromTheShippedLanguageFile) {
    // The caption rows show the language file's captions for these screens.
    start(writePacket());
    passPersonalResult();
    std::string pane = tmux_->last();
    const std::string& caption = strings_[kLangReadingCaption];
    EXPECT_EQ(TmuxSession::cells(pane, 4, 5, 4 + static_cast<int>(caption.size())), caption) << pane;

    // The title scan's column captions, left to right.
    tmux_->keys("Enter");
    ASSERT_TRUE(tmux_->waitFor("Charlie three")) << tmux_->last();
    pane = tmux_->last();
    const std::string scan_captions = TmuxSession::cells(pane, 2, 1, 80);
    size_t at = 0;
    for (int k : {kLangScanNumber, kLangScanFrom, kLangScanTo, kLangScanSubject}) {
        SCOPED_TRACE(k);
        const std::string want = trimmed(strings_[size_t(k)]);
        const size_t found = scan_captions.find(want, at);
        EXPECT_NE(found, std::string::npos) << pane;
        if (found != std::string::npos) at = found + want.size();
    }

    // The message view's header captions in column 1.
    tmux_->keys("Enter");
    ASSERT_TRUE(waitForView("1/3  #1", "Alpha text line")) << tmux_->last();
    pane = tmux_->last();
    const struct {
        int row;
        int string;
    } header[] = {{2, kLangMessageCaption}, {3, kLangFromCaption}, {4, kLangToCaption}, {5, kLangSubjectCaption}};
    for (const auto& h : header) {
        SCOPED_TRACE(h.row);
        const std::string want = trimmed(strings_[size_t(h.string)]);
        EXPECT_EQ(TmuxSession::cells(pane, h.row, 1, static_cast<int>(want.size())), want) << pane;
    }
    tmux_->keys("Escape");
    ASSERT_TRUE(tmux_->waitFor("Charlie three")) << tmux_->last();
    tmux_->keys("Escape");
    ASSERT_TRUE(tmux_->waitFor(strings_[kLangAreaListTitle])) << tmux_->last();
    tmux_->keys("Escape");
    EXPECT_EQ(exitStatus(), 0);
}

}  // namespace
}  // namespace quillon::testing
