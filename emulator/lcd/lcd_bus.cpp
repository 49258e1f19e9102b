#include "lcd/lcd_bus.hpp"

namespace emu {

namespace {
constexpr uint32_t kRes = 1u << LcdBus::kResPin;
constexpr uint32_t kWr = 1u << LcdBus::kWrPin;
constexpr uint32_t kRd = 1u << LcdBus::kRdPin;
} // namespace

LcdBus::LcdBus(Pins& pins, LcdController& lcd) : pins_(pins), lcd_(lcd) {
    pins_.setWatchMask(*this, kControlPort, kRes | kWr, kWr);
    lcd_.setReset(!(pins_.level(kControlPort) & kRes));
}

void LcdBus::pinsChanged(unsigned, uint32_t before, uint32_t after) {
    if ((before ^ after) & kRes) lcd_.setReset(!(after & kRes));
    bool wrRose = (after & kWr) && !(before & kWr);
    if (!wrRose || !(after & kRes) || !(after & kRd)) return;
    uint16_t value = static_cast<uint16_t>(pins_.level(kDataPort) >> kDataShift);
    if (pins_.level(kCdPort, kCdPin))
        lcd_.writeData(value);
    else
        lcd_.writeIndex(value);
}

} // namespace emu
