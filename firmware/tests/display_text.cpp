// Text on the Direct screen: placement, new lines, wrapping at the margin and
// at the right edge, the guards of putchar, clipping of glyphs and number
// printing. The host-side checker compares each case's pixels in the LCD
// trace; the cursor and the measured widths are checked here.
#include <climits>

#include "display/direct.hpp"
#include "display/tic80_font.hpp"
#include "runtime/string.hpp"
#include "tests/display_cases.hpp"
#include "tests/support/check.hpp"

using namespace display_cases;
using up_core::up_lang::uc_String;
using up_nivra::up_mode::uc_Direct;

namespace {

uc_String* text(const char* literal) { return new uc_String(literal); }

void at(uc_Direct& screen, int32_t x, int32_t y) { screen.setTextPosition(SFixed(x), SFixed(y)); }

void checkCursor(uc_Direct& screen, int32_t x, int32_t y) {
    CHECK_EQUAL(screen.textX.raw(), x * 256);
    CHECK_EQUAL(screen.textY.raw(), y * 256);
}

void placement(uc_Direct& screen) {
    screen.setTextColor(WHITE);
    at(screen, 20, 30);
    screen.print(text("A\nB"));
    checkCursor(screen, 6, 37);
    endCase();

    screen.setTextColor(RED);
    at(screen, -2, 50);
    screen.putchar('H');
    endCase();

    screen.setTextColor(GREEN);
    at(screen, 100, 172);
    screen.putchar('H');
    endCase();

    screen.setTextColor(CYAN);
    at(screen, 100, 150);
    screen.println(text("AB"));
    checkCursor(screen, 0, 157);
    screen.print(text("C"));
    endCase();
}

// The cursor's guards: nothing at all at or below the bottom edge; a cell
// above the top edge is not drawn, yet the cursor advances; a character the
// font has no glyph for does nothing.
void guards(uc_Direct& screen) {
    screen.setTextColor(RED);
    at(screen, 10, 176);
    screen.putchar('A');
    checkCursor(screen, 10, 176);
    screen.setTextPosition(SFixed(10), SFixed::fromRaw(-256));
    screen.putchar('A');
    CHECK_EQUAL(screen.textX.raw(), 16 * 256);
    CHECK_EQUAL(screen.textY.raw(), -256);
    at(screen, 10, 100);
    screen.putchar('\x01');
    screen.putchar(static_cast<char>(200));
    checkCursor(screen, 10, 100);
    screen.putchar('\x7F');
    checkCursor(screen, 12, 100);
    endCase();

    const SFixed x = screen.textX;
    screen.font = nullptr;
    screen.putchar('A');
    screen.print(text("AB"));
    CHECK_EQUAL(screen.textX.raw(), x.raw());
    CHECK_EQUAL(screen.textWidth(text("AB")), 0);
    screen.font = up_nivra::up_font::uc_TIC80::font();
    endCase();
}

void wrapping(uc_Direct& screen) {
    screen.setTextColor(YELLOW);
    screen.textLeft = 55;
    screen.textWrap = 160;
    at(screen, 55, 80);
    screen.print(text("WRAPPING AT THE MARGIN, THEN ON"));
    screen.textLeft = 0;
    screen.textWrap = 220;
    endCase();

    screen.setTextColor(MAGENTA);
    at(screen, 200, 120);
    screen.print(text("ABCDEF"));
    checkCursor(screen, 12, 127);
    endCase();
}

void numbers(uc_Direct& screen) {
    screen.setTextColor(ORANGE);
    at(screen, 5, 10);
    screen.print(0l);
    at(screen, 5, 17);
    screen.print(-1l);
    at(screen, 5, 24);
    screen.print(2147483647l);
    at(screen, 5, 31);
    screen.print(static_cast<long>(LONG_MIN));
    at(screen, 5, 38);
    screen.print(4294967295ul);
    at(screen, 5, 45);
    screen.print(0ul);
    at(screen, 5, 52);
    screen.print(SFixed::fromRaw(384));
    at(screen, 5, 59);
    screen.print(SFixed::fromRaw(0));
    at(screen, 5, 66);
    screen.print(SFixed::fromRaw(-1));
    at(screen, 5, 73);
    screen.print(SFixed::fromRaw(1280));
    endCase();
}

void measures(uc_Direct& screen) {
    CHECK_EQUAL(screen.textHeight(), 7);
    CHECK_EQUAL(screen.textWidth(text("Continue")), 47);
    CHECK_EQUAL(screen.textWidth(text("")), 0);
    CHECK_EQUAL(screen.textWidth(text(nullptr)), 0);
    // A newline has no glyph in the font and adds nothing.
    CHECK_EQUAL(screen.textWidth(text("A\nB")), 12);
    screen.print(text(nullptr));
}

} // namespace

int main() {
    uc_Direct* screen = new uc_Direct();
    CHECK(screen->font != nullptr);
    CHECK_EQUAL(screen->textWrap, 220);
    CHECK_EQUAL(screen->textColor, 1);
    checkCursor(*screen, 0, 0);
    placement(*screen);
    guards(*screen);
    wrapping(*screen);
    numbers(*screen);
    measures(*screen);
    test_support::finish();
}
