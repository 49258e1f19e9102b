// Frame pacing: flush samples the clock on every 65th call, and fps turns the
// shared frame time into a rate.
#include <cstdint>
#include <initializer_list>

#include "display/direct.hpp"
#include "hardware/timekeeping.hpp"
#include "tests/support/check.hpp"

using up_core::up_lang::uc_System;
using up_nivra::up_mode::uc_Direct;
using up_nivra::up_mode::uc_ScreenMode;

namespace {

uint32_t now() { return static_cast<uint32_t>(uc_System::millis()); }

void waitMillis(uint32_t ms) {
    const uint32_t start = now();
    while (now() - start < ms) {}
}

void theRateIsOneBeforeAnySample() {
    CHECK_EQUAL(uc_ScreenMode::frameTime, 64000);
    uc_Direct* screen = new uc_Direct();
    CHECK_EQUAL(screen->fps().raw(), 256);
}

// The 64 calls that count down and the one that samples make one period,
// the first one measured from the screen's construction.
void everySixtyFifthFlushSamples() {
    const uint32_t beforeConstruction = now();
    uc_Direct* screen = new uc_Direct();
    const uint32_t afterConstruction = now();
    CHECK(screen->sampleTime - beforeConstruction <= afterConstruction - beforeConstruction);
    CHECK_EQUAL(screen->framesToSample, 64);

    uint32_t start = screen->sampleTime;
    for (uint32_t period : {40u, 25u}) {
        waitMillis(period);
        for (int i = 0; i < 64; ++i) {
            screen->flush();
        }
        CHECK_EQUAL(screen->framesToSample, 0);
        CHECK_EQUAL(screen->sampleTime, start);
        const long untouched = uc_ScreenMode::frameTime;
        const uint32_t before = now();
        screen->flush();
        const uint32_t after = now();
        CHECK(untouched != uc_ScreenMode::frameTime);
        CHECK(uc_ScreenMode::frameTime >= long(period));
        CHECK(uint32_t(uc_ScreenMode::frameTime) >= before - start);
        CHECK(uint32_t(uc_ScreenMode::frameTime) <= after - start);
        CHECK_EQUAL(screen->sampleTime - start, uint32_t(uc_ScreenMode::frameTime));
        CHECK_EQUAL(screen->framesToSample, 64);
        start = screen->sampleTime;
    }
}

// Each screen counts its own frames; the frame time, and so the rate, is
// shared by all of them.
void screensCountApartAndShareTheRate() {
    uc_Direct* first = new uc_Direct();
    uc_Direct* second = new uc_Direct();
    first->flush();
    for (int i = 0; i < 65; ++i) {
        second->flush();
    }
    CHECK_EQUAL(first->framesToSample, 63);
    CHECK_EQUAL(second->framesToSample, 64);
    CHECK_EQUAL(first->fps().raw(), second->fps().raw());
}

void theRateIsSixtyFourThousandOverTheFrameTime() {
    uc_Direct* screen = new uc_Direct();
    struct Case {
        long frameTime;
        int32_t raw;
    };
    for (const Case& c : {Case{2000, 32 * 256}, Case{3000, 5461}, Case{64000, 256}, Case{1, 64000 * 256},
                          Case{128000, 128}}) {
        uc_ScreenMode::frameTime = c.frameTime;
        CHECK_EQUAL(screen->fps().raw(), c.raw);
    }
}

} // namespace

int main() {
    theRateIsOneBeforeAnySample();
    everySixtyFifthFlushSamples();
    screensCountApartAndShareTheRate();
    theRateIsSixtyFourThousandOverTheFrameTime();
    test_support::finish();
}
