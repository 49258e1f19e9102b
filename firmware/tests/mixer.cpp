// The sound interrupt, driven by CT32B0's match 1 as a program that plays
// sound would set it up: the mix of the four channels, the gain, the clamp,
// and the eight output pins.
#include <cstdint>

#include "hardware/registers.hpp"
#include "hardware/sound.hpp"
#include "hardware/voice.hpp"
#include "tests/support/check.hpp"

using namespace up_nivra::up_hardware;
using up_nivra::up_sound::uc_Channel;
using up_nivra::up_sound::uc_Mixer;

namespace {

// Sets an interrupt pending: only this test raises one by hand.
constexpr Register32 NVIC_ISPR{0xE000E200};

constexpr Register8 outputPins[8] = {
    gpioBytePin(1, 28), gpioBytePin(1, 29), gpioBytePin(1, 30), gpioBytePin(1, 31),
    gpioBytePin(2, 20), gpioBytePin(2, 21), gpioBytePin(2, 22), gpioBytePin(2, 23),
};

uint32_t output() {
    uint32_t v = 0;
    for (unsigned k = 0; k < 8; ++k) v |= uint32_t(outputPins[k].read() != 0) << k;
    return v;
}

void setOutput(uint32_t v) {
    for (unsigned k = 0; k < 8; ++k) outputPins[k].write(uint8_t((v >> k) & 1));
}

// A channel class laid out as the mixer's contract says, written without
// uc_Channel: two operations of its own after the object hooks, then
// nextSample(). The mixer sees it through uc_Channel, so it asks the third
// operation's slot; if it asked any other, the sample would be wrong and
// `wrongCalls` would count.
class FixedChannel : public up_core::up_lang::uc_Object {
public:
    explicit FixedChannel(long sample) : sample(sample) {}
    virtual long first() {
        ++wrongCalls;
        return 0;
    }
    virtual long second() {
        ++wrongCalls;
        return 0;
    }
    virtual long nextSample() {
        ++calls;
        return sample;
    }
    uc_Channel* asChannel() { return reinterpret_cast<uc_Channel*>(this); }

    long sample;
    volatile long calls = 0;
    volatile long wrongCalls = 0;
};

// Waits for the interrupt to overwrite `sentinel`; false when it never does.
bool waitForSample(uint32_t sentinel) {
    for (long spins = 0; spins < 100000; ++spins)
        if (output() != sentinel) return true;
    return false;
}

struct Case {
    const char* what;
    long samples[4]; // -1: no channel
    long multiplier, shifter;
    uint32_t expected;
};

const Case cases[] = {
    {"no channels", {-1, -1, -1, -1}, 1, 0, 128},
    {"no channels, gain 4", {-1, -1, -1, -1}, 4, 0, 128},
    {"gain off", {255, 0, 200, 17}, 0, 0, 128},
    {"four loud channels clamp high", {255, 255, 255, 255}, 1, 0, 255},
    {"four low channels clamp low", {0, 0, 0, 0}, 1, 0, 0},
    {"sum -1 shifted by 4 rounds down", {127, -1, -1, -1}, 1, 4, 127},
    {"sum 15 shifted by 4", {-1, -1, 143, -1}, 1, 4, 128},
    {"gain 4", {-1, 130, -1, -1}, 4, 0, 136},
    {"four channels at gain 1/4, sum 4", {148, 148, 100, 120}, 1, 2, 129},
    {"the last channel alone", {-1, -1, -1, 100}, 1, 0, 100},
    {"mixed channels, sum -6", {138, 118, 150, 100}, 1, 0, 122},
};

void mixesEachCase() {
    for (const Case& c : cases) {
        uc_Mixer::multiplier = c.multiplier;
        uc_Mixer::shifter = c.shifter;
        FixedChannel* channels[4];
        for (int i = 0; i < 4; ++i) channels[i] = c.samples[i] < 0 ? nullptr : new FixedChannel(c.samples[i]);
        auto channel = [&](int i) { return channels[i] ? channels[i]->asChannel() : nullptr; };
        uc_Mixer::channel0 = channel(0);
        uc_Mixer::channel1 = channel(1);
        uc_Mixer::channel2 = channel(2);
        uc_Mixer::channel3 = channel(3);

        const uint32_t sentinel = c.expected ^ 0xFF;
        setOutput(sentinel);
        test_support::check(waitForSample(sentinel), c.what);
        // Read whole between two samples, which all give the same value.
        const uint32_t v = output();
        if (v != c.expected) {
            test_support::print(c.what);
            test_support::print(": output ");
            test_support::printNumber(long(v));
            test_support::print("\n");
            test_support::check(false, c.what);
        }
        for (FixedChannel* channel : channels)
            if (channel != nullptr)
                test_support::check(channel->calls > 0 && channel->wrongCalls == 0, c.what);
    }
}

// The handler without a match-1 flag returns at once: no channel is asked
// and the pins keep their levels.
void interruptWithoutMatchFlagOutputsNothing() {
    LPC_CT32B0_TCR.write(0);
    LPC_CT32B0_IR.write(0xF);
    FixedChannel* channel = new FixedChannel(200);
    uc_Mixer::channel0 = channel->asChannel();
    uc_Mixer::multiplier = 1;
    uc_Mixer::shifter = 0;
    setOutput(0x5A);
    NVIC_ISPR.write(NVIC_CT32B0);
    for (volatile int spins = 0; spins < 1000; ++spins) {}
    CHECK_EQUAL(output(), 0x5A);
    CHECK_EQUAL(channel->calls, 0);
}

uint32_t primask() {
    uint32_t value;
    __asm__ volatile("mrs %0, primask" : "=r"(value));
    return value;
}

// A voice's calls hold the interrupts off for their stores and then leave
// them as they found them: on, or held by the caller.
void voiceCallsLeaveTheInterruptsAsTheyWere() {
    up_nivra::up_sound::uc_Voice* voice = new up_nivra::up_sound::uc_Voice(10000);
    voice->play(500, 64, 100);
    CHECK_EQUAL(primask(), 0u);
    __asm__ volatile("cpsid i" ::: "memory");
    voice->play(500, 64, 100);
    voice->stop();
    CHECK_EQUAL(primask(), 1u);
    __asm__ volatile("cpsie i" ::: "memory");
}

} // namespace

int main() {
    // The gain as the image starts: 1, the "Loud" setting.
    CHECK_EQUAL(uc_Mixer::multiplier, 1);
    CHECK_EQUAL(uc_Mixer::shifter, 0);
    CHECK(uc_Mixer::channel0 == nullptr && uc_Mixer::channel1 == nullptr && uc_Mixer::channel2 == nullptr &&
          uc_Mixer::channel3 == nullptr);
    uc_Mixer::start(10000);
    mixesEachCase();
    interruptWithoutMatchFlagOutputsNothing();
    voiceCallsLeaveTheInterruptsAsTheyWere();
    test_support::finish();
}
