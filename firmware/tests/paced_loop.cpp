// The paced loop at 50 frames a second, timed by CT32B0 running free at the
// core clock: a frame starts every 960,000 cycles to the cycle while its
// update fits; an update of two and a half frames' time makes two overruns
// and one late frame, not three updates in a row; the system menu (Reset,
// then A on "Continue", scripted by the test's run) takes no frame number
// and no game time, and the frame after it is told so.
#include <cstdint>

#include "display/tic80_font.hpp"
#include "framework/frame_loop.hpp"
#include "hardware/buttons.hpp"
#include "hardware/registers.hpp"
#include "tests/support/check.hpp"

using namespace up_nivra::up_hardware;
using up_nivra::uc_Frame;

namespace {

constexpr Register32 CT32B0_TC{0x40014008};
constexpr uint32_t frameCycles = 48000000 / 50;
constexpr unsigned long longFrame = 10;

class Probe : public up_nivra::uc_PacedState {
public:
    void updateFrame(const uc_Frame& f) override {
        const uint32_t t = CT32B0_TC.read();
        const int failuresBefore = test_support::failures;
        check(f, t);
        if (test_support::failures != failuresBefore) {
            test_support::print("  in frame ");
            test_support::printNumber(long(f.number));
            test_support::print("\n");
        }
    }

    void check(const uc_Frame& f, uint32_t t) {
        const uint32_t interval = t - last;
        last = t;
        CHECK_EQUAL(f.number, updates);
        ++updates;
        // The first update comes after the state's init: its interval to the
        // second is shorter by that.
        if (f.number <= 1) return;
        CHECK(f.afterMenu == (interval > 4 * frameCycles));
        if (interval > 4 * frameCycles) {
            // The first frame after the menu: one frame's time, no overrun.
            ++menus;
            CHECK_EQUAL(f.elapsedMicros, 20000);
            CHECK_EQUAL(f.overruns, 2);
            return;
        }
        if (f.number == longFrame + 1) {
            CHECK_EQUAL(interval, 3 * frameCycles);
            CHECK_EQUAL(f.elapsedMicros, 60000);
            CHECK_EQUAL(f.overruns, 2);
        } else {
            CHECK_EQUAL(interval, frameCycles);
            CHECK_EQUAL(f.elapsedMicros, 20000);
            CHECK_EQUAL(f.overruns, f.number <= longFrame ? 0 : 2);
        }
        if (f.number == longFrame) {
            while (CT32B0_TC.read() - t < 5 * frameCycles / 2) {}
        }
        if (menus == 1 && ++framesAfterMenu == 10) test_support::finish();
        if (f.number == 100) {
            CHECK(menus == 1);
            test_support::finish();
        }
    }

    uint32_t last = 0;
    unsigned long updates = 0;
    long menus = 0;
    long framesAfterMenu = 0;
};

} // namespace

int main() {
    up_nivra::up_input::uc_Button::__class_initializer__();
    LPC_SYSAHBCLKCTRL.write(LPC_SYSAHBCLKCTRL.read() | SYSAHBCLKCTRL_CT32B0);
    LPC_CT32B0_TCR.write(CT32_TCR_ENABLE);
    up_nivra::uc_Game* game = new up_nivra::uc_Game(up_nivra::up_font::uc_TIC80::font(), new Probe());
    up_nivra::uc_FrameLoop::run(game, 50);
}
