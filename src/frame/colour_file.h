#pragma once
// The colour file "COLORS.CFG": the 120 colour slots every screen takes its
// attributes from.
//
// File rules: a line of blanks and tabs only (or empty) and a line whose
// first non-blank character is ";" are skipped; every other line holding a
// foreground and a background number (C "%i" notation: decimal, 0x hex,
// leading-0 octal) separated by blanks fills the next slot with
// (background * 16 + foreground) modulo 256. A line without two numbers
// fills no slot. Only the first 120 slots are read. Each line loses its last
// character (see text_file_lines.h).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui/texts.h"

namespace quillon::frame {

constexpr int kColourSlots = ui::kColourSlotCount;
using ColourTable = std::array<uint8_t, kColourSlots>;

// The attribute one line (already without its last character) gives, or
// nothing for a line that fills no slot.
std::optional<uint8_t> parseColourLine(std::string_view line);

// The slots a colour file's text fills, in order; at most kColourSlots.
size_t parseColourText(std::string_view bytes, ColourTable& slots);

enum class ColourLoad { Loaded, Missing, Short };

// Reads the file at path into the program-wide colour slots. Missing and
// Short leave the slots as they were.
ColourLoad loadColourFile(const std::string& path);

// Start-up, before anything else is drawn: "COLORS.CFG" from the start
// directory, else the installed data directory. A missing or short file
// shows its box in fixed colours, waits for a key and ends the program
// with status 1.
void loadColours();

void showColourMissingBox();
void showColourShortBox();

// Attribute of slot n; 7 outside 0..119.
uint8_t colourSlot(int n);

}  // namespace quillon::frame
