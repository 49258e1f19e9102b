// Text of every screen mode: glyphs of the mode's font drawn pixel by pixel
// through its setPixel, at a cursor that advances and wraps. Only the set
// bits of a glyph are drawn; text never erases.
#include "display/font.hpp"
#include "display/screen_mode.hpp"
#include "runtime/number_text.hpp"
#include "runtime/string.hpp"

namespace up_nivra::up_mode {

using up_font::FontTable;

namespace {

constexpr char newline = '\n';

} // namespace

// The line advance: font height plus line spacing.
long uc_ScreenMode::textHeight() {
    const long fontHeight = font != nullptr ? FontTable(font).height() : 0;
    return fontHeight + lineSpacing;
}

// Glyph width plus spacing for every character that has a glyph, the last
// one's spacing included.
long uc_ScreenMode::textWidth(uc_String* s) {
    if (font == nullptr || s == nullptr || s->data == nullptr) {
        return 0;
    }
    const FontTable table(font);
    long total = 0;
    for (const char* c = s->data; *c != '\0'; ++c) {
        if (const uint8_t* glyph = table.glyph(static_cast<uint8_t>(*c))) {
            total += glyph[0] + charSpacing;
        }
    }
    return total;
}

void uc_ScreenMode::println(uc_String* s) {
    print(s);
    textX = SFixed(textLeft);
    textY += SFixed(textHeight());
}

// A newline starts a new line at the left margin, one line advance lower;
// every other character goes through putchar.
void uc_ScreenMode::print(uc_String* s) {
    if (s == nullptr || s->data == nullptr) {
        return;
    }
    const SFixed lineAdvance(textHeight());
    for (const char* c = s->data; *c != '\0'; ++c) {
        if (*c == newline) {
            textX = SFixed(textLeft);
            textY += lineAdvance;
        } else {
            putchar(*c);
        }
    }
}

void uc_ScreenMode::print(unsigned long v) {
    char digits[16];
    miniitoa(v, digits, 10);
    putText(digits);
}

// A minus sign, then the magnitude taken as unsigned: -2147483648 prints
// as "-2147483648".
void uc_ScreenMode::print(long v) {
    char text[12];
    char* digits = text;
    unsigned long magnitude = static_cast<unsigned long>(v);
    if (v < 0) {
        *digits++ = '-';
        magnitude = 0ul - magnitude;
    }
    miniitoa(magnitude, digits, 10);
    putText(text);
}

// Zero prints a bare 0, not the "0." of the number text.
void uc_ScreenMode::print(SFixed v) {
    if (v.raw() == 0) {
        putchar('0');
        return;
    }
    char text[20];
    miniftoa(v, text);
    putText(text);
}

void uc_ScreenMode::putText(const char* text) {
    for (; *text != '\0'; ++text) {
        putchar(*text);
    }
}

// Draws the glyph at the cursor and advances the cursor by its width plus
// the spacing; once the cursor reaches the wrap margin it moves to the left
// margin of the next line, so the glyph that crosses the margin stays on its
// line. Nothing at all happens without a font, with the cursor at or below
// the bottom edge, or for a character the font has no glyph for.
void uc_ScreenMode::putchar(char c) {
    if (font == nullptr || textY >= SFixed(height())) {
        return;
    }
    const FontTable table(font);
    const uint8_t* glyph = table.glyph(static_cast<uint8_t>(c));
    if (glyph == nullptr) {
        return;
    }
    const long colour = textColor;
    up_font::drawGlyph(glyph, table.height(), textX.toInteger(), textY.toInteger(), width(), height(),
                       [this, colour](long x, long y) {
                           setPixel(static_cast<unsigned long>(x), static_cast<unsigned long>(y), colour);
                       });
    textX += SFixed(glyph[0] + charSpacing);
    if (textX >= SFixed(textWrap)) {
        textX = SFixed(textLeft);
        textY += SFixed(table.height() + lineSpacing);
    }
}

} // namespace up_nivra::up_mode
