#pragma once
// The message text renderer: turns a message text (or a reply text) into
// display lines without ever holding the text whole.
//
// formatMessageText() scans the text once, through a 4096-byte window, and
// records for every display line where it starts and how many bytes it
// covers (a LineTable); messageTextLine() later reads one line back and
// cleans it for display. While scanning, the formatter picks up the kludge
// facts (character set, message identifier, international address line,
// origin point), the origin line and a subject line at the top of the text.
// Reply texts the user wrote take a simpler path: every line wraps at the
// text width, nothing is joined or recognised.
//
// The packet operations formatText / textLine / formatReplyText /
// replyTextLine reach this code through the TextFormatter textRenderer(),
// which the program's wiring plugs into the open packet's owner.
//
// Invariant: every recorded line's byte count covers exactly the bytes of
// its span that textLine must read (visible characters, joins, line feeds
// and dropped soft breaks), never more than the message text holds.

#include <cstdint>
#include <string>
#include <string_view>

#include "msgbase/packet.h"

namespace quillon::reader {

using msgbase::LineTable;
using msgbase::TextFacts;

// The highest number of display lines a text gets; the rest is not shown.
constexpr int kMaxDisplayLines = 8191;
// The size of the window through which texts are read.
constexpr size_t kTextBlockSize = 4096;

// The renderer's own display switches, program-wide. The reader screen
// toggles them; both start off.
struct RenderOptions {
    bool show_kludges = false;  // kludge, SEEN-BY and subject lines shown
    bool rot13 = false;         // ordinary lines shown rotated by 13
};
RenderOptions& renderOptions();

// The reformat mode (0 off, 1 reflow, 2 reflow and justify): the
// configuration's text justifying setting, which the reader and the
// outbound list change for a while and put back.
uint8_t reformatMode();
void setReformatMode(uint8_t mode);

// Everything one formatting run depends on.
struct FormatSettings {
    uint8_t family = msgbase::FAMILY_BLUEWAVE;  // packet family code
    int text_width = 79;       // columns a reflowed line may use
    int screen_columns = 80;   // no line is longer than this minus one
    uint8_t reformat_mode = 0;
    bool soft_cr_normal = false;  // byte 141 is an ordinary character
    bool show_kludges = false;
    bool rot13 = false;
    // The family says the text is UTF-8 (its kludge may say so too).
    bool utf8 = false;
};
// The settings in force for the given packet: its family and text width,
// the screen width, the reformat mode, the effective preferences and the
// render options.
FormatSettings currentFormatSettings(const msgbase::MailPacket& packet);

// Where the formatter reads a text from. at() gives the bytes of the
// 4096-byte window from offset on, refilling the window from offset when
// offset lies outside it (empty at the end of the file); readDirect() reads
// straight from the file and leaves the window alone.
class TextSource {
public:
    virtual ~TextSource() = default;
    virtual std::string_view at(uint32_t offset) = 0;
    virtual size_t readDirect(uint32_t offset, void* out, size_t count) = 0;
};

// What formatMessageText() found besides the lines.
struct FormatResult {
    // False only for a Blue Wave text that does not begin with its space.
    bool ok = false;
    // A subject line at the top of the text ("\xFF@SUBJECT:") replaces the
    // message's subject with this text (at most 60 characters).
    bool subject_found = false;
    std::string subject;
};
// Builds the display lines and the kludge facts of a message text of
// `length` bytes at `offset`. For the Blue Wave family the text's first
// byte is a space that is not shown; when it is anything else the result
// is not ok and the table is empty. A text is read as UTF-8 (lines.utf8)
// when settings.utf8 or its "CHRS:"/"CHARSET:" kludge says UTF-8 and it is
// valid UTF-8 throughout; otherwise byte by byte as always.
FormatResult formatMessageText(TextSource& source, uint32_t offset, uint32_t length,
                               const FormatSettings& settings, LineTable& lines,
                               TextFacts& facts);

// The header fields of a message read as UTF-8, as the screen shows them:
// each field that is UTF-8 becomes code page 437, one glyph a character;
// one that is not (a family may have taken it into code page 437 already)
// stays as it is.
void decodeUtf8Fields(msgbase::MessageHeader& header);

// Display line i (from 1) of a message formatted by formatMessageText; an
// empty text for a line outside the table. A line of a text read as UTF-8
// (lines.utf8) comes as code page 437, one glyph per character.
std::string messageTextLine(TextSource& source, const LineTable& lines, int i,
                            const FormatSettings& settings);
// The same line as the text holds it (UTF-8 stays UTF-8).
std::string writtenMessageLine(TextSource& source, const LineTable& lines, int i,
                               const FormatSettings& settings);

// Builds the display lines of a reply text of `length` bytes from offset 0.
// A text that starts with the UTF-8 reply kludge is read as UTF-8 when it
// is UTF-8 throughout.
void formatReplyLines(TextSource& source, uint32_t length, const FormatSettings& settings,
                      LineTable& lines);
// Display line i (from 1) of a reply text.
std::string replyLine(TextSource& source, const LineTable& lines, int i,
                      const FormatSettings& settings);

// Whether `word`, the text before a colon at the start of a line, makes the
// line a header line of a QWK text: "To", "From" or "Subject" (the long
// forms of the header fields, any case) or "@" and a keyword of letters,
// digits, "-" and "_" ("@MSGID", "@REPLY", "@TZ", "@VIA"). Such lines at
// the top of a QWK text are hidden like kludge lines.
bool isQwkHeaderLineWord(std::string_view word);
// The longest such word.
constexpr size_t kQwkHeaderWordLimit = 24;

// The ROT13 display rule: letters of a line rotated by 13 within their
// case, except in kludge lines, tear lines ("--- ", at least 5 characters)
// and origin lines (" * Origin:", at least 10 characters).
void applyRot13(std::string& line);

// --- the packet side --------------------------------------------------------

// The renderer as the message base's text formatter.
msgbase::TextFormatter& textRenderer();
// Plugs textRenderer() into the open packet's owner (idempotent).
void installTextRenderer();

}  // namespace quillon::reader
