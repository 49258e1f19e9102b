/*
 * Drives an LCD controller with a trace attached through one register write, two pixel runs and a
 * reset, and checks the whole trace text, including the cycle at the head of each line.
 */
#include "lcd/lcd_controller.hpp"
#include "lcd/lcd_trace.hpp"
#include "support/fake_clock.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace emu {
namespace {

TEST(LcdTraceTest, RegisterWritesInOrderAndPixelRunsSummarised) {
    test::FakeClock clock;
    LcdController lcd(clock);
    std::ostringstream text;
    LcdTrace trace(text);
    lcd.setTrace(&trace);

    clock.cycle = 10;
    lcd.writeIndex(0x21);
    lcd.writeData(218);
    lcd.writeIndex(0x22);
    clock.cycle = 20;
    for (uint16_t c : {0x0001, 0x0002, 0x0003}) lcd.writeData(c);
    // The pixel address carries on across this second selection: x = 218, 219, then 0 on row 1, so
    // the next run starts at (1,1).
    lcd.writeIndex(0x22);
    clock.cycle = 30;
    for (int i = 0; i < 4; ++i) lcd.writeData(0xFFFF);
    lcd.setReset(true);
    trace.finish();

    EXPECT_EQ(text.str(), "10 reg 0x21 = 0x00da\n"
                          "20 pixels (218,0) x3 first 0x0001 last 0x0003\n"
                          "30 pixels (1,1) x4 colour 0xffff\n"
                          "30 reset held\n");
}

} // namespace
} // namespace emu
