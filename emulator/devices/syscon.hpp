#pragma once
#include "devices/pin_interrupts.hpp"
#include "devices/word_device.hpp"

#include <array>
#include <cstdint>

namespace emu {

// System control (0x40048000): clock selection and the PLLs, power, clock
// enables, peripheral resets and the pin-interrupt pin selection.
//
// Clocks: the internal RC oscillator and the crystal (system oscillator) are
// both 12 MHz. A PLL gives M x its input, M = MSEL + 1; the post divider only
// keeps the oscillator in range and does not change the output. A clock
// source selection (SYSPLLCLKSEL, MAINCLKSEL, USBPLLCLKSEL) takes effect when
// its update-enable register is written with bit 0 going from 0 to 1; the
// update-enable registers read back what was written. A PLL reports lock
// (STAT bit 0) as soon as it and its input oscillator are powered: lock is
// immediate. The core clock is the main clock divided by SYSAHBCLKDIV.
// Settings that are not modelled (the watchdog oscillator as the main clock,
// a divider of 0 that stops the core) leave the core clock where it was.
class Syscon final : public WordDevice {
public:
    static constexpr uint32_t kBase = 0x40048000;
    static constexpr uint32_t kOscillatorHz = 12'000'000;

    // Register offsets from the block's base.
    enum Register : uint32_t {
        SYSMEMREMAP = 0x000,
        PRESETCTRL = 0x004,
        SYSPLLCTRL = 0x008,
        SYSPLLSTAT = 0x00C,
        USBPLLCTRL = 0x010,
        USBPLLSTAT = 0x014,
        RTCOSCCTRL = 0x01C,
        SYSOSCCTRL = 0x020,
        WDTOSCCTRL = 0x024,
        IRCCTRL = 0x028,
        SYSRSTSTAT = 0x030,
        SYSPLLCLKSEL = 0x040,
        SYSPLLCLKUEN = 0x044,
        USBPLLCLKSEL = 0x048,
        USBPLLCLKUEN = 0x04C,
        MAINCLKSEL = 0x070,
        MAINCLKUEN = 0x074,
        SYSAHBCLKDIV = 0x078,
        SYSAHBCLKCTRL = 0x080,
        SSP0CLKDIV = 0x094,
        USART0CLKDIV = 0x098,
        SSP1CLKDIV = 0x09C,
        FRGCLKDIV = 0x0A0,
        USBCLKSEL = 0x0C0,
        USBCLKDIV = 0x0C8,
        CLKOUTSEL = 0x0E0,
        CLKOUTUEN = 0x0E4,
        CLKOUTDIV = 0x0E8,
        UARTFRGDIV = 0x0F0,
        UARTFRGMULT = 0x0F4,
        EXTTRACECMD = 0x0FC,
        PIOPORCAP0 = 0x100,
        PIOPORCAP1 = 0x104,
        PIOPORCAP2 = 0x108,
        IOCONCLKDIV6 = 0x134,
        IOCONCLKDIV0 = 0x14C,
        BODCTRL = 0x150,
        SYSTCKCAL = 0x154,
        IRQLATENCY = 0x170,
        NMISRC = 0x174,
        PINTSEL0 = 0x178,
        PINTSEL7 = 0x194,
        USBCLKCTRL = 0x198,
        USBCLKST = 0x19C,
        STARTERP0 = 0x204,
        STARTERP1 = 0x214,
        PDSLEEPCFG = 0x230,
        PDAWAKECFG = 0x234,
        PDRUNCFG = 0x238,
    };

    explicit Syscon(PinInterrupts& pint);

    bool read(uint32_t offset, uint32_t& value) override;
    bool write(uint32_t offset, uint32_t value) override;

    // Chip reset; `cause` is the SYSRSTSTAT bit of the reset's source.
    void reset(uint32_t cause);

    uint32_t coreClockHz() const { return coreHz_; }

    static constexpr uint32_t kResetPowerOn = 1u << 0;
    static constexpr uint32_t kResetExternal = 1u << 1;
    static constexpr uint32_t kResetSystem = 1u << 4;

    template <class Archive>
    void state(Archive& a) {
        a(regs_, appliedSysPllSource_, appliedUsbPllSource_, appliedMainSource_, coreHz_);
    }

private:
    static constexpr unsigned kWords = 0x400 / 4;

    uint32_t& reg(uint32_t offset) { return regs_[offset / 4]; }
    uint32_t reg(uint32_t offset) const { return regs_[offset / 4]; }
    bool pllLocked(uint32_t appliedSource, uint32_t powerBit) const;
    bool oscillatorRunning(uint32_t source) const;
    void updateCoreClock();

    PinInterrupts& pint_;
    std::array<uint32_t, kWords> regs_{};
    std::array<bool, kWords> present_{};
    // Clock sources as last applied through their update-enable registers.
    uint32_t appliedSysPllSource_ = 0;
    uint32_t appliedUsbPllSource_ = 0;
    uint32_t appliedMainSource_ = 0;
    uint32_t coreHz_ = kOscillatorHz;
};

} // namespace emu
