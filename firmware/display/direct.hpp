#pragma once

#include "display/screen_mode.hpp"

namespace up_nivra::up_mode {

// The screen mode without a frame buffer: every primitive goes straight to
// the LCD, so whatever is drawn shows at once. Each primitive that sets a
// GRAM address parks it at the origin again before it returns.
class uc_Direct : public uc_ScreenMode {
public:
    // The built-in font, text wrapping at the right edge.
    uc_Direct();

    bool __instanceof__(unsigned long id) override;

    long width() override;
    long height() override;

    using uc_ScreenMode::drawHLine;
    using uc_ScreenMode::drawVLine;
    using uc_ScreenMode::setPixel;
    void setPixel(unsigned long x, unsigned long y, long colour) override;
    void drawHLine(long x, long y, long w, long colour) override;
    void drawVLine(long x, long y, long h, long colour) override;

    // Fills the whole screen, starting from and ending at the parked origin.
    virtual void clear(long colour);
};

} // namespace up_nivra::up_mode
