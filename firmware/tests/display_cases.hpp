#pragma once
// Helpers of the display test images.
#include "display/lcd_bus.hpp"
#include "runtime/fixed_point.hpp"
#include "tests/display_case_marker.hpp"

namespace display_cases {

// Ends the current drawing case.
inline void endCase() {
    static uint32_t number = 0;
    up_nivra::up_hardware::lcdWriteRegister(MARKER_REGISTER, ++number);
}

constexpr SFixed fixed(int32_t whole, int32_t sixteenths = 0) {
    return SFixed::fromRaw(whole * 256 + sixteenths * 16);
}

// RGB565 colours that tell the cases apart in the checker's pictures.
inline constexpr long RED = 0xF800;
inline constexpr long GREEN = 0x07E0;
inline constexpr long BLUE = 0x001F;
inline constexpr long YELLOW = 0xFFE0;
inline constexpr long CYAN = 0x07FF;
inline constexpr long MAGENTA = 0xF81F;
inline constexpr long WHITE = 0xFFFF;
inline constexpr long ORANGE = 0xFD20;

} // namespace display_cases
