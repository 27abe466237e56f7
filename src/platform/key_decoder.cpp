/*
 * Decodes a terminal's byte stream into PC-style keys, one key or sequence at a time. feed()
 * appends to buffer_, and process() lets decodeOne() work on the front until it reports 0 bytes
 * used, meaning the sequence is still incomplete. decodeOne() hands over to the plain, CSI or SS3
 * decoder, which queue their results in keys_ for pop(). tick() and flush() run the same path with
 * settle set, which forces a decision on what is waiting. discarding_ carries the state of an
 * overlong sequence from one read to the next.
 */
#include "platform/key_decoder.h"

#include <optional>

#include "platform/cp437.h"

namespace quillon::platform {

namespace {

constexpr uint8_t ESC = 0x1B;

// Modifier bits as terminals encode them (parameter value - 1).
constexpr int MOD_SHIFT = 1;
constexpr int MOD_ALT = 2;
constexpr int MOD_CTRL = 4;
// Handled like Alt wherever the modifiers are tested.
constexpr int MOD_META = 8;

// F1 stands for the whole row of function keys; NamedKey::fkey says which one.
enum class Named { Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del, F1 };

// PC scan codes of the named keys: plain, with Shift, with Ctrl, with Alt.
struct ScanSet {
    uint8_t plain, shift, ctrl, alt;
};

// Shift-F3 gives 0x54 + 2 = 0x56. Keys of the cursor block have the same code with and without
// Shift, so Shift is lost on them. fkey counts only with Named::F1 and must then be 1..12, since
// anything outside 1..11 ends up as F12.
ScanSet scanSet(Named key, int fkey) {
    switch (key) {
    case Named::Up: return {0x48, 0x48, 0x8D, 0x98};
    case Named::Down: return {0x50, 0x50, 0x91, 0xA0};
    case Named::Left: return {0x4B, 0x4B, 0x73, 0x9B};
    case Named::Right: return {0x4D, 0x4D, 0x74, 0x9D};
    case Named::Home: return {0x47, 0x47, 0x77, 0x97};
    case Named::End: return {0x4F, 0x4F, 0x75, 0x9F};
    case Named::PgUp: return {0x49, 0x49, 0x84, 0x99};
    case Named::PgDn: return {0x51, 0x51, 0x76, 0xA1};
    case Named::Ins: return {0x52, 0x52, 0x92, 0xA2};
    case Named::Del: return {0x53, 0x53, 0x93, 0xA3};
    case Named::F1: break;
    }
    if (fkey >= 1 && fkey <= 10) {
        uint8_t i = static_cast<uint8_t>(fkey - 1);
        return {static_cast<uint8_t>(0x3B + i), static_cast<uint8_t>(0x54 + i),
                static_cast<uint8_t>(0x5E + i), static_cast<uint8_t>(0x68 + i)};
    }
    if (fkey == 11) return {0x85, 0x87, 0x89, 0x8B};
    return {0x86, 0x88, 0x8A, 0x8C};  // F12
}

struct NamedKey {
    Named key;
    int fkey = 0;  // 1..12 with Named::F1
};

// The scan code of Alt with a key of the main block, 0 when the PC
// keyboard has none. Letters go by their position on the keyboard.
uint8_t altScan(uint8_t c) {
    // Each row has consecutive scan codes from its start value: X is at index 1 of the third row,
    // so Alt-X is 0x2C + 1 = 0x2D.
    static const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static const uint8_t starts[] = {0x10, 0x1E, 0x2C};
    if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') {
        for (int r = 0; r < 3; ++r)
            for (int i = 0; rows[r][i]; ++i)
                if (rows[r][i] == c) return static_cast<uint8_t>(starts[r] + i);
    }
    // Alt-3 gives 0x78 + 2 = 0x7A. The 0 is listed separately because it follows 9 on the keyboard
    // but precedes 1 in ASCII.
    if (c >= '1' && c <= '9') return static_cast<uint8_t>(0x78 + (c - '1'));
    switch (c) {
    case '0': return 0x81;
    case '-': return 0x82;
    case '=': return 0x83;
    case '[': return 0x1A;
    case ']': return 0x1B;
    case ';': return 0x27;
    case '\'': return 0x28;
    case '`': return 0x29;
    case '\\': return 0x2B;
    case ',': return 0x33;
    case '.': return 0x34;
    case '/': return 0x35;
    case 8:
    case 127: return 0x0E;  // Alt-Backspace
    case 13: return 0x1C;   // Alt-Enter
    case 9: return 0xA5;    // Alt-Tab
    case ESC: return 0x01;  // Alt-Esc
    default: return 0;
    }
}

// Parameters of a CSI sequence; missing ones read as -1.
struct Params {
    int v[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int count = 0;
    bool private_marker = false;
    // An index past the end and an empty parameter both read as -1, so callers need no check of
    // count.
    int get(int i) const { return i < count ? v[i] : -1; }
};

// Splits the text between "[" and the final byte: "1;5" gives 1 and 5, ";5" gives -1 and 5, and
// "97:65;5" gives 97 and 5. Empty text still counts as one missing parameter. With a private
// marker nothing is parsed and count stays 0.
Params parseParams(std::string_view text) {
    Params p;
    if (!text.empty() && (text[0] == '<' || text[0] == '=' || text[0] == '>' || text[0] == '?')) {
        p.private_marker = true;
        return p;
    }
    int current = -1;
    bool in_sub = false;  // after ':' (sub-parameters are not used)
    p.count = 1;
    for (char c : text) {
        if (c == ';') {
            // Parameters after the eighth are counted but not stored; the count is brought back to
            // 8 at the end.
            if (p.count <= 8) p.v[p.count - 1] = current;
            ++p.count;
            current = -1;
            in_sub = false;
        } else if (c == ':') {
            in_sub = true;
        } else if (c >= '0' && c <= '9' && !in_sub) {
            current = (current < 0 ? 0 : current) * 10 + (c - '0');
            // The cap keeps a long run of digits from overflowing int.
            if (current > 100000) current = 100000;
        }
    }
    if (p.count <= 8) p.v[p.count - 1] = current;
    if (p.count > 8) p.count = 8;
    return p;
}

// Terminals send the bits plus one: 2 is Shift, 5 is Ctrl (4), 6 is Ctrl with Shift (4 + 1).
// Missing parameters (-1) and the values 0 and 1 mean no modifier.
int modifierBits(int param) { return param >= 2 ? param - 1 : 0; }

std::optional<NamedKey> tildeKey(int n) {
    switch (n) {
    case 1:
    case 7: return NamedKey{Named::Home};
    case 2: return NamedKey{Named::Ins};
    case 3: return NamedKey{Named::Del};
    case 4:
    case 8: return NamedKey{Named::End};
    case 5: return NamedKey{Named::PgUp};
    case 6: return NamedKey{Named::PgDn};
    // The numbering has gaps at 16 and 22, hence three offsets: 15 is F5, 17 is F6, 21 is F10 and
    // 23 is F11.
    case 11: case 12: case 13: case 14: case 15: return NamedKey{Named::F1, n - 10};
    case 17: case 18: case 19: case 20: case 21: return NamedKey{Named::F1, n - 11};
    case 23: case 24: return NamedKey{Named::F1, n - 12};
    default: return std::nullopt;
    }
}

// VT220 and rxvt send Shift-F3..F10 as the codes after F12 (Shift-F1 and
// Shift-F2 coincide with F11 and F12 there).
int shiftedFunctionKey(int n) {
    switch (n) {
    case 25: return 3;
    case 26: return 4;
    case 28: return 5;
    case 29: return 6;
    case 31: return 7;
    case 32: return 8;
    case 33: return 9;
    case 34: return 10;
    default: return 0;
    }
}

// Shared by the CSI and SS3 forms, which use the same final letters for these keys.
std::optional<NamedKey> letterKey(char f) {
    switch (f) {
    case 'A': return NamedKey{Named::Up};
    case 'B': return NamedKey{Named::Down};
    case 'C': return NamedKey{Named::Right};
    case 'D': return NamedKey{Named::Left};
    case 'H': return NamedKey{Named::Home};
    case 'F': return NamedKey{Named::End};
    case 'P': return NamedKey{Named::F1, 1};
    case 'Q': return NamedKey{Named::F1, 2};
    case 'R': return NamedKey{Named::F1, 3};
    case 'S': return NamedKey{Named::F1, 4};
    default: return std::nullopt;
    }
}

// Length of the UTF-8 sequence a lead byte announces. 0 marks bytes that cannot start one: ASCII,
// continuation bytes, 0xC0, 0xC1 and everything above 0xF4.
size_t utf8Length(uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, int64_t now_ms) {
    // An empty read must not renew last_byte_ms_, or it would postpone the moment a lone Escape is
    // recognised.
    if (bytes.empty()) return;
    buffer_.append(bytes.data(), bytes.size());
    last_byte_ms_ = now_ms;
    process(false);
}

void KeyDecoder::tick(int64_t now_ms) {
    if (!buffer_.empty() && now_ms - last_byte_ms_ >= kEscapeDelayMs) process(true);
}

void KeyDecoder::flush() { process(true); }

// Call it only when hasKey() is true; the queue is not checked here.
DecodedKey KeyDecoder::pop() {
    DecodedKey k = keys_.front();
    keys_.pop_front();
    return k;
}

// With the last byte at 100 and now at 110 the answer is 15. Once the delay is over it is 0, so -1
// keeps its meaning of nothing waiting.
int KeyDecoder::msUntilTimeout(int64_t now_ms) const {
    if (buffer_.empty()) return -1;
    int64_t left = last_byte_ms_ + kEscapeDelayMs - now_ms;
    return left < 0 ? 0 : static_cast<int>(left);
}

void KeyDecoder::process(bool settle) {
    while (!buffer_.empty()) {
        size_t used = decodeOne(settle);
        // 0 leaves the bytes in the buffer, to be decoded again from their start when more arrive.
        if (used == 0) break;
        buffer_.erase(0, used);
    }
}

size_t KeyDecoder::decodeOne(bool settle) {
    const size_t size = buffer_.size();
    // Swallows the tail of an overlong sequence byte by byte. A final byte goes with it; any other
    // byte, such as a new Escape, ends the discarding and is decoded normally below.
    if (discarding_) {
        const uint8_t b = static_cast<uint8_t>(buffer_[0]);
        const bool more = discarding_ == '[' ? b >= 0x20 && b <= 0x3F : b >= '0' && b <= '9';
        if (more) return 1;
        const bool final = discarding_ == '[' ? b >= 0x40 && b <= 0x7E : b >= 0x20 && b <= 0x7E;
        discarding_ = 0;
        if (final) return 1;
    }
    if (static_cast<uint8_t>(buffer_[0]) != ESC) return decodePlain(settle);
    // A lone Escape may be the key or the start of a sequence, and only the elapsed delay decides.
    if (size == 1) {
        if (!settle) return 0;
        emit(ESC);
        return 1;
    }
    uint8_t b1 = static_cast<uint8_t>(buffer_[1]);
    if (b1 == '[') return decodeCsi(2, settle, false);
    if (b1 == 'O') return decodeSs3(2, settle, false);
    if (b1 == ESC) {
        // Escape Escape: an Alt-prefixed sequence, or two Escape keys.
        if (size == 2) {
            if (!settle) return 0;
            // Only the first Escape is used up; process() comes round again and settles the second
            // as a key of its own.
            emit(ESC);
            return 1;
        }
        uint8_t b2 = static_cast<uint8_t>(buffer_[2]);
        if (b2 == '[') return decodeCsi(3, settle, true);
        if (b2 == 'O') return decodeSs3(3, settle, true);
        // The second Escape stays in the buffer and can prefix what follows: Escape Escape x
        // becomes Escape, then Alt-X.
        emit(ESC);
        return 1;
    }
    if (b1 >= 0x80) {
        // Alt with a character outside ASCII: the PC has no such key.
        size_t len = utf8Length(b1);
        if (len == 0) return 2;
        if (size < 1 + len) return settle ? size : 0;
        return 1 + len;
    }
    uint8_t scan = altScan(b1);
    if (scan != 0) emitExtended(scan);
    return 2;
}

size_t KeyDecoder::decodePlain(bool settle) {
    uint8_t b = static_cast<uint8_t>(buffer_[0]);
    if (b < 0x80) {
        switch (b) {
        case 0: return 1;  // Ctrl-Space: no key on the PC
        case 127: emit(8); return 1;
        // Ctrl is reported unless the terminal was declared to send 8 for its Backspace key.
        case 8: emit(8, !bs_is_backspace_); return 1;
        case 9:
        // Tab and Enter share their codes with Ctrl-I and Ctrl-M, so they go out without Ctrl,
        // ahead of the general rule for 1..26.
        case 13: emit(b); return 1;
        default:
            emit(b, b >= 1 && b <= 26);
            return 1;
        }
    }
    size_t len = utf8Length(b);
    size_t avail = buffer_.size();
    size_t check = len < avail ? len : avail;
    bool valid = len != 0;
    // Checks the continuation bytes that have arrived, so a wrong one is noticed without waiting
    // for the full length. In 0xE9 followed by "a", the "a" is no continuation, and 0xE9 is taken
    // as a single byte.
    for (size_t i = 1; valid && i < check; ++i)
        valid = (static_cast<uint8_t>(buffer_[i]) & 0xC0) == 0x80;
    if (!valid) {
        // Not UTF-8: a terminal sending single bytes. The byte is taken as
        // it is, except 0xE0, which the keyboard layer reads as the prefix
        // of an extended key.
        emit(b == 0xE0 ? '?' : b);
        return 1;
    }
    if (avail < len) return settle ? avail : 0;
    // The lead byte contributes 5, 4 or 3 bits and each continuation byte 6 more: 0xC3 0xA9 gives
    // 3, then (3 << 6) | 0x29 = 0xE9.
    char32_t cp = b & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
    for (size_t i = 1; i < len; ++i) cp = (cp << 6) | (static_cast<uint8_t>(buffer_[i]) & 0x3F);
    uint8_t ch = unicodeToCp437(cp);
    // Characters that would read as control keys, and 0xE0 (the extended
    // key prefix), come through as "?".
    if (ch < 0x20 || ch == 0x7F || ch == 0xE0) ch = '?';
    emit(ch);
    return len;
}

// start is the index just after "[": 2, or 3 when an extra Escape came first, in which case alt is
// set. The result counts from the front of buffer_, prefix included.
size_t KeyDecoder::decodeCsi(size_t start, bool settle, bool alt) {
    const size_t size = buffer_.size();
    size_t i = start;
    if (i == size) {
        if (!settle) return 0;
        if (!alt) emitExtended(altScan('['));  // Escape "[" alone is Alt-[
        return size;
    }
    // Linux console F1-F5: ESC [ [ A .. ESC [ [ E.
    if (buffer_[i] == '[') {
        if (i + 1 == size) return settle ? size : 0;
        char f = buffer_[i + 1];
        if (f >= 'A' && f <= 'E') {
            // ESC [ [ C is the third letter, so F3 with scan code 0x3D.
            ScanSet s = scanSet(Named::F1, f - 'A' + 1);
            emitExtended(alt ? s.alt : s.plain);
        }
        return i + 2;
    }
    while (i < size && static_cast<uint8_t>(buffer_[i]) >= 0x30 && static_cast<uint8_t>(buffer_[i]) <= 0x3F) ++i;
    // "$" lies in the range of intermediate bytes, but rxvt ends its Shift sequences with it, so
    // the scan stops there and treats it as a final byte.
    while (i < size && static_cast<uint8_t>(buffer_[i]) >= 0x20 && static_cast<uint8_t>(buffer_[i]) <= 0x2F &&
           buffer_[i] != '$')
        ++i;
    if (i - start > 32) {
        // Runaway: dropped whole, with its final byte, also when the rest
        // arrives in later reads.
        if (i == size) {
            discarding_ = '[';
            return i;
        }
        const uint8_t f = static_cast<uint8_t>(buffer_[i]);
        return f >= 0x40 && f <= 0x7E ? i + 1 : i;
    }
    // Waits for the final byte; when settling, the unfinished sequence is dropped without a key.
    if (i == size) return settle ? size : 0;
    uint8_t f = static_cast<uint8_t>(buffer_[i]);
    if ((f < 0x40 || f > 0x7E) && f != '$') {
        // Escape "[" and then another key at once: Alt-[.
        if (i == start && !alt) emitExtended(altScan('['));
        return i;  // broken sequence: drop it, keep the byte
    }
    Params p = parseParams(std::string_view(buffer_).substr(start, i - start));
    size_t used = i + 1;
    // Without this, a terminal's reply such as ESC [ ? 1 ; 2 c would be read as the rxvt
    // Shift-Right that ends in "c".
    if (p.private_marker) return used;  // mouse and other reports

    int mods = alt ? MOD_ALT : 0;
    // A scan code can express one modifier, so Ctrl wins over Alt and Alt over Shift:
    // Ctrl-Shift-Up gives the Ctrl code 0x8D.
    auto emitNamed = [&](NamedKey k, int m) {
        ScanSet s = scanSet(k.key, k.fkey);
        bool ctrl = (m & MOD_CTRL) != 0;
        if (ctrl)
            emitExtended(s.ctrl, true);
        else if (m & (MOD_ALT | MOD_META))
            emitExtended(s.alt);
        else if (m & MOD_SHIFT)
            emitExtended(s.shift);
        else
            emitExtended(s.plain);
    };
    // Maps a character code with modifiers, as sent by modifyOtherKeys and CSI u, to what the PC
    // keyboard gives. Combinations without a PC equivalent produce no key or lose the modifier.
    auto emitModifiedChar = [&](int code, int m) {
        bool ctrl = (m & MOD_CTRL) != 0, altm = (m & (MOD_ALT | MOD_META)) != 0, shift = (m & MOD_SHIFT) != 0;
        if (code == 9) {
            if (ctrl)
                emitExtended(0x94, true);
            else if (altm)
                emitExtended(0xA5);
            else if (shift)
                emitExtended(0x0F);
            else
                emit(9);
            return;
        }
        // With Ctrl these keep their character and just carry the flag; Shift has no effect on
        // them.
        if (code == 13 || code == 8 || code == 127 || code == ESC) {
            uint8_t c = static_cast<uint8_t>(code == 127 ? 8 : code);
            if (altm)
                emitExtended(altScan(c));
            else
                emit(c, ctrl);
            return;
        }
        if (code == 0) return;  // Ctrl-Space, as the plain byte 0: no key on the PC
        if (code < 0x20 || code == 0x7F) {
            emit(static_cast<uint8_t>(code), code >= 1 && code <= 26);
            return;
        }
        if (code < 0x80) {
            uint8_t c = static_cast<uint8_t>(code);
            if (altm) {
                uint8_t s = altScan(c);
                if (s) emitExtended(s);
                return;
            }
            // Either case gives the control code: Ctrl-C arrives as 0x63 or 0x43, and & 0x1F makes
            // both 3. Ctrl with a digit or punctuation falls through to the plain character.
            if (ctrl && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
                emit(static_cast<uint8_t>(c & 0x1F), true);
                return;
            }
            // Only letters are shifted here, because what Shift makes of other keys depends on the
            // keyboard layout.
            if (shift && c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
            emit(c);
            return;
        }
        if (altm || ctrl) return;
        uint8_t c = unicodeToCp437(static_cast<char32_t>(code));
        // Same replacement as in decodePlain(): the result must not pass for a control key or the
        // extended-key prefix.
        if (c < 0x20 || c == 0x7F || c == 0xE0) c = '?';
        emit(c);
    };

    switch (f) {
    case '~':
    case '^':
    case '@':
    case '$': {
        int n = p.get(0);
        // ESC [ 27 ; 5 ; 9 ~ has modifier 5 and code 9, so it is Ctrl-Tab, scan code 0x94.
        if (f == '~' && n == 27) {  // xterm modifyOtherKeys: ESC [ 27 ; m ; code ~
            if (p.get(2) >= 0) emitModifiedChar(p.get(2), mods | modifierBits(p.get(1)));
            return used;
        }
        // xterm puts the modifier in the second parameter, rxvt in the final byte: "^" is Ctrl,
        // "$" Shift and "@" both. ESC [ 5 ^ is thus Ctrl-PgUp, 0x84.
        if (f == '~')
            mods |= modifierBits(p.get(1));
        else if (f == '^')
            mods |= MOD_CTRL;
        else if (f == '$')
            mods |= MOD_SHIFT;
        else
            mods |= MOD_CTRL | MOD_SHIFT;
        // tildeKey() is asked first, so 23 and 24 count as F11 and F12. ESC [ 25 ~ matches only
        // the second table and becomes Shift-F3.
        if (auto k = tildeKey(n)) {
            emitNamed(*k, mods);
        } else if (int fk = shiftedFunctionKey(n)) {
            emitNamed(NamedKey{Named::F1, fk}, mods | MOD_SHIFT);
        }
        return used;
    }
    case 'u':  // CSI u: ESC [ code ; m u
        // ESC [ 97 ; 5 u is "a" with Ctrl and gives character 1.
        if (p.get(0) >= 0) emitModifiedChar(p.get(0), mods | modifierBits(p.get(1)));
        return used;
    // The terminal's back-tab, with the same scan code as Shift-Tab above.
    case 'Z':
        emitExtended(0x0F);
        return used;
    case 'a':
    case 'b':
    case 'c':
    case 'd': {  // rxvt Shift-arrows
        static const Named arrows[] = {Named::Up, Named::Down, Named::Right, Named::Left};
        emitNamed(NamedKey{arrows[f - 'a']}, mods | MOD_SHIFT);
        return used;
    }
    default:
        break;
    }
    if (auto k = letterKey(static_cast<char>(f))) {
        int m = p.get(1);
        // More than one parameter means the modifier is second, as in ESC [ 1 ; 5 D. A single
        // value above 1 is the modifier itself, while ESC [ 1 D stays a plain Left.
        if (p.count == 1 && p.get(0) > 1) m = p.get(0);  // older form ESC [ 5 D
        emitNamed(*k, mods | modifierBits(m));
    }
    return used;
}

// Works like decodeCsi() for sequences after Escape "O", with at most one number before the final
// byte: ESC O 5 A is Ctrl-Up.
size_t KeyDecoder::decodeSs3(size_t start, bool settle, bool alt) {
    const size_t size = buffer_.size();
    size_t i = start;
    if (i == size) {
        if (!settle) return 0;
        if (!alt) emitExtended(altScan('O'));  // Escape "O" alone is Alt-O
        return size;
    }
    int param = -1;
    while (i < size && buffer_[i] >= '0' && buffer_[i] <= '9') {
        param = (param < 0 ? 0 : param) * 10 + (buffer_[i] - '0');
        if (param > 1000) param = 1000;
        ++i;
    }
    // More than 8 digits is no real key. If the buffer ends within them, discarding_ makes
    // decodeOne() swallow the rest from later reads.
    if (i - start > 8) {
        if (i == size) {
            discarding_ = 'O';
            return i;
        }
        const uint8_t f = static_cast<uint8_t>(buffer_[i]);
        return f >= 0x20 && f <= 0x7E ? i + 1 : i;
    }
    if (i == size) return settle ? size : 0;
    uint8_t f = static_cast<uint8_t>(buffer_[i]);
    // Not a final byte, so it stays in the buffer and is decoded on its own; directly after "O" it
    // shows that Alt-O was pressed.
    if (f < 0x20 || f > 0x7E) {
        if (i == start && !alt) emitExtended(altScan('O'));
        return i;
    }
    size_t used = i + 1;
    int mods = (alt ? MOD_ALT : 0) | modifierBits(param);
    if (auto k = letterKey(static_cast<char>(f))) {
        ScanSet s = scanSet(k->key, k->fkey);
        if (mods & MOD_CTRL)
            emitExtended(s.ctrl, true);
        else if (mods & (MOD_ALT | MOD_META))
            emitExtended(s.alt);
        else if (mods & MOD_SHIFT)
            emitExtended(s.shift);
        else
            emitExtended(s.plain);
        return used;
    }
    // Keypad in application mode.
    if (f == 'M') {
        emit(13);
    } else if (f == 'X') {
        emit('=');
    } else if (f >= 'j' && f <= 'y') {
        // The final letters run in step with this string: "p" minus "j" is 6, which selects "0",
        // and "y" selects "9". Modifiers are not applied to keypad characters.
        static const char keypad[] = "*+,-./0123456789";
        emit(static_cast<uint8_t>(keypad[f - 'j']));
    } else if (f >= 'a' && f <= 'd') {  // rxvt Ctrl-arrows
        // Up, Down, Right, Left: the Ctrl codes of scanSet() in the order of the letters.
        static const uint8_t ctrl_arrows[] = {0x8D, 0x91, 0x74, 0x73};
        emitExtended(ctrl_arrows[f - 'a'], true);
    }
    return used;
}

// The time 0 has no effect, since flush() settles without looking at the clock; a trailing Escape
// therefore comes out as the Escape key.
std::vector<DecodedKey> decodeKeys(std::string_view bytes, bool backspace_sends_bs) {
    KeyDecoder d(backspace_sends_bs);
    d.feed(bytes, 0);
    d.flush();
    std::vector<DecodedKey> out;
    while (d.hasKey()) out.push_back(d.pop());
    return out;
}

}  // namespace quillon::platform
