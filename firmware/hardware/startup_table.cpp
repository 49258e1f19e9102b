#include "hardware/startup_table.hpp"

#include "display/lcd_bus.hpp"
#include "hardware/registers.hpp"
#include "hardware/startup_routines.hpp"

namespace up_nivra::up_hardware {

namespace {

constexpr uint32_t END = 0;
constexpr uint32_t store(Register32 r) { return r.address; }
constexpr uint32_t orInto(Register32 r) { return r.address | 2; }
constexpr uint32_t andInto(Register32 r) { return r.address | 3; }
// Bits 24-31 of a call entry: the argument words after V.
constexpr uint32_t moreArguments(uint32_t n) { return n << 24; }

} // namespace

// The routines' Thumb addresses (bit 0 set, bit 1 clear by their alignment)
// are written out here, where the compiler folds them into the table's data;
// the table must lie in flash before any RAM is set up.
// clang-format off
const uint32_t PV_INIT_GPIO[] = {
    // Clocks on for GPIO, USART0, pin configuration, pin interrupts, RAM1,
    // USB RAM and the real-time clock.
    orInto(LPC_SYSAHBCLKCTRL), SYSAHBCLKCTRL_GPIO | SYSAHBCLKCTRL_USART0 | SYSAHBCLKCTRL_IOCON |
                               SYSAHBCLKCTRL_PINT | SYSAHBCLKCTRL_RAM1 | SYSAHBCLKCTRL_USBRAM |
                               SYSAHBCLKCTRL_RTC,
    // Real-time clock out of reset and enabled, alarms and wake-ups off.
    andInto(LPC_RTCCTRL), ~RTCCTRL_SWRESET,
    store(LPC_RTCCTRL), RTCCTRL_RTC_EN,
    // Button pins A, B, C, Up, Down, Left, Right: GPIO with pull-down.
    store(LPC_IOCON_PIO1_9), IOCON_DIGITAL | IOCON_PULL_DOWN,
    store(LPC_IOCON_PIO1_4), IOCON_DIGITAL | IOCON_PULL_DOWN,
    store(LPC_IOCON_PIO1_10), IOCON_DIGITAL | IOCON_PULL_DOWN,
    store(LPC_IOCON_PIO1_13), IOCON_DIGITAL | IOCON_PULL_DOWN,
    store(LPC_IOCON_PIO1_3), IOCON_DIGITAL | IOCON_PULL_DOWN,
    store(LPC_IOCON_PIO1_25), IOCON_DIGITAL | IOCON_PULL_DOWN,
    store(LPC_IOCON_PIO1_7), IOCON_DIGITAL | IOCON_PULL_DOWN,
    // Crystal oscillator: pins, range, power, settling.
    store(LPC_IOCON_PIO2_0), 1,
    store(LPC_IOCON_PIO2_1), 1,
    store(LPC_SYSOSCCTRL), 0,
    andInto(LPC_PDRUNCFG), ~PDRUNCFG_SYSOSC_PD,
    uint32_t(uintptr_t(&wait)) + moreArguments(0), 250,
    // System PLL from the oscillator, x4 with post divider 2: 48 MHz.
    store(LPC_SYSPLLCLKSEL), 1,
    uint32_t(uintptr_t(&toggle)) + moreArguments(0), LPC_SYSPLLCLKUEN.address,
    orInto(LPC_PDRUNCFG), PDRUNCFG_SYSPLL_PD,
    store(LPC_SYSPLLCTRL), 0x23,
    andInto(LPC_PDRUNCFG), ~PDRUNCFG_SYSPLL_PD,
    uint32_t(uintptr_t(&poll)) + moreArguments(0), LPC_SYSPLLSTAT.address,
    // Main clock from the system PLL, core clock undivided.
    store(LPC_MAINCLKSEL), 3,
    uint32_t(uintptr_t(&toggle)) + moreArguments(0), LPC_MAINCLKUEN.address,
    uint32_t(uintptr_t(&poll)) + moreArguments(0), LPC_MAINCLKUEN.address,
    store(LPC_SYSAHBCLKDIV), 1,
    // USB PLL and pads powered, the PLL from the oscillator at 48 MHz, the USB
    // clock from it undivided.
    andInto(LPC_PDRUNCFG), ~(PDRUNCFG_USBPLL_PD | PDRUNCFG_USBPAD_PD),
    store(LPC_USBPLLCLKSEL), 1,
    uint32_t(uintptr_t(&toggle)) + moreArguments(0), LPC_USBPLLCLKUEN.address,
    uint32_t(uintptr_t(&poll)) + moreArguments(0), LPC_USBPLLCLKUEN.address,
    store(LPC_USBPLLCTRL), 0x23,
    uint32_t(uintptr_t(&poll)) + moreArguments(0), LPC_USBPLLSTAT.address,
    store(LPC_USBCLKSEL), 0,
    store(LPC_USBCLKDIV), 1,
    // Interrupts 0-6 (pin interrupts 0-6) enabled.
    store(ARM_NVIC_ISER), 0x7F,
    store(LPC_IOCON_PIO1_31), IOCON_DIGITAL,

    // LCD: masks, directions and levels of its pins, then the controller's
    // reset and set-up.
    store(LPC_GPIO_PORT_MASK0), 0,
    store(LPC_GPIO_PORT_MASK1), 0,
    store(LPC_GPIO_PORT_MASK2), 0xFFF80007,
    store(LPC_GPIO_PORT_DIR0), 0x00000004,
    store(LPC_GPIO_PORT_DIR1), 0x01001001,
    store(LPC_GPIO_PORT_DIR2), 0x0007FFFC,
    store(LPC_GPIO_PORT_PIN0), 0,
    store(LPC_GPIO_PORT_PIN1), 0x00000001,
    store(LPC_GPIO_PORT_PIN2), 0x00000004,
    uint32_t(uintptr_t(&wait)) + moreArguments(0), 10,
    store(LPC_GPIO_PORT_CLR1), 0x00000001,
    uint32_t(uintptr_t(&wait)) + moreArguments(0), 10,
    store(LPC_GPIO_PORT_SET1), 0x01000001,
    uint32_t(uintptr_t(&wait)) + moreArguments(0), 10,
    uint32_t(uintptr_t(&lcdCmd)) + moreArguments(9),
        0x0001011C, 0x00020100, 0x00031038, 0x00080808, 0x000C0000,
        0x000F0001, 0x00200000, 0x00210000, 0x00100000, 0x00111000,
    uint32_t(uintptr_t(&wait)) + moreArguments(0), 10,
    uint32_t(uintptr_t(&lcdCmd)) + moreArguments(9),
        0x00300000, 0x003100DB, 0x00320000, 0x00330000, 0x003400DB,
        0x00350000, 0x003600AF, 0x00370000, 0x003800DB, 0x00390000,
    uint32_t(uintptr_t(&wait)) + moreArguments(0), 10,
    uint32_t(uintptr_t(&lcdCmd)) + moreArguments(13),
        0x00FF0003, 0x00500203, 0x00510A09, 0x00520005, 0x00531021,
        0x00540602, 0x00550003, 0x00560703, 0x00570507, 0x00581021,
        0x00590703, 0x00B02501, 0x00FF0000, 0x00071017,
    // Select the GRAM data port: index 0x22 with CD low, one WR pulse, CD high.
    store(LPC_GPIO_PORT_CLR0), 0x4,
    store(LPC_GPIO_PORT_MPIN2), 0x110,
    store(LPC_GPIO_PORT_CLR1), 0x1000,
    store(LPC_GPIO_PORT_SET1), 0x1000,
    store(LPC_GPIO_PORT_SET0), 0x4,
    END,
};
// clang-format on

extern "C" void PVCOPY(const uint32_t* table) {
    for (;;) {
        uint32_t address = *table++;
        if (address == END) return;
        uint32_t value = *table++;
        Register32 target{address & ~3u};
        switch (address & 3) {
        case 0:
            target.write(value);
            break;
        case 2:
            target.write(target.read() | value);
            break;
        case 3:
            target.write(target.read() & value);
            break;
        case 1: {
            auto routine = reinterpret_cast<void (*)(uint32_t)>(address & 0x00FFFFFF);
            uint32_t more = address >> 24;
            routine(value);
            while (more-- != 0) routine(*table++);
            break;
        }
        }
    }
}

} // namespace up_nivra::up_hardware
