#pragma once
// Texts of the start files (LANGUAGE.DAT, COLORS.CFG) for tests that start
// the program or load its screens from files.

#include <map>
#include <string>

namespace quillon::testing {

// A language file of 275 strings: string k is "String k", string 8 the
// month names (the dates need them), and texts[k] where given.
std::string numberedLanguageText(const std::map<int, std::string>& texts = {});
// A colour file of 120 slots where slot n gets attribute n, so attribute
// dumps name the slot.
std::string slotNumberColourText();

}  // namespace quillon::testing
