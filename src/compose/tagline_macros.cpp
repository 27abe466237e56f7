/*
 * Answers the tagline macros from the program's current tagline, and lets the macros inside a
 * randomly picked tagline expand with the caller's own sources.
 */
#include "compose/tagline_macros.h"

#include "compose/tagline_choice.h"

namespace quillon::compose {

std::string MacroTaglines::currentTagline() { return compose::currentTagline(); }

void MacroTaglines::chooseTagline(const std::string& file_name) {
    chooseMacroTagline(
        file_name,
        [this](const std::string& text) {
            // The caller's sources are const, so a copy is given this object, and tagline macros
            // inside the picked text come back here.
            MacroSources sources = sources_;
            sources.taglines = this;
            return expandMacros(text, sources);
        },
        random_);
}

}  // namespace quillon::compose
