// The Direct screen's primitives on the LCD: clear, setPixel, drawHLine and
// drawVLine with their clipping, colours wider than 16 bits, and the port-2
// pins outside the bus. The host-side checker compares each case's pixels in
// the LCD trace and the parked GRAM address after it.
#include <initializer_list>

#include "display/direct.hpp"
#include "hardware/registers.hpp"
#include "runtime/type_ids.hpp"
#include "tests/display_cases.hpp"
#include "tests/support/check.hpp"

namespace type_id = up_core::up_lang::type_id;

using namespace display_cases;
using namespace up_nivra::up_hardware;
using up_nivra::up_mode::uc_Direct;

namespace {

// Each endCase closes a numbered case, so adding, dropping or moving one renumbers those after it
// for the checker.
void drawCases(uc_Direct& screen) {
    screen.clear(0x0000);
    endCase();
    screen.clear(0x18E3);
    endCase();

    screen.setPixel(10ul, 20ul, RED);
    screen.setPixel(219ul, 175ul, GREEN);
    screen.setPixel(0ul, 0ul, BLUE);
    endCase();
    // All four points lie outside the 220 by 176 screen, so this case expects no pixels. The
    // coordinates are unsigned, and -1 arrives as a huge value.
    screen.setPixel(220ul, 0ul, RED);
    screen.setPixel(0ul, 176ul, RED);
    screen.setPixel(0xFFFFFFFFul, 5ul, RED);
    screen.setPixel(5ul, static_cast<unsigned long>(-1l), RED);
    endCase();

    // The third argument is a length counted from the unclipped start: -10 with 15 covers x -10 to
    // 4, of which 0 to 4 are on the screen. The next two lines cross the right edge and then both
    // edges.
    screen.drawHLine(-10l, 5l, 15l, RED);
    endCase();
    screen.drawHLine(210l, 5l, 50l, GREEN);
    endCase();
    screen.drawHLine(-5l, 7l, 500l, BLUE);
    endCase();
    // Nothing is left to draw here: rows just off the screen, spans wholly beyond either side, and
    // lengths of 0 and -3.
    screen.drawHLine(0l, 176l, 10l, RED);
    screen.drawHLine(0l, -1l, 10l, RED);
    screen.drawHLine(220l, 9l, 5l, RED);
    screen.drawHLine(-20l, 9l, 10l, RED);
    screen.drawHLine(50l, 9l, 0l, RED);
    screen.drawHLine(50l, 9l, -3l, RED);
    endCase();

    // Covers y -3 to 0, so one pixel remains; the next line keeps y 170 to 175.
    screen.drawVLine(5l, -3l, 4l, YELLOW);
    endCase();
    screen.drawVLine(5l, 170l, 20l, CYAN);
    endCase();
    screen.drawVLine(-1l, 10l, 5l, RED);
    screen.drawVLine(220l, 10l, 5l, RED);
    screen.drawVLine(7l, 176l, 3l, RED);
    screen.drawVLine(7l, -5l, 5l, RED);
    screen.drawVLine(8l, 10l, 0l, RED);
    endCase();

    // The low halves are 0x1234, green and blue; the bits set above them would show up if they
    // leaked into the pixels.
    screen.setPixel(30ul, 30ul, 0x7FFF1234l);
    screen.drawHLine(40l, 30l, 3l, static_cast<long>(0xABCD07E0));
    screen.drawVLine(50l, 30l, 2l, static_cast<long>(0xFFFF001F));
    endCase();
}

// Bus writes go through the masked port-2 register: PIO2_0-PIO2_2 and
// PIO2_19 upwards keep their levels.
void busLeavesTheOtherPort2PinsAlone(uc_Direct& screen) {
    constexpr uint32_t busPins = 0x0007FFF8;
    constexpr uint32_t highPins = 0x00F80000; // PIO2_19-PIO2_23
    const uint32_t directions = LPC_GPIO_PORT_DIR2.read();
    // As outputs the five pins hold the levels set below, alternately high and low, so a stray
    // write in either direction shows.
    LPC_GPIO_PORT_DIR2.write(directions | highPins);
    for (uint32_t pin = 19; pin <= 23; ++pin) {
        gpioBytePin(2, pin).write(pin & 1);
    }
    const uint32_t before = LPC_GPIO_PORT_PIN2.read() & ~busPins;
    screen.drawHLine(0l, 100l, 3l, 0xFFFF);
    screen.setPixel(1ul, 101ul, 0x0000);
    screen.clear(0xFFFF);
    endCase();
    CHECK_EQUAL(LPC_GPIO_PORT_PIN2.read() & ~busPins, before);
    CHECK_EQUAL(before & highPins, 0x00A80000); // 19, 21 and 23 high
    LPC_GPIO_PORT_DIR2.write(directions);
}

void typeAndSize(uc_Direct& screen) {
    CHECK(screen.__instanceof__(type_id::Direct));
    CHECK(screen.__instanceof__(type_id::ScreenMode));
    // Ids next to the accepted ones are tried as well, so that too wide a match fails; the root
    // class's id is refused too.
    for (unsigned long id : {0ul, type_id::State, type_id::Direct + 1, type_id::StateMachine,
                             type_id::ScreenMode + 1, type_id::Object}) {
        CHECK(!screen.__instanceof__(id));
    }
    CHECK_EQUAL(screen.__sizeof__(), 56);
    CHECK_EQUAL(screen.width(), 220);
    CHECK_EQUAL(screen.height(), 176);
}

} // namespace

int main() {
    uc_Direct* screen = new uc_Direct();
    drawCases(*screen);
    busLeavesTheOtherPort2PinsAlone(*screen);
    typeAndSize(*screen);
    test_support::finish();
}
