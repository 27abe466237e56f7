#pragma once
// Macros in the texts the user configures for outgoing mail (origin line,
// quote header, forward block, carbon-copy and crosspost texts, signature
// lines, taglines, file-name templates, the window title): a name between
// two "@", such as "@FROM@", replaced by a value from the message being
// answered, the reply being written, the current area, the open packet,
// the clock or the program itself.
//
// A name may carry a parameter: "@TO.4@" cuts the value to 4 characters,
// "@TO:12@" pads it to 12, "@TO.12R@" and "@TO.12C@" right-align or centre
// it in 12, and ":O" after the width starts at character O ("@TO.3:5@").
// An unknown name comes back as written, the parameter applied to that
// text. Values are put in as they are: a value is never expanded again.
//
// Invariant: an expansion is at most EXPANDED_TEXT_MAX characters.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace quillon::compose {

constexpr size_t EXPANDED_TEXT_MAX = 255;

// The header fields macros take from a message or a reply.
struct MacroHeader {
    std::string from;
    std::string to;
    std::string subject;
    std::string date;
};

// The tagline state the macros reach: "@TAG@" is the tagline chosen last,
// "@GETTAG@" chooses one (from the configured tagline file, or from the
// file its parameter names for that one choice).
class TaglineMacros {
public:
    virtual ~TaglineMacros() = default;
    virtual std::string currentTagline() = 0;
    // file_name empty: the configured tagline file.
    virtual void chooseTagline(const std::string& file_name) = 0;
};

// Where the values come from.
struct MacroSources {
    MacroHeader message;      // the answered message
    MacroHeader reply;        // the reply being written
    std::string area_tag;     // the current area
    std::string area_title;
    uint8_t family = 0;       // the open packet's family code, 0 none
    std::string bbs_name;
    std::string sysop_name;
    platform::LocalTime now;  // the moment of expansion
    std::array<std::string, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    TaglineMacros* taglines = nullptr;  // none: "@TAG@" is empty, "@GETTAG@" does nothing
};

// The text with its macros replaced.
std::string expandMacros(std::string_view source, const MacroSources& sources);

// The sources the program has at hand: the current message header, the
// open packet's family, BBS and sysop, the clock and the language file's
// months. Reply, area and taglines are the caller's to fill.
MacroSources currentMacroSources();

// "BW", "Hippo", "OMEN", "QWK"; "" for anything else.
std::string familyMacroName(uint8_t family);

// A FidoNet address zone:net/node.point.
struct FidoAddress {
    uint16_t zone = 0;
    uint16_t net = 0;
    uint16_t node = 0;
    uint16_t point = 0;
    bool operator==(const FidoAddress&) const = default;
};

// The address rule of the composer and the address book: the first ":",
// "/" and "." each count as a blank, then up to four decimal numbers
// separated by blanks are read in the order zone, net, node, point.
// Reading stops at the first part that is not such a number (a sign, a
// letter, a value above 65535); the parts not read stay 0. "1:2/3" gives
// 1, 2, 3, 0; "2/3" gives 2, 3, 0, 0; "1:2/3.4@fidonet" gives 1, 2, 3, 4.
FidoAddress parseAddress(std::string_view text);

// Sets the terminal's window title to the configured "Title Name" with its
// macros expanded; called when a packet has been opened.
void setPacketWindowTitle();

}  // namespace quillon::compose
