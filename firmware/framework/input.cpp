/*
 * Turns pin levels and latched rising edges into key bits for each frame, bit k standing for the
 * uc_Key of value k. latchEdges routes the pins first; after that read compares each new snapshot
 * with the downKeys of the one before, and rebase starts afresh from the present levels. The
 * queries only look at these stored results.
 */
#include "framework/input.hpp"

#include "hardware/buttons.hpp"
#include "hardware/registers.hpp"
#include "runtime/null_check.hpp"

namespace up_nivra::up_input {

using namespace up_hardware;
using up_core::up_lang::nullCheck;
using up_core::up_lang::uc_StaticRef;

namespace {

struct Wiring {
    uc_StaticRef<uc_Button>& button;
    int channel; // the pin-interrupt channel that latches its edges, or -1
};

// In the order of uc_Key.
const Wiring keys[keyCount] = {
    {uc_Button::A, 2},    {uc_Button::B, 3},    {uc_Button::C, -1},    {uc_Button::Up, 4},
    {uc_Button::Down, 5}, {uc_Button::Left, 6}, {uc_Button::Right, 7},
};

uint8_t levels() {
    uint8_t bits = 0;
    for (int k = 0; k < keyCount; ++k)
        if (nullCheck(keys[k].button.get())->isPressed()) bits |= uint8_t(1u << k);
    return bits;
}

// The latched rising edges as keys; the records are cleared for the next
// frame.
uint8_t risenSinceLastRead() {
    const uint32_t rise = LPC_PINT_RISE.read();
    uint32_t seen = 0;
    uint8_t bits = 0;
    for (int k = 0; k < keyCount; ++k) {
        const int c = keys[k].channel;
        if (c < 0 || (rise & pintChannel(unsigned(c))) == 0) continue;
        seen |= pintChannel(unsigned(c));
        bits |= uint8_t(1u << k);
    }
    // Clears just the edges reported here, so the records of channels 0 and 1, and an edge that
    // arrived after the register was read on a channel not yet seen, stay in place.
    if (seen != 0) LPC_PINT_IST.write(seen);
    return bits;
}

} // namespace

void uc_Input::latchEdges() {
    for (const Wiring& w : keys)
        if (w.channel >= 0)
            pintSelect(unsigned(w.channel)).write(uint32_t(nullCheck(w.button.get())->intpin()));
    uint32_t all = 0;
    for (const Wiring& w : keys)
        if (w.channel >= 0) all |= pintChannel(unsigned(w.channel));
    LPC_PINT_IST.write(all);
}

void uc_Input::read() {
    const uint8_t risen = risenSinceLastRead();
    const uint8_t level = levels();
    // A key let go after the menu counts again; so does one pressed anew.
    ignoredKeys &= uint8_t(level & ~risen);
    const uint8_t before = downKeys;
    // A tap between two frames: down for this one.
    const uint8_t now = uint8_t((level | risen) & ~ignoredKeys);
    // The second term catches a new edge on a key that was already down: with before, now and
    // risen all 1 it is pressed but not released, and its held count restarts at 1.
    pressedKeys = uint8_t((now & ~before) | (now & before & risen));
    releasedKeys = uint8_t(before & ~now);
    downKeys = now;
    for (int k = 0; k < keyCount; ++k) {
        if ((pressedKeys >> k & 1) != 0) {
            held[k] = 1;
        } else if ((now >> k & 1) != 0) {
            // Stops at 65535, since wrapping to 0 would make a held key look up.
            if (held[k] != 0xFFFF) ++held[k];
        } else {
            held[k] = 0;
        }
    }
}

void uc_Input::rebase() {
    // Called to discard the edges latched so far; left in place, the next read would take them as
    // new presses and lift the keys out of ignoredKeys.
    risenSinceLastRead();
    ignoredKeys = levels();
    downKeys = pressedKeys = releasedKeys = 0;
    for (uint16_t& h : held) h = 0;
}

bool uc_Input::repeated(uc_Key k) const {
    if (pressed(k)) return true;
    const long h = heldFrames(k);
    if (repeatInterval <= 0 || h <= repeatDelay) return false;
    // With a delay of 20 and an interval of 5 this is true at 21, 26 and 31 frames held.
    return (h - repeatDelay - 1) % repeatInterval == 0;
}

void uc_Input::setRepeat(long delayFrames, long intervalFrames) {
    repeatDelay = delayFrames;
    repeatInterval = intervalFrames;
}

} // namespace up_nivra::up_input
