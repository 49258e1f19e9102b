// Text expectations: glyphs of the built-in font placed by the cursor rules.
#include "display/font.hpp"
#include "display/tic80_font.hpp"
#include "expected.hpp"
#include "text_rules.hpp"

namespace display_check {

// The font supplies only glyph shapes and height, while text_rules::place decides where each pixel
// goes. Picture::set drops pixels off the screen, so a glyph may hang over an edge and still leave
// its visible part.
void text(Picture& p, long x, long y, const std::string& s, uint16_t colour, long left, long wrap) {
    const up_nivra::up_font::FontTable font(up_nivra::up_font::uc_TIC80::font());
    text_rules::place([&](uint8_t code) { return font.glyph(code); }, font.height(), x, y, s, left, wrap,
                      [&](long px, long py) { p.set(px, py, colour); });
}

Suite textCases() {
    Suite s;
    // The returned reference points into the suite, so each block finishes with it before the next
    // add, which may move the cases.
    auto add = [&s](const char* name) -> ExpectedCase& { return s.emplace_back(ExpectedCase{name, {}}); };
    {
        Picture& p = add("print: a newline goes to the left margin, one line lower").pixels;
        // The newline adds 7 rows, so B is expected at row 30 + 7 = 37 and column 0.
        text(p, 20, 30, "A", WHITE);
        text(p, 0, 37, "B", WHITE);
    }
    {
        Picture& p = add("a glyph at x = -2 draws its columns from x = 0 on").pixels;
        text(p, -2, 50, "H", RED);
        // These blocks state the visible part without the font: columns 0 and 1 of row 52, then
        // column 2 over rows 50 to 54.
        p.block(0, 1, 52, 52, RED);
        p.block(2, 2, 50, 54, RED);
    }
    {
        Picture& p = add("a glyph on the last rows loses the rows below the screen").pixels;
        // Starting at row 172, only rows 172 to 175 can remain.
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
        // The ten strings lie 7 rows apart, from y = 10 to y = 73.
        long y = 10;
        for (const char* l : lines) {
            text(p, 5, y, l, ORANGE);
            y += 7;
        }
    }
    return s;
}

} // namespace display_check
