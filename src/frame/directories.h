#pragma once
// The directory routines that go with the directory settings: the trailing
// separator rule, the existence test, creating a whole path, and the
// start-up / setup question that offers to create a missing directory.
//
// Paths come from the settings or the keyboard and may use "\" or "/" and a
// drive prefix; the separator the program appends is "/".

#include <cstddef>
#include <string>

namespace quillon::frame {

// Appends "/" when the text is not empty and does not already end in a
// separator ("\" or "/").
void addBackslash(std::string& path);
// The same for a NUL-terminated text field of the given width; a field too
// full to take another character is left alone.
void addBackslash(char* field, size_t width);
template <size_t N>
void addBackslash(char (&field)[N]) {
    addBackslash(field, N);
}

// True when path names an existing directory (in any case). An empty path
// names the root and exists.
bool directoryExists(const std::string& path);

// Creates every missing directory along path, absolute or relative to the
// current directory. One trailing separator is ignored; a drive prefix has
// no meaning here and is dropped. True when the whole path exists
// afterwards.
bool createPath(const std::string& path);

// The "Path not found" question: offers to create path. Enter or "Y" create
// it (a failure shows "Could not create path!" until a key) and answer
// true when it exists afterwards; "N" answers false. The screen is restored.
bool askCreatePath(const std::string& path);

}  // namespace quillon::frame
