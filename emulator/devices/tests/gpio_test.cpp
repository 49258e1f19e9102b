#include "devices/gpio.hpp"
#include "devices/iocon.hpp"
#include "support/core_store.hpp"

#include <gtest/gtest.h>

#include <utility>

namespace emu {
namespace {

// The port registers' offsets in the block, from the chip's register map.
constexpr uint32_t DIR0 = 0x2000, DIR1 = 0x2004, DIR2 = 0x2008, MASK2 = 0x2088;
constexpr uint32_t PIN0 = 0x2100, PIN1 = 0x2104, PIN2 = 0x2108, MPIN2 = 0x2188;
constexpr uint32_t SET1 = 0x2204, CLR1 = 0x2284, NOT1 = 0x2304;

struct GpioTest : ::testing::Test {
    Pins pins;
    Iocon iocon{pins};
    Gpio gpio{pins};

    void store(uint32_t offset, uint32_t value, unsigned size = 4) {
        ASSERT_TRUE(test::storeAsTheCore(gpio, offset, size, value));
    }
    uint32_t load(uint32_t offset, unsigned size = 4) {
        uint32_t value = 0xDEADBEEF;
        EXPECT_TRUE(gpio.read(offset, size, value));
        return value;
    }
};

TEST_F(GpioTest, MaskedPinStoreChangesOnlyUnmaskedOutputs) {
    store(DIR2, 0xFFFFFFFF);
    store(PIN2, 0x00F00005); // audio pins 20..23 and bits 0, 2 high
    store(MASK2, 0xFFF80007);
    store(MPIN2, 0xFFFFFFFF);
    EXPECT_EQ(pins.level(2), 0x00F00005u | 0x0007FFF8u);
    store(MPIN2, 0x12345u << 3); // a colour wider than 16 bits
    EXPECT_EQ((pins.level(2) >> 3) & 0xFFFF, 0x2345u);
    EXPECT_EQ(pins.level(2) & ~0x0007FFF8u, 0x00F00005u);
    // A masked read shows 0 in the masked bits.
    EXPECT_EQ(load(MPIN2), pins.level(2) & 0x0007FFF8u);
}

TEST_F(GpioTest, SetClearToggleAndDirection) {
    store(DIR1, 0x00001001);
    store(SET1, 0x00001001);
    EXPECT_EQ(pins.level(1) & 0x1001, 0x1001u);
    store(CLR1, 0x00001000);
    EXPECT_EQ(pins.level(1) & 0x1001, 0x0001u);
    store(NOT1, 0x00001001);
    EXPECT_EQ(pins.level(1) & 0x1001, 0x1000u);
    EXPECT_EQ(load(SET1) & 0x1001, 0x1000u); // SET reads the output latch
    // An input shows its pull resistor, not the latch: pins reset with the pull-up.
    store(PIN1, 0);
    EXPECT_TRUE(pins.level(1, 5));
    ASSERT_TRUE(iocon.write(0x060 + 4 * 5, 0x88)); // PIO1_5: pull-down
    EXPECT_FALSE(pins.level(1, 5));
}

TEST_F(GpioTest, BytePinsReadLevelsAndWriteLatches) {
    store(DIR1, 0xF0000000);
    // Sound pins PIO1_28..31 as byte pins 0x3C..0x3F.
    for (unsigned k = 0; k < 4; ++k) store(0x3C + k, (0xA >> k) & 1, 1);
    EXPECT_EQ(pins.output(1) >> 28, 0xAu);
    EXPECT_EQ(load(0x3D, 1), 1u);
    EXPECT_EQ(load(0x3C, 1), 0u);
    // Only bit 0 of a byte-pin store counts; a word store sets four pins.
    store(0x3C, 0x02FE0301, 4);
    EXPECT_EQ(pins.output(1) >> 28, 0x3u);
    // An input button pin driven high by the board reads 1.
    ASSERT_TRUE(iocon.write(0x084, 0x88)); // PIO1_9 pull-down
    EXPECT_EQ(load(32 + 9, 1), 0u);
    pins.drive(1, 9, true);
    EXPECT_EQ(load(32 + 9, 1), 1u);
    EXPECT_EQ(load(0x1000 + 0x80 + 9 * 4), 0xFFFFFFFFu); // word pin
}

TEST_F(GpioTest, UnmappedOffsetsAndNarrowPortStoresFail) {
    uint32_t value;
    EXPECT_FALSE(gpio.read(96, 1, value));      // byte pin beyond port 2
    EXPECT_FALSE(gpio.read(0x2380, 4, value));  // past NOT
    EXPECT_FALSE(gpio.read(0x200C, 4, value));  // DIR3, no such port
    EXPECT_FALSE(gpio.write(PIN0, 1, 1));       // port registers take words
    EXPECT_TRUE(gpio.read(PIN0 + 1, 1, value)); // narrow reads are fine
}

// A chip reset clears MASK: a masked store after it reaches every pin.
TEST_F(GpioTest, AResetClearsTheMasks) {
    store(DIR2, 0xFFFFFFFF);
    store(MASK2, 0xFFFF0000);
    gpio.reset();
    EXPECT_EQ(load(MASK2), 0u);
    store(DIR2, 0xFFFFFFFF);
    store(MPIN2, 0x12345678);
    EXPECT_EQ(pins.output(2), 0x12345678u);
}

// A debugger's stores come through write(), the program's word stores through
// the registers' own functions: both end in the same latches.
TEST_F(GpioTest, StoresThroughWriteActAsTheCoresDo) {
    Pins debuggerPins;
    Gpio debuggerGpio{debuggerPins};
    const std::pair<uint32_t, uint32_t> stores[] = {
        {DIR2, 0xFFFFFFFF}, {PIN2, 0x00F00005}, {MASK2, 0xFFF80007}, {MPIN2, 0x12345u << 3},
        {SET1, 0x1001},     {CLR1, 0x0001},     {NOT1, 0x1100},      {PIN0, 0x7},
    };
    for (const auto& [offset, value] : stores) {
        store(offset, value);
        ASSERT_TRUE(debuggerGpio.write(offset, 4, value));
    }
    for (unsigned port = 0; port < Pins::kPorts; ++port)
        EXPECT_EQ(debuggerPins.output(port), pins.output(port));
    EXPECT_EQ(pins.output(2), 0x00F00005u | (0x12345u << 3 & 0x0007FFF8u));
}

} // namespace
} // namespace emu
