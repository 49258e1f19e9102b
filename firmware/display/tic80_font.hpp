#pragma once

#include <cstdint>

namespace up_nivra::up_font {

// The built-in font: 6 × 6 pixel cells, codes 32 to 127.
class uc_TIC80 {
public:
    static constexpr unsigned size = 676;

    static const uint8_t* font() noexcept;
};

} // namespace up_nivra::up_font
