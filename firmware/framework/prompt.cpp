#include "framework/prompt.hpp"

#include "display/direct.hpp"
#include "hardware/buttons.hpp"
#include "runtime/math.hpp"
#include "runtime/null_check.hpp"
#include "runtime/type_ids.hpp"

namespace type_id = up_core::up_lang::type_id;

namespace up_nivra {

using up_core::up_lang::nullCheck;
using up_core::up_lang::uc_Math;
using up_input::uc_Button;

namespace {

// One colour channel, 0 to 255, moving by its speed on every pass and
// bouncing off both ends with a new random speed.
struct DriftingChannel {
    long value;
    long speed;

    void advance() {
        value += speed;
        if (value > 255) {
            value = 255;
            speed = uc_Math::random(-5, -1);
        }
        if (value < 0) {
            value = 0;
            speed = uc_Math::random(1, 5);
        }
    }
};

// The box: its columns and middle row, the text's left margin and wrap
// width, and the selection bar's inset from the box's sides. The box is two
// rows taller than the options' lines, the text starts two rows down, and
// the frame lies one pixel outside the box.
constexpr long kBoxLeft = 50, kBoxWidth = 120, kMiddleRow = 88;
constexpr long kTextLeft = kBoxLeft + 5, kTextWrap = 160;
constexpr long kBarLeft = kBoxLeft + 2, kBarWidth = kBoxWidth - 4;

long rgb565(long red, long green, long blue) { return (red >> 3) << 11 | (green >> 2) << 5 | (blue >> 3); }

} // namespace

uc_Prompt::uc_Prompt(const uint8_t* font, long background, long textColor, long highlight, bool animate)
    : font(font), background(background), textColor(textColor), highlight(highlight), animate(animate),
      options(nullptr) {}

static_assert(sizeof(void*) != 4 || sizeof(uc_Prompt) == 32, "the size the object model gives a uc_Prompt");

long uc_Prompt::__sizeof__() { return sizeof(uc_Prompt); }

bool uc_Prompt::__instanceof__(unsigned long id) { return id == type_id::Prompt; }

void uc_Prompt::__mark__(int mode) {
    if (!markSelf(mode)) return;
    shade(options);
}

long uc_Prompt::show() {
    up_mode::uc_Direct* screen = new up_mode::uc_Direct();
    screen->textColor = textColor;
    screen->font = font;

    DriftingChannel red{uc_Math::random(0, 255), 0};
    DriftingChannel green{uc_Math::random(0, 255), 0};
    DriftingChannel blue{uc_Math::random(0, 255), 0};
    red.speed = uc_Math::random(-5, 5);
    green.speed = uc_Math::random(-5, 5);
    blue.speed = uc_Math::random(-5, 5);

    const long n = nullCheck(options)->length;
    const long lineHeight = screen->textHeight();
    const long textRows = lineHeight * n;
    const long boxHeight = textRows + 2;
    const long boxTop = kMiddleRow - boxHeight / 2;
    const long textTop = boxTop + 2;
    screen->textLeft = kTextLeft;
    screen->textWrap = kTextWrap;

    uc_Button* const a = nullCheck(uc_Button::A.get());
    uc_Button* const up = nullCheck(uc_Button::Up.get());
    uc_Button* const down = nullCheck(uc_Button::Down.get());

    long selection = 0;
    bool redraw = true;
    uc_Button* held = nullptr;
    for (;;) {
        if (redraw) {
            screen->fillRect(kBoxLeft, boxTop, kBoxWidth, boxHeight, background);
            // The bar: lineHeight rows from the row above the selected line's
            // text, its four corners cut off.
            const long barTop = textTop - 1 + lineHeight * selection;
            screen->fillRect(kBarLeft, barTop + 1, kBarWidth, lineHeight - 2, highlight);
            screen->drawHLine(kBarLeft + 1, barTop, kBarWidth - 2, highlight);
            screen->drawHLine(kBarLeft + 1, barTop + lineHeight - 1, kBarWidth - 2, highlight);
        }

        // Up and Down move on their press and must be released before they
        // move again; A answers on its release and blocks Up and Down while
        // it is held.
        if (held != nullptr && held->isPressed()) {
            redraw = false;
        } else if (held == a) {
            return selection;
        } else if (up->isPressed()) {
            held = up;
            redraw = true;
            selection = selection == 0 ? n - 1 : selection - 1;
        } else if (down->isPressed()) {
            held = down;
            redraw = true;
            selection = selection == n - 1 ? 0 : selection + 1;
        } else {
            redraw = a->isPressed();
            held = redraw ? a : nullptr;
        }

        long colour;
        if (animate) {
            red.advance();
            green.advance();
            blue.advance();
            colour = rgb565(red.value, green.value, blue.value);
            screen->textColor = colour;
        } else {
            colour = screen->textColor;
        }
        screen->drawRect(kBoxLeft - 1, boxTop - 1, kBoxWidth + 1, boxHeight + 1, colour);

        screen->setTextPosition(SFixed(kTextLeft), SFixed(textTop));
        for (long i = 0; i < n; ++i) screen->println(options->get(i));
    }
}

} // namespace up_nivra
