// libFuzzer target: the text renderer alone, on texts held in memory, for
// every family's line ends and every display setting. Checks the line
// limits, and that with hidden lines shown every character of the text
// (other than spaces and line-end bytes) comes out exactly once, in order;
// for a text read as UTF-8, every UTF-8 character once as its one glyph,
// its written lines holding the text's own bytes.
//
// Input: byte 0 family (1-4), byte 1 settings (bits 0-1 reformat mode, bit 2
// show kludges, bit 3 ROT13, bit 4 soft break as a character, bit 5 reply
// text, bit 6 the family says UTF-8), byte 2 text width, byte 3 screen
// columns, byte 4 window size; the rest is the text.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "msgbase/packet.h"
#include "platform/cp437.h"
#include "reader/text_renderer.h"

namespace {

using namespace quillon;

class MemorySource : public reader::TextSource {
public:
    MemorySource(const uint8_t* data, size_t size, size_t window) : data_(data), size_(size), window_(window) {}
    std::string_view at(uint32_t offset) override {
        if (offset >= first_ && offset - first_ < count_)
            return {reinterpret_cast<const char*>(data_) + offset, count_ - (offset - first_)};
        first_ = offset;
        count_ = offset >= size_ ? 0 : std::min(window_, size_ - offset);
        return {reinterpret_cast<const char*>(data_) + std::min<size_t>(offset, size_), count_};
    }
    size_t readDirect(uint32_t offset, void* out, size_t count) override {
        if (offset >= size_) return 0;
        count = std::min(count, size_ - offset);
        std::memcpy(out, data_ + offset, count);
        return count;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t window_;
    size_t first_ = 0;
    size_t count_ = 0;
};

bool continuation(uint8_t c) { return (c & 0xC0) == 0x80; }

// Whether text[k] is a space or a byte that ends or breaks a line.
bool lineEndByte(const uint8_t* text, size_t length, size_t k, const reader::FormatSettings& s, bool reply,
                 bool utf8) {
    const uint8_t c = text[k];
    if (c == ' ' || c == 10 || c == 13) return true;
    if (c == 141 && !s.soft_cr_normal && !utf8) return true;
    if (!reply && c == 227 && s.family == msgbase::FAMILY_QWK)
        return !(utf8 && k + 2 < length && continuation(text[k + 1]) && continuation(text[k + 2]));
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    reader::FormatSettings s;
    s.family = static_cast<uint8_t>(1 + data[0] % 4);
    s.reformat_mode = data[1] & 3;
    s.show_kludges = (data[1] & 4) != 0;
    s.rot13 = (data[1] & 8) != 0;
    s.soft_cr_normal = (data[1] & 16) != 0;
    bool reply = (data[1] & 32) != 0;
    s.utf8 = (data[1] & 64) != 0;
    s.text_width = data[2];
    s.screen_columns = data[3];
    size_t window = 1 + data[4] * 17u;
    const uint8_t* text = data + 5;
    size_t length = size - 5;

    MemorySource source(text, length, window);
    auto lines = std::make_unique<msgbase::LineTable>();
    std::string shown;
    std::string written;
    bool ok = true;
    size_t widest;
    if (reply) {
        reader::formatReplyLines(source, static_cast<uint32_t>(length), s, *lines);
        widest = static_cast<size_t>(std::max(1, std::min(s.text_width, 1024)));
    } else {
        msgbase::TextFacts facts;
        ok = reader::formatMessageText(source, 0, static_cast<uint32_t>(length), s, *lines, facts).ok;
        widest = static_cast<size_t>(std::max(1, std::min(s.screen_columns - 1, 1024)));
        if (facts.charset.size() > 20 || facts.msgid.size() > 79 || facts.intl.size() > 79 ||
            facts.origin_line.size() > 255)
            __builtin_trap();
    }
    if (!ok) {
        if (lines->count != 0) __builtin_trap();
        return 0;
    }
    if (lines->count < 1 || lines->count > reader::kMaxDisplayLines) __builtin_trap();
    for (int i = 1; i <= lines->count; ++i) {
        std::string line = reply ? reader::replyLine(source, *lines, i, s) : reader::messageTextLine(source, *lines, i, s);
        if (line.size() > widest) __builtin_trap();
        for (char c : line)
            if (c != ' ') shown += c;
        if (lines->utf8 && !reply) {
            std::string own = reader::writtenMessageLine(source, *lines, i, s);
            // The one byte that is no UTF-8 in a UTF-8 text: the lead byte
            // 0xFF of a subject line at its very start.
            const size_t lead = i == 1 && !own.empty() && static_cast<uint8_t>(own[0]) == 0xFF ? 1 : 0;
            if (!platform::isValidUtf8(own.substr(lead))) __builtin_trap();
            for (char c : own)
                if (c != ' ') written += c;
        }
    }
    bool everything_shown = (reply || s.show_kludges) && !s.rot13 && lines->count < reader::kMaxDisplayLines;
    if (everything_shown) {
        std::string want;
        size_t from = (!reply && s.family == msgbase::FAMILY_BLUEWAVE && length > 0) ? 1 : 0;
        for (size_t k = from; k < length; ++k)
            if (!lineEndByte(text, length, k, s, reply, lines->utf8)) want += static_cast<char>(text[k]);
        if (lines->utf8) {
            const size_t lead = !want.empty() && static_cast<uint8_t>(want[0]) == 0xFF ? 1 : 0;
            if (!platform::isValidUtf8(want.substr(lead)) || platform::utf8ToCp437(want) != shown) __builtin_trap();
            if (!reply && written != want) __builtin_trap();
        } else if (want != shown) {
            __builtin_trap();
        }
    }
    return 0;
}
