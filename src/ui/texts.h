#pragma once
// The program-wide language strings and colour slots. The toolkit and every
// screen take texts only by number and colours only by slot from here, by
// the names of language_strings.h and colour_slots.h; the language and
// colour files are loaded into them at start-up.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/colour_slots.h"
#include "ui/language_strings.h"

namespace quillon::ui {

constexpr int kLanguageStringCount = 275;
constexpr int kColourSlotCount = 120;

// Language string n (0-based, as the files number them); an empty text for
// a number outside the table.
const std::string& lang(int n);
void setLanguageStrings(std::vector<std::string> strings);

// Attribute of colour slot n; attribute 7 for a slot outside the table.
uint8_t colour(int slot);
void setColourSlots(const std::array<uint8_t, kColourSlotCount>& slots);

}  // namespace quillon::ui
