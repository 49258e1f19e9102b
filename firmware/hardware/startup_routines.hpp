#pragma once
// Routines of the start-up table. The table calls them by address, so each
// starts on a 4-byte boundary; they use registers and the stack only, because
// they run before RAM is initialised.
#include <cstdint>

namespace up_nivra::up_hardware {

// Writes `value` to successive words from `address`, `nbytes` counting down by
// 4 per word while it stays above 0; nothing when `nbytes` is 0.
void wordset(uint32_t address, uint32_t nbytes, uint32_t value) __attribute__((aligned(4)));

// Spins until bit 0 of the word at `address` reads 1. There is no time-out.
void poll(uint32_t address) __attribute__((aligned(4)));

// Writes 1, 0, 1 to `address`: the update sequence of a clock-source
// update-enable register.
void toggle(uint32_t address) __attribute__((aligned(4)));

// Busy delay of n rounds of a 10-step countdown, 33 core cycles a round.
void wait(uint32_t n) __attribute__((aligned(4)));

} // namespace up_nivra::up_hardware
