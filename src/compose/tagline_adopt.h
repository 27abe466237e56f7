#pragma once
// Adopting ("stealing") the tagline of the message being read: the last
// display line that starts with "... " gives it, and it is added to the
// adopt file ("Tagl. adopt file", or the tagline file when that is empty)
// unless the file has it already. With editing, a dialog lets the user
// change the tagline and the file, or cut the tagline out of any line of
// the message screen.

#include <functional>
#include <string>

namespace quillon::compose {

// The tagline of a message whose display lines line(1) .. line(count) are
// (raw, before the inbound table): the text after "... " of the last line
// that starts so, through the inbound translation table, trailing blanks
// removed; "" when there is none.
std::string messageTagline(const std::function<std::string(int)>& line, int count);

enum class AdoptResult { Stored, InFileAlready, NotWritten, Nothing };
// Adds candidate to the tagline file called target unless the file has it
// already (compared without regard to case). Nothing for an empty one.
AdoptResult storeAdoptedTagline(const std::string& target, const std::string& candidate);

// The adopt file the preferences name.
std::string adoptTargetFile();

// The reader's "Steal tagline" (with_editing false) and "Steal and edit
// tagline" on the open packet's current message, whose message screen is
// showing.
void adoptTagline(bool with_editing);

}  // namespace quillon::compose
