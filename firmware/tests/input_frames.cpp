// The input snapshot of the paced loop, reported through semihosting for the
// emulator's input tests. The loop starts on the real-time clock's first
// step after power-on, at 1 s of emulated time, so frame n starts at
// 1020 + 20 n ms at 50 frames a second. Every frame in which a key is
// pressed, released or repeated prints one line: the frame's number, then
// for each key down or released its name, a colon and its flags (d down,
// p pressed, r released, * repeated) and, when down, its frames held:
//
//   12 A:d*11 B:dp*1
//
// Repeat: after 10 frames, every 5. The image exits after frame 100.
#include "display/tic80_font.hpp"
#include "framework/frame_loop.hpp"
#include "hardware/buttons.hpp"
#include "hardware/registers.hpp"
#include "tests/support/check.hpp"

using namespace up_nivra::up_hardware;
using up_nivra::uc_Frame;
using up_nivra::up_input::uc_Key;

namespace {

struct Name {
    uc_Key key;
    const char* text;
};
const Name names[] = {{uc_Key::A, "A"},        {uc_Key::B, "B"},       {uc_Key::C, "C"},
                      {uc_Key::Up, "Up"},      {uc_Key::Down, "Down"}, {uc_Key::Left, "Left"},
                      {uc_Key::Right, "Right"}};

class Reporter : public up_nivra::uc_PacedState {
public:
    void updateFrame(const uc_Frame& f) override {
        bool news = false;
        for (const Name& n : names)
            news = news || f.input.pressed(n.key) || f.input.released(n.key) || f.input.repeated(n.key);
        if (news) {
            test_support::printNumber(long(f.number));
            for (const Name& n : names) {
                const auto& in = f.input;
                if (!in.down(n.key) && !in.released(n.key)) continue;
                test_support::print(" ");
                test_support::print(n.text);
                test_support::print(":");
                if (in.down(n.key)) test_support::print("d");
                if (in.pressed(n.key)) test_support::print("p");
                if (in.released(n.key)) test_support::print("r");
                if (in.repeated(n.key)) test_support::print("*");
                if (in.down(n.key)) test_support::printNumber(in.heldFrames(n.key));
            }
            test_support::print("\n");
        }
        if (f.number == 100) test_support::finish();
    }
};

} // namespace

int main() {
    up_nivra::up_input::uc_Button::__class_initializer__();
    up_nivra::uc_Game* game = new up_nivra::uc_Game(up_nivra::up_font::uc_TIC80::font(), new Reporter());
    up_nivra::uc_FrameLoop::frame.input.setRepeat(10, 5);
    const uint32_t count = LPC_RTC_COUNT.read();
    while (LPC_RTC_COUNT.read() == count) {}
    up_nivra::uc_FrameLoop::run(game, 50);
}
