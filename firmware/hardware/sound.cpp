#include "hardware/sound.hpp"

#include "hardware/registers.hpp"

namespace up_nivra::up_sound {

using namespace up_hardware;
using up_core::up_lang::uc_StaticRef;

uc_StaticRef<uc_Channel> uc_Mixer::channel0;
uc_StaticRef<uc_Channel> uc_Mixer::channel1;
uc_StaticRef<uc_Channel> uc_Mixer::channel2;
uc_StaticRef<uc_Channel> uc_Mixer::channel3;

volatile long uc_Mixer::multiplier = 1;
volatile long uc_Mixer::shifter = 0;

namespace {

// Bit k of a sample goes to pin k of the parallel output.
constexpr Register8 outputPins[8] = {
    gpioBytePin(1, 28), gpioBytePin(1, 29), gpioBytePin(1, 30), gpioBytePin(1, 31),
    gpioBytePin(2, 20), gpioBytePin(2, 21), gpioBytePin(2, 22), gpioBytePin(2, 23),
};

long centred(uc_Channel* channel) { return channel != nullptr ? channel->nextSample() - 128 : 0; }

void output(long v) {
    for (unsigned k = 0; k < 8; ++k) outputPins[k].write(uint8_t((v >> k) & 1));
}

// PIO1_28 to PIO1_31 and PIO2_20 to PIO2_23.
constexpr uint32_t PORT1_OUTPUTS = 0xF0000000;
constexpr uint32_t PORT2_OUTPUTS = 0x00F00000;

} // namespace

void uc_Mixer::start(unsigned long samplesPerSecond) {
    output(128);
    LPC_GPIO_PORT_DIR1.write(LPC_GPIO_PORT_DIR1.read() | PORT1_OUTPUTS);
    LPC_GPIO_PORT_DIR2.write(LPC_GPIO_PORT_DIR2.read() | PORT2_OUTPUTS);
    LPC_SYSAHBCLKCTRL.write(LPC_SYSAHBCLKCTRL.read() | SYSAHBCLKCTRL_CT32B0);
    LPC_CT32B0_TCR.write(CT32_TCR_RESET);
    // The counter restarts on the tick after the match: MR1 + 1 ticks a period.
    LPC_CT32B0_MR1.write(CORE_CLOCK_HZ / samplesPerSecond - 1);
    LPC_CT32B0_MCR.write(CT32_MCR_MR1_INTERRUPT | CT32_MCR_MR1_RESET);
    LPC_CT32B0_TCR.write(CT32_TCR_ENABLE);
    ARM_NVIC_ISER.write(NVIC_CT32B0);
}

} // namespace up_nivra::up_sound

extern "C" void TIMER32_0_IRQHandler() {
    using namespace up_nivra::up_sound;
    using namespace up_nivra::up_hardware;
    if ((LPC_CT32B0_IR.read() & CT32_IR_MR1) == 0) return;
    LPC_CT32B0_IR.write(CT32_IR_MR1);
    long sum = centred(uc_Mixer::channel0);
    sum += centred(uc_Mixer::channel1);
    sum += centred(uc_Mixer::channel2);
    sum += centred(uc_Mixer::channel3);
    // Signed product, arithmetic shift: negative results round down.
    long v = (uc_Mixer::multiplier * sum >> uc_Mixer::shifter) + 128;
    if (v > 255) v = 255;
    if (v < 0) v = 0;
    output(v);
}
