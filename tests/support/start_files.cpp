/*
 * Builds the start file texts in memory, one line per entry, so the position of a line is the
 * index of its string or slot.
 */
#include "support/start_files.h"

namespace quillon::testing {

std::string numberedLanguageText(const std::map<int, std::string>& texts) {
    std::string text;
    for (int k = 0; k < 275; ++k) {
        const auto given = texts.find(k);
        if (given != texts.end())
            text += given->second;
        else if (k == 8)
            text += "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec";
        else
            text += "String " + std::to_string(k);
        text += "\n";
    }
    return text;
}

std::string slotNumberColourText() {
    std::string text;
    // Low four bits first, then the high ones: slot 23 gives "7 1", and 1 * 16 + 7 is 23 again.
    for (int n = 0; n < 120; ++n) text += std::to_string(n % 16) + " " + std::to_string(n / 16) + "\n";
    return text;
}

}  // namespace quillon::testing
