#pragma once
// Turns the bytes a terminal sends into keys in the console convention:
// an ordinary key has its character, an extended key character 0 and the
// scan code a PC keyboard gives for it (F1 0x3B, Up 0x48, Alt-X 0x2D...).
//
// Understood: xterm, VT220, rxvt and Linux console sequences (CSI and SS3
// forms, with modifier parameters such as ";2" Shift, ";3" Alt, ";5"
// Ctrl), xterm's modifyOtherKeys and the CSI-u form, Escape as the Alt
// prefix, and UTF-8 text (taken into code page 437, "?" for characters it
// lacks). An Escape that is not followed by another byte within
// kEscapeDelayMs is the Escape key. A sequence the decoder does not know
// is dropped whole, never passed on as loose characters.
//
// The decoder is pure: bytes and their arrival times go in, keys come out.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace quillon::platform {

struct DecodedKey {
    RawKey key;
    bool ctrl = false;  // Ctrl was part of the key (Ctrl-letter, a ";5" sequence)
};

class KeyDecoder {
public:
    static constexpr int kEscapeDelayMs = 25;

    // backspace_sends_bs: the terminal's Backspace key sends 8 (^H). Then
    // 8 is Backspace; otherwise 8 can only be Ctrl-H and is reported with
    // Ctrl held. 127 is always Backspace.
    explicit KeyDecoder(bool backspace_sends_bs = false) : bs_is_backspace_(backspace_sends_bs) {}

    // Bytes read from the terminal at now_ms.
    void feed(std::string_view bytes, int64_t now_ms);
    // Time passes without input: bytes waiting for a continuation are
    // settled once kEscapeDelayMs have gone by since the last byte.
    void tick(int64_t now_ms);
    // Settles whatever waits, as if the delay had passed.
    void flush();

    bool hasKey() const { return !keys_.empty(); }
    DecodedKey pop();
    // True while bytes wait for a continuation.
    bool pending() const { return !buffer_.empty(); }
    // Milliseconds until tick() settles the waiting bytes, -1 if none wait.
    int msUntilTimeout(int64_t now_ms) const;

private:
    void process(bool settle);
    // Decodes one key from the front of buffer_. Returns the bytes used, or
    // 0 when more bytes are needed (never 0 when settle is set).
    size_t decodeOne(bool settle);
    size_t decodePlain(bool settle);
    size_t decodeCsi(size_t start, bool settle, bool alt);
    size_t decodeSs3(size_t start, bool settle, bool alt);

    void emit(uint8_t ch, bool ctrl = false) { keys_.push_back(DecodedKey{RawKey{ch, 0}, ctrl}); }
    void emitExtended(uint8_t scan, bool ctrl = false) {
        keys_.push_back(DecodedKey{RawKey{0, scan}, ctrl});
    }

    bool bs_is_backspace_;
    std::string buffer_;
    int64_t last_byte_ms_ = 0;
    // The rest of an overlong sequence whose start was already dropped, still
    // to be swallowed: '[' a control sequence (up to its final byte), 'O' the
    // digits and final byte of an SS3 sequence, 0 none.
    char discarding_ = 0;
    std::deque<DecodedKey> keys_;
};

// Every key in bytes, as if they arrived at once and the Escape delay
// passed afterwards.
std::vector<DecodedKey> decodeKeys(std::string_view bytes, bool backspace_sends_bs = false);

}  // namespace quillon::platform
