#pragma once
// What the display test images must leave on the panel, case by case, in the
// order the images draw them.
#include <string>
#include <vector>

#include "picture.hpp"

namespace display_check {

struct ExpectedCase {
    std::string name;
    Picture pixels;
    bool noTraffic = false;     // the case must not touch the LCD at all
    bool eachPixelOnce = false; // no pixel may be written twice
};

using Suite = std::vector<ExpectedCase>;

Suite directCases();
Suite shapeCases();
Suite textCases();

// Shapes as the screen modes define them, for building expectations.
void outline(Picture& p, long x, long y, long w, long h, uint16_t colour);
void column(Picture& p, long x, long y, long h, uint16_t colour);
void line(Picture& p, long x0, long y0, long x1, long y1, uint16_t colour);
void circle(Picture& p, long x, long y, long r, uint16_t colour);
void disc(Picture& p, long x, long y, long r, uint16_t colour);
void triangle(Picture& p, long x0, long y0, long x1, long y1, long x2, long y2, uint16_t colour);

// Text in the built-in font from (x, y): a glyph advances the cursor by its
// width plus 1; once the cursor reaches `wrap` it goes to `left`, 7 rows
// down, as does a newline.
void text(Picture& p, long x, long y, const std::string& s, uint16_t colour, long left = 0, long wrap = 220);

inline constexpr uint16_t RED = 0xF800;
inline constexpr uint16_t GREEN = 0x07E0;
inline constexpr uint16_t BLUE = 0x001F;
inline constexpr uint16_t YELLOW = 0xFFE0;
inline constexpr uint16_t CYAN = 0x07FF;
inline constexpr uint16_t MAGENTA = 0xF81F;
inline constexpr uint16_t WHITE = 0xFFFF;
inline constexpr uint16_t ORANGE = 0xFD20;

} // namespace display_check
