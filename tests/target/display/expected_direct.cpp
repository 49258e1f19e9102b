// Expectations of the Direct screen's primitives.
#include "expected.hpp"

namespace display_check {

Suite directCases() {
    Suite s;
    // The returned reference points into the vector and may dangle after the next add, so each
    // case is filled in before another is added.
    auto add = [&s](const char* name) -> ExpectedCase& { return s.emplace_back(ExpectedCase{name, {}}); };

    {
        ExpectedCase& c = add("clear covers the screen once from the parked origin");
        c.pixels.block(0, 219, 0, 175, 0x0000);
        c.eachPixelOnce = true;
    }
    {
        ExpectedCase& c = add("a second clear covers the screen exactly again");
        c.pixels.block(0, 219, 0, 175, 0x18E3);
        c.eachPixelOnce = true;
    }
    {
        Picture& p = add("setPixel on the screen").pixels;
        p.set(10, 20, RED);
        p.set(219, 175, GREEN);
        p.set(0, 0, BLUE);
    }
    add("setPixel at x 220, y 176, x -1 and y -1").noTraffic = true;
    // block takes inclusive bounds, first columns, then rows: 15 pixels from x = -10 end at x = 4,
    // leaving columns 0 to 4.
    add("drawHLine(-10, 5, 15)").pixels.block(0, 4, 5, 5, RED);
    add("drawHLine(210, 5, 50)").pixels.block(210, 219, 5, 5, GREEN);
    add("drawHLine(-5, 7, 500)").pixels.block(0, 219, 7, 7, BLUE);
    add("drawHLine off the screen or empty").noTraffic = true;
    // Four rows from y = -3 are -3 to 0, so only row 0 is on the screen.
    add("drawVLine(5, -3, 4)").pixels.set(5, 0, YELLOW);
    add("drawVLine(5, 170, 20)").pixels.block(5, 5, 170, 175, CYAN);
    add("drawVLine off the screen or empty").noTraffic = true;
    {
        Picture& p = add("colours show only their low 16 bits").pixels;
        p.set(30, 30, 0x1234);
        p.block(40, 42, 30, 30, 0x07E0);
        p.block(50, 50, 30, 31, 0x001F);
    }
    // The whole screen is expected white, so a data bit lost in any pixel would show.
    add("bus writes beside the other port-2 pins").pixels.block(0, 219, 0, 175, 0xFFFF);
    return s;
}

} // namespace display_check
