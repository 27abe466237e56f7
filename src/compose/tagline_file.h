#pragma once
// Tagline files: plain text files of one-line sayings for the end of an
// outgoing message, written "... " + the saying.
//
// A line of the file is, by its start (section words in any case):
//   empty or ";"      ignored, not listed
//   "[COMMENT]" text  listed, never chosen
//   "[ALTLIST]" name  listed; choosing it switches to that tagline file
//   "[EXTERNAL]" text listed; choosing it asks the external tagline manager
//   anything else     a tagline
// Lines end with CR LF, LF or CR; a line is taken up to 255 characters (the
// rest of a longer one is dropped), and only the first 8192 listed lines
// are seen. The file is the user's own: it is read as UTF-8 when it is
// valid UTF-8 and as code page 437 otherwise, and the lines come out in
// code page 437.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::compose {

constexpr size_t TAGLINE_LINE_MAX = 255;
constexpr size_t TAGLINE_INDEX_MAX = 8192;
// A tagline goes into a message with at most this many characters.
constexpr size_t TAGLINE_TEXT_MAX = 75;
constexpr const char* DEFAULT_TAGLINE_FILE = "DEFAULT.TAG";

enum class TaglineKind { Tagline, Comment, AltList, External };

struct TaglineLine {
    TaglineKind kind = TaglineKind::Tagline;
    std::string text;  // without the section word; an [ALTLIST] name trimmed
};

struct TaglineList {
    std::vector<TaglineLine> lines;
    size_t taglineCount() const;
    // Index into lines of the n-th tagline line (0-based); n < taglineCount().
    size_t taglineAt(size_t n) const;
};

// The listed lines of a file's bytes.
TaglineList parseTaglineFile(std::string_view file_bytes);

// Where the tagline file called name is read from: the file itself (any
// case, "\" or "/"), or for a plain name missing here the shipped file of
// that name in the data directories. "" when there is none.
std::string findTaglineFile(const std::string& name);
// The lines of that file; nothing when it is missing.
std::optional<TaglineList> readTaglineFile(const std::string& name);

// A number from a random source; the choice takes it modulo a count.
using RandomSource = std::function<uint32_t()>;
// A source seeded from the clock.
RandomSource clockSeededRandom();
// Index into list.lines of a tagline picked at random, every tagline line
// equally likely; nothing when the list holds no tagline line.
std::optional<size_t> randomTaglineIndex(const TaglineList& list, const RandomSource& random);

// A tagline cut to fit a message: the screen width less 8 characters, and
// TAGLINE_TEXT_MAX.
std::string fitTagline(std::string_view text, int screen_width);

// Whether the file has a line equal to text without regard to case.
bool taglineFileHas(const std::string& name, std::string_view text);
// Appends text (code page 437) as a new line of the tagline file called
// name, in the file's own encoding and line ends (UTF-8 and CR LF for a
// new file). A plain name that is missing here but shipped in the data
// directories starts as a copy of the shipped file, so that the user's
// additions join the taglines read so far. False when it cannot be written.
bool appendTaglineLine(const std::string& name, std::string_view text);

}  // namespace quillon::compose
