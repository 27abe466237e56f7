#pragma once
// Choosing the tagline of an outgoing message as the "Tagline usage"
// preference says (none, random, from the list, typed, from the tagline
// manager), adding it to the composer's work file, and the macro mode
// behind "@GETTAG@" and "@TAG@".

#include <cstdint>
#include <functional>
#include <string>

#include "compose/tagline_file.h"

namespace quillon::compose {

// The values of "Tagline usage".
constexpr uint8_t TAGLINE_NONE = 0;
constexpr uint8_t TAGLINE_RANDOM = 1;
constexpr uint8_t TAGLINE_LIST = 2;
constexpr uint8_t TAGLINE_TYPED = 3;
constexpr uint8_t TAGLINE_EXTERNAL = 4;

struct TaglineChoice {
    uint8_t usage = TAGLINE_LIST;
    std::string file = DEFAULT_TAGLINE_FILE;  // the tagline file in use
    std::string manager_command;              // the external tagline manager
    RandomSource random;                      // empty: seeded from the clock
};

// "Tagline usage" and "Tagline file" of the effective preferences and the
// configured "Tagline manager".
TaglineChoice configuredTaglineChoice();

// The tagline chosen as choice.usage says, before macro expansion; "" for
// none. A usage outside 0-4 counts as the list.
std::string chooseTaglineText(TaglineChoice& choice);

using MacroExpander = std::function<std::string(const std::string&)>;

// The composer's tagline: chosen as choice says, expanded with expand (none:
// taken as it is), and appended to the work file as an empty line and
// "... " + the tagline (code page 437, CR LF). False when there was no
// tagline (nothing is written) or the file could not be written.
bool addTaglineToWorkFile(const std::string& work_file, TaglineChoice choice, const MacroExpander& expand);
// The same with the configured choice.
bool addTaglineToWorkFile(const std::string& work_file, const MacroExpander& expand);

// Macro mode. "@TAG@" is the tagline chosen last by "@GETTAG@", after
// macro expansion (at most 255 characters).
std::string& currentTagline();
// "@GETTAG@": a random tagline of the configured tagline file, or of
// file_name when it is not empty, expanded, becomes currentTagline() ("" when
// the file holds none). A tagline that itself holds "@GETTAG@" chooses
// nothing more while it is expanded.
void chooseMacroTagline(const std::string& file_name, const MacroExpander& expand,
                        const RandomSource& random = {});

}  // namespace quillon::compose
