// The shapes of every screen mode, drawn on the Direct screen: rectangles,
// lines, circles, discs and triangles with their edge cases, and the SFixed
// overloads with and without the view offset. The host-side checker compares
// each case's pixels in the LCD trace.
#include "display/direct.hpp"
#include "tests/display_cases.hpp"
#include "tests/support/check.hpp"

using namespace display_cases;
using up_nivra::up_mode::uc_Direct;

namespace {

void rectangles(uc_Direct& screen) {
    screen.drawRect(10l, 10l, 5l, 3l, RED);
    endCase();
    screen.drawRect(40l, 40l, 20l, 10l, GREEN);
    screen.fillRect(41l, 41l, 19l, 9l, BLUE);
    endCase();
    screen.fillRect(-5l, -5l, 10l, 10l, YELLOW);
    endCase();
    screen.fillRect(215l, 170l, 20l, 20l, CYAN);
    endCase();
    screen.fillRect(10l, 10l, 0l, 5l, RED);
    screen.fillRect(10l, 10l, 5l, 0l, RED);
    screen.fillRect(300l, 10l, 5l, 5l, RED);
    screen.fillRect(10l, 10l, -3l, 4l, RED);
    screen.fillRect(10l, -20l, 4l, 20l, RED);
    endCase();
}

void lines(uc_Direct& screen) {
    screen.drawLine(10l, 20l, 10l, 5l, RED);
    endCase();
    screen.drawLine(10l, 5l, 10l, 20l, GREEN);
    endCase();
    screen.drawLine(4l, 4l, 4l, 4l, BLUE);
    endCase();
    screen.drawLine(0l, 0l, 5l, 2l, YELLOW);
    endCase();
    screen.drawLine(200l, 100l, 260l, 130l, MAGENTA);
    endCase();
    screen.drawLine(-10l, -5l, 10l, 5l, ORANGE);
    endCase();
    screen.drawLine(150l, 170l, 120l, 60l, CYAN);
    endCase();
    screen.drawLine(-30l, 50l, -1l, 90l, RED);
    screen.drawLine(10l, 180l, 90l, 300l, RED);
    endCase();
}

void circles(uc_Direct& screen) {
    screen.drawCircle(100l, 50l, 3l, CYAN);
    endCase();
    screen.fillCircle(100l, 50l, 3l, WHITE);
    endCase();
    screen.drawCircle(60l, 60l, 0l, RED);
    screen.fillCircle(80l, 60l, 0l, RED);
    endCase();
    screen.drawCircle(5l, 170l, 12l, GREEN);
    screen.fillCircle(210l, 8l, 15l, BLUE);
    endCase();
}

void triangles(uc_Direct& screen) {
    screen.fillTriangle(10l, 10l, 50l, 10l, 20l, 60l, 0x1F);
    endCase();
    // Colours are signed bytes widened with their sign.
    screen.fillTriangle(100l, 100l, 110l, 100l, 105l, 108l, static_cast<signed char>(-32));
    screen.fillTriangle(130l, 100l, 140l, 100l, 135l, 108l, 0x7F);
    endCase();
    screen.fillTriangle(120l, 150l, 90l, 150l, 100l, 150l, 0x07);
    endCase();
    screen.fillTriangle(-1l, 0l, -5l, 50l, -30l, 90l, 0x1F);
    screen.fillTriangle(5l, 176l, 50l, 200l, 90l, 180l, 0x1F);
    endCase();
    screen.fillTriangle(200l, 150l, 60l, 175l, 250l, 190l, 0x3F);
    endCase();
}

// The SFixed overloads, in view coordinates with the offset (10.5, 3.25),
// then in screen coordinates; every position is floored after the offset.
void fixedPointOverloads(uc_Direct& screen, bool screenSpace) {
    screen.setPixel(fixed(80), fixed(20), RED, screenSpace);
    screen.drawHLine(fixed(80), fixed(30), fixed(5, 12), GREEN, screenSpace);
    screen.drawVLine(fixed(90), fixed(30), fixed(4, 8), BLUE, screenSpace);
    screen.drawRect(fixed(100), fixed(30), fixed(6), fixed(4), YELLOW, screenSpace);
    screen.fillRect(fixed(120), fixed(30), fixed(3), fixed(2), CYAN, screenSpace);
    screen.drawCircle(fixed(140), fixed(40), fixed(5), MAGENTA, screenSpace);
    screen.fillCircle(fixed(170), fixed(40), fixed(5), WHITE, screenSpace);
    screen.drawLine(fixed(20), fixed(60), fixed(40), fixed(70), ORANGE, screenSpace);
    endCase();
}

void viewOffset(uc_Direct& screen) {
    screen.cameraX = fixed(10, 8);
    screen.cameraY = fixed(3, 4);
    fixedPointOverloads(screen, false);
    fixedPointOverloads(screen, true);
    // -0.5 floors to -1: the pixel is off the screen, the run starts one
    // column early.
    screen.setPixel(fixed(-1, 8), fixed(100), RED, true);
    screen.drawHLine(fixed(-1, 8), fixed(100), fixed(3), GREEN, true);
    endCase();
    screen.cameraX = SFixed(0);
    screen.cameraY = SFixed(0);
}

} // namespace

int main() {
    uc_Direct* screen = new uc_Direct();
    rectangles(*screen);
    lines(*screen);
    circles(*screen);
    triangles(*screen);
    viewOffset(*screen);
    test_support::finish();
}
