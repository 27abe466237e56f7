// The renderer and the painter together with a left margin: a line the
// renderer wrapped at the text width starts at the margin, every line it
// kept as written starts in column 1, and no line loses its end at the
// screen's edge, whatever kind of line it is.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "compose/translation_tables.h"
#include "frame/config_record.h"
#include "reader/text_painter.h"
#include "reader/text_renderer.h"
#include "support/screen_fixture.h"

namespace quillon::reader {
namespace {

// A message text in memory, handed out whole.
class WholeText : public TextSource {
public:
    explicit WholeText(std::string bytes) : bytes_(std::move(bytes)) {}
    std::string_view at(uint32_t offset) override {
        if (offset >= bytes_.size()) return {};
        return std::string_view(bytes_).substr(offset);
    }
    size_t readDirect(uint32_t offset, void* out, size_t count) override {
        if (offset >= bytes_.size()) return 0;
        count = std::min(count, bytes_.size() - offset);
        std::memcpy(out, bytes_.data() + offset, count);
        return count;
    }

private:
    std::string bytes_;
};

constexpr int kLeftMargin = 5;

class TextLayoutTest : public testing::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        saved_ = frame::config();
        frame::config().left_margin = kLeftMargin;
        frame::config().right_margin = 0;
        compose::resetActiveTables();
        activeSearchWords().clear();
    }
    void TearDown() override {
        frame::config() = saved_;
        setReformatMode(saved_.justify_mode);
        compose::resetActiveTables();
    }

    struct Shown {
        std::vector<std::string> lines;  // the display lines
        std::vector<std::string> rows;   // the rows the painter drew them on
    };
    // Formats a Blue Wave text the way the reader does and paints every
    // display line on rows 1, 2, ...
    Shown show(const std::string& text, uint8_t mode, bool show_kludges) {
        setReformatMode(mode);
        FormatSettings s;
        s.reformat_mode = mode;
        s.screen_columns = 80;
        s.text_width = msgbase::computeTextWidth(80, kLeftMargin, 0);
        s.show_kludges = show_kludges;
        const std::string stored = " " + text;
        WholeText source(stored);
        auto table = std::make_unique<LineTable>();
        TextFacts facts;
        EXPECT_TRUE(formatMessageText(source, 0, static_cast<uint32_t>(stored.size()), s, *table, facts).ok);
        Shown out;
        for (int i = 1; i <= table->count && i <= 25; ++i) {
            out.lines.push_back(messageTextLine(source, *table, i, s));
            drawTextLine(out.lines.back(), i, false, table->reflowed[static_cast<size_t>(i - 1)]);
            std::string row = testing::screenRows(i, i);
            row.pop_back();  // the '\n'
            out.rows.push_back(row);
        }
        return out;
    }
    frame::ConfigRecord saved_{};
};

// 70 characters of words: longer than the room right of the margin when
// kept (it would run to column 74 + margin), wrapped when reflowed.
const std::string kWords = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu";
// A line of 79 characters: the longest a kept line gets.
std::string longLine(const std::string& start) {
    std::string s = start;
    while (s.size() < 79) s += "xy ";
    s.resize(79);
    if (s.back() == ' ') s.back() = 'z';
    return s;
}

TEST_F(TextLayoutTest, EveryLineKindIsDrawnWholeAtItsColumn) {
    struct Case {
        const char* name;
        std::string text;
        uint8_t mode;
        bool show_kludges;
        int line;    // the display line looked at (from 1)
        int column;  // where it starts
    };
    const std::vector<Case> cases = {
        {"a plain line reflows to the margin", kWords + "\r", 1, false, 1, kLeftMargin},
        {"its wrapped rest too", kWords + " " + kWords + "\r", 1, false, 2, kLeftMargin},
        {"a plain line with reformatting off", longLine("plain ") + "\r", 0, false, 1, 1},
        {"a line beginning with a space", longLine(" indented ") + "\r", 1, false, 1, 1},
        {"a quote", longLine("> quoted ") + "\r", 1, false, 1, 1},
        {"initials and a quote mark", longLine("MB> quoted ") + "\r", 1, false, 1, 1},
        {"a quote mark after a double quote", longLine("\"a> said ") + "\r", 1, false, 1, 1},
        {"a quote mark after an apostrophe", longLine("'a> said ") + "\r", 1, false, 1, 1},
        {"a quote mark after a less-than sign", longLine("<b> bold ") + "\r", 1, false, 1, 1},
        {"a quote mark at the sixth column", longLine("abcde> x ") + "\r", 1, false, 1, 1},
        {"the rest of a long kept quote", "> " + kWords + " " + kWords + " " + kWords + "\r", 1, false, 2, 1},
        {"a tear line", longLine("--- Editor ") + "\r", 1, false, 1, 1},
        {"a tagline", longLine("... tagline ") + "\r", 1, false, 1, 1},
        {"an origin line", longLine(" * Origin: Board ") + "\r", 1, false, 1, 1},
        {"a plain line after the origin line", "Body\r * Origin: Board (1:2/3)\r" + longLine("After ") + "\r",
         1, false, 3, 1},
        {"a SEEN-BY line shown", "Body\r * Origin: Board (1:2/3)\r" + longLine("SEEN-BY: 1/2 ") + "\r", 1, true,
         3, 1},
        {"a kludge line shown", "\x01" + longLine("PID: editor ") + "\rBody\r", 1, true, 1, 1},
        {"a subject line shown", "\xFF@SUBJECT:" + longLine(" New subject ") + "\rBody\r", 1, true, 1, 1},
        {"justified plain text at the margin", kWords + " " + kWords + "\r", 2, false, 1, kLeftMargin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::resetHeadlessScreen();
        const Shown shown = show(c.text, c.mode, c.show_kludges);
        ASSERT_GE(shown.lines.size(), static_cast<size_t>(c.line));
        const std::string& line = shown.lines[static_cast<size_t>(c.line - 1)];
        const std::string& row = shown.rows[static_cast<size_t>(c.line - 1)];
        ASSERT_FALSE(line.empty());
        // The line starts at its column ...
        EXPECT_EQ(row.find_first_not_of(' '), static_cast<size_t>(c.column - 1) + line.find_first_not_of(' '));
        // ... and every display line of the text is on the screen whole:
        // its characters in order (justifying only adds blanks).
        for (size_t i = 0; i < shown.lines.size(); ++i) {
            SCOPED_TRACE(i + 1);
            std::string squeezed_row, squeezed_line;
            for (char ch : shown.rows[i]) if (ch != ' ') squeezed_row += ch;
            for (char ch : shown.lines[i]) if (ch != ' ') squeezed_line += ch;
            // Kludge and subject bytes come out as their glyphs; compare
            // the plain ASCII tail.
            if (!shown.lines[i].empty() && static_cast<unsigned char>(shown.lines[i][0]) < 0x20) {
                EXPECT_EQ(squeezed_row.substr(squeezed_row.size() - (squeezed_line.size() - 1)),
                          squeezed_line.substr(1));
            } else if (!shown.lines[i].empty() && static_cast<unsigned char>(shown.lines[i][0]) >= 0x80) {
                EXPECT_EQ(squeezed_row.substr(squeezed_row.size() - (squeezed_line.size() - 1)),
                          squeezed_line.substr(1));
            } else {
                EXPECT_EQ(squeezed_row, squeezed_line);
            }
        }
    }
}

}  // namespace
}  // namespace quillon::reader
