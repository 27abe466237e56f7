/*
 * Reads, searches and extends tagline files. Reading finds the path, loads all bytes, decides the
 * encoding once for the whole file, then splits it into lines and sorts each by its section word.
 * The random choice works on that parsed list, while the duplicate check and the append go back to
 * the file's bytes. Lookup falls back to the shipped file for a plain name, and the append copies
 * that file first, so both see the same taglines.
 */
#include "compose/tagline_file.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>

#include "platform/cp437.h"
#include "platform/data_files.h"
#include "platform/dos_files.h"

namespace quillon::compose {

namespace {

// Calls fn with every line of the text (without its line end) until fn
// returns false. CR LF, LF and CR each end a line.
template <class Fn>
void forEachLine(std::string_view text, Fn fn) {
    // Empty lines are passed on too: "A", CR LF, CR LF, "B" gives "A", "" and "B". A line end at
    // the very end of the text starts no further line.
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        if (!fn(text.substr(pos, end - pos))) return;
        pos = end;
        if (pos < text.size() && text[pos] == '\r') ++pos;
        if (pos < text.size() && text[pos] == '\n') ++pos;
    }
}

// One line in code page 437, cut to what a line holds.
std::string screenLine(std::string_view raw, bool utf8) {
    std::string line(raw);
    // Conversion comes before the cut, so that the limit counts characters and no UTF-8 sequence
    // is split.
    if (utf8) line = platform::utf8ToCp437(line);
    if (line.size() > TAGLINE_LINE_MAX) line.resize(TAGLINE_LINE_MAX);
    return line;
}

bool startsCaseless(std::string_view text, std::string_view word) {
    return text.size() >= word.size() && platform::equalsCaseless(text.substr(0, word.size()), word);
}

std::string trimmed(std::string_view s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return "";
    const size_t last = s.find_last_not_of(' ');
    return std::string(s.substr(first, last - first + 1));
}

// The section word must start at the first character; a blank before it makes the line a tagline.
// "[altlist] FUN.TAG " gives AltList with "FUN.TAG", while "[COMMENT] Hi" keeps the blank and
// gives " Hi".
TaglineLine classify(std::string line) {
    struct Section {
        const char* word;
        TaglineKind kind;
    };
    static const Section sections[] = {{"[COMMENT]", TaglineKind::Comment},
                                       {"[ALTLIST]", TaglineKind::AltList},
                                       {"[EXTERNAL]", TaglineKind::External}};
    for (const Section& s : sections) {
        const std::string_view word = s.word;
        if (!startsCaseless(line, word)) continue;
        std::string rest = line.substr(word.size());
        if (s.kind == TaglineKind::AltList) rest = trimmed(rest);
        return {s.kind, std::move(rest)};
    }
    return {TaglineKind::Tagline, std::move(line)};
}

// The line end a file uses: CR LF unless it has LF-only lines.
std::string lineEndOf(std::string_view bytes) {
    // A single CR LF anywhere decides for CR LF, as does a file with no LF at all, including an
    // empty one.
    if (bytes.find("\r\n") == std::string_view::npos && bytes.find('\n') != std::string_view::npos)
        return "\n";
    return "\r\n";
}

}  // namespace

size_t TaglineList::taglineCount() const {
    size_t n = 0;
    for (const TaglineLine& l : lines) n += l.kind == TaglineKind::Tagline;
    return n;
}

// Counts n down over the tagline lines alone. With the kinds Comment, Tagline, AltList, Tagline, n
// = 1 gives index 3. An n that is too large gives lines.size(), which must not be used as an
// index.
size_t TaglineList::taglineAt(size_t n) const {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != TaglineKind::Tagline) continue;
        if (n == 0) return i;
        --n;
    }
    return lines.size();
}

TaglineList parseTaglineFile(std::string_view file_bytes) {
    // A UTF-8 file is split on its own bytes before each line is converted.
    const bool utf8 = platform::isValidUtf8(std::string(file_bytes));
    TaglineList list;
    forEachLine(file_bytes, [&](std::string_view raw) {
        if (raw.empty() || raw[0] == ';') return true;
        list.lines.push_back(classify(screenLine(raw, utf8)));
        // False after the 8192nd listed line ends the reading. Skipped lines do not count towards
        // the limit.
        return list.lines.size() < TAGLINE_INDEX_MAX;
    });
    return list;
}

std::string findTaglineFile(const std::string& name) {
    if (name.empty()) return "";
    const std::string path = platform::normalizePath(name);
    if (platform::fileExists(path)) return path;
    // A name with a path gets no fallback; it is found where it says or not at all.
    return platform::isPlainFileName(name) ? platform::findDataFile(name) : "";
}

std::optional<TaglineList> readTaglineFile(const std::string& name) {
    const std::string path = findTaglineFile(name);
    if (path.empty()) return std::nullopt;
    auto bytes = platform::readWholeFile(path);
    if (!bytes) return std::nullopt;
    return parseTaglineFile(*bytes);
}

RandomSource clockSeededRandom() {
    // std::function needs a copyable target. Through the shared pointer, copies of the source
    // continue one sequence instead of each repeating it.
    auto engine = std::make_shared<std::mt19937>(
        static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    return [engine] { return static_cast<uint32_t>((*engine)()); };
}

std::optional<size_t> randomTaglineIndex(const TaglineList& list, const RandomSource& random) {
    const size_t count = list.taglineCount();
    if (count == 0) return std::nullopt;
    // An empty source gets a new engine for this one number.
    const uint32_t r = random ? random() : clockSeededRandom()();
    // count is not zero here, so the remainder is defined. With 5 taglines, r = 12 gives 2, the
    // third tagline.
    return list.taglineAt(r % count);
}

std::string fitTagline(std::string_view text, int screen_width) {
    size_t limit = TAGLINE_TEXT_MAX;
    // Compared as int, because a width below 8 makes the difference negative. Width 80 gives 72
    // characters, width 100 stays at 75, and width 5 gives 0.
    if (screen_width - 8 < static_cast<int>(limit)) limit = static_cast<size_t>(std::max(0, screen_width - 8));
    return std::string(text.substr(0, limit));
}

bool taglineFileHas(const std::string& name, std::string_view text) {
    const std::string path = findTaglineFile(name);
    if (path.empty()) return false;
    auto bytes = platform::readWholeFile(path);
    if (!bytes) return false;
    const bool utf8 = platform::isValidUtf8(*bytes);
    const std::string wanted = platform::upperAscii(text);
    bool found = false;
    // Compares whole lines as they stand in the file: section words and trailing blanks count, and
    // there is no cut at 255 characters. The first match ends the search.
    forEachLine(*bytes, [&](std::string_view raw) {
        std::string line(raw);
        if (utf8) line = platform::utf8ToCp437(line);
        found = platform::upperAscii(line) == wanted;
        return !found;
    });
    return found;
}

bool appendTaglineLine(const std::string& name, std::string_view text) {
    if (name.empty()) return false;
    const std::string path = platform::normalizePath(name);
    if (!platform::fileExists(path) && platform::isPlainFileName(name)) {
        const std::string shipped = platform::findDataFile(name);
        // Giving up here matters: a new file holding just this tagline would hide the shipped one
        // from findTaglineFile().
        if (!shipped.empty() && !platform::copyFile(shipped, path)) return false;
    }
    // Read after the copy, so that a file just copied sets the encoding and line end of the new
    // line. A file of plain ASCII counts as UTF-8.
    const std::string old = platform::readWholeFile(path).value_or("");
    std::string out;
    const std::string eol = lineEndOf(old);
    // Without this, a last line that has no line end would run together with the new tagline.
    if (!old.empty() && old.back() != '\n' && old.back() != '\r') out += eol;
    // A file that is UTF-8 (or new) stays UTF-8; a code page 437 file keeps
    // its bytes.
    out += platform::isValidUtf8(old) ? platform::cp437ToUtf8(std::string(text)) : std::string(text);
    out += eol;
    // The tagline files are the user's own, kept wherever the user likes.
    platform::DosFile file;
    return file.open(path, platform::OpenMode::Append, platform::Links::Follow) && file.write(out);
}

}  // namespace quillon::compose
