#pragma once
// Pseudo-random numbers from a 32-bit xorshift generator.
#include <cstdint>

#include "runtime/fixed_point.hpp"
#include "runtime/object.hpp"

namespace up_core::up_util {

class uc_Random : public up_core::up_lang::uc_Object {
public:
    // Seeded from the low 32 bits of the millisecond clock.
    uc_Random();

    long __sizeof__() override;
    bool __instanceof__(unsigned long id) override;

    // seed = s XOR 0x5deece66.
    virtual void setSeed(long s);
    // One generator step; the top `bits` bits (1 to 32) of the new state.
    virtual long next(long bits);
    virtual bool nextBoolean();
    // One of 0, 1/256, ... 255/256.
    virtual SFixed nextFloat();
    // 0 to 2^31 - 1.
    virtual long nextInt();
    // 0 to bound - 1, drawing again while a masked draw is not below bound.
    // A bound below 1 gives 0.
    virtual long nextInt(long bound);

    uint32_t seed;
};

} // namespace up_core::up_util
