#pragma once
// The two ways to a tagline that are not the tagline file: typing one, and
// asking the external tagline manager.

#include <string>

namespace quillon::compose {

// The answer file the tagline manager leaves in the current directory.
constexpr const char* TAGLINE_MANAGER_ANSWER = "JH?.REP";

// A short notice of the tagline screens: text in a box for two seconds or
// until a key.
void taglineNotice(const std::string& text);

// The typing dialog: a 75-character field and a labelled switch (its Alt
// hot key toggles it) that adds the typed tagline to file_in_use. The typed
// text, or "" on Escape.
std::string typeTagline(const std::string& file_in_use);

// Runs the tagline manager (command: the program and its own arguments;
// the reader adds none), the screen saved and cleared around it, then takes
// the first line (at most 75 characters) of the "JH?.REP" it left and
// deletes that file. No such file: a notice, and "".
std::string askTaglineManager(const std::string& command);

}  // namespace quillon::compose
