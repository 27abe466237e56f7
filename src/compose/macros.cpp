/*
 * Expands "@NAME@" macros in texts such as the window title, and reads netmail addresses.
 * expandMacros scans the text once and hands each closed name to expandOne, which splits off a
 * parameter, gets the value from macroValue and fits it to the width asked for. The values come
 * from a MacroSources record; currentMacroSources fills the parts known from the open packet, the
 * clock and the language. Both a single value and the whole result are held to EXPANDED_TEXT_MAX.
 */
#include "compose/macros.h"

#include <algorithm>
#include <cstdio>

#include "frame/config_record.h"
#include "frame/language_file.h"
#include "msgbase/open_packet.h"
#include "platform/fixed_text.h"
#include "platform/program_runner.h"

namespace quillon::compose {

namespace {

constexpr const char* kVersion = "0.60b";

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// A name without a blank is returned whole, here and in lastWord: "Anna Maria Berg" gives "Anna"
// and "Berg", while "Anna" gives "Anna" for both.
std::string firstWord(const std::string& name) {
    const size_t space = name.find(' ');
    return space == std::string::npos ? name : name.substr(0, space);
}

std::string lastWord(const std::string& name) {
    const size_t space = name.rfind(' ');
    return space == std::string::npos ? name : name.substr(space + 1);
}

// The area tag as a file name: ".", "," and blanks become "_"; so do
// directory separators and a leading "-", since a tag comes from the
// packet and must not name a path or read as an option.
std::string tagAsFileName(const std::string& tag, size_t width) {
    // Cut first; the replacements are one character for one, so the result stays within width.
    std::string s = tag.substr(0, width);
    for (char& c : s)
        if (c == '.' || c == ',' || c == ' ' || c == '/' || c == '\\') c = '_';
    if (!s.empty() && s[0] == '-') s[0] = '_';
    return s;
}

std::string twoDigits(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

// A month outside 1 to 12 gives an empty text instead of an index outside the table.
std::string monthName(const MacroSources& src) {
    const int m = src.now.month;
    return m >= 1 && m <= 12 ? src.months[static_cast<size_t>(m - 1)] : std::string();
}

// A parameter's numbers: the decimal digits at the start of text.
size_t leadingNumber(std::string_view text) {
    size_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        n = n * 10 + static_cast<size_t>(c - '0');
        // Once past the limit the number is held at one above it, so a long row of digits cannot
        // overflow and still counts as too large.
        if (n > EXPANDED_TEXT_MAX) n = EXPANDED_TEXT_MAX + 1;
    }
    return n;
}

// Applies a width parameter ("W", "WC", "WR", each with an optional ":O")
// to a value; padded is the form written with ":" after the name.
std::string applyParameter(const std::string& value, std::string_view parameter, bool padded) {
    // Left-aligned values skip the offset first and are then cut; "C" and "R" cut first and then
    // skip. With "HELLO", "3:1" gives "ELL", but "3R:1" cuts to "HEL", drops the "H" and gives "
    // EL".
    const size_t colon = parameter.find(':');
    const std::string_view width_part = parameter.substr(0, colon);
    const size_t width = std::min(leadingNumber(width_part), EXPANDED_TEXT_MAX);
    const size_t offset = colon == std::string_view::npos ? 0 : leadingNumber(parameter.substr(colon + 1));
    const char align = width_part.empty() ? '\0' : width_part.back();

    if (align != 'C' && align != 'R') {
        std::string field = offset < value.size() ? value.substr(offset) : std::string();
        // Width 0, or a parameter without a number, means no limit on the length.
        if (width == 0) return field;
        field.resize(std::min(field.size(), width));
        if (padded) field.resize(width, ' ');
        return field;
    }
    if (width == 0) return value;
    std::string rest = value.substr(0, std::min(value.size(), width));
    rest.erase(0, std::min(offset, rest.size()));
    if (rest.size() >= width) return rest;
    const size_t room = width - rest.size();
    // When centring, an odd blank goes to the right: room for 3 gives 1 before and 2 after.
    const size_t before = align == 'R' ? room : room / 2;
    return std::string(before, ' ') + rest + std::string(room - before, ' ');
}

// The value of a known name, or the text put back for an unknown one.
std::string macroValue(const std::string& name, const std::string& written, const MacroSources& src) {
    const MacroHeader& msg = src.message;
    const MacroHeader& reply = src.reply;
    const platform::LocalTime& now = src.now;
    // AT is a short form of at most 8 characters in upper case; LAT keeps the case and allows 20.
    if (name == "AT") return upper(tagAsFileName(src.area_tag, 8));
    if (name == "LAT") return tagAsFileName(src.area_tag, 20);
    if (name == "AREA") return src.area_title;
    if (name == "FROM") return msg.from;
    if (name == "FFROM") return firstWord(msg.from);
    if (name == "LFROM") return lastWord(msg.from);
    if (name == "TO") return msg.to;
    if (name == "FTO") return firstWord(msg.to);
    if (name == "LTO") return lastWord(msg.to);
    if (name == "SUBJ") return msg.subject;
    if (name == "DATE") return msg.date;
    if (name == "RFROM") return reply.from;
    if (name == "RFFROM") return firstWord(reply.from);
    if (name == "RLFROM") return lastWord(reply.from);
    if (name == "RTO" || name == "N") return reply.to;
    if (name == "RFTO" || name == "FN") return firstWord(reply.to);
    if (name == "RLTO" || name == "LN") return lastWord(reply.to);
    if (name == "RSUBJ") return reply.subject;
    if (name == "RDATE") return reply.date;
    // With the month name "Mar", 5 March 2024 gives "05 Mar 24".
    if (name == "D") return twoDigits(now.day) + " " + monthName(src) + " " + twoDigits(now.year % 100);
    if (name == "DD") return twoDigits(now.day);
    if (name == "DM") return monthName(src);
    if (name == "DY") return twoDigits(now.year % 100);
    if (name == "T") return twoDigits(now.hour) + ":" + twoDigits(now.minute) + ":" + twoDigits(now.second);
    if (name == "FORMAT") return familyMacroName(src.family);
    if (name == "VER") return kVersion;
    if (name == "OS") return "D";
    if (name == "BBS") return src.bbs_name;
    if (name == "SYSOP") return src.sysop_name;
    if (name == "CR") return "\r\n";
    if (name == "TAG") return src.taglines ? src.taglines->currentTagline() : std::string();
    if (name == "LONGOS") return "DOS";
    if (name == "PID") return std::to_string(platform::processId());
    // Put back as it was written, in its own case, so an "@" pair that is no macro survives in the
    // text.
    return "@" + written + "@";
}

// The value of one macro, name as written between the "@"s.
std::string expandOne(const std::string& written, const MacroSources& src) {
    std::string name = upper(written);
    std::string_view parameter;
    const size_t dot = name.find('.');
    // A dot anywhere in the name is preferred to a colon as the cut. "@TO.10:2@" therefore has the
    // name TO and the parameter "10:2", width 10 and offset 2.
    const size_t cut = dot != std::string::npos ? dot : name.find(':');
    if (cut != std::string::npos) {
        // Taken from the text as written and not from name, which is shortened on the next line.
        // Upper-casing keeps the length, so the position fits both.
        parameter = std::string_view(written).substr(cut + 1);
        name.resize(cut);
    }
    // Handled before macroValue because its parameter is no width: it goes to the tagline source
    // in its own case. The macro itself leaves no text, and a later "@TAG@" gives the tagline then
    // current.
    if (name == "GETTAG") {
        if (src.taglines) src.taglines->chooseTagline(std::string(parameter));
        return "";
    }
    std::string value = macroValue(name, written, src);
    if (value.size() > EXPANDED_TEXT_MAX) value.resize(EXPANDED_TEXT_MAX);
    if (cut == std::string::npos) return value;
    // The colon form pads a left-aligned value to the width and the dot form only cuts it: for
    // "Anna", "@TO:6@" adds two blanks and "@TO.6@" none.
    return applyParameter(value, upper(std::string(parameter)), dot == std::string::npos);
}

}  // namespace

// A blank or line end before the closing "@" ends the attempt, and the characters go out as they
// came. An expanded value is not scanned again, so an "@" inside a name or subject starts no
// macro.
std::string expandMacros(std::string_view source, const MacroSources& sources) {
    std::string out;
    std::string name;
    bool inside = false;
    auto append = [&out](std::string_view text) {
        // The inner min keeps the subtraction from wrapping round; once the result is full,
        // further text is dropped.
        out.append(text.substr(0, EXPANDED_TEXT_MAX - std::min(out.size(), EXPANDED_TEXT_MAX)));
    };
    for (char c : source) {
        if (!inside) {
            if (c == '@') {
                inside = true;
                name.clear();
            } else {
                append(std::string_view(&c, 1));
            }
        } else if (c == ' ' || c == '\r' || c == '\n') {
            append("@" + name + c);
            inside = false;
        } else if (c == '@') {
            append(expandOne(name, sources));
            inside = false;
        } else {
            name += c;
        }
    }
    // The text ended inside a macro, so its start is put back.
    if (inside) append("@" + name);
    return out;
}

std::string familyMacroName(uint8_t family) {
    switch (family) {
        case msgbase::FAMILY_BLUEWAVE: return "BW";
        case msgbase::FAMILY_HIPPO: return "Hippo";
        case msgbase::FAMILY_OMEN: return "OMEN";
        case msgbase::FAMILY_QWK: return "QWK";
        default: return "";
    }
}

// The reply header, the area and the taglines are not filled in here and keep the defaults of
// MacroSources; a caller that needs those macros has to set them.
MacroSources currentMacroSources() {
    MacroSources src;
    msgbase::OpenPacket& owner = msgbase::theOpenPacket();
    const msgbase::MessageHeader& h = owner.currentHeader();
    src.message = {fieldText(h.from), fieldText(h.to), fieldText(h.subject), fieldText(h.date)};
    if (const msgbase::MailPacket* packet = owner.packet()) {
        src.family = packet->family();
        src.bbs_name = packet->info.bbs_name;
        src.sysop_name = packet->info.sysop_name;
    }
    if (platform::hasConsole()) src.now = platform::console().now();
    for (int m = 1; m <= 12; ++m) {
        const std::string& name = frame::monthAbbreviation(m);
        // An empty abbreviation leaves the default month name in place.
        if (!name.empty()) src.months[static_cast<size_t>(m - 1)] = name;
    }
    return src;
}

// Turns the first ":", "/" and "." into blanks and reads up to four numbers: "1:23/45.6" gives
// zone 1, net 23, node 45, point 6. Parts not reached keep their defaults, so "1:23/45" sets no
// point. A second mark of the same kind stays and ends the reading.
FidoAddress parseAddress(std::string_view text) {
    std::string s(text);
    for (char mark : {':', '/', '.'}) {
        const size_t at = s.find(mark);
        if (at != std::string::npos) s[at] = ' ';
    }
    FidoAddress address;
    uint16_t* const parts[] = {&address.zone, &address.net, &address.node, &address.point};
    size_t i = 0;
    for (uint16_t* part : parts) {
        while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
        if (i >= s.size() || s[i] < '0' || s[i] > '9') break;
        uint32_t value = 0;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
            value = value * 10 + static_cast<uint32_t>(s[i] - '0');
            // A number above 65535 ends the reading but keeps the parts before it: "1:70000/5"
            // gives zone 1 and nothing more.
            if (value > 0xFFFF) return address;
        }
        *part = static_cast<uint16_t>(value);
        // The next number must come after a blank.
        if (i < s.size() && !(s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) break;
    }
    return address;
}

void setPacketWindowTitle() {
    if (!platform::hasConsole()) return;
    // The configured title may contain macros, so it is expanded anew from the current message and
    // packet on each call.
    platform::console().setWindowTitle(expandMacros(fieldText(frame::config().title_name), currentMacroSources()));
}

}  // namespace quillon::compose
