#pragma once
// The sound output started as a program that plays sound would start it: the
// eight output pins made outputs, CT32B0 clocked and matching on match 1
// every `cyclesPerSample` core cycles (interrupt and reset), interrupt 18
// enabled. The image itself never does this.
#include <cstdint>

namespace test_support {

void startSoundTimer(uint32_t cyclesPerSample);

} // namespace test_support
