/*
 * Replays the register sequences that bring the clocks up to 48 MHz and back to the RC oscillator,
 * then checks the core frequency, the PLL lock bits and the state after a reset. The fixture
 * builds the pins, lines and pin interrupts first because Syscon holds a reference to the
 * PinInterrupts.
 */
#include "devices/syscon.hpp"
#include "support/fake_clock.hpp"

#include <gtest/gtest.h>

namespace emu {
namespace {

using enum Syscon::Register;

struct SysconTest : ::testing::Test {
    Pins pins;
    test::FakeLines lines;
    PinInterrupts pint{pins, lines};
    Syscon syscon{pint};

    uint32_t reg(uint32_t offset) {
        uint32_t v = 0;
        EXPECT_TRUE(syscon.read(offset, v));
        return v;
    }
    void store(uint32_t offset, uint32_t value) { ASSERT_TRUE(syscon.write(offset, value)); }
    void andInto(uint32_t offset, uint32_t mask) { store(offset, reg(offset) & mask); }
    void orInto(uint32_t offset, uint32_t bits) { store(offset, reg(offset) | bits); }
    // Only a change of bit 0 from 0 to 1 applies a selection, so the 0 in the middle guarantees
    // one even if the register already held 1.
    void toggle(uint32_t offset) {
        store(offset, 1);
        store(offset, 0);
        store(offset, 1);
    }
};

TEST_F(SysconTest, StartUpSequenceReaches48MHz) {
    EXPECT_EQ(syscon.coreClockHz(), 12'000'000u);
    orInto(SYSAHBCLKCTRL, 0x4C091040);
    store(SYSOSCCTRL, 0);
    // A set bit in PDRUNCFG powers a block down; clearing bit 5 starts the crystal oscillator that
    // the PLL takes as input below.
    andInto(PDRUNCFG, 0xFFFFFFDF);
    store(SYSPLLCLKSEL, 1);
    toggle(SYSPLLCLKUEN);
    orInto(PDRUNCFG, 0x80);
    // MSEL is 3, so M = 4 and 12 MHz x 4 = 48 MHz; the remaining bit, 0x20, belongs to the post
    // divider.
    store(SYSPLLCTRL, 0x23);
    EXPECT_EQ(reg(SYSPLLSTAT) & 1, 0u) << "powered down: no lock";
    andInto(PDRUNCFG, 0xFFFFFF7F);
    EXPECT_EQ(reg(SYSPLLSTAT) & 1, 1u);
    store(MAINCLKSEL, 3);
    EXPECT_EQ(syscon.coreClockHz(), 12'000'000u) << "not applied before the update enable";
    toggle(MAINCLKUEN);
    EXPECT_EQ(reg(MAINCLKUEN) & 1, 1u);
    store(SYSAHBCLKDIV, 1);
    EXPECT_EQ(syscon.coreClockHz(), 48'000'000u);
    andInto(PDRUNCFG, 0xFFFFFAFF);
    store(USBPLLCLKSEL, 1);
    toggle(USBPLLCLKUEN);
    store(USBPLLCTRL, 0x23);
    EXPECT_EQ(reg(USBPLLSTAT) & 1, 1u);
    store(SYSAHBCLKDIV, 2);
    EXPECT_EQ(syscon.coreClockHz(), 24'000'000u);
}

TEST_F(SysconTest, PllNeedsItsInputOscillator) {
    store(SYSPLLCLKSEL, 1); // crystal oscillator, still powered down at reset
    toggle(SYSPLLCLKUEN);
    // Powers the PLL while its selected input is still off; clearing bit 5 next must bring the
    // lock without another store to the PLL.
    andInto(PDRUNCFG, 0xFFFFFF7F);
    EXPECT_EQ(reg(SYSPLLSTAT) & 1, 0u);
    andInto(PDRUNCFG, 0xFFFFFFDF);
    EXPECT_EQ(reg(SYSPLLSTAT) & 1, 1u);
}

TEST_F(SysconTest, ExitSequenceReturnsToTheRcOscillator) {
    store(SYSPLLCTRL, 0x23);
    store(MAINCLKSEL, 3);
    toggle(MAINCLKUEN);
    ASSERT_EQ(syscon.coreClockHz(), 48'000'000u);
    // 1 then 0 with the selection unchanged; then select the RC oscillator.
    store(MAINCLKUEN, 1);
    store(MAINCLKUEN, 0);
    EXPECT_EQ(reg(MAINCLKUEN) & 1, 0u);
    EXPECT_EQ(syscon.coreClockHz(), 48'000'000u);
    // MAINCLKUEN already reads 0 here, so the next store of 1 is the rising change that applies
    // source 0.
    store(MAINCLKSEL, 0);
    store(MAINCLKUEN, 1);
    store(MAINCLKUEN, 0);
    EXPECT_EQ(syscon.coreClockHz(), 12'000'000u);
    store(SYSPLLCLKUEN, 0);
    store(SYSPLLCTRL, 0);
    store(PRESETCTRL, 0);
    // Bit 7 powers the PLL down, which has to wait until the main clock has left it. From 0xEDF0
    // this gives 0x25F0 | 0xC880 = 0xEDF0.
    store(PDRUNCFG, (reg(PDRUNCFG) & 0x25FF) | 0xC880);
    EXPECT_EQ(reg(PDRUNCFG) & 0x80, 0x80u);
}

TEST_F(SysconTest, ResetRestoresClocksAndUnknownOffsetsFault) {
    store(SYSPLLCTRL, 0x23);
    store(MAINCLKSEL, 3);
    toggle(MAINCLKUEN);
    syscon.reset(Syscon::kResetSystem);
    EXPECT_EQ(syscon.coreClockHz(), 12'000'000u);
    EXPECT_EQ(reg(PDRUNCFG), 0xEDF0u);
    // A reset adds its cause to the power-on flag instead of replacing it: 0x01 | 0x10 = 0x11.
    EXPECT_EQ(reg(0x030), Syscon::kResetPowerOn | Syscon::kResetSystem); // SYSRSTSTAT
    uint32_t v;
    // 0x018 is a gap between two registers and 0x3F8 lies inside the 0x400-byte block, so a bounds
    // check alone would not refuse them.
    EXPECT_FALSE(syscon.read(0x018, v));
    EXPECT_FALSE(syscon.write(0x3F8, 0));
}

} // namespace
} // namespace emu
