/*
 * Draws numbers by stepping the xorshift state in seed and keeping its top bits; the typed draws
 * all go through next, so each one advances the same sequence.
 */
#include "runtime/random.hpp"

#include "hardware/timekeeping.hpp"
#include "runtime/type_ids.hpp"
#include "runtime/xorshift.hpp"

namespace type_id = up_core::up_lang::type_id;

namespace up_core::up_util {

namespace {

constexpr uint32_t SeedScrambler = 0x5deece66;

} // namespace

uc_Random::uc_Random() : seed(0) { setSeed(long(up_core::up_lang::uc_System::millis())); }

static_assert(sizeof(void*) != 4 || sizeof(uc_Random) == 12, "the size the object model gives a uc_Random");

long uc_Random::__sizeof__() { return sizeof(uc_Random); }

bool uc_Random::__instanceof__(unsigned long id) { return id == type_id::Random; }

void uc_Random::setSeed(long s) { seed = uint32_t(s) ^ SeedScrambler; }

long uc_Random::next(long bits) {
    seed = xorshiftStep(seed);
    // bits must be at least 1, as a shift by 32 is undefined.
    return long(seed >> (32 - bits));
}

bool uc_Random::nextBoolean() { return next(1) == 1; }

SFixed uc_Random::nextFloat() { return SFixed::fromRaw(next(8)); }

long uc_Random::nextInt() { return next(31); }

long uc_Random::nextInt(long bound) {
    if (bound < 1) return 0;
    // The smallest 2^k - 1 not below bound; a power of two is not treated
    // specially, so 8 draws with 15.
    long mask = bound;
    // The shifts copy the highest set bit into all lower ones: bound 10 (binary 1010) becomes 15.
    mask |= mask >> 16;
    mask |= mask >> 8;
    mask |= mask >> 4;
    mask |= mask >> 2;
    mask |= mask >> 1;
    // At least half of the masked values lie below bound, so redraws stay few.
    for (;;) {
        const long draw = next(31) & mask;
        if (draw < bound) return draw;
    }
}

} // namespace up_core::up_util
