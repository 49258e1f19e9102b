/*
 * Keeps the system control registers as an array of words, a few of which act: clock registers set
 * the core clock, PINTSEL words choose the pins of PinInterrupts, and PLL status is worked out at
 * each read. present_ decides which offsets answer at all. Sources count only once an update
 * register has latched them, so a store to a select register alone switches nothing. reset()
 * bypasses write(), so it must set the latched sources, coreHz_ and the channels itself.
 */
#include "devices/syscon.hpp"

#include <initializer_list>

namespace emu {

namespace {
using enum Syscon::Register;

struct ResetValue {
    uint32_t offset;
    uint32_t value;
};

// Registers with their reset values; those not named here reset to 0.
constexpr ResetValue kResetValues[] = {
    {SYSMEMREMAP, 0x2},    {WDTOSCCTRL, 0xA0},   {IRCCTRL, 0x80},    {SYSAHBCLKDIV, 0x1},
    {SYSAHBCLKCTRL, 0x1F}, {USBCLKDIV, 0x1},     {IRQLATENCY, 0x10}, {USBCLKST, 0x1},
    {PDSLEEPCFG, 0xFFFF},  {PDAWAKECFG, 0xEDF0}, {PDRUNCFG, 0xEDF0},
};

constexpr uint32_t kReadOnly[] = {SYSPLLSTAT, USBPLLSTAT, PIOPORCAP0, PIOPORCAP1, PIOPORCAP2, USBCLKST};

constexpr uint32_t kPowerIrc = 1u << 1;
constexpr uint32_t kPowerSysOsc = 1u << 5;
constexpr uint32_t kPowerSysPll = 1u << 7;
constexpr uint32_t kPowerUsbPll = 1u << 8;

bool isReadOnly(uint32_t offset) {
    for (uint32_t ro : kReadOnly)
        if (ro == offset) return true;
    return false;
}
} // namespace

Syscon::Syscon(PinInterrupts& pint) : pint_(pint) {
    for (uint32_t offset :
         {SYSMEMREMAP,  PRESETCTRL,  SYSPLLCTRL,  SYSPLLSTAT,   USBPLLCTRL,    USBPLLSTAT,   RTCOSCCTRL,
          SYSOSCCTRL,   WDTOSCCTRL,  IRCCTRL,     SYSRSTSTAT,   SYSPLLCLKSEL,  SYSPLLCLKUEN, USBPLLCLKSEL,
          USBPLLCLKUEN, MAINCLKSEL,  MAINCLKUEN,  SYSAHBCLKDIV, SYSAHBCLKCTRL, SSP0CLKDIV,   USART0CLKDIV,
          SSP1CLKDIV,   FRGCLKDIV,   USBCLKSEL,   USBCLKDIV,    CLKOUTSEL,     CLKOUTUEN,    CLKOUTDIV,
          UARTFRGDIV,   UARTFRGMULT, EXTTRACECMD, PIOPORCAP0,   PIOPORCAP1,    PIOPORCAP2,   BODCTRL,
          SYSTCKCAL,    IRQLATENCY,  NMISRC,      USBCLKCTRL,   USBCLKST,      STARTERP0,    STARTERP1,
          PDSLEEPCFG,   PDAWAKECFG,  PDRUNCFG})
        present_[offset / 4] = true;
    for (uint32_t offset = IOCONCLKDIV6; offset <= IOCONCLKDIV0; offset += 4) present_[offset / 4] = true;
    for (uint32_t offset = PINTSEL0; offset <= PINTSEL7; offset += 4) present_[offset / 4] = true;
    // This calls select() on pint_, so the PinInterrupts object must already be built.
    reset(kResetPowerOn);
}

bool Syscon::read(uint32_t offset, uint32_t& value) {
    if (offset >= kWords * 4 || !present_[offset / 4]) return false;
    switch (offset) {
    case SYSPLLSTAT:
        value = pllLocked(appliedSysPllSource_, kPowerSysPll);
        break;
    case USBPLLSTAT:
        value = pllLocked(appliedUsbPllSource_, kPowerUsbPll);
        break;
    default:
        value = reg(offset);
        break;
    }
    return true;
}

bool Syscon::write(uint32_t offset, uint32_t value) {
    if (offset >= kWords * 4 || !present_[offset / 4]) return false;
    // Stores to read-only registers succeed without effect; false is kept for offsets where no
    // register exists.
    if (isReadOnly(offset)) return true;
    uint32_t before = reg(offset);
    switch (offset) {
    case SYSRSTSTAT:
        // Writing 1 clears a cause: 0x3 with 0x1 written leaves 0x2.
        reg(offset) = before & ~value;
        return true;
    case SYSPLLCLKUEN:
        // Only a step from 0 to 1 takes the source over, so a second switch needs a 0 written
        // first. The register itself is stored after the switch statement, which keeps the two
        // values apart.
        if (!(before & 1) && (value & 1)) appliedSysPllSource_ = reg(SYSPLLCLKSEL) & 3;
        break;
    case USBPLLCLKUEN:
        if (!(before & 1) && (value & 1)) appliedUsbPllSource_ = reg(USBPLLCLKSEL) & 3;
        break;
    case MAINCLKUEN:
        if (!(before & 1) && (value & 1)) appliedMainSource_ = reg(MAINCLKSEL) & 3;
        break;
    default:
        if (offset >= PINTSEL0 && offset <= PINTSEL7) {
            // Cut to 7 bits before both uses, so the register reads back what the channel was
            // given.
            value &= 0x7F;
            pint_.select((offset - PINTSEL0) / 4, value);
        }
        break;
    }
    reg(offset) = value;
    updateCoreClock();
    return true;
}

void Syscon::reset(uint32_t cause) {
    // Read before the fill wipes it: causes add up over resets until software clears them.
    uint32_t resetStatus = reg(SYSRSTSTAT) | cause;
    regs_.fill(0);
    for (const ResetValue& r : kResetValues) reg(r.offset) = r.value;
    reg(SYSRSTSTAT) = resetStatus;
    appliedSysPllSource_ = appliedUsbPllSource_ = appliedMainSource_ = 0;
    coreHz_ = kOscillatorHz;
    for (unsigned n = 0; n < PinInterrupts::kChannels; ++n) pint_.select(n, 0);
}

bool Syscon::oscillatorRunning(uint32_t source) const {
    // A set bit here means powered down. The reset value 0xEDF0 has bit 1 clear and bits 5, 7 and
    // 8 set, so of the two oscillators only the internal one runs, and neither PLL locks.
    uint32_t power = reg(PDRUNCFG);
    switch (source) {
    case 0:
        return !(power & kPowerIrc);
    case 1:
        return !(power & kPowerSysOsc);
    default:
        return false;
    }
}

bool Syscon::pllLocked(uint32_t appliedSource, uint32_t powerBit) const {
    // Lock has no delay: with source 0, storing 0xED70 in PDRUNCFG clears bit 7 and the next read
    // of SYSPLLSTAT gives 1.
    return !(reg(PDRUNCFG) & powerBit) && oscillatorRunning(appliedSource);
}

void Syscon::updateCoreClock() {
    uint32_t mainHz;
    switch (appliedMainSource_) {
    case 0: // internal RC oscillator
    case 1: // the system PLL's input: the RC oscillator or the 12 MHz crystal
        mainHz = kOscillatorHz;
        break;
    case 3:
        // Low bits of 3 multiply by 4; with a divider of 2 the core then runs at twice
        // kOscillatorHz.
        mainHz = ((reg(SYSPLLCTRL) & 0x1F) + 1) * kOscillatorHz;
        break;
    default:
        // coreHz_ keeps its last value here and for a zero divider, which also avoids dividing by
        // zero.
        return; // watchdog oscillator: not modelled
    }
    uint32_t divider = reg(SYSAHBCLKDIV) & 0xFF;
    if (divider == 0) return; // the core clock is stopped: not modelled
    coreHz_ = mainHz / divider;
}

} // namespace emu
