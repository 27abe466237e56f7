/*
 * Checks how the bytes a terminal sends become PC keys, either a character or an extended key with
 * a scan code. Most tests are tables that runCases passes to decodeKeys, one complete input at a
 * time, with show turning the result into short text for comparison. The timing tests feed a
 * KeyDecoder in pieces with explicit times instead, because an Escape byte may be a key of its own
 * or the start of a sequence, and only the next bytes or a delay can tell.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace quillon::platform {
namespace {

// Keys as text: "E48" extended key with scan 0x48, "C61" character 0x61,
// a trailing "^" when Ctrl was part of the key; space-separated.
std::string show(const std::vector<DecodedKey>& keys) {
    std::string out;
    for (const DecodedKey& k : keys) {
        char buf[16];
        // A character of 0 marks an extended key, so only then does the scan code tell which key
        // it is.
        if (k.key.ch == 0)
            std::snprintf(buf, sizeof buf, "E%02X", k.key.scan);
        else
            std::snprintf(buf, sizeof buf, "C%02X", k.key.ch);
        if (!out.empty()) out += ' ';
        out += buf;
        if (k.ctrl) out += '^';
    }
    return out;
}

// Takes the keys out of the decoder, which has none ready afterwards.
std::vector<DecodedKey> drain(KeyDecoder& d) {
    std::vector<DecodedKey> out;
    while (d.hasKey()) out.push_back(d.pop());
    return out;
}

struct Case {
    const char* name;
    std::string bytes;
    const char* keys;
};

// The flag decides whether byte 0x08 is the Backspace key or Ctrl-H.
void runCases(const std::vector<Case>& cases, bool bs_is_backspace = false) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(show(decodeKeys(c.bytes, bs_is_backspace)), c.keys);
    }
}

TEST(KeyDecoder, OrdinaryAndControlKeys) {
    // Enter and Tab share their bytes with Ctrl-M and Ctrl-I and are reported as the plain keys,
    // without the Ctrl mark. The NUL row gives its length because a plain literal would end at the
    // first byte.
    runCases({
        {"letters", "aZ5 ~", "C61 C5A C35 C20 C7E"},
        {"Enter", "\r", "C0D"},
        {"Tab", "\t", "C09"},
        {"Backspace as DEL", "\x7f", "C08"},
        {"Ctrl-H", "\x08", "C08^"},
        {"Ctrl-A and Ctrl-Z", "\x01\x1a", "C01^ C1A^"},
        {"Ctrl-J", "\n", "C0A^"},
        {"NUL dropped", std::string("\0a", 2), "C61"},
        {"Ctrl-backslash", "\x1c", "C1C"},
    });
}

TEST(KeyDecoder, BackspaceSendingCtrlH) {
    runCases({{"8 is Backspace", "\x08", "C08"}, {"127 too", "\x7f", "C08"}}, true);
}

TEST(KeyDecoder, Utf8TextBecomesCodePage437) {
    // Characters whose code page byte would be taken for something else become "?" (0x3F). The
    // smiley is byte 0x01, the same as Ctrl-A, and alpha is 0xE0. A byte that does not begin valid
    // UTF-8 is passed on as it is, apart from 0xE0.
    runCases({
        {"a-umlaut", "\xC3\xA4", "C84"},
        {"sharp s", "\xC3\x9F", "CE1"},
        {"box corner", "\xE2\x94\x8C", "CDA"},
        {"no such glyph", "\xE2\x82\xAC", "C3F"},   // euro sign
        {"smiley is not Ctrl-A", "\xE2\x98\xBA", "C3F"},
        {"alpha is not the 0xE0 prefix", "\xCE\xB1", "C3F"},
        {"four-byte character", "\xF0\x9F\x98\x80x", "C3F C78"},
        {"lone Latin-1 byte", "\xE4x", "CE4 C78"},
        {"lone 0xE0 byte", "\xE0x", "C3F C78"},
        {"cut sequence at the end", "\xE2\x94", ""},
    });
}

TEST(KeyDecoder, CursorAndEditingKeys) {
    // Terminals send the same key in different forms, and each form has to end in the same scan
    // code: Home comes as ESC [ H, ESC O H, ESC [ 1 ~ or ESC [ 7 ~ and is 0x47 each time.
    runCases({
        // xterm normal and application cursor mode
        {"CSI arrows", "\x1b[A\x1b[B\x1b[D\x1b[C", "E48 E50 E4B E4D"},
        {"SS3 arrows", "\x1bOA\x1bOB\x1bOD\x1bOC", "E48 E50 E4B E4D"},
        {"CSI Home End", "\x1b[H\x1b[F", "E47 E4F"},
        {"SS3 Home End", "\x1bOH\x1bOF", "E47 E4F"},
        // VT220 / Linux console editing keypad
        {"tilde keys", "\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~", "E47 E52 E53 E4F E49 E51"},
        {"rxvt Home End", "\x1b[7~\x1b[8~", "E47 E4F"},
        {"Shift-Tab", "\x1b[Z", "E0F"},
    });
}

TEST(KeyDecoder, FunctionKeys) {
    // The number after the semicolon is 1 plus the modifiers: Shift 1, Alt 2, Ctrl 4. So "1;5P" is
    // Ctrl-F1. F1 to F10 have a run of scan codes per modifier: from 0x3B plain, 0x54 with Shift,
    // 0x5E with Ctrl and 0x68 with Alt.
    runCases({
        {"xterm F1-F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", "E3B E3C E3D E3E"},
        {"VT220 F1-F5", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", "E3B E3C E3D E3E E3F"},
        {"F6-F10", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", "E40 E41 E42 E43 E44"},
        {"F11 F12", "\x1b[23~\x1b[24~", "E85 E86"},
        {"Linux console F1-F5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", "E3B E3C E3D E3E E3F"},
        {"Shift-F1 xterm", "\x1b[1;2P", "E54"},
        {"Shift-F5 Shift-F10", "\x1b[15;2~\x1b[21;2~", "E58 E5D"},
        {"Ctrl-F1 Ctrl-F10", "\x1b[1;5P\x1b[21;5~", "E5E^ E67^"},
        {"Alt-F1 Alt-F10", "\x1b[1;3P\x1b[21;3~", "E68 E71"},
        {"Shift Ctrl Alt F11 F12", "\x1b[23;2~\x1b[24;2~\x1b[23;5~\x1b[24;5~\x1b[23;3~\x1b[24;3~",
         "E87 E88 E89^ E8A^ E8B E8C"},
        {"old xterm Shift-F1", "\x1bO2P", "E54"},
        {"VT220 Shift-F3..F10", "\x1b[25~\x1b[26~\x1b[28~\x1b[29~\x1b[31~\x1b[32~\x1b[33~\x1b[34~",
         "E56 E57 E58 E59 E5A E5B E5C E5D"},
        {"rxvt Ctrl-F1 Shift-F1", "\x1b[11^\x1b[11$", "E5E^ E54"},
    });
}

TEST(KeyDecoder, ModifiedCursorKeys) {
    // In "1;6D" the 6 stands for 1 + Shift 1 + Ctrl 4, and Ctrl decides the key. The 9 is 1 + Meta
    // 8, which is treated as Alt. An Escape in front of a whole cursor or function key sequence
    // also counts as Alt.
    runCases({
        {"Ctrl arrows", "\x1b[1;5A\x1b[1;5B\x1b[1;5D\x1b[1;5C", "E8D^ E91^ E73^ E74^"},
        {"Ctrl Home End PgUp PgDn", "\x1b[1;5H\x1b[1;5F\x1b[5;5~\x1b[6;5~", "E77^ E75^ E84^ E76^"},
        {"Ctrl Insert Delete", "\x1b[2;5~\x1b[3;5~", "E92^ E93^"},
        {"Alt arrows", "\x1b[1;3A\x1b[1;3B\x1b[1;3D\x1b[1;3C", "E98 EA0 E9B E9D"},
        {"Alt Home End PgUp PgDn Ins Del", "\x1b[1;3H\x1b[1;3F\x1b[5;3~\x1b[6;3~\x1b[2;3~\x1b[3;3~",
         "E97 E9F E99 EA1 EA2 EA3"},
        {"Shift arrows are arrows", "\x1b[1;2A\x1b[1;2D", "E48 E4B"},
        {"Ctrl-Shift is Ctrl", "\x1b[1;6D", "E73^"},
        {"Meta counts as Alt", "\x1b[1;9A", "E98"},
        {"old form ESC [ 5 D", "\x1b[5D", "E73^"},
        {"rxvt Shift arrows", "\x1b[a\x1b[d", "E48 E4B"},
        {"rxvt Ctrl arrows", "\x1bOa\x1bOd\x1bOc", "E8D^ E73^ E74^"},
        {"Escape prefix Alt-Up", "\x1b\x1b[A", "E98"},
        {"Escape prefix Alt-PgDn", "\x1b\x1b[6~", "EA1"},
        {"Escape prefix Alt-F1", "\x1b\x1bOP", "E68"},
        {"SS3 with modifier digit", "\x1bO5A", "E8D^"},
    });
}

TEST(KeyDecoder, AltKeysByPosition) {
    // Some literals are split after "\x1b" because a following hex digit such as "e" or "1" would
    // become part of the escape. ESC [ and ESC O also open longer sequences; when the next byte
    // cannot continue one, they are Alt-[ and Alt-O, and that byte is decoded by itself.
    runCases({
        {"Alt-Q..P", "\x1bq\x1bw\x1b" "e\x1br\x1bt\x1by\x1bu\x1bi\x1bo\x1bp",
         "E10 E11 E12 E13 E14 E15 E16 E17 E18 E19"},
        {"Alt-A..L", "\x1b" "a\x1bs\x1b" "d\x1b" "f\x1bg\x1bh\x1bj\x1bk\x1bl",
         "E1E E1F E20 E21 E22 E23 E24 E25 E26"},
        {"Alt-Z..M", "\x1bz\x1bx\x1b" "c\x1bv\x1b" "b\x1bn\x1bm", "E2C E2D E2E E2F E30 E31 E32"},
        {"Alt with Shift", "\x1bJ\x1bX", "E24 E2D"},
        {"Alt-1..9 and 0", "\x1b" "1\x1b" "2\x1b" "9\x1b" "0", "E78 E79 E80 E81"},
        {"Alt-minus Alt-equals", "\x1b-\x1b=", "E82 E83"},
        {"Alt-Backspace", "\x1b\x7f\x1b\x08", "E0E E0E"},
        {"Alt-Enter", "\x1b\r", "E1C"},
        {"Alt-Tab", "\x1b\t", "EA5"},
        {"Alt punctuation", "\x1b[\x1b;\x1b]\x1b/", "E1A E27 E1B E35"},
        {"Alt-O then Enter", "\x1bO\r", "E18 C0D"},
        {"Alt with no PC key dropped", "\x1b!x", "C78"},
        {"Alt with a non-ASCII character dropped", "\x1b\xC3\xA4x", "C78"},
    });
}

TEST(KeyDecoder, ModifyOtherKeysAndCsiU) {
    // The two forms carry the same facts in a different order: "27;5;9~" has the modifier before
    // the character code, "97;5u" after it. Code 97 with Ctrl becomes 0x01, with Shift 0x41. The
    // code is Unicode, so 228 goes through the code page to 0x84.
    runCases({
        {"Ctrl-Tab", "\x1b[27;5;9~", "E94^"},
        {"Alt-Tab", "\x1b[27;3;9~", "EA5"},
        {"Shift-Tab", "\x1b[27;2;9~", "E0F"},
        {"Alt-Enter", "\x1b[27;3;13~", "E1C"},
        {"Ctrl-Enter", "\x1b[27;5;13~", "C0D^"},
        {"Ctrl-a", "\x1b[97;5u", "C01^"},
        {"Alt-x", "\x1b[120;3u", "E2D"},
        {"Shift-a", "\x1b[97;2u", "C41"},
        {"plain character", "\x1b[228u", "C84"},
    });
}

TEST(KeyDecoder, UnknownSequencesAreDroppedWhole) {
    // The "x" behind a sequence shows where dropping ends: it must come out as C78, with no
    // parameter or final byte before it. A control byte inside a sequence ends it and still counts
    // as a key. Paste markers vanish, but the text between them stays.
    runCases({
        {"unknown tilde number", "\x1b[99~x", "C78"},
        {"unknown final", "\x1b[1;5Yx", "C78"},
        {"keypad 5", "\x1b[Ex", "C78"},
        {"SGR mouse report", "\x1b[<0;10;5Mx", "C78"},
        {"focus report", "\x1b[Ix\x1b[O", "C78"},
        {"bracketed paste markers", "\x1b[200~ab\x1b[201~", "C61 C62"},
        {"SS3 unknown", "\x1bOzx", "C78"},
        {"control byte breaks a sequence", "\x1b[1\ra", "C0D C61"},
        {"runaway parameters", "\x1b[" + std::string(40, '1') + "Ax", "C78"},
        {"runaway SS3 digits", "\x1bO" + std::string(12, '5') + "Px", "C78"},
        {"unfinished at the end", "\x1b[1;5", ""},
    });
}

TEST(KeyDecoder, KeypadInApplicationMode) {
    // The final letters "p" to "y" stand for the digits 0 to 9, so "q" gives 0x31.
    runCases({
        {"digits", "\x1bOp\x1bOq\x1bOy", "C30 C31 C39"},
        {"operators", "\x1bOj\x1bOk\x1bOm\x1bOn\x1bOo\x1bOX", "C2A C2B C2D C2E C2F C3D"},
        {"keypad Enter", "\x1bOM", "C0D"},
    });
}

TEST(KeyDecoderTiming, LoneEscapeAfterTheDelay) {
    KeyDecoder d;
    d.feed("\x1b", 1000);
    EXPECT_FALSE(d.hasKey());
    EXPECT_TRUE(d.pending());
    EXPECT_EQ(d.msUntilTimeout(1000), KeyDecoder::kEscapeDelayMs);
    d.tick(1010);
    EXPECT_FALSE(d.hasKey());
    // 10 of the delay's 25 ms have passed. The caller can use this as the longest time to wait
    // before the next tick.
    EXPECT_EQ(d.msUntilTimeout(1010), 15);
    // The delay is over at exactly this time, not one millisecond later.
    d.tick(1000 + KeyDecoder::kEscapeDelayMs);
    EXPECT_EQ(show(drain(d)), "C1B");
    EXPECT_FALSE(d.pending());
    // -1 means that nothing is pending, so no timeout has to be waited for.
    EXPECT_EQ(d.msUntilTimeout(2000), -1);
}

TEST(KeyDecoderTiming, SequenceSplitAcrossReads) {
    struct Step {
        const char* bytes;  // nullptr: only time passes
        int64_t at;
    };
    struct TimedCase {
        const char* name;
        std::vector<Step> steps;
        const char* keys;
    };
    // The times are in milliseconds, against a delay of 25: "x" at 20 still joins the Escape as
    // Alt-X, while a tick at 30 has already made the Escape a key. On timeout, bytes that are a
    // key by themselves are delivered, and a longer unfinished sequence is dropped. An overlong
    // sequence has to be remembered across reads, or its later digits would appear as typed text.
    const TimedCase cases[] = {
        {"ESC then [A within the delay", {{"\x1b", 0}, {"[A", 10}, {nullptr, 100}}, "E48"},
        {"ESC [ 1 ; then 5 A", {{"\x1b[1;", 0}, {"5A", 20}}, "E8D^"},
        {"ESC then x within the delay is Alt-X", {{"\x1b", 0}, {"x", 20}}, "E2D"},
        {"ESC, delay passes, then x", {{"\x1b", 0}, {nullptr, 30}, {"x", 40}}, "C1B C78"},
        {"ESC [ alone times out as Alt-[", {{"\x1b[", 0}, {nullptr, 30}}, "E1A"},
        {"ESC O alone times out as Alt-O", {{"\x1bO", 0}, {nullptr, 30}}, "E18"},
        {"unfinished sequence times out dropped", {{"\x1b[1;5", 0}, {nullptr, 30}, {"a", 50}}, "C61"},
        {"two Escapes", {{"\x1b\x1b", 0}, {nullptr, 30}}, "C1B C1B"},
        {"Escape then a sequence", {{"\x1b\x1bx", 0}, {nullptr, 30}}, "C1B E2D"},
        {"UTF-8 split across reads", {{"\xE2\x94", 0}, {"\x8C", 5}}, "CDA"},
        {"cut UTF-8 times out dropped", {{"\xE2\x94", 0}, {nullptr, 30}, {"a", 31}}, "C61"},
        {"runaway sequence across reads dropped whole",
         {{"\x1b[1111111111111111111111111111111111111111", 0}, {"1111;5", 5}, {"Ax", 10}}, "C78"},
        {"runaway SS3 across reads dropped whole", {{"\x1bO5555555555", 0}, {"55P", 5}, {"x", 10}}, "C78"},
    };
    for (const TimedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new decoder for each case, so that no pending bytes or times carry over.
        KeyDecoder d;
        for (const Step& s : c.steps) {
            if (s.bytes)
                d.feed(s.bytes, s.at);
            else
                d.tick(s.at);
        }
        // Bytes still pending do not show up here, so a row that relies on the timeout needs a
        // later step that passes it.
        EXPECT_EQ(show(drain(d)), c.keys);
    }
}

}  // namespace
}  // namespace quillon::platform
