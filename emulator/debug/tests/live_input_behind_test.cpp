// The board target's run control with the buttons' holders: what a holder
// does while the program executes the recorded run again, going back and
// forward, waits for the end of that run (a key of the window, which no GDB
// session presses, for instance).
#include "debug/board_target.hpp"
#include "debug/observer_list.hpp"
#include "image/image_loader.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace emu {
namespace {

constexpr uint64_t kMs = 1'000'000;
constexpr uint32_t kFlashPin = 0xA0000001; // GPIO byte pin B0_1: 0 while Flash is pressed

// The presses image under a debugger attached at power-on.
struct Rig {
    Board board;
    ButtonHolds holds{board};
    EventQueue events;
    ObserverList observers{board.cpu()};
    SymbolTable symbols = loadImage(PRESSES_IMAGE, board.flash());
    std::optional<BoardTarget> target;

    Rig() {
        board.powerOn();
        target.emplace(board, holds, events, observers);
        target->attach();
    }
    // Lets the program run as `how` says up to its stop, interrupting it at
    // emulated time `ns` at the latest.
    gdb::StopEvent go(gdb::Target::Resume how, uint64_t ns) {
        target->resume(how);
        for (;;) {
            if (const std::optional<gdb::StopEvent> stop = target->run(ns)) return *stop;
            if (board.nanos() >= ns) target->interrupt();
        }
    }
    unsigned pin() {
        uint8_t level = 0;
        EXPECT_TRUE(target->readMemory(kFlashPin, {&level, 1}));
        return level;
    }
    void holdFlash(bool down) { holds.hold(Button::Flash, ButtonHolds::Source::Window, 0, down); }
};

TEST(LiveInputBehind, WaitsForTheEndOfTheRecordedRun) {
    Rig rig;
    const uint32_t pressed = rig.symbols.named("pressed")->address;
    ASSERT_TRUE(rig.target->insertPoint(gdb::PointKind::Software, pressed, 2));
    const gdb::Target::Resume forward, back{false, 0, 0, true};

    // The first run: Flash down at 1 ms, the press seen, Flash up there, on to 3 ms.
    EXPECT_EQ(rig.go(forward, 1 * kMs).code, gdb::kSigInt);
    rig.holdFlash(true);
    ASSERT_EQ(rig.go(forward, 3 * kMs).code, gdb::kSigTrap);
    ASSERT_EQ(rig.board.cpu().reg(15), pressed);
    const uint64_t seen = rig.board.cpu().cycles();
    rig.holdFlash(false);
    EXPECT_EQ(rig.go(forward, 3 * kMs).code, gdb::kSigInt);
    const uint64_t end = rig.board.cpu().cycles();

    // Back at the press the board has Flash up, as it had there; the key
    // held again now waits.
    ASSERT_EQ(rig.go(back, UINT64_MAX).code, gdb::kSigTrap);
    EXPECT_EQ(rig.board.cpu().cycles(), seen);
    EXPECT_EQ(rig.pin(), 1u);
    rig.holdFlash(true);
    EXPECT_EQ(rig.pin(), 1u);

    // Forward again, the recorded run has no second press: the program sees
    // the key's press only where the recorded run ended, within a round of
    // its loop.
    const gdb::StopEvent stop = rig.go(forward, 10 * kMs);
    EXPECT_EQ(stop.code, gdb::kSigTrap);
    EXPECT_EQ(rig.board.cpu().reg(15), pressed);
    EXPECT_GT(rig.board.cpu().cycles(), end);
    EXPECT_LT(rig.board.cpu().cycles(), end + 200);
    EXPECT_EQ(rig.pin(), 0u);
}

} // namespace
} // namespace emu
