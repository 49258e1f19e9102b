/*
 * Drives the LCD bus through GPIO register stores and checks what reaches the controller. Each
 * store passes through the GPIO model to the pins, where LcdBus watches for edges, so the tests
 * cover the whole path from a store to a register or pixel. The helpers build on each other:
 * store, then single bus writes, then register commands and pixel streams. resetAndInit has to run
 * before the others are of use, since it sets the pin directions and the data mask.
 */
#include "devices/gpio.hpp"
#include "devices/iocon.hpp"
#include "lcd/lcd_bus.hpp"
#include "lcd/lcd_trace.hpp"
#include "lcd_startup.hpp"
#include "support/core_store.hpp"
#include "support/fake_clock.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <utility>
#include <vector>

namespace emu {
namespace {

// GPIO registers the program drives the bus with, from the chip's register map.
constexpr uint32_t MASK0 = 0xA0002080, MASK1 = 0xA0002084, MASK2 = 0xA0002088;
constexpr uint32_t DIR0 = 0xA0002000, DIR1 = 0xA0002004, DIR2 = 0xA0002008;
constexpr uint32_t PIN0 = 0xA0002100, PIN1 = 0xA0002104, PIN2 = 0xA0002108;
constexpr uint32_t SET0 = 0xA0002200, SET1 = 0xA0002204, CLR0 = 0xA0002280, CLR1 = 0xA0002284;
constexpr uint32_t MPIN2 = 0xA0002188;
constexpr uint32_t kCd = 0x4, kWr = 0x1000, kRd = 0x01000000, kRes = 0x1;

// The chip's side of the bus, driven store by store as the program does.
struct LcdBusTest : ::testing::Test {
    test::FakeClock clock;
    Pins pins;
    Iocon iocon{pins};
    Gpio gpio{pins};
    LcdController lcd{clock};
    // Declared after pins and lcd because its constructor already reads the RES level and passes
    // it to the controller.
    LcdBus bus{pins, lcd};
    std::ostringstream traceText;
    LcdTrace trace{traceText};

    void store(uint32_t address, uint32_t value) {
        ASSERT_TRUE(test::storeAsTheCore(gpio, address - Gpio::kBase, 4, value));
        // One cycle per store gives successive trace events rising cycle numbers.
        ++clock.cycle;
    }
    void writeIndex(uint16_t r) {
        store(CLR0, kCd);
        // D0 sits on PIO2_3, hence the shift by 3; CD and the data must be in place before WR
        // rises.
        store(MPIN2, uint32_t(r) << 3);
        store(CLR1, kWr);
        store(SET1, kWr);
    }
    void writeData(uint32_t v) {
        store(SET0, kCd);
        store(MPIN2, v << 3);
        store(CLR1, kWr);
        store(SET1, kWr);
    }
    void cmd(uint16_t reg, uint16_t value) {
        writeIndex(reg);
        writeData(value);
    }
    void setAddress(unsigned x, unsigned y) {
        cmd(0x21, x);
        cmd(0x20, y);
    }
    // CD stays high from here on, so pixel and repeatPixel need not set it again.
    void beginPixels() {
        writeIndex(0x22);
        store(SET0, kCd);
    }
    void pixel(uint32_t colour) {
        store(MPIN2, colour << 3);
        store(CLR1, kWr);
        store(SET1, kWr);
    }
    // The data pins keep their level between strobes, so one store of the colour serves all n
    // pixels.
    void repeatPixel(uint32_t colour, unsigned n) {
        store(MPIN2, colour << 3);
        for (unsigned i = 0; i < n; ++i) {
            store(CLR1, kWr);
            store(SET1, kWr);
        }
    }

    // The LCD entries of the start-up table, waits left out.
    void resetAndInit() {
        store(MASK0, 0);
        store(MASK1, 0);
        // Set bits shield pins from masked writes: this leaves just bits 3 to 18, the data lines,
        // open to MPIN2.
        store(MASK2, 0xFFF80007);
        store(DIR0, 0x00000004);
        store(DIR1, 0x01001001);
        store(DIR2, 0x0007FFFC);
        store(PIN0, 0);
        store(PIN1, 0x00000001);
        store(PIN2, 0x00000004);
        store(CLR1, 0x00000001);
        // Raises RD together with RES; PIN1 above left RD low, and no write would be taken with it
        // low.
        store(SET1, 0x01000001);
        for (const auto& [reg, value] : lcd_startup::kWrites) cmd(reg, value);
        store(CLR0, 0x4);
        // 0x110 is 0x22 << 3: the GRAM data port is selected, and CD then goes high for pixels.
        store(MPIN2, 0x110);
        store(CLR1, 0x1000);
        store(SET1, 0x1000);
        store(SET0, 0x4);
    }
};

TEST_F(LcdBusTest, ResetAndInitSequenceLeavesPixelDataSelected) {
    lcd.setTrace(&trace);
    resetAndInit();
    trace.finish();

    EXPECT_FALSE(lcd.inReset());
    EXPECT_EQ(lcd.index(), 0x22);
    EXPECT_EQ(lcd.addressX(), 0u);
    EXPECT_EQ(lcd.addressY(), 0u);
    for (const auto& [reg, value] : lcd_startup::kWrites)
        if (reg != 0xFF) EXPECT_EQ(lcd.registerValue(reg), value) << std::hex << reg;
    // Checked apart from the loop, for the value it holds at the end.
    EXPECT_EQ(lcd.registerValue(0xFF), 0);
    uint32_t control = pins.level(1);
    EXPECT_EQ(control & (kWr | kRd | kRes), kWr | kRd | kRes);
    EXPECT_TRUE(pins.level(0, 2)) << "CD high";
    EXPECT_TRUE(pins.level(2, 2)) << "PIO2_2 high";

    // The controller saw the reset pulse first, then the writes in order.
    std::istringstream lines(traceText.str());
    std::vector<std::string> events;
    // Cuts off the cycle number, up to the first space, so that the comparison doesn't depend on
    // timing.
    for (std::string line; std::getline(lines, line);) events.push_back(line.substr(line.find(' ') + 1));
    // Four reset events and one line per table write; the final selection of 0x22 is an index
    // write, which prints no line of its own.
    ASSERT_EQ(events.size(), 4 + std::size(lcd_startup::kWrites));
    EXPECT_EQ(events[0], "reset held");     // DIR1 makes RES an output, low
    EXPECT_EQ(events[1], "reset released"); // PIN1
    EXPECT_EQ(events[2], "reset held");     // CLR1
    EXPECT_EQ(events[3], "reset released"); // SET1
    EXPECT_EQ(events[4], "reg 0x01 = 0x011c");
    EXPECT_EQ(events.back(), "reg 0x07 = 0x1017");
}

TEST_F(LcdBusTest, PixelStreamShowsLow16BitsAndSparesTheOtherPins) {
    resetAndInit();
    // Sound pins PIO2_20..23 as outputs, some high: no bus write may touch them.
    store(DIR2, 0x00F7FFFC);
    // Eight bytes past SET0 is the same register for port 2.
    store(SET0 + 8, 0x00A00000);
    setAddress(0, 7);
    beginPixels();
    pixel(0x0001F800); // bit 16 set: only 0xF800 reaches the panel
    pixel(0xFFFF07E0);
    // With the two pixels before, 221 are written: 220 fill row 7 and the last lands at (0, 8),
    // leaving the address at (1, 8).
    repeatPixel(0x001F, 219);
    EXPECT_EQ(lcd.pixel(0, 7), 0xF800);
    EXPECT_EQ(lcd.pixel(1, 7), 0x07E0);
    EXPECT_EQ(lcd.pixel(2, 7), 0x001F);
    EXPECT_EQ(lcd.pixel(219, 7), 0x001F);
    EXPECT_EQ(lcd.pixel(0, 8), 0x001F) << "row wrap";
    EXPECT_EQ(lcd.addressX(), 1u);
    EXPECT_EQ(lcd.addressY(), 8u);
    // With the data lines masked out, the two sound pins set above and PIO2_2 from the start-up
    // remain.
    EXPECT_EQ(pins.output(2) & ~0x0007FFF8u, 0x00A00004u);
}

TEST_F(LcdBusTest, WritesNeedResHighAndRdHigh) {
    resetAndInit();
    setAddress(3, 3);
    beginPixels();
    store(CLR1, kRd);
    pixel(0x1111); // a write strobe during a read is ignored
    store(SET1, kRd);
    pixel(0x2222);
    // The ignored strobe didn't move the address either, so the second pixel lands at (3, 3).
    EXPECT_EQ(lcd.pixel(3, 3), 0x2222);
    store(CLR1, kRes);
    EXPECT_TRUE(lcd.inReset());
    // Entering reset also deselects the GRAM port, so pixels can't resume without a new index
    // write.
    EXPECT_EQ(lcd.index(), 0);
}

} // namespace
} // namespace emu
