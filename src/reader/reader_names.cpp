/*
 * Decides how sender and addressee names are shown and recognised, and finds the origin point of a
 * netmail message. shownName() translates a name before it changes its case; netmailPoint() tries
 * three sources in turn and stops at the first that is not 0.
 */
#include "reader/reader_names.h"

#include <cctype>

#include "compose/translation_tables.h"
#include "platform/dos_files.h"

namespace quillon::reader {

namespace {

bool keepsCaseAfter(unsigned char c) {
    switch (c) {
        case ' ':
        case '\'':
        case ',':
        case '-':
        case '.':
        case ':':
        case ';':
            return true;
        default:
            return false;
    }
}

unsigned char lowered(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c - 'A' + 'a');
    switch (c) {
        case 0x8E: return 0x84;  // Ä
        case 0x99: return 0x94;  // Ö
        case 0x8F: return 0x86;  // Å
        default: return c;
    }
}

// The decimal number at the start of text (digits only), capped at 65535.
uint16_t leadingNumber(std::string_view text) {
    uint32_t value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') break;
        value = value * 10 + static_cast<uint32_t>(ch - '0');
        // Checked after each digit, so value stays at or below 655359 and cannot overflow: "70000"
        // gives 65535, "12x" gives 12.
        if (value > 65535) return 65535;
    }
    return static_cast<uint16_t>(value);
}

// The number after the first "." of text, 0 when there is none.
uint16_t numberAfterDot(std::string_view text) {
    size_t dot = text.find('.');
    if (dot == std::string_view::npos) return 0;
    // "3.12x" gives 12; a dot with no digit behind it gives 0.
    return leadingNumber(text.substr(dot + 1));
}

}  // namespace

std::string properCase(std::string_view name) {
    std::string out(name);
    // The first character is left as it is. In O'CONNOR the C follows an apostrophe and stays,
    // while the ONNOR behind it becomes onnor.
    for (size_t i = 1; i < out.size(); ++i) {
        unsigned char prev = static_cast<unsigned char>(name[i - 1]);
        if (!keepsCaseAfter(prev)) out[i] = static_cast<char>(lowered(static_cast<unsigned char>(out[i])));
    }
    return out;
}

std::string shownName(std::string_view name, uint8_t family) {
    std::string out(name);
    compose::translateString(out, compose::inboundTable());
    // Translation goes first, so properCase() works on the bytes that are shown.
    if (family == msgbase::FAMILY_QWK) out = properCase(out);
    return out;
}

bool isUserName(std::string_view name, const msgbase::PacketInfo& info) {
    if (name.empty()) return false;
    return (!info.user_name.empty() && platform::equalsCaseless(name, info.user_name)) ||
           (!info.alias.empty() && platform::equalsCaseless(name, info.alias));
}

uint16_t netmailPoint(const msgbase::TextFacts& facts) {
    uint16_t point = facts.origin_point;
    if (point == 0 && !facts.intl.empty()) {
        size_t space = facts.intl.find(' ');
        if (space != std::string::npos) point = numberAfterDot(std::string_view(facts.intl).substr(space + 1));
    }
    if (point == 0) {
        size_t space = facts.msgid.find(' ');
        // In "a.7 b.9" the message identifier gives 7, whereas the international line, read behind
        // the space, would give 9.
        if (space != std::string::npos) point = numberAfterDot(std::string_view(facts.msgid).substr(0, space));
    }
    return point;
}

}  // namespace quillon::reader
