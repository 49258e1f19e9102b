#pragma once
// The collection proper, apart from its entry uc_Object::__gc__ (which stores
// the registers and knows where the stack and the heap lie on the device).
#include <cstdint>

namespace up_core::up_lang {

// One collection with the scan range [scanStart, scanEnd) over objects in the
// heap arena [arenaLow, arenaHigh]: the root pass, the propagation passes and
// the sweep. An object outside the arena is still found, only more slowly.
void collect(const uint32_t* scanStart, const uint32_t* scanEnd, uint32_t arenaLow, uint32_t arenaHigh);

} // namespace up_core::up_lang
