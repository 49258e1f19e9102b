#pragma once
// Text in the built-in font as it must appear on a panel read back from the
// emulator: the glyph pixels of a string, its width, and whether a panel shows
// it in a colour.
#include <string>
#include <utility>
#include <vector>

#include "emulator_run.hpp"

namespace panel_text {

// The set pixels of `text` with its top-left at (x, y), one character after
// the other with one column of spacing, on one line; columns off the screen
// are left out.
std::vector<std::pair<int, int>> pixels(const std::string& text, int x, int y);

// Its glyph widths plus one column of spacing each.
int width(const std::string& text);

// True when every pixel of the text at (x, y) is `colour`.
bool shows(const emulator_run::Panel& panel, const std::string& text, int x, int y, uint16_t colour);

// The same with the text centred across the 220 columns.
bool showsCentred(const emulator_run::Panel& panel, const std::string& text, int y, uint16_t colour);

} // namespace panel_text
