#pragma once
// Which files of a browsed directory the packet list shows: numbered
// packets (an extension starting with three digits) and the files that
// match one of the "Show files in list" masks.
//
// Mask matching is the packet list's own, not DOS findfirst matching: it
// walks the mask character by character and stops with a match at the end
// of the mask, whatever is left of the name ("*.QW" matches "X.QWK").

#include <string>
#include <string_view>

namespace quillon::packets {

inline constexpr const char* kDefaultPacketMasks =
    "*.QW? OMEN*.* *.MO? *.TU? *.WE? *.TH? *.FR? *.SA? *.SU?";

// Matches name against one mask. The mask ends at its first blank or at
// the end of the text; an empty mask matches nothing.
bool matchPacketMask(std::string_view mask, std::string_view name);

// Tries the masks of a list separated by single blanks in turn; two blanks
// in a row form an empty mask, which matches nothing.
bool matchesAnyPacketMask(std::string_view masks, std::string_view name);

// True when the part of name after its last dot begins with three decimal
// digits ("MYBBS.001", "MYBBS.123X").
bool hasNumberedExtension(std::string_view name);

// A file the packet list shows: numbered, or matched by a mask.
bool isListedPacketFile(std::string_view masks, std::string_view name);

// Splits a file name at its last dot: "A.B.QWK" gives "A.B" and "QWK";
// a name without a dot has an empty extension.
void splitFileName(std::string_view name, std::string& base, std::string& extension);

}  // namespace quillon::packets
