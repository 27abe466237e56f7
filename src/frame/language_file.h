#pragma once
// The language file "LANGUAGE.DAT": the 275 screen texts of the dialogue,
// and the twelve month abbreviations taken from string 8.
//
// File rules: a line starting with ";" is a comment and an empty line is
// skipped; every other line is the next string, cut to 80 characters. Only
// the first 275 strings are read. Each line loses its last character (see
// text_file_lines.h). A file that is valid UTF-8 is split into lines on its
// own bytes and each line converted to the screen character set (code page
// 437); any other file is taken as code page 437 already.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::frame {

constexpr int kLanguageStrings = 275;
constexpr size_t kLanguageStringWidth = 80;

// The strings of a language file's text, at most kLanguageStrings of them
// (fewer when the file is short). String 8 is still whole here.
std::vector<std::string> parseLanguageText(std::string_view bytes);

// Splits string 8: the twelve words separated by single blanks become the
// month entries (January first, each cut to three characters; the twelfth
// takes the whole rest), and string 8 is used up by the split (empty
// afterwards). Missing words give empty entries.
std::array<std::string, 12> splitMonthNames(std::string& string8);

enum class LanguageLoad { Loaded, Missing, Short };

// Reads the file at path into the program-wide strings and month table.
// Missing and Short leave both as they were.
LanguageLoad loadLanguageFile(const std::string& path);

// Start-up: "LANGUAGE.DAT" from the start directory, else the installed data
// directory. A missing or short file shows its box, waits for a key and ends
// the program with status 1.
void loadLanguage();

// The boxes of the two fatal cases (dialog colour slots; the colour file is
// loaded by then). Both wait for a key, restore the screen and return.
void showLanguageMissingBox();
void showLanguageShortBox();

// Text of string k; "" outside 0..274.
const std::string& languageString(int k);
// Month abbreviation, month 1..12; "" outside.
const std::string& monthAbbreviation(int month);

}  // namespace quillon::frame
