#include "sound/sound_pins.hpp"

#include "support/fake_clock.hpp"

#include <gtest/gtest.h>

namespace emu {
namespace {

struct SoundPinsTest : ::testing::Test {
    Pins pins;
    test::FakeClock clock;
    SoundSignal signal{1000};
    SoundPins sound{pins, clock, signal};

    void driveAll() {
        pins.setDirection(1, 0xF0000000);
        pins.setDirection(2, 0x00F00000);
    }
    void put(uint8_t value) {
        pins.setOutput(1, uint32_t(value & 0xF) << 28);
        pins.setOutput(2, uint32_t(value >> 4) << 20);
    }
};

TEST_F(SoundPinsTest, ReadsTheEightPinsInOrder) {
    driveAll();
    for (unsigned value : {0x00u, 0x01u, 0x0Fu, 0x10u, 0x80u, 0xA5u, 0xFFu}) {
        put(uint8_t(value));
        EXPECT_EQ(sound.value(), value);
    }
}

// Whatever level pins left as inputs show, they do not drive the converter.
TEST_F(SoundPinsTest, UndrivenConverterIsSilent) {
    EXPECT_EQ(sound.value(), SoundSignal::kSilence);
    pins.setDirection(1, 0xF0000000);
    put(0x33);
    EXPECT_EQ(sound.value(), SoundSignal::kSilence);
    pins.setDirection(2, 0x00F00000);
    EXPECT_EQ(sound.value(), 0x33);
}

TEST_F(SoundPinsTest, TellsTheSignalAtTheClocksTime) {
    driveAll();
    put(128);
    clock.ns = 2'000'000;
    put(192);
    pins.setOutput(0, 0xFFFFFFFF); // other pins do not matter
    std::vector<int16_t> out;
    signal.finish(4'000'000, out);
    EXPECT_EQ(out, (std::vector<int16_t>{0, 0, 16384, 16384}));
}

// Pins turning into inputs silence the output even where no level changes
// (all low here), and turning back into outputs brings it back.
TEST_F(SoundPinsTest, TurningThePinsSilencesTheSignal) {
    driveAll();
    put(0x40);
    put(0x00);
    clock.ns = 2'000'000;
    pins.setDirection(1, 0);
    clock.ns = 4'000'000;
    driveAll();
    std::vector<int16_t> out;
    signal.finish(6'000'000, out);
    EXPECT_EQ(out, (std::vector<int16_t>{-32768, -32768, 0, 0, -32768, -32768}));
}

} // namespace
} // namespace emu
