// libFuzzer target: the key decoder, on the raw bytes a terminal sends.
// The bytes arrive in pieces, once all at the same moment and once with
// the input's pauses between them.
//
// Input: byte 0 bit 0 "Backspace sends ^H"; then pieces, each a length
// byte, a pause byte (milliseconds before the piece) and the bytes.
//
// Checks: how the bytes are cut into reads does not change the keys when
// no time passes; never more keys than bytes; an extended key always has
// a scan code; the Escape timeout is never negative nor longer than the
// delay, and after flush() nothing waits.

#include <string>
#include <vector>

#include "fuzz_harness.h"
#include "platform/key_decoder.h"

namespace quillon::fuzzkit::key_decoder {

using platform::DecodedKey;
using platform::KeyDecoder;

inline bool sameKeys(const std::vector<DecodedKey>& a, const std::vector<DecodedKey>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].key.ch != b[i].key.ch || a[i].key.scan != b[i].key.scan || a[i].ctrl != b[i].ctrl) return false;
    return true;
}

// A control sequence of more than 32 parameter and intermediate bytes (or
// an SS3 one of more than 8 digits): the
// decoder drops the part that has arrived when it sees the overrun, so a
// rest that arrives in a later read comes through as characters (reported;
// the comparison of cuts leaves such inputs out).
inline bool hasRunawaySequence(const std::string& all) {
    for (size_t at = all.find("\x1b["); at != std::string::npos; at = all.find("\x1b[", at + 1)) {
        size_t run = 0;
        while (at + 2 + run < all.size() && static_cast<uint8_t>(all[at + 2 + run]) >= 0x20 &&
               static_cast<uint8_t>(all[at + 2 + run]) <= 0x3F)
            ++run;
        if (run > 32) return true;
    }
    for (size_t at = all.find("\x1bO"); at != std::string::npos; at = all.find("\x1bO", at + 1)) {
        size_t run = 0;
        while (at + 2 + run < all.size() && all[at + 2 + run] >= '0' && all[at + 2 + run] <= '9') ++run;
        if (run > 8) return true;
    }
    return false;
}

inline void drain(KeyDecoder& d, std::vector<DecodedKey>& out) {
    while (d.hasKey()) out.push_back(d.pop());
}

inline void checkTimeout(const KeyDecoder& d, int64_t now) {
    const int ms = d.msUntilTimeout(now);
    FUZZ_CHECK(ms >= -1 && ms <= KeyDecoder::kEscapeDelayMs);
    FUZZ_CHECK((ms == -1) == !d.pending());
}

inline void runOne(const uint8_t* data, size_t size) {
    Input in(data, size);
    const bool bs = (in.byte() & 1) != 0;
    struct Piece {
        std::string_view bytes;
        int pause;
    };
    std::vector<Piece> pieces;
    std::string all;
    while (!in.empty()) {
        const uint8_t len = in.byte();
        const uint8_t pause = in.byte();
        Piece p{in.bytes(len), pause};
        all += p.bytes;
        pieces.push_back(p);
    }

    const std::vector<DecodedKey> whole = platform::decodeKeys(all, bs);
    FUZZ_CHECK(whole.size() <= all.size());
    for (const DecodedKey& k : whole) FUZZ_CHECK(k.key.ch != 0 || k.key.scan != 0);

    // The same bytes in pieces, all at one moment.
    KeyDecoder at_once(bs);
    std::vector<DecodedKey> pieced;
    for (const Piece& p : pieces) {
        at_once.feed(p.bytes, 1000);
        checkTimeout(at_once, 1000);
        drain(at_once, pieced);
    }
    at_once.flush();
    FUZZ_CHECK(!at_once.pending());
    drain(at_once, pieced);
    if (!hasRunawaySequence(all)) FUZZ_CHECK(sameKeys(pieced, whole));

    // With the pauses: the decoder is ticked as time goes by.
    KeyDecoder timed(bs);
    std::vector<DecodedKey> keys;
    int64_t now = 0;
    for (const Piece& p : pieces) {
        for (int step = 0; step < p.pause; step += 10) {
            now += std::min(10, p.pause - step);
            timed.tick(now);
            checkTimeout(timed, now);
        }
        timed.feed(p.bytes, now);
        checkTimeout(timed, now);
        drain(timed, keys);
    }
    now += KeyDecoder::kEscapeDelayMs;
    timed.tick(now);
    FUZZ_CHECK(!timed.pending());
    drain(timed, keys);
    FUZZ_CHECK(keys.size() <= all.size());
    for (const DecodedKey& k : keys) FUZZ_CHECK(k.key.ch != 0 || k.key.scan != 0);
}

}  // namespace quillon::fuzzkit::key_decoder

#ifndef QUILLON_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quillon::fuzzkit::key_decoder::runOne(data, size);
    return 0;
}
#endif
