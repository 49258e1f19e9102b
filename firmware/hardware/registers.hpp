#pragma once
// Every memory-mapped register the image touches, named once with its address.
// A Register is a typed volatile access; its address is also usable as plain
// data (the start-up table stores addresses). Nothing else in the image writes
// a raw peripheral address.
#include <cstdint>

namespace up_nivra::up_hardware {

template <typename T>
struct Register {
    uint32_t address;

    volatile T& ref() const { return *reinterpret_cast<volatile T*>(address); }
    T read() const { return ref(); }
    void write(T value) const { ref() = value; }
};

using Register32 = Register<uint32_t>;
using Register8 = Register<uint8_t>;

// System control and clocks.
inline constexpr Register32 LPC_SYSPLLCTRL{0x40048008};
inline constexpr Register32 LPC_SYSPLLSTAT{0x4004800C};
inline constexpr Register32 LPC_USBPLLCTRL{0x40048010};
inline constexpr Register32 LPC_USBPLLSTAT{0x40048014};
inline constexpr Register32 LPC_SYSOSCCTRL{0x40048020};
inline constexpr Register32 LPC_SYSPLLCLKSEL{0x40048040};
inline constexpr Register32 LPC_SYSPLLCLKUEN{0x40048044};
inline constexpr Register32 LPC_USBPLLCLKSEL{0x40048048};
inline constexpr Register32 LPC_USBPLLCLKUEN{0x4004804C};
inline constexpr Register32 LPC_MAINCLKSEL{0x40048070};
inline constexpr Register32 LPC_MAINCLKUEN{0x40048074};
inline constexpr Register32 LPC_SYSAHBCLKDIV{0x40048078};
inline constexpr Register32 LPC_SYSAHBCLKCTRL{0x40048080};
// SYSAHBCLKCTRL: a set bit clocks its block.
inline constexpr uint32_t SYSAHBCLKCTRL_GPIO = 1u << 6;
inline constexpr uint32_t SYSAHBCLKCTRL_CT32B0 = 1u << 9;
inline constexpr uint32_t SYSAHBCLKCTRL_CT32B1 = 1u << 10;
inline constexpr uint32_t SYSAHBCLKCTRL_USART0 = 1u << 12;
inline constexpr uint32_t SYSAHBCLKCTRL_IOCON = 1u << 16;
inline constexpr uint32_t SYSAHBCLKCTRL_PINT = 1u << 19;
inline constexpr uint32_t SYSAHBCLKCTRL_RAM1 = 1u << 26;
inline constexpr uint32_t SYSAHBCLKCTRL_USBRAM = 1u << 27;
inline constexpr uint32_t SYSAHBCLKCTRL_RTC = 1u << 30;
inline constexpr Register32 LPC_USBCLKSEL{0x400480C0};
inline constexpr Register32 LPC_USBCLKDIV{0x400480C8};
inline constexpr Register32 LPC_PDRUNCFG{0x40048238};
// PDRUNCFG: a set bit powers its block down. The power-down bits are 0-8, 10
// and 13; of the others, bits 11, 14 and 15 must be written 1, the rest 0.
inline constexpr uint32_t PDRUNCFG_SYSOSC_PD = 1u << 5;
inline constexpr uint32_t PDRUNCFG_SYSPLL_PD = 1u << 7;
inline constexpr uint32_t PDRUNCFG_USBPLL_PD = 1u << 8;
inline constexpr uint32_t PDRUNCFG_USBPAD_PD = 1u << 10;
inline constexpr uint32_t PDRUNCFG_POWER_DOWN_BITS = 0x25FF;
inline constexpr uint32_t PDRUNCFG_WRITE_ONES = 0xC800;
// Bit 0 of a PLL status register: locked. Bit 0 of a clock-source update
// enable: a change from 0 to 1 applies the selection.
inline constexpr uint32_t PLLSTAT_LOCK = 1u << 0;
inline constexpr uint32_t CLKUEN_ENA = 1u << 0;
inline constexpr Register32 LPC_PRESETCTRL{0x40048004};
// The causes of the resets since power-on; writing a bit clears it.
inline constexpr Register32 LPC_SYSRSTSTAT{0x40048030};
inline constexpr uint32_t SYSRSTSTAT_EXTRST = 1u << 1;

// Pin-interrupt source selection of channels 0 to 7: a pin number 0-79.
inline constexpr Register32 LPC_PINTSEL0{0x40048178};
inline constexpr Register32 LPC_PINTSEL1{0x4004817C};
constexpr Register32 pintSelect(unsigned channel) { return Register32{0x40048178 + 4 * channel}; }

// Pin configuration: function (bits 2:0), pull resistor (bits 4:3) and the
// digital mode (bit 7) of a pin. PIO0_0's function 0 is the chip's RESET
// input, its function 1 the GPIO pin.
inline constexpr uint32_t IOCON_PULL_DOWN = 1u << 3;
inline constexpr uint32_t IOCON_DIGITAL = 1u << 7;
inline constexpr uint32_t IOCON_PIO0_0_GPIO = 1;
inline constexpr Register32 LPC_IOCON_PIO0_0{0x40044000};
inline constexpr Register32 LPC_IOCON_PIO1_3{0x4004406C};
inline constexpr Register32 LPC_IOCON_PIO1_4{0x40044070};
inline constexpr Register32 LPC_IOCON_PIO1_7{0x4004407C};
inline constexpr Register32 LPC_IOCON_PIO1_9{0x40044084};
inline constexpr Register32 LPC_IOCON_PIO1_10{0x40044088};
inline constexpr Register32 LPC_IOCON_PIO1_13{0x40044094};
inline constexpr Register32 LPC_IOCON_PIO1_25{0x400440C4};
inline constexpr Register32 LPC_IOCON_PIO1_31{0x400440DC};
inline constexpr Register32 LPC_IOCON_PIO2_0{0x400440F0};
inline constexpr Register32 LPC_IOCON_PIO2_1{0x400440F4};
inline constexpr Register32 LPC_IOCON_PIO2_2{0x400440FC};

// GPIO. A byte pin reads non-zero while the pin is high; writing 0 or 1 sets
// an output's level.
inline constexpr uint32_t LPC_GPIO_BYTE_PIN_BASE = 0xA0000000;
constexpr Register8 gpioBytePin(uint32_t port, uint32_t pin) {
    return {LPC_GPIO_BYTE_PIN_BASE + 32 * port + pin};
}
inline constexpr Register32 LPC_GPIO_PORT_DIR0{0xA0002000};
inline constexpr Register32 LPC_GPIO_PORT_DIR1{0xA0002004};
inline constexpr Register32 LPC_GPIO_PORT_DIR2{0xA0002008};
inline constexpr Register32 LPC_GPIO_PORT_MASK0{0xA0002080};
inline constexpr Register32 LPC_GPIO_PORT_MASK1{0xA0002084};
inline constexpr Register32 LPC_GPIO_PORT_MASK2{0xA0002088};
inline constexpr Register32 LPC_GPIO_PORT_PIN0{0xA0002100};
inline constexpr Register32 LPC_GPIO_PORT_PIN1{0xA0002104};
inline constexpr Register32 LPC_GPIO_PORT_PIN2{0xA0002108};
inline constexpr Register32 LPC_GPIO_PORT_MPIN2{0xA0002188};
inline constexpr Register32 LPC_GPIO_PORT_SET0{0xA0002200};
inline constexpr Register32 LPC_GPIO_PORT_SET1{0xA0002204};
inline constexpr Register32 LPC_GPIO_PORT_CLR0{0xA0002280};
inline constexpr Register32 LPC_GPIO_PORT_CLR1{0xA0002284};

// Pin interrupts: rising- and falling-edge enables; writing bit n to IST
// clears channel n's edge flag. Bit n of each is channel n.
inline constexpr Register32 LPC_PINT_IENR{0xA0004004};
inline constexpr Register32 LPC_PINT_IENF{0xA0004010};
inline constexpr Register32 LPC_PINT_IST{0xA0004024};
// The rising edges seen on each channel, enabled or not; cleared through IST.
inline constexpr Register32 LPC_PINT_RISE{0xA000401C};
constexpr uint32_t pintChannel(unsigned n) { return 1u << n; }

// SysTick: VAL counts down from LOAD at the core clock.
inline constexpr Register32 ARM_SYST_CTRL{0xE000E010};
inline constexpr Register32 ARM_SYST_LOAD{0xE000E014};
inline constexpr Register32 ARM_SYST_VAL{0xE000E018};
inline constexpr uint32_t SYST_CTRL_ENABLE = 1u << 0;
inline constexpr uint32_t SYST_CTRL_TICKINT = 1u << 1;
inline constexpr uint32_t SYST_CTRL_CLKSOURCE = 1u << 2; // the core clock

// NVIC enables of interrupts 0-31: bit n is interrupt n.
inline constexpr Register32 ARM_NVIC_ISER{0xE000E100};
inline constexpr Register32 ARM_NVIC_ICER{0xE000E180};
inline constexpr Register32 ARM_NVIC_ICPR{0xE000E280};
inline constexpr uint32_t NVIC_ALL_INTERRUPTS = 0xFFFFFFFF;
inline constexpr uint32_t NVIC_CT32B0 = 1u << 18;
inline constexpr uint32_t NVIC_CT32B1 = 1u << 19;

// System control block.
inline constexpr Register32 ARM_SCB_VTOR{0xE000ED08};
inline constexpr Register32 ARM_SCB_AIRCR{0xE000ED0C};
inline constexpr uint32_t AIRCR_SYSTEM_RESET = 0x05FA0004;

// Real-time clock; COUNT counts seconds.
inline constexpr Register32 LPC_RTCCTRL{0x40024000};
inline constexpr uint32_t RTCCTRL_SWRESET = 1u << 0;
inline constexpr uint32_t RTCCTRL_RTC_EN = 1u << 7;
inline constexpr Register32 LPC_RTC_COUNT{0x40024008};

// 32-bit timers.
inline constexpr Register32 LPC_CT32B0_IR{0x40014000};
inline constexpr Register32 LPC_CT32B0_TCR{0x40014004};
inline constexpr Register32 LPC_CT32B0_MCR{0x40014014};
inline constexpr Register32 LPC_CT32B0_MR1{0x4001401C};
inline constexpr Register32 LPC_CT32B1_IR{0x40018000};
inline constexpr Register32 LPC_CT32B1_TCR{0x40018004};
inline constexpr Register32 LPC_CT32B1_TC{0x40018008};
inline constexpr Register32 LPC_CT32B1_MCR{0x40018014};
inline constexpr Register32 LPC_CT32B1_MR0{0x40018018};
inline constexpr uint32_t CT32_IR_MR0 = 1u << 0;
inline constexpr uint32_t CT32_MCR_MR0_INTERRUPT = 1u << 0;
inline constexpr uint32_t CT32_IR_MR1 = 1u << 1;
inline constexpr uint32_t CT32_TCR_ENABLE = 1u << 0;
inline constexpr uint32_t CT32_TCR_RESET = 1u << 1;
inline constexpr uint32_t CT32_MCR_MR1_INTERRUPT = 1u << 3;
inline constexpr uint32_t CT32_MCR_MR1_RESET = 1u << 4;

// USART0: transmit holding and line control.
inline constexpr Register32 LPC_USART0_THR{0x40008000};
inline constexpr Register32 LPC_USART0_LCR{0x4000800C};
inline constexpr uint32_t USART_LCR_8N1 = 3; // 8 data bits, no parity, 1 stop bit, divisor latch off

// The ROM API table's address is stored here.
inline constexpr Register32 LPC_ROM_API{0x1FFF1FF8};
// The ROM's IAP entry, a Thumb function: iap(command[5], result[4]).
inline constexpr uint32_t LPC_IAP_ENTRY = 0x1FFF1FF1;

// The core clock once start-up has switched to the PLL (12 MHz times 4).
inline constexpr uint32_t CORE_CLOCK_HZ = 48000000;

} // namespace up_nivra::up_hardware
