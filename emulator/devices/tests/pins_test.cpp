#include "devices/pins.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace emu {
namespace {

// Notes every change it hears as (before, after).
struct Listener : PinObserver {
    void pinsChanged(unsigned, uint32_t before, uint32_t after) override { heard.push_back({before, after}); }
    struct Change {
        uint32_t before, after;
        bool operator==(const Change&) const = default;
    };
    std::vector<Change> heard;
};

struct PinsTest : ::testing::Test {
    Pins pins;
    Listener strobe, any;
    void SetUp() override { pins.setDirection(1, 0xFF); }
    void drive(uint32_t outputs) { pins.setOutput(1, outputs); }
};

// A strobe watched on its rising edge only is heard as it rises, not as it
// falls; a pin watched on both edges is heard either way, and a change of
// both pins in one store is heard once.
TEST_F(PinsTest, RisingOnlyPinsAreHeardAsTheyRise) {
    pins.setWatchMask(strobe, 1, 0x3, 0x2);
    drive(0x2);
    drive(0x0);
    drive(0x1);
    drive(0x3);
    drive(0x0);
    drive(0x4); // not watched
    EXPECT_EQ(strobe.heard, (std::vector<Listener::Change>{{0x0, 0x2}, {0x0, 0x1}, {0x1, 0x3}, {0x3, 0x0}}));
}

// With two observers of a pin, the one that wants both edges still hears the
// fall; each hears only its own pins; an observer of nothing hears nothing.
TEST_F(PinsTest, EachObserverHearsItsOwnPinsAndEdges) {
    pins.setWatchMask(strobe, 1, 0x2, 0x2);
    pins.setWatchMask(any, 1, 0x2 | 0x8);
    drive(0x2);
    drive(0x0);
    drive(0x8);
    EXPECT_EQ(strobe.heard, (std::vector<Listener::Change>{{0x0, 0x2}}));
    EXPECT_EQ(any.heard, (std::vector<Listener::Change>{{0x0, 0x2}, {0x2, 0x0}, {0x0, 0x8}}));
    pins.setWatchMask(any, 1, 0);
    drive(0x2);
    EXPECT_EQ(any.heard.size(), 3u);
    EXPECT_EQ(strobe.heard.size(), 2u);
}

// A pin that turns between input and output at an unchanged level is heard
// by its observers (alone or beside another), and by nobody else.
TEST_F(PinsTest, PinsTurnedAtAnUnchangedLevelAreHeard) {
    for (bool beside : {false, true}) {
        Pins pins;
        Listener turned, other;
        pins.setWatchMask(turned, 1, 0x100);
        if (beside) pins.setWatchMask(other, 1, 0x2);
        pins.setDirection(1, 0x100);
        pins.setDirection(1, 0x000);
        pins.setDirection(1, 0x002); // not watched by `turned`
        EXPECT_EQ(turned.heard, (std::vector<Listener::Change>{{0x0, 0x0}, {0x0, 0x0}})) << beside;
        EXPECT_EQ(other.heard.size(), beside ? 1u : 0u) << beside;
    }
}

// A store to the latch of an input pin changes no level, so nobody hears it;
// the level shows once the pin turns into an output.
TEST_F(PinsTest, AnInputPinsLatchIsNotHeard) {
    pins.setWatchMask(any, 1, 0x100);
    drive(0x100); // pin 8 is an input
    EXPECT_TRUE(any.heard.empty());
    pins.setDirection(1, 0x1FF);
    EXPECT_EQ(any.heard, (std::vector<Listener::Change>{{0x0, 0x100}}));
}

// A chip reset turns every pin into an input: a pin that drove the level its
// pull-up gives keeps it, and its observers hear it turn all the same.
TEST_F(PinsTest, AResetThatTurnsAnOutputIntoAnInputAtItsLevelIsHeard) {
    pins.setPullUp(1, 0, true);
    pins.setWatchMask(any, 1, 0x1);
    drive(0x1);
    any.heard.clear();
    pins.reset();
    EXPECT_EQ(pins.direction(1), 0u);
    EXPECT_EQ(any.heard, (std::vector<Listener::Change>{{0x1, 0x1}}));
}

} // namespace
} // namespace emu
