#include "lcd/lcd_controller.hpp"
#include "support/fake_clock.hpp"

#include <gtest/gtest.h>

namespace emu {
namespace {

struct LcdControllerTest : ::testing::Test {
    test::FakeClock clock;
    LcdController lcd{clock};

    void reg(uint16_t index, uint16_t value) {
        lcd.writeIndex(index);
        lcd.writeData(value);
    }
    void setAddress(unsigned x, unsigned y) {
        reg(0x21, x);
        reg(0x20, y);
    }
    void pixels(unsigned n, uint16_t colour) {
        for (unsigned i = 0; i < n; ++i) lcd.writeData(colour);
    }
};

TEST_F(LcdControllerTest, IndexThenDataWritesARegister) {
    reg(0x03, 0x1038);
    reg(0x07, 0x1017);
    EXPECT_EQ(lcd.registerValue(0x03), 0x1038);
    EXPECT_EQ(lcd.registerValue(0x07), 0x1017);
    // Repeated data words go to the same register.
    lcd.writeData(0x0017);
    EXPECT_EQ(lcd.registerValue(0x07), 0x0017);
    EXPECT_EQ(lcd.index(), 0x07);
}

TEST_F(LcdControllerTest, AddressAdvancesAlongXAndWraps) {
    struct Case {
        unsigned x, y, count;
        unsigned endX, endY;
    };
    const Case cases[] = {
        {0, 0, 1, 1, 0},           {218, 3, 2, 0, 4}, // after x = 219: x = 0 of the next row
        {219, 175, 1, 0, 0},                          // after the last pixel: the origin
        {0, 0, 220 * 176, 0, 0},                      // a whole screen from the origin ends there
        {100, 175, 120 + 5, 5, 0},
    };
    for (const Case& c : cases) {
        setAddress(c.x, c.y);
        lcd.writeIndex(0x22);
        pixels(c.count, 0xF800);
        EXPECT_EQ(lcd.addressX(), c.endX) << c.x << "," << c.y << " +" << c.count;
        EXPECT_EQ(lcd.addressY(), c.endY) << c.x << "," << c.y << " +" << c.count;
    }
    // Pixels land where the address pointed.
    setAddress(218, 3);
    lcd.writeIndex(0x22);
    lcd.writeData(0x1234);
    lcd.writeData(0x5678);
    lcd.writeData(0x9ABC);
    EXPECT_EQ(lcd.pixel(218, 3), 0x1234);
    EXPECT_EQ(lcd.pixel(219, 3), 0x5678);
    EXPECT_EQ(lcd.pixel(0, 4), 0x9ABC);
}

TEST_F(LcdControllerTest, WindowBoundsTheAddress) {
    reg(0x39, 10); // x start
    reg(0x38, 12); // x end
    reg(0x37, 5);  // y start
    reg(0x36, 6);  // y end
    setAddress(10, 5);
    lcd.writeIndex(0x22);
    pixels(6, 0x07E0);
    EXPECT_EQ(lcd.addressX(), 10u);
    EXPECT_EQ(lcd.addressY(), 5u);
    EXPECT_EQ(lcd.pixel(12, 6), 0x07E0);
    EXPECT_EQ(lcd.pixel(13, 6), 0);
}

TEST_F(LcdControllerTest, FramesAreFullSweepsEndingAtTheOrigin) {
    lcd.writeIndex(0x22);
    clock.cycle = 1000;
    pixels(220 * 176, 0);
    // Counted, but listed only once asked for.
    EXPECT_EQ(lcd.frames(), 1u);
    EXPECT_TRUE(lcd.frameEnds().empty());
    lcd.keepFrameEnds();
    // Row by row, each with its own address set-up, as the renderer streams.
    for (unsigned y = 0; y < 176; ++y) {
        setAddress(0, y);
        lcd.writeIndex(0x22);
        clock.cycle = 2000 + y;
        pixels(220, 0x001F);
    }
    // A partial stream that happens to cross (219, 175) is no frame.
    setAddress(0, 170);
    lcd.writeIndex(0x22);
    pixels(220 * 6, 0);
    // Nor is the right half of every row, though every row got pixels.
    for (unsigned y = 0; y < 176; ++y) {
        setAddress(110, y);
        lcd.writeIndex(0x22);
        pixels(110, 0);
    }
    ASSERT_EQ(lcd.addressX(), 0u) << "the last row crossed (219, 175)";
    ASSERT_EQ(lcd.addressY(), 0u);
    EXPECT_EQ(lcd.frames(), 2u);
    EXPECT_EQ(lcd.frameEnds(), (std::vector<uint64_t>{2175}));
}

TEST_F(LcdControllerTest, ResetHoldsRegistersAndIgnoresWrites) {
    reg(0x07, 0x1017);
    setAddress(5, 6);
    lcd.writeIndex(0x22);
    lcd.writeData(0xFFFF);
    lcd.setReset(true);
    EXPECT_EQ(lcd.registerValue(0x07), 0);
    EXPECT_EQ(lcd.registerValue(0x38), 219);
    EXPECT_EQ(lcd.addressX(), 0u);
    reg(0x07, 0x0001);
    EXPECT_EQ(lcd.registerValue(0x07), 0);
    lcd.setReset(false);
    EXPECT_EQ(lcd.index(), 0);
    EXPECT_EQ(lcd.pixel(5, 6), 0xFFFF) << "GRAM survives the reset";
}

} // namespace
} // namespace emu
