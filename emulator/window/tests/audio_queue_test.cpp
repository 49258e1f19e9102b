#include "window/audio_queue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace emu {
namespace {

constexpr int16_t kLoud = 16384;

// The largest step between two neighbouring output samples.
int largestStep(const std::vector<int16_t>& s) {
    int step = 0;
    for (size_t i = 1; i < s.size(); ++i) step = std::max(step, std::abs(s[i] - s[i - 1]));
    return step;
}

std::vector<int16_t> take(AudioQueue& queue, size_t n) {
    std::vector<int16_t> out(n);
    queue.fill(out);
    return out;
}

// A steady loud level that stops (the window paused) and comes back: the
// output fades out and in, never jumping by more than a fade step.
TEST(AudioQueue, PauseAndResumeFadeInsteadOfClicking) {
    AudioQueue queue(100, 50, 1000);
    std::vector<int16_t> level(300, kLoud), out;
    queue.push(level);
    for (int part = 0; part < 3; ++part) {
        auto got = take(queue, 200); // 300 queued, then the queue runs dry
        out.insert(out.end(), got.begin(), got.end());
    }
    EXPECT_EQ(out[250], kLoud);
    EXPECT_EQ(out.back(), 0);
    queue.push(level);
    auto resumed = take(queue, 300);
    out.insert(out.end(), resumed.begin(), resumed.end());
    EXPECT_EQ(resumed.back(), kLoud);
    EXPECT_LE(largestStep(out), kLoud / 50 + 1);
}

// Nothing plays until enough is queued, so a slow first pass does not
// stutter; then the samples come in order.
TEST(AudioQueue, WaitsForThePrimeThenPlaysInOrder) {
    AudioQueue queue(100, 1, 1000);
    std::vector<int16_t> ramp(150);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = int16_t(i * 10);
    queue.push({ramp.data(), 50});
    EXPECT_EQ(take(queue, 10), std::vector<int16_t>(10, 0));
    queue.push({ramp.data() + 50, 100});
    EXPECT_EQ(take(queue, 150), ramp);
}

// Playback starts with exactly the prime queued, not a sample later.
TEST(AudioQueue, StartsWithExactlyThePrimeQueued) {
    AudioQueue queue(100, 1, 1000);
    const std::vector<int16_t> level(100, kLoud);
    queue.push({level.data(), 99});
    EXPECT_EQ(take(queue, 1), std::vector<int16_t>(1, 0));
    queue.push({level.data(), 1});
    EXPECT_EQ(take(queue, 100), level);
}

TEST(AudioQueue, KeepsAtMostItsCapacityDroppingTheOldest) {
    AudioQueue queue(1, 1, 100);
    std::vector<int16_t> ramp(250);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = int16_t(i);
    queue.push(ramp);
    auto out = take(queue, 100);
    EXPECT_EQ(out.front(), 150);
    EXPECT_EQ(out.back(), 249);
}

} // namespace
} // namespace emu
