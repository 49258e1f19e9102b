#include "sound/sound_signal.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace emu {
namespace {

constexpr uint64_t kMs = 1'000'000;

// Writes `value` the way a program does through eight byte pins: bit 0
// first, one store every `gapNs`, each store changing one bit.
uint64_t writeBitByBit(SoundSignal& signal, uint64_t ns, uint8_t& current, uint8_t value,
                       uint64_t gapNs = 150) {
    for (unsigned k = 0; k < 8; ++k, ns += gapNs) {
        uint8_t next = uint8_t((current & ~(1u << k)) | (value & (1u << k)));
        if (next != current) signal.change(ns, next);
        current = next;
    }
    return ns;
}

TEST(SoundSignal, SilentUntilTheFirstWrite) {
    SoundSignal signal(44100);
    std::vector<int16_t> out;
    signal.finish(10 * kMs, out);
    EXPECT_EQ(out.size(), 441u);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t s) { return s == 0; }));
}

// One step inside a sample's period gives that sample the mean level; the
// samples after it the new level (value - 128) × 256.
TEST(SoundSignal, StepsAtTheWriteAndAveragesTheSampleItFallsIn) {
    struct Case {
        uint64_t atNs;
        uint8_t value;
        std::vector<int16_t> expected;
    };
    const Case cases[] = {
        {2'500'000, 192, {0, 0, 8192, 16384, 16384}},
        {2'000'000, 0, {0, 0, -32768, -32768, -32768}},
        {2'750'000, 255, {0, 0, 8128, 32512, 32512}},
        {1'000'000, 128, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SoundSignal signal(1000);
        signal.change(c.atNs, c.value);
        std::vector<int16_t> out;
        signal.finish(5 * kMs, out);
        EXPECT_EQ(out, c.expected) << "value " << int(c.value) << " at " << c.atNs << " ns";
    }
}

// A square wave written bit by bit passes through values nobody meant on the
// way (0x0F to 0xF0 through 0x00 and 0xFF; 0x01 to 0x80 through 0x00 for
// seven stores); none of that may be heard: the output is the same as that of
// the wave written whole at each write's last store. The mixer's stores come
// 0.3 µs apart at 48 MHz, 1.1 µs at 12 MHz.
TEST(SoundSignal, BitByBitWritesAreNotHeard) {
    const std::pair<uint8_t, uint8_t> waves[] = {{0x0F, 0xF0}, {0x01, 0x80}};
    for (uint64_t gapNs : {300, 1100}) {
        for (auto [low, high] : waves) {
            SoundSignal bitByBit(44100), whole(44100);
            uint8_t pins = SoundSignal::kSilence;
            std::vector<int16_t> out, expected;
            uint64_t ns = 0;
            for (int half = 0; half < 200; ++half) {
                uint8_t value = half % 2 ? high : low;
                for (int sample = 0; sample < 8; ++sample) { // 8 kHz sample rate, 500 Hz square
                    uint64_t last = writeBitByBit(bitByBit, ns, pins, value, gapNs) - gapNs;
                    whole.change(last, value);
                    ns += 125'000;
                }
                bitByBit.render(ns, out);
            }
            bitByBit.finish(ns, out);
            whole.finish(ns, expected);
            ASSERT_EQ(out.size(), ns * 44100 / 1'000'000'000);
            EXPECT_EQ(out, expected) << gapNs << " ns between stores, wave " << int(low) << "/" << int(high);
            EXPECT_EQ(out[44100 / 1000 * 3 + 10], (high - 128) * 256); // inside the fourth half period
        }
    }
}

// render() holds back what a write still in progress may change; finish()
// gives every sample up to the end.
TEST(SoundSignal, RenderWaitsForTheWriteToSettle) {
    constexpr uint64_t kUs = 1'000;
    SoundSignal signal(1'000'000); // one sample per µs
    std::vector<int16_t> out;
    signal.change(50 * kUs, 200);
    signal.change(50 * kUs + 500, 201);
    signal.render(51 * kUs, out);
    EXPECT_EQ(out.size(), (51 * kUs - SoundSignal::kSettleNs) / kUs); // final up to the settle time ago
    signal.render(56 * kUs + SoundSignal::kSettleNs, out);
    ASSERT_EQ(out.size(), 56u);
    // The step lands at the write's last change, 50.5 µs, inside sample 50.
    EXPECT_EQ(out[49], 0);
    EXPECT_EQ(out[50], 73 * 128);
    EXPECT_EQ(out[51], 73 * 256);
    signal.finish(70 * kUs, out);
    EXPECT_EQ(out.size(), 70u);
    EXPECT_EQ(out.back(), 73 * 256);
}

// Changes exactly the settle time apart still belong to one write: one step,
// at the second; a nanosecond more and they are two.
TEST(SoundSignal, ChangesTheSettleTimeApartAreOneWrite) {
    constexpr uint64_t kUs = 1'000;
    for (uint64_t gapNs : {SoundSignal::kSettleNs, SoundSignal::kSettleNs + 1}) {
        SoundSignal signal(1'000'000);
        std::vector<int16_t> out;
        signal.change(100 * kUs, 200);
        signal.change(100 * kUs + gapNs, 100);
        signal.finish(150 * kUs, out);
        ASSERT_EQ(out.size(), 150u);
        const bool oneWrite = gapNs == SoundSignal::kSettleNs;
        EXPECT_EQ(out[105], oneWrite ? 0 : 72 * 256) << gapNs << " ns apart";
        EXPECT_EQ(out[140], -28 * 256) << gapNs << " ns apart";
    }
}

// Writes faster than the settle time still come through, one step per
// kMaxWriteNs at least.
TEST(SoundSignal, ContinuousFastWritesStillStep) {
    SoundSignal signal(100'000);
    std::vector<int16_t> out;
    for (uint64_t ns = 1'000; ns < 1'000'000; ns += 1'000) signal.change(ns, ns / 1'000 % 2 ? 255 : 1);
    signal.finish(1'000'000, out);
    ASSERT_EQ(out.size(), 100u);
    EXPECT_LT(std::count(out.begin(), out.end(), 0), 10); // silence only where the steps cancel out
}

} // namespace
} // namespace emu
