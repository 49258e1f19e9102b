#pragma once
// A recorded sound in flash, as the asset step of the build writes it.
#include <cstdint>

namespace up_nivra::up_sound {

// Unsigned 8-bit samples, 128 for silence, the mixer's channel range, at
// `rate` samples a second (the rate the asset step was given, normally the
// rate the program starts the mixer at).
struct uc_Sample {
    const uint8_t* data;
    uint32_t length; // samples
    uint32_t rate;   // samples per second
};

} // namespace up_nivra::up_sound
