#pragma once
// The sound output: up to four channels mixed one sample per match of the
// 32-bit timer CT32B0, scaled by the volume and put on eight GPIO pins.
#include <cstdint>

#include "runtime/object.hpp"
#include "runtime/ref.hpp"

namespace up_nivra::up_sound {

// A source of samples, asked for one per timer match, in interrupt context.
// nextSample() is the third operation after the object hooks, the slot where
// the mixer calls it: the two before it are the channel class's own (open to
// it, never called by the mixer), and they keep their slots.
class uc_Channel : public up_core::up_lang::uc_Object {
public:
    virtual void openOperation1() {}
    virtual void openOperation2() {}
    // The next sample, 128 for silence, normally 0 to 255.
    virtual long nextSample() = 0;
};

// The sound package's procedural class: the header and 8 bytes of its own,
// which hold no references, so marking only sets its colour. Nothing in the
// framework creates one.
class uc_Procedural : public up_core::up_lang::uc_Object {
public:
    long __sizeof__() override { return 16; }

private:
    uint32_t words_[2] = {};
};

static_assert(sizeof(uc_Procedural) == 16, "uc_Procedural is the header and 8 bytes");

class uc_Mixer {
public:
    // Null channels are silent. Held as static references, so a channel stays
    // alive while the sound interrupt may ask it for samples.
    static up_core::up_lang::uc_StaticRef<uc_Channel> channel0, channel1, channel2, channel3;

    // The gain, multiplier / 2^shifter, written by the volume menu with one
    // word store each while the interrupt reads them.
    static volatile long multiplier;
    static volatile long shifter;

    // Starts the sample interrupt at `samplesPerSecond` (a divisor of the
    // 48 MHz core clock gives the exact rate): the eight output pins become
    // outputs at silence, CT32B0 matches and restarts every period, and its
    // interrupt is enabled. Until a program calls it the output stays silent.
    static void start(unsigned long samplesPerSecond);
};

} // namespace up_nivra::up_sound

// Mixes and outputs one sample when match 1 has flagged.
extern "C" void TIMER32_0_IRQHandler();
