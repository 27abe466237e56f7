#include "reader/text_renderer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "frame/config_record.h"
#include "frame/preferences.h"
#include "msgbase/open_packet.h"
#include "msgbase/reply_store.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"

namespace quillon::reader {

namespace {

constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kSoftBreak = 141;
constexpr uint8_t kQwkLineEnd = 227;  // QWK texts end their lines with 0xE3
constexpr uint8_t kKludgeByte = 1;
constexpr std::string_view kSubjectPrefix("\xFF@SUBJECT:", 10);
constexpr std::string_view kOriginPrefix(" * Origin:");
constexpr std::string_view kSeenByPrefix("SEEN-BY:");
constexpr size_t kSubjectLimit = 60;
constexpr size_t kSubjectBytes = sizeof(msgbase::MessageHeader::subject) - 1;
constexpr size_t kCharsetLimit = 20;
constexpr size_t kAddressLimit = 79;
constexpr size_t kOriginLineLimit = 255;
// Bytes after a carriage return that decide whether the next line joins.
constexpr size_t kLookAhead = 10;
// A display line never covers more bytes than its table entry can count.
constexpr int kMaxLineBytes = std::numeric_limits<decltype(LineTable::length)::value_type>::max();
// Widths beyond any screen are cut here, so the line buffer stays small.
constexpr int kMaxWrapWidth = 1024;

constexpr uint8_t kColon = ':';

bool startsWith(const uint8_t* p, size_t n, std::string_view prefix) {
    return n >= prefix.size() && std::memcmp(p, prefix.data(), prefix.size()) == 0;
}

// Whether b may follow in a UTF-8 sequence (10xxxxxx).
bool isContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// One pass over a text, building display lines.
//
// In UTF-8 mode a character is one UTF-8 sequence: the widths, the wrap and
// the recognition lengths count characters (chars_), the table and the
// invariant below count bytes. The first byte that does not fit UTF-8 (a
// stray continuation, an overlong or surrogate form, a sequence cut by a
// line end or by the end of the text) stops the pass as invalid; the
// caller then reads the text through the table instead.
//
// Invariant: raw_[0..raw_len_) are the characters of the line being built;
// every byte of the file between line_start_ and the current position is
// either one of those characters or one of the skipped_ line feeds and
// soft breaks (the space at a wrap ends the line before it and belongs to
// neither line). skips_ holds, for each skipped byte in order, how many
// characters preceded it, so that the file offset of raw_[j] is
// line_start_ + j + (skipped bytes before it).
class LineBuilder {
public:
    LineBuilder(TextSource& source, const FormatSettings& settings, LineTable& lines,
                TextFacts* facts, bool reply, bool utf8)
        : source_(source), lines_(lines), facts_(facts), reply_(reply),
          qwk_(!reply && settings.family == msgbase::FAMILY_QWK),
          reflow_mode_(!reply && settings.reformat_mode != 0),
          // In UTF-8 byte 141 continues a sequence; it is no soft break.
          soft_break_(!settings.soft_cr_normal && !utf8),
          show_kludges_(settings.show_kludges), utf8_(utf8), room_(utf8 ? 4 : 1) {
        int width = std::clamp(settings.text_width, 1, kMaxWrapWidth);
        int hard = std::clamp(settings.screen_columns - 1, 1, kMaxWrapWidth);
        // Replies wrap every line at the text width; messages wrap at the
        // text width while a line reflows and at the screen's edge always.
        wrap_reflow_ = width;
        wrap_hard_ = reply ? width : hard;
        capacity_ = std::max(wrap_reflow_, wrap_hard_) * room_ + 4 * room_;
        raw_.resize(capacity_);
        wrap_min_ = std::min(wrap_reflow_, wrap_hard_);
        std::fill(std::begin(special_), std::end(special_), false);
        special_[kLineFeed] = special_[kCarriageReturn] = true;
        if (soft_break_) special_[kSoftBreak] = true;
        // Sequences are taken byte by byte; only ASCII runs are copied.
        if (utf8_) std::fill(std::begin(special_) + 0x80, std::end(special_), true);
        // A QWK header line is known at its colon, which may come after
        // the bytes the fast path copies.
        if (qwk_) special_[kQwkLineEnd] = special_[kColon] = true;
        reflow_ = reflow_mode_;
    }

    void run(uint32_t begin, uint32_t end) {
        lines_.count = 0;
        lines_.reflowed.reset();
        lines_.start[0] = begin;
        lines_.length[0] = 0;
        line_start_ = begin;
        uint32_t pos = begin;
        while (pos < end && !stopped_) {
            std::string_view window = source_.at(pos);
            if (window.empty()) {
                end = pos;  // the file holds less than the text claims
                break;
            }
            size_t n = std::min<size_t>(window.size(), end - pos);
            const auto* p = reinterpret_cast<const uint8_t*>(window.data());
            for (size_t k = 0; k < n && !stopped_; ++k) {
                uint8_t b = p[k];
                // The common case: characters in the middle of a line, past
                // every recognition length and short of every wrap, copied
                // in one run.
                if (!special_[b] && chars_ >= 10 && need_ == 0) {
                    int len = raw_len_;
                    // The bytes beyond one a character (UTF-8) do not count
                    // towards the width.
                    const int extra = raw_len_ - chars_;
                    const int limit =
                        std::min((reflow_ ? wrap_min_ : wrap_hard_) + extra, kMaxLineBytes - skipped_);
                    if (len < limit) {
                        uint8_t* dst = raw_.data();
                        const bool* special = special_;
                        size_t kk = k;
                        do {
                            dst[len++] = p[kk++];
                        } while (kk < n && len < limit && !special[p[kk]]);
                        chars_ += len - raw_len_;
                        raw_len_ = len;
                        k = kk - 1;
                        continue;
                    }
                }
                uint32_t at = pos + static_cast<uint32_t>(k);
                if (need_ > 0 && (b == kLineFeed || b == kCarriageReturn)) {
                    invalid();  // a sequence cut by a line end
                } else if (b == kLineFeed || (b == kSoftBreak && soft_break_)) {
                    skipByte(at);
                } else if (b == kCarriageReturn ||
                           (qwk_ && b == kQwkLineEnd && qwkLineEnd(at, p + k + 1, window.size() - k - 1, end))) {
                    size_t in_window = std::min<size_t>(window.size() - k - 1, end - at - 1);
                    sourceLineEnd(at, p + k + 1, in_window, end);
                } else {
                    ordinary(b, at);
                }
            }
            pos += static_cast<uint32_t>(n);
        }
        if (need_ > 0) invalid();  // a sequence cut by the end of the text
        if (!stopped_) endDisplayLine(raw_len_, skipped_, end, false, true);
        finish();
    }

    // The pass met bytes that are not UTF-8 (UTF-8 mode only).
    bool failed() const { return invalid_; }

    bool subjectFound() const { return subject_found_; }
    const std::string& subject() const { return subject_; }

private:
    void skipByte(uint32_t at) {
        if (raw_len_ + skipped_ >= kMaxLineBytes) {
            endDisplayLine(raw_len_, skipped_, at, false, false);
            if (stopped_) return;
        }
        skips_.push_back(raw_len_);
        ++skipped_;
    }

    // Skipped bytes that came before raw_[j].
    int skippedBefore(int j) const {
        return static_cast<int>(std::upper_bound(skips_.begin(), skips_.end(), j) - skips_.begin());
    }

    void append(uint8_t b) {
        raw_[raw_len_++] = b;
        if (!utf8_ || !isContinuation(b)) ++chars_;
    }

    void invalid() {
        invalid_ = true;
        stopped_ = true;
    }

    // Takes the first byte of a UTF-8 sequence: how many bytes follow and
    // the range the next one must lie in (which rules out overlong forms,
    // surrogates and code points beyond U+10FFFF). False when b cannot
    // start a sequence.
    bool startSequence(uint8_t b) {
        lo_ = 0x80;
        hi_ = 0xBF;
        if (b < 0x80) return true;
        // The subject line's lead byte, at the very start of a text.
        if (b == 0xFF && first_line_ && raw_len_ == 0 && !reply_) return true;
        if (b >= 0xC2 && b <= 0xDF) {
            need_ = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need_ = 2;
            if (b == 0xE0) lo_ = 0xA0;
            if (b == 0xED) hi_ = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            need_ = 3;
            if (b == 0xF0) lo_ = 0x90;
            if (b == 0xF4) hi_ = 0x8F;
        } else {
            return false;
        }
        return true;
    }

    // A QWK 0xE3 ends the line unless, in UTF-8, it starts a sequence: two
    // continuation bytes after it (a line never starts with one).
    bool qwkLineEnd(uint32_t at, const uint8_t* next, size_t in_window, uint32_t end) {
        if (!utf8_) return true;
        if (need_ > 0) return false;  // not UTF-8 here; ordinary() says so
        uint8_t ahead[2];
        size_t want = std::min<size_t>(2, end - at - 1);
        size_t got = want;
        if (in_window >= want)
            std::memcpy(ahead, next, want);
        else
            got = source_.readDirect(at + 1, ahead, want);
        return !(got == 2 && isContinuation(ahead[0]) && isContinuation(ahead[1]));
    }

    void ordinary(uint8_t b, uint32_t at) {
        if (utf8_) {
            if (need_ > 0) {
                // The rest of a sequence: never a wrap point, no new character.
                if (b < lo_ || b > hi_) return invalid();
                lo_ = 0x80;
                hi_ = 0xBF;
                --need_;
                append(b);
                return;
            }
            if (!startSequence(b)) return invalid();
        }
        if (raw_len_ > 0 &&
            (chars_ >= wrap_hard_ || (reflow_ && chars_ >= wrap_reflow_) ||
             raw_len_ + skipped_ + room_ > kMaxLineBytes || raw_len_ + room_ + 1 >= capacity_)) {
            if (wrap(b, at) || stopped_) return;
        }
        append(b);
        if (!reply_) recognise();
    }

    // Ends the display line because it is full. True when b was the space
    // the line broke at (it is shown on neither line).
    bool wrap(uint8_t b, uint32_t at) {
        if (b == ' ') {
            endDisplayLine(raw_len_, skipped_, at + 1, false, false);
            return true;
        }
        int j = raw_len_ - 1;
        // A subject line is cut hard: breaking it at its first space would
        // leave nothing of the subject on the line it is taken from.
        if (subject_line_) j = 0;
        while (j >= 1 && raw_[j] != ' ') --j;
        if (j >= 1) {
            // The words after the space move to the next line, together with
            // the line feeds and soft breaks that came after the space.
            int skipped_before = skippedBefore(j);
            int tail = raw_len_ - j - 1;
            tail_skips_.clear();
            for (size_t q = static_cast<size_t>(skipped_before); q < skips_.size(); ++q)
                tail_skips_.push_back(skips_[q] - (j + 1));
            uint32_t next = line_start_ + static_cast<uint32_t>(j + skipped_before) + 1;
            endDisplayLine(j, skipped_before, next, false, false);
            if (stopped_) return true;
            std::memmove(raw_.data(), raw_.data() + j + 1, static_cast<size_t>(tail));
            raw_len_ = tail;
            chars_ = utf8_ ? static_cast<int>(std::count_if(raw_.begin(), raw_.begin() + tail,
                                                             [](uint8_t c) { return !isContinuation(c); }))
                           : tail;
            skips_.swap(tail_skips_);
            skipped_ = static_cast<int>(skips_.size());
            return false;
        }
        endDisplayLine(raw_len_, skipped_, at, false, false);
        return false;
    }

    bool rawStarts(std::string_view prefix) const {
        return startsWith(raw_.data(), static_cast<size_t>(raw_len_), prefix);
    }

    // The recognition made while a message line grows, each test at the
    // moment the line reaches the length (in characters) it needs. Every
    // prefix looked for is ASCII, so in UTF-8 the bytes compared are the
    // same characters.
    void recognise() {
        const int len = chars_;
        const uint8_t last = raw_[static_cast<size_t>(raw_len_ - 1)];
        if (len == 1 && first_segment_) source_kludge_ = raw_[0] == kKludgeByte;
        if (qwk_ && top_block_ && first_segment_ && !source_kludge_ && last == kColon &&
            size_t(raw_len_) <= kQwkHeaderWordLimit + 1 &&
            isQwkHeaderLineWord(std::string_view(reinterpret_cast<const char*>(raw_.data()), size_t(raw_len_ - 1)))) {
            source_kludge_ = true;
            reflow_ = false;
        }
        if (len == 8 && origin_seen_ && first_segment_) {
            // Only the first piece of a source line decides: the rest of a
            // long SEEN-BY line that wrapped stays hidden with it.
            seen_by_ = rawStarts(kSeenByPrefix);
            reflow_ = false;
        }
        if (len == 10) {
            if (first_line_ && rawStarts(kSubjectPrefix)) {
                reflow_ = false;
                subject_line_ = true;
            }
            if (rawStarts(kOriginPrefix)) {
                origin_seen_ = true;
                reflow_ = false;
            }
        }
        if (reflow_) {
            if (len == 1 && (raw_[0] == kKludgeByte || raw_[0] == ' '))
                reflow_ = false;
            else if (len == 4 && (rawStarts("--- ") || rawStarts("... ") || rawStarts("~~~ ")))
                reflow_ = false;
            if (len <= 6 && last == '>') reflow_ = false;
        }
    }

    // Whether the source line ending at this carriage return continues
    // with the next one. next/in_window: the bytes after the carriage return
    // that the window holds.
    bool joinsNext(uint32_t at, const uint8_t* next, size_t in_window, uint32_t end) {
        uint8_t ahead[kLookAhead + 1];
        size_t want = std::min<size_t>(kLookAhead + 1, end - at - 1);
        size_t got;
        if (in_window >= want) {
            std::memcpy(ahead, next, want);
            got = want;
        } else {
            got = source_.readDirect(at + 1, ahead, want);
        }
        const uint8_t* la = ahead;
        if (got > 0 && la[0] == kLineFeed) {
            ++la;
            --got;
        }
        got = std::min(got, kLookAhead);
        if (got == 0) return false;  // the end of the text
        uint8_t c0 = la[0];
        if (c0 == kKludgeByte || c0 == ' ' || c0 == kCarriageReturn || (qwk_ && c0 == kQwkLineEnd))
            return false;
        if (c0 == '"' || c0 == '\'' || c0 == '<') return false;
        for (size_t k = 0; k < std::min<size_t>(got, 7); ++k) {
            uint8_t c = la[k];
            if (c == '"' || c == '\'' || c == '<') break;
            // The next line's own end ends the quote test: a ">" further on
            // belongs to the line after it.
            if (c == kCarriageReturn || (qwk_ && c == kQwkLineEnd)) break;
            if (c == '>') return false;
        }
        for (std::string_view prefix : {kOriginPrefix, std::string_view("--- "), std::string_view("... "),
                                        std::string_view("~~~ "), kSubjectPrefix}) {
            if (startsWith(la, got, prefix)) return false;
        }
        if (origin_seen_ && startsWith(la, got, kSeenByPrefix)) return false;
        return true;
    }

    void sourceLineEnd(uint32_t at, const uint8_t* next, size_t in_window, uint32_t end) {
        if (!reply_ && reflow_ && raw_len_ > 0 && raw_len_ + skipped_ < kMaxLineBytes &&
            raw_len_ < capacity_ - 2 && joinsNext(at, next, in_window, end)) {
            append(' ');  // the joined carriage return shows as a space
            return;
        }
        endDisplayLine(raw_len_, skipped_, at + 1, true, false);
    }

    void examineKludge(int vis) {
        const uint8_t* p = raw_.data();
        size_t n = static_cast<size_t>(vis);
        auto value = [&](size_t from, size_t limit) {
            std::string v = from < n ? std::string(reinterpret_cast<const char*>(p) + from, n - from)
                                     : std::string();
            if (v.size() > limit) v.resize(limit);
            return v;
        };
        const uint8_t* kw = p + 1;
        size_t kn = n - 1;
        if (startsWith(kw, kn, "CHRS:")) {
            facts_->charset = value(7, kCharsetLimit);
        } else if (startsWith(kw, kn, "CHARSET:")) {
            facts_->charset = value(10, kCharsetLimit);
        } else if (startsWith(kw, kn, "MSGID:")) {
            facts_->msgid = value(8, kAddressLimit);
        } else if (startsWith(kw, kn, "INTL")) {
            facts_->intl = value(6, kAddressLimit);
        } else if (startsWith(kw, kn, "FMPT")) {
            std::string v = value(6, n);
            size_t k = 0;
            while (k < v.size() && v[k] == ' ') ++k;
            unsigned long point = 0;
            bool overflow = false;
            for (; k < v.size() && v[k] >= '0' && v[k] <= '9'; ++k) {
                point = point * 10 + static_cast<unsigned long>(v[k] - '0');
                if (point > 0xFFFF) overflow = true, point = 0xFFFF;
            }
            // The fact holds points up to 255; a larger point is left
            // unknown (0) so that the address lines are asked instead of
            // showing a wrong number.
            facts_->origin_point = (!overflow && point <= 0xFF) ? static_cast<uint8_t>(point) : 0;
        }
    }

    void endDisplayLine(int vis_raw, int skipped, uint32_t next, bool at_cr, bool text_end) {
        int vis = vis_raw;
        while (vis > 0 && raw_[vis - 1] == ' ') --vis;
        const uint8_t* p = raw_.data();
        if (!reply_ && first_line_ && !text_end && startsWith(p, static_cast<size_t>(vis), kSubjectPrefix)) {
            std::string s(reinterpret_cast<const char*>(p) + kSubjectPrefix.size(),
                          static_cast<size_t>(vis) - kSubjectPrefix.size());
            // The blank after the keyword is not part of the subject.
            s.erase(0, s.find_first_not_of(' '));
            if (utf8_) {
                // 60 characters, and no more bytes than the header's field holds.
                if (platform::utf8Length(s) >= kSubjectLimit || s.size() > kSubjectBytes) {
                    s = std::string(platform::utf8Prefix(s, kSubjectLimit, kSubjectBytes));
                    s = trimRight(std::move(s));
                }
            } else if (s.size() >= kSubjectLimit) {
                s.resize(kSubjectLimit);
                s = trimRight(std::move(s));
            }
            subject_found_ = true;
            subject_ = std::move(s);
            source_subject_ = true;
        }
        bool hidden = !reply_ && !show_kludges_ && (source_kludge_ || seen_by_ || source_subject_);
        if (!hidden) {
            int idx = lines_.count;
            lines_.length[idx] = static_cast<uint16_t>(vis + skipped);
            // Whether the line was wrapped at the text width: the painter
            // draws only such lines from the left margin.
            lines_.reflowed[static_cast<size_t>(idx)] = reply_ || reflow_;
            if (vis > 0) last_non_blank_ = idx;
            ++lines_.count;
        }
        if (!reply_) {
            if (origin_seen_ && !origin_stored_ && startsWith(p, static_cast<size_t>(vis), kOriginPrefix)) {
                facts_->origin_line.assign(reinterpret_cast<const char*>(p),
                                           std::min<size_t>(static_cast<size_t>(vis), kOriginLineLimit));
                origin_stored_ = true;
            }
            if (vis > 0 && p[0] == kKludgeByte) examineKludge(vis);
        }
        if (lines_.count >= kMaxDisplayLines) stopped_ = true;
        lines_.start[lines_.count] = next;
        lines_.length[lines_.count] = 0;
        line_start_ = next;
        raw_len_ = 0;
        chars_ = 0;
        skipped_ = 0;
        skips_.clear();
        first_line_ = false;
        subject_line_ = false;
        if (at_cr) {
            // The header lines of a QWK text are the ones before its first
            // other line.
            if (!source_kludge_) top_block_ = false;
            seen_by_ = false;
            source_kludge_ = false;
            source_subject_ = false;
            first_segment_ = true;
            reflow_ = reflow_mode_;
        } else {
            first_segment_ = false;
        }
    }

    void finish() {
        if (!reply_) {
            size_t space = facts_->charset.find(' ');
            if (space != std::string::npos) facts_->charset.resize(space);
        }
        if (lines_.count == 0) {
            // Every line was hidden: the text still shows one empty line.
            lines_.length[0] = 0;
        }
        lines_.count = static_cast<uint16_t>(last_non_blank_ + 1);
    }

    TextSource& source_;
    LineTable& lines_;
    TextFacts* facts_;
    const bool reply_;
    const bool qwk_;
    const bool reflow_mode_;
    const bool soft_break_;  // byte 141 is a dropped soft break
    const bool show_kludges_;
    const bool utf8_;
    const int room_;  // the most bytes one character takes
    int wrap_reflow_ = 79;
    int wrap_hard_ = 79;
    int capacity_ = 0;

    std::vector<uint8_t> raw_;
    std::vector<int> skips_;
    std::vector<int> tail_skips_;
    bool special_[256];
    int wrap_min_ = 79;
    int raw_len_ = 0;
    int chars_ = 0;  // characters in raw_ (UTF-8 sequences count once)
    // UTF-8: continuation bytes still due, and the range of the next one.
    int need_ = 0;
    uint8_t lo_ = 0x80;
    uint8_t hi_ = 0xBF;
    bool invalid_ = false;
    int skipped_ = 0;
    uint32_t line_start_ = 0;

    bool reflow_ = false;
    bool origin_seen_ = false;
    bool origin_stored_ = false;
    bool seen_by_ = false;
    bool source_kludge_ = false;
    bool source_subject_ = false;
    bool top_block_ = true;      // every source line so far was a kludge or header line
    bool first_line_ = true;     // no display line of the text ended yet
    bool subject_line_ = false;  // the first display line is a subject line
    bool first_segment_ = true;  // the line is the first piece of its source line
    bool stopped_ = false;
    int last_non_blank_ = 0;

    bool subject_found_ = false;
    std::string subject_;
};

// Copies a line's bytes through the window.
std::string readLineBytes(TextSource& source, const LineTable& lines, int i) {
    if (i < 1 || i > lines.count) return {};
    uint32_t pos = lines.start[static_cast<size_t>(i - 1)];
    size_t n = lines.length[static_cast<size_t>(i - 1)];
    std::string bytes;
    bytes.reserve(n);
    while (bytes.size() < n) {
        std::string_view window = source.at(pos);
        if (window.empty()) break;
        size_t take = std::min(window.size(), n - bytes.size());
        bytes.append(window.data(), take);
        pos += static_cast<uint32_t>(take);
    }
    return bytes;
}

// The packet's text file through its own 4096-byte buffer.
class PacketTextSource : public TextSource {
public:
    explicit PacketTextSource(msgbase::MailPacket& packet) : packet_(packet) {}
    std::string_view at(uint32_t offset) override { return packet_.textAt(offset); }
    size_t readDirect(uint32_t offset, void* out, size_t count) override {
        return packet_.readTextFile(offset, out, count);
    }

private:
    msgbase::MailPacket& packet_;
};

// A reply text file read in 4096-byte blocks.
class ReplyFileSource : public TextSource {
public:
    void attach(platform::DosFile* file) {
        file_ = file;
        first_ = 0;
        count_ = 0;
        size_ = file ? std::max<int64_t>(0, file->size()) : 0;
    }
    int64_t size() const { return size_; }
    std::string_view at(uint32_t offset) override {
        if (!file_) return {};
        if (offset >= first_ && offset - first_ < count_)
            return std::string_view(buffer_.data() + (offset - first_), count_ - (offset - first_));
        first_ = offset;
        count_ = readDirect(offset, buffer_.data(), buffer_.size());
        return std::string_view(buffer_.data(), count_);
    }
    size_t readDirect(uint32_t offset, void* out, size_t count) override {
        if (!file_ || offset >= size_ || !file_->seek(offset)) return 0;
        count = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count), size_ - offset));
        return file_->read(out, count);
    }

private:
    platform::DosFile* file_ = nullptr;
    std::array<char, kTextBlockSize> buffer_{};
    uint32_t first_ = 0;
    size_t count_ = 0;
    int64_t size_ = 0;
};

class Renderer : public msgbase::TextFormatter {
public:
    bool formatText(msgbase::MailPacket& packet) override {
        packet.facts.clear();
        PacketTextSource source(packet);
        FormatSettings settings = currentFormatSettings(packet);
        settings.utf8 = packet.loadedMessageIsUtf8();
        FormatResult r = formatMessageText(source, packet.textOffset(), packet.textLength(), settings,
                                           packet.lines, packet.facts);
        if (r.subject_found) setFieldText(msgbase::currentHeader().subject, r.subject);
        if (packet.lines.utf8) packet.noteUtf8Message();
        return r.ok;
    }
    std::string textLine(msgbase::MailPacket& packet, int i) override {
        PacketTextSource source(packet);
        return messageTextLine(source, packet.lines, i, currentFormatSettings(packet));
    }
    std::string writtenTextLine(msgbase::MailPacket& packet, int i) override {
        PacketTextSource source(packet);
        return writtenMessageLine(source, packet.lines, i, currentFormatSettings(packet));
    }
    bool formatReplyText(msgbase::MailPacket& packet) override {
        packet.closeReplyText();
        packet.lines.count = 0;
        reply_packet_ = nullptr;
        reply_source_.attach(nullptr);
        const std::string path = msgbase::replyTextPath();
        if (path.empty() || !packet.reply_text_file.open(path, platform::OpenMode::Read))
            return false;
        packet.reply_text_open = true;
        reply_packet_ = &packet;
        reply_source_.attach(&packet.reply_text_file);
        uint32_t length = static_cast<uint32_t>(
            std::min<int64_t>(reply_source_.size(), std::numeric_limits<uint32_t>::max()));
        formatReplyLines(reply_source_, length, currentFormatSettings(packet), packet.lines);
        return true;
    }
    std::string replyTextLine(msgbase::MailPacket& packet, int i) override {
        if (!packet.reply_text_open || reply_packet_ != &packet) return {};
        return replyLine(reply_source_, packet.lines, i, currentFormatSettings(packet));
    }

private:
    msgbase::MailPacket* reply_packet_ = nullptr;
    ReplyFileSource reply_source_;
};

}  // namespace

bool isQwkHeaderLineWord(std::string_view word) {
    if (word.empty() || word.size() > kQwkHeaderWordLimit) return false;
    if (word[0] == '@') {
        if (word.size() < 2) return false;
        for (char c : word.substr(1))
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
                return false;
        return true;
    }
    return platform::equalsCaseless(word, "To") || platform::equalsCaseless(word, "From") ||
           platform::equalsCaseless(word, "Subject");
}

RenderOptions& renderOptions() {
    static RenderOptions options;
    return options;
}

uint8_t reformatMode() { return frame::config().justify_mode; }
void setReformatMode(uint8_t mode) { frame::config().justify_mode = mode; }

FormatSettings currentFormatSettings(const msgbase::MailPacket& packet) {
    FormatSettings s;
    s.family = packet.family();
    s.text_width = packet.info.text_width;
    s.screen_columns = platform::video().width;
    s.reformat_mode = reformatMode();
    s.soft_cr_normal = frame::prefYes(frame::effectivePreferences().read_flags, frame::RF_SOFT_CR_NORMAL);
    s.show_kludges = renderOptions().show_kludges;
    s.rot13 = renderOptions().rot13;
    return s;
}

FormatResult formatMessageText(TextSource& source, uint32_t offset, uint32_t length,
                               const FormatSettings& settings, LineTable& lines, TextFacts& facts) {
    FormatResult result;
    facts.clear();
    lines.count = 0;
    lines.utf8 = false;
    lines.start[0] = offset;
    lines.length[0] = 0;
    uint64_t end = static_cast<uint64_t>(offset) + length;
    if (end > std::numeric_limits<uint32_t>::max()) end = std::numeric_limits<uint32_t>::max();
    uint32_t begin = offset;
    if (settings.family == msgbase::FAMILY_BLUEWAVE && length > 0) {
        std::string_view first = source.at(offset);
        if (first.empty() || first[0] != ' ') return result;
        ++begin;
    }
    // One pass; false when a UTF-8 pass met bytes that are not UTF-8.
    auto pass = [&](bool utf8) {
        facts.clear();
        LineBuilder builder(source, settings, lines, &facts, false, utf8);
        builder.run(begin, static_cast<uint32_t>(end));
        result.subject_found = builder.subjectFound();
        result.subject = builder.subject();
        lines.utf8 = utf8 && !builder.failed();
        return !builder.failed();
    };
    // A text the family calls UTF-8 is read as UTF-8 at once; one whose
    // kludge says so once the kludge is known. Either falls back to the
    // table's reading when it is not UTF-8 after all.
    bool valid = pass(settings.utf8);
    if (valid && !settings.utf8 && msgbase::charsetIsUtf8(facts.charset)) valid = pass(true);
    if (!valid) pass(false);
    result.ok = true;
    return result;
}

namespace {

// Line i with its joins, line feeds and soft breaks cleaned away, in the
// text's own bytes.
std::string cleanMessageLine(TextSource& source, const LineTable& lines, int i, const FormatSettings& settings) {
    // Cleaned in place: what is kept never lies behind what is read.
    std::string bytes = readLineBytes(source, lines, i);
    const bool qwk = settings.family == msgbase::FAMILY_QWK;
    const bool soft_break = !settings.soft_cr_normal && !lines.utf8;
    size_t kept = 0;
    for (size_t k = 0; k < bytes.size(); ++k) {
        char ch = bytes[k];
        const auto c = static_cast<uint8_t>(ch);
        if (c == kLineFeed) continue;
        if (c == kCarriageReturn) {
            ch = ' ';
        } else if (c == kSoftBreak && soft_break) {
            continue;
        } else if (qwk && c == kQwkLineEnd &&
                   !(lines.utf8 && k + 2 < bytes.size() && isContinuation(static_cast<uint8_t>(bytes[k + 1])) &&
                     isContinuation(static_cast<uint8_t>(bytes[k + 2])))) {
            ch = ' ';  // a joined line end (in UTF-8 one that starts no sequence)
        }
        bytes[kept++] = ch;
    }
    bytes.resize(kept);
    return trimRight(std::move(bytes));
}

}  // namespace

namespace {

template <size_t N>
void decodeUtf8Field(char (&field)[N]) {
    const std::string text = fieldText(field);
    if (platform::isValidUtf8(text)) setFieldText(field, platform::utf8ToCp437(text));
}

}  // namespace

void decodeUtf8Fields(msgbase::MessageHeader& header) {
    decodeUtf8Field(header.from);
    decodeUtf8Field(header.to);
    decodeUtf8Field(header.subject);
}

std::string messageTextLine(TextSource& source, const LineTable& lines, int i,
                            const FormatSettings& settings) {
    std::string line = cleanMessageLine(source, lines, i, settings);
    if (lines.utf8) line = trimRight(platform::utf8ToCp437(line));
    if (settings.rot13) applyRot13(line);
    return line;
}

std::string writtenMessageLine(TextSource& source, const LineTable& lines, int i,
                               const FormatSettings& settings) {
    std::string line = cleanMessageLine(source, lines, i, settings);
    if (settings.rot13) applyRot13(line);
    return line;
}

void formatReplyLines(TextSource& source, uint32_t length, const FormatSettings& settings,
                      LineTable& lines) {
    char head[msgbase::UTF8_REPLY_KLUDGE_QWK.size() + 1];
    const size_t got = source.readDirect(0, head, std::min<size_t>(sizeof head, length));
    bool utf8 = msgbase::replyTextIsUtf8(std::string_view(head, got));
    for (;;) {
        LineBuilder builder(source, settings, lines, nullptr, true, utf8);
        builder.run(0, length);
        lines.utf8 = utf8 && !builder.failed();
        if (!builder.failed()) return;
        utf8 = false;  // read as the table reads it
    }
}

std::string replyLine(TextSource& source, const LineTable& lines, int i, const FormatSettings& settings) {
    std::string bytes = readLineBytes(source, lines, i);
    std::string line;
    line.reserve(bytes.size());
    const bool soft_break = !settings.soft_cr_normal && !lines.utf8;
    for (char ch : bytes) {
        auto c = static_cast<uint8_t>(ch);
        if (c == kLineFeed || (c == kSoftBreak && soft_break)) continue;
        line.push_back(ch);
    }
    if (lines.utf8) line = platform::utf8ToCp437(line);
    // Spaces before a dropped soft break would otherwise count as the
    // line's own when it is justified.
    line = trimRight(std::move(line));
    if (settings.rot13) applyRot13(line);
    return line;
}

void applyRot13(std::string& line) {
    if (!line.empty() && static_cast<uint8_t>(line[0]) == kKludgeByte) return;
    if (line.size() >= 5 && line.compare(0, 4, "--- ") == 0) return;
    if (line.size() >= 10 && line.compare(0, kOriginPrefix.size(), kOriginPrefix) == 0) return;
    for (char& c : line) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>('A' + (c - 'A' + 13) % 26);
        else if (c >= 'a' && c <= 'z')
            c = static_cast<char>('a' + (c - 'a' + 13) % 26);
    }
}

msgbase::TextFormatter& textRenderer() {
    static Renderer renderer;
    return renderer;
}

void installTextRenderer() { msgbase::theOpenPacket().setTextFormatter(&textRenderer()); }

}  // namespace quillon::reader
