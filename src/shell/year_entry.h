// The year entry of the main cycle: four big block digits on the framed blue screen, edited with
// digits and Backspace and taken with Enter.
#pragma once

#include <cstdint>
#include <string_view>

namespace shdial {

// Reads a four-digit year. On the first entry of a pass (first_entry set; cleared here) the
// field starts with "19", otherwise blank. Any four-digit value is returned; the caller checks
// the range.
int16_t EnterYear(bool& first_entry);

// Draws up to four cells, each a digit or a space (blank cell), at columns 19, 30, 41 and 52,
// rows 8 to 14, in the current colours.
void ShowBigDigits(std::string_view text);

// Draws the blinking bar under cell `cell` (1-5) and, unless `erase_cell` is 0, covers the bar
// under cell `erase_cell` with the background blue.
void ShowDigitCursor(int cell, int erase_cell);

}  // namespace shdial
