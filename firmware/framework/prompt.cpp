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

long rgb565(long red, long green, long blue) { return (red >> 3) << 11 | (green >> 2) << 5 | (blue >> 3); }

} // namespace

uc_Prompt::uc_Prompt(const uint8_t* font, long background, long textColor, long highlight, bool animate)
    : font(font), background(background), textColor(textColor), highlight(highlight), animate(animate),
      options(nullptr) {}

long uc_Prompt::__sizeof__() { return 32; }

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
    const long halfBox = (textRows + 2) / 2;
    screen->textLeft = 55;
    screen->textWrap = 160;

    uc_Button* const a = nullCheck(uc_Button::A.get());
    uc_Button* const up = nullCheck(uc_Button::Up.get());
    uc_Button* const down = nullCheck(uc_Button::Down.get());

    long selection = 0;
    bool redraw = true;
    uc_Button* held = nullptr;
    for (;;) {
        if (redraw) {
            screen->fillRect(50, 88 - halfBox, 120, textRows + 2, background);
            // The bar: lineHeight rows, 116 columns, its four corners cut off.
            const long barTop = lineHeight * selection + 89 - halfBox;
            screen->fillRect(52, barTop + 1, 116, lineHeight - 2, highlight);
            screen->drawHLine(53, barTop, 114, highlight);
            screen->drawHLine(53, barTop + lineHeight - 1, 114, highlight);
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
        screen->drawRect(49, 87 - halfBox, 121, textRows + 3, colour);

        screen->setTextPosition(SFixed(55), SFixed(90 - halfBox));
        for (long i = 0; i < n; ++i) screen->println(options->get(i));
    }
}

} // namespace up_nivra
