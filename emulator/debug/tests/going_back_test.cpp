// The board target's run control going back, driven as the GDB server
// drives it, for what no GDB session does: a holder of a button acting while
// the program executes the recorded run again (a key of the window), and a
// step with interrupts masked that runs across a snapshot.
#include "debug/board_target.hpp"
#include "debug/observer_list.hpp"
#include "image/image_loader.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace emu {
namespace {

constexpr uint64_t kMs = 1'000'000;
const gdb::Target::Resume kForward, kBack{false, 0, 0, true};

// An image under a debugger attached at power-on.
struct Rig {
    Board board;
    ButtonHolds holds{board};
    EventQueue events;
    ObserverList observers{board.cpu()};
    SymbolTable symbols;
    std::optional<BoardTarget> target;

    explicit Rig(const char* image) : symbols(loadImage(image, board.flash())) {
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
    uint32_t word(uint32_t address) {
        uint8_t bytes[4] = {};
        EXPECT_TRUE(target->readMemory(address, bytes));
        return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    }
};

// The presses image counts the presses of Flash (PIO0_1, low while pressed).
TEST(GoingBack, ALiveHolderWaitsForTheEndOfTheRecordedRun) {
    constexpr uint32_t kFlashPin = 0xA0000001; // GPIO byte pin B0_1
    Rig rig(PRESSES_IMAGE);
    const auto pin = [&] { return rig.word(kFlashPin) & 0xFF; };
    const auto holdFlash = [&](bool down) { rig.holds.hold(Button::Flash, ButtonHolds::Source::Window, 0, down); };
    const uint32_t pressed = rig.symbols.named("pressed")->address;
    ASSERT_TRUE(rig.target->insertPoint(gdb::PointKind::Software, pressed, 2));

    // The first run: Flash down at 1 ms, the press seen, Flash up there, on to 3 ms.
    EXPECT_EQ(rig.go(kForward, 1 * kMs).code, gdb::kSigInt);
    holdFlash(true);
    ASSERT_EQ(rig.go(kForward, 3 * kMs).code, gdb::kSigTrap);
    ASSERT_EQ(rig.board.cpu().reg(15), pressed);
    const uint64_t seen = rig.board.cycles();
    holdFlash(false);
    EXPECT_EQ(rig.go(kForward, 3 * kMs).code, gdb::kSigInt);
    const uint64_t end = rig.board.cycles();

    // Back at the press the board has Flash up, as it had there; the key
    // held again now waits.
    ASSERT_EQ(rig.go(kBack, UINT64_MAX).code, gdb::kSigTrap);
    EXPECT_EQ(rig.board.cycles(), seen);
    EXPECT_EQ(pin(), 1u);
    holdFlash(true);
    EXPECT_EQ(pin(), 1u);

    // Forward again, the recorded run has no second press: the program sees
    // the key's press only where the recorded run ended, within a round of
    // its loop.
    EXPECT_EQ(rig.go(kForward, 10 * kMs).code, gdb::kSigTrap);
    EXPECT_EQ(rig.board.cpu().reg(15), pressed);
    EXPECT_GT(rig.board.cycles(), end);
    EXPECT_LT(rig.board.cycles(), end + 200);
    EXPECT_EQ(pin(), 0u);
}

// The poll image's SysTick handler counts wraps (every 1000 cycles) in its
// first word of RAM, the loop it interrupts rounds in the second.
TEST(GoingBack, AMaskedStepAcrossASnapshotGoesBackMasked) {
    constexpr uint32_t kCounters = 0x10000000;
    Rig rig(POLL_IMAGE);
    ASSERT_EQ(rig.target->monitor("maskisr on"), "interrupt masking while stepping: on\n");
    // One step over all the code, a snapshot taken inside it, interrupted at 1 ms.
    EXPECT_EQ(rig.go({true, 0, 0x1000}, 1 * kMs).code, gdb::kSigInt);
    EXPECT_EQ(rig.word(kCounters) | rig.word(kCounters + 4), 0u);
    EXPECT_GT(rig.board.cycles(), 2000u);
    // One instruction back the exception is still held off, as it was.
    EXPECT_EQ(rig.go({true, 0, 0, true}, UINT64_MAX).code, gdb::kSigTrap);
    EXPECT_GT(rig.board.cycles(), 2000u);
    EXPECT_EQ(rig.word(kCounters) | rig.word(kCounters + 4), 0u);
}

} // namespace
} // namespace emu
