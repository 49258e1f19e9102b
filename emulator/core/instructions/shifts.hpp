#pragma once
// The register-amount shifts of the data-processing instructions, with the
// carry out. For the loop's one file: internal linkage keeps GCC inlining
// them as it does functions of that file.
#include <bit>
#include <cstdint>

namespace emu {

// Shifts by a register amount (its low byte), with the carry out.
static inline uint32_t shiftLeft(uint32_t x, uint32_t amount, bool& carry) {
    if (amount == 0) return x;
    if (amount < 32) {
        carry = x >> (32 - amount) & 1;
        return x << amount;
    }
    carry = amount == 32 && (x & 1);
    return 0;
}

static inline uint32_t shiftRight(uint32_t x, uint32_t amount, bool& carry) {
    if (amount == 0) return x;
    if (amount < 32) {
        carry = x >> (amount - 1) & 1;
        return x >> amount;
    }
    carry = amount == 32 && (x >> 31);
    return 0;
}

static inline uint32_t shiftArithmetic(uint32_t x, uint32_t amount, bool& carry) {
    if (amount == 0) return x;
    if (amount < 32) {
        carry = x >> (amount - 1) & 1;
        return uint32_t(int32_t(x) >> amount);
    }
    carry = x >> 31;
    return uint32_t(int32_t(x) >> 31);
}

static inline uint32_t rotateRight(uint32_t x, uint32_t amount, bool& carry) {
    if (amount == 0) return x;
    const uint32_t result = std::rotr(x, int(amount & 31));
    carry = result >> 31;
    return result;
}

} // namespace emu
