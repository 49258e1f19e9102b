#pragma once
// The copy entries of a band (display/tile_rows.hpp) over one row: the row
// range of each entry checked and its pixels copied in one pass, no call per
// entry.
#include <cstdint>

#include "display/ram_code.hpp"
#include "display/tile_rows.hpp"

namespace up_nivra::up_mode {

// Row y of the copy entries entries[*first] ... entries[*(end - 1)], in that
// order, over out (the view's first pixel); first < end. An entry's pixels of
// index 0 are not stored.
RAM_CALLED void copyRows(const uc_SpriteList::Entry* entries, const uint8_t* first, const uint8_t* end, long y,
              uint8_t* out);

} // namespace up_nivra::up_mode
