#pragma once
// The tagline state behind the macros "@TAG@" and "@GETTAG@": the current
// tagline (tagline_choice.h), and a random choice whose text is expanded
// with the same sources as the text that asked for it.
//
//     MacroSources sources = currentMacroSources();
//     MacroTaglines taglines(sources);
//     sources.taglines = &taglines;
//     expandMacros(signature_line, sources);

#include <string>

#include "compose/macros.h"
#include "compose/tagline_file.h"

namespace quillon::compose {

class MacroTaglines : public TaglineMacros {
public:
    // sources must outlive this object; random empty: seeded from the clock.
    explicit MacroTaglines(const MacroSources& sources, RandomSource random = {})
        : sources_(sources), random_(std::move(random)) {}

    std::string currentTagline() override;
    // A random tagline of file_name (empty: the configured tagline file),
    // expanded, becomes the current tagline.
    void chooseTagline(const std::string& file_name) override;

private:
    const MacroSources& sources_;
    RandomSource random_;
};

}  // namespace quillon::compose
