/*
 * Turns changes of the control pins into resets and writes of the controller.
 */
#include "lcd/lcd_bus.hpp"

namespace emu {

LcdBus::LcdBus(Pins& pins, LcdController& lcd) : pins_(pins), lcd_(lcd) {
    pins_.setWatchMask(*this, kControlPort, kRes | kWr, kWr);
    lcd_.setReset(!(pins_.level(kControlPort) & kRes));
}

void LcdBus::pinsChanged(unsigned, uint32_t before, uint32_t after) {
    if ((before ^ after) & kRes) [[unlikely]]
        return resChanged(before, after);
    strobe(before, after);
}

void LcdBus::resChanged(uint32_t before, uint32_t after) {
    lcd_.setReset(!(after & kRes));
    // Reset goes first, so a WR edge arriving with RES rising is not dropped as held.
    strobe(before, after);
}

} // namespace emu
