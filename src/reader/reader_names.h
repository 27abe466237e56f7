#pragma once
// Name and address rules of the reader screen: proper case for the
// all-capital names QWK boards send, the sender-is-the-user test, and the
// origin point of a netmail message.

#include <cstdint>
#include <string>
#include <string_view>

#include "msgbase/packet.h"

namespace quillon::reader {

// "JOHN O'CONNOR-SMITH" -> "John O'Connor-Smith": a letter keeps its case
// at the start and after a space, apostrophe, comma, hyphen, full stop,
// colon or semicolon; every other letter is lowered (A-Z and the code page
// 437 capitals Ä, Ö, Å).
std::string properCase(std::string_view name);

// A sender or addressee as the reader shows it: through the active inbound
// table and, for QWK packets, in proper case.
std::string shownName(std::string_view name, uint8_t family);

// True when name equals the packet's user name or alias, ignoring case
// (an empty user name or alias matches nothing).
bool isUserName(std::string_view name, const msgbase::PacketInfo& info);

// The origin point of a netmail message: the FMPT kludge value; when that
// is 0, the number after the first "." behind the first space of the
// international address line; when still 0, the number after the first
// "." of the message identifier's address part (the text before its first
// space, only when it has one).
uint16_t netmailPoint(const msgbase::TextFacts& facts);

}  // namespace quillon::reader
