// End-of-frame counting and the frame rate derived from it.
#include "display/screen_mode.hpp"
#include "hardware/timekeeping.hpp"

namespace up_nivra::up_mode {

long uc_ScreenMode::frameTime = framesPerSample * 1000;

// Transfers nothing and never waits: counts down, and on every 65th call
// measures the period since the last sample.
void uc_ScreenMode::flush() {
    if (framesToSample > 0) {
        --framesToSample;
        return;
    }
    framesToSample = framesPerSample;
    const auto now = static_cast<unsigned long>(up_core::up_lang::uc_System::millis());
    frameTime = static_cast<long>(now - sampleTime);
    sampleTime = now;
}

// framesPerSample frames per frameTime milliseconds, as frames per second: 1
// before the first sample.
SFixed uc_ScreenMode::fps() { return SFixed(framesPerSample * 1000) / SFixed(frameTime); }

} // namespace up_nivra::up_mode
