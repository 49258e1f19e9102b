// Text expectations: glyphs of the built-in font placed by the cursor rules.
#include "display/font.hpp"
#include "display/tic80_font.hpp"
#include "expected.hpp"

namespace display_check {

void text(Picture& p, long x, long y, const std::string& s, uint16_t colour, long left, long wrap) {
    const up_nivra::up_font::FontTable font(up_nivra::up_font::uc_TIC80::font());
    for (char c : s) {
        if (c == '\n') {
            x = left;
            y += 7;
            continue;
        }
        const uint8_t* glyph = font.glyph(static_cast<uint8_t>(c));
        for (int i = 0; i < glyph[0]; ++i) {
            if (x + i < 0 || x + i >= kWidth || y < 0 || y >= kHeight) continue;
            for (int row = 0; row < 6; ++row) {
                if (glyph[1 + i] & (1 << row)) p.set(x + i, y + row, colour);
            }
        }
        x += glyph[0] + 1;
        if (x >= wrap) {
            x = left;
            y += 7;
        }
    }
}

Suite textCases() {
    Suite s;
    auto add = [&s](const char* name) -> ExpectedCase& { return s.emplace_back(ExpectedCase{name, {}}); };
    {
        Picture& p = add("print: a newline goes to the left margin, one line lower").pixels;
        text(p, 20, 30, "A", WHITE);
        text(p, 0, 37, "B", WHITE);
    }
    {
        Picture& p = add("a glyph at x = -2 draws its columns from x = 0 on").pixels;
        text(p, -2, 50, "H", RED);
        p.block(0, 1, 52, 52, RED);
        p.block(2, 2, 50, 54, RED);
    }
    {
        Picture& p = add("a glyph on the last rows loses the rows below the screen").pixels;
        text(p, 100, 172, "H", GREEN);
    }
    {
        Picture& p = add("println, then print at the left margin of the next line").pixels;
        text(p, 100, 150, "AB", CYAN);
        text(p, 0, 157, "C", CYAN);
    }
    add("putchar below the screen, above it, and outside the font").noTraffic = true;
    add("no font: no text").noTraffic = true;
    text(add("wrapping at textWrap 160 back to textLeft 55").pixels, 55, 80,
         "WRAPPING AT THE MARGIN, THEN ON", YELLOW, 55, 160);
    {
        Picture& p = add("wrapping after the glyph that reaches the right edge").pixels;
        text(p, 200, 120, "ABCD", MAGENTA);
        text(p, 0, 127, "EF", MAGENTA);
    }
    {
        Picture& p = add("numbers").pixels;
        const char* lines[] = {"0", "-1",  "2147483647", "-2147483648", "4294967295",
                               "0", "1.5", "0",          "-0.0039062",  "5."};
        long y = 10;
        for (const char* l : lines) {
            text(p, 5, y, l, ORANGE);
            y += 7;
        }
    }
    return s;
}

} // namespace display_check
