/*
 * Tests a range word by word and stops at the first one inside the bounds, both ends included.
 */
#include "runtime/scan_range.hpp"

namespace up_core::up_lang {

bool ScanRange::anyWordWithin(const volatile uint32_t* begin, const volatile uint32_t* end, uint32_t low,
                              uint32_t high) {
    for (const volatile uint32_t* word = begin; word < end; ++word)
        if (*word >= low && *word <= high) return true;
    return false;
}

} // namespace up_core::up_lang
