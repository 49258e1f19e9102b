#include "display/screen_mode.hpp"

#include "hardware/timekeeping.hpp"
#include "runtime/type_ids.hpp"

namespace type_id = up_core::up_lang::type_id;

namespace up_nivra::up_mode {

// No font and no wrap margin: a concrete mode sets them. The frame-time
// sampling period starts now.
uc_ScreenMode::uc_ScreenMode()
    : font(nullptr), textLeft(0), textWrap(0), lineSpacing(1), charSpacing(1), textX(0), textY(0),
      textColor(1), cameraX(0), cameraY(0),
      sampleTime(static_cast<unsigned long>(up_core::up_lang::uc_System::millis())),
      framesToSample(framesPerSample) {}

static_assert(sizeof(void*) != 4 || sizeof(uc_ScreenMode) == 56, "the size the object model gives a uc_ScreenMode");

long uc_ScreenMode::__sizeof__() { return sizeof(uc_ScreenMode); }

bool uc_ScreenMode::__instanceof__(unsigned long id) { return id == type_id::ScreenMode; }

// The font lies in flash: nothing to mark but the screen itself.
void uc_ScreenMode::__mark__(int mode) { markSelf(mode); }

void uc_ScreenMode::setTextPosition(SFixed x, SFixed y) {
    textX = x;
    textY = y;
}

void uc_ScreenMode::setTextColor(long colour) { textColor = colour; }

static_assert(sizeof(uc_ScreenMode) == 56, "header and twelve word fields");

} // namespace up_nivra::up_mode
