#include "runtime/scan_range.hpp"

namespace up_core::up_lang {

bool ScanRange::anyWordWithin(uint32_t low, uint32_t high) const {
    for (const volatile uint32_t* word = begin_; word < end_; ++word)
        if (*word >= low && *word <= high) return true;
    return false;
}

} // namespace up_core::up_lang
