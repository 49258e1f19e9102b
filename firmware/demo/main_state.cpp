/*
 * Runs the demo's frame cycle: init() builds the row buffer, palettes and sources, then each
 * update() polls the buttons, moves the sources, draws the field and ends with the readout.
 * `scene` selects both how many sources are summed and which palette colours them. init() has to
 * come first, because the constructor leaves the array pointers null and drawField() null-checks
 * them.
 */
#include "demo/main_state.hpp"

#include "demo/palette.hpp"
#include "demo/type_ids.hpp"
#include "display/lcd_bus.hpp"
#include "hardware/buttons.hpp"
#include "runtime/type_ids.hpp"

namespace type_id = up_core::up_lang::type_id;

using up_core::up_lang::nullCheck;
using up_core::up_lang::uc_String;
using up_nivra::up_input::uc_Button;

up_core::up_lang::uc_StaticRef<up_nivra::up_mode::uc_Direct> up_nivra::programScreen;

uc_Main::uc_Main()
    : lastTime(0), scene(0), line(nullptr), palette512A(nullptr), palette384A(nullptr), palette512B(nullptr),
      palette384B(nullptr), vimbleCount(0), vimbles(nullptr) {}

// The size the collector's stack scan takes: 56, beyond the object's 48 bytes, so a stack
// word up to 8 bytes past its end also keeps the state; the state is a root anyway.
long uc_Main::__sizeof__() { return 56; }

bool uc_Main::__instanceof__(unsigned long id) { return id == vimbles_type_id::Main || id == type_id::State; }

// The collector reaches the arrays through these fields, so a new array field needs a shade() of
// its own here.
void uc_Main::__mark__(int mode) {
    if (!markSelf(mode)) return;
    shade(line);
    shade(palette512A);
    shade(palette384A);
    shade(palette512B);
    shade(palette384B);
    shade(vimbles);
}

void uc_Main::init() {
    nullCheck(screen.get())->clear(0);
    line = new uc_Array<short, false>(up_nivra::up_hardware::LCDWIDTH);
    // The sizes cover the largest index: two sources sum to at most 2 × 255 = 510, four give 1020
    // >> 1 = 510, and three give 765 >> 1 = 382, hence 384 entries.
    palette512A = new uc_Array<short, false>(512);
    palette384A = new uc_Array<short, false>(384);
    palette512B = new uc_Array<short, false>(512);
    palette384B = new uc_Array<short, false>(384);
    constexpr long stopValues = palette::stopCount * palette::stopWidth;
    uc_Array<long, false>* stopsA = uc_Array<long, false>::fromTable(palette::stopsA, stopValues);
    uc_Array<long, false>* stopsB = uc_Array<long, false>::fromTable(palette::stopsB, stopValues);
    colormap(stopsA, palette::stopCount, palette512A, 512);
    colormap(stopsA, palette::stopCount, palette384A, 384);
    colormap(stopsB, palette::stopCount, palette512B, 512);
    colormap(stopsB, palette::stopCount, palette384B, 384);
    createVimbles();
}

void uc_Main::update() {
    // The name is a placeholder until the frame's scene is settled. A clears the screen,
    // B clears it and steps the scene; both are polled every frame, A first.
    uc_String* name = new uc_String("noname");
    if (nullCheck(uc_Button::A.get())->justPressed()) nullCheck(screen.get())->clear(0);
    if (nullCheck(uc_Button::B.get())->justPressed()) {
        nullCheck(screen.get())->clear(0);
        // Scenes 0 to 2 sum 2, 3 and 4 sources with the A palettes, 3 to 5 repeat that with B, and
        // 5 wraps to 0.
        scene = (scene + 1) % 6;
    }
    uc_String* counted = *new uc_String("Vimbles ") + drawnCount();
    name = *counted + *new uc_String(" points");
    // drawField() reads the positions before its first row, so a move made after it would show a
    // frame late.
    moveVimbles();
    drawField();
    drawReadout(name);
}

SFixed uc_Main::abs(SFixed a) { return a < 0 ? -a : a; }

SFixed uc_Main::mod(SFixed a, SFixed b) { return palette::mod(a, b); }

SFixed uc_Main::mid(SFixed a, SFixed b, SFixed c) { return palette::mid(a, b, c); }

long uc_Main::mid(long a, long b, long c) { return palette::mid(a, b, c); }

long uc_Main::hsl(SFixed h, SFixed s, SFixed l) { return palette::hsl(h, s, l); }

void uc_Main::dorun(uc_Array<long, false>* a, long length, long start, long end, long value) {
    palette::dorun(nullCheck(a)->data, length, start, end, value);
}

// Past the null checks only raw pointers go on, so `count` must not exceed the length of `out`.
void uc_Main::colormap(uc_Array<long, false>* stops, long stopCount, uc_Array<short, false>* out,
                       long count) {
    palette::colormap(nullCheck(stops)->data, stopCount, nullCheck(out)->data, count);
}
