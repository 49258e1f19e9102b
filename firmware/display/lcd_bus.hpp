#pragma once
// The LCD's write-only 16-bit parallel bus, driven store by store through the
// GPIO registers, and the controller registers the drawing code selects.
//
// Bus value v goes out as one store of v << 3 to the masked port-2 register:
// the port-2 mask lets only PIO2_3..PIO2_18 change, so bits above 15 of v never
// reach a pin and the other port-2 pins (sound) keep their levels.
//
// The operations are inline store sequences; only lcdCmd is a routine of its
// own, because the start-up table calls it by address.
#include <cstdint>

#include "hardware/registers.hpp"

namespace up_nivra::up_hardware {

// CD, command/data select: low while a register index is on the bus.
inline constexpr uint32_t LCD_CD_PORT = 0;
inline constexpr uint32_t LCD_CD_PIN = 2;
inline constexpr Register32 LCD_CD_SET = LPC_GPIO_PORT_SET0;
inline constexpr Register32 LCD_CD_CLR = LPC_GPIO_PORT_CLR0;
inline constexpr uint32_t LCD_CD_BIT = 1u << LCD_CD_PIN;

// WR, write strobe, active low: the controller takes the bus as WR rises.
inline constexpr uint32_t LCD_WR_PORT = 1;
inline constexpr uint32_t LCD_WR_PIN = 12;
inline constexpr Register32 LCD_WR_SET = LPC_GPIO_PORT_SET1;
inline constexpr Register32 LCD_WR_CLR = LPC_GPIO_PORT_CLR1;
inline constexpr uint32_t LCD_WR_BIT = 1u << LCD_WR_PIN;

// RD, read strobe, active low: held high for good after reset.
inline constexpr uint32_t LCD_RD_PORT = 1;
inline constexpr uint32_t LCD_RD_PIN = 24;
inline constexpr Register32 LCD_RD_SET = LPC_GPIO_PORT_SET1;
inline constexpr Register32 LCD_RD_CLR = LPC_GPIO_PORT_CLR1;
inline constexpr uint32_t LCD_RD_BIT = 1u << LCD_RD_PIN;

// RES, controller reset, active low.
inline constexpr uint32_t LCD_RES_PORT = 1;
inline constexpr uint32_t LCD_RES_PIN = 0;
inline constexpr Register32 LCD_RES_SET = LPC_GPIO_PORT_SET1;
inline constexpr Register32 LCD_RES_CLR = LPC_GPIO_PORT_CLR1;
inline constexpr uint32_t LCD_RES_BIT = 1u << LCD_RES_PIN;

// D0-D15: bus bit n is pin PIO2_(n+3).
inline constexpr Register32 LCD_MPIN = LPC_GPIO_PORT_MPIN2;
inline constexpr uint32_t LCD_BUS_SHIFT = 3;

inline constexpr long LCDWIDTH = 220;
inline constexpr long LCDHEIGHT = 176;

// Controller registers: the GRAM address (advancing along x after every
// pixel, wrapping to the next row and from the last pixel to the origin) and
// the GRAM data port.
inline constexpr uint32_t LCD_GRAM_Y = 0x20;
inline constexpr uint32_t LCD_GRAM_X = 0x21;
inline constexpr uint32_t LCD_GRAM_DATA = 0x22;

namespace detail {

// One write pulse with Nops no-ops while WR is low. With no-ops the pulse is
// a single assembler block, so that nothing the compiler schedules can land
// between the two strobe stores and stretch or shorten the pulse.
template <unsigned Nops>
inline void strobe() {
    static_assert(Nops <= 2, "a write pulse holds at most two no-ops");
    if constexpr (Nops == 0) {
        LCD_WR_CLR.write(LCD_WR_BIT);
        LCD_WR_SET.write(LCD_WR_BIT);
    } else {
        asm volatile("str %[bit], [%[clr]]\n\t"
                     ".rept %c[nops]\n\t"
                     "nop\n\t"
                     ".endr\n\t"
                     "str %[bit], [%[set]]"
                     :
                     : [bit] "l"(LCD_WR_BIT), [clr] "l"(LCD_WR_CLR.address), [set] "l"(LCD_WR_SET.address),
                       [nops] "i"(Nops)
                     : "memory");
    }
}

inline void putOnBus(uint32_t value) { LCD_MPIN.write(value << LCD_BUS_SHIFT); }

} // namespace detail

// Selects controller register r.
inline void lcdWriteIndex(uint32_t r) {
    LCD_CD_CLR.write(LCD_CD_BIT);
    detail::putOnBus(r);
    detail::strobe<1>();
}

// Writes v to the selected register.
inline void lcdWriteData(uint32_t v) {
    LCD_CD_SET.write(LCD_CD_BIT);
    detail::putOnBus(v);
    detail::strobe<1>();
}

inline void lcdWriteRegister(uint32_t r, uint32_t v) {
    lcdWriteIndex(r);
    lcdWriteData(v);
}

inline void lcdSetAddress(uint32_t x, uint32_t y) {
    lcdWriteRegister(LCD_GRAM_X, x);
    lcdWriteRegister(LCD_GRAM_Y, y);
}

// Selects the GRAM data port: from here on every bus word is a pixel.
inline void lcdBeginPixels() {
    lcdWriteIndex(LCD_GRAM_DATA);
    LCD_CD_SET.write(LCD_CD_BIT);
}

// One pixel of colour c (RGB565 in the low 16 bits) at the GRAM address.
inline void lcdPixel(uint32_t c) {
    detail::putOnBus(c);
    detail::strobe<0>();
}

// n pixels of colour c: the bus keeps its value across the pulses. n >= 1.
inline void lcdRepeatPixel(uint32_t c, uint32_t n) {
    detail::putOnBus(c);
    do {
        detail::strobe<0>();
    } while (--n != 0);
}

// Puts the GRAM address back to the origin, where every drawing operation
// expects it.
inline void lcdParkAddress() {
    lcdWriteRegister(LCD_GRAM_X, 0);
    lcdWriteRegister(LCD_GRAM_Y, 0);
}

// One controller register write from the start-up table: arg is
// (register << 16) | value, sent as an index write and a data write whose
// pulse holds two no-ops. It runs before RAM is set up, using only registers
// and the stack, and starts on a 4-byte boundary for the table's call entries.
void lcdCmd(uint32_t arg) __attribute__((aligned(4)));

} // namespace up_nivra::up_hardware
