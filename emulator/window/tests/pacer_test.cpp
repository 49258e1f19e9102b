#include "window/pacer.hpp"

#include <gtest/gtest.h>

namespace emu {
namespace {

constexpr uint64_t kMs = 1'000'000;

TEST(Pacer, FollowsTheWallClockAtItsSpeed) {
    struct Case {
        double speed;
        uint64_t wallMs, expectedMs;
    };
    const Case cases[] = {{1, 10, 510}, {1, 90, 590}, {2, 10, 520}, {0.25, 40, 510}};
    for (const Case& c : cases) {
        Pacer pacer(c.speed);
        pacer.start(1000 * kMs, 500 * kMs);
        EXPECT_EQ(pacer.target((1000 + c.wallMs) * kMs, 500 * kMs), c.expectedMs * kMs) << c.speed;
    }
}

// A host that fell behind (a long pause of the process, a slow pass) goes on
// from where it is instead of racing.
TEST(Pacer, DropsADebtOfMoreThanTheLagLimit) {
    Pacer pacer(1);
    pacer.start(0, 0);
    EXPECT_EQ(pacer.target(1000 * kMs, 10 * kMs), 10 * kMs + Pacer::kMaxLagNs);
    EXPECT_EQ(pacer.target(1010 * kMs, 110 * kMs), 120 * kMs);
}

TEST(Pacer, MaxSpeedRunsASliceAPass) {
    Pacer pacer(0);
    pacer.start(0, 0);
    EXPECT_EQ(pacer.target(5 * kMs, 70 * kMs), 70 * kMs + Pacer::kMaxSliceNs);
}

} // namespace
} // namespace emu
