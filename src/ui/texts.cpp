/*
 * Keeps the language strings and colour slots in two file-local tables, which the setters replace
 * whole and the bounds-checked getters read.
 */
#include "ui/texts.h"

namespace quillon::ui {

namespace {
std::vector<std::string> g_strings(kLanguageStringCount);
std::array<uint8_t, kColourSlotCount> g_colours = [] {
    std::array<uint8_t, kColourSlotCount> a{};
    a.fill(7);
    return a;
}();
const std::string kEmpty;
}  // namespace

const std::string& lang(int n) {
    if (n < 0 || static_cast<size_t>(n) >= g_strings.size()) return kEmpty;
    return g_strings[n];
}

void setLanguageStrings(std::vector<std::string> strings) {
    // A list of 3 strings is padded with empty ones to 275 and a longer list is cut there.
    strings.resize(kLanguageStringCount);
    g_strings = std::move(strings);
}

uint8_t colour(int slot) {
    if (slot < 0 || slot >= kColourSlotCount) return 7;
    return g_colours[slot];
}

void setColourSlots(const std::array<uint8_t, kColourSlotCount>& slots) { g_colours = slots; }

}  // namespace quillon::ui
