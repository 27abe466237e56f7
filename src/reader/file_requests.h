#pragma once
// File requests: the names of the downloads the user asks the board for,
// kept in the request file Reply work path + identifier + ".REQ", which
// travels in the reply packet; and the small form in which they are typed
// (Alt-R in the new-files list, reply-only menu item 4).
//
// The request file is a row of 13-byte records without a header: the
// file name (at most 12 characters, upper case) NUL-terminated and padded
// with NULs. At most FILE_REQUEST_LIMIT records are read or written; a
// file cut short gives its last name from what is there, a longer one
// gives its first ten.
//
// Only packets that allow file requests take them (the Blue Wave family
// says so and how many); the form shows the others that requests are not
// allowed. Saving writes the file under a scratch name first, or removes
// it when no name is left.

#include <cstddef>
#include <string>
#include <vector>

namespace quillon::reader {

constexpr int FILE_REQUEST_LIMIT = 10;
constexpr int FILE_REQUEST_NAME_LENGTH = 12;

#pragma pack(push, 1)
struct FileRequestRecord {
    char name[FILE_REQUEST_NAME_LENGTH + 1];
};
#pragma pack(pop)
static_assert(sizeof(FileRequestRecord) == 13);
static_assert(offsetof(FileRequestRecord, name) == 0);

// The request file of the open packet ("" without one or without a
// usable identifier).
std::string fileRequestPath();

// The FILE_REQUEST_LIMIT entries of a request file ("" for an empty or
// missing one).
std::vector<std::string> readFileRequests(const std::string& path);
// Writes the non-empty names (in their order, at most FILE_REQUEST_LIMIT,
// each cut to 12 characters) as records; removes the file when none is
// left. False when it could not be written.
bool writeFileRequests(const std::string& path, const std::vector<std::string>& names);

// The request form for the open packet.
void editFileRequests();

}  // namespace quillon::reader
