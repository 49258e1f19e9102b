#pragma once
// Text as the screen modes' cursor rules place it, for the tests'
// expectations. Glyph records are the font format's: the glyph's width, then
// one byte per column, bit j the pixel in row j (bit 0 the top row).
#include <cstdint>
#include <string>

namespace text_rules {

constexpr long kScreenWidth = 220, kScreenHeight = 176;

// Hands plot(x, y) every set pixel of `text` from the cursor (x, y), with
// glyphOf(code) giving each character's record and `rows` the font's height.
// A glyph's column is drawn only when its x and the cell's top row lie on the
// screen (rows below the bottom are plot's to drop); the cursor then advances
// by the glyph's width plus 1, and it goes to `left`, one line (rows + 1)
// lower, at a newline and once it has reached `wrap`.
template <typename GlyphOf, typename Plot>
void place(GlyphOf glyphOf, int rows, long x, long y, const std::string& text, long left, long wrap,
           Plot plot) {
    for (const char c : text) {
        if (c == '\n') {
            x = left;
            y += rows + 1;
            continue;
        }
        const uint8_t* glyph = glyphOf(static_cast<uint8_t>(c));
        for (int column = 0; column < glyph[0]; ++column) {
            if (x + column < 0 || x + column >= kScreenWidth || y < 0 || y >= kScreenHeight) continue;
            for (int row = 0; row < rows; ++row)
                if (glyph[1 + column] >> row & 1) plot(x + column, y + row);
        }
        x += glyph[0] + 1;
        if (x >= wrap) {
            x = left;
            y += rows + 1;
        }
    }
}

} // namespace text_rules
